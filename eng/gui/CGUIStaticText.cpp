/*
 * Draws a text label with optional background, border and word wrap. With wrapping on, breakText
 * splits the text into BrokenText, which draw and the size getters then read. Text, font and width
 * decide the breaks, so the setters for text, wrapping and override font, as well as a position
 * update, run breakText again. A change of the skin's font is noticed only in draw, by comparison
 * with LastBreakFont.
 */
#include "eng/gui/CGUIStaticText.h"

#include "eng/gui/GUIDraw.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"

namespace eng {
namespace gui {

CGUIStaticText::CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                               s32 id, const core::rect<s32>& rectangle, bool background)
    : IGUIStaticText(environment, parent, id, rectangle), Border(border), HAlign(EGUIA_UPPERLEFT),
      VAlign(EGUIA_UPPERLEFT), OverrideColorEnabled(false), WordWrap(false), Background(background),
      OverrideColor(0x65FFFFFFu), BGColor(0x65D2D2D2u), OverrideFont(nullptr), LastBreakFont(nullptr)
{
    Text = text ? text : L"";
    if (Environment && Environment->getSkin())
        BGColor = Environment->getSkin()->getColor(EGDC_3D_FACE);
}

CGUIStaticText::~CGUIStaticText()
{
    if (OverrideFont)
        OverrideFont->drop();
}

IGUIFont* CGUIStaticText::activeFont() const
{
    if (OverrideFont)
        return OverrideFont;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

// One sample letter stands for every line, so an empty line takes as much room as a full one. The
// font must not be null; callers check it first.
s32 CGUIStaticText::lineHeight(IGUIFont* font) const
{
    return font->getDimension(L"A").Height + font->getKerningHeight();
}

s32 CGUIStaticText::widthOf(IGUIFont* font, const core::stringw& text) const
{
    return font->getDimension(text.c_str()).Width;
}

void CGUIStaticText::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin)
        return;
    video::IVideoDriver* driver = Environment->getVideoDriver();

    core::rect<s32> frame = AbsoluteRect;
    const core::rect<s32>* clip = &AbsoluteClippingRect;
    if (Background)
        IGUIPainter::get().fill(driver, BGColor, frame, clip);
    if (Border) {
        skin->draw3DSunkenPane(this, video::SColor(0), true, false, frame, clip);
        // Only the left edge moves, and only after the pane is drawn, so the text keeps clear of
        // the border while the pane covers the whole element.
        frame.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
    }

    IGUIFont* font = activeFont();
    if (!Text.empty() && font) {
        const video::SColor color = OverrideColorEnabled ? OverrideColor
                                    : skin->getColor(IsEnabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
        if (!WordWrap) {
            // The font can only centre or start at the upper left corner, so bottom and right
            // alignment are made by moving that corner.
            if (VAlign == EGUIA_LOWERRIGHT)
                frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - lineHeight(font);
            if (HAlign == EGUIA_LOWERRIGHT)
                frame.UpperLeftCorner.X = frame.LowerRightCorner.X - widthOf(font, Text);
            font->draw(Text.c_str(), frame, color, HAlign == EGUIA_CENTER, VAlign == EGUIA_CENTER, clip);
        } else {
            // The skin can switch its default font without telling this element, which would leave
            // lines broken for the old font's widths.
            if (font != LastBreakFont)
                breakText();
            const s32 height = lineHeight(font);
            const s32 tracking = font->getTracking();
            const s32 n = (s32)BrokenText.size();
            // Tracking lies between lines only: 3 lines of height 16 with tracking 2 take 48 + 4 =
            // 52. Centred in a frame from 0 to 100 they start at 50 - 26 = 24.
            const s32 total = n * height + (n - 1) * tracking;
            core::rect<s32> line = frame;
            if (VAlign == EGUIA_LOWERRIGHT)
                line.UpperLeftCorner.Y = frame.LowerRightCorner.Y - total;
            else if (VAlign == EGUIA_CENTER)
                line.UpperLeftCorner.Y = (frame.UpperLeftCorner.Y + frame.LowerRightCorner.Y) / 2 - total / 2;
            for (const core::stringw& text : BrokenText) {
                if (HAlign == EGUIA_LOWERRIGHT)
                    line.UpperLeftCorner.X = frame.LowerRightCorner.X - widthOf(font, text);
                // Vertical centring stays off here because the block as a whole is already placed;
                // centring each line would undo that.
                font->draw(text.c_str(), line, color, HAlign == EGUIA_CENTER, false, clip);
                // Both edges move together, so the rectangle keeps its height from line to line.
                line.UpperLeftCorner.Y += height + tracking;
                line.LowerRightCorner.Y += height + tracking;
            }
        }
    }
    IGUIElement::draw();
}

void CGUIStaticText::setText(const wchar_t* text)
{
    IGUIElement::setText(text);
    breakText();
}

void CGUIStaticText::updateAbsolutePosition()
{
    // Breaking measures against the element's width, so the position is updated first.
    IGUIElement::updateAbsolutePosition();
    breakText();
}

void CGUIStaticText::setOverrideFont(IGUIFont* font)
{
    // Leaving early for the same font is needed: the drop below could destroy it before the grab.
    if (font == OverrideFont)
        return;
    if (OverrideFont)
        OverrideFont->drop();
    OverrideFont = font;
    if (OverrideFont)
        OverrideFont->grab();
    breakText();
}

void CGUIStaticText::setOverrideColor(video::SColor color)
{
    OverrideColor = color;
    OverrideColorEnabled = true;
}

void CGUIStaticText::setBackgroundColor(video::SColor color)
{
    BGColor = color;
    Background = true;
}

void CGUIStaticText::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
}

void CGUIStaticText::setWordWrap(bool enable)
{
    WordWrap = enable;
    breakText();
}

// Greedy line filling: letters gather in word, the separators before them in gap, and both join
// line when they fit. Without word wrap or a skin it returns early and BrokenText keeps its former
// lines; without a font the lines are emptied.
void CGUIStaticText::breakText()
{
    if (!WordWrap || !Environment || !Environment->getSkin())
        return;
    BrokenText.clear();
    IGUIFont* font = activeFont();
    if (!font)
        return;
    LastBreakFont = font;

    // Breaking works on a copy: "\r\n" counts as one break while the element keeps its text.
    core::stringw text;
    text.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        text += Text[i];
        if (Text[i] == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n')
            ++i;
    }

    // The limit leaves 6 units free, and the test below is strict: an element 106 wide has limit
    // 100, so a line may measure 99 but not 100. A single word wider than the limit is not split.
    const s32 limit = RelativeRect.getWidth() - 6;
    core::stringw line, word, gap;
    // Wide: each width may be as large as an int holds.
    s64 lineWidth = 0;
    const s32 size = (s32)text.size();
    for (s32 i = 0; i < size; ++i) {
        wchar_t c = text[i];
        const bool lineBreak = c == L'\r' || c == L'\n';
        // A break is stored as a space at the end of its line, so no control character reaches the
        // font.
        if (lineBreak)
            c = L' ';
        const bool last = i == size - 1;
        // The last character always falls through, even a letter, so that the pending word is
        // placed before the loop ends.
        if (!lineBreak && c != 0 && c != L' ' && c != L'-' && !last) {
            word += c;
            continue;
        }
        if (!word.empty() || last) {
            const s64 gapWidth = widthOf(font, gap);
            s64 wordWidth = widthOf(font, word);
            // The last character is not yet in word but must count for the fit. In "ab cd" the
            // word is "c" when 'd' arrives; 'd' then travels through gap and is appended after the
            // loop.
            if (last)
                wordWidth += widthOf(font, core::stringw(1, c));
            if (lineWidth + gapWidth + wordWidth < limit) {
                line += gap;
                line += word;
                lineWidth += gapWidth + wordWidth;
            } else {
                // A lone hyphen stays on the line it ends: "well-known" breaks into "well-" and
                // "known". A gap of spaces is dropped at the wrap.
                if (gap == L"-")
                    line += gap;
                BrokenText.push_back(line);
                line = word;
                lineWidth = wordWidth;
            }
            word.clear();
            gap.clear();
        }
        gap += c;
        if (lineBreak) {
            line += gap;
            line += word;
            BrokenText.push_back(line);
            line.clear();
            word.clear();
            gap.clear();
            lineWidth = 0;
        }
    }
    line += gap;
    line += word;
    // Pushed even when empty: an empty text gives one line, and a text ending in a break gives an
    // extra empty line.
    BrokenText.push_back(line);
}

// With word wrap the line count comes from the last break, so a new skin font changes it only
// after the next draw.
s32 CGUIStaticText::getTextHeight() const
{
    IGUIFont* font = activeFont();
    if (!font || !Environment || !Environment->getSkin())
        return 0;
    const s32 height = lineHeight(font);
    return WordWrap ? height * (s32)BrokenText.size() : height;
}

// Wrapped text is as wide as its widest broken line; unwrapped text is measured whole.
s32 CGUIStaticText::getTextWidth() const
{
    IGUIFont* font = activeFont();
    if (!font)
        return 0;
    if (!WordWrap)
        return widthOf(font, Text);
    s32 widest = 0;
    for (const core::stringw& line : BrokenText)
        widest = std::max(widest, widthOf(font, line));
    return widest;
}

void CGUIStaticText::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    // The attribute names must match those in deserializeAttributes. The override font and the
    // background colour are not written by this class.
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Border", Border);
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addBool("WordWrap", WordWrap);
    out->addBool("Background", Background);
    out->addColor("OverrideColor", OverrideColor);
    out->addEnum("HTextAlign", HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, GUIAlignmentNames);
}

void CGUIStaticText::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Border = in->getBool("Border");
    OverrideColor = in->getColor("OverrideColor");
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    // The setter is used instead of the field so that the lines are broken for the loaded text;
    // this needs the base attributes to be read first.
    setWordWrap(in->getBool("WordWrap"));
    Background = in->getBool("Background");
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames);
    const s32 v = in->getEnum("VTextAlign", GUIAlignmentNames);
    // A negative enum result cannot be an alignment and falls back to the upper left.
    setTextAlignment(h < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)h, v < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)v);
}

} // namespace gui
} // namespace eng
