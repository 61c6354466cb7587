/*
 * Holds portrait textures by name and gives them back to the video driver when they leave the map.
 * Eviction, replacement and Finalize all let go of a texture through DropTexture; eviction and
 * Finalize then have the driver remove what is unused. The driver is looked up for each call and
 * is null without an engine device.
 */
#include "Game/menu/PortraitMgr.h"

#include "Game/engine/3d/Display.h"
#include "eng/IDevice.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <utility>

namespace {

eng::video::IVideoDriver* PortraitDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

void DropTexture(boost::intrusive_ptr<eng::video::ITexture>& texture)
{
    eng::video::releaseTexture(PortraitDriver(), texture);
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
    // One call removes at most one entry: 43 portraits need three calls to come down to 40.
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
    if (candidate == m_portraits.end())
        return;
    // An entry without a texture goes too, or it would hold the cache above its size for good.
    const bool hadTexture = candidate->second.texture != nullptr;
    if (hadTexture)
        DropTexture(candidate->second.texture);
    // The erase comes after the drop, since the reference handed to DropTexture lives inside this
    // entry.
    m_portraits.erase(candidate);
    if (hadTexture)
        RemoveUnused();
}

void PortraitMgr::AddTexture(const char* name, boost::intrusive_ptr<eng::video::ITexture> texture, int32_t stamp)
{
    if (!name || !*name)
        return;
    _st_portrait_data& entry = m_portraits[kqv::string_t<32>(name)];
    // Adding the same texture again only renews the stamp; dropping it here would release the one
    // about to be stored.
    if (entry.texture && entry.texture != texture)
        DropTexture(entry.texture);
    entry.texture = std::move(texture);
    entry.stamp = stamp;
}

// The pointer is borrowed from the cache: a caller keeping it past an eviction or replacement
// needs a reference of its own.
eng::video::ITexture* PortraitMgr::GetTexture(const char* name) const
{
    auto it = name ? m_portraits.find(kqv::string_t<32>(name)) : m_portraits.end();
    return it == m_portraits.end() ? nullptr : it->second.texture.get();
}

void PortraitMgr::Finalize()
{
    for (auto& entry : m_portraits)
        if (entry.second.texture)
            DropTexture(entry.second.texture);
    m_portraits.clear();
    RemoveUnused();
}
