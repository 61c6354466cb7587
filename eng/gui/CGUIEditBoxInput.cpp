// Keys, pointer and typed characters of the edit box.
#include "eng/gui/CGUIEditBox.h"

#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/os/IOSOperator.h"
#include "eng/os/Timer.h"

#include <algorithm>

namespace eng {
namespace gui {

// Builds the new text without touching Text, cursor or mark, so a caller can still reject the
// result. With "hello" marked from 1 to 3 and "XY" passed in, it returns "hXYlo".
core::stringw CGUIEditBox::replaced(const core::stringw& text) const
{
    const s32 size = (s32)Text.size();
    // Clamping keeps both cut points inside the text even if the cursor or mark is stale.
    const s32 from = hasMark() ? std::clamp(markStart(), 0, size) : std::clamp(CursorPos, 0, size);
    const s32 to = hasMark() ? std::clamp(markStop(), 0, size) : from;
    return Text.substr(0, from) + text + Text.substr(to);
}

// Puts one character in place of the mark or at the cursor. A zero character or a full box leaves
// the text as it was. It breaks the lines itself, which is why processPlainKey does not report a
// change after calling it.
void CGUIEditBox::inputChar(wchar_t c)
{
    if (!isEnabled())
        return;
    if (c != 0 && (Max == 0 || Text.size() < Max)) {
        const s32 at = hasMark() ? markStart() : CursorPos;
        Text = replaced(core::stringw(1, c));
        CursorPos = std::min(at + 1, (s32)Text.size());
        BlinkStartTime = os::Timer::getTime();
        // The mark has to last until replaced has read it; cleared earlier, the marked characters
        // would stay in the text.
        clearMark();
    }
    breakText();
}

// With shift, MarkBegin stays where the first move began and MarkEnd follows the cursor: from 4,
// two steps right mark 4 to 6, and one step back leaves 4 to 5. The position must already lie
// within the text.
void CGUIEditBox::moveTo(s32 position, bool shift)
{
    if (shift) {
        // Must read CursorPos before it is overwritten below, since the old position anchors the
        // new mark.
        if (!hasMark())
            MarkBegin = CursorPos;
        MarkEnd = position;
    } else {
        clearMark();
    }
    CursorPos = position;
    BlinkStartTime = os::Timer::getTime();
}

bool CGUIEditBox::moveLine(bool up, bool shift)
{
    // With just one line to show, the key is left unconsumed so that onEvent can pass it on.
    if (!MultiLine && !(WordWrap && BrokenText.size() > 1))
        return false;
    if (BrokenText.empty())
        return true;
    const s32 line = getLineFromPos(CursorPos);
    const s32 anchor = !hasMark() ? CursorPos : (up ? markStop() : markStart());
    const s32 target = up ? line - 1 : line + 1;
    if (target >= 0 && target < (s32)BrokenText.size()) {
        // Keeps the column where the target line is long enough. From column 7 to a line of 4
        // characters starting at 10, the cursor lands on 10 + 3 = 13.
        const s32 column = CursorPos - BrokenTextPositions[line];
        const s32 length = (s32)BrokenText[target].size();
        // An empty target line keeps the cursor at its start rather than before it.
        CursorPos = BrokenTextPositions[target] + (length < column ? std::max(length - 1, 0) : column);
        CursorPos = std::min(CursorPos, (s32)Text.size());
    }
    if (shift)
        setMark(anchor, CursorPos);
    else
        clearMark();
    return true;
}

// Erases the mark if there is one, else the given range, and leaves the cursor where the gap
// closed.
void CGUIEditBox::removeMarkedOr(s32 from, s32 to)
{
    if (hasMark()) {
        from = markStart();
        to = markStop();
    }
    const s32 size = (s32)Text.size();
    // Lets callers pass ranges past either end: Backspace at 0 asks for -1 to 0, which becomes 0
    // to 0 and erases nothing.
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    Text.erase((size_t)from, (size_t)(to - from));
    CursorPos = std::min(from, (s32)Text.size());
    BlinkStartTime = os::Timer::getTime();
    clearMark();
}

bool CGUIEditBox::processControlKey(const SEvent& event, bool& changed)
{
    const bool shift = event.KeyInput.Shift;
    const s32 size = (s32)Text.size();
    switch (event.KeyInput.Key) {
    case KEY_KEY_A:
        setMark(0, size);
        return true;
    case KEY_KEY_C:
    case KEY_KEY_X:
        // A password box still consumes both keys but gives nothing to the clipboard and keeps its
        // text.
        if (!PasswordBox && Operator && hasMark()) {
            const s32 from = std::clamp(markStart(), 0, size), to = std::clamp(markStop(), 0, size);
            Operator->copyToClipboard(core::stringw2stringc(Text.substr(from, to - from).c_str()).c_str());
            if (event.KeyInput.Key == KEY_KEY_X) {
                Text.erase((size_t)from, (size_t)(to - from));
                CursorPos = from;
                clearMark();
                changed = true;
            }
        }
        return true;
    case KEY_KEY_V:
        if (Operator) {
            if (const char* clip = Operator->getTextFromClipboard()) {
                const core::stringw pasted = core::stringc2stringw(clip);
                const core::stringw text = replaced(pasted);
                // A paste that would exceed Max is refused whole, not shortened: with Max 8, six
                // unmarked characters and three pasted make 9, so the text stays.
                if (Max == 0 || text.size() <= Max) {
                    // The cursor is worked out while the mark still exists, because the insertion
                    // starts at the front of the mark.
                    CursorPos = (hasMark() ? markStart() : CursorPos) + (s32)pasted.size();
                    Text = text;
                }
            }
            clearMark();
            changed = true;
        }
        return true;
    case KEY_HOME:
        // The mark is set from the old cursor, so this has to come before the cursor moves to 0.
        if (shift)
            setMark(0, CursorPos);
        else
            clearMark();
        CursorPos = 0;
        return true;
    case KEY_END:
        if (shift)
            setMark(CursorPos, size);
        else
            clearMark();
        CursorPos = size;
        return true;
    default:
        return false;
    }
}

bool CGUIEditBox::processPlainKey(const SEvent& event, bool& changed)
{
    const bool shift = event.KeyInput.Shift;
    const u32 key = event.KeyInput.Key;
    const s32 size = (s32)Text.size();
    switch (key) {
    case KEY_BACK:
        if (!Text.empty()) {
            removeMarkedOr(CursorPos - 1, CursorPos);
            changed = true;
        }
        return true;
    case KEY_DELETE:
        if (!Text.empty()) {
            removeMarkedOr(CursorPos, CursorPos + 1);
            changed = true;
        }
        return true;
    // Left unconsumed, so onEvent passes these on to the base class.
    case KEY_TAB:
    case KEY_SHIFT:
    case KEY_ESCAPE:
        return false;
    case KEY_RETURN:
        if (MultiLine) {
            inputChar(L'\n');
        } else if (Parent) {
            Parent->onEvent(makeGUIEvent(this, nullptr, EGET_EDITBOX_ENTER));
        }
        return true;
    case KEY_LEFT:
    case KEY_RIGHT: {
        const s32 p = key == KEY_LEFT ? CursorPos - 1 : CursorPos + 1;
        // Position size is valid too: the cursor may stand after the last character.
        if (p >= 0 && p <= size) {
            moveTo(p, shift);
        } else {
            // At either end nothing moves; shift keeps the mark.
            if (!shift)
                clearMark();
            BlinkStartTime = os::Timer::getTime();
        }
        return true;
    }
    case KEY_HOME:
        moveTo(isMulti() ? lineStart(getLineFromPos(CursorPos)) : 0, shift);
        return true;
    case KEY_END: {
        s32 p = size;
        if (isMulti()) {
            const s32 line = getLineFromPos(CursorPos);
            p = std::min(lineStart(line) + (s32)lineText(line).size(), size);
            // Stops before a trailing line break: for "ab\n" starting at 0, p goes from 3 to 2, so
            // typing continues on the same line.
            if (p > 0 && (Text[p - 1] == L'\r' || Text[p - 1] == L'\n'))
                --p;
        }
        moveTo(p, shift);
        return true;
    }
    case KEY_UP:
    case KEY_DOWN:
        return moveLine(key == KEY_UP, shift);
    default:
        if (key >= KEY_F1 && key <= KEY_F24)
            return false;
        // Every other key counts as consumed, even when its Char is 0 and inputChar adds nothing.
        inputChar(event.KeyInput.Char);
        return true;
    }
}

bool CGUIEditBox::processKey(const SEvent& event)
{
    if (!event.KeyInput.PressedDown)
        return false;
    // Return hands editBoxEnter to the parent, which may remove this box: it stays alive until
    // the key is done.
    grab();
    bool changed = false;
    const bool handled = event.KeyInput.Control ? processControlKey(event, changed) : processPlainKey(event, changed);
    if (handled) {
        // Lines are rebuilt before clamping and scrolling, so both work from the edited text.
        if (changed)
            breakText();
        clampToText();
        calculateScrollPos();
    }
    // This may release the last reference, so nothing after it may touch a member; handled is a
    // local.
    drop();
    return handled;
}

bool CGUIEditBox::processMouse(const SEvent& event)
{
    const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
    const bool focus = Environment && Environment->hasFocus(this);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        if (focus) {
            if (!AbsoluteClippingRect.isPointInside(p))
                return false;
            CursorPos = getCursorPos(p.X, p.Y);
            // Sets the anchor only when no drag is under way; a further press during a drag moves
            // just the end.
            if (!MouseMarking)
                MarkBegin = CursorPos;
            MouseMarking = true;
            MarkEnd = CursorPos;
        } else {
            BlinkStartTime = os::Timer::getTime();
            MouseMarking = true;
            CursorPos = getCursorPos(p.X, p.Y);
            setMark(CursorPos, CursorPos);
        }
        break;
    // The environment offers pointer events to the focused element first, so a drag goes on when
    // the pointer leaves the box.
    case EMIE_MOUSE_MOVED:
        if (!MouseMarking)
            return false;
        CursorPos = getCursorPos(p.X, p.Y);
        MarkEnd = CursorPos;
        break;
    case EMIE_LMOUSE_LEFT_UP:
        if (!focus)
            return false;
        CursorPos = getCursorPos(p.X, p.Y);
        if (MouseMarking)
            MarkEnd = CursorPos;
        MouseMarking = false;
        break;
    default:
        return false;
    }
    calculateScrollPos();
    return true;
}

bool CGUIEditBox::onEvent(const SEvent& event)
{
    if (isEnabled()) {
        if (event.EventType == EET_KEY_INPUT_EVENT && processKey(event))
            return true;
        if (event.EventType == EET_MOUSE_INPUT_EVENT && processMouse(event))
            return true;
        // Falls through to the base class instead of returning true, because
        // CGUIEnvironment::setFocus reads true as a refusal to give up focus.
        if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST &&
            event.GUIEvent.Caller == this) {
            MouseMarking = false;
            clearMark();
        }
    }
    return IGUIElement::onEvent(event);
}

} // namespace gui
} // namespace eng
