/*
 * Fills a player's global object with built-in classes and functions, and implements several of
 * those functions. action_init wraps native functions in script objects and stores them by name,
 * after which scripts reach them through an fn_call that carries arguments, environment and a
 * result slot. The slot can be null, so functions test it before writing. setInterval hands back
 * the timer object itself as the id, and clearInterval expects that same object.
 */
#include "fplayer/src/fplayer/as_global.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_color.h"
#include "fplayer/src/fplayer/as_date.h"
#include "fplayer/src/fplayer/as_key.h"
#include "fplayer/src/fplayer/as_mcloader.h"
#include "fplayer/src/fplayer/as_netconnection.h"
#include "fplayer/src/fplayer/as_sound.h"
#include "fplayer/src/fplayer/as_textformat.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_math.h"
#include "fplayer/src/fplayer/as_number.h"
#include "fplayer/src/fplayer/as_object_methods.h"
#include "fplayer/src/fplayer/as_stage.h"
#include "fplayer/src/fplayer/as_string.h"
#include "fplayer/src/fplayer/listener.h"
#include "fplayer/src/fplayer/as_timer.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_methods.h"

#include <cmath>

namespace fplayer {

namespace {

// NaN, for instance from an argument that is not a number, becomes 0, because converting NaN to
// int is undefined in C++.
int truncated(const as_value& v)
{
    const double d = v.to_number();
    return std::isnan(d) ? 0 : (int)d;
}

// Bits are cleared before they are set, so a bit in both masks ends up set. Flags 5 with set 2 and
// clear 1 give (5 & ~1) | 2 = 6.
void set_flags(as_value& member, int set, int clear) { member.m_flags = (uint8_t)((member.m_flags & ~clear) | set); }

// Returns 0 when the player, its root or the movie definition is absent, so callers can compare
// the version without checks of their own.
int root_version(player* p)
{
    root* r = p ? p->get_root() : nullptr;
    movie_def_impl* def = r ? r->get_movie_definition() : nullptr;
    return def ? def->get_version() : 0;
}

} // namespace

void as_global_trace(const fn_call& fn)
{
    ut_string text;
    // The text is passed as an argument and not as the format, so percent signs in it print as
    // they are.
    log_msg("%s\n", fn.arg(0).to_string(text).c_str());
}

void as_global_object_ctor(const fn_call& fn)
{
    // The object is created only when there is a slot to receive it; without an environment it
    // gets a null player.
    if (fn.result)
        *fn.result = as_value(new as_object(fn.env ? fn.env->get_player() : nullptr));
}

void as_global_assetpropflags(const fn_call& fn)
{
    as_object* obj = fn.arg(0).to_object();
    if (obj == nullptr) {
        log_error("error: assetpropflags for NULL object\n");
        return;
    }
    as_object* list = fn.arg(1).to_object();
    int set = truncated(fn.arg(2)) & 7;
    // With exactly three arguments nothing is cleared, except in a version 5 movie, where -1
    // selects all bits and becomes 7 after the mask below.
    int clear = fn.nargs != 3 ? truncated(fn.arg(3)) : (root_version(fn.env->get_player()) == 5 ? -1 : 0);
    // With no bit to set or clear, the call falls back to setting bit 1 on all members and ignores
    // the list.
    if (set == 0 && (clear & 7) == 0) {
        list = nullptr;
        set = 1;
    }
    clear &= 7;
    // Without a list object, the masks apply to all members of the object.
    if (list == nullptr) {
        for (auto it = obj->m_members.begin(); it != obj->m_members.end(); ++it)
            set_flags(it->second, set, clear);
        return;
    }
    // The names come from the values of the list, not from its keys. Values that are not strings,
    // and names the object does not have, are skipped.
    for (auto it = list->m_members.begin(); it != list->m_members.end(); ++it) {
        if (!it->second.is_string())
            continue;
        const ut_string* name = it->second.get_ut_string();
        auto member = obj->m_members.find(stringi_pointer(name));
        if (member != obj->m_members.end())
            set_flags(member->second, set, clear);
    }
}

void as_global_get_version(const fn_call& fn)
{
    if (fn.result)
        *fn.result = as_value("LINUX");
}

void as_global_get_active_controller(const fn_call& fn)
{
    // Without an environment, player or root the answer is controller 0.
    root* r = fn.env && fn.env->get_player() ? fn.env->get_player()->get_root() : nullptr;
    if (fn.result)
        *fn.result = as_value(r ? r->get_active_controller() : 0);
}

// Accepts two forms: a function followed by the interval, or an object, a method name and the
// interval. at is the index of the interval and anything after it is handed to the timer. For
// (obj, "tick", 100, 7), at is 2 and the extra arguments start at index 3.
void as_global_setinterval(const fn_call& fn)
{
    as_value function = fn.arg(0);
    as_value this_value;
    int at = 1;
    if (!function.is_function()) {
        this_value = fn.arg(0);
        as_object* obj = this_value.to_object();
        const ut_string* name = fn.arg(1).get_ut_string();
        // Reset first, so that a failed lookup leaves undefined here and not the object from
        // argument 0.
        function.set_undefined();
        if (obj)
            obj->get_member(ut_stringi(name ? name->c_str() : ""), &function);
        at = 2;
    }
    // The id stays a null object when no function was found or the interval is missing.
    as_value id((as_object*)nullptr);
    if (function.is_function() && fn.nargs > at)
        id = as_value((as_object*)new as_timer(this_value, function, fn.arg(at).to_number(), fn, at + 1));
    if (fn.result)
        *fn.result = id;
}

void as_global_clearinterval(const fn_call& fn)
{
    as_object* obj = fn.arg(0).to_object();
    // The class id check is what permits the cast below; other values are ignored without an
    // error.
    if (fn.nargs == 1 && obj && obj->is(37))
        static_cast<as_timer*>(obj)->clear();
}

// p must be non-null and already own its global object, since both are used unchecked.
void action_init(player* p)
{
    p->set_start_time(ut_timer::get_ticks());
    as_object* g = p->get_global();
    g->m_alive_stamp = p->get_alive_mark();
    // Each use allocates a new function object bound to this player.
    auto native = [p](as_c_function_ptr f) { return as_value((as_object*)new as_c_function(p, f)); };
    g->builtin_member("trace", native(as_global_trace));
    g->builtin_member("Object", native(as_global_object_ctor));
    g->builtin_member("Sound", native(as_global_sound_ctor));
    g->builtin_member("Array", as_value((as_object*)array_init(p)));
    g->builtin_member("MovieClip", native(as_global_movieclip_ctor));
    g->builtin_member("TextField", native(as_global_textfield_ctor));
    g->builtin_member("TextFormat", native(as_global_textformat_ctor));
    g->builtin_member("MovieClipLoader", native(as_global_mcloader_ctor));
    g->builtin_member("String", native(as_global_string_ctor));
    g->builtin_member("Number", native(as_global_number_ctor));
    g->builtin_member("Boolean", native(as_global_boolean_ctor));
    g->builtin_member("Color", native(as_global_color_ctor));
    g->builtin_member("Date", native(as_global_date_ctor));
    g->builtin_member("Selection", as_value((as_object*)selection_init(p)));
    g->builtin_member("ASSetPropFlags", native(as_global_assetpropflags));
    g->builtin_member("NetStream", native(as_global_netstream_ctor));
    g->builtin_member("NetConnection", native(as_global_netconnection_ctor));
    g->builtin_member("math", as_value(math_init(p)));
    g->builtin_member("Key", as_value((as_object*)key_init(p)));
    g->builtin_member("AsBroadcaster", as_value(broadcaster_init(p)));
    g->builtin_member("flash", as_value(flash_init(p)));
    g->builtin_member("setInterval", native(as_global_setinterval));
    g->builtin_member("clearInterval", native(as_global_clearinterval));
    g->builtin_member("getVersion", native(as_global_get_version));
    g->builtin_member("parseFloat", native(as_global_parse_float));
    g->builtin_member("parseInt", native(as_global_parse_int));
    g->builtin_member("isNaN", native(as_global_isnan));
    as_value version;
    version.set_shared_string(get_static_string("fplayer"), nullptr);
    g->builtin_member("$version", version);
    g->builtin_member("getActiveController", native(as_global_get_active_controller));
    register_object_methods();
    register_sprite_methods();
    // This table is not tied to a player, so the function is created with a null one, and the
    // lookup keeps a later action_init from adding it again.
    if (!get_builtin(BUILTIN_FUNCTION_METHOD, "call", nullptr))
        add_builtin(BUILTIN_FUNCTION_METHOD, "call", as_value((as_object*)new as_c_function(nullptr, as_s_function_call)));
    register_number_methods();
    register_string_methods();
}

} // namespace fplayer
