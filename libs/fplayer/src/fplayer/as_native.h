#pragma once
// Helpers shared by the native classes of the script engine.
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"

namespace fplayer {

inline player* player_of(const fn_call& fn) { return fn.env ? fn.env->get_player() : nullptr; }

// Stores a new object as the call's result; an unused result frees it.
inline void set_object_result(const fn_call& fn, as_object* obj)
{
    smart_ptr<as_object> hold(obj);
    if (fn.result)
        *fn.result = as_value(obj);
}

inline void set_value_result(const fn_call& fn, const as_value& v)
{
    if (fn.result)
        *fn.result = v;
}

// obj as a T when it is of the class, else null.
template <class T>
T* as_class(as_object* obj, int class_id)
{
    return obj && obj->is(class_id) ? static_cast<T*>(obj) : nullptr;
}

// False, after logging the message, when the call brings fewer than n arguments.
inline bool has_args(const fn_call& fn, int n, const char* message)
{
    if (fn.nargs >= n)
        return true;
    log_error("%s", message);
    return false;
}

struct native_method {
    const char* name;
    as_c_function_ptr fn;
};

// Adds the methods as not-enumerated members, in the given order.
template <int N>
void add_methods(as_object* obj, player* p, const native_method (&methods)[N])
{
    for (const native_method& m : methods)
        obj->builtin_member(ut_stringi(m.name), as_value((as_object*)new as_c_function(p, m.fn)));
}

} // namespace fplayer
