// Placing an icon in the atlases: the block search with its eviction order, and the pixel copy
// with its cleared border.
#include "Game/engine/2d/IconMgr.h"

#include "base/thread/Logger.h"
#include "eng/video/CImage.h"
#include "eng/video/ITexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 64 pixels take 1 cell, 65 take 2 and 1024 take 16. Zero still gives 1, so a block is never
// empty.
int Cells(int pixels)
{
    return pixels <= IconMgr::kCellSize ? 1 : (pixels + IconMgr::kCellSize - 1) / IconMgr::kCellSize;
}

// One picture row converted into the R8G8B8A8 atlas.
void ConvertRow(const uint8_t* src, uint8_t* dst, int width, eng::video::E_PIXEL_FORMAT format, bool grey)
{
    for (int x = 0; x < width; ++x, dst += 4) {
        // A format that none of the branches knows leaves these zeros, which draws as fully
        // transparent.
        uint8_t r = 0, g = 0, b = 0, a = 0;
        if (format == eng::video::EPF_R8G8B8A8) {
            r = src[x * 4], g = src[x * 4 + 1], b = src[x * 4 + 2], a = src[x * 4 + 3];
        } else if (format == eng::video::EPF_B8G8R8A8) {
            b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2], a = src[x * 4 + 3];
        } else if (format == eng::video::EPF_R8G8B8) {
            r = src[x * 3], g = src[x * 3 + 1], b = src[x * 3 + 2], a = 255;
        }
        // The sum is complete before r, g and b are assigned, and its fraction is cut: 200, 100,
        // 50 gives 124. Alpha is kept.
        if (grey)
            r = g = b = uint8_t(int(0.3f * float(r) + 0.59f * float(g) + 0.11f * float(b)));
        dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
    }
}

// Far edge of the icon's rectangle: a row or column lying on the block's outer edge is left out.
int FarEdge(int origin, int size)
{
    // From origin 0, size 40 gives 41, 63 gives 63 and 64 gives 63. This has to match the
    // one-pixel shift in WritePixels: a 40-pixel picture lies on 1 to 40, so an edge of 41 takes
    // it in whole.
    const int rest = size % IconMgr::kCellSize;
    return origin + size + (rest != 0 && rest != 63 ? 1 : 0) - (rest == 0 ? 1 : 0);
}

} // namespace

// Takes the first free block it meets, else the block whose most recently used icon is the oldest.
// Icons not marked replaceable are never chosen, and false means that no position was without one.
bool IconMgr::FindBlock(int cw, int ch, int& texture, int& row, int& column)
{
    const int extent = 4 * std::max(cw, ch);
    bool found = false;
    int bestAge = 0;
    for (int t = 0; t < kTextures; ++t) {
        // Small icons settle in the first textures once a candidate exists.
        if (t >= 1 && found && extent < 16 * t)
            break;
        for (int r = 0; r <= kCells - ch; ++r) {
            for (int c = 0; c <= kCells - cw;) {
                int age = 0, blocker = -1;
                bool occupied = false;
                for (int dr = 0; dr < ch && blocker < 0; ++dr)
                    for (int dc = 0; dc < cw; ++dc) {
                        const RenderIcon* record = CellIcon(t, r + dr, c + dc);
                        if (!record)
                            continue;
                        if (!record->replaceable) {
                            blocker = c + dc;
                            break;
                        }
                        occupied = true;
                        // A larger lastUse is more recent, so the block counts as being as fresh
                        // as its freshest icon.
                        age = std::max(age, record->lastUse);
                    }
                if (blocker >= 0) {
                    // Each start column up to the blocker would cover that same cell again, so the
                    // search resumes just behind it.
                    c = blocker + 1;
                    continue;
                }
                // The strict comparison lets the earlier position win among equal ages.
                if (!occupied || !found || age < bestAge) {
                    texture = t, row = r, column = c, bestAge = age;
                    found = true;
                    if (!occupied)
                        return true;
                }
                ++c;
            }
        }
    }
    return found;
}

// The block may cut through a larger icon, so that icon loses all its cells in the atlas.
// Otherwise the cells outside the block would still offer a picture that is partly overwritten.
void IconMgr::Evict(int texture, int row, int column, int cw, int ch)
{
    auto& cells = iconCells[size_t(texture)];
    for (int dr = 0; dr < ch; ++dr)
        for (int dc = 0; dc < cw; ++dc) {
            RenderIcon* record = cells[size_t((row + dr) * kCells + column + dc)];
            if (record)
                std::replace(cells.begin(), cells.end(), record, static_cast<RenderIcon*>(nullptr));
        }
}

RenderIcon* IconMgr::addIconOnTexture(const std::string& key, const boost::intrusive_ptr<eng::video::CImage>& image,
                                      int width, int height, bool grey)
{
    const eng::core::dimension2d<eng::s32> size = image->getDimension();
    const int cw = Cells(size.Width), ch = Cells(size.Height);
    int t = 0, r = 0, c = 0;
    if (!FindBlock(cw, ch, t, r, c)) {
        LOG_E("can not add Icon %s, W=%d, H=%d\n", key.c_str(), width, height);
        return nullptr;
    }
    // Must come before the record is filled: the record of this first cell may belong to an
    // evicted icon, whose other cells would then point at the new one.
    Evict(t, r, c, cw, ch);
    // The record is that of the block's top left cell; atlas 1, row 2, column 3 is 256 + 32 + 3 =
    // 291.
    RenderIcon& record = records[size_t(t * kCells * kCells + r * kCells + c)];
    record.name = key;
    record.replaceable = 0;
    record.lastUse = s_now();
    for (int dr = 0; dr < ch; ++dr)
        for (int dc = 0; dc < cw; ++dc)
            iconCells[size_t(t)][size_t((r + dr) * kCells + c + dc)] = &record;
    const int x0 = c * kCellSize, y0 = r * kCellSize;
    WritePixels(t, x0, y0, image, grey);
    record.srcRect = eng::core::rect<int>(x0 + 1, y0 + 1, FarEdge(x0, size.Width), FarEdge(y0, size.Height));
    record.width = width;
    record.height = height;
    record.texture = Atlas(t);
    return &record;
}

void IconMgr::WritePixels(int texture, int x0, int y0, const boost::intrusive_ptr<eng::video::CImage>& image,
                          bool grey)
{
    const boost::intrusive_ptr<eng::video::ITexture>& atlas = Atlas(texture);
    const int w = image->getDimension().Width, h = image->getDimension().Height;
    // A side that is no multiple of 64 moves the picture in by one pixel. A width of 40 is sent as
    // 42 with a border on both sides, 63 as 64 with only the left one, and 64 as it is.
    const int wRest = w % kCellSize, hRest = h % kCellSize;
    const int px = x0 + (wRest ? 1 : 0), py = y0 + (hRest ? 1 : 0);
    // The cleared border keeps neighbours out of the filtered edge.
    const int left = wRest ? px - 1 : px, right = wRest && wRest != 63 ? px + w + 1 : px + w;
    const int top = hRest ? py - 1 : py, bottom = hRest && hRest != 63 ? py + h + 1 : py + h;
    if (!atlas)
        return;
    // The picture with its cleared border, sent as one rectangle: nothing else of the atlas changes.
    const int blockWidth = right - left, blockHeight = bottom - top;
    // The vector starts as zeros, and these form the transparent border around the copied rows.
    std::vector<uint8_t> block(size_t(blockWidth) * size_t(blockHeight) * 4);
    const eng::video::E_PIXEL_FORMAT format = image->getColorFormat();
    const auto* src = static_cast<const uint8_t*>(image->getData());
    const size_t pitch = format == eng::video::EPF_R8G8B8 ? image->getPitch() : image->getPitch() & ~3u;
    for (int y = 0; y < h && src; ++y) {
        uint8_t* row = block.data() + (size_t(py - top + y) * size_t(blockWidth) + size_t(px - left)) * 4;
        ConvertRow(src + size_t(y) * pitch, row, w, format, grey);
    }
    if (!atlas->writeRect(eng::u32(left), eng::u32(top), eng::u32(blockWidth), eng::u32(blockHeight), block.data()))
        LOG_E("icon: atlas %d refused the block at %d,%d", texture, left, top);
}
