/*
 * Shows and measures editable text, as a single line or broken into several. breakText derives
 * BrokenText and BrokenTextPositions from Text, index for index; setTextRect then places one of
 * these lines on screen in CurrentTextRect. Drawing, scrolling and finding the cursor from a point
 * all build on that rectangle, which is shared scratch state: call setTextRect for the wanted line
 * before reading it. A change of text, font, width or wrapping has to break the text again, or
 * lines and positions no longer match. For a password box, draw puts a mask into the first broken
 * line.
 */
#include "eng/gui/CGUIEditBox.h"

#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/io/IAttributes.h"
#include "eng/os/IOSOperator.h"
#include "eng/os/Timer.h"

#include <algorithm>

namespace eng {
namespace gui {

namespace {

// The least shift along one axis that brings [low, high] (unscrolled) inside [frameLow, frameHigh].
s32 scrollToShow(s32 low, s32 high, s32 frameLow, s32 frameHigh)
{
    // The far side is tested first and wins if the range is larger than the frame. The range 90 to
    // 120 in a frame 0 to 100 gives 20, which moves it to 70 to 100.
    if (frameHigh < high)
        return high - frameHigh;
    // Gives a negative shift, as for centred or right-aligned text that sticks out before the
    // frame.
    if (low < frameLow)
        return low - frameLow;
    return 0;
}

} // namespace

CGUIEditBox::CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUIEditBox(environment, parent, id, rectangle), MouseMarking(false), Border(border),
      OverrideColorEnabled(false), MarkBegin(0), MarkEnd(0), OverrideColor(0x65FFFFFFu), OverrideFont(nullptr),
      LastBreakFont(nullptr), Operator(nullptr), BlinkStartTime(0), CursorPos(0), HScrollPos(0), VScrollPos(0),
      Max(0), WordWrap(false), MultiLine(false), AutoScroll(true), PasswordBox(false), PasswordChar(L'*'),
      HAlign(EGUIA_UPPERLEFT), VAlign(EGUIA_CENTER), CurrentTextRect(0, 0, 1, 1), FrameRect(rectangle)
{
    Text = text ? text : L"";
    // The reference taken here is given back in the destructor; without an environment the pointer
    // stays null.
    Operator = Environment ? Environment->getOSOperator() : nullptr;
    if (Operator)
        Operator->grab();
    setAutomaticTabOrder();

    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (Border && skin)
        insetFrame(skin);
    // Lines must exist before scrolling, which looks up the line of the cursor.
    breakText();
    calculateScrollPos();
}

CGUIEditBox::~CGUIEditBox()
{
    if (OverrideFont)
        OverrideFont->drop();
    if (Operator)
        Operator->drop();
}

// The override font wins over the skin's default. Null is possible when there is neither, so each
// caller has to check it.
IGUIFont* CGUIEditBox::activeFont() const
{
    if (OverrideFont)
        return OverrideFont;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

s32 CGUIEditBox::widthOf(IGUIFont* font, const core::stringw& text) const
{
    return font->getDimension(text.c_str()).Width;
}

// Shrinks FrameRect in place, so it must start from a full rectangle each time: a text distance of
// 2 takes 3 pixels off each side, and a second call would take 3 more.
void CGUIEditBox::insetFrame(IGUISkin* skin)
{
    const s32 dx = skin->getSize(EGDS_TEXT_DISTANCE_X) + 1;
    const s32 dy = skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1;
    FrameRect = core::rect<s32>(FrameRect.UpperLeftCorner.X + dx, FrameRect.UpperLeftCorner.Y + dy,
                                FrameRect.LowerRightCorner.X - dx, FrameRect.LowerRightCorner.Y - dy);
}

void CGUIEditBox::setOverrideFont(IGUIFont* font)
{
    if (font == OverrideFont)
        return;
    // Grabbing the new font before dropping the old one keeps the box holding exactly one
    // reference.
    if (font)
        font->grab();
    if (OverrideFont)
        OverrideFont->drop();
    OverrideFont = font;
    // Word widths differ between fonts, so the old line breaks no longer hold.
    breakText();
}

void CGUIEditBox::setOverrideColor(video::SColor color)
{
    OverrideColor = color;
    // Setting a colour also switches it on; a caller that wants it stored but unused must switch
    // it off afterwards.
    OverrideColorEnabled = true;
}

void CGUIEditBox::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
}

void CGUIEditBox::setWordWrap(bool enable)
{
    WordWrap = enable;
    breakText();
}

// Switching the mode on also turns off multi-line and word wrap; switching it off does not bring
// them back and keeps the old mask character.
void CGUIEditBox::setPasswordBox(bool passwordBox, wchar_t passwordChar)
{
    PasswordBox = passwordBox;
    if (!PasswordBox)
        return;
    PasswordChar = passwordChar;
    setMultiLine(false);
    setWordWrap(false);
    // Comes after the two setters so that no line broken from the real text remains; draw fills in
    // the mask.
    BrokenText.clear();
}

void CGUIEditBox::setMax(u32 max)
{
    Max = max;
    // A maximum of 0 means no limit. Otherwise the text is cut at once, which can leave the cursor
    // or mark beyond its end until clampToText runs.
    if (Max != 0 && Text.size() > Max)
        Text.resize(Max);
    clampToText();
}

// Allows 0 up to and including the text length, as the cursor may stand after the last character:
// with 5 characters, position 8 becomes 5.
void CGUIEditBox::clampToText()
{
    const s32 size = (s32)Text.size();
    CursorPos = std::clamp(CursorPos, 0, size);
    MarkBegin = std::clamp(MarkBegin, 0, size);
    MarkEnd = std::clamp(MarkEnd, 0, size);
}

// Stores both ends as given; draw limits them to the line it paints.
void CGUIEditBox::setMark(s32 begin, s32 end)
{
    MarkBegin = begin;
    MarkEnd = end;
}

void CGUIEditBox::setText(const wchar_t* text)
{
    IGUIElement::setText(text);
    // Cursor, horizontal scroll and mark refer to the old text, so they are reset before the new
    // text is broken.
    CursorPos = 0;
    HScrollPos = 0;
    clearMark();
    breakText();
}

void CGUIEditBox::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // The wrap limit follows the element's width, which may just have changed.
    breakText();
}

s32 CGUIEditBox::getLineFromPos(s32 pos) const
{
    if (!isMulti() || BrokenTextPositions.empty())
        return 0;
    for (size_t i = 0; i < BrokenTextPositions.size(); ++i)
        if (BrokenTextPositions[i] > pos)
            return i == 0 ? 0 : (s32)i - 1;
    return (s32)BrokenTextPositions.size() - 1;
}

// Falls back to the whole text when there is no such line. The result is a reference into the box,
// valid only until the text is changed or broken again.
const core::stringw& CGUIEditBox::lineText(s32 line) const
{
    return (isMulti() && line >= 0 && line < (s32)BrokenText.size()) ? BrokenText[line] : Text;
}

s32 CGUIEditBox::lineStart(s32 line) const
{
    return (isMulti() && line >= 0 && line < (s32)BrokenTextPositions.size()) ? BrokenTextPositions[line] : 0;
}

// Collects characters into a word and the blanks before it into a gap, and adds both to the line
// when the word ends. Each line is stored with the index in Text where it starts, which the cursor
// and mark calculations depend on.
void CGUIEditBox::breakText()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // Leaves the earlier lines as they are, so callers must not take BrokenText for current in
    // single-line mode.
    if (!isMulti() || !skin)
        return;
    BrokenText.clear();
    BrokenTextPositions.clear();
    IGUIFont* font = activeFont();
    if (!font)
        return;
    // draw compares this with the active font and breaks the text again if they differ.
    LastBreakFont = font;

    const s32 limit = RelativeRect.getWidth() - 6;
    core::stringw line, word, gap;
    s32 lineWidth = 0;
    s32 lineStartPos = 0;
    s32 size = (s32)Text.size();
    for (s32 i = 0; i < size; ++i) {
        wchar_t c = Text[i];
        bool lineBreak = false;
        if (c == L'\r') {
            lineBreak = true;
            // A CR LF pair is one break: the LF leaves the text, so positions count one character.
            if (i + 1 < size && Text[i + 1] == L'\n') {
                Text.erase(size_t(i) + 1, 1);
                --size;
            }
        } else if (c == L'\n') {
            lineBreak = true;
        }
        // The break is kept as a blank so that it still takes one position in its line: "ab", a
        // line feed and "cd" give "ab " at 0 and "cd" at 3.
        if (lineBreak)
            c = L' ';

        // The last character always goes on, so that the word before it is flushed. If it is a
        // letter it travels in the gap and joins the line after the loop.
        if (c != 0 && c != L' ' && i != size - 1) {
            word += c;
            continue;
        }
        if (!word.empty()) {
            const s32 gapWidth = widthOf(font, gap);
            const s32 wordWidth = widthOf(font, word);
            // With a limit of 50, a line of 30, a gap of 5 and a word of 20 come to 55, so the
            // word opens a new line. The gap is shown on neither line but still counts in the
            // positions.
            if (WordWrap && lineWidth + gapWidth + wordWidth > limit) {
                BrokenText.push_back(line);
                BrokenTextPositions.push_back(lineStartPos);
                // The word ends just before i: in "aaa bbb ccc" the word "bbb" is flushed at i =
                // 7, so its line starts at 7 - 3 = 4.
                lineStartPos = i - (s32)word.size();
                line = word;
                lineWidth = wordWidth;
            } else {
                line += gap;
                line += word;
                lineWidth += gapWidth + wordWidth;
            }
            word.clear();
            gap.clear();
        }
        gap += c;
        // With word wrap alone, a break in the text merely acts as a blank.
        if (lineBreak && MultiLine) {
            line += gap;
            line += word;
            BrokenText.push_back(line);
            BrokenTextPositions.push_back(lineStartPos);
            lineStartPos = i + 1;
            line.clear();
            word.clear();
            gap.clear();
            lineWidth = 0;
        }
    }
    // The last line is stored even when empty, so empty text has one line and a text ending in a
    // break has a line for the cursor after it.
    line += gap;
    line += word;
    BrokenText.push_back(line);
    BrokenTextPositions.push_back(lineStartPos);
    // Removing line feeds may have shortened the text below the cursor or the mark.
    clampToText();
}

// Computes the line's rectangle relative to the frame, then moves it to the frame's place minus
// the scroll offsets. Without a font the previous rectangle stays.
void CGUIEditBox::setTextRect(s32 line)
{
    IGUIFont* font = activeFont();
    if (!font)
        return;
    core::dimension2d<s32> d;
    s32 n = 1;
    if (isMulti() && line >= 0 && line < (s32)BrokenText.size()) {
        d = font->getDimension(BrokenText[line].c_str());
        n = (s32)BrokenText.size();
    } else {
        d = font->getDimension(Text.c_str());
        // A single line gets the element's full height, and the vertical centring asked for in
        // drawLine then places the text within it.
        d.Height = AbsoluteRect.getHeight();
    }
    const s32 h = d.Height + font->getKerningHeight();
    const s32 W = FrameRect.getWidth();
    const s32 H = FrameRect.getHeight();

    core::rect<s32> r;
    switch (HAlign) {
    case EGUIA_LOWERRIGHT:
        r.UpperLeftCorner.X = W - d.Width;
        r.LowerRightCorner.X = W;
        break;
    case EGUIA_CENTER:
        r.UpperLeftCorner.X = W / 2 - d.Width / 2;
        r.LowerRightCorner.X = W / 2 + d.Width / 2;
        break;
    default:
        r.UpperLeftCorner.X = 0;
        r.LowerRightCorner.X = d.Width;
        break;
    }
    switch (VAlign) {
    case EGUIA_LOWERRIGHT:
        // Counts back from the bottom: with h = 20, H = 100 and three lines, the first starts at
        // 40 and the last at 80.
        r.UpperLeftCorner.Y = H + h * (line - n);
        break;
    case EGUIA_CENTER:
        // Centres the block of lines as a whole: with the same numbers the first line starts at 50
        // - 30 = 20 and the last ends at 80.
        r.UpperLeftCorner.Y = h * line + H / 2 - (n * h) / 2;
        break;
    default:
        r.UpperLeftCorner.Y = h * line;
        break;
    }
    r.UpperLeftCorner.X += FrameRect.UpperLeftCorner.X - HScrollPos;
    r.LowerRightCorner.X += FrameRect.UpperLeftCorner.X - HScrollPos;
    r.UpperLeftCorner.Y += FrameRect.UpperLeftCorner.Y - VScrollPos;
    // Derived from the top after it has been shifted, so the offset must not be applied here
    // again.
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + h;
    CurrentTextRect = r;
}

void CGUIEditBox::calculateScrollPos()
{
    IGUIFont* font = activeFont();
    if (!AutoScroll || !font)
        return;
    const s32 line = getLineFromPos(CursorPos);
    setTextRect(line);

    // Wrapped lines are kept to the element's width, so horizontal scrolling only concerns
    // unwrapped text.
    if (!WordWrap) {
        const core::stringw& text = MultiLine ? lineText(line) : Text;
        const s32 count = std::clamp(CursorPos - (MultiLine ? lineStart(line) : 0), 0, (s32)text.size());
        // The rectangle already contains the current scroll; adding it back gives the unscrolled
        // place, without which each call would build on the last one's offset.
        const s32 cursorLeft = CurrentTextRect.UpperLeftCorner.X + HScrollPos + widthOf(font, text.substr(0, count));
        // Leaves room for the cursor sign. In a frame from 10 to 110, a cursor at 130 with a 12
        // pixel sign gives a scroll of 142 - 110 = 32.
        const s32 cursorRight = cursorLeft + widthOf(font, L"_ ");
        HScrollPos = scrollToShow(cursorLeft, cursorRight, FrameRect.UpperLeftCorner.X, FrameRect.LowerRightCorner.X);
    }
    VScrollPos = scrollToShow(CurrentTextRect.UpperLeftCorner.Y + VScrollPos,
                              CurrentTextRect.LowerRightCorner.Y + VScrollPos, FrameRect.UpperLeftCorner.Y,
                              FrameRect.LowerRightCorner.Y);
}

// Turns a screen point into an index in Text by finding the line by height and then the character
// by width. It overwrites CurrentTextRect.
s32 CGUIEditBox::getCursorPos(s32 x, s32 y)
{
    IGUIFont* font = activeFont();
    if (!font)
        return 0;
    const s32 n = isMulti() ? std::max((s32)BrokenText.size(), 1) : 1;
    s32 line = 0;
    for (s32 k = 0; k < n; ++k) {
        setTextRect(k);
        // Points above the first line or below the last are pulled onto them, so that a drag
        // outside the box still finds a character.
        if (k == 0 && y < CurrentTextRect.UpperLeftCorner.Y)
            y = CurrentTextRect.UpperLeftCorner.Y;
        if (k == n - 1 && y > CurrentTextRect.LowerRightCorner.Y)
            y = CurrentTextRect.LowerRightCorner.Y;
        if (CurrentTextRect.UpperLeftCorner.Y <= y && y <= CurrentTextRect.LowerRightCorner.Y) {
            line = k;
            // Leaving the loop here keeps CurrentTextRect on the hit line, whose left edge is
            // needed below.
            break;
        }
    }
    const core::stringw& text = lineText(line);
    const s32 start = lineStart(line);
    const s32 left = CurrentTextRect.UpperLeftCorner.X;
    const s32 px = std::max(x + 3, left);
    s32 i = font->getCharacterFromPos(text.c_str(), px - left);
    // The font answers -1 for a point beyond the text, which means the end of the line.
    if (i == -1)
        i = (s32)text.size();
    return std::min(start + i, (s32)Text.size());
}

// Joins the rectangles of all lines. The scroll shifts them equally and so drops out of the size;
// CurrentTextRect is left on the last line measured.
core::dimension2d<s32> CGUIEditBox::getTextDimension()
{
    setTextRect(0);
    core::rect<s32> all = CurrentTextRect;
    for (s32 k = 1; k < (s32)BrokenText.size(); ++k) {
        setTextRect(k);
        all.UpperLeftCorner.X = std::min(all.UpperLeftCorner.X, CurrentTextRect.UpperLeftCorner.X);
        all.UpperLeftCorner.Y = std::min(all.UpperLeftCorner.Y, CurrentTextRect.UpperLeftCorner.Y);
        all.LowerRightCorner.X = std::max(all.LowerRightCorner.X, CurrentTextRect.LowerRightCorner.X);
        all.LowerRightCorner.Y = std::max(all.LowerRightCorner.Y, CurrentTextRect.LowerRightCorner.Y);
    }
    return all.getSize();
}

void CGUIEditBox::drawLine(IGUIFont* font, const core::stringw& text, video::SColor color, const core::rect<s32>& clip)
{
    font->draw(text.c_str(), CurrentTextRect, color, false, true, &clip);
}

void CGUIEditBox::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin)
        return;
    const bool focus = Environment->hasFocus(this);
    // Started afresh in each draw, because the element may have moved and insetFrame shrinks
    // whatever it finds.
    FrameRect = AbsoluteRect;
    if (Border) {
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, FrameRect, &AbsoluteClippingRect);
        insetFrame(skin);
    }
    core::rect<s32> localClip = FrameRect;
    localClip.clipAgainst(AbsoluteClippingRect);

    IGUIFont* font = activeFont();
    if (font) {
        if (font != LastBreakFont)
            breakText();
        // A password box is always drawn as one line, so its mask never follows the breaks of the
        // real text.
        const bool multi = !PasswordBox && isMulti();
        const s32 lineCount = multi ? (s32)BrokenText.size() : 1;
        const s32 firstMarked = multi ? getLineFromPos(markStart()) : 0;
        const s32 lastMarked = multi ? getLineFromPos(markStop()) : 0;

        if (!Text.empty()) {
            const bool savedEnabled = OverrideColorEnabled;
            const video::SColor savedColor = OverrideColor;
            // Borrows the override colour to draw disabled text in grey. Both members are put back
            // after the loop, or the grey would be kept and saved as the user's choice.
            if (!isEnabled() && !OverrideColorEnabled) {
                OverrideColorEnabled = true;
                OverrideColor = skin->getColor(EGDC_GRAY_TEXT);
            }
            for (s32 k = 0; k < lineCount; ++k) {
                setTextRect(k);
                const core::stringw* text = &Text;
                s32 start = 0;
                if (multi) {
                    text = &BrokenText[k];
                    start = BrokenTextPositions[k];
                } else if (PasswordBox) {
                    if (BrokenText.size() != 1) {
                        BrokenText.assign(1, core::stringw());
                        BrokenTextPositions.assign(1, 0);
                    }
                    // Compared whole, not by length: lines rebuilt from the text, or a new mask
                    // character, must never reach the screen.
                    const core::stringw mask(Text.size(), PasswordChar);
                    if (BrokenText[0] != mask)
                        BrokenText[0] = mask;
                    text = &BrokenText[0];
                }
                drawLine(font, *text, OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT),
                         localClip);

                // The mark shows only with the focus. Lines strictly between the first and last
                // marked one are marked over their full length.
                if (focus && hasMark() && k >= firstMarked && k <= lastMarked) {
                    const s32 size = (s32)text->size();
                    // Turns text positions into line positions: for a mark from 4 to 9 ending in a
                    // line that starts at 6, that line is marked from 0 to 3.
                    const s32 from = k == firstMarked ? std::clamp(markStart() - start, 0, size) : 0;
                    const s32 to = k == lastMarked ? std::clamp(markStop() - start, 0, size) : size;
                    const s32 b = widthOf(font, text->substr(0, from));
                    const s32 e = widthOf(font, text->substr(0, to));
                    // The right edge is set first, since it is measured from the left edge that
                    // the next line moves.
                    CurrentTextRect.LowerRightCorner.X = CurrentTextRect.UpperLeftCorner.X + e;
                    CurrentTextRect.UpperLeftCorner.X += b;
                    skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), CurrentTextRect, &localClip);
                    if (to > from)
                        drawLine(font, text->substr(from, to - from),
                                 OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT),
                                 localClip);
                }
            }
            OverrideColorEnabled = savedEnabled;
            OverrideColor = savedColor;
        }

        const s32 cursorLine = getLineFromPos(CursorPos);
        // For a password box the cursor is measured in the mask, whose characters can differ in
        // width from the real ones.
        const core::stringw& text = (PasswordBox && !BrokenText.empty()) ? BrokenText[0] : lineText(cursorLine);
        const s32 start = PasswordBox ? 0 : lineStart(cursorLine);
        const s32 count = std::clamp(CursorPos - start, 0, (s32)text.size());
        const s32 x = widthOf(font, text.substr(0, count));
        // The cursor shows for the first 350 of every 700 time units, counted from BlinkStartTime.
        if (focus && (os::Timer::getTime() - BlinkStartTime) % 700 < 350) {
            // The loop above left the rectangle on its last line, perhaps narrowed to a mark, so
            // it is set again for the cursor's line.
            setTextRect(cursorLine);
            CurrentTextRect.UpperLeftCorner.X += x;
            drawLine(font, L"_", OverrideColorEnabled ? OverrideColor : skin->getColor(EGDC_BUTTON_TEXT), localClip);
        }
    }
    IGUIElement::draw();
}

void CGUIEditBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addColor("OverrideColor", OverrideColor);
    out->addInt("MaxChars", (s32)Max);
    out->addBool("WordWrap", WordWrap);
    out->addBool("MultiLine", MultiLine);
    out->addBool("AutoScroll", AutoScroll);
    out->addBool("PasswordBox", PasswordBox);
    // The single character is stored as a string, so it needs its terminating zero.
    const wchar_t passwordChar[2] = {PasswordChar, 0};
    out->addString("PasswordChar", passwordChar);
    out->addEnum("HTextAlign", HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, GUIAlignmentNames);
    IGUIElement::serializeAttributes(out, options);
}

void CGUIEditBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setOverrideColor(in->getColor("OverrideColor"));
    // Must follow setOverrideColor, which switches the colour on regardless of the saved flag.
    enableOverrideColor(in->getBool("OverrideColorEnabled"));
    setMax((u32)in->getInt("MaxChars"));
    setWordWrap(in->getBool("WordWrap"));
    setMultiLine(in->getBool("MultiLine"));
    setAutoScroll(in->getBool("AutoScroll"));
    const core::stringw passwordChar = in->getStringW("PasswordChar");
    // Read after word wrap and multi-line because a password box turns both off. An empty saved
    // string falls back to the star.
    setPasswordBox(in->getBool("PasswordBox"), passwordChar.empty() ? L'*' : passwordChar[0]);
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames);
    const s32 v = in->getEnum("VTextAlign", GUIAlignmentNames);
    // A negative index means the name was not recognised, and the upper left alignment is used
    // instead.
    setTextAlignment(h < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)h, v < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)v);
}

} // namespace gui
} // namespace eng
