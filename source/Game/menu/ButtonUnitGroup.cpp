/*
 * Tracks the look and press state of a set of buttons while one touch moves across them. Entries
 * are keyed by the clip that receives touches, which may differ from the button clip that changes
 * its look. onPressed marks where the touch began, onDragged recomputes each entry from the
 * cursor, and onReleased picks the highlighted button for the caller to click. ResetBtnEXState
 * returns the whole set to rest.
 */
#include "Game/menu/ButtonUnitGroup.h"

#include "Game/menu/BaseMenu.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"

// The normal colour is all zero: the label keeps the colour the movie gives it.
const eng::video::SColor ButtonUnit::s_clr_normal(0, 0, 0, 0);
const eng::video::SColor ButtonUnit::s_clr_pressed(255, 255, 255, 255);
const eng::video::SColor ButtonUnit::s_clr_disable(51, 51, 51, 255);

namespace {

// The button's rectangle in stage units: its world position and its own size.
bool CursorOutside(fplayer::character* button, const RoradeVO::Cursor& cursor)
{
    // An entry without a button counts as outside, so a drag cannot light it.
    if (!button)
        return true;
    // Twips are divided by twenty to match the cursor. The edges count as inside: with left 100
    // and width 50, both 100 and 150 hit.
    const fplayer::matrix& world = button->get_world_matrix();
    const float left = world.m_[0][2] / 20.0f;
    const float top = world.m_[1][2] / 20.0f;
    const float width = button->get_width() / 20.0f;
    const float height = button->get_height() / 20.0f;
    return cursor.x < left || cursor.x > left + width || cursor.y < top || cursor.y > top + height;
}

} // namespace

void ButtonUnitEX::Look(bool pressed)
{
    // An animator takes over the whole look and is told on each state call, even if the state has
    // not changed.
    if (animator) {
        animator->Play(!pressed);
        return;
    }
    // Frame 0 is the normal look and frame 1 the pressed one. The change is made just from the
    // opposite frame, so repeated drags do not rewrite the label, and a button parked on another
    // frame is left alone.
    if (!button || button->get_current_frame() != (pressed ? 0 : 1))
        return;
    button->goto_frame(pressed ? 1 : 0);
    if (!label || !menu)
        return;
    // The label's current text is read back and set again, because the colour is applied together
    // with the text.
    fplayer::as_value text;
    label->get_member("text", &text);
    menu->SetSWFText(label, text.to_string(), pressed ? ButtonUnit::s_clr_pressed : ButtonUnit::s_clr_normal);
}

void ButtonUnitEX::SetBtnState(int next, int controller)
{
    switch (next) {
    case STATE_HIGHLIGHTED:
        // Highlighting takes ownership just from a resting, unowned button, so a second controller
        // sliding over does not steal it.
        if (state == STATE_NORMAL && owner == -1)
            owner = controller;
        Look(true);
        break;
    case STATE_PRESSED:
        // A press takes over a highlighted button, but a repeated press keeps the first owner.
        if (state != STATE_PRESSED || owner == -1)
            owner = controller;
        Look(true);
        break;
    case STATE_NORMAL:
        owner = -1;
        Look(false);
        break;
    default:
        break;
    }
    state = next;
}

ButtonUnitEX& ButtonUnitGroupEX::Insert(fplayer::character* hit, fplayer::character* button,
                                        fplayer::character* label, BaseMenu* menu)
{
    ButtonUnitEX& unit = m_units[hit];
    // Replacing an entry starts from defaults, which drops its old animator, state and press mark.
    // The returned reference stays valid while other entries are added, as map nodes do not move.
    unit = ButtonUnitEX();
    unit.button = button;
    unit.label = label;
    unit.menu = menu;
    return unit;
}

ButtonUnitEX* ButtonUnitGroupEX::Get(const fplayer::character* hit)
{
    auto it = m_units.find(hit);
    return it == m_units.end() ? nullptr : &it->second;
}

bool ButtonUnitGroupEX::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor&)
{
    ButtonUnitEX* unit = Get(ch);
    if (!unit)
        return false;
    unit->pressedHere = true;
    unit->SetBtnState(ButtonUnitEX::STATE_PRESSED, controller);
    return true;
}

bool ButtonUnitGroupEX::onDragged(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    ButtonUnitEX* touched = Get(ch);
    if (touched && CursorOutside(touched->button, cursor))
        touched->SetBtnState(ButtonUnitEX::STATE_NORMAL, -1);
    bool over = false;
    for (auto& entry : m_units) {
        ButtonUnitEX& unit = entry.second;
        if (!CursorOutside(unit.button, cursor)) {
            // pressedHere outlives leaving the button, so sliding back onto the starting button
            // gives PRESSED again, while the others become HIGHLIGHTED.
            unit.SetBtnState(unit.pressedHere ? ButtonUnitEX::STATE_PRESSED : ButtonUnitEX::STATE_HIGHLIGHTED, controller);
            over = true;
        } else {
            unit.SetBtnState(ButtonUnitEX::STATE_NORMAL, controller);
        }
    }
    return over;
}

fplayer::character* ButtonUnitGroupEX::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ButtonUnitEX* touched = Get(ch)) {
        // A release with the touch still on its starting button yields null and leaves the state
        // as it is. The search below goes on when the finger has left that button: pressed on A
        // and dragged to B, A is NORMAL and B is returned.
        if (touched->state != ButtonUnitEX::STATE_NORMAL || !touched->pressedHere)
            return nullptr;
        touched->pressedHere = false;
    }
    for (auto& entry : m_units) {
        ButtonUnitEX& unit = entry.second;
        if (unit.state == ButtonUnitEX::STATE_HIGHLIGHTED) {
            unit.SetBtnState(ButtonUnitEX::STATE_NORMAL, -1);
            return unit.button;
        }
    }
    return nullptr;
}

void ButtonUnitGroupEX::ResetBtnEXState()
{
    for (auto& entry : m_units) {
        entry.second.SetBtnState(ButtonUnitEX::STATE_NORMAL, -1);
        entry.second.pressedHere = false;
    }
}
