/*
 * Parses button tags into shared button definitions and runs the placed buttons built from them.
 * The loaders read tag 7 or 34 into a new definition and add tag 17 sounds to one already
 * registered. Each instance builds one child character per record, and its mouse state picks which
 * of them are advanced, drawn and measured. Events arrive through on_event, which changes that
 * state, plays the matching sound and runs matching actions on the parent sprite. Hit tests use
 * the definition's records instead of the children, so the active area does not depend on the
 * mouse state.
 */
#include "fplayer/src/fplayer/button.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/stream.h"

#include <cfloat>

namespace fplayer {

namespace {

// Button key codes 1 to 18 and the key codes they stand for; 0 never matches.
const int s_button_key_codes[19] = {0, 37, 39, 36, 35, 45, 46, 0, 8, 0, 0, 0, 0, 13, 38, 40, 33, 34, 9};

// Codes 1 to 7 double as row numbers in s_transitions, so these values and the row order there
// must change together.
enum { EVENT_PRESS = 1, EVENT_RELEASE = 2, EVENT_RELEASE_OUTSIDE = 3, EVENT_ROLL_OVER = 4, EVENT_ROLL_OUT = 5,
       EVENT_DRAG_OVER = 6, EVENT_DRAG_OUT = 7, EVENT_KEY_PRESS = 8 };

// The condition bit of a pointer event, and the mouse state it leaves.
struct pointer_transition {
    int m_condition;
    int m_state;
};
// Row 0 is filler because event codes start at 1. EVENT_ROLL_OVER, 4, picks the IDLE_TO_OVER_UP
// bit and leaves the button in OVER.
const pointer_transition s_transitions[8] = {
    {0, 0},
    {button_action::OVER_UP_TO_OVER_DOWN, button_character_instance::DOWN},
    {button_action::OVER_DOWN_TO_OVER_UP, button_character_instance::OVER},
    {button_action::OUT_DOWN_TO_IDLE, button_character_instance::UP},
    {button_action::IDLE_TO_OVER_UP, button_character_instance::OVER},
    {button_action::OVER_UP_TO_IDLE, button_character_instance::UP},
    {button_action::OUT_DOWN_TO_OVER_DOWN, button_character_instance::DOWN},
    {button_action::OVER_DOWN_TO_OUT_DOWN, button_character_instance::OVER},
};

// The class test guards the static_cast. The result is null without a parent, without a definition
// or for another class of definition, so callers must check it.
movie_definition_sub* movie_of(character* parent)
{
    movie_definition* m = parent ? parent->get_movie_definition() : nullptr;
    return m && m->is(9) ? static_cast<movie_definition_sub*>(m) : nullptr;
}

// Grows the first rectangle to cover the second. The first must already hold a real box or start
// inverted, with minima above maxima, so that the first join replaces it.
void join(rect* into, const rect& r)
{
    into->m_x_min = r.m_x_min < into->m_x_min ? r.m_x_min : into->m_x_min;
    into->m_x_max = r.m_x_max > into->m_x_max ? r.m_x_max : into->m_x_max;
    into->m_y_min = r.m_y_min < into->m_y_min ? r.m_y_min : into->m_y_min;
    into->m_y_max = r.m_y_max > into->m_y_max ? r.m_y_max : into->m_y_max;
}

} // namespace

// A zero flag byte ends the list, and a stream error ends it too, so the caller's loop stops on
// truncated data. The fields must be read in this order because the record carries no length to
// resynchronise by.
bool button_record::read(stream* in, int tag_type, movie_definition_sub*)
{
    const uint8_t flags = in->read_u8();
    if (flags == 0 || in->has_error())
        return false;
    m_has_blend = (flags & 0x20) != 0;
    m_has_filters = (flags & 0x10) != 0;
    m_in_hit = (flags & 0x08) != 0;
    m_in_down = (flags & 0x04) != 0;
    m_in_over = (flags & 0x02) != 0;
    m_in_up = (flags & 0x01) != 0;
    m_id = in->read_u16();
    m_depth = in->read_u16();
    m_matrix.read(in);
    // Only tag 34 records carry a colour transform, filters and a blend mode. For tag 7 these
    // members keep their defaults, whatever the flag bits say.
    if (tag_type == 34) {
        m_cxform.read_rgba(in);
        if (m_has_filters)
            read_filter_list(in, m_effect);
        if (m_has_blend)
            m_blend = in->read_u8();
    }
    return !in->has_error();
}

// The key sits in the top seven bits of the 16-bit condition word. Codes from 32 up are returned
// as they are, 1 to 18 go through the table, and 19 to 31 give 0. For example 0x1C00 >> 9 is 14,
// which maps to 38, while 0x8200 >> 9 is 65 and stays 65.
int button_action::get_key_code() const
{
    const int code = (m_conditions >> 9) & 0x7F;
    if (code >= 32)
        return code;
    return code < 19 ? s_button_key_codes[code] : 0;
}

void button_character_definition::sound_info::read(stream* in)
{
    // These two bits are dropped, but they must be consumed: with the six flags below they make up
    // one whole byte.
    in->read_uint(2);
    m_stop_playback = in->read_bool();
    m_no_multiple = in->read_bool();
    m_has_envelope = in->read_bool();
    m_has_loops = in->read_bool();
    m_has_out_point = in->read_bool();
    m_has_in_point = in->read_bool();
    // The optional fields follow in the reverse order of their flags: in point, out point, loop
    // count, envelope.
    if (m_has_in_point)
        m_in_point = in->read_u32();
    if (m_has_out_point)
        m_out_point = in->read_u32();
    if (m_has_loops)
        m_loop_count = in->read_u16();
    if (m_has_envelope) {
        const int count = in->read_u8();
        // A truncated tag can announce up to 255 envelopes, so the loop stops at the first stream
        // error and a half-read entry is not stored.
        for (int i = 0; i < count && !in->has_error(); i++) {
            sound_envelope e;
            e.m_mark44 = in->read_u32();
            e.m_level0 = in->read_u16();
            e.m_level1 = in->read_u16();
            if (!in->has_error())
                m_envelopes.push_back(e);
        }
    }
}

// Action buffers are plain pointers that copies of a button_action share, so they are released
// here once and not by button_action itself.
button_character_definition::~button_character_definition()
{
    for (int i = 0; i < m_button_actions.size(); i++)
        for (int k = 0; k < m_button_actions[i].m_actions.size(); k++)
            delete m_button_actions[i].m_actions[k];
    delete m_sound;
}

void button_character_definition::read(stream* in, int tag_type, movie_definition_sub* m)
{
    // Tag 17 touches only the sounds, leaving the records and actions read earlier from the
    // button's own tag as they are.
    if (tag_type == 17) {
        // A second sound tag for the same button replaces the first.
        delete m_sound;
        m_sound = new button_sound_def();
        for (button_sound_info& s : m_sound->m_button_sounds) {
            s.m_sound_id = in->read_u16();
            // An id of 0 means no sound for this transition, and then no style data follows it in
            // the stream.
            if (s.m_sound_id != 0 && !in->has_error()) {
                s.m_sam = m->get_sound_sample(s.m_sound_id);
                s.m_sound_style.read(in);
            }
        }
        return;
    }
    int action_offset_position = 0, action_offset = 0;
    if (tag_type == 34) {
        m_menu = in->read_u8() != 0;
        // The offset counts from the position of the offset field itself, so that position has to
        // be taken before the field is read.
        action_offset_position = in->get_position();
        action_offset = in->read_u16();
    }
    for (;;) {
        button_record r;
        if (!r.read(in, tag_type, m))
            break;
        m_button_records.push_back(r);
    }
    if (tag_type == 7) {
        // Tag 7 has one action list and no condition word, so the list is bound to a release over
        // the button.
        button_action a;
        a.m_conditions = button_action::OVER_DOWN_TO_OVER_UP;
        a.m_actions.push_back(new action_buffer());
        a.m_actions[0]->read(in);
        m_button_actions.push_back(a);
        return;
    }
    // An offset of 0 means the tag holds no action blocks.
    if (action_offset == 0)
        return;
    const int end = in->get_tag_end_position();
    // With the offset field at 100 and an offset of 25, the first block starts at 125.
    int next = action_offset_position + action_offset;
    while (next < end && !in->has_error()) {
        in->set_position(next);
        const int size_position = in->get_position();
        const int size = in->read_u16();
        button_action a;
        a.m_conditions = in->read_u16();
        // Checked before the buffer is allocated, so leaving here has nothing to free.
        if (in->has_error())
            break;
        a.m_actions.push_back(new action_buffer());
        a.m_actions[0]->read(in);
        // The copy in the array takes over the buffer pointer; the local action has no destructor
        // that would free it.
        m_button_actions.push_back(a);
        if (size == 0)
            break;
        // The size counts from the size field, so a block at 125 with size 30 puts the next at
        // 155. A size of 0 has already ended the loop, so each pass moves forward and the end test
        // is reached.
        next = size_position + size;
    }
}

character* button_character_definition::create_character_instance(character* parent, int id)
{
    return new button_character_instance(get_player(), this, parent, id);
}

void define_button_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 7 || tag_type == 34);
    const int id = in->read_u16();
    smart_ptr<button_character_definition> def(new button_character_definition(m->get_player()));
    def->read(in, tag_type, m);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

void define_button_sound_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 17);
    const int id = in->read_u16();
    // The button's own tag must have been loaded first. The cast gives null for an unknown id as
    // well as for a character of another kind, and the tag is then skipped.
    button_character_definition* def = dynamic_cast<button_character_definition*>(m->get_character_def(id));
    if (def == nullptr) {
        log_error("define_button_sound_loader: character %d is not a button\n", id);
        return;
    }
    def->read(in, tag_type, m);
}

namespace {

// A button whose records hold itself, directly or through other buttons, would build forever.
bool builds_inside_itself(character* at, character_def* def)
{
    for (character* c = at; c != nullptr; c = c->get_parent())
        if (c->get_character_def() == def)
            return true;
    return false;
}

} // namespace

// Builds the children for all states at once, so a state change only selects among them. m_def is
// set in the initialiser list because the self-containment test below asks this object for its
// definition.
button_character_instance::button_character_instance(player* p, button_character_definition* def,
                                                     character* parent, int id)
    : character(p, parent, id, 1), m_def(def)
{
    movie_definition_sub* movie = movie_of(parent);
    for (int i = 0; i < def->m_button_records.size(); i++) {
        button_record& r = def->m_button_records[i];
        // The lookup result is stored in the shared definition, so later instances of the same
        // button reuse it. It stays null when no movie is found, and the next instance tries
        // again.
        if (r.m_def == nullptr && movie)
            r.m_def = movie->get_character_def(r.m_id);
        smart_ptr<character> ch;
        if (r.m_def && builds_inside_itself(this, r.m_def)) {
            log_error("button %d: record %d holds the button itself, skipped\n", def->get_id(), r.m_id);
        } else if (r.m_def) {
            ch = r.m_def->create_character_instance(this, id);
            ch->store_matrix(r.m_matrix);
            ch->store_cxform(r.m_cxform);
        }
        // A null is pushed for a record that could not be built. This keeps the array parallel to
        // m_button_records, which the other methods index with the same i.
        m_record_character.push_back(ch);
    }
}

bool button_character_instance::in_current_state(const button_record& r) const
{
    return (r.m_in_up && m_mouse_state == UP) || (r.m_in_down && m_mouse_state == DOWN) ||
           (r.m_in_over && m_mouse_state == OVER);
}

void button_character_instance::advance(float delta)
{
    // The drag may store a new matrix, so it runs before the world matrix is brought up to date on
    // the next line.
    do_mouse_drag();
    get_world_matrix();
    for (int i = 0; i < m_record_character.size(); i++) {
        character* ch = m_record_character[i].get_ptr();
        if (ch == nullptr)
            continue;
        if (in_current_state(m_def->m_button_records[i]))
            ch->advance(delta);
        else
            ch->this_alive();
    }
}

// The base class marks its own references first; the record characters are held only in this
// class's array and must be added here.
void button_character_instance::mark_refs(gc_pending& pending)
{
    character::mark_refs(pending);
    for (int i = 0; i < m_record_character.size(); i++)
        if (character* ch = m_record_character[i].get_ptr())
            pending.push_back(ch);
}

void button_character_instance::execute_frame_tags(int frame, bool state_only)
{
    for (int i = 0; i < m_record_character.size(); i++)
        if (character* ch = m_record_character[i].get_ptr())
            ch->execute_frame_tags(frame, state_only);
}

void button_character_instance::display()
{
    if (!m_visible)
        return;
    // Records are drawn in the order they were read from the tag; m_depth is not consulted, so
    // later records cover earlier ones.
    for (int i = 0; i < m_record_character.size(); i++) {
        character* ch = m_record_character[i].get_ptr();
        if (ch && in_current_state(m_def->m_button_records[i]))
            ch->display();
    }
    if (m_custom && m_custom->m_display_callback)
        do_display_callback();
}

// The point is in the parent's space. It is taken into the button's space, then into each hit
// record's space, and tested against that record's definition. The button itself is returned,
// never a child.
character* button_character_instance::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
        return nullptr;
    const point p = to_local(x, y);
    for (int i = 0; i < m_def->m_button_records.size(); i++) {
        const button_record& r = m_def->m_button_records[i];
        if (r.m_id < 0 || !r.m_in_hit || r.m_def == nullptr)
            continue;
        matrix inverse;
        inverse.set_inverse(r.m_matrix);
        point local;
        inverse.transform(&local, p);
        if (r.m_def->point_test_local(local.m_x, local.m_y))
            return this;
    }
    return nullptr;
}

// Joins the boxes of the current state's children, each already in the button's space, after
// moving them into the parent's space. Without records the caller's rectangle is left untouched.
// If no child matches, the box stays inverted, and get_width and get_height turn that into 0.
void button_character_instance::get_bound(rect* bound)
{
    if (m_def->m_button_records.size() == 0)
        return;
    *bound = rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (int i = 0; i < m_record_character.size(); i++) {
        character* ch = m_record_character[i].get_ptr();
        if (ch == nullptr || !in_current_state(m_def->m_button_records[i]))
            continue;
        rect r;
        ch->get_bound(&r);
        m_matrix->transform(&r);
        join(bound, r);
    }
}

// Tests the seven bits that get_key_code shifts down; the lower condition bits concern the
// pointer.
bool button_character_instance::has_keypress_event()
{
    for (int i = 0; i < m_def->m_button_actions.size(); i++)
        if ((m_def->m_button_actions[i].m_conditions & 0xFE00) != 0)
            return true;
    return false;
}

void button_character_instance::play_sound(int event_code)
{
    sound_handler* h = get_sound_handler();
    if (h == nullptr || m_def->m_sound == nullptr)
        return;
    // Entries in order: roll out, roll over, press, release.
    const int entry = event_code == EVENT_PRESS      ? 2
                      : event_code == EVENT_RELEASE  ? 3
                      : event_code == EVENT_ROLL_OVER ? 1
                      : event_code == EVENT_ROLL_OUT ? 0
                                                     : -1;
    // Releasing outside and dragging in or out have no sound entry.
    if (entry < 0)
        return;
    const button_character_definition::button_sound_info& s = m_def->m_sound->m_button_sounds[entry];
    if (s.m_sound_id == 0 || s.m_sam == nullptr)
        return;
    if (s.m_sound_style.m_stop_playback)
        h->sound_stop(s.m_sam->m_sound_handler_id);
    else
        h->sound_play(s.m_sam->m_sound_handler_id, s.m_sound_style.m_loop_count);
}

bool button_character_instance::on_event(const event_id& id)
{
    character* parent_ch = get_parent();
    // Actions run on the parent clip, so a button whose parent is not a sprite handles no events.
    // The test also guards the cast below.
    if (parent_ch == nullptr || !parent_ch->is(2))
        return false;
    // Actions can remove the button or its parent from the movie. These three references keep the
    // objects alive until the loops are done.
    smart_ptr<button_character_instance> hold(this);
    smart_ptr<sprite_instance> parent(static_cast<sprite_instance*>(parent_ch));
    smart_ptr<button_character_definition> def(m_def);
    bool ran = false;
    if (id.m_code == EVENT_KEY_PRESS) {
        for (int i = 0; i < def->m_button_actions.size(); i++) {
            const button_action& a = def->m_button_actions[i];
            const int key = a.get_key_code();
            // Key 0 marks an action without a usable key, so it must not match an event whose code
            // is 0. Key presses leave the mouse state alone.
            if (key != 0 && key == id.m_key_code) {
                parent->do_actions(a.m_actions);
                ran = true;
            }
        }
        return ran;
    }
    if (id.m_code < EVENT_PRESS || id.m_code > EVENT_DRAG_OUT)
        return false;
    const pointer_transition& t = s_transitions[id.m_code];
    // The new state is set before the sound and the actions, so scripts run with the button
    // already in it.
    m_mouse_state = t.m_state;
    play_sound(id.m_code);
    for (int i = 0; i < def->m_button_actions.size(); i++) {
        const button_action& a = def->m_button_actions[i];
        // One action can carry several condition bits, and every action sharing the event's bit
        // runs, in tag order.
        if (a.m_conditions & t.m_condition) {
            parent->do_actions(a.m_actions);
            ran = true;
        }
    }
    return ran;
}

} // namespace fplayer
