#include "Game/menu/PortraitMgr.h"

#include "Game/engine/3d/Display.h"
#include "eng/IDevice.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace {

eng::video::IVideoDriver* PortraitDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

void DropTexture(boost::intrusive_ptr<eng::video::ITexture>& texture)
{
    eng::video::IVideoDriver* driver = PortraitDriver();
    if (eng::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr)
        textures->removeTexture(texture.get());
    texture = nullptr;
}

void RemoveUnused()
{
    if (eng::video::IVideoDriver* driver = PortraitDriver())
        driver->removeUnused();
}

} // namespace

PortraitMgr::~PortraitMgr()
{
    Finalize();
}

void PortraitMgr::RemoveIdleTexture()
{
    if (m_portraits.size() <= kMaxIdle)
        return;
    auto candidate = m_portraits.end();
    int32_t held = 0;
    for (auto it = m_portraits.begin(); it != m_portraits.end(); ++it) {
        if (held == 0 || it->second.stamp < held) {
            candidate = it;
            held = it->second.stamp;
        }
    }
    if (candidate == m_portraits.end() || !candidate->second.texture)
        return;
    DropTexture(candidate->second.texture);
    m_portraits.erase(candidate);
    RemoveUnused();
}

void PortraitMgr::Finalize()
{
    for (auto& entry : m_portraits)
        if (entry.second.texture)
            DropTexture(entry.second.texture);
    m_portraits.clear();
    RemoveUnused();
}
