/*
 * Turns the place, remove and background colour tags of a movie stream into execute tags that
 * change a character's display list on playback. Each loader reads one tag and hands the finished
 * object to the movie definition, whose player later runs execute to apply it or
 * execute_state_reverse to step back over it. A place tag is first parsed into a temporary
 * place_parts, then packed into a single block sized for the parts it carries. The movie
 * definition holds the latest matrix and colour transform of each depth, and a new record picks
 * these up as its previous ones, so tags have to be loaded in stream order.
 */
#include "fplayer/src/fplayer/display_tags.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

#include <new>

namespace fplayer {

namespace {

// What a place tag carries before the record is laid out.
struct place_parts {
    // These flags decide which parts get room in the record.
    bool has_matrix = false, has_cxform = false, has_name = false, has_effect = false;
    matrix mx;
    cxform cx;
    ut_string name;
    effect fx;
    array<swf_event*> events;
    int character_id = 0, depth = 0, ratio = 0, clip_depth = 0;
    int type = place_object_2::PLACE;
};

// Reads byte by byte and stops at a stream error, so a truncated tag ends the loop early.
void skip_bytes(stream* in, int n)
{
    for (int i = 0; i < n && !in->has_error(); i++)
        in->read_u8();
}

void read_place_object(stream* in, place_parts* p)
{
    p->character_id = in->read_u16();
    p->depth = in->read_u16();
    p->mx.read(in);
    p->has_matrix = true;
    // Set even when the tag has no colour transform: the record then holds the default one from
    // place_parts, and get_cxform is not null.
    p->has_cxform = true;
    // No flag announces the colour transform in this tag; bytes left before the tag end are the
    // only sign of it.
    if (in->get_position() < in->get_tag_end_position())
        p->cx.read_rgb(in);
}

// Event code of each clip-action flag bit, from bit 0.
const uint8_t EVENT_OF_BIT[] = {10, 12, 11, 15, 13, 14, 16, 17, 18, 9, 1, 2, 3, 4, 5, 6, 7, 8, 19};
// The one flag bit whose record has an extra key code byte after its length.
const int KEY_PRESS_BIT = 17;

// Before version 6 the flags are 16 bits wide, so bits 16 to 18, key press among them, cannot be
// set there.
uint32_t read_event_flags(stream* in, int version)
{
    return version >= 6 ? in->read_u32() : in->read_u16();
}

// Each record is flags, a length, a key code for key presses, then actions. Reading ends at zero
// flags, the tag end, a stream error or a length mismatch, and handlers collected before that stay
// in p.
void read_clip_actions(player* pl, stream* in, int version, place_parts* p)
{
    // Both values are read only to move past them; each record below brings its own flags.
    in->read_u16();
    read_event_flags(in, version);
    while (!in->has_error() && in->get_position() < in->get_tag_end_position()) {
        in->align();
        const uint32_t flags = read_event_flags(in, version);
        if (flags == 0)
            break;
        int length = (int)in->read_u32();
        uint8_t key_code = 0;
        if (flags & (1u << KEY_PRESS_BIT)) {
            key_code = in->read_u8();
            // The stored length counts the key code byte: a length of 21 leaves 20 bytes of
            // actions to compare with the buffer.
            length--;
        }
        action_buffer buf;
        buf.read(in);
        // The buffer finds its own end without being told the length. If the two disagree, the
        // start of the next record is unknown, so no further record is read.
        if (buf.get_length() != length) {
            log_error("swf_event::read(), event_length = %d, but read %d\n", length, buf.get_length());
            break;
        }
        if (flags > 0x80000)
            log_error("swf_event::read() -- unknown event type received, flags = 0x%x\n", flags);
        static const array<with_stack_entry> no_with;
        // One record can serve several events: flags of 0x3 make two handlers, with codes 10 and
        // 12, each with its own function over the same actions.
        for (int bit = 0; bit < (int)sizeof(EVENT_OF_BIT); bit++) {
            if (!(flags & (1u << bit)))
                continue;
            as_s_function* fn = new as_s_function(pl, &buf, 0, no_with);
            fn->set_length(buf.get_length());
            swf_event* ev = new swf_event;
            ev->m_event = event_id(EVENT_OF_BIT[bit]);
            if (bit == KEY_PRESS_BIT)
                ev->m_event.m_key_code = key_code;
            ev->m_method = as_value((as_object*)fn);
            p->events.push_back(ev);
        }
    }
}

// Reads the tags with flag bits, 26 and 70. Optional fields carry no markers of their own, so each
// must be consumed exactly when its flag is set and in this order, or all later fields are read
// from the wrong place.
void read_place_object_2(player* pl, stream* in, int tag_type, int version, place_parts* p)
{
    in->align();
    const bool has_actions = in->read_bool();
    const bool has_clip_depth = in->read_bool();
    p->has_name = in->read_bool();
    const bool has_ratio = in->read_bool();
    p->has_cxform = in->read_bool();
    p->has_matrix = in->read_bool();
    const bool has_char = in->read_bool();
    const bool move = in->read_bool();

    bool has_visible = false, has_background = false, has_image = false, has_class = false;
    bool has_cache = false, has_blend = false, has_filters = false;
    // Only tag 70 has this second set of flags; for tag 26 they stay false and the fields they
    // guard are not read.
    if (tag_type == 70) {
        in->read_uint(1);
        has_background = in->read_bool();
        has_visible = in->read_bool();
        has_image = in->read_bool();
        has_class = in->read_bool();
        has_cache = in->read_bool();
        has_blend = in->read_bool();
        has_filters = in->read_bool();
    }
    p->depth = in->read_u16();
    if (has_class || (has_image && has_char)) {
        ut_string class_name; // the class binding is not used by this player
        in->read_string(&class_name);
    }
    if (has_char)
        p->character_id = in->read_u16();
    if (p->has_matrix)
        p->mx.read(in);
    if (p->has_cxform)
        p->cx.read_rgba(in);
    if (has_ratio)
        p->ratio = in->read_u16();
    if (p->has_name)
        in->read_string(&p->name);
    if (has_clip_depth)
        p->clip_depth = in->read_u16();
    // Filters and blend mode share one effect part, so either flag alone gives the record an
    // effect.
    if (has_filters) {
        p->has_effect = true;
        read_filter_list(in, p->fx);
    }
    if (has_blend) {
        p->has_effect = true;
        p->fx.m_blend_mode = in->read_u8();
    }
    // The next three values are not kept, but their bytes, six when all are present, must be
    // passed to reach the clip actions.
    if (has_cache)
        skip_bytes(in, 1);
    if (has_visible)
        skip_bytes(in, 1);
    if (has_background)
        skip_bytes(in, 4);
    if (has_actions)
        read_clip_actions(pl, in, version, p);

    // A character with the move bit replaces, and the move bit alone moves. Without the move bit
    // the type stays PLACE.
    if (has_char && move)
        p->type = place_object_2::REPLACE;
    else if (move)
        p->type = place_object_2::MOVE;
}

// Lays out the optional parts after the header; returns each part's offset (0 = absent).
template <class T>
uint8_t reserve_part(bool present, size_t* cursor)
{
    // Zero can stand for absent because the cursor starts at the size of the record itself, so no
    // real part lies at offset 0.
    if (!present)
        return 0;
    *cursor = (*cursor + alignof(T) - 1) / alignof(T) * alignof(T);
    // The cursor is now rounded up to the part's alignment: with alignment 8, 52 becomes (52 + 7)
    // / 8 * 8 = 56.
    const size_t at = *cursor;
    *cursor += sizeof(T);
    return (uint8_t)at;
}

} // namespace

// The parts argument is the size of the whole block, record included, not an amount to add to
// size.
void* place_object_2::operator new(size_t size, size_t parts)
{
    return malloc_internal(size > parts ? size : parts);
}

// Frees the record and its parts together, as they share one block; the destructor has already
// ended the parts that need it.
void place_object_2::operator delete(void* block)
{
    free_internal(block, 0);
}

// Parsing comes before allocation because the block size is known only when all optional parts
// have been seen.
place_object_2* place_object_2::read(player* pl, stream* in, int tag_type, int version, movie_definition_sub* m)
{
    place_parts p;
    if (tag_type == 4)
        read_place_object(in, &p);
    else
        read_place_object_2(pl, in, tag_type, version, &p);

    size_t cursor = sizeof(place_object_2);
    const uint8_t mx_at = reserve_part<matrix>(p.has_matrix, &cursor);
    const uint8_t cx_at = reserve_part<cxform>(p.has_cxform, &cursor);
    const uint8_t name_at = reserve_part<ut_string>(p.has_name, &cursor);
    const uint8_t fx_at = reserve_part<effect>(p.has_effect, &cursor);
    const uint8_t events_at = reserve_part<array<swf_event*>>(p.events.size() > 0, &cursor);
    // The last part starts after the other three and their alignment padding.
    static_assert(sizeof(place_object_2) + sizeof(matrix) + sizeof(cxform) + sizeof(ut_string) + sizeof(effect) + 5 * alignof(effect) <
                      256,
                  "part offsets must fit a byte");

    // The room behind the record is raw memory until the placement news below build the parts in
    // it.
    place_object_2* t = new (cursor) place_object_2();
    t->m_matrix_offset = mx_at;
    t->m_cxform_offset = cx_at;
    t->m_name_offset = name_at;
    t->m_effect_offset = fx_at;
    t->m_clip_actions_offset = events_at;
    t->m_place_type = (uint8_t)p.type;
    t->m_ratio = (uint16_t)p.ratio;
    t->m_depth = (uint16_t)p.depth;
    t->m_character_id = (uint16_t)p.character_id;
    t->m_clip_depth = (uint16_t)p.clip_depth;
    t->m_tag_type = (uint16_t)tag_type;
    // Must be fetched before set_last_cxform and set_last_matrix run below; otherwise the previous
    // transform would be this record's own and reversing a move would change nothing.
    t->m_prev_cxform = m->get_last_cxform(p.depth);
    t->m_prev_matrix = m->get_last_matrix(p.depth);
    if (mx_at) {
        matrix* own = new (t->part<matrix>(mx_at)) matrix(p.mx);
        // The pointer handed over leads into this record's block, so it is valid only while the
        // record lives.
        m->set_last_matrix(p.depth, own);
    }
    if (cx_at) {
        cxform* own = new (t->part<cxform>(cx_at)) cxform(p.cx);
        m->set_last_cxform(p.depth, own);
    }
    if (name_at)
        new (t->part<ut_string>(name_at)) ut_string(p.name);
    // Copies the pointers, not the events: the record owns the events from here and its destructor
    // deletes them.
    if (events_at)
        new (t->part<array<swf_event*>>(events_at)) array<swf_event*>(p.events);
    if (fx_at) {
        effect* fx = new (t->part<effect>(fx_at)) effect();
        fx->m_blend_mode = p.fx.m_blend_mode;
        fx->m_filters = p.fx.m_filters;
    }
    return t;
}

// The parts are not members, so their destructors run only if called here. A null pointer means
// the tag had no such part.
place_object_2::~place_object_2()
{
    if (ut_string* name = part<ut_string>(m_name_offset))
        name->~ut_string();
    if (effect* fx = part<effect>(m_effect_offset))
        fx->~effect();
    if (array<swf_event*>* events = part<array<swf_event*>>(m_clip_actions_offset)) {
        for (int i = 0; i < events->size(); i++)
            delete (*events)[i];
        events->~array<swf_event*>();
    }
}

// Parts the tag lacks are passed on as null pointers, except the name, which becomes a shared
// empty string.
void place_object_2::execute(character* m)
{
    static const ut_string empty;
    const ut_string* name = get_name();
    switch (m_place_type) {
    case PLACE:
        m->add_display_object(m_character_id, name ? *name : empty, get_clip_actions(), m_depth, m_tag_type != 4, get_cxform(),
                              get_matrix(), get_effect(), get_ratio(), m_clip_depth);
        break;
    case MOVE:
        m->move_display_object(m_depth, get_cxform(), get_matrix(), get_effect(), get_ratio(), m_clip_depth);
        break;
    case REPLACE:
        m->replace_display_object(m_character_id, name ? *name : empty, m_depth, get_cxform(), get_matrix(),
                                  get_effect(), get_ratio(), m_clip_depth);
        break;
    }
}

// Undoes the tag: a placed character is removed, and a move goes back to the depth's earlier
// transforms, or to identity where there were none. A replace holds no trace of what it displaced,
// so the earlier tag that put it there is looked up and run again.
void place_object_2::execute_state_reverse(character* m, int frame)
{
    switch (m_place_type) {
    case PLACE:
        m->remove_display_object(m_depth, m_tag_type == 4 ? m_character_id : -1);
        break;
    case MOVE:
        m->move_display_object(m_depth, m_prev_cxform ? m_prev_cxform : &cxform::identity,
                               m_prev_matrix ? m_prev_matrix : &matrix::identity, get_effect(), get_ratio(),
                               m_clip_depth);
        break;
    case REPLACE: {
        execute_tag* t = m->find_previous_replace_or_add_tag(frame, m_depth, -1);
        if (t)
            t->execute_state(m);
        else
            log_error("reverse REPLACE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
        break;
    }
    }
}

// Packs depth above a 16-bit id. Depth 3 with character 7 gives 196615 for tag 4; the other tags
// use 0xFFFF as the id, giving 262143. A move introduces no character and returns -1.
int place_object_2::get_depth_id_of_replace_or_add_tag() const
{
    if (m_place_type == MOVE)
        return -1;
    const int id_part = m_tag_type == 4 ? m_character_id : 0xFFFF;
    return (m_depth << 16) | id_part;
}

// Only tag 5 stores an id, ahead of the depth; otherwise m_id keeps its -1.
void remove_object_2::read(stream* in, int tag_type)
{
    if (tag_type == 5)
        m_id = in->read_u16();
    m_depth = in->read_u16();
}

void remove_object_2::execute(character* m)
{
    m->remove_display_object(m_depth, m_id);
}

// Brings the character back by running the earlier place or replace tag for this depth and id
// again.
void remove_object_2::execute_state_reverse(character* m, int frame)
{
    execute_tag* t = m->find_previous_replace_or_add_tag(frame, m_depth, m_id);
    if (t)
        t->execute_state(m);
    else
        log_error("reverse REMOVE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
}

void set_background_color::execute(character* m)
{
    // The tag stores only red, green and blue, so alpha is taken from the character at each run.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    m_color.m_a = (uint8_t)(int)(m->get_background_alpha() * 255.0f + 0.5f);
    m->set_background_color(m_color);
}

void place_object_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 4 || tag_type == 26 || tag_type == 70);
    m->add_execute_tag(place_object_2::read(m->get_player(), in, tag_type, m->get_version(), m));
}

void remove_object_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 5 || tag_type == 28);
    remove_object_2* t = new remove_object_2();
    t->read(in, tag_type);
    m->add_execute_tag(t);
}

void set_background_color_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 9);
    set_background_color* t = new set_background_color();
    t->read(in);
    m->add_execute_tag(t);
}

// A null environment leaves the buffers unrun. Buffers that an action appends to the same list
// still run in this call.
void execute_actions(as_environment* env, const array<action_buffer*>& list)
{
    if (env == nullptr)
        return;
    for (int i = 0; i < list.size(); i++)
        list[i]->execute(env);
}

} // namespace fplayer
