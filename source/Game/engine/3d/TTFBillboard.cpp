/*
 * Draws a line or block of text, with inline images, as a billboard that faces the camera. Layout
 * parses the text once into records and gives each visible one eight vertices, four for the shadow
 * and four for the face; BuildIndices then makes one triangle list for the glyphs and one for each
 * named image. m_records and m_firstVertex run in parallel, and the first vertex is -1 where a
 * record has no quad. No glyph is held between frames, so render takes each one from the manager's
 * cache again, corrects texture coordinates that have moved, draws, and gives the glyphs back.
 * Colour changes rewrite vertices in place without a new layout.
 */
#include "Game/engine/3d/TTFBillboard.h"

#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/3d/BillboardSupport.h"
#include "base/utils/StringUtils.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cwchar>

namespace {

using eng::video::SColor;

// Written only during layout; setColor changes the face quads and leaves the shadows as they are.
const uint32_t kShadow = 0xFF000000u;

// White with the text's alpha: an image follows the text's fading but not its tint.
uint32_t ImageColour(SColor c)
{
    return SColor(255, 255, 255, c.getAlpha()).color;
}

// One quad: (R,B), (R,T), (L,T), (L,B).
void PutQuad(TTFVertex* q, float l, float t, float r, float b, uint32_t top, uint32_t bottom)
{
    // WriteColours and PutTexCoords depend on this corner order: 1 and 2 are the upper corners, 0
    // and 3 the lower. Texture coordinates stay zero until WriteTexCoords fills them.
    q[0] = TTFVertex{r, b, 0, 0, 0, bottom};
    q[1] = TTFVertex{r, t, 0, 0, 0, top};
    q[2] = TTFVertex{l, t, 0, 0, 0, top};
    q[3] = TTFVertex{l, b, 0, 0, 0, bottom};
}

void PutTexCoords(TTFVertex* q, float uL, float vT, float uR, float vB)
{
    q[0].u = uR, q[0].v = vB;
    q[1].u = uR, q[1].v = vT;
    q[2].u = uL, q[2].v = vT;
    q[3].u = uL, q[3].v = vB;
}

void AddQuadIndices(std::vector<eng::u16>& indices, int q)
{
    // Indices are 16 bits wide, so vertex numbers may not pass 65535, which is 8192 records of
    // eight vertices. A quad at 8 becomes the triangles 8, 9, 10 and 8, 10, 11.
    const eng::u16 i = eng::u16(q);
    indices.insert(indices.end(), {i, eng::u16(i + 1), eng::u16(i + 2), i, eng::u16(i + 2), eng::u16(i + 3)});
}

} // namespace

TTFBillboard::TTFBillboard(TTFMgr* mgr, const char* text, const SColor& top, const SColor& bottom, float hAnchor,
                           int fontSize)
    : m_top(top), m_bottom(bottom), m_fontSize(fontSize), m_hAnchor(hAnchor), m_mgr(mgr)
{
    const float v = float(fontSize) * 0.0625f * 0.013f;
    m_size = eng::core::dimension2d<float>(v, v);
    Layout(text ? text : "");
    setAutomaticCulling(eng::scene::CULLING_OFF);
}

TTFBillboard::~TTFBillboard() = default;

void TTFBillboard::Layout(const char* text)
{
    // The parser writes into a buffer of full size, which is then cut to the number of records it
    // returned. Without a manager there are none.
    m_records.assign(TTFMgr::kParseRecords, TTFCharValue());
    const int count = m_mgr ? m_mgr->ParseText(m_records.data(), text, m_fontSize, FONT_STYLE_SHADOW) : 0;
    m_records.resize(size_t(count));
    // Glyph measures are in texture pixels, S to a base pixel, so k turns them into world units
    // while v does so for base pixels.
    const int S = TTF_TEX_SCALE;
    const float v = m_size.Width, k = v / float(S), lineHeight = float(m_fontSize) * v;
    m_firstVertex.assign(m_records.size(), -1);
    m_vertices.clear();
    m_vertices.reserve(m_records.size() * 8);
    std::vector<size_t> lineEnds;   // vertex count at the end of each closed line
    std::vector<float> lineWidths;  // base pixels
    float pen = 0, lineY = 0, width = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        TTFCharValue& r = m_records[i];
        r.hasQuad = 0;
        const bool glyph = !r.isImage;
        if (glyph && r.code == 10) {
            // Line feeds past the tenth line join the last one.
            if (int(lineEnds.size()) + 1 < kMaxLines) {
                lineEnds.push_back(m_vertices.size());
                lineWidths.push_back(width);
                lineY -= lineHeight;
                pen = 0;
                width = 0;
            }
        } else if (glyph && (r.code == 32 || (r.width == 0 && r.height == 0))) {
            // Spaces and empty glyphs move the pen by their full advance but get no quad.
            pen += float(r.bearingX + r.width + r.advanceExtra) * k;
        } else {
            r.hasQuad = 1;
            pen += float(r.bearingX) * k;
            const float L = pen, R = L + float(r.width) * k;
            // bearingY is the height of the glyph's top above the baseline. A bearing of 12 * S
            // and a height of 16 * S put the top at 12v and the bottom at -4v on the first line.
            const float T = lineY + v * float(r.bearingY) / float(S), B = lineY + v * float(r.bearingY - r.height) / float(S);
            m_firstVertex[i] = int(m_vertices.size());
            m_vertices.resize(m_vertices.size() + 8);
            TTFVertex* q = &m_vertices[size_t(m_firstVertex[i])];
            // The shadow is the same quad moved one base pixel right and down. The face follows
            // four vertices later, an offset the other methods count on.
            PutQuad(q, L + v, T - v, R + v, B - v, kShadow, kShadow);
            PutQuad(q + 4, L, T, R, B, 0, 0);
            // Both writers need m_firstVertex[i] and must follow PutQuad, which zeroes the
            // coordinates and the face colours.
            WriteTexCoords(i);
            WriteColours(i);
            pen += float(r.width + r.advanceExtra) * k;
        }
        width += float(r.bearingX + r.width + r.advanceExtra) / float(S);
        m_tallest = std::max(m_tallest, float(r.height) / float(S));
    }
    // Closes the last line, which has no line feed of its own, so there is at least one line even
    // for empty text.
    lineEnds.push_back(m_vertices.size());
    lineWidths.push_back(width);
    m_lastLineWidth = width;
    // Each line on the anchor, the block of lines centred on the first baseline.
    const float lift = lineHeight * float(lineEnds.size() - 1) / 2.0f;
    // Lines sit at 0, -h, -2h and so on; for three of them the lift is h, which brings the middle
    // one to 0.
    size_t first = 0;
    for (size_t line = 0; line < lineEnds.size(); ++line) {
        const float shift = lineWidths[line] * v * (m_hAnchor + 0.5f);
        for (size_t j = first; j < lineEnds[line]; ++j) {
            m_vertices[j].x -= shift;
            m_vertices[j].y += lift;
        }
        first = lineEnds[line];
    }
    BuildIndices();
    const float F = v * 0.5f * m_lastLineWidth;
    m_localBox = eng::core::aabbox3d<float>(-F, -v * m_tallest, -F, F, v * m_tallest, F);
    // The billboard holds no glyph between frames.
    for (const TTFCharValue& r : m_records)
        if (!r.isImage && r.refCount != 0)
            m_mgr->removeTTFChar(wchar_t(r.code), m_fontSize);
}

void TTFBillboard::BuildIndices()
{
    m_indices.clear();
    m_imageIndices.clear();
    m_imageRecords.clear();
    for (size_t i = 0; i < m_records.size(); ++i) {
        const int q = m_firstVertex[i];
        if (q < 0)
            continue;
        if (!m_records[i].isImage) {
            // The shadow's triangles go in ahead of the face's, so the face is drawn after its
            // shadow.
            AddQuadIndices(m_indices, q);
            AddQuadIndices(m_indices, q + 4);
        } else if (!m_records[i].imageName.empty()) {
            // Every image needs its own texture and therefore its own draw call. m_imageIndices,
            // m_imageRecords and m_images share one index; an image without a name keeps its space
            // but gets no entry.
            m_imageIndices.emplace_back();
            AddQuadIndices(m_imageIndices.back(), q + 4); // an image's shadow is never drawn
            m_imageRecords.push_back(i);
        }
    }
    eng::video::IVideoDriver* driver = m_mgr ? m_mgr->Driver() : nullptr;
    m_streams = MakeTextStreams(driver, m_vertices);
    m_main = billboard::MakeTriangles(driver, m_indices, eng::u32(m_vertices.size()));
    m_images.clear();
    for (std::vector<eng::u16>& indices : m_imageIndices)
        m_images.push_back(billboard::MakeTriangles(driver, indices, eng::u32(m_vertices.size())));
}

// Record i must have a quad. Shadow and face show the same part of the texture.
void TTFBillboard::WriteTexCoords(size_t i)
{
    const TTFCharValue& r = m_records[i];
    TTFVertex* q = &m_vertices[size_t(m_firstVertex[i])];
    if (r.isImage) {
        PutTexCoords(q, 0, 0, 1, 1);
        PutTexCoords(q + 4, 0, 0, 1, 1);
        return;
    }
    const int S = TTF_TEX_SCALE;
    const float size = float(TTF_TEX_SIZE);
    // r.x and r.y are in base pixels and need the scale, while width and height are in texture
    // pixels already. At a scale of 2, an x of 10 and a width of 12 span 20.2 to 32.2 texels.
    const float uL = (float(r.x * S) + 0.2f) / size, uR = (float(r.x * S + r.width) + 0.2f) / size;
    const float vT = (float(r.y * S) + 0.2f) / size, vB = (float(r.y * S + r.height) + 0.2f) / size;
    PutTexCoords(q, uL, vT, uR, vB);
    PutTexCoords(q + 4, uL, vT, uR, vB);
}

void TTFBillboard::WriteColours(size_t i)
{
    const bool image = m_records[i].isImage != 0;
    const uint32_t top = image ? ImageColour(m_top) : m_top.color;
    const uint32_t bottom = image ? ImageColour(m_bottom) : m_bottom.color;
    TTFVertex* q = &m_vertices[size_t(m_firstVertex[i]) + 4];
    q[0].colour = q[3].colour = bottom;
    q[1].colour = q[2].colour = top;
}

void TTFBillboard::setColor(const SColor& top, const SColor& bottom)
{
    if (top == m_top && bottom == m_bottom)
        return;
    m_top = top;
    m_bottom = bottom;
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_firstVertex[i] >= 0)
            WriteColours(i);
}

void TTFBillboard::getColor(SColor& top, SColor& bottom) const
{
    top = m_top;
    bottom = m_bottom;
}

const boost::intrusive_ptr<eng::video::CMaterial>& TTFBillboard::getMaterial(eng::u32) const
{
    // The function returns a reference, so the empty pointer has to outlive the call.
    static const boost::intrusive_ptr<eng::video::CMaterial> none;
    return m_mgr ? m_mgr->BillboardMaterial() : none;
}

eng::u32 TTFBillboard::getType() const
{
    return billboard::kType;
}

bool TTFBillboard::onRegisterSceneNode()
{
    if (isVisible() && m_mgr)
        billboard::Register(this, m_localBox, m_worldBox, m_mgr->ImageMaterial());
    return true;
}

float TTFBillboard::WorldScale() const
{
    // Far texts grow so that they stay readable: 1 at 5 units, 2 at 20.
    const float d = billboard::CameraDistance(this);
    // The slope meets 1 exactly at 5 units, 5 / 15 + 2 / 3, so the size does not jump there; at 35
    // units it is 3.
    return d > 5.0f ? d / 15.0f + 2.0f / 3.0f : 1.0f;
}

void TTFBillboard::render(void*)
{
    eng::video::IVideoDriver* driver = m_mgr ? m_mgr->Driver() : nullptr;
    if (!driver || !m_streams)
        return;
    // Marks the glyphs this frame really obtained, so that exactly those are given back after the
    // draw.
    std::vector<bool> taken(m_records.size(), false);
    bool stale = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        TTFCharValue& r = m_records[i];
        if (!r.hasQuad || r.isImage)
            continue;
        TTFCharValue now;
        if (!m_mgr->addTTFChar(now, wchar_t(r.code), m_fontSize, nullptr, 1.0f))
            continue; // no room in the cache: the old coordinates stay
        taken[i] = true;
        // Since the last frame the cache may have placed the glyph elsewhere. Only the texture
        // coordinates follow; the quad keeps its laid-out size.
        if (now.x != r.x || now.y != r.y || now.width != r.width || now.height != r.height) {
            r.x = now.x, r.y = now.y, r.width = now.width, r.height = now.height;
            stale = true;
        }
    }
    if (stale)
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_firstVertex[i] >= 0 && !m_records[i].isImage)
                WriteTexCoords(i);
    // Belongs after the last addTTFChar and before the draw, which samples the glyphs.
    m_mgr->FlushGlyphs();
    const float scale = WorldScale();
    driver->setTransform(eng::video::ETS_WORLD, billboard::FacingTransform(this, {scale, scale, scale}));
    const boost::intrusive_ptr<eng::video::CMaterial>& material = getMaterial(0);
    driver->setMaterial(material, material ? material->getTechnique() : eng::u8(255), nullptr);
    if (m_main.ElementCount)
        driver->draw(m_streams, m_main, nullptr);
    // Given back only after the draw call, one removal for each successful addTTFChar.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (taken[i])
            m_mgr->removeTTFChar(wchar_t(m_records[i].code), m_fontSize);
    // Images reuse the vertex streams and the world transform set above.
    DrawImages(driver);
}

// Needs a manager, which render has made sure of by finding a driver.
void TTFBillboard::DrawImages(eng::video::IVideoDriver* driver)
{
    const boost::intrusive_ptr<eng::video::CMaterial>& material = m_mgr->ImageMaterial();
    IconMgr* icons = IconMgr::s_instance.get();
    for (size_t n = 0; n < m_imageRecords.size() && icons && material; ++n) {
        RenderIcon* icon = icons->AddIcon(m_records[m_imageRecords[n]].imageName.c_str(), false);
        // An image whose icon or texture is not available is left out of this frame only; the next
        // one looks it up again.
        if (!icon || !billboard::SetIconTexture(material, icon->texture, icon->srcRect))
            continue;
        // All images share one material, so it is set again after each texture change and before
        // that image's draw.
        driver->setMaterial(material, material->getTechnique(), nullptr);
        driver->draw(m_streams, m_images[n], nullptr);
    }
}
