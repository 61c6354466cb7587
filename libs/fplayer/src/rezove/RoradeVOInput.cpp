/*
 * Turns touch samples into focus changes and button events. UpdateCursor stores the sample,
 * hit-tests below m_top, and compares the result with the controller's previous state, focus,
 * hover and pressed character to choose the events. SetFocus plays the focus frames, MakeEvent
 * fills in an event, and SendEvent passes it to the handler and then to the clip's script. Each
 * controller has its own record, but m_cursorTwips is shared, so event positions come from the
 * latest cursor update of any controller.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstring>

using namespace fplayer;

bool RoradeVO::_move_on_UI = false;

namespace {

// Indexed by EventType, so the order must follow that enum. Types with a null entry, such as
// EVENT_MOVE, reach the event handler but call no script method.
const char* const s_event_methods[RoradeVO::EVENT_TYPE_COUNT] = {
    "on_focus_in", "on_focus_out", "on_clicked", nullptr,        "onPress",    nullptr,
    "onRelease",   "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver", "onDragOut",
};

bool interactive(character* ch)
{
    return sprite_can_handle_mouse_event_callback(ch);
}

} // namespace

bool sprite_can_handle_mouse_event_callback(character* ch)
{
    if (ch == nullptr)
        return false;
    // For these names the enabled flag alone decides, so a disabled "btn_ok" sprite stays inactive
    // even if it has a mouse handler. The match is case-sensitive.
    if (std::strstr(ch->get_name().c_str(), "btn")) {
        const bool disabled = ch->is(2) && !static_cast<sprite_instance*>(ch)->get_enabled();
        return !disabled;
    }
    return ch->m_has_mouse_handler;
}

// Position and state are kept, so a finger that is still down after a reset does not count as a
// new press.
void RoradeVO::Controller::Reset()
{
    m_focus = nullptr;
    m_hover = nullptr;
    m_pressed = nullptr;
}

const char* RoradeVO::Event::GetCharacterPath()
{
    // The path is built once and then kept in the event; MakeEvent clears it by assigning a fresh
    // Event.
    if (m_path[0] != 0 || m_target == nullptr)
        return m_path;
    array<character*> chain;
    for (character* c = m_target; c; c = c->get_parent())
        chain.push_back(c);
    int used = 0;
    // The chain runs from the target up to the root, so it is read backwards. Unnamed characters
    // add neither name nor dot: "menu", an unnamed clip and "btn_ok" give "menu.btn_ok". The limit
    // in the copy loop leaves room for the closing zero.
    for (int i = chain.size() - 1; i >= 0; i--) {
        const ut_string& name = chain[i]->get_name();
        if (name.length() == 0)
            continue;
        const char* parts[2] = {used > 0 ? "." : "", name.c_str()};
        for (const char* part : parts)
            for (const char* c = part; *c && used < PATH_SIZE - 1; c++)
                m_path[used++] = *c;
    }
    m_path[used] = 0;
    return m_path;
}

void RoradeVO::ResetControllers()
{
    for (Controller& c : m_controllers)
        c.Reset();
}

void RoradeVO::MakeEvent(Event* event, character* target, int type, int controller) const
{
    *event = Event();
    event->m_target = target;
    // Borrowed from the character, so the event must not outlive its target.
    event->m_name = target ? target->get_name().c_str() : "";
    event->m_type = type;
    event->m_cursorState = m_controllers[controller].state;
    event->m_controller = controller;
    if (target) {
        // The inverse world matrix takes the cursor into the target's own space: for a clip moved
        // by (200, 100) without scaling, a cursor at (260, 140) becomes (60, 40).
        matrix inverse;
        inverse.set_inverse(target->get_world_matrix());
        point local;
        inverse.transform(&local, m_cursorTwips);
        event->m_x = local.m_x;
        event->m_y = local.m_y;
    }
}

void RoradeVO::SendEvent(Event& event)
{
    if (m_eventHandler)
        m_eventHandler->OnEvent(event);
    // The handler comes first and can keep the event from the script by setting m_consumed.
    if (event.m_consumed || event.m_type < 0 || event.m_type >= EVENT_TYPE_COUNT)
        return;
    if (const char* method = s_event_methods[event.m_type])
        InvokeASCallback(event.m_target, method, nullptr, 0);
}

// A refused event reaches neither the handler's OnEvent nor the script, and the result is false.
bool RoradeVO::SendAskedEvent(character* target, int type, int controller)
{
    Event event;
    MakeEvent(&event, target, type, controller);
    if (m_eventHandler && !m_eventHandler->CanHandleEvent(event))
        return false;
    SendEvent(event);
    return true;
}

void RoradeVO::SetFocus(character* ch, int controllerID)
{
    fplayer_assert(controllerID >= 0 && controllerID < CONTROLLER_COUNT);
    Controller& c = m_controllers[controllerID];
    if (c.m_focus == ch)
        return;
    // Holds the old character while its focus_out script and the handler run, since either may
    // remove it. A sprite that was disabled meanwhile loses the focus without frames or event.
    smart_ptr<character> old = c.m_focus;
    if (old && old->is(2) && static_cast<sprite_instance*>(old.get_ptr())->get_enabled()) {
        GotoFrame(old.get_ptr(), "focus_out", true, nullptr);
        Event out;
        MakeEvent(&out, old.get_ptr(), EVENT_FOCUS_OUT, controllerID);
        SendEvent(out);
    }
    // Set before the handler is asked, so GetFocus already gives the new character there. A
    // refusal leaves no focus at all; the old one has had its focus_out and does not return.
    c.m_focus = ch;
    if (ch == nullptr)
        return;
    Event in;
    MakeEvent(&in, ch, EVENT_FOCUS_IN, controllerID);
    if (m_eventHandler && !m_eventHandler->CanHandleEvent(in)) {
        c.m_focus = nullptr;
        return;
    }
    GotoFrame(ch, "focus_in", true, nullptr);
    SendEvent(in);
}

void RoradeVO::UpdateCursor(const Cursor& cursor, int controllerID)
{
    fplayer_assert(controllerID >= 0 && controllerID < CONTROLLER_COUNT);
    Controller& c = m_controllers[controllerID];
    // Saved before the overwrite, because press, release and movement are found by comparing two
    // samples. The new sample is stored even while input is disabled, so a touch begun then is not
    // taken for a press later.
    const int previousState = c.state;
    const float previousX = c.x, previousY = c.y;
    c.x = cursor.x;
    c.y = cursor.y;
    c.z = cursor.z;
    c.state = cursor.state;
    if (!m_root)
        return;
    m_root->set_active_controller(controllerID, cursor.x, cursor.y);
    point logical(cursor.x, cursor.y);
    m_root->screen_to_logical(logical);
    if (!c.m_enabled || m_top == nullptr)
        return;
    m_root->notify_mouse_state((int)logical.m_x, (int)logical.m_y, 0);
    // A pixel is 20 twips, so the logical point (100, 50) becomes (2000, 1000).
    m_cursorTwips = point(logical.m_x * 20.0f, logical.m_y * 20.0f);

    const bool moved = c.state != 0 && (c.x != previousX || c.y != previousY);
    const bool released = c.state == 0 && previousState != 0;
    const bool pressed = previousState == 0 && c.state != 0;

    smart_ptr<character> hit(m_top->get_topmost_mouse_entity(m_cursorTwips.m_x, m_cursorTwips.m_y));
    if (hit && !(hit->get_name() == "btnstick"))
        _move_on_UI = true;

    // Only a character that takes touches may hold one: bare drawing under the finger (a panel's
    // shape, a clear backdrop) answers the hit test but must not tell the game a menu took the touch.
    smart_ptr<character> oldFocus = c.m_focus;
    // A pressed character keeps the focus while the finger slides off it, which is what makes
    // drag-out and release-outside possible.
    if (!c.m_pressed)
        SetFocus(hit && hit->can_handle_mouse_event() ? hit.get_ptr() : nullptr, controllerID);
    // A button disabled during the press gives up its hold here, so the next sample can move the
    // focus.
    if (c.m_pressed && !interactive(c.m_pressed.get_ptr()))
        c.m_pressed = nullptr;
    // m_hover still holds the previous sample's hit, so the old character is rolled out before the
    // new one is rolled over.
    if (c.m_focus != oldFocus) {
        if (interactive(c.m_hover.get_ptr()))
            SendAskedEvent(c.m_hover.get_ptr(), EVENT_ROLL_OUT, controllerID);
        if (interactive(hit.get_ptr()))
            SendAskedEvent(hit.get_ptr(), EVENT_ROLL_OVER, controllerID);
    }
    // Read after the roll events, whose handlers may have changed the focus.
    smart_ptr<character> focus = c.m_focus;
    if (moved && focus && interactive(focus.get_ptr())) {
        // Sliding off a held button gives one DRAG_OUT, since m_hover then stops matching; sliding
        // back gives one DRAG_OVER.
        if (focus != hit && focus == c.m_hover)
            SendAskedEvent(focus.get_ptr(), EVENT_DRAG_OUT, controllerID);
        else if (focus == hit && focus != c.m_hover)
            SendAskedEvent(focus.get_ptr(), EVENT_DRAG_OVER, controllerID);
    }
    // Must follow the roll and drag tests, which need the old value.
    c.m_hover = hit;
    if (!focus || !interactive(focus.get_ptr()))
        return;

    Event event;
    // Tested before movement, since a new touch usually has a new position too and would count as
    // both.
    if (pressed) {
        if (hit) {
            GotoFrame(focus.get_ptr(), "pressed", true, nullptr);
            MakeEvent(&event, focus.get_ptr(), EVENT_PRESS, controllerID);
            SendEvent(event);
            c.m_pressed = focus;
        } else {
            SetFocus(nullptr, controllerID);
            c.m_pressed = nullptr;
        }
    } else if (released) {
        if (hit == focus) {
            MakeEvent(&event, focus.get_ptr(), EVENT_RELEASE, controllerID);
            // One question covers both events: a refused release also drops the click. Press, move
            // and release-outside are sent without asking.
            if (!m_eventHandler || m_eventHandler->CanHandleEvent(event)) {
                SendEvent(event);
                MakeEvent(&event, focus.get_ptr(), EVENT_CLICKED, controllerID);
                SendEvent(event);
            }
        } else {
            MakeEvent(&event, focus.get_ptr(), EVENT_RELEASE_OUTSIDE, controllerID);
            SendEvent(event);
            SetFocus(nullptr, controllerID);
        }
        c.m_pressed = nullptr;
    } else if (moved) {
        MakeEvent(&event, focus.get_ptr(), EVENT_MOVE, controllerID);
        SendEvent(event);
        // A finger that went down on empty space and slid onto a button takes hold of it here, so
        // lifting it there counts as a click.
        c.m_pressed = focus;
    } else if (!hit && !c.m_pressed) {
        SetFocus(nullptr, controllerID);
        c.m_pressed = nullptr;
    }
}
