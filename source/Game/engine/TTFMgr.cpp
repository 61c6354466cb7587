#include "Game/engine/TTFMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/SystemFontRenderer.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/SwfFontLoader.h"
#include "Game/ui/MenuFlags.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/face_size.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <vector>

int TTF_TEX_SIZE = 512;
int TTF_TEX_SCALE = 1;
int TTF_HORIZON_OFFSET = 0;
int s_autoLineFeed = 17;
int s_non_break_space = 160;
wchar_t s_fontWCharBuff[1024];
char s_fontName[11][64] = {"Fontin", "Fontin", "Fontin", "Fontin", "Fontin", "Fontin",
                           "Fontin", "Fontin", "Fontin", "Fontin", "Fontin"};

namespace {

using eng::video::SColor;

// Glyph codes from U+2E80 on come from the system font, not the English face.
const wchar_t kFirstDeviceCode = 0x2E80;

// The larger bitmap side, pushed past one cell when it would fill one exactly.
int BitmapExtent(int width, int height)
{
    const int extent = std::max(width, height);
    return extent == 16 * TTF_TEX_SCALE ? extent + 2 : extent;
}

eng::video::IVideoDriver* DisplayDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

} // namespace

uint32_t TTFMgr::GlyphKey(wchar_t code, int size)
{
    return uint32_t(std::min(size, 32)) << 16 | (uint32_t(code) & 0xFFFFu);
}

TTFMgr::TTFMgr()
    : cells(kGrid * kGrid), parseBuffer(kParseRecords), vertexArray(kVertices, TTFVertex{}), m_driver(DisplayDriver())
{
    if (!m_driver) {
        LOG_E("text: no video driver");
        LoadFontLibrary();
        return;
    }
    if (scaling_X >= 3.5f) {
        TTF_TEX_SIZE = 2048;
        TTF_TEX_SCALE = 4;
    } else if (scaling_X >= 1.6f) {
        TTF_TEX_SIZE = 1024;
        TTF_TEX_SCALE = 2;
    }
    // The glyph atlas is made when the first glyph is sent or the first text is drawn (Atlas): the
    // home screen draws no text of its own, and the atlas is mebibytes of the driver's memory.
    if (eng::video::CMaterialRendererManager* materials = m_driver->getMaterialRendererManager()) {
        textMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        billboardMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND);
        if (!billboardMaterial)
            billboardMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        imageMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
    }
    streams = MakeTextStreams(m_driver, vertexArray);
    LoadFontLibrary();
}

const boost::intrusive_ptr<eng::video::ITexture>& TTFMgr::Atlas()
{
    if (glyphTexture || !m_driver || m_atlasRefused)
        return glyphTexture;
    // White with the coverage as alpha: the engine's textured materials multiply by the vertex colour.
    // Made cleared, as it was made at start-up, so a text drawn before any glyph reached it samples
    // the same zeros.
    glyphTexture = CreateAtlasTexture(m_driver, "TTFBillboardTexture", TTF_TEX_SIZE, eng::video::EPF_R8G8B8A8);
    m_atlasRefused = !glyphTexture; // logged by CreateAtlasTexture, and not asked again
    SetMaterialTexture(textMaterial, glyphTexture);
    SetMaterialTexture(billboardMaterial, glyphTexture);
    return glyphTexture;
}

TTFMgr::~TTFMgr()
{
    streams.reset();
    textMaterial.reset();
    billboardMaterial.reset();
    imageMaterial.reset();
    eng::video::releaseTexture(m_driver, glyphTexture);
    CloseFaces();
    CloseFontPack();
}

void TTFMgr::CloseFaces()
{
    for (FT_FaceRec_** face : {&languageFace, &englishFace})
        if (*face) {
            FT_Done_Face(*face);
            *face = nullptr;
        }
    if (library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

void TTFMgr::LoadFontLibrary()
{
    CloseFaces();
    if (FT_Init_FreeType(&library) != 0) {
        LOG_E("text: FreeType did not start");
        library = nullptr;
        return;
    }
    const int language = std::clamp(CStringManager::m_nLanguage, 0, 10);
    const std::string languageFile = std::string("ui/") + s_fontName[language] + ".ttf";
    if (swf_font_loader(library, languageFile.c_str(), 0, &languageFace) != 0)
        languageFace = nullptr;
    if (font_loader_impl(library, "ui/fontEN.ttf", 0, &englishFace) != 0)
        englishFace = nullptr;
}

bool TTFMgr::addTTFChar(TTFCharValue& out, wchar_t code, int size, const char* imageName, float imageWidthScale)
{
    size = std::min(size, 32);
    const int S = TTF_TEX_SCALE;
    if (imageName) {
        out = TTFCharValue();
        out.isImage = 1;
        out.imageName = imageName;
        out.height = size * S;
        out.width = int(float(size * S) * imageWidthScale + 0.5f);
        out.bearingY = s_useDeviceFont ? size * S : int(float(size * S) * 13.0f / 16.0f + 0.5f);
        return true;
    }
    const uint32_t key = GlyphKey(code, size);
    TTFCharValue& entry = glyphMap[key];
    if (entry.refCount >= 1) {
        ++entry.refCount;
        out = entry;
        return true;
    }
    if (entry.refCount == -1 && Revive(entry, key)) {
        out = entry;
        return true;
    }
    entry.refCount = 0;
    if (!Rasterise(entry, key, code, size)) {
        // No cell: an empty record, so the caller neither draws nor gives back anything for it.
        out = TTFCharValue();
        out.code = int(code);
        out.hasQuad = 0;
        return false;
    }
    out = entry;
    return true;
}

bool TTFMgr::BlockHolds(int row, int column, int extent, uint32_t key) const
{
    if (Cell(row, column).key != key)
        return false;
    if (extent < 17)
        return true;
    return row + 1 < kGrid && column + 1 < kGrid && Cell(row, column + 1).key == key &&
           Cell(row + 1, column).key == key && Cell(row + 1, column + 1).key == key;
}

void TTFMgr::SetBlock(int row, int column, int extent, uint32_t key, bool inUse)
{
    const int span = extent >= 17 ? 2 : 1;
    for (int r = row; r < row + span && r < kGrid; ++r)
        for (int c = column; c < column + span && c < kGrid; ++c) {
            GlyphCell& cell = cells[r * kGrid + c];
            if (cell.key != key)
                continue;
            cell.inUse = inUse ? 1 : 0;
            if (inUse)
                cell.reusable = 0;
        }
}

bool TTFMgr::Revive(TTFCharValue& entry, uint32_t key)
{
    const int row = entry.y / 16, column = entry.x / 16;
    if (!BlockHolds(row, column, Cell(row, column).extent, key))
        return false;
    SetBlock(row, column, Cell(row, column).extent, key, true);
    entry.refCount = 1;
    return true;
}

bool TTFMgr::FaceGlyph(FT_FaceRec_* face, wchar_t code, int pixelSize)
{
    return face && fplayer::set_face_pixel_size(face, pixelSize) &&
           FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) == 0;
}

bool TTFMgr::Place(TTFCharValue& entry, uint32_t key, int code, int width, int height)
{
    const int S = TTF_TEX_SCALE;
    const int extent = BitmapExtent(width, height);
    const int cellExtent = S == 1 ? extent : (extent + 1) >> 1;
    int x = 0, y = 0;
    if (!findFreeSpace(x, y, key, cellExtent))
        return false;
    entry.code = code;
    entry.refCount = 1;
    entry.isImage = 0;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    ++m_rasterCount;
    return true;
}

bool TTFMgr::Rasterise(TTFCharValue& entry, uint32_t key, wchar_t code, int size)
{
    const int pixelSize = size * TTF_TEX_SCALE;
    FT_Face face = nullptr;
    if (englishFace && code < kFirstDeviceCode && FaceGlyph(englishFace, code, pixelSize) &&
        englishFace->glyph->bitmap.rows && englishFace->glyph->bitmap.width)
        face = englishFace;
    else if (!s_useDeviceFont && FaceGlyph(languageFace, code, pixelSize))
        face = languageFace;
    if (face) {
        const FT_GlyphSlot glyph = face->glyph;
        const int w = int(glyph->bitmap.width), h = int(glyph->bitmap.rows);
        if (!Place(entry, key, int(code), w, h))
            return false;
        entry.bearingX = glyph->bitmap_left;
        entry.bearingY = glyph->bitmap_top;
        entry.advanceExtra = int(glyph->advance.x >> 6) + TTF_HORIZON_OFFSET - w - glyph->bitmap_left;
        if (w && h)
            WriteGlyph(entry, glyph->bitmap.buffer, glyph->bitmap.pitch, 1,
                       glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO);
        return true;
    }
    if (!s_useDeviceFont) {
        // Nothing could draw it: an empty glyph that holds no cell.
        if (!Place(entry, key, int(code), 0, 0))
            return false;
        entry.bearingX = entry.bearingY = entry.advanceExtra = 0;
        return true;
    }
    const FontTextureInfo info = getFontTextureInfo(code, pixelSize, false);
    if (!Place(entry, key, int(code), info.width, info.height))
        return false;
    entry.bearingX = 0;
    entry.bearingY = (pixelSize + info.height) / 2;
    entry.advanceExtra = 0;
    if (info.width && info.height)
        WriteGlyph(entry, reinterpret_cast<const uint8_t*>(info.pixels), info.stride * 4, 4, false);
    return true;
}

void TTFMgr::WriteGlyph(const TTFCharValue& entry, const uint8_t* coverage, int pitch, int bytesPerPixel, bool mono)
{
    // Staged here, sent by SendPending, which makes the atlas when none was made yet.
    if (!m_driver || m_atlasRefused)
        return;
    const int S = TTF_TEX_SCALE;
    const int side = BitmapExtent(entry.width, entry.height) <= 16 * S ? 16 * S : 32 * S;
    const int x0 = entry.x * S, y0 = entry.y * S;
    // Only the glyph's block changes: it is sent alone or with its neighbours.
    const int width = std::min(side, TTF_TEX_SIZE - x0), height = std::min(side, TTF_TEX_SIZE - y0);
    if (width <= 0 || height <= 0)
        return;
    // White everywhere, the coverage as alpha inside the bitmap, nothing around it: the block is filled
    // as it is made, in whole texels.
    static const uint8_t kClear[4] = {0xFF, 0xFF, 0xFF, 0x00};
    uint32_t clear;
    std::memcpy(&clear, kClear, 4);
    // Room for a full staging area and the block that overflows it, taken once: the area is not
    // regrown glyph by glyph.
    const size_t room = kStagingTexels + size_t(32 * S) * size_t(32 * S);
    if (m_staging.capacity() < room)
        m_staging.reserve(room);
    const size_t offset = m_staging.size();
    m_staging.resize(offset + size_t(width) * size_t(height), clear);
    uint8_t* block = reinterpret_cast<uint8_t*>(m_staging.data() + offset);
    const int rows = std::min(entry.height, height), columns = std::min(entry.width, width);
    for (int r = 0; r < rows; ++r) {
        uint8_t* alpha = block + size_t(r) * size_t(width) * 4 + 3;
        const uint8_t* src = coverage + ptrdiff_t(r) * pitch;
        if (mono)
            for (int c = 0; c < columns; ++c)
                alpha[c * 4] = uint8_t(((src[c >> 3] >> (7 - (c & 7))) & 1) * 0xFF);
        else
            for (int c = 0; c < columns; ++c)
                alpha[c * 4] = src[c * bytesPerPixel];
    }
    QueueBlock(x0, y0, width, height);
}

void TTFMgr::QueueBlock(int x0, int y0, int width, int height)
{
    const size_t texels = size_t(width) * size_t(height);
    const int cell = 16 * TTF_TEX_SCALE;
    const int firstRow = y0 / cell, lastRow = std::min(kGrid, (y0 + height + cell - 1) / cell);
    const int firstColumn = x0 / cell, lastColumn = std::min(kGrid, (x0 + width + cell - 1) / cell);
    bool overlaps = false;
    for (int r = firstRow; r < lastRow; ++r)
        for (int c = firstColumn; c < lastColumn; ++c)
            overlaps = overlaps || m_pendingCells[size_t(r * kGrid + c)] != 0;
    if (overlaps) {
        // A block written again before a flush: the older texels go first, so the newer ones win.
        std::vector<uint32_t> newer(m_staging.end() - ptrdiff_t(texels), m_staging.end());
        m_staging.resize(m_staging.size() - texels);
        FlushGlyphs();
        m_staging = std::move(newer);
    }
    m_pending.push_back(PendingBlock{x0, y0, width, height, m_staging.size() - texels});
    for (int r = firstRow; r < lastRow; ++r)
        for (int c = firstColumn; c < lastColumn; ++c)
            m_pendingCells[size_t(r * kGrid + c)] = 1;
    if (m_staging.size() >= kStagingTexels)
        FlushGlyphs();
}

void TTFMgr::SendRun(size_t first, size_t last)
{
    const PendingBlock& head = m_pending[first];
    const uint32_t* texels = m_staging.data() + head.offset;
    int width = 0;
    for (size_t i = first; i < last; ++i)
        width += m_pending[i].width;
    if (last - first > 1) {
        // Side by side blocks of one band become one rectangle, row after row, in a buffer that only
        // grows (every texel of the run is written).
        const size_t texelCount = size_t(width) * size_t(head.height);
        if (m_run.size() < texelCount)
            m_run.resize(std::max(texelCount, m_staging.capacity()));
        size_t column = 0;
        for (size_t i = first; i < last; ++i) {
            const PendingBlock& b = m_pending[i];
            for (int r = 0; r < b.height; ++r)
                std::memcpy(m_run.data() + size_t(r) * size_t(width) + column,
                            m_staging.data() + b.offset + size_t(r) * size_t(b.width), size_t(b.width) * 4);
            column += size_t(b.width);
        }
        texels = m_run.data();
    }
    if (!glyphTexture->writeRect(eng::u32(head.x), eng::u32(head.y), eng::u32(width), eng::u32(head.height), texels))
        LOG_E("text: the glyph atlas refused the block at %d,%d", head.x, head.y);
}

void TTFMgr::FlushGlyphs()
{
    // Every draw that samples the atlas comes here first: it exists from then on.
    Atlas();
    SendPending();
}

void TTFMgr::SendPending()
{
    if (m_pending.empty())
        return;
    if (Atlas()) {
        std::sort(m_pending.begin(), m_pending.end(), [](const PendingBlock& a, const PendingBlock& b) {
            return a.y != b.y ? a.y < b.y : a.height != b.height ? a.height < b.height : a.x < b.x;
        });
        size_t first = 0;
        for (size_t i = 1; i <= m_pending.size(); ++i) {
            const PendingBlock& prev = m_pending[i - 1];
            if (i < m_pending.size() && m_pending[i].y == prev.y && m_pending[i].height == prev.height &&
                m_pending[i].x == prev.x + prev.width)
                continue;
            SendRun(first, i);
            first = i;
        }
    }
    m_pending.clear();
    m_staging.clear();
    std::fill(m_pendingCells.begin(), m_pendingCells.end(), uint8_t(0));
}

bool TTFMgr::FindFresh(int span, int& row, int& column)
{
    const int n = kGrid - span + 1;
    int& from = m_freshFrom[span - 1];
    for (; from < n * n; ++from) {
        // Small glyphs fill the grid from the top-left, large ones from the bottom-right.
        const int i = from / n, j = from % n;
        const int r = span == 2 ? kGrid - 2 - i : i, c = span == 2 ? kGrid - 2 - j : j;
        bool fits = true;
        for (int dr = 0; dr < span && fits; ++dr)
            for (int dc = 0; dc < span && fits; ++dc)
                fits = Cell(r + dr, c + dc).key == 0;
        if (fits) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

bool TTFMgr::FindReusable(int span, int& row, int& column)
{
    if (m_reuseExhausted[span - 1])
        return false;
    const int n = kGrid - span + 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int r = span == 2 ? kGrid - 2 - i : i, c = span == 2 ? kGrid - 2 - j : j;
            bool fits = true;
            for (int dr = 0; dr < span && fits; ++dr)
                for (int dc = 0; dc < span && fits; ++dc) {
                    const GlyphCell& cell = Cell(r + dr, c + dc);
                    fits = cell.inUse == 0 && cell.reusable != 0;
                }
            if (fits) {
                row = r;
                column = c;
                return true;
            }
        }
    m_reuseExhausted[span - 1] = true;
    return false;
}

bool TTFMgr::findFreeSpace(int& x, int& y, uint32_t key, int extent)
{
    x = y = 0;
    if (extent <= 0)
        return true;
    const int span = extent >= 17 ? 2 : 1;
    int r = 0, c = 0;
    if (!FindFresh(span, r, c) && !FindReusable(span, r, c))
        return false;
    for (int dr = 0; dr < span; ++dr)
        for (int dc = 0; dc < span; ++dc)
            cells[(r + dr) * kGrid + c + dc] = GlyphCell{key, extent, 1, 0};
    if (key == 0)
        m_freshFrom[0] = m_freshFrom[1] = 0; // its cells still count as fresh
    y = r * 16;
    x = c * 16;
    return true;
}

void TTFMgr::Release(uint32_t key)
{
    auto found = glyphMap.find(key);
    if (found == glyphMap.end() || found->second.refCount <= 0)
        return;
    TTFCharValue& entry = found->second;
    const int row = entry.y / 16, column = entry.x / 16;
    if (Cell(row, column).key != key)
        return;
    if (--entry.refCount == 0) {
        entry.refCount = -1;
        SetBlock(row, column, Cell(row, column).extent, key, false);
    }
}

void TTFMgr::removeTTFChar(wchar_t code, int size)
{
    Release(GlyphKey(code, size));
}

void TTFMgr::updateTexture()
{
    // Once a frame, whether or not text is drawn: the glyphs written are sent (and the atlas made
    // for the first of them); none makes none.
    SendPending();
    // A cell given back during a frame is handed out again only from the next frame on.
    for (GlyphCell& cell : cells)
        if (cell.inUse == 0 && cell.reusable == 0) {
            cell.reusable = 1;
            m_reuseExhausted[0] = m_reuseExhausted[1] = false;
        }
}

bool TTFMgr::checkTTFChar(wchar_t code)
{
    const int pixelSize = 10 * TTF_TEX_SCALE;
    if (s_useDeviceFont) {
        const FontTextureInfo info = getFontTextureInfo(code, pixelSize, true);
        return info.width != 0 && info.height != 0;
    }
    return FaceGlyph(languageFace, code, pixelSize) && languageFace->glyph->bitmap.rows &&
           languageFace->glyph->bitmap.width;
}
