/*
 * Packs icon images into one shared atlas texture and hands out records saying where each one
 * lies. A request by name first looks in the map; on a miss the image is loaded, given a cell at
 * the shelf cursor and copied pixel by pixel into the locked atlas. A record is stored only after
 * its copy, so a failed request is tried again next time.
 */
#include "Game/app/IconStandin.h"

#include "Game/engine/3d/Display.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cstdint>

namespace {

eng::video::CTextureManager* Textures()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    return driver ? driver->getTextureManager() : nullptr;
}

uint32_t Argb(eng::video::SColor c)
{
    return (c.getAlpha() << 24) | (c.getRed() << 16) | (c.getGreen() << 8) | c.getBlue();
}

} // namespace

IconMgr::IconMgr() {}

IconMgr::~IconMgr() {}

const IconRecord* IconMgr::AddIcon(const char* name, bool)
{
    return name ? instance()->Add(name) : nullptr;
}

void IconMgr::RemovedAllCacheIcons()
{
    if (IconMgr* mgr = s_instance.load()) {
        // Pointers returned earlier lead into this map, so they must not be used after the clear.
        // The atlas texture stays, and new icons overwrite its cells.
        mgr->m_icons.clear();
        mgr->m_shelfX = mgr->m_shelfY = mgr->m_shelfHeight = 0;
    }
}

bool IconMgr::Place(int width, int height, IconRecord& out)
{
    const int w = width + 2, h = height + 2;
    if (w > kAtlasSize || h > kAtlasSize)
        return false;
    // A cell that would cross the right edge starts a new row below the tallest cell of this one:
    // at x 1000 a 30-pixel icon needs 32, and 1032 exceeds 1024.
    if (m_shelfX + w > kAtlasSize) {
        m_shelfY += m_shelfHeight;
        m_shelfX = m_shelfHeight = 0;
    }
    if (m_shelfY + h > kAtlasSize)
        return false;
    out.left = m_shelfX;
    out.top = m_shelfY;
    out.right = m_shelfX + w;
    out.bottom = m_shelfY + h;
    out.width = width;
    out.height = height;
    m_shelfX += w;
    if (h > m_shelfHeight)
        m_shelfHeight = h;
    return true;
}

const IconRecord* IconMgr::Add(const char* name)
{
    auto found = m_icons.find(name);
    if (found != m_icons.end())
        return &found->second;
    eng::video::CTextureManager* tm = Textures();
    if (!tm)
        return nullptr;
    boost::intrusive_ptr<eng::video::CImage> image = tm->createImageFromFile(name);
    if (!image)
        return nullptr;
    if (!m_atlas)
        m_atlas = tm->addTexture(eng::core::dimension2d<int>(kAtlasSize, kAtlasSize), "iconatlas",
                                 eng::video::EPF_A8R8G8B8, true);
    const eng::core::dimension2d<eng::s32> size = image->getDimension();
    IconRecord record;
    if (!m_atlas || !Place(size.Width, size.Height, record)) {
        LOG_E("icon %s does not fit the atlas", name);
        return nullptr;
    }
    uint32_t* pixels = static_cast<uint32_t*>(m_atlas->lock());
    if (!pixels)
        return nullptr;
    // The + 1 steps over the border: for a cell at left 32, top 0, the first pixel goes to index 1
    // * 1024 + 33 = 1057.
    for (int y = 0; y < size.Height; ++y)
        for (int x = 0; x < size.Width; ++x)
            pixels[(record.top + 1 + y) * kAtlasSize + record.left + 1 + x] = Argb(image->getPixel((eng::u32)x, (eng::u32)y));
    m_atlas->unlock();
    record.texture = m_atlas.get();
    return &(m_icons[name] = record);
}
