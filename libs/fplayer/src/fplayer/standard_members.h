#pragma once
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/as_value.h"

namespace fplayer {

class as_object;

// Codes of the names every display object and value kind answers without storing them.
enum as_standard_member {
    M_INVALID_MEMBER = -1,
    M_X = 0, M_Y, M_XSCALE, M_YSCALE, M_CURRENTFRAME, M_TOTALFRAMES, M_ALPHA, M_VISIBLE, M_WIDTH, M_HEIGHT,
    M_ROTATION, M_TARGET, M_FRAMESLOADED, M_NAME, M_DROPTARGET, M_URL, M_HIGHQUALITY, M_FOCUSRECT,
    M_SOUNDBUFTIME, M_XMOUSE, M_YMOUSE, M_PARENT, M_TEXT, M_HTMLTEXT, M_TEXTWIDTH, M_TEXTHEIGHT, M_TEXTCOLOR,
    M_BORDER, M_MULTILINE, M_WORDWRAP, M_TYPE, M_BACKGROUNDCOLOR, M_THIS, M_THIS_EXCEPT_UNDERBAR, M_ROOT,
    MDOT, MDOT2, M_LEVEL0, M_GLOBAL, M_STAGE, M_ENABLED, M_TRANSFORM, M_MATRIX, M_CONCATENATEDMATRIX,
    M_COLORTRANSFORM, M_CONCATENATEDCOLORTRANSFORM, M_TEXTENDX, M_TEXTENDY,
    AS_STANDARD_MEMBER_COUNT
};

// Tables of native methods shared by all objects of one kind.
enum builtin_object {
    BUILTIN_OBJECT_METHOD = 0,
    BUILTIN_SPRITE_METHOD,
    BUILTIN_NUMBER_METHOD,
    BUILTIN_BOOLEAN_METHOD,
    BUILTIN_STRING_METHOD,
    BUILTIN_FUNCTION_METHOD,
    BUILTIN_TEXTFIELD_METHOD,
    BUILTIN_ARRAY_METHOD,
    BUILTIN_COUNT
};

as_standard_member get_standard_member(const ut_stringi& name);
void clear_standard_property_map();

// GetProperty / SetProperty by property number.
as_value get_property(as_object* obj, int index);
void set_property(as_object* obj, int index, const as_value& value);

bool get_builtin(builtin_object table, const ut_stringi& name, as_value* out);
// Entries are added by the parts that define the natives.
void add_builtin(builtin_object table, const ut_stringi& name, const as_value& value);
void clear_standard_method_map();

struct fn_call;
typedef void (*as_c_function_ptr)(const fn_call& fn);
struct builtin_native {
    const char* name;
    as_c_function_ptr fn;
};
// Fills a table with native methods, plus a read-only "length" when a getter is given; a table
// that already holds its first entry is left alone, so it is filled once between two clears.
void add_builtin_natives(builtin_object table, const builtin_native* natives, int count,
                         as_c_function_ptr length_getter = nullptr);

} // namespace fplayer
