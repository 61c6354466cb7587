/*
 * Implements the Key and Selection script objects. key_init and selection_init create them with
 * their methods, and key_init also adds the key-code constants. The key natives resolve their
 * this-object through this_key and do nothing for another type; the queries then read the key
 * bitmap and the last key code stored in as_key. setFocus works on no stored state: it looks up
 * its target and sends it an event.
 */
#include "fplayer/src/fplayer/as_key.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_native.h"

namespace fplayer {

namespace {

as_key* this_key(const fn_call& fn) { return as_class<as_key>(fn.this_ptr, 15); }

} // namespace

as_key::as_key(player* p) : as_object(p) {}

as_key::~as_key() {}

bool as_key::is_key_down(int code) const
{
    // The unsigned cast turns negative codes into huge values, so one comparison rejects both ends
    // of the range and keeps the index inside m_keymap.
    if ((unsigned)code > (unsigned)MAX_KEY_CODE)
        return false;
    // One bit per key, eight to a byte: code 37 is byte 4 (37 >> 3), bit 5 (37 & 7). The highest
    // code, 222, falls in byte 27, the last of 28.
    return (m_keymap[code >> 3] & (1 << (code & 7))) != 0;
}

as_key* key_init(player* p)
{
    struct constant {
        const char* name;
        int code;
    };
    static const constant CONSTANTS[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
        {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 34},
        {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38}};
    static const native_method METHODS[] = {{"addListener", key_add_listener},
                                            {"getAscii", key_get_ascii},
                                            {"getCode", key_get_code},
                                            {"isDown", key_is_down},
                                            {"isToggled", key_is_toggled},
                                            {"removeListener", key_remove_listener}};
    as_key* key = new as_key(p);
    // Room is set aside before the 18 constants and 6 methods go in.
    key->m_members.set_raw_capacity(48);
    for (const constant& c : CONSTANTS)
        key->set_member(ut_stringi(c.name), as_value(c.code));
    add_methods(key, p, METHODS);
    return key;
}

void key_add_listener(const fn_call& fn)
{
    as_key* key = this_key(fn);
    if (key == nullptr)
        return;
    if (!has_args(fn, 1, "key_add_listener needs one argument (the listener object)\n"))
        return;
    as_object* obj = fn.arg(0).to_object();
    // A null object is refused here, so it never reaches the listener list.
    if (obj == nullptr) {
        log_error("key_add_listener passed a NULL object; ignored\n");
        return;
    }
    key->m_listeners.add(obj);
}

void key_remove_listener(const fn_call& fn)
{
    as_key* key = this_key(fn);
    if (key == nullptr)
        return;
    if (!has_args(fn, 1, "key_remove_listener needs one argument (the listener object)\n"))
        return;
    key->m_listeners.remove(fn.arg(0).to_object());
}

void key_get_ascii(const fn_call& fn)
{
    as_key* key = this_key(fn);
    if (key == nullptr)
        return;
    // Undefined is the answer until a key code of at least 1 has been recorded.
    set_value_result(fn, as_value());
    if (key->m_last_key_pressed >= 1) {
        // Only the low byte is used, as a one-character string: code 65 gives "A".
        const char text[2] = {(char)(key->m_last_key_pressed & 0xFF), 0};
        set_value_result(fn, as_value(text));
    }
}

void key_get_code(const fn_call& fn)
{
    if (as_key* key = this_key(fn))
        set_value_result(fn, as_value(key->m_last_key_pressed));
}

void key_is_down(const fn_call& fn)
{
    as_key* key = this_key(fn);
    if (key == nullptr)
        return;
    if (!has_args(fn, 1, "key_is_down needs one argument (the key code)\n"))
        return;
    set_value_result(fn, as_value(key->is_key_down(to_int(fn.arg(0)))));
}

// No toggle state is kept, so the answer for a Key object is false whatever the argument.
void key_is_toggled(const fn_call& fn)
{
    if (this_key(fn))
        set_value_result(fn, as_value(false));
}

as_selection::as_selection(player* p) : as_object(p) {}

as_selection::~as_selection() {}

as_selection* selection_init(player* p)
{
    static const native_method METHODS[] = {{"setFocus", as_selection_setfocus}};
    as_selection* selection = new as_selection(p);
    add_methods(selection, p, METHODS);
    return selection;
}

void as_selection_setfocus(const fn_call& fn)
{
    // Set before the checks, so that the early returns below report false; true replaces it only
    // after the event has been sent.
    set_value_result(fn, as_value(false));
    if (as_class<as_selection>(fn.this_ptr, 24) == nullptr || fn.nargs < 1 || fn.env == nullptr)
        return;
    as_object* target = fn.env->find_target(fn.arg(0));
    // A target that was not found or does not answer to class id 1 gets no event.
    if (target == nullptr || !target->is(1))
        return;
    target->on_event(event_id(20));
    set_value_result(fn, as_value(true));
}

} // namespace fplayer
