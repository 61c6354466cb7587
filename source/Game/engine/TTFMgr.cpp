#include "Game/engine/TTFMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/SystemFontRenderer.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/SwfHooks.h"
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
    // White with the coverage as alpha: the engine's textured materials multiply by the vertex colour.
    glyphTexture = CreateAtlasTexture(m_driver, "TTFBillboardTexture", TTF_TEX_SIZE, eng::video::EPF_R8G8B8A8);
    if (eng::video::CMaterialRendererManager* materials = m_driver->getMaterialRendererManager()) {
        textMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        billboardMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND);
        if (!billboardMaterial)
            billboardMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        imageMaterial = materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
        SetMaterialTexture(textMaterial, glyphTexture);
        SetMaterialTexture(billboardMaterial, glyphTexture);
    }
    streams = MakeTextStreams(m_driver, vertexArray);
    LoadFontLibrary();
}

TTFMgr::~TTFMgr()
{
    streams.reset();
    textMaterial.reset();
    billboardMaterial.reset();
    imageMaterial.reset();
    if (glyphTexture && m_driver && m_driver->getTextureManager())
        m_driver->getTextureManager()->removeTexture(glyphTexture.get());
    glyphTexture.reset();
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
    if (!glyphTexture)
        return;
    const int S = TTF_TEX_SCALE;
    const int side = BitmapExtent(entry.width, entry.height) <= 16 * S ? 16 * S : 32 * S;
    const int x0 = entry.x * S, y0 = entry.y * S;
    // Only the glyph's block changes: it is sent alone.
    const int width = std::min(side, TTF_TEX_SIZE - x0), height = std::min(side, TTF_TEX_SIZE - y0);
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> block(size_t(width) * size_t(height) * 4);
    for (int r = 0; r < height; ++r) {
        uint8_t* row = block.data() + size_t(r) * size_t(width) * 4;
        for (int c = 0; c < width; ++c) {
            uint8_t value = 0;
            if (r < entry.height && c < entry.width) {
                const uint8_t* src = coverage + ptrdiff_t(r) * pitch;
                value = mono ? uint8_t(((src[c >> 3] >> (7 - (c & 7))) & 1) * 0xFF) : src[c * bytesPerPixel];
            }
            row[c * 4 + 0] = row[c * 4 + 1] = row[c * 4 + 2] = 0xFF;
            row[c * 4 + 3] = value;
        }
    }
    if (!glyphTexture->writeRect(eng::u32(x0), eng::u32(y0), eng::u32(width), eng::u32(height), block.data()))
        LOG_E("text: the glyph atlas refused the block at %d,%d", x0, y0);
}

bool TTFMgr::findFreeSpace(int& x, int& y, uint32_t key, int extent)
{
    x = y = 0;
    if (extent <= 0)
        return true;
    const bool block = extent >= 17;
    const int span = block ? 2 : 1;
    auto fits = [&](int r, int c, bool fresh) {
        for (int dr = 0; dr < span; ++dr)
            for (int dc = 0; dc < span; ++dc) {
                const GlyphCell& cell = Cell(r + dr, c + dc);
                if (fresh ? cell.key != 0 : (cell.inUse != 0 || cell.reusable == 0))
                    return false;
            }
        return true;
    };
    for (bool fresh : {true, false}) {
        // Small glyphs fill the grid from the top-left, large ones from the bottom-right.
        for (int i = 0; i <= kGrid - span; ++i) {
            const int r = block ? kGrid - 2 - i : i;
            for (int j = 0; j <= kGrid - span; ++j) {
                const int c = block ? kGrid - 2 - j : j;
                if (!fits(r, c, fresh))
                    continue;
                for (int dr = 0; dr < span; ++dr)
                    for (int dc = 0; dc < span; ++dc)
                        cells[(r + dr) * kGrid + c + dc] = GlyphCell{key, extent, 1, 0};
                y = r * 16;
                x = c * 16;
                return true;
            }
        }
    }
    return false;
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
    // A cell given back during a frame is handed out again only from the next frame on.
    for (GlyphCell& cell : cells)
        if (cell.inUse == 0 && cell.reusable == 0)
            cell.reusable = 1;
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
