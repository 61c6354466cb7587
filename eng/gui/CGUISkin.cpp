/*
 * Holds the look of a GUI as tables of colours, sizes, texts, icons and fonts, and paints panes,
 * windows, tabs and toolbars from them. The constructor fills the tables from one of two built-in
 * sets, and setters or deserializeAttributes replace entries later. Drawing methods read the
 * tables on each call, so a changed entry shows at the next draw. They cut a rectangle into edges
 * and a face, and pass each piece through the fill helpers to the painter. Icons go to the sprite
 * bank instead. The helpers do not test the driver, so the public methods must do it first.
 */
#include "eng/gui/CGUISkin.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/GUIFileLimits.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/io/IAttributes.h"

namespace eng {
namespace gui {

namespace {

// Entries are matched to EGDC values by position alone. A new enum value in the middle needs its
// colour at the same place in both palettes, and an entry left off the end silently becomes 0.
const u32 PaletteA[EGDC_COUNT] = {0x65323232, 0x65828282, 0x65D2D2D2, 0x65FFFFFF, 0x65D2D2D2, 0x65730E10, 0xC8FFFFFF,
                                  0x65646464, 0xF00A0A0A, 0xF0828282, 0x656B2408, 0xF0FFFFFF, 0x65A5A5A5, 0x65D2D2D2,
                                  0xC8000000, 0xC8E1FFFF, 0x65E6E6E6, 0x65FFFFFF, 0xC80A0A0A, 0xC8FFFFFF, 0xC86B2408};
const u32 PaletteB[EGDC_COUNT] = {0x60827976, 0x50F1E8E4, 0xC0D9D2CB, 0x40DCCCC7, 0x803A312E, 0x80404040, 0xF0D0D0D0,
                                  0xC0646464, 0xD0161616, 0x3C141414, 0x6C606060, 0xD0E0E0E0, 0xF0A5A5A5, 0xF0D2D2D2,
                                  0xF033200F, 0xC0D9D2CB, 0xF0E0E0E0, 0xF0F0F0F0, 0xD0161616, 0xD0161616, 0xD0606060};
const s32 SizesA[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
const s32 SizesB[EGDS_COUNT] = {14, 48, 15, 18, 500, 200, 80, 30, 3, 2};
const wchar_t* const DefaultTexts[EGDT_COUNT] = {L"OK",    L"Cancel",   L"Yes",      L"No",
                                                 L"Close", L"Maximize", L"Minimize", L"Restore"};
// Each entry is an index into the sprite bank, so the numbers only fit a bank whose sprites are
// laid out in this order.
const u32 DefaultIcons[EGDI_COUNT] = {225, 226, 227, 228, 242, 229, 230, 231, 232, 232, 233, 234,
                                      235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246};

const video::SColor White(0xFFFFFFFFu);
const video::SColor OpaqueBlack(0xFF000000u);

// One channel of a blend: below 0 gives 0, 255 or more gives 255, anything else truncates.
u32 blendChannel(u32 c, u32 t, f32 f)
{
    // Works in floating point because t may be smaller than c, and an unsigned difference would
    // wrap. For c = 200, t = 100 and f = 0.5 the sum is 200 - 50 = 150.
    const f32 v = (f32)c + ((f32)t - (f32)c) * f;
    // The limits must be tested before the cast, since converting a negative float to an unsigned
    // integer is undefined. A fraction outside 0 to 1 can lead here.
    if (v < 0.f)
        return 0;
    if (v >= 255.f)
        return 255;
    return (u32)v;
}

} // namespace

CGUISkin::CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver)
    : SpriteBank(nullptr), Driver(driver), UseGradient(type == EGST_WINDOWS_METALLIC || type == EGST_BURNING_SKIN),
      Type(type)
{
    // The palette and the gradient flag are chosen separately: EGST_WINDOWS_METALLIC has palette A
    // with gradients, EGST_BURNING_SKIN has palette B with gradients. Any type not named here gets
    // palette B and the sizes that go with it.
    const bool paletteA = type == EGST_WINDOWS_CLASSIC || type == EGST_WINDOWS_METALLIC;
    for (u32 i = 0; i < EGDC_COUNT; ++i)
        Colors[i] = video::SColor(paletteA ? PaletteA[i] : PaletteB[i]);
    for (u32 i = 0; i < EGDS_COUNT; ++i)
        Sizes[i] = paletteA ? SizesA[i] : SizesB[i];
    for (u32 i = 0; i < EGDT_COUNT; ++i)
        Texts[i] = DefaultTexts[i];
    for (u32 i = 0; i < EGDI_COUNT; ++i)
        Icons[i] = DefaultIcons[i];
    // The slots must be null before the first setFont, which drops whatever non-null pointer it
    // finds there.
    for (IGUIFont*& font : Fonts)
        font = nullptr;
}

// Gives back the references taken by setFont and setSpriteBank. The driver is left alone because
// none was taken on it.
CGUISkin::~CGUISkin()
{
    for (IGUIFont* font : Fonts)
        if (font)
            font->drop();
    if (SpriteBank)
        SpriteBank->drop();
}

video::SColor CGUISkin::getColor(EGUI_DEFAULT_COLOR color) const
{
    return (color >= 0 && color < EGDC_COUNT) ? Colors[color] : video::SColor();
}

void CGUISkin::setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor)
{
    if (which >= 0 && which < EGDC_COUNT)
        Colors[which] = newColor;
}

s32 CGUISkin::getSize(EGUI_DEFAULT_SIZE size) const { return (size >= 0 && size < EGDS_COUNT) ? Sizes[size] : 0; }

void CGUISkin::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    if (which >= 0 && which < EGDS_COUNT)
        Sizes[which] = size;
}

// An index out of range falls back to the first text. The pointer leads into the skin's own
// string, so a caller should not keep it across setDefaultText or deserializeAttributes.
const wchar_t* CGUISkin::getDefaultText(EGUI_DEFAULT_TEXT text) const
{
    return (text >= 0 && text < EGDT_COUNT) ? Texts[text].c_str() : Texts[0].c_str();
}

void CGUISkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    if (which >= 0 && which < EGDT_COUNT)
        Texts[which] = newText ? newText : L"";
}

// An empty slot or an index out of range falls back to the default font. That slot starts out null
// too, so callers must expect null until a default font is set.
IGUIFont* CGUISkin::getFont(EGUI_DEFAULT_FONT which) const
{
    return (which >= 0 && which < EGDF_COUNT && Fonts[which]) ? Fonts[which] : Fonts[EGDF_DEFAULT];
}

void CGUISkin::setFont(IGUIFont* font, EGUI_DEFAULT_FONT which)
{
    if (which < 0 || which >= EGDF_COUNT)
        return;
    // The new font is grabbed before the old one is dropped. If both are the same object and the
    // skin holds the last reference, the other order would destroy it before it is stored. Null is
    // allowed and empties the slot.
    if (font)
        font->grab();
    if (Fonts[which])
        Fonts[which]->drop();
    Fonts[which] = font;
}

void CGUISkin::setSpriteBank(IGUISpriteBank* bank)
{
    // Grab comes before drop for the same reason as in setFont: setting the current bank again
    // must not destroy it.
    if (bank)
        bank->grab();
    if (SpriteBank)
        SpriteBank->drop();
    SpriteBank = bank;
}

u32 CGUISkin::getIcon(EGUI_DEFAULT_ICON icon) const { return (icon >= 0 && icon < EGDI_COUNT) ? Icons[icon] : 0; }

void CGUISkin::setIcon(EGUI_DEFAULT_ICON icon, u32 index)
{
    if (icon >= 0 && icon < EGDI_COUNT)
        Icons[icon] = index;
}

// Alpha is blended like the colour channels, so moving towards White or OpaqueBlack also makes a
// translucent colour more opaque. An alpha of 55 moved by 0.5 towards 255 becomes 155.
video::SColor CGUISkin::blend(video::SColor c, video::SColor t, f32 f)
{
    return video::SColor(blendChannel(c.getRed(), t.getRed(), f), blendChannel(c.getGreen(), t.getGreen(), f),
                         blendChannel(c.getBlue(), t.getBlue(), f), blendChannel(c.getAlpha(), t.getAlpha(), f));
}

void CGUISkin::fill(video::SColor color, s32 l, s32 t, s32 r, s32 b, const core::rect<s32>* clip) const
{
    IGUIPainter::get().fill(Driver, color, core::rect<s32>(l, t, r, b), clip);
}

void CGUISkin::fillVertical(const core::rect<s32>& r, video::SColor top, video::SColor bottom,
                            const core::rect<s32>* clip) const
{
    // The painter takes the corner colours as upper left, upper right, lower left, lower right.
    // Repeating a colour along a row gives a vertical gradient, and fillHorizontal repeats it
    // along a column.
    IGUIPainter::get().fillGradient(Driver, r, top, top, bottom, bottom, clip);
}

void CGUISkin::fillHorizontal(const core::rect<s32>& r, video::SColor left, video::SColor right,
                              const core::rect<s32>* clip) const
{
    IGUIPainter::get().fillGradient(Driver, r, left, right, left, right, clip);
}

void CGUISkin::drawButtonFace(const core::rect<s32>& face, const core::rect<s32>* clip) const
{
    if (!UseGradient)
        fill(getColor(EGDC_3D_FACE), face.UpperLeftCorner.X, face.UpperLeftCorner.Y, face.LowerRightCorner.X,
             face.LowerRightCorner.Y, clip);
    else
        fillVertical(face, getColor(EGDC_3D_FACE), blend(getColor(EGDC_3D_FACE), getColor(EGDC_3D_DARK_SHADOW), 0.6f),
                     clip);
}

void CGUISkin::draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // The burning skin draws its button as a sunken pane one pixel larger on each side, so it
    // reaches outside r, and only the clip rectangle can hold it back.
    if (isBurning()) {
        draw3DSunkenPane(element, blend(getColor(EGDC_WINDOW), White, 0.1f), false, true,
                         core::rect<s32>(L - 1, T - 1, R + 1, B + 1), clip);
        return;
    }
    // The edges are what later, smaller fills leave uncovered, so the order matters. For a pane
    // from (0,0) to (20,10), dark shadow keeps column 19 and row 9, highlight keeps column 0 and
    // row 0, shadow keeps column 18 and row 8, and the face takes columns 1 to 17 and rows 1 to 7.
    fill(getColor(EGDC_3D_DARK_SHADOW), L, T, R, B, clip);
    fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, R - 1, B - 1, clip);
    fill(getColor(EGDC_3D_SHADOW), L + 1, T + 1, R - 1, B - 1, clip);
    drawButtonFace(core::rect<s32>(L + 1, T + 1, R - 2, B - 2), clip);
}

void CGUISkin::draw3DButtonPanePressed(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // Same layering as the raised pane with highlight and dark shadow exchanged, so the light
    // seems to come from the other side. The face starts at L + 2 and ends at R - 1, one pixel
    // further right and down than when raised, which makes the button appear to move in.
    fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, R, B, clip);
    fill(getColor(EGDC_3D_DARK_SHADOW), L, T, R - 1, B - 1, clip);
    fill(getColor(EGDC_3D_SHADOW), L + 1, T + 1, R - 1, B - 1, clip);
    drawButtonFace(core::rect<s32>(L + 2, T + 2, R - 1, B - 1), clip);
}

void CGUISkin::draw3DSunkenPane(IGUIElement*, video::SColor bgcolor, bool flat, bool fillBackGround,
                                const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (flat) {
        // The background covers the whole rectangle and has to come before the four border lines,
        // or it would paint over them.
        if (fillBackGround)
            fill(bgcolor, L, T, R, B, clip);
        fill(getColor(EGDC_3D_SHADOW), L, T, R, T + 1, clip);
        fill(getColor(EGDC_3D_SHADOW), L, T, L + 1, B, clip);
        fill(getColor(EGDC_3D_HIGH_LIGHT), R - 1, T, R, B, clip);
        fill(getColor(EGDC_3D_HIGH_LIGHT), L, B - 1, R, B, clip);
        return;
    }
    if (fillBackGround)
        fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, R, B, clip);
    // Each fill leaves a one-pixel strip of the one before. In a pane 20 wide, shadow stays in
    // column 0, dark shadow in column 1, light in column 18, and bgcolor fills columns 2 to 17.
    fill(getColor(EGDC_3D_SHADOW), L, T, R - 1, B - 1, clip);
    fill(getColor(EGDC_3D_LIGHT), L + 1, T + 1, R - 1, B - 1, clip);
    fill(getColor(EGDC_3D_DARK_SHADOW), L + 1, T + 1, R - 2, B - 2, clip);
    fill(bgcolor, L + 2, T + 2, R - 2, B - 2, clip);
}

// Leaves one pixel of edge at the left and top but two at the right and bottom. Callers therefore
// fill the inside from L + 1, T + 1 to R - 2, B - 2, and must change together with this frame. The
// dark lines come after the highlights and are drawn over the corner pixels they share at the top
// right and bottom left.
void CGUISkin::drawFrame(const core::rect<s32>& r, const core::rect<s32>* clip) const
{
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, R, T + 1, clip);
    fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, L + 1, B, clip);
    fill(getColor(EGDC_3D_DARK_SHADOW), R - 1, T, R, B, clip);
    fill(getColor(EGDC_3D_SHADOW), R - 2, T + 1, R - 1, B - 1, clip);
    fill(getColor(EGDC_3D_DARK_SHADOW), L, B - 1, R, B, clip);
    fill(getColor(EGDC_3D_SHADOW), L + 1, B - 2, R - 1, B - 1, clip);
}

core::rect<s32> CGUISkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, video::SColor titleBarColor,
                                                 const core::rect<s32>& r, const core::rect<s32>* clip)
{
    // Without a driver the caller gets the full rectangle back, not a title bar area.
    if (!Driver)
        return r;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    drawFrame(r, clip);

    const core::rect<s32> client(L + 1, T + 1, R - 2, B - 2);
    if (!UseGradient) {
        fill(getColor(EGDC_3D_FACE), L + 1, T + 1, R - 2, B - 2, clip);
    } else if (isBurning()) {
        fillVertical(client, blend(getColor(EGDC_WINDOW), White, 0.1f), blend(getColor(EGDC_WINDOW), White, 0.2f),
                     clip);
    } else {
        const video::SColor face = getColor(EGDC_3D_FACE);
        // Three corners share the face colour, so the shade only deepens towards the lower right
        // corner.
        IGUIPainter::get().fillGradient(Driver, client, face, face, face, getColor(EGDC_3D_SHADOW), clip);
    }

    // Computed and returned even when no title bar is drawn, so callers can use it for layout. The
    // bar is two pixels higher than the button width: with T = 0 and a width of 15 it runs from 2
    // to 19.
    const core::rect<s32> titleBar(L + 2, T + 2, R - 2, T + 4 + getSize(EGDS_WINDOW_BUTTON_WIDTH));
    if (drawTitleBar) {
        if (isBurning())
            fillVertical(titleBar, titleBarColor, blend(titleBarColor, White, 0.2f), clip);
        else
            fillHorizontal(titleBar, titleBarColor, blend(titleBarColor, OpaqueBlack, 0.8f), clip);
    }
    return titleBar;
}

void CGUISkin::draw3DMenuPane(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    if (isBurning()) {
        // The pane is raised by three pixels here, and the burning button path adds one more on
        // each side. A menu with T = 30 is thus drawn from 26.
        draw3DButtonPaneStandard(element, core::rect<s32>(L, T - 3, R, B), clip);
        return;
    }
    drawFrame(r, clip);
    if (!UseGradient)
        fill(getColor(EGDC_3D_FACE), L + 1, T + 1, R - 2, B - 2, clip);
    else
        fillVertical(core::rect<s32>(L + 1, T + 1, R - 2, B - 2), getColor(EGDC_3D_FACE), getColor(EGDC_3D_SHADOW),
                     clip);
}

void CGUISkin::draw3DToolBar(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    fill(getColor(EGDC_3D_SHADOW), L, B - 1, R, B, clip);
    if (!UseGradient) {
        fill(getColor(EGDC_3D_FACE), L, T, R, B - 1, clip);
    } else if (isBurning()) {
        video::SColor c1 = getColor(EGDC_3D_FACE);
        video::SColor c2 = getColor(EGDC_3D_SHADOW);
        // Sets the upper four alpha bits, so the bar has an alpha of at least 240 however
        // translucent the skin colours are: 0x6C becomes 0xFC. Only the local copies change, not
        // the skin's table.
        c1.setAlpha(c1.getAlpha() | 0xF0);
        c2.setAlpha(c2.getAlpha() | 0xF0);
        fillHorizontal(r, c1, c2, clip);
    } else {
        fillVertical(core::rect<s32>(L, T, R, B - 1), getColor(EGDC_3D_FACE), getColor(EGDC_3D_SHADOW), clip);
    }
}

void CGUISkin::draw3DTabButton(IGUIElement*, bool, const core::rect<s32>& r, const core::rect<s32>* clip,
                               EGUI_ALIGNMENT alignment)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // Every alignment other than EGUIA_UPPERLEFT is drawn as a tab hanging below its body. The
    // edge lines stop short of the outer corners, which makes them look rounded, and no line is
    // drawn on the side facing the body.
    if (alignment == EGUIA_UPPERLEFT) {
        fill(getColor(EGDC_3D_HIGH_LIGHT), L + 1, T, R - 2, T + 1, clip);
        fill(getColor(EGDC_3D_HIGH_LIGHT), L, T + 1, L + 1, B, clip);
        fill(getColor(EGDC_3D_FACE), L + 1, T + 1, R - 2, B, clip);
        fill(getColor(EGDC_3D_SHADOW), R - 2, T + 1, R - 1, B, clip);
        fill(getColor(EGDC_3D_DARK_SHADOW), R - 1, T + 2, R, B, clip);
    } else {
        fill(getColor(EGDC_3D_HIGH_LIGHT), L + 1, B - 1, R - 2, B, clip);
        fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, L + 1, B - 1, clip);
        // Starts one pixel above the rectangle so that the face runs into the tab body with no
        // seam.
        fill(getColor(EGDC_3D_FACE), L + 1, T - 1, R - 2, B - 1, clip);
        fill(getColor(EGDC_3D_SHADOW), R - 2, T - 1, R - 1, B - 1, clip);
        fill(getColor(EGDC_3D_DARK_SHADOW), R - 1, T - 1, R, B - 2, clip);
    }
}

void CGUISkin::draw3DTabBody(IGUIElement*, bool border, bool background, const core::rect<s32>& r,
                             const core::rect<s32>* clip, s32 tabHeight, EGUI_ALIGNMENT alignment)
{
    if (!Driver)
        return;
    const s32 L = r.UpperLeftCorner.X, T = r.UpperLeftCorner.Y, R = r.LowerRightCorner.X, B = r.LowerRightCorner.Y;
    // A height of -1 stands for the skin's button height. Any other value is taken as given, 0
    // included.
    const s32 th = tabHeight == -1 ? getSize(EGDS_BUTTON_HEIGHT) : tabHeight;
    const bool above = alignment == EGUIA_UPPERLEFT;
    if (border) {
        // The side next to the tabs gets no line here. With tabs above, T = 0 and a tab height of
        // 30, the side lines start at 32; with tabs below and B = 200 they end at 168.
        if (above) {
            fill(getColor(EGDC_3D_HIGH_LIGHT), L, T + th + 2, L + 1, B, clip);
            fill(getColor(EGDC_3D_SHADOW), R - 1, T + th + 2, R, B, clip);
            fill(getColor(EGDC_3D_SHADOW), L, B - 1, R, B, clip);
        } else {
            fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, L + 1, B - th - 2, clip);
            fill(getColor(EGDC_3D_SHADOW), R - 1, T, R, B - th - 2, clip);
            fill(getColor(EGDC_3D_HIGH_LIGHT), L, T, R, T + 1, clip);
        }
    }
    if (background) {
        const core::rect<s32> area = above ? core::rect<s32>(L + 1, T + th + 2, R - 1, B - 1)
                                           : core::rect<s32>(L + 1, T - 1, R - 1, B - 2 - th);
        if (!UseGradient)
            fill(getColor(EGDC_3D_FACE), area.UpperLeftCorner.X, area.UpperLeftCorner.Y, area.LowerRightCorner.X,
                 area.LowerRightCorner.Y, clip);
        else
            fillVertical(area, getColor(EGDC_3D_FACE), getColor(EGDC_3D_SHADOW), clip);
    }
}

// Needs no driver of its own, since the sprite bank does the drawing. Without a bank, or with an
// icon out of range, nothing is drawn.
void CGUISkin::drawIcon(IGUIElement*, EGUI_DEFAULT_ICON icon, const core::position2d<s32> position, u32 starttime,
                        u32 currenttime, bool loop, const core::rect<s32>* clip)
{
    if (!SpriteBank || icon < 0 || icon >= EGDI_COUNT)
        return;
    SpriteBank->draw2DSprite(Icons[icon], position, clip, OpaqueBlack, starttime, currenttime, loop, true);
}

void CGUISkin::draw2DRectangle(IGUIElement*, const video::SColor& color, const core::rect<s32>& pos,
                               const core::rect<s32>* clip)
{
    // The null test is needed here because the call goes straight to the painter.
    if (Driver)
        IGUIPainter::get().fill(Driver, color, pos, clip);
}

// Writes the four value tables under the names that deserializeAttributes reads. Fonts, the sprite
// bank and the skin type are not written and must be set up by other means.
void CGUISkin::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    for (u32 i = 0; i < EGDC_COUNT; ++i)
        out->addColor(GUISkinColorNames[i], Colors[i]);
    for (u32 i = 0; i < EGDS_COUNT; ++i)
        out->addInt(GUISkinSizeNames[i], Sizes[i]);
    for (u32 i = 0; i < EGDT_COUNT; ++i)
        out->addString(GUISkinTextNames[i], Texts[i].c_str());
    for (u32 i = 0; i < EGDI_COUNT; ++i)
        out->addInt(GUISkinIconNames[i], (s32)Icons[i]);
}

// Overwrites every entry of the four tables without first asking whether the attribute exists, so
// the current values are not kept as defaults.
void CGUISkin::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    for (u32 i = 0; i < EGDC_COUNT; ++i)
        Colors[i] = in->getColor(GUISkinColorNames[i]);
    // Sizes pass through fileCoordinate because they come from a file and go directly into the
    // drawing arithmetic.
    for (u32 i = 0; i < EGDS_COUNT; ++i)
        Sizes[i] = fileCoordinate(in->getInt(GUISkinSizeNames[i]));
    for (u32 i = 0; i < EGDT_COUNT; ++i)
        Texts[i] = in->getStringW(GUISkinTextNames[i]);
    // Undoes the cast to s32 made when writing, so an index above the signed range survives the
    // round trip.
    for (u32 i = 0; i < EGDI_COUNT; ++i)
        Icons[i] = (u32)in->getInt(GUISkinIconNames[i]);
}

} // namespace gui
} // namespace eng
