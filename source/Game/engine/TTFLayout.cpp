// Text layout with inline image tags, and the batched screen-space draw of a laid-out line.
#include "Game/engine/TTFMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/BillboardSupport.h"
#include "Game/engine/3d/TTFBillboard.h"
#include "Game/engine/AtlasTexture.h"
#include "base/utils/StringUtils.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cstdlib>
#include <cstring>

namespace {

using eng::video::SColor;

// Bytes this low never occur inside a multi-byte UTF-8 character, so searching for them byte by
// byte cannot split one.
const char kTagOpen = 0x12;
const char kTagClose = 0x13;
const size_t kTagLimit = 511;

// The limit falls as the quads per character rise: an outlined one takes five quads or 30
// vertices, a shadowed one two or 12. That makes at most 6120 vertices for 204 outlined records
// and 6144 for 512 shadowed ones.
int RecordLimit(FONT_STYLE style)
{
    return style == FONT_STYLE_OUTLINE ? 204 : style == FONT_STYLE_SHADOW ? 512 : TTFMgr::kParseRecords;
}

// advanceExtra holds what is left of the advance after width and bearing, so the sum restores it:
// 7 + 1 + 2 = 10.
int Advance(const TTFCharValue& r)
{
    return r.width + r.bearingX + r.advanceExtra;
}

int Round(float v)
{
    return int(v + 0.5f);
}

} // namespace

// Splits a tag such as img src="a" width="150" into name, src and width. Closing tags and values
// without proper quotes give false, though attributes read before the fault stay in the map.
bool TTFMgr::parse_tag(std::map<std::string, std::string>& attributes, const char* tagText)
{
    if (!tagText || tagText[0] == '/')
        return false;
    const std::string text(tagText);
    const size_t nameEnd = text.find_first_of(" /");
    attributes["name"] = text.substr(0, nameEnd);
    for (size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
        size_t end = eq;
        // Steps back over blanks before the equals sign, then to the blank before the attribute's
        // name.
        while (end > 0 && text[end - 1] == ' ')
            --end;
        size_t begin = end;
        while (begin > 0 && text[begin - 1] != ' ')
            --begin;
        const size_t open = text.find_first_of("\"'", eq + 1);
        if (open == std::string::npos)
            return false;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind.
        const size_t close = text.find(text[open], open + 1);
        if (close == std::string::npos)
            return false;
        attributes[text.substr(begin, end - begin)] = text.substr(open + 1, close - open - 1);
        // The search goes on after the closing quote, so an equals sign inside a value does not
        // start another attribute.
        eq = close;
    }
    return true;
}

// Turns the text into one record per character or image, in reading order, and returns how many
// were written. Glyph records take a reference in the atlas through addTTFChar, which EmitText
// gives back; whoever calls this must see to that.
int TTFMgr::ParseText(TTFCharValue* out, const char* utf8, int size, FONT_STYLE style)
{
    const int limit = RecordLimit(style);
    int count = 0;
    if (!out || !utf8)
        return 0;
    const char* p = utf8;
    std::string segment;
    while (*p && count < limit) {
        if (*p == kTagOpen) {
            // A tag that is never closed ends the parse: what came before it is kept, the rest of
            // the text is not shown.
            const char* close = std::strchr(p + 1, kTagClose);
            if (!p[1] || !close)
                break;
            // The layout's tag buffer holds 511 bytes: a longer tag is cut there.
            const std::string tag(p + 1, std::min(size_t(close - p - 1), kTagLimit));
            std::map<std::string, std::string> attributes;
            // Tags other than img are skipped without leaving a record.
            if (tag[0] != '/' && parse_tag(attributes, tag.c_str()) && attributes["name"] == "img") {
                // The width is a percentage of the text size: 150 at size 16 and scale 1 makes a
                // box 24 wide and 16 high. Missing or zero means a square.
                const int width = std::atoi(attributes["width"].c_str());
                auto src = attributes.find("src");
                if (src != attributes.end())
                    addTTFChar(out[count++], 0, size, src->second.c_str(), width ? float(width) * 0.01f : 1.0f);
                else
                    addTTFChar(out[count++], 0, size, nullptr, 1.0f);
            }
            p = close + 1;
            continue;
        }
        const char* next = std::strchr(p, kTagOpen);
        const size_t length = next ? size_t(next - p) : std::strlen(p);
        segment.assign(p, length);
        // The wide buffer is shared by the whole program, so the characters are turned into
        // records before the next segment overwrites it.
        utf82unicode(segment.c_str(), s_fontWCharBuff, 1024);
        for (const wchar_t* c = s_fontWCharBuff; *c && count < limit; ++c) {
            // Line feed marks are dropped, because the result is a single line. A non-breaking
            // space becomes a plain one, which EmitText steps over without drawing.
            if (*c == wchar_t(s_autoLineFeed))
                continue;
            addTTFChar(out[count++], *c == wchar_t(s_non_break_space) ? L' ' : *c, size, nullptr, 1.0f);
        }
        p += length;
    }
    return count;
}

// Appends a glyph as two triangles and returns the next free vertex index. When six more vertices
// do not fit, the quad is left out and the index stays the same.
int TTFMgr::EmitQuad(int at, float l, float t, float r, float b, const TTFCharValue& glyph, uint32_t colour)
{
    if (at + 6 > int(vertexArray.size()))
        return at;
    const int S = TTF_TEX_SCALE;
    const float size = float(TTF_TEX_SIZE);
    // A glyph's x and y are in unscaled atlas units, but its width and height are already in
    // texels, so only the position is multiplied by S. With S = 2, x 16 and width 10 cover texels
    // 32 to 42, plus the 0.2 shift.
    const float uL = (float(glyph.x * S) + 0.2f) / size, uR = (float(glyph.x * S + glyph.width) + 0.2f) / size;
    const float vT = (float(glyph.y * S) + 0.2f) / size, vB = (float(glyph.y * S + glyph.height) + 0.2f) / size;
    const TTFVertex corners[6] = {{r, b, 0, uR, vB, colour}, {r, t, 0, uR, vT, colour}, {l, b, 0, uL, vB, colour},
                                  {l, b, 0, uL, vB, colour}, {r, t, 0, uR, vT, colour}, {l, t, 0, uL, vT, colour}};
    std::memcpy(&vertexArray[size_t(at)], corners, sizeof(corners));
    return at + 6;
}

// Draws at once, while glyph quads wait for the end of draw; images therefore lie beneath any text
// they touch. Without an icon or its texture the box stays blank, but the pen still moves past it.
void TTFMgr::DrawImage(const TTFCharValue& record, float penX, const eng::core::position2d<float>& pos,
                       SColor colour, float scale)
{
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(record.imageName.c_str(), false) : nullptr;
    if (!icon || !icon->texture || !m_driver || !imageMaterial)
        return;
    // The corner is rounded to whole pixels first and the far edges are measured from it.
    const int left = Round(penX), top = Round(pos.Y - float(record.bearingY) * scale);
    const eng::core::rect<int> destination(left, top, Round(float(left) + float(record.width) * scale),
                                           Round(float(top) + float(record.height) * scale));
    const eng::core::rect<int>& source = icon->srcRect;
    // Only the alpha is taken from the text's colour, so an image fades with its line.
    const SColor white(255, 255, 255, colour.getAlpha());
    const SColor colours[4] = {white, white, white, white};
    SetMaterialTexture(imageMaterial, icon->texture);
    m_driver->setMaterial(imageMaterial, imageMaterial->getTechnique(), nullptr);
    m_driver->draw2DRectangle(destination, source, colours, nullptr);
}

// Walks the records with a pen that starts at x0 and writes their quads into vertexArray; the
// result is the number of vertices used. It also returns the glyph references, so it must run
// exactly once for each ParseText.
int TTFMgr::EmitText(int count, int size, float x0, const eng::core::position2d<float>& pos, SColor colour, FONT_STYLE style,
                     SColor outlineColour, float scale)
{
    static const float kOutline[4][2] = {{-1, 1}, {1, -1}, {-1, -1}, {1, 1}};
    int vertices = 0;
    float pen = x0;
    for (int i = 0; i < count; ++i) {
        const TTFCharValue& record = parseBuffer[size_t(i)];
        if (record.isImage) {
            // An image without a name shows nothing; its box is not a glyph of the atlas.
            if (!record.imageName.empty())
                DrawImage(record, pen, pos, colour, scale);
        } else if (record.code != 32 && (record.width || record.height)) {
            const float l = pen + float(record.bearingX) * scale, t = pos.Y - float(record.bearingY) * scale;
            const float r = l + float(record.width) * scale, b = t + float(record.height) * scale;
            // An outline uses all four offsets, a shadow only the last one, down and to the right,
            // and other styles none.
            const int first = style == FONT_STYLE_OUTLINE ? 0 : style == FONT_STYLE_SHADOW ? 3 : 4;
            for (int k = first; k < 4; ++k)
                vertices = EmitQuad(vertices, l + kOutline[k][0], t + kOutline[k][1], r + kOutline[k][0],
                                    b + kOutline[k][1], record, outlineColour.color);
            // Written after its copies, so the character itself is drawn on top of them.
            vertices = EmitQuad(vertices, l, t, r, b, record, colour.color);
        }
        // Giving the glyph back before the draw works because its cell is handed out again only
        // after updateTexture, so its texels stay in place for this batch. Records that got no
        // cell hold no reference.
        if (!record.isImage && record.refCount != 0)
            Release(GlyphKey(wchar_t(record.code), size));
        pen += float(Advance(record)) * scale;
    }
    return vertices;
}

// Lays out and draws one line with pos.Y as the baseline. The vertical alignment is not used.
void TTFMgr::draw(const char* utf8, int size, const eng::core::position2d<float>& pos, SColor colour,
                  FONT_STYLE style, SColor outlineColour, FONT_ALIGN_MENT hAlign, FONT_ALIGN_MENT, float scale)
{
    const int count = ParseText(parseBuffer.data(), utf8, size, style);
    float width = 0;
    for (int i = 0; i < count; ++i)
        width += float(Advance(parseBuffer[size_t(i)]));
    width *= scale;
    // At pos.X 240, a text 100 wide starts at 140 when right-aligned and at 190 when centred.
    float x0 = hAlign == FONT_ALIGN_RIGHT ? pos.X - width : hAlign == FONT_ALIGN_CENTER ? pos.X - width / 2 : pos.X;
    // The limits are given for a screen 480 wide and scaled by sx. At sx 2, a text 200 wide
    // starting at 800 would pass 952, so it is moved back to 752.
    const float sx = scaling_X;
    // Narrow texts are kept on the screen; a text wider than it is left where it is.
    if (x0 < 4 * sx && width < 472 * sx)
        x0 = 4;
    else if (x0 + width > 476 * sx && width < 472 * sx)
        x0 = 476 * sx - width;
    const int vertices = EmitText(count, size, x0, pos, colour, style, outlineColour, scale);
    // Tested only after EmitText, so images are drawn and references returned even when there are
    // no quads to send.
    if (!m_driver || !streams || vertices == 0)
        return;
    // Glyphs made by ParseText are only staged until now. Sending them also creates the atlas and
    // sets it on textMaterial if needed, so this has to come before setMaterial and the draw.
    FlushGlyphs();
    m_driver->setMaterial(textMaterial, textMaterial ? textMaterial->getTechnique() : eng::u8(255), nullptr);
    eng::video::IBuffer* buffer = (*streams)[0].Buffer.get();
    // The vertices were rewritten in place, so a buffer that is not plain memory has to be marked
    // as changed.
    if (buffer && buffer->getUsage() != eng::video::EBU_MEMORY)
        buffer->setFlags(eng::u8(buffer->getFlags() | eng::video::IBuffer::EF_DIRTY));
    // Only the part of the array filled this time is drawn; there are no indices, so both counts
    // are plain vertex counts.
    streams->setVertexCount(eng::u32(vertices));
    eng::video::CPrimitiveStream triangles;
    triangles.ElementCount = eng::u32(vertices);
    triangles.VertexEnd = eng::u32(vertices);
    triangles.IndexType = eng::video::EIT_NONE;
    triangles.PrimitiveType = eng::video::EPT_TRIANGLES;
    m_driver->draw(streams, triangles, nullptr);
}

// The billboard is attached as soon as it is made; removeTTFBillboard is the counterpart that
// detaches it.
TTFBillboard* TTFMgr::createTTFBillboard(const char* text, const SColor& topColour, const SColor& bottomColour,
                                         float hAnchor, int size)
{
    auto* billboard = new TTFBillboard(this, text, topColour, bottomColour, hAnchor, size);
    billboard::Attach(billboard);
    return billboard;
}

void TTFMgr::removeTTFBillboard(TTFBillboard* billboard)
{
    billboard::Detach(billboard);
}
