/*
 * Measures and draws wide or UTF-8 text with the glyphs of one face at one size. The public calls
 * wrap their text in a cursor and shared templates walk it, so both encodings take the same path.
 * glyphOf maps a character to its entry in Glyphs and renders it on first use, with the outline at
 * the same position in BorderGlyphs. Until attach succeeds, text measures zero and draws nothing.
 */
#include "eng/gui/CGUITTFont.h"

#include "eng/core/UTF8Iterate.h"
#include "eng/gui/GUIDraw.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdint>

namespace eng {
namespace gui {

namespace {

// The driver renders straight into textures through framebuffer objects.
constexpr u32 CapabilityFramebufferObject = 0x800;

// Character cursors over wide and UTF-8 text.
struct WideText {
    const wchar_t* p;
    // A null text counts as empty, so the walking code needs no check of its own.
    bool done() const { return !p || !*p; }
    u32 next() { return (u32)*p++; }
};
struct UTF8Text {
    const char* p;
    bool done() const { return !p || !*p; }
    u32 next() { return core::iterateUTF8String(p); }
};

} // namespace

CGUITTFont::CGUITTFont(video::IVideoDriver* driver)
    : Driver(driver), Face(nullptr), AntiAlias(false), Transparency(false), Tracking(0), SpaceWidth(0)
{
    if (Driver)
        Driver->grab();
}

CGUITTFont::~CGUITTFont()
{
    if (Face)
        Face->drop();
    // Freeing glyphs needs the driver, so this comes before the driver reference is dropped.
    clearGlyphs();
    if (Driver)
        Driver->drop();
}

bool CGUITTFont::attach(CGUITTFace* face, u32 size, u32 borderStrength, video::SColor borderColor)
{
    if (!Driver || !face || !face->face)
        return false;
    // Grabbing before dropping keeps the face alive when the same one is attached again.
    face->grab();
    if (Face)
        Face->drop();
    Face = face;
    clearGlyphs();

    // Every glyph of the face gets an entry up front, but nothing is rendered until glyphOf asks
    // for it.
    const size_t count = (size_t)Face->face->num_glyphs;
    Glyphs.resize(count);
    BorderGlyphs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Glyphs[i].size = size;
        BorderGlyphs[i].size = size;
        BorderGlyphs[i].borderStrength = borderStrength;
        BorderGlyphs[i].borderColor = borderColor;
    }
    return true;
}

void CGUITTFont::setBorder(u32 border, video::SColor color)
{
    if (!Face || BorderGlyphs.empty())
        return;
    // The border is a multiple of the font size here: border 2 at size 16 gives strength 32, while
    // attach takes its strength unscaled. Zero turns the outline pass off.
    const u32 strength = border * BorderGlyphs[0].size;
    for (CGUITTGlyph& glyph : BorderGlyphs) {
        glyph.borderStrength = strength;
        glyph.borderColor = color;
    }
}

void CGUITTFont::clearGlyphs()
{
    for (CGUITTGlyph& glyph : Glyphs)
        glyph.Free(Driver);
    for (CGUITTGlyph& glyph : BorderGlyphs)
        glyph.Free(Driver);
    Glyphs.clear();
    BorderGlyphs.clear();
}

CGUITTGlyph* CGUITTFont::glyphOf(u32 code) const
{
    if (!Face || !Face->face)
        return nullptr;
    // FreeType returns 0 for a character the face lacks, so entry 0 holds glyph 1: index 37 is
    // found at position 36. The returned pointer is valid until the glyphs are cleared or another
    // face is attached.
    const u32 index = FT_Get_Char_Index(Face->face, code);
    if (index == 0 || index > Glyphs.size())
        return nullptr;
    CGUITTGlyph& glyph = Glyphs[index - 1];
    if (!glyph.cached)
        glyph.cache(index, Face->face, Driver, false);
    CGUITTGlyph& border = BorderGlyphs[index - 1];
    // The outline is rendered along with the plain glyph, so drawText can read it without a check
    // of its own.
    if (border.borderStrength && !border.cached)
        border.cache(index, Face->face, Driver, true);
    return &glyph;
}

// The advance is the glyph's left offset plus its bitmap width: 1 + 8 with tracking 2 gives 11. A
// character with no glyph or no visible width takes a substitute: the full size from 0x2000 on,
// nothing for control codes, else SpaceWidth or half the size. At size 16 with tracking 2 a space
// is 10 wide; a positive SpaceWidth replaces that sum, tracking included.
s64 CGUITTFont::getWidthFromCharacter(u32 code) const
{
    const s64 size = getSize();
    if (const CGUITTGlyph* glyph = glyphOf(code)) {
        const s64 advance = (s64)glyph->left + glyph->width;
        if (advance >= 1)
            return advance + Tracking;
    }
    if (code >= 0x2000)
        return size + Tracking;
    if (code < 32)
        return 0;
    if (SpaceWidth > 0)
        return SpaceWidth;
    return Tracking + size / 2;
}

template <class Text>
core::dimension2d<s32> CGUITTFont::measure(Text text) const
{
    // An unattached font has no size and measures empty.
    if (Glyphs.empty())
        return core::dimension2d<s32>(0, 0);
    s64 width = 0;
    // Capping at each step keeps the total within the int range, so the cast below cannot wrap.
    while (!text.done())
        width = std::min<s64>(width + getWidthFromCharacter(text.next()), INT32_MAX);
    // The height is the font size whatever the text says; heightOf gives the tallest glyph
    // instead.
    return core::dimension2d<s32>((s32)width, (s32)getSize());
}

core::dimension2d<s32> CGUITTFont::getDimension(const wchar_t* text) const { return measure(WideText{text}); }

core::dimension2d<s32> CGUITTFont::getDimension(const char* text) const { return measure(UTF8Text{text}); }

// Returns the tallest bitmap in the text. A printable character without a glyph counts as the full
// size, a control code as nothing.
template <class Text>
s32 CGUITTFont::heightOf(Text text) const
{
    s32 height = 0;
    while (!text.done()) {
        const u32 code = text.next();
        s32 h = 0;
        if (const CGUITTGlyph* glyph = glyphOf(code))
            h = (s32)glyph->rows;
        else if (code >= 32)
            h = (s32)getSize();
        if (h > height)
            height = h;
    }
    return height;
}

s32 CGUITTFont::getHeight(const char* text) const { return heightOf(UTF8Text{text}); }

s32 CGUITTFont::getHeight(const wchar_t* text) const { return heightOf(WideText{text}); }

// Finds the first character whose right edge reaches x, counted in characters, not bytes. With
// three characters 10 wide, x = 20 gives 1, x = 21 gives 2 and x = 31 gives -1.
template <class Text>
s32 CGUITTFont::characterAt(Text text, s32 x) const
{
    s64 sum = 0;
    for (s32 index = 0; !text.done(); ++index) {
        sum += getWidthFromCharacter(text.next());
        if (sum >= x)
            return index;
    }
    return -1;
}

s32 CGUITTFont::getCharacterFromPos(const wchar_t* text, s32 x) const { return characterAt(WideText{text}, x); }

s32 CGUITTFont::getCharacterFromPos(const char* text, s32 x) const { return characterAt(UTF8Text{text}, x); }

void CGUITTFont::drawGlyph(const CGUITTGlyph& glyph, const core::position2d<s32>& position,
                           const core::rect<s32>* clip, video::SColor color) const
{
    if (!glyph.tex)
        return;
    // Without transparency the caller's alpha is ignored and glyphs draw fully opaque.
    if (!Transparency)
        color.setAlpha(255);
    // The position is the top of the line and the baseline lies one font size below it. At Y 100,
    // size 16 and top 12, the bitmap starts at 104.
    const core::position2d<s32> at(position.X + glyph.left, position.Y + (s32)glyph.size - glyph.top);
    const core::rect<s32> source(0, 0, (s32)glyph.texw - 1, (s32)glyph.texh - 1);
    IGUIPainter::get().image(Driver, glyph.tex, at, source, clip, color, true);
}

void CGUITTFont::beginTextureTarget(const STextureTarget& target) const
{
    Driver->pushRenderTarget(target.Target);
    Driver->beginScene2D();
    if (!Driver->hasCapability(CapabilityFramebufferObject)) {
        // Without framebuffer objects the target starts from the window: put the texture's image back first.
        Driver->clearBuffers(1);
        const core::dimension2d<u32> size = target.Texture->getSize();
        IGUIPainter::get().image(Driver, target.Texture, core::position2d<s32>(0, 0),
                                 core::rect<s32>(0, 0, (s32)size.Width, (s32)size.Height), nullptr,
                                 video::SColor(0xFFFFFFFFu), false);
    }
}

void CGUITTFont::endTextureTarget() const
{
    // Undoes beginTextureTarget in reverse order; each begin needs exactly one end.
    Driver->endScene2D();
    Driver->popRenderTarget();
}

template <class Text>
void CGUITTFont::drawText(Text text, const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter,
                          const core::rect<s32>* clip, const STextureTarget* target)
{
    if (!Driver || Glyphs.empty())
        return;
    // Measuring passes every character through glyphOf, so missing glyphs are rendered here,
    // before the texture becomes the render target.
    const core::dimension2d<s32> dim = measure(text);
    core::position2d<s32> start = position.UpperLeftCorner;
    // Text wider than the rectangle gives a negative offset and sticks out on both sides.
    if (hcenter)
        start.X += (position.getWidth() - dim.Width) / 2;
    if (vcenter)
        start.Y += (position.getHeight() - dim.Height) / 2;

    if (target)
        beginTextureTarget(*target);
    // Pens run wide: a line that leaves the int range ends there instead of wrapping back.
    if (BorderGlyphs[0].borderStrength) {
        // The first entry speaks for all, since attach and setBorder give every outline the same
        // strength. Outlines of the whole line go first, so none covers a neighbouring letter.
        s64 x = start.X;
        for (Text t = text; !t.done() && x <= INT32_MAX;) {
            const u32 code = t.next();
            if (const CGUITTGlyph* glyph = glyphOf(code)) {
                const CGUITTGlyph& border = BorderGlyphs[glyph - Glyphs.data()];
                // The outline bitmap moves back by half its extra size: 14 wide over a glyph 10
                // wide shifts 2 to the left.
                const core::position2d<s32> at((s32)x - (s32)((border.width - glyph->width) / 2),
                                               start.Y - (s32)((border.rows - glyph->rows) / 2));
                if (target)
                    beginTextureTarget(*target);
                drawGlyph(border, at, clip, border.borderColor);
                if (target)
                    endTextureTarget();
            }
            // The plain glyph's advance is used in both passes, which keeps outlines and letters
            // lined up.
            x += getWidthFromCharacter(code);
        }
    }
    s64 x = start.X;
    for (Text t = text; !t.done() && x <= INT32_MAX;) {
        const u32 code = t.next();
        if (const CGUITTGlyph* glyph = glyphOf(code))
            drawGlyph(*glyph, core::position2d<s32>((s32)x, start.Y), clip, color);
        x += getWidthFromCharacter(code);
    }
    if (target)
        endTextureTarget();
}

void CGUITTFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                      bool vcenter, const core::rect<s32>* clip)
{
    drawText(WideText{text}, position, color, hcenter, vcenter, clip, nullptr);
}

void CGUITTFont::draw(const char* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                      bool vcenter, const core::rect<s32>* clip)
{
    drawText(UTF8Text{text}, position, color, hcenter, vcenter, clip, nullptr);
}

template <class Text>
void CGUITTFont::drawTextInTexture(Text text, const boost::intrusive_ptr<video::ITexture>& texture,
                                   const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter)
{
    if (!Driver || !texture)
        return;
    // A texture the driver cannot render into gets nothing.
    const STextureTarget target{Driver->createRenderTarget(texture, 0), texture};
    // The target holds both handles until the draw ends, so the texture outlives it even if the
    // caller's handle is reset. No clip rectangle is applied.
    if (target.Target)
        drawText(text, position, color, hcenter, vcenter, nullptr, &target);
}

void CGUITTFont::drawInTexture(const wchar_t* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter)
{
    drawTextInTexture(WideText{text}, texture, position, color, hcenter, vcenter);
}

void CGUITTFont::drawInTexture(const char* text, const boost::intrusive_ptr<video::ITexture>& texture,
                               const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter)
{
    drawTextInTexture(UTF8Text{text}, texture, position, color, hcenter, vcenter);
}

} // namespace gui
} // namespace eng
