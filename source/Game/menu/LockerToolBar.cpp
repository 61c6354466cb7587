/*
 * Carries a touch on the strip from press to click. A press notes the finger's place and may start
 * the long-press timer, a drag moves the strip until it snaps back, a release decides whether the
 * touch still counts as a click, and a click informs the listeners. Flags set in one step are read
 * in the next, so the handlers rely on that order. Init has to bind the clips first; until
 * UpdateItem has run, buttons carry index -1 and clicks pick nothing.
 */
#include "Game/menu/LockerToolBar.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ScrollBase.h"
#include "base/utils/kqvString.h"
#include "fplayer/src/fplayer/character.h"

#include <cmath>
#include <cstdio>

namespace {

const eng::video::SColor kToolBarDisabledColour{162, 162, 162, 255};

// Clip widths come in twips, 20 to a pixel: 2000 becomes 100.
float ToolBarClipWidth(fplayer::character* clip)
{
    return clip ? clip->get_width() / 20 : 0;
}

void ToolBarSetText(BaseMenu* menu, fplayer::character* field, const std::string& text, bool coloured,
                        const eng::video::SColor& colour)
{
    (void)menu;
    if (!field)
        return;
    if (!coloured) {
        RoradeVO::SetText(field, text.c_str(), false);
        return;
    }
    kqv::string_t<256> html;
    GetHtmlString(text.c_str(), html, false, colour);
    RoradeVO::SetText(field, html.c_str(), true);
}

} // namespace

void LockerToolBar::tag_ToolBar::Init(fplayer::character* clip)
{
    root = clip;
    if (!clip)
        return;
    arrowLeft = RoradeVO::Find("btnArrowLeft", clip);
    arrowRight = RoradeVO::Find("btnArrowRight", clip);
    mask = RoradeVO::Find("mask", clip);
    group = RoradeVO::Find("group", clip);
    firstButton = group ? RoradeVO::Find("btn01", group) : nullptr;
    rootX = GetClipMember(root, "_x");
    maskX = GetClipMember(mask, "_x");
    groupX = GetClipMember(group, "_x");
    rootWidth = ToolBarClipWidth(root);
    maskWidth = ToolBarClipWidth(mask);
    groupWidth = ToolBarClipWidth(group);
    // Half of what the group has beyond the mask: a group of 600 behind a mask of 500 hides 50 on
    // each side.
    step = (groupWidth - maskWidth) * 0.5f;
}

void LockerToolBar::tag_Button::Init(fplayer::character* clip)
{
    root = clip;
    if (!clip)
        return;
    main = RoradeVO::Find("btnMain", clip);
    extend = RoradeVO::Find("btnExtend", clip);
    text = RoradeVO::Find("text", clip);
    prefix = RoradeVO::Find("textPrefix", clip);
    postfix = RoradeVO::Find("textPostfix", clip);
    display = RoradeVO::Find("displayCallback", clip);
    maskOff = RoradeVO::Find("maskOff", clip);
    // Frame 0 is the idle look; UpdateItem later picks 1 for the selected button and 2 for a
    // masked item.
    SetClipFrame(main, 0);
    SetClipVisible(maskOff, false);
    SetClipVisible(extend, false);
}

void LockerToolBar::tag_Button::SetText(BaseMenu* menu, const tag_ButtonData& item)
{
    // All three fields are emptied first, because a redrawn button may now show an item that uses
    // other fields, or only an icon.
    for (fplayer::character* field : {text, prefix, postfix})
        if (field)
            RoradeVO::SetText(field, "", false);
    if (!item.icon.empty())
        return;
    const bool coloured = !item.enabled || !item.plain;
    const eng::video::SColor colour = item.enabled ? item.color : kToolBarDisabledColour;
    if (!item.prefix.empty()) {
        ToolBarSetText(menu, prefix, item.prefix, coloured, colour);
        ToolBarSetText(menu, postfix, item.label, coloured, colour);
    } else {
        ToolBarSetText(menu, text, item.label, coloured, colour);
    }
}

LockerToolBar::LockerToolBar() : DlgBase(nullptr, nullptr, nullptr) {}

// Defined here because the header only forward-declares CallbackFuncBase and ScrollBase, and the
// unique_ptr members need the full types for deletion.
LockerToolBar::~LockerToolBar() = default;

void LockerToolBar::Init(fplayer::character* clip)
{
    if (!clip || !CGM::s_instance)
        return;
    m_pDlgChr = clip;
    m_pMenu = CGM::s_instance.get();
    m_toolBar.Init(RoradeVO::Find("panelToolBar", clip));
    m_pLockCallback.reset(new CallbackFuncMember<LockerToolBar>(&LockerToolBar::DoLocker, this));
    m_buttons.clear();
    // A missing clip is skipped, so a button's place can differ from its clip's number: without
    // item02, item03 becomes the second button, at position 1.
    for (int n = 1; n <= kMaxButtons && m_toolBar.group; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "item%02d", n);
        if (fplayer::character* item = RoradeVO::Find(name, m_toolBar.group)) {
            tag_Button button;
            button.Init(item);
            m_buttons.push_back(button);
        }
    }
    if (m_toolBar.root) {
        m_scroll.reset(new ScrollBase());
        ScrollBase::ScrollParams params;
        params.group = m_toolBar.group;
        params.mask = m_toolBar.mask;
        params.dragArea = m_toolBar.root;
        m_scroll->SetAxes(2);
        m_scroll->Init(params, m_pMenu);
    }
}

// Stores a copy and redraws nothing, so UpdateItem must follow. Items beyond the number of buttons
// get no button.
void LockerToolBar::AddItem(tag_ButtonData& item)
{
    m_items.push_back(item);
}

// A listener registered twice would be told everything twice. The bar does not own it and offers
// no removal, so it must outlive the bar's use.
void LockerToolBar::AddListener(LockerToolBarListener* listener)
{
    for (LockerToolBarListener* known : m_listeners)
        if (known == listener)
            return;
    m_listeners.push_back(listener);
}

void LockerToolBar::SetStateCallback(CallbackFuncBase* callback)
{
    m_pStateCallback.reset(callback);
}

void LockerToolBar::UpdateItem()
{
    if (m_selected < 0)
        m_selected = 0;
    for (size_t j = 0; j < m_buttons.size(); ++j) {
        tag_Button& button = m_buttons[j];
        // Set even for a button without an item, so a reader must check it against the size of
        // m_items, as onClicked does.
        button.index = (int)j;
        if (j >= m_items.size()) {
            // A button without an item shows nothing.
            SetClipVisible(button.root, false);
            continue;
        }
        const tag_ButtonData& item = m_items[j];
        if (item.maskOff)
            SetClipFrame(button.main, 2);
        button.SetText(m_pMenu, item);
        if (!item.maskOff)
            SetClipFrame(button.main, (int)j == m_selected ? 1 : 0);
    }
    // With 8 buttons, 5 items give the scroller the mask's width as total, while 8 or more give it
    // the group's width.
    if (m_scroll)
        m_scroll->SetTotalWidth(m_items.size() < m_buttons.size() ? m_toolBar.maskWidth : m_toolBar.groupWidth);
}

// Shows or hides the button of the first item with this id. The item's enabled flag, which governs
// grey text and clicks, stays untouched.
void LockerToolBar::SetItemEnable(int id, bool enable)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != id)
            continue;
        if (i < m_buttons.size() && m_buttons[i].root && m_buttons[i].root->m_visible != enable)
            m_buttons[i].root->m_visible = enable;
        return;
    }
}

bool LockerToolBar::IsItemMaskOff(int id) const
{
    for (const tag_ButtonData& item : m_items)
        if (item.id == id)
            return item.maskOff;
    return false;
}

void LockerToolBar::SetArrow(eArrow arrow)
{
    m_toolBar.arrow = arrow;
    SetClipVisible(m_toolBar.arrowLeft, arrow == ARROW_LEFT);
    SetClipVisible(m_toolBar.arrowRight, arrow != ARROW_LEFT);
}

// Narrows the stored mask width by the step less 6: mask 500 and step 50 give 456. Each further
// call subtracts again until Init measures anew.
void LockerToolBar::AdjustMoveDist()
{
    m_toolBar.maskWidth -= m_toolBar.step - 6;
}

void LockerToolBar::DoLocker(void* open)
{
    // The pointer carries a plain number, not an address: below 1 closes, 1 or more opens.
    // onClicked sends 1.
    const intptr_t value = reinterpret_cast<intptr_t>(open);
    for (LockerToolBarListener* listener : m_listeners) {
        if (value < 1)
            listener->OnCloseLockerToolBar(m_toolBar.root, nullptr);
        else
            listener->OnOpenLockerToolBar(m_toolBar.root, nullptr);
    }
}

bool LockerToolBar::InsideBar(const fplayer::character* ch) const
{
    // The touched clip may lie deep inside a button, hence the walk up the parents.
    for (const fplayer::character* c = ch; c; c = c->get_parent())
        if (c == m_toolBar.root)
            return true;
    return false;
}

int LockerToolBar::ButtonOf(const fplayer::character* ch) const
{
    for (const fplayer::character* c = ch; c; c = c->get_parent())
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].root && m_buttons[i].root == c)
                return (int)i;
    return -1;
}

void LockerToolBar::RunStateCallback()
{
    if (!m_pStateCallback)
        return;
    // The record lives on the stack and points at the bar's own lists, so the callback can change
    // them but must not keep it.
    StateRecord record{m_extra, &m_buttons, &m_items};
    m_pStateCallback->Execute(&record);
}

void LockerToolBar::ResetScroll()
{
    if (m_scroll)
        m_scroll->Reset();
    UpdateItem();
}

bool LockerToolBar::onPressed(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (!InsideBar(ch))
        return false;
    if (m_scroll)
        m_scroll->onPressed(path, ch, controller, cursor);
    m_lastX = cursor.x;
    m_lastY = cursor.y;
    m_bDragSnapped = false;
    if (m_bLockEnabled) {
        // A swallow left over from a long press that got no click must not eat this one.
        m_bSwallowClick = false;
        const int b = ButtonOf(ch);
        // The last button never starts a long press.
        if (m_buttons.size() >= 2 && b >= 0 && b + 1 < (int)m_buttons.size() && m_buttons[(size_t)b].index >= 0) {
            m_longPressMs = kLongPressMs;
            m_longPressIndex = m_buttons[(size_t)b].index;
            m_bLongPress = true;
        }
    }
    return true;
}

bool LockerToolBar::onDragged(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    // Only the first button is tested; when it is hidden, a drag shows both end buttons again.
    if (!m_buttons.empty() && m_buttons.front().root && !m_buttons.front().root->m_visible) {
        SetClipVisible(m_buttons.front().root, true);
        SetClipVisible(m_buttons.back().root, true);
    }
    // The strip moves under a drag that starts on any of its items.
    if (m_scroll && InsideBar(ch))
        m_scroll->onDragged(path, m_scroll->GetDragArea(), controller, cursor);
    const bool moving = (m_scroll && m_scroll->IsScroll(false)) || !m_scroll;
    // Travel counts from the press or the last snap: with a step of 50, moving 48 or more either
    // way snaps the strip back and ends a pending long press.
    if (moving && std::fabs(cursor.x - m_lastX) >= m_toolBar.step - 2) {
        CancelLongPress();
        m_lastX = cursor.x;
        m_lastY = cursor.y;
        ResetScroll();
        m_bDragSnapped = true;
    }
    return true;
}

bool LockerToolBar::onReleased(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    CancelLongPress();
    if (m_scroll && InsideBar(ch))
        m_scroll->onReleased(path, m_scroll->GetDragArea(), controller, cursor);
    // A release that ends a drag (snapped back already or still moved) is no click.
    m_bScrolled = m_bDragSnapped;
    if (m_scroll && m_scroll->IsScroll(false)) {
        ResetScroll();
        m_bScrolled = true;
    }
    return true;
}

bool LockerToolBar::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                            const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

bool LockerToolBar::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning() || !InsideBar(ch))
        return false;
    // The long press already did its work, so its click is dropped once.
    if (m_bLockEnabled && m_bSwallowClick) {
        m_bSwallowClick = false;
        return false;
    }
    if (m_bScrolled || (m_scroll && m_scroll->IsDragging() && m_scroll->IsScroll(false)))
        return false;
    const int b = ButtonOf(ch);
    const int index = b >= 0 ? m_buttons[(size_t)b].index : -1;
    // A button without an item, a disabled item or a masked one picks nothing, yet the click is
    // taken and the state callback runs.
    if (index >= 0 && (size_t)index < m_items.size() && m_items[(size_t)index].enabled &&
        !m_items[(size_t)index].maskOff) {
        void* id = reinterpret_cast<void*>((intptr_t)m_items[(size_t)index].id);
        for (LockerToolBarListener* listener : m_listeners)
            listener->OnClickLockerToolBar(m_toolBar.root, id, nullptr);
        m_lastClicked = index;
        SetClipVisible(m_toolBar.group, true);
        // Leads to DoLocker, so the listeners hear of the opening only after the click itself.
        if (m_pLockCallback)
            m_pLockCallback->Execute(reinterpret_cast<void*>(1));
        m_selected = index;
        UpdateItem();
        DlgBase::PlayClickSfx(const_cast<fplayer::character*>(ch), controller, &cursor);
    }
    RunStateCallback();
    return true;
}

void LockerToolBar::Update(int ms)
{
    DlgBase::Update(ms);
    if (!m_bLongPress)
        return;
    // Counts time, not frames: at 16 ms per update the 1500 ms run out on the 94th.
    m_longPressMs -= ms;
    if (m_longPressMs > 0)
        return;
    m_bLongPress = false;
    // The finger is still down, and its release must not also pick the item just switched.
    m_bSwallowClick = true;
    if (m_longPressIndex >= 0 && (size_t)m_longPressIndex < m_items.size())
        m_items[(size_t)m_longPressIndex].maskOff = !m_items[(size_t)m_longPressIndex].maskOff;
    UpdateItem();
    RunStateCallback();
    for (LockerToolBarListener* listener : m_listeners)
        listener->OnMaskChanged();
}

// The bar has no menu of its own: its icons are drawn as the overlay's, whose dialog holding the
// clip (the owner) forwards to displayCallback.
void LockerToolBar::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    BaseMenu* overlay = CGM::s_instance.get();
    // Indexes run on from m_firstCallbackIndex, one per button, so displayCallback can subtract
    // it. Init must have found the buttons before.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        AddDisplayCallback(callback, m_buttons[i].display, m_firstCallbackIndex + int(i), overlay);
}

void LockerToolBar::displayCallback(int x, int y, int index)
{
    const int b = index - m_firstCallbackIndex;
    if (b < 0 || b >= (int)m_buttons.size())
        return;
    const int item = m_buttons[(size_t)b].index;
    if (item < 0 || (size_t)item >= m_items.size() || m_items[(size_t)item].icon.empty())
        return;
    // Adding 0.5 rounds the size to the nearest pixel: 40 at a scale of 1.52 is 60.8 and gives 61.
    const int w = (int)((m_iconRight - m_iconLeft) * scaling_X + 0.5f);
    const int h = (int)((m_iconBottom - m_iconTop) * scaling_Y_swf + 0.5f);
    ShowIcon(m_items[(size_t)item].icon.c_str(), false, nullptr, (int)(x * scaling_X), (int)(y * scaling_Y_swf), w,
             h, m_toolBar.mask, false, nullptr);
}
