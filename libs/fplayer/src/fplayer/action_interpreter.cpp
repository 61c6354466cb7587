/*
 * Runs the bytecode of an action buffer on a script environment. The execute loop reads a code,
 * works out where its record ends, sets s.next to that point and calls the handler a table gives
 * for the code; branches, throws and try blocks steer the run by changing s.next or s.pc. Handlers
 * take their operands from the environment's stack, where top(0) is the newest value, and push
 * their results there. Nested runs share one depth counter, one action budget and one pending
 * throw, which are set up or cleared only at the outermost run.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace fplayer {

namespace {

const int MAX_WITH_DEPTH = 8;
// Nested runs (functions, handlers, frame calls) and the actions of an outermost run with all it
// calls are bounded, so a recursive or endless script ends with a logged error instead of a stack
// overflow or a hang. One budget for the whole nest: an endless function called from an endless
// loop would otherwise multiply the two bounds.
const int MAX_RUN_DEPTH = 64;
const int DEFAULT_ACTIONS_PER_RUN = 2000000;
int s_actions_per_run = DEFAULT_ACTIONS_PER_RUN;

// Little-endian and signed, since branch offsets can point backwards: the bytes FE FF give 0xFFFE,
// which the cast turns into -2.
int read_s16(const unsigned char* p) { return (int16_t)(p[0] | (p[1] << 8)); }

// The values index the rows of ORDER in primitive_of, so the two must change together.
enum primitive_hint { PREFER_NUMBER, PREFER_TEXT };

// An object meeting a number or a text turns into what its script valueOf or toString returns;
// objects without such script methods keep their own conversions.
as_value primitive_of(run_state& s, const as_value& v, primitive_hint hint)
{
    // A null value also has the type OBJECT, but its object pointer is null, so it comes back
    // unchanged like any number or text.
    as_object* o = v.get_type() == as_value::OBJECT ? v.to_object() : nullptr;
    if (o == nullptr)
        return v;
    static const char* const ORDER[2][2] = {{"valueOf", "toString"}, {"toString", "valueOf"}};
    for (const char* name : ORDER[hint]) {
        as_value f;
        // A member that is missing, or whose value is not an object passing the is(6) test, is
        // passed over and the other name gets its turn.
        if (!o->get_member(ut_stringi(name), &f) || f.to_object() == nullptr || !f.to_object()->is(6))
            continue;
        const as_value r = call_method(f, s.env, v, 0, s.env->get_top_index(), name);
        // A result that is itself a non-null object does not count as a primitive, so the loop
        // tries the second method. A null result is accepted.
        if (r.get_type() != as_value::OBJECT || r.is_null())
            return r;
    }
    // With no usable script method the object itself comes back, so callers must be ready for an
    // object and apply its own conversion, as number_of does with to_number.
    return v;
}

// Undefined and null are left out on purpose for loosely_equal: an object compared with either of
// them is not converted and no script method runs.
bool is_plain_primitive(const as_value& v)
{
    return v.is_string() || v.get_type() == as_value::NUMBER || v.get_type() == as_value::BOOLEAN;
}

// Loose equality: an object compared with a number, a text or a boolean is compared through its
// primitive (a text for texts, a number otherwise).
bool loosely_equal(run_state& s, const as_value& y, const as_value& x)
{
    const bool y_object = y.get_type() == as_value::OBJECT && !y.is_null();
    const bool x_object = x.get_type() == as_value::OBJECT && !x.is_null();
    // Conversion is needed only when exactly one side is a non-null object and the other is a
    // number, text or boolean. Two objects, two primitives, or an object against null or undefined
    // go straight to the plain comparison.
    if (y_object == x_object || !(is_plain_primitive(y) || is_plain_primitive(x)))
        return y == x;
    const as_value& object = y_object ? y : x;
    const as_value& other = y_object ? x : y;
    as_value p = primitive_of(s, object, PREFER_NUMBER);
    // Still an object here means that its script methods gave no primitive, so the built-in
    // conversion is chosen by the type of the other side.
    if (p.get_type() == as_value::OBJECT && !p.is_null()) {
        ut_string text;
        p = other.is_string() ? as_value(ut_string(object.to_string(text))) : as_value(object.to_number());
    }
    return p == other;
}

// May run a script valueOf or toString, so the order of calls to it is visible to scripts.
double number_of(run_state& s, const as_value& v) { return primitive_of(s, v, PREFER_NUMBER).to_number(); }

// a < b on primitives: two texts compare by their bytes, anything else as numbers (NaN is false).
bool primitives_less(const as_value& a, const as_value& b)
{
    // The texts "10" and "9" compare as bytes, so "10" is less. If either side is a number, as
    // with 10 and "9", both become numbers and the result is false.
    if (a.is_string() && b.is_string())
        return std::strcmp(string_operand(a), string_operand(b)) < 0;
    return a.to_number() < b.to_number();
}

// Binary operators on y (pushed first, the left operand) and x (the right one). Each case hands
// its result to s.binary. A code routed here from the action table needs a case of its own, or its
// operands stay on the stack with no result.
void do_arithmetic(run_state& s, int code)
{
    as_environment* env = s.env;
    env->ensure_depth(2);
    // Copies and not references, because the conversions below can run script on this same
    // environment and its stack.
    const as_value y = s.top(1);
    const as_value x = s.top(0);
    double xn, yn;
    switch (code) {
    // This addition is numeric even for texts: "1" and "2" give 3. Code 0x47 is the one that can
    // join them.
    case 0x0A: yn = number_of(s, y); xn = number_of(s, x); s.binary(yn + xn); break;
    // The left operand is converted in a statement of its own, because C++ does not fix which side
    // of a minus sign is evaluated first and script methods could show the difference.
    case 0x0B: yn = number_of(s, y); s.binary(yn - number_of(s, x)); break;
    case 0x0C: yn = number_of(s, y); s.binary(yn * number_of(s, x)); break;
    case 0x0D: yn = number_of(s, y); s.binary(yn / number_of(s, x)); break;
    case 0x0E: case 0x49: s.binary(loosely_equal(s, y, x)); break;
    case 0x66: s.binary(y.strictly_equals(x)); break;
    case 0x0F: yn = number_of(s, y); s.binary(yn < number_of(s, x)); break;
    case 0x10: s.binary(y.to_bool() && x.to_bool()); break;
    case 0x11: s.binary(y.to_bool() || x.to_bool()); break;
    case 0x3F: {
        // The right operand is converted first here, unlike in the other arithmetic cases.
        xn = number_of(s, x);
        yn = number_of(s, y);
        // A zero divisor gives undefined. Otherwise fmod keeps the sign of the left operand, so -7
        // and 3 give -1.
        s.binary(xn == 0 ? as_value() : as_value(std::fmod(yn, xn)));
        break;
    }
    case 0x47: {
        // Whether to join or to add is decided after both sides are primitives, so an object whose
        // valueOf returns a text is joined. "1" and 2 give "12", while 1 and 2 give 3.
        const as_value py = primitive_of(s, y, PREFER_NUMBER);
        const as_value px = primitive_of(s, x, PREFER_NUMBER);
        if (py.is_string() || px.is_string()) {
            ut_string joined = string_of(py);
            joined += string_of(px).c_str();
            s.binary(as_value(joined));
        } else {
            xn = px.to_number();
            s.binary(py.to_number() + xn);
        }
        break;
    }
    case 0x48: case 0x67: {
        // The left operand turns into a primitive first, as scripts see from their valueOf calls.
        const as_value py = primitive_of(s, y, PREFER_NUMBER);
        const as_value px = primitive_of(s, x, PREFER_NUMBER);
        // Greater-than is less-than with the operands swapped. The swap comes after both
        // conversions, so the left operand is still converted first for either code.
        s.binary(code == 0x48 ? primitives_less(py, px) : primitives_less(px, py));
        break;
    }
    }
}

void do_bitwise(run_state& s, int code)
{
    s.env->ensure_depth(2);
    const int32_t y = to_int32_wrapped(s.top(1).to_number());
    const int32_t x = to_int32_wrapped(s.top(0).to_number());
    // Only the low five bits of the count are used, so a shift by 33 shifts by 1. This also keeps
    // the C++ shifts below the operand's width of 32, beyond which they are undefined.
    const int shift = x & 31;
    int32_t r = 0;
    switch (code) {
    case 0x60: r = y & x; break;
    case 0x61: r = y | x; break;
    case 0x62: r = y ^ x; break;
    // Shifted as unsigned, so that bits moving into or past the sign bit do not make a signed
    // overflow.
    case 0x63: r = (int32_t)((uint32_t)y << shift); break;
    case 0x64: r = y >> shift; break;
    case 0x65: r = (int32_t)((uint32_t)y >> shift); break;
    }
    s.binary((double)r);
}

void do_string_compare(run_state& s, int code)
{
    s.env->ensure_depth(2);
    const as_value& y = s.top(1);
    const as_value& x = s.top(0);
    const char* a = string_operand(y);
    const char* b = string_operand(x);
    switch (code) {
    case 0x13: {
        // Two values that share one string object are equal without looking at the bytes.
        // Otherwise the lengths must match before memcmp runs, which keeps it inside both texts
        // and lets zero bytes count; the strcmp cases below stop at the first zero.
        const bool same = (y.is_string() && x.is_string() && y.get_ut_string() == x.get_ut_string()) ||
                          (string_operand_length(y) == string_operand_length(x) &&
                           std::memcmp(a, b, string_operand_length(y)) == 0);
        s.binary(same);
        break;
    }
    case 0x29: s.binary(std::strcmp(a, b) < 0); break;
    case 0x68: s.binary(std::strcmp(a, b) > 0); break;
    case 0x21: {
        ut_string joined(a);
        joined += b;
        s.binary(as_value(joined));
        break;
    }
    }
}

// Stack from the top: count, one-based index, text. Positions are bytes. For "abcdef" with index 2
// and count 3, start is 1, the rest of the text is "bcdef", and cutting it to 3 gives "bcd".
void do_string_extract(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(3);
    int count = to_int(s.top(0));
    const int index = to_int(s.top(1));
    const char* text = string_operand(s.top(2));
    const int length = string_operand_length(s.top(2));
    // Wide, so that an index of INT_MIN from the stack cannot overflow.
    const int64_t from = (int64_t)index - 1;
    // An index of 0 or less starts at the first byte, and one past the end starts at the
    // terminator, so text + start stays within the text and its terminating zero.
    const int start = from < 0 ? 0 : (from > length ? length : (int)from);
    // Compared against what is left, with no start + count sum that a huge count could overflow.
    if (count > length - start)
        count = length - start;
    // The part must be built before the drop, because text points into a value that is still on
    // the stack.
    ut_string part(text + start);
    part.resize(count > 0 ? count : 0);
    env->drop(3);
    env->push(as_value(part));
}

// Rewrites the top value in place through a reference, so the stack depth stays the same whatever
// the code.
void do_unary(run_state& s, int code)
{
    s.env->ensure_depth(1);
    as_value& v = s.top(0);
    switch (code) {
    case 0x12: v = as_value(!v.to_bool()); break;
    case 0x50: v = as_value(v.to_number() + 1); break;
    case 0x51: v = as_value(v.to_number() - 1); break;
    case 0x18: v = as_value((double)to_int(std::floor(v.to_number()))); break;
    case 0x4A: v = as_value(v.to_number()); break;
    case 0x4B: v = as_value(string_of(v)); break;
    case 0x14: v = as_value(v.is_string() ? v.get_ut_string()->utf8_length() : 0); break;
    case 0x32: {
        const ut_string text = string_of(v);
        v = as_value((double)(int8_t)text.c_str()[0]);
        break;
    }
    case 0x33: {
        // Keeps the low eight bits: 321 is 256 + 65 and gives "A". A value whose low byte is 0
        // gives an empty text.
        const char c[2] = {(char)(to_int(v) & 0xFF), 0};
        v = as_value(c);
        break;
    }
    case 0x30: {
        int max = to_int(v);
        // At least 1, so the modulo below cannot divide by zero. A limit of 5 gives 0 to 4, and a
        // limit of 0 or less gives 0.
        max = max < 1 ? 1 : max;
        v = as_value((double)(ut_random::next_random() % (uint32_t)max));
        break;
    }
    }
}

void do_timeline(run_state& s, int code)
{
    character* t = s.target();
    if (t == nullptr)
        return;
    switch (code) {
    case 0x04: t->goto_frame(t->get_current_frame() + 1); break;
    case 0x05: t->goto_frame(t->get_current_frame() - 1); break;
    case 0x06: t->set_play_state(character::PLAY); break;
    case 0x07: t->set_play_state(character::STOP); break;
    }
}

void do_stack(run_state& s, int code)
{
    as_environment* env = s.env;
    switch (code) {
    case 0x17:
        // A pop on an empty stack does nothing; there is no ensure_depth, as it would only add a
        // value to drop again.
        if (env->get_stack_size() > 0)
            env->drop(1);
        break;
    case 0x4C:
        env->ensure_depth(1);
        // The temporary copy matters: push must not be handed a reference into the very stack it
        // may be growing.
        env->push(as_value(s.top(0)));
        break;
    case 0x4D: {
        env->ensure_depth(2);
        as_value a = s.top(0);
        s.top(0) = s.top(1);
        s.top(1) = a;
        break;
    }
    }
}

void do_variables(run_state& s, int code)
{
    as_environment* env = s.env;
    switch (code) {
    case 0x1C: {
        env->ensure_depth(1);
        // The name is copied out first, since the next line overwrites the stack value its
        // characters come from.
        const ut_string name(string_operand(s.top(0)));
        s.top(0) = env->get_variable(name, s.with_stack);
        break;
    }
    case 0x1D: {
        env->ensure_depth(2);
        const ut_string name(string_operand(s.top(1)));
        env->set_variable(name, s.top(0), s.with_stack);
        env->drop(2);
        break;
    }
    case 0x20:
        env->ensure_depth(1);
        env->set_target(as_value(s.top(0)), s.entry_target);
        env->drop(1);
        break;
    }
}

void do_clip_properties(run_state& s, int code)
{
    as_environment* env = s.env;
    switch (code) {
    case 0x22: {
        env->ensure_depth(2);
        character* t = s.character_target(s.top(1));
        // The result replaces the target, and dropping the property number above it leaves just
        // the result. A target that does not resolve gives undefined.
        s.top(1) = t ? get_property(t, to_int(s.top(0))) : as_value();
        env->drop(1);
        break;
    }
    case 0x23: {
        env->ensure_depth(3);
        // The operands are dropped whether or not the target resolves, so a bad target cannot
        // shift the stack for later actions.
        if (character* t = s.character_target(s.top(2)))
            set_property(t, to_int(s.top(1)), s.top(0));
        env->drop(3);
        break;
    }
    case 0x25: {
        env->ensure_depth(1);
        character* t = s.character_target(s.top(0));
        character* parent = t ? t->get_parent() : nullptr;
        // The clip is removed through its parent, so one without a parent, or whose parent fails
        // the is(2) test, stays where it is.
        if (parent && parent->is(2))
            parent->remove_display_object(t);
        env->drop(1);
        break;
    }
    }
}

// Call: runs the actions of the frame that top0 names, without going there.
// A frame may name its clip first ("/clip:5", "clip:label"); an object names it by its toString.
void do_call_frame(run_state& s, int)
{
    s.env->ensure_depth(1);
    as_value frame = s.top(0);
    s.env->drop(1);
    character* t = s.target();
    if (frame.get_type() == as_value::OBJECT)
        frame = as_value(string_of(primitive_of(s, frame, PREFER_TEXT)));
    ut_string path, name;
    if (frame.is_string() && std::strchr(frame.to_string(), ':') &&
        as_environment::parse_path(ut_string(frame.to_string()), &path, &name)) {
        // When the path names no character, t becomes null and nothing runs; the call does not
        // fall back to the current target.
        t = s.character_target(as_value(path));
        frame = as_value(name);
    }
    if (t && t->is(2))
        static_cast<sprite_instance*>(t)->call_frame_actions(frame);
}

// Code 0x28 ends a drag and uses no operands. Starting one takes, from the top: the target, the
// lock-center flag and the constrain flag; a true constrain flag means bottom, right, top and left
// lie beneath.
void do_drag(run_state& s, int code)
{
    as_environment* env = s.env;
    character* t = s.target();
    if (code == 0x28) {
        if (character* r = t ? t->get_root_movie() : nullptr)
            r->stop_drag();
        return;
    }
    env->ensure_depth(3);
    character::drag_state st;
    st.m_character = s.character_target(s.top(0));
    if (st.m_character == nullptr)
        log_error("error: start_drag of invalid target '%s'.\n", string_of(s.top(0)).c_str());
    st.m_lock_center = s.top(1).to_bool();
    st.m_constrained = s.top(2).to_bool();
    if (st.m_constrained) {
        // The deeper four values belong to this action only when the constrain flag is set, so
        // they are neither required nor dropped otherwise. With it the two drops remove 4 + 3 = 7
        // values, without it 3.
        env->ensure_depth(7);
        st.m_left = (float)s.top(6).to_number();
        st.m_top = (float)s.top(5).to_number();
        st.m_right = (float)s.top(4).to_number();
        st.m_bottom = (float)s.top(3).to_number();
        env->drop(4);
    }
    env->drop(3);
    character* r = t ? t->get_root_movie() : nullptr;
    // An invalid target was logged above and gets this far only so that its operands leave the
    // stack; no drag starts, and one already running is not touched.
    if (r && st.m_character)
        r->set_drag_state(st);
}

void do_trace(run_state& s)
{
    s.env->ensure_depth(1);
    static const as_value s_undefined;
    as_global_trace(fn_call(&s.top(0), nullptr, s_undefined, s.env, 1, s.env->get_top_index(), "trace"));
    s.env->drop(1);
}

// CloneSprite: the source is a character value or the variable its name gives.
void clone_sprite(run_state& s)
{
    s.env->ensure_depth(3);
    as_value source = s.top(2);
    // A value that is not already an object passing the is(1) test is taken as a variable name and
    // looked up through the with stack.
    if (!(source.to_object() && source.to_object()->is(1))) {
        ut_string name;
        source = s.env->get_variable(source.to_string(name), s.with_stack);
    }
    as_object* o = source.to_object();
    if (o && o->is(2)) {
        ut_string name;
        // The new clip's name is top(1) and its depth is top(0).
        static_cast<sprite_instance*>(o)->clone_display_object(ut_string(s.top(1).to_string(name)), to_int(s.top(0)));
    }
    s.env->drop(3);
}

void do_string_extract_action(run_state& s, int) { do_string_extract(s); }
void do_trace_action(run_state& s, int) { do_trace(s); }
void do_clone_sprite(run_state& s, int) { clone_sprite(s); }

void do_get_time(run_state& s, int)
{
    player* p = s.env->get_player();
    const int64_t start = p ? p->get_start_time() : 0;
    s.env->push(as_value((double)(uint64_t)(ut_timer::get_ticks() - start)));
}

void do_return(run_state& s, int)
{
    s.env->ensure_depth(1);
    // The retval pointer may be null when the caller wants no value; the value is still taken off
    // the stack.
    if (s.retval)
        *s.retval = s.top(0);
    s.env->drop(1);
    // Ends the execute loop after this action but leaves s.ended false, so the entry target is put
    // back.
    s.finished = true;
}

void do_not_carried_out(run_state&, int code) { log_error("todo opcode: %02X\n", code); }

void do_stop_sounds(run_state&, int)
{
    if (sound_handler* sh = get_sound_handler())
        sh->sound_stop_all();
}

void push_table_string(run_state& s, const std::vector<ut_string*>& table, int index)
{
    if (index < 0 || (size_t)index >= table.size() || table[index] == nullptr) {
        log_error("error: dict_lookup(%d) is out of bounds!\n", index);
        // A placeholder keeps the number of pushed values right, so the actions that follow still
        // find their operands in place.
        s.env->push(as_value(0));
        return;
    }
    as_value v;
    v.set_shared_string(table[index], nullptr);
    s.env->push(v);
}

// The function2 form reads registers local to the call; other code sees the four global ones, 0 to
// 3. A register out of bounds is logged and undefined is pushed, so exactly one value is added in
// each case.
void push_register(run_state& s, int r)
{
    if (s.is_function2) {
        as_value* reg = s.local_register(r);
        if (reg == nullptr)
            log_error("push register[%d] -- register out of bounds!\n", r);
        s.env->push(reg ? *reg : as_value());
        return;
    }
    if (r >= 0 && r < 4) {
        s.env->push(as_value(s.env->global_register(r)));
        return;
    }
    log_error("push register[%d] -- register out of bounds!\n", r);
    s.env->push(as_value());
}

// A type 0 item: interned, then rewritten in place to type 10 so later runs index the table.
int push_string_item(run_state& s, int at, int end)
{
    // The const is cast away because the rewrite below changes the buffer's own bytes, which later
    // runs of this code will read.
    unsigned char* b = const_cast<unsigned char*>(s.buf.data());
    const void* zero = std::memchr(b + at + 1, 0, end - at - 1);
    if (zero == nullptr)
        return -1;
    const int len = (int)((const unsigned char*)zero - (b + at + 1));
    ut_string* interned = get_static_string((const char*)b + at + 1);
    // An empty text has only its type byte and terminator, with no room for a two-byte index, so
    // it is never rewritten.
    if (len == 0) {
        as_value v;
        v.set_shared_string(interned, nullptr);
        s.env->push(v);
        return at + 2;
    }
    std::vector<ut_string*>& table = s.buf.store()->string_table();
    const int index = (int)table.size();
    // The index must fit two bytes. Once the table holds 65536 entries, further texts stay type 0
    // and are interned again at each run.
    if (index <= 0xFFFF) {
        table.push_back(interned);
        // The item keeps its size: 0 'a' 'b' 0 becomes 10, low byte, high byte, 0. The index
        // covers text bytes, so the item's length must afterwards come from the table entry and no
        // longer from a search for the terminator.
        b[at] = 10;
        b[at + 1] = (unsigned char)(index & 0xFF);
        b[at + 2] = (unsigned char)(index >> 8);
    }
    as_value v;
    v.set_shared_string(interned, nullptr);
    s.env->push(v);
    return at + 1 + len + 1;
}

// Pushes one item at `at`; returns the position after it, or -1 when it runs past `end`.
int push_item(run_state& s, int at, int end)
{
    const unsigned char* b = s.buf.data();
    const int type = b[at];
    const unsigned char* v = b + at + 1;
    // Payload bytes by item type. The 0 for type 0 is not a size, as that text is measured in
    // push_string_item, and the 2 for type 10 covers the index alone.
    static const int SIZES[11] = {0, 4, 0, 0, 1, 1, 8, 4, 1, 2, 2};
    if (type <= 10 && type != 0 && at + 1 + SIZES[type] > end)
        return -1;
    switch (type) {
    case 0: return push_string_item(s, at, end);
    case 1: {
        float f;
        std::memcpy(&f, v, 4);
        s.env->push(as_value((double)f));
        return at + 5;
    }
    case 2: s.env->push(as_value((as_object*)nullptr)); return at + 1;
    case 3: s.env->push(as_value()); return at + 1;
    case 4: push_register(s, v[0]); return at + 2;
    case 5: s.env->push(as_value(v[0] != 0)); return at + 2;
    case 6: {
        // The record stores the high 32-bit half first, each half little-endian. For 1.0 the bytes
        // 00 00 F0 3F 00 00 00 00 become 00 00 00 00 00 00 F0 3F, which a little-endian host reads
        // as the double.
        const unsigned char swapped[8] = {v[4], v[5], v[6], v[7], v[0], v[1], v[2], v[3]};
        double d;
        std::memcpy(&d, swapped, 8);
        s.env->push(as_value(d));
        return at + 9;
    }
    // The top byte is widened to unsigned before its shift, since 0xFF << 24 does not fit a signed
    // int. FF FF FF FF gives -1.
    case 7: s.env->push(as_value((double)(int32_t)(v[0] | (v[1] << 8) | (v[2] << 16) | ((uint32_t)v[3] << 24)))); return at + 5;
    case 8: push_table_string(s, s.buf.store()->constant_pool(), v[0]); return at + 2;
    case 9: push_table_string(s, s.buf.store()->constant_pool(), v[0] | (v[1] << 8)); return at + 3;
    case 10: {
        const int index = v[0] | (v[1] << 8);
        const std::vector<ut_string*>& table = s.buf.store()->string_table();
        push_table_string(s, table, index);
        // The rewritten item still spans type byte, text and terminator, so the step is 1 + length
        // + 1: a two-letter text moves on by 4. Without a valid table entry that length is unknown
        // and the whole record must stop.
        if ((size_t)index < table.size() && table[index] && at + 1 + table[index]->length() + 1 <= end)
            return at + 1 + table[index]->length() + 1;
        return -1;
    }
    // An unknown type pushes nothing and only its type byte is skipped.
    default: return at + 1;
    }
}

void do_push(run_state& s, int)
{
    const int end = s.next;
    // The items start after the code byte and the two length bytes. Values pushed before a broken
    // item stay on the stack.
    int at = s.pc + 3;
    while (at >= 0 && at < end)
        at = push_item(s, at, end);
    if (at < 0)
        log_error("error: push item runs past its record\n");
}

void do_goto_frame2(run_state& s, int)
{
    s.env->ensure_depth(1);
    const bool play = s.data_length() >= 1 && s.data()[0] != 0;
    character* t = s.target();
    const as_value frame = s.top(0);
    s.env->drop(1);
    if (t == nullptr)
        return;
    bool moved = false;
    if (frame.is_string()) {
        // A text is tried as a label first and read as a number only if no such label exists, so a
        // frame labelled "5" wins over frame number 5.
        moved = t->goto_labeled_frame(frame.to_string());
        if (!moved) {
            const double n = as_value_string_to_number(frame.to_string());
            // The comma makes a numeric frame count as moved without asking goto_frame for a
            // result. NaN is ruled out first, as it names no frame.
            if (!std::isnan(n))
                moved = (t->goto_frame(to_int(n)), true);
        }
    } else if (frame.get_type() == as_value::NUMBER && !std::isnan(frame.to_number())) {
        moved = (t->goto_frame(to_int(frame.to_number())), true);
    }
    // If no frame was found, the clip keeps its play state as well as its position.
    if (moved)
        t->set_play_state(play ? character::PLAY : character::STOP);
}

void do_get_url(run_state& s, const char* url, const as_value& target)
{
    // The match is case-sensitive, and 10 is the length of the prefix: "FSCommand:quit" passes
    // "quit" to the callback with the target text as its argument. Without a callback the command
    // is dropped and never reaches load_file.
    if (std::strncmp(url, "FSCommand:", 10) == 0) {
        if (fscommand_callback cb = get_fscommand_callback()) {
            character* t = s.target();
            cb(t ? t->get_root_movie() : nullptr, url + 10, string_of(target).c_str());
        }
        return;
    }
    s.env->load_file(url, target);
}

// A zero-terminated string inside the record's data, or null when it has no terminator there.
const char* data_string(const run_state& s, int offset)
{
    // Checked first, so that the length given to memchr below is positive and the search stays
    // inside the record.
    if (offset >= s.data_length())
        return nullptr;
    const char* p = (const char*)s.data() + offset;
    return std::memchr(p, 0, s.data_length() - offset) ? p : nullptr;
}

void do_goto_frame(run_state& s, int)
{
    if (character* t = s.target())
        if (s.data_length() >= 2)
            t->goto_frame(s.data()[0] | (s.data()[1] << 8));
}

void do_goto_label(run_state& s, int)
{
    if (const char* label = data_string(s, 0))
        if (character* t = s.target())
            t->goto_labeled_frame(label);
}

// Takes its operand off the stack and leaves s.next alone, so the actions after it run at once.
void do_wait_for_frame2(run_state& s, int)
{
    s.env->ensure_depth(1);
    s.env->drop(1);
}

void do_get_url_action(run_state& s, int)
{
    const char* url = data_string(s, 0);
    // The target text follows the url's terminator. If either text is unterminated, the whole
    // action is skipped.
    const char* target = url ? data_string(s, (int)std::strlen(url) + 1) : nullptr;
    if (url && target)
        do_get_url(s, url, as_value(target));
}

void do_get_url2(run_state& s, int)
{
    s.env->ensure_depth(2);
    const as_value target = s.top(0);
    const ut_string url = string_of(s.top(1));
    // Both operands are copied and dropped before the url is acted on, so the stack is already
    // settled when the callback or the load runs.
    s.env->drop(2);
    do_get_url(s, url.c_str(), target);
}

void do_store_register(run_state& s, int)
{
    if (s.data_length() < 1)
        return;
    as_environment* env = s.env;
    env->ensure_depth(1);
    const int r = s.data()[0];
    // Chooses between local and global registers by the same rule as push_register. The value
    // stays on the stack, as scripts go on using it after storing it.
    as_value* reg = s.is_function2 ? s.local_register(r) : (r < 4 ? &env->global_register(r) : nullptr);
    if (reg)
        *reg = s.top(0);
    else
        log_error("store_register[%d] -- register out of bounds!", r);
}

void do_set_target(run_state& s, int)
{
    if (const char* path = data_string(s, 0))
        s.env->set_target(as_value(path), s.entry_target);
}

void do_constant_pool(run_state& s, int) { s.buf.process_decl_dict(s.pc, s.next, s.env->get_player()); }

void do_jump(run_state& s, int)
{
    if (s.data_length() >= 2)
        s.jump(read_s16(s.data()));
}

void do_if(run_state& s, int)
{
    s.env->ensure_depth(1);
    const bool c = s.top(0).to_bool();
    // The condition leaves the stack whether or not the branch is taken.
    s.env->drop(1);
    if (c && s.data_length() >= 2) {
        s.jump(read_s16(s.data()));
        if (!s.finished && s.next > s.stop)
            log_error("branch to offset %d -- this section only runs to %d\n", s.next, s.stop);
    }
}

void do_with(run_state& s, int)
{
    s.env->ensure_depth(1);
    // The size counts from the end of this record: with s.next at 20 and a size of 10 the block
    // covers 20 to 29, and execute removes the entry once pc reaches 30. With 8 entries already
    // there the object is not added, but the block's actions still run.
    if (s.with_stack.size() < MAX_WITH_DEPTH && s.data_length() >= 2)
        s.with_stack.push_back(with_stack_entry(s.top(0).to_object(), s.next + (s.data()[0] | (s.data()[1] << 8))));
    s.env->drop(1);
}

// Every action code this interpreter carries out, once, with its record form: codes from 0x80 up
// carry a 16-bit length and data. Codes missing here are passed over.
typedef void (*action_handler)(run_state&, int);
enum action_form : uint8_t { SHORT_RECORD, LONG_RECORD };
struct action_entry {
    uint8_t code;
    action_form form;
    // Receives the code as well, so one handler can serve several codes and switch on it.
    action_handler run;
};

// A new entry must go in at its place in the order, and a shared handler also needs a matching
// case in its switch.
constexpr action_entry ACTION_TABLE[] = {
    {0x04, SHORT_RECORD, do_timeline}, {0x05, SHORT_RECORD, do_timeline},
    {0x06, SHORT_RECORD, do_timeline}, {0x07, SHORT_RECORD, do_timeline},
    {0x08, SHORT_RECORD, do_not_carried_out}, {0x09, SHORT_RECORD, do_stop_sounds},
    {0x0A, SHORT_RECORD, do_arithmetic}, {0x0B, SHORT_RECORD, do_arithmetic},
    {0x0C, SHORT_RECORD, do_arithmetic}, {0x0D, SHORT_RECORD, do_arithmetic},
    {0x0E, SHORT_RECORD, do_arithmetic}, {0x0F, SHORT_RECORD, do_arithmetic},
    {0x10, SHORT_RECORD, do_arithmetic}, {0x11, SHORT_RECORD, do_arithmetic},
    {0x12, SHORT_RECORD, do_unary}, {0x13, SHORT_RECORD, do_string_compare},
    {0x14, SHORT_RECORD, do_unary}, {0x15, SHORT_RECORD, do_string_extract_action},
    {0x17, SHORT_RECORD, do_stack}, {0x18, SHORT_RECORD, do_unary},
    {0x1C, SHORT_RECORD, do_variables}, {0x1D, SHORT_RECORD, do_variables},
    {0x20, SHORT_RECORD, do_variables}, {0x21, SHORT_RECORD, do_string_compare},
    {0x22, SHORT_RECORD, do_clip_properties}, {0x23, SHORT_RECORD, do_clip_properties},
    {0x24, SHORT_RECORD, do_clone_sprite}, {0x25, SHORT_RECORD, do_clip_properties},
    {0x26, SHORT_RECORD, do_trace_action}, {0x27, SHORT_RECORD, do_drag},
    {0x28, SHORT_RECORD, do_drag}, {0x29, SHORT_RECORD, do_string_compare},
    {0x2A, SHORT_RECORD, exception_action_throw}, {0x2B, SHORT_RECORD, object_action_type_test},
    {0x2C, SHORT_RECORD, do_not_carried_out}, {0x30, SHORT_RECORD, do_unary},
    {0x31, SHORT_RECORD, do_not_carried_out}, {0x32, SHORT_RECORD, do_unary},
    {0x33, SHORT_RECORD, do_unary}, {0x34, SHORT_RECORD, do_get_time},
    {0x35, SHORT_RECORD, do_not_carried_out}, {0x37, SHORT_RECORD, do_not_carried_out},
    {0x3A, SHORT_RECORD, object_action_delete}, {0x3B, SHORT_RECORD, object_action_delete},
    {0x3C, SHORT_RECORD, object_action_local}, {0x3D, SHORT_RECORD, object_action_call},
    {0x3E, SHORT_RECORD, do_return}, {0x3F, SHORT_RECORD, do_arithmetic},
    {0x40, SHORT_RECORD, object_action_new}, {0x41, SHORT_RECORD, object_action_local},
    {0x42, SHORT_RECORD, object_action_literal}, {0x43, SHORT_RECORD, object_action_literal},
    {0x44, SHORT_RECORD, object_action_type_test}, {0x45, SHORT_RECORD, do_not_carried_out},
    {0x46, SHORT_RECORD, object_action_enumerate}, {0x47, SHORT_RECORD, do_arithmetic},
    {0x48, SHORT_RECORD, do_arithmetic}, {0x49, SHORT_RECORD, do_arithmetic},
    {0x4A, SHORT_RECORD, do_unary}, {0x4B, SHORT_RECORD, do_unary},
    {0x4C, SHORT_RECORD, do_stack}, {0x4D, SHORT_RECORD, do_stack},
    {0x4E, SHORT_RECORD, object_action_member}, {0x4F, SHORT_RECORD, object_action_member},
    {0x50, SHORT_RECORD, do_unary}, {0x51, SHORT_RECORD, do_unary},
    {0x52, SHORT_RECORD, object_action_call}, {0x53, SHORT_RECORD, object_action_new},
    {0x54, SHORT_RECORD, object_action_type_test}, {0x55, SHORT_RECORD, object_action_enumerate},
    {0x60, SHORT_RECORD, do_bitwise}, {0x61, SHORT_RECORD, do_bitwise},
    {0x62, SHORT_RECORD, do_bitwise}, {0x63, SHORT_RECORD, do_bitwise},
    {0x64, SHORT_RECORD, do_bitwise}, {0x65, SHORT_RECORD, do_bitwise},
    {0x66, SHORT_RECORD, do_arithmetic}, {0x67, SHORT_RECORD, do_arithmetic},
    {0x68, SHORT_RECORD, do_string_compare}, {0x69, SHORT_RECORD, object_action_extends},
    {0x81, LONG_RECORD, do_goto_frame}, {0x83, LONG_RECORD, do_get_url_action},
    {0x87, LONG_RECORD, do_store_register}, {0x88, LONG_RECORD, do_constant_pool},
    {0x8B, LONG_RECORD, do_set_target}, {0x8C, LONG_RECORD, do_goto_label},
    {0x8D, LONG_RECORD, do_wait_for_frame2}, {0x8E, LONG_RECORD, object_action_define_function},
    {0x8F, LONG_RECORD, exception_action_try}, {0x94, LONG_RECORD, do_with},
    {0x96, LONG_RECORD, do_push}, {0x99, LONG_RECORD, do_jump},
    {0x9A, LONG_RECORD, do_get_url2}, {0x9B, LONG_RECORD, object_action_define_function},
    {0x9D, LONG_RECORD, do_if}, {0x9E, LONG_RECORD, do_call_frame},
    {0x9F, LONG_RECORD, do_goto_frame2},
};

// Each code once, in ascending order, in the form its value gives it.
constexpr bool action_table_is_sound()
{
    // Starting from 0 also bars code 0 from the table, which execute treats as the end of the
    // actions before it looks anything up.
    int previous = 0;
    for (const action_entry& e : ACTION_TABLE) {
        if (e.code <= previous || (e.form == LONG_RECORD) != (e.code >= 0x80))
            return false;
        previous = e.code;
    }
    return true;
}
static_assert(action_table_is_sound(), "the action table lists a code twice, out of order or in the wrong form");

// Gives null for a code that is not in the table. The 256 slots are filled once, on the first
// call, and the mask keeps the index within them.
const action_entry* find_action_entry(int code)
{
    struct by_code {
        const action_entry* entries[256] = {};
        by_code()
        {
            for (const action_entry& e : ACTION_TABLE)
                entries[e.code] = &e;
        }
    };
    static const by_code table;
    return table.entries[code & 0xFF];
}

int s_run_depth = 0;
// Loaded by the outermost run and counted down by each run nested in it.
int s_actions_left = 0;

} // namespace

// Zero or less restores the default. A change made while a script runs counts from the next
// outermost run, because the budget is loaded only there.
void set_script_action_limit(int actions) { s_actions_per_run = actions > 0 ? actions : DEFAULT_ACTIONS_PER_RUN; }

// Runs from start for count bytes, cut off at the buffer's end. From the depth increment on, leave
// only through the end of the function: a return inside the loop would leave s_run_depth too high,
// and later runs would neither reload the budget nor clear a pending throw.
void action_buffer::execute(as_environment* env, int start, int count, as_value* retval,
                            const array<with_stack_entry>& initial_with_stack, bool is_function2) const
{
    if (count < 1 || env == nullptr)
        return;
    // Tested before the increment, so this return has nothing to undo. The caller's retval is left
    // untouched.
    if (s_run_depth >= MAX_RUN_DEPTH) {
        log_error("error: scripts nest deeper than %d runs\n", MAX_RUN_DEPTH);
        return;
    }
    if (s_run_depth++ == 0)
        s_actions_left = s_actions_per_run;
    const int length = get_length();
    run_state s(*this, env, start + count < length ? start + count : length, retval, initial_with_stack, is_function2);
    // Holds a reference for the whole run, since a script can remove its own clip and the entry
    // target is still needed at the end.
    smart_ptr<as_object> entry_hold((as_object*)s.entry_target);
    s.pc = start < 0 ? 0 : start;
    while (s.pc < s.stop && !s.finished) {
        // Blocks can end together, so this loops until the innermost entry still covers pc. It
        // runs before the action, so names are not looked up in a with object whose block is over.
        while (s.with_stack.size() > 0 && s.with_stack.back().m_block_end <= s.pc)
            s.with_stack.resize(s.with_stack.size() - 1);
        if (--s_actions_left < 0) {
            // Logged once for the whole nest. With a limit of 3 the fourth action brings the count
            // to -1 and is reported; each calling run then goes further below zero at its next
            // action and stops silently.
            if (s_actions_left == -1)
                log_error("error: script ran past %d actions, stopped\n", s_actions_per_run);
            break;
        }
        const unsigned char* b = data();
        const int code = b[s.pc];
        if (code == 0) {
            s.ended = true;
            break;
        }
        const action_entry* entry = find_action_entry(code);
        if (code < 0x80) {
            s.next = s.pc + 1;
        } else {
            // The first test makes sure that the two length bytes exist before the second one
            // reads them.
            if (s.pc + 3 > length || s.pc + 3 + (b[s.pc + 1] | (b[s.pc + 2] << 8)) > length) {
                log_error("error: action %02X at %d runs past the action buffer\n", code, s.pc);
                break;
            }
            // Set before the handler runs, because handlers use it as the end of their record and
            // as the place that blocks start from, and a branch overwrites it. A listed or
            // unlisted code moves on by the same amount.
            s.next = s.pc + 3 + (b[s.pc + 1] | (b[s.pc + 2] << 8));
        }
        if (entry)
            entry->run(s, code);
        // The throw may come from this action or from a run nested inside it that had no block to
        // catch it. A run that is already finished leaves the value pending for its caller.
        if (script_throw_pending() && !s.finished)
            catch_pending_throw(s);
        s.pc = s.next;
        // Works on the updated pc, so it must follow the assignment. It can move pc again, for
        // example past a catch block that is not needed.
        settle_try_blocks(s);
    }
    // A run that met code 0 keeps the target its script set last; any other way out of the loop
    // puts the entry target back.
    if (!s.ended)
        env->set_target(s.entry_target);
    // Only here is it certain that no calling run can still catch the value. Dropping it keeps it
    // from being raised in the next, unrelated script.
    if (--s_run_depth == 0)
        drop_uncaught_throw();
}

} // namespace fplayer
