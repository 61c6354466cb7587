#pragma once
// Stands for the game's icon manager: each icon image is loaded once and packed, row by
// row, into one 1024 x 1024 atlas texture. The icon manager's own code replaces it.
#include "base/thread/Singleton.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>

namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

struct IconRecord {
    eng::video::ITexture* texture = nullptr;
    // The atlas cell: the icon with one pixel of border on each side.
    int left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;
};

class IconMgr : public Singleton<IconMgr> {
public:
    static constexpr int kAtlasSize = 1024;

    IconMgr();
    ~IconMgr();

    // The icon's record, packed on first use; null when the image cannot be had or does not fit.
    static const IconRecord* AddIcon(const char* name, bool gray);
    // Forgets the packed icons; the atlas starts over.
    static void RemovedAllCacheIcons();

private:
    const IconRecord* Add(const char* name);
    bool Place(int width, int height, IconRecord& out);

    boost::intrusive_ptr<eng::video::ITexture> m_atlas;
    std::map<std::string, IconRecord> m_icons;
    int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
};
