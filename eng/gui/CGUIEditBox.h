/*
 * Declares a text entry widget whose state is a cursor, a marked range and, for wrapped or
 * multi-line boxes, a list of display lines cut from the text. Events enter through onEvent, which
 * hands keys to processKey and pointer input to processMouse; these change text, cursor and mark.
 * After an edit breakText has to run before line-based moves, because they index into the display
 * lines it rebuilds.
 */
#pragma once
#include "eng/gui/IGUIEditBox.h"

#include <vector>

namespace eng {

class IOSOperator;

namespace gui {

class IGUISkin;

class CGUIEditBox : public IGUIEditBox {
public:
    CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~CGUIEditBox() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void setText(const wchar_t* text) override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setOverrideColor(video::SColor color) override;
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    void setDrawBorder(bool border) override { Border = border; }
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    // Sets the flag alone; the display lines stay as they are until breakText runs again.
    void setMultiLine(bool enable) override { MultiLine = enable; }
    bool isMultiLineEnabled() const override { return MultiLine; }
    void setAutoScroll(bool enable) override { AutoScroll = enable; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') override;
    bool isPasswordBox() const override { return PasswordBox; }
    core::dimension2d<s32> getTextDimension() override;
    void setMax(u32 max) override;
    u32 getMax() const override { return Max; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Breaks the text into display lines (with word wrap or multi-line on).
    void breakText();
    void calculateScrollPos();
    bool processKey(const SEvent& event);
    bool processMouse(const SEvent& event);
    void inputChar(wchar_t c);
    void setTextRect(s32 line);
    s32 getCursorPos(s32 x, s32 y);

    s32 getCursor() const { return CursorPos; }
    // Begin is where marking started and end is where it has got to, so begin can be the larger of
    // the two.
    s32 getMarkBegin() const { return MarkBegin; }
    s32 getMarkEnd() const { return MarkEnd; }
    s32 getHScroll() const { return HScrollPos; }
    const std::vector<core::stringw>& getBrokenText() const { return BrokenText; }
    const std::vector<s32>& getBrokenTextPositions() const { return BrokenTextPositions; }

private:
    IGUIFont* activeFont() const;
    // Moves the frame inside the border by the skin's text distances.
    void insetFrame(IGUISkin* skin);
    bool isMulti() const { return WordWrap || MultiLine; }
    // Orders the two ends: a mark dragged from 7 back to 3 gives markStart 3 and markStop 7.
    s32 markStart() const { return MarkBegin < MarkEnd ? MarkBegin : MarkEnd; }
    s32 markStop() const { return MarkBegin < MarkEnd ? MarkEnd : MarkBegin; }
    bool hasMark() const { return MarkBegin != MarkEnd; }
    // Any equal pair means no mark, so zero has no special meaning here.
    void clearMark() { MarkBegin = MarkEnd = 0; }
    void setMark(s32 begin, s32 end);
    // The display line holding a position; 0 without display lines.
    s32 getLineFromPos(s32 pos) const;
    // A line's text and first position: the display line, or the whole text without lines.
    const core::stringw& lineText(s32 line) const;
    s32 lineStart(s32 line) const;
    s32 widthOf(IGUIFont* font, const core::stringw& text) const;
    // Cursor and mark brought back inside the text.
    void clampToText();
    // Replaces the marked characters (or inserts at the cursor) with text.
    core::stringw replaced(const core::stringw& text) const;
    // Sets changed when the text may differ and processKey has to break it again; otherwise leaves
    // it alone. The result tells whether the key was consumed.
    bool processControlKey(const SEvent& event, bool& changed);
    bool processPlainKey(const SEvent& event, bool& changed);
    void moveTo(s32 position, bool shift);
    bool moveLine(bool up, bool shift);
    // The range passed in counts only when nothing is marked.
    void removeMarkedOr(s32 from, s32 to);
    void drawLine(IGUIFont* font, const core::stringw& text, video::SColor color, const core::rect<s32>& clip);

    // True from a left press until the release or the loss of focus.
    bool MouseMarking;
    bool Border;
    bool OverrideColorEnabled;
    s32 MarkBegin;
    s32 MarkEnd;
    video::SColor OverrideColor;
    IGUIFont* OverrideFont;
    IGUIFont* LastBreakFont;
    // May be null; the clipboard keys test it first.
    IOSOperator* Operator;
    u32 BlinkStartTime;
    s32 CursorPos;
    s32 HScrollPos;
    s32 VScrollPos;
    // Largest number of characters that typing or pasting may reach; 0 means no limit.
    u32 Max;
    bool WordWrap;
    bool MultiLine;
    bool AutoScroll;
    bool PasswordBox;
    wchar_t PasswordChar;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
    std::vector<core::stringw> BrokenText;
    // Runs parallel to BrokenText: entry i is the index in Text where display line i starts.
    std::vector<s32> BrokenTextPositions;
    core::rect<s32> CurrentTextRect;
    core::rect<s32> FrameRect;
};

} // namespace gui
} // namespace eng
