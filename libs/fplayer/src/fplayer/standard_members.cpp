/*
 * Maps member names to codes, property numbers to names, and native method names to values. Name
 * codes sit in one map filled on the first lookup, while each kind of builtin has its own table,
 * allocated when its first entry is added. Both are process-wide statics, and after a clear they
 * can be filled again.
 */
#include "fplayer/src/fplayer/standard_members.h"

#include "fplayer/src/base/container.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

namespace {

// Indexed by as_standard_member, so the order must match the enum entry for entry; a name inserted
// in one place only would shift every later code.
const char* const s_member_names[AS_STANDARD_MEMBER_COUNT] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width", "_height",
    "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality", "_focusrect",
    "_soundbuftime", "_xmouse", "_ymouse", "_parent", "text", "htmlText", "textWidth", "textHeight", "textColor",
    "border", "multiline", "wordWrap", "type", "backgroundColor", "_this", "this", "_root", ".", "..", "_level0",
    "_global", "Stage", "enabled", "transform", "matrix", "concatenatedMatrix", "colorTransform",
    "concatenatedColorTransform", "textEndX", "textEndY"};

// Not the enum's numbering: slot 19 holds a placeholder, so "_xmouse" is property 20 here while
// M_XMOUSE is 19.
const char* const s_property_names[22] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width", "_height",
    "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality", "_focusrect",
    "_soundbuftime", "@@ mystery", "_xmouse", "_ymouse"};

stringi_hash<as_standard_member>& member_map()
{
    static stringi_hash<as_standard_member> s_map;
    return s_map;
}

typedef stringi_hash<as_value> builtin_table;

// Returns a reference to the pointer itself, so callers can allocate a table into the slot or null
// it.
builtin_table*& builtin_slot(builtin_object table)
{
    static builtin_table* s_tables[BUILTIN_COUNT] = {};
    return s_tables[table];
}

} // namespace

as_standard_member get_standard_member(const ut_stringi& name)
{
    stringi_hash<as_standard_member>& map = member_map();
    // An empty map means not yet filled, so the first lookup after clear_standard_property_map()
    // builds it again.
    if (map.size() == 0) {
        for (int code = 0; code < AS_STANDARD_MEMBER_COUNT; code++)
            map.set(ut_stringi(s_member_names[code]), (as_standard_member)code);
    }
    as_standard_member code = M_INVALID_MEMBER;
    map.get(name, &code);
    return code;
}

void clear_standard_property_map()
{
    member_map().clear();
}

as_value get_property(as_object* obj, int index)
{
    as_value result;
    // The cast turns a negative index into a huge unsigned value, so one comparison rejects both
    // -1 and 22.
    if ((unsigned)index > 21u) {
        log_error("error: invalid property query, property number %d\n", index);
        return result;
    }
    obj->get_member(ut_stringi(s_property_names[index]), &result);
    return result;
}

void set_property(as_object* obj, int index, const as_value& value)
{
    if ((unsigned)index > 21u) {
        log_error("error: invalid set_property, property number %d\n", index);
        return;
    }
    obj->set_member(ut_stringi(s_property_names[index]), value);
}

bool get_builtin(builtin_object table, const ut_stringi& name, as_value* out)
{
    builtin_table* t = builtin_slot(table);
    if (t == nullptr)
        return false;
    as_value v;
    if (!t->get(name, &v))
        return false;
    // A null out makes this a plain existence test, as add_builtin_natives() uses it.
    if (out)
        *out = v;
    return true;
}

void add_builtin(builtin_object table, const ut_stringi& name, const as_value& value)
{
    builtin_table*& t = builtin_slot(table);
    if (t == nullptr)
        t = new builtin_table();
    t->set(name, value);
}

void add_builtin_natives(builtin_object table, const builtin_native* natives, int count,
                         as_c_function_ptr length_getter)
{
    // Only the first name is tested, so it stands for the whole batch: a second batch for the same
    // table needs a different first name to be added.
    if (count < 1 || get_builtin(table, ut_stringi(natives[0].name), nullptr))
        return;
    for (int i = 0; i < count; i++)
        add_builtin(table, ut_stringi(natives[i].name), as_value((as_object*)new as_c_function(nullptr, natives[i].fn)));
    if (length_getter) {
        const as_value getter((as_object*)new as_c_function(nullptr, length_getter));
        // The property is built with an empty value in place of a setter.
        add_builtin(table, ut_stringi("length"), as_value(new as_property(getter, as_value())));
    }
}

void clear_standard_method_map()
{
    for (int i = 0; i < BUILTIN_COUNT; i++) {
        builtin_table*& t = builtin_slot((builtin_object)i);
        delete t;
        // The slot must be nulled after the delete: get_builtin() and add_builtin() take a
        // non-null pointer for a live table.
        t = nullptr;
    }
    static_string_cache().clear();
}

} // namespace fplayer
