/*
 * Runs a stack of menu states, each tied to a movie clip, on top of RoradeVO. States are
 * registered first; SetMenu and PopMenu then change the stack, send the clips to their show, hide
 * and focus labels and notify the states. The status they set links them with Update, which makes
 * a hiding clip invisible once it has stopped playing. Events go to the state whose clip contains
 * the target, commands to the top state.
 */
#include "fplayer/src/rezove/RezoVE.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <cstdio>
#include <cstring>

using namespace fplayer;

RezoVE::State::State(const char* name)
{
    // A longer name is cut to fit the buffer, and a null name becomes an empty one.
    std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
}

RezoVE::State::~State()
{
    m_character = nullptr;
    m_focus = nullptr;
}

RezoVE::RezoVE()
{
    SetEventHandler(this);
}

RezoVE::~RezoVE() {}

void RezoVE::RegisterState(State* state, const char* path)
{
    state->m_owner = this;
    m_states.push_back(state);
    character* chMenu = Find(path ? path : state->m_name);
    fplayer_assert(chMenu);
    state->m_character = chMenu;
    chMenu->m_visible = false;
    // Runs last, so that the state already has its owner and its hidden clip.
    state->Create();
}

void RezoVE::Uncover(State* state)
{
    character* ch = state->m_character.get_ptr();
    fplayer_assert(state->m_character.get_ptr());
    ch->m_visible = true;
    SetTopCharacter(ch);
}

// With push the old state stays on the stack and gets no Hide call; without it the new state takes
// its slot. An empty stack is pushed to in both cases.
void RezoVE::SetMenu(const char* name, bool push)
{
    State* state = nullptr;
    for (int i = 0; i < m_states.size() && state == nullptr; i++)
        if (std::strcmp(m_states[i]->m_name, name) == 0)
            state = m_states[i];
    fplayer_assert(state);
    if (m_stack.size() > 0) {
        State* current = GetCurrent();
        fplayer_assert(current);
        current->LostFocus();
        if (!push)
            current->Hide();
        character* clip = current->m_character.get_ptr();
        bool covered = false;
        // If the clip cannot go to focus_out, a push falls back to hide, and Update later turns
        // the clip invisible.
        if (push && GotoFrame(clip, "focus_out", true, nullptr)) {
            current->m_status = STATUS_COVERED;
            covered = true;
        }
        if (!covered && GotoFrame(clip, "hide", true, nullptr))
            current->m_status = STATUS_HIDING;
        current->m_focus = GetFocus(0);
    }
    if (push || m_stack.size() == 0)
        m_stack.push_back(state);
    else
        m_stack.back() = state;
    Uncover(state);
    GotoFrame(state->m_character.get_ptr(), "show", true, nullptr);
    state->Show();
    state->GotFocus();
    // Set last, so a state that replaces itself ends as shown and not as hiding.
    state->m_status = STATUS_SHOWN;
}

void RezoVE::PopMenu()
{
    fplayer_assert(m_stack.size() > 0);
    State* current = GetCurrent();
    current->LostFocus();
    current->Hide();
    GotoFrame(current->m_character.get_ptr(), "hide", true, nullptr);
    current->m_status = STATUS_HIDING;
    // The root stays on top if the stack is now empty; otherwise Uncover puts the state below
    // there.
    SetTopCharacter(GetRootMovie());
    m_stack.resize(m_stack.size() - 1);
    if (m_stack.size() == 0)
        return;
    State* below = GetCurrent();
    Uncover(below);
    if (!GotoFrame(below->m_character.get_ptr(), "focus_in", true, nullptr))
        GotoFrame(below->m_character.get_ptr(), "show", true, nullptr);
    below->GotFocus();
    below->m_status = STATUS_SHOWN_AGAIN;
}

// Drops the menus without LostFocus and without the hide label; Update hides their clips once they
// stand still.
void RezoVE::PopAll()
{
    while (m_stack.size() > 0) {
        State* current = GetCurrent();
        current->Hide();
        current->m_status = STATUS_HIDING;
        m_stack.resize(m_stack.size() - 1);
    }
    SetTopCharacter(GetRootMovie());
}

void RezoVE::SetFocusDefault()
{
    array<character*>& buttons = FindCharacters(GetTopCharacter(), "btn", COLLECT_VISIBLE | COLLECT_ENABLED);
    if (buttons.size() > 0) {
        SetFocus(buttons[0], 0);
        return;
    }
    // Without a visible, enabled button, both the focus and the press held by controller 0 are
    // dropped.
    SetFocus(nullptr, 0);
    GetController(0).m_pressed = nullptr;
}

void RezoVE::Unload()
{
    RoradeVO::Unload();
    m_states.clear();
    m_stack.clear();
}

void RezoVE::Update(int milliseconds, bool full)
{
    RoradeVO::Update(milliseconds, full);
    if (m_stack.size() > 0) {
        GetCurrent()->Update(milliseconds);
        // In a stack of three, state 2 has just had Update, while 1 and 0 get UpdateBackground if
        // their clips are visible.
        for (int i = m_stack.size() - 2; i >= 0; i--) {
            character* clip = m_stack[i]->m_character.get_ptr();
            if (clip && clip->m_visible)
                m_stack[i]->UpdateBackground(milliseconds);
        }
    }
    // Goes over the registered states and not the stack, because popped ones are no longer on it.
    for (int i = 0; i < m_states.size(); i++) {
        State* state = m_states[i];
        character* clip = state->m_character.get_ptr();
        if (state->m_status == STATUS_HIDING && clip && clip->m_visible &&
            clip->get_play_state() == character::STOP)
            clip->m_visible = false;
    }
}

// Climbs from ch through its parents for a stacked clip, topmost state first. A null or unrelated
// ch ends at the current state, so callers check that the stack is not empty.
RezoVE::State* RezoVE::GetStateHandler(character* ch)
{
    for (int i = m_stack.size() - 1; i >= 0; i--) {
        character* clip = m_stack[i]->m_character.get_ptr();
        if (clip == nullptr)
            continue;
        for (character* c = ch; c; c = c->get_parent())
            if (c == clip)
                return m_stack[i];
    }
    return GetCurrent();
}

void RezoVE::OnEvent(RoradeVO::Event& event)
{
    if (m_stack.size() > 0)
        GetStateHandler(event.m_target)->OnEvent(event);
}

void RezoVE::OnFSCommand(const char* command, const char* argument)
{
    if (m_stack.size() > 0)
        GetCurrent()->OnFSCommand(command, argument);
}

bool RezoVE::CanHandleEvent(RoradeVO::Event& event)
{
    if (m_stack.size() == 0)
        return true;
    return GetStateHandler(event.m_target)->CanHandleEvent(event);
}
