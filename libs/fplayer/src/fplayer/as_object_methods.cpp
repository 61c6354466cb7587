// The methods every script object answers through the Object table.
#include "fplayer/src/fplayer/as_object_methods.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/fplayer/as_native.h"

namespace fplayer {

namespace {


// A name argument; a value that is not a string names nothing.
ut_string name_arg(const fn_call& fn, int n)
{
    // Callers must check nargs first, as the argument is read unconditionally. Without a string
    // the result is the empty name, which is then used like another name.
    const ut_string* s = fn.arg(n).get_ut_string();
    return s ? *s : ut_string("");
}

} // namespace

void as_object_addproperty(const fn_call& fn)
{
    if (fn.nargs != 3 || fn.this_ptr == nullptr) {
        set_value_result(fn, as_value(false));
        return;
    }
    fn.this_ptr->set_member(ut_stringi(name_arg(fn, 0)), as_value(new as_property(fn.arg(1), fn.arg(2))));
    set_value_result(fn, as_value(true));
}

void as_object_registerclass(const fn_call& fn)
{
    // The failure answer is stored first, so each early return reports false and only a completed
    // registration overwrites it.
    set_value_result(fn, as_value(false));
    if (fn.nargs != 2)
        return;
    character* target = fn.env ? fn.env->get_target() : nullptr;
    const ut_string name = name_arg(fn, 0);
    // The name is resolved from the calling environment's target clip; without an environment or
    // target nothing is found.
    character_def* def = target ? target->find_exported_resource(name) : nullptr;
    if (def == nullptr) {
        log_error("can't find exported resource '%s'\n", name.c_str());
        return;
    }
    as_object* ctor = fn.arg(1).to_object();
    // A second argument that is not a class 4 object leaves the definition untouched and the
    // answer false.
    if (ctor && ctor->is(4)) {
        def->set_registered_class_constructor(fn.arg(1));
        set_value_result(fn, as_value(true));
    }
}

void as_object_hasownproperty(const fn_call& fn)
{
    // Inherited members and the built-in Object methods do not count, as only the object's own
    // table is searched.
    set_value_result(fn, as_value(fn.nargs == 1 && fn.this_ptr && fn.this_ptr->has_own_member(name_arg(fn, 0))));
}

void as_object_watch(const fn_call& fn)
{
    bool ok = false;
    // A second argument that is no function arrives as null, which watch refuses, so the answer is
    // false. Without a third argument the user data is an empty value.
    if (fn.nargs >= 2 && fn.this_ptr)
        ok = fn.this_ptr->watch(name_arg(fn, 0), fn.arg(1).to_function(), fn.nargs >= 3 ? fn.arg(2) : as_value());
    set_value_result(fn, as_value(ok));
}

void as_object_unwatch(const fn_call& fn)
{
    set_value_result(fn, as_value(fn.nargs == 1 && fn.this_ptr && fn.this_ptr->unwatch(name_arg(fn, 0))));
}

void as_object_add_event_listener(const fn_call&) {}

void register_object_methods()
{
    // as_object::get_member asks this table before an object's own members, so a name added here
    // hides script members of that name.
    static const builtin_native METHODS[] = {
        {"addProperty", as_object_addproperty},
        {"registerClass", as_object_registerclass},
        {"hasOwnProperty", as_object_hasownproperty},
        {"watch", as_object_watch},
        {"unwatch", as_object_unwatch},
        {"addEventListener", as_object_add_event_listener},
    };
    // The count follows from the array, so a new method needs only its row.
    add_builtin_natives(BUILTIN_OBJECT_METHOD, METHODS, (int)(sizeof(METHODS) / sizeof(METHODS[0])));
}

} // namespace fplayer
