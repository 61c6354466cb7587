#pragma once
// Pictures in the game's user download cache, where the icon manager looks for portraits.
#include "Game/app/StartupIncludes.h"
#include "base/io/ExternalFile.h"
#include "support/ImageFixtures.h"

#include <string>

namespace testkit {

// A w x h RGBA PNG of one colour stored under `name` in the user cache; false when the write fails.
inline bool PutCachedIcon(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    ImageBytes rows;
    for (int i = 0; i < w * h; ++i)
        rows.insert(rows.end(), {r, g, b, 255});
    const ImageBytes png = encodePng(uint32_t(w), uint32_t(h), 6, 8, rows);
    return WriteExFile(name.c_str(), std::string(png.begin(), png.end()), EX_FILE_CACHES, Game::GetExIoFilePackName(0),
                       &Game::m_fileItemMap[0]);
}

} // namespace testkit
