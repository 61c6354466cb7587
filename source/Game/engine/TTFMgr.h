#pragma once
// The process-wide TrueType text renderer: glyphs rasterised once into one shared texture of
// 32 x 32 cells, counted in a map by size and code, texts with inline images laid out and drawn
// in screen space with one batched draw per call.
#include "base/thread/Singleton.h"
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
class TTFBillboard;

namespace eng {
namespace video {
class CMaterial;
class CVertexStreams;
class IBuffer;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

extern int TTF_TEX_SIZE;
extern int TTF_TEX_SCALE;
extern int TTF_HORIZON_OFFSET;
extern int s_autoLineFeed;
extern int s_non_break_space;
extern wchar_t s_fontWCharBuff[1024];
extern char s_fontName[11][64];

enum FONT_STYLE { FONT_STYLE_PLAIN = 0, FONT_STYLE_SHADOW = 1, FONT_STYLE_PLAIN2 = 2, FONT_STYLE_OUTLINE = 3 };
enum FONT_ALIGN_MENT { FONT_ALIGN_LEFT = 0, FONT_ALIGN_CENTER = 1, FONT_ALIGN_RIGHT = 2 };

struct TTFCharValue {
    int x = 0, y = 0;          // cell top-left in base units (texture pixel = value x S)
    int width = 0, height = 0; // bitmap or image box in texture pixels
    int bearingX = 0;
    int bearingY = 0;
    int advanceExtra = 0;      // the pen moves by width + bearingX + advanceExtra
    int refCount = 0;          // holders; 0 no glyph, -1 released but maybe still in the texture
    int isImage = 0;
    std::string imageName;
    int code = 0;
    uint8_t hasQuad = 1;
};

struct GlyphCell {
    uint32_t key = 0;
    int extent = 0;
    int inUse = 0;
    uint8_t reusable = 1;
};

// One vertex of the text streams: position, texture coordinate, colour (SColor's own value).
struct TTFVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};
static_assert(sizeof(TTFVertex) == 24, "text vertices are 24 bytes");

class TTFMgr : public Singleton<TTFMgr> {
public:
    static constexpr int kGrid = 32;
    static constexpr int kParseRecords = 1024;
    static constexpr int kVertices = 18432;

    TTFMgr();
    virtual ~TTFMgr();
    TTFMgr(const TTFMgr&) = delete;
    TTFMgr& operator=(const TTFMgr&) = delete;

    void LoadFontLibrary();
    bool addTTFChar(TTFCharValue& out, wchar_t code, int size, const char* imageName, float imageWidthScale);
    void removeTTFChar(wchar_t code, int size);
    bool findFreeSpace(int& x, int& y, uint32_t key, int extent);
    void updateTexture();
    // Sends the glyph blocks written since the last call to the texture; every draw that samples
    // it calls this first (and so makes the atlas when none was made yet).
    void FlushGlyphs();
    bool checkTTFChar(wchar_t code);
    int ParseText(TTFCharValue* out, const char* utf8, int size, FONT_STYLE style);
    static bool parse_tag(std::map<std::string, std::string>& attributes, const char* tagText);
    void draw(const char* utf8, int size, const eng::core::position2d<float>& pos, eng::video::SColor colour,
              FONT_STYLE style, eng::video::SColor outlineColour, FONT_ALIGN_MENT hAlign, FONT_ALIGN_MENT vAlign,
              float scale);
    TTFBillboard* createTTFBillboard(const char* text, const eng::video::SColor& topColour,
                                     const eng::video::SColor& bottomColour, float hAnchor, int size);
    void removeTTFBillboard(TTFBillboard* billboard);

    static uint32_t GlyphKey(wchar_t code, int size);
    const GlyphCell& Cell(int row, int column) const { return cells[row * kGrid + column]; }
    const std::map<uint32_t, TTFCharValue>& GlyphMap() const { return glyphMap; }
    // Null until the first glyph was written or the first text drawn (see Atlas).
    const boost::intrusive_ptr<eng::video::ITexture>& GlyphTexture() const { return glyphTexture; }
    const boost::intrusive_ptr<eng::video::CMaterial>& BillboardMaterial() const { return billboardMaterial; }
    // The engine's built-in textured material (type 7): billboard registration and inline images.
    const boost::intrusive_ptr<eng::video::CMaterial>& ImageMaterial() const { return imageMaterial; }
    eng::video::IVideoDriver* Driver() const { return m_driver; }
    // The face Latin text is drawn from (null when the font pack lacks it); the menus' player shares it.
    FT_FaceRec_* EnglishFace() const { return englishFace; }
    // Glyphs rasterised since construction (each new bitmap or device glyph counts once).
    int RasterCount() const { return m_rasterCount; }

private:
    bool Revive(TTFCharValue& entry, uint32_t key);
    bool Rasterise(TTFCharValue& entry, uint32_t key, wchar_t code, int size);
    bool FaceGlyph(FT_FaceRec_* face, wchar_t code, int pixelSize);
    bool Place(TTFCharValue& entry, uint32_t key, int code, int width, int height);
    void WriteGlyph(const TTFCharValue& entry, const uint8_t* coverage, int pitch, int bytesPerPixel, bool mono);
    void Release(uint32_t key);
    void SetBlock(int row, int column, int extent, uint32_t key, bool inUse);
    bool BlockHolds(int row, int column, int extent, uint32_t key) const;
    void CloseFaces();
    bool FindFresh(int span, int& row, int& column);
    bool FindReusable(int span, int& row, int& column);
    void QueueBlock(int x0, int y0, int width, int height);
    // The glyph atlas, made on the first call (cleared, with both text materials given it): null
    // without a driver or when the driver refused it.
    const boost::intrusive_ptr<eng::video::ITexture>& Atlas();
    // Sends the staged glyph blocks (making the atlas for the first of them); nothing when none is
    // staged, so a frame without text makes no atlas.
    void SendPending();
    void SendRun(size_t first, size_t last);
    int EmitText(int count, int size, float x0, const eng::core::position2d<float>& pos, eng::video::SColor colour,
                 FONT_STYLE style, eng::video::SColor outlineColour, float scale);
    void DrawImage(const TTFCharValue& record, float penX, const eng::core::position2d<float>& pos,
                   eng::video::SColor colour, float scale);
    int EmitQuad(int at, float l, float t, float r, float b, const TTFCharValue& glyph, uint32_t colour);

    boost::intrusive_ptr<eng::video::CMaterial> textMaterial;
    boost::intrusive_ptr<eng::video::CMaterial> billboardMaterial;
    boost::intrusive_ptr<eng::video::CMaterial> imageMaterial;
    boost::intrusive_ptr<eng::video::ITexture> glyphTexture;
    std::vector<GlyphCell> cells;
    std::map<uint32_t, TTFCharValue> glyphMap;
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* languageFace = nullptr;
    FT_FaceRec_* englishFace = nullptr;
    boost::intrusive_ptr<eng::video::CVertexStreams> streams;
    std::vector<TTFCharValue> parseBuffer;
    std::vector<TTFVertex> vertexArray;
    eng::video::IVideoDriver* m_driver = nullptr;
    int m_rasterCount = 0;

    // Blocks written since the last flush: sent together, neighbours in one band in one upload.
    struct PendingBlock {
        int x, y, width, height;
        size_t offset; // into m_staging, in texels
    };
    // Staging texels kept before a flush is forced (64 KiB): bounds what a burst of new glyphs holds.
    static constexpr size_t kStagingTexels = 16u << 10;
    std::vector<PendingBlock> m_pending;
    std::vector<uint32_t> m_staging; // RGBA texels, one word each
    std::vector<uint32_t> m_run;
    std::vector<uint8_t> m_pendingCells = std::vector<uint8_t>(kGrid * kGrid, 0); // 1 under a pending block
    // Per span (1, 2): the scan position before which no fresh place fits. Cells never turn fresh
    // again except when the key 0 is placed, which resets it.
    int m_freshFrom[2] = {0, 0};
    // Per span: no reusable place fitted since the last frame made cells reusable.
    bool m_reuseExhausted[2] = {false, false};
    bool m_atlasRefused = false;
};
