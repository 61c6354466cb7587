// List box: pointer and key input, type-to-search and drawing.
#include "eng/gui/CGUIListBox.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/os/Timer.h"

#include <cwctype>

namespace eng {
namespace gui {

namespace {

// A second choice of the same item within this time is a choice made again; letters typed
// within it extend the search word.
const u32 AgainMs = 500;
// Pixels scrolled per wheel step.
const s32 WheelPixels = 10;

// Compares without regard to case, one character at a time. An empty prefix matches any text.
bool beginsWith(const core::stringw& text, const core::stringw& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower((wint_t)text[i]) != std::towlower((wint_t)prefix[i]))
            return false;
    return true;
}

} // namespace

void CGUIListBox::sendEvent(EGUI_EVENT_TYPE type)
{
    // The parent's answer is ignored. Its handler may change or remove this list, so callers must
    // not rely on old item indexes afterwards.
    if (Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, type));
}

void CGUIListBox::autoScroll()
{
    if (!AutoScroll)
        return;
    // Works in pixels from the top of the first row. With no selection the target is the end of
    // the list.
    const s32 y = Selected == -1 ? TotalItemHeight : Selected * ItemHeight;
    const s32 pos = ScrollBar->getPos();
    const s32 d = y - pos;
    const s32 visible = AbsoluteRect.getHeight();
    // Moves the bar just far enough to show the whole row. With rows 20 high, a view of 100 and
    // position 0, row 7 starts at 140, which is more than 80, so the position becomes 0 + 140 -
    // 100 + 20 = 60 and the view ends at 160, the row's lower edge.
    if (d < 0)
        ScrollBar->setPos(pos + d);
    else if (d > visible - ItemHeight)
        ScrollBar->setPos(pos + d - visible + ItemHeight);
}

void CGUIListBox::selectNew(s32 ypos, bool onlyHover)
{
    const u32 now = os::Timer::getTime();
    const s32 old = Selected;
    // For a list at y 100 scrolled by 30 with rows 20 high, a pointer at y 131 gives (131 - 1 -
    // 100 + 30) / 20 = 3. Without a row height the division is skipped and the old selection is
    // kept.
    if (ItemHeight != 0)
        Selected = (ypos - 1 - AbsoluteRect.UpperLeftCorner.Y + ScrollBar->getPos()) / ItemHeight;
    if (Selected < 0)
        Selected = 0;
    // This check comes second so that an empty list, raised to 0 above, ends at -1.
    if (Selected >= (s32)Items.size())
        Selected = (s32)Items.size() - 1;
    autoScroll();
    // Hovering changes the selection silently. The time difference is unsigned, so it stays right
    // when the clock wraps around.
    if (!onlyHover)
        sendEvent(Selected == old && now - SelectTime < AgainMs ? EGET_LISTBOX_SELECTED_AGAIN : EGET_LISTBOX_CHANGED);
    SelectTime = now;
}

bool CGUIListBox::onMouse(const SEvent& event)
{
    const SEvent::SMouseInput& mouse = event.MouseInput;
    const core::position2d<s32> p(mouse.X, mouse.Y);
    switch (mouse.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        Selecting = true;
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        Selecting = false;
        // The choice is made on release, and only inside the list; letting go outside ends the
        // drag without a report.
        if (isPointInside(p))
            selectNew(mouse.Y, false);
        return true;
    case EMIE_MOUSE_MOVED:
        if ((Selecting || MoveOverSelect) && isPointInside(p)) {
            selectNew(mouse.Y, true);
            return true;
        }
        break;
    case EMIE_MOUSE_WHEEL:
        // A positive wheel value lowers the position, which moves the view towards the first row.
        ScrollBar->setPos(ScrollBar->getPos() - (s32)mouse.Wheel * WheelPixels);
        return true;
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

// Without a font the rows have no height and the page keys do nothing.
bool CGUIListBox::onKeyMove(u32 key)
{
    const s32 count = (s32)Items.size();
    const s32 page = ItemHeight ? AbsoluteRect.getHeight() / ItemHeight : 0;
    const s32 old = Selected;
    switch (key) {
    case KEY_PRIOR:
        Selected -= page;
        break;
    case KEY_NEXT:
        Selected += page;
        break;
    case KEY_END:
        Selected = count - 1;
        break;
    case KEY_HOME:
        Selected = 0;
        break;
    case KEY_UP:
        Selected -= 1;
        break;
    case KEY_DOWN:
        Selected += 1;
        break;
    default:
        return false;
    }
    // The clamps also cover a start without selection: down from -1 gives 0. Page up from row 2
    // with five rows to a page gives -3, then 0. An empty list ends at -1 for each of these keys.
    if (Selected >= count)
        Selected = count - 1;
    if (Selected < 0)
        Selected = count ? 0 : -1;
    autoScroll();
    // No event is sent when the clamps leave the selection where it was, but the key still counts
    // as used.
    if (Selected != old && !Selecting && !MoveOverSelect)
        sendEvent(EGET_LISTBOX_CHANGED);
    return true;
}

// Searches from first to last, both included. A range with first above last finds nothing, and
// found is written only on a hit. The caller must keep last below the item count.
bool CGUIListBox::findFrom(s32 first, s32 last, s32* found) const
{
    for (s32 i = first; i <= last; ++i) {
        if (beginsWith(Items[(u32)i].text, KeyBuffer)) {
            *found = i;
            return true;
        }
    }
    return false;
}

void CGUIListBox::typeToSearch(wchar_t ch)
{
    const u32 now = os::Timer::getTime();
    if (now - LastKeyTime < AgainMs) {
        // Repeating a single letter does not extend the word. Typing "a" twice quickly keeps "a"
        // and moves to the next item with that letter, while "a" then "b" searches for "ab".
        if (!(KeyBuffer.size() == 1 && KeyBuffer[0] == ch))
            KeyBuffer += ch;
    } else {
        KeyBuffer = core::stringw(1, ch);
    }
    LastKeyTime = now;

    const s32 start = Selected;
    // While a longer word is typed, an item that still matches stays selected instead of giving
    // way to the next match.
    if (start >= 0 && KeyBuffer.size() >= 2 && beginsWith(Items[(u32)start].text, KeyBuffer))
        return;
    s32 match = -1;
    // Looks below the selection first, then wraps from the top down to and including the selected
    // item. With no selection the first pass already covers the whole list.
    if (!findFrom(start + 1, (s32)Items.size() - 1, &match) && start >= 0)
        findFrom(0, start, &match);
    if (match < 0)
        return;
    if (Parent && match != Selected && !Selecting && !MoveOverSelect) {
        // The selection is set before the report so that the parent sees the new value when it
        // asks.
        Selected = match;
        sendEvent(EGET_LISTBOX_CHANGED);
    }
    // Runs after the report and checks the index again, since the parent may have changed the
    // items. It also scrolls the match into view.
    setSelected(match);
}

bool CGUIListBox::onEvent(const SEvent& event)
{
    // The parent may remove this list while it handles a report (the combo box closes its list).
    grab();
    // The result is held in a local because drop() may delete this object, and no member may be
    // read after that.
    const bool used = handleEvent(event);
    drop();
    return used;
}

bool CGUIListBox::handleEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    switch (event.EventType) {
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Selecting = false;
        // Nothing has to be done here, because draw() reads the bar's position each time; the
        // event just goes no further.
        if (event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED && event.GUIEvent.Caller == ScrollBar)
            return true;
        break;
    case EET_MOUSE_INPUT_EVENT:
        return onMouse(event);
    case EET_KEY_INPUT_EVENT: {
        const SEvent::SKeyInput& key = event.KeyInput;
        // Movement keys are tried first, so they do not reach the search even when they carry a
        // character.
        if (key.PressedDown && onKeyMove(key.Key))
            return true;
        // Confirming works on key release, whereas moving and searching work on key press.
        if (!key.PressedDown && (key.Key == KEY_RETURN || key.Key == KEY_SPACE)) {
            sendEvent(EGET_LISTBOX_SELECTED_AGAIN);
            return true;
        }
        if (key.PressedDown && key.Char) {
            typeToSearch(key.Char);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

video::SColor CGUIListBox::itemColor(const ListItem& item, EGUI_LISTBOX_COLOR type) const
{
    return item.OverrideColors[type].Use ? item.OverrideColors[type].Color : getItemDefaultColor(type);
}

// Draws the icon and text of one row; the caller must make sure that Font is set.
void CGUIListBox::drawItem(const ListItem& item, bool selected, const core::rect<s32>& row,
                           const core::rect<s32>& clip)
{
    core::rect<s32> textRect = row;
    textRect.UpperLeftCorner.X += 3;
    if (IconBank && item.icon >= 0) {
        const core::position2d<s32> at(textRect.UpperLeftCorner.X + ItemsIconWidth / 2,
                                       textRect.UpperLeftCorner.Y + textRect.getHeight() / 2);
        const u32 now = os::Timer::getTime();
        // The selected row passes its selection time and the current time, the other rows pass
        // zero for both.
        IconBank->draw2DSprite((u32)item.icon, at, &clip,
                               itemColor(item, selected ? EGUI_LBC_ICON_HIGHLIGHT : EGUI_LBC_ICON),
                               selected ? SelectTime : 0, selected ? now : 0, false, true);
    }
    // The icon column is reserved even in rows without an icon, which keeps the texts aligned.
    // With a row at x 10 and a column 16 wide, text starts at 10 + 3 + 16 + 3 = 32.
    textRect.UpperLeftCorner.X += ItemsIconWidth + 3;
    Font->draw(item.text.c_str(), textRect, itemColor(item, selected ? EGUI_LBC_TEXT_HIGHLIGHT : EGUI_LBC_TEXT),
               false, true, &clip);
}

void CGUIListBox::draw()
{
    if (!IsVisible)
        return;
    // Picks up a changed skin font before any row is placed.
    recalculateItemHeight();
    IGUISkin* skin = Environment->getSkin();
    if (skin) {
        const s32 barWidth = ScrollBar->isVisible() ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 0;
        const core::rect<s32>& a = AbsoluteRect;
        core::rect<s32> clip(a.UpperLeftCorner.X + 1, a.UpperLeftCorner.Y + 1, a.LowerRightCorner.X - barWidth,
                             a.LowerRightCorner.Y - 1);
        clip.clipAgainst(AbsoluteClippingRect);
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, a, &clip);

        core::rect<s32> row(a.UpperLeftCorner.X + 1, a.UpperLeftCorner.Y, a.LowerRightCorner.X - barWidth,
                            a.UpperLeftCorner.Y + ItemHeight);
        // Scrolling shifts the first row upwards: at position 30 with rows 20 high, row 0 lies
        // above the box and row 1 is half visible.
        row.UpperLeftCorner.Y -= ScrollBar->getPos();
        row.LowerRightCorner.Y -= ScrollBar->getPos();
        for (size_t i = 0; i < Items.size(); ++i) {
            const bool shown = row.LowerRightCorner.Y >= a.UpperLeftCorner.Y && row.UpperLeftCorner.Y <= a.LowerRightCorner.Y;
            const bool selected = (s32)i == Selected;
            if (shown && selected)
                skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), row, &clip);
            if (shown && Font)
                drawItem(Items[i], selected, row, clip);
            // Rows out of view must advance the rectangle too, or later rows would land in the
            // wrong place.
            row.UpperLeftCorner.Y += ItemHeight;
            row.LowerRightCorner.Y += ItemHeight;
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
