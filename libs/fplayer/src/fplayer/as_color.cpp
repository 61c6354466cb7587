/*
 * Gives scripts three views of colour and placement. as_color works directly on a character's
 * colour transform, as_color_transform holds a free one of its own, and as_transform keeps such
 * objects as members and writes an assigned matrix or colour transform back to its character. The
 * character is held weakly, so code that touches it first checks that it still exists. Changes
 * reach a character through store_cxform or store_matrix with a complete value, never by editing
 * the transform in place.
 */
#include "fplayer/src/fplayer/as_color.h"

#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_geom.h"
#include "fplayer/src/fplayer/as_native.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cmath>

namespace fplayer {

namespace {

// Row indexes into cxform::m_; in each row, column 0 is the multiplier and column 1 the offset.
enum { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

// The Color this call works on, with a live target; null otherwise.
character* color_target(const fn_call& fn, as_color** color)
{
    *color = as_class<as_color>(fn.this_ptr, 17);
    // The out parameter is written even when the result is null, so callers need to test only the
    // returned target.
    return *color ? (*color)->m_target.get_ptr() : nullptr;
}

// A multiply term in colour units, rounded up and not clamped.
int channel_units(const cxform& cx, int channel) { return (int)std::ceil(cx.m_[channel][0] * 255.0f); }

} // namespace

as_color::as_color(player* p, character* target) : as_object(p), m_target(target)
{
    // Copied once, so repeated setTransform calls do not compound: "ra" of 50 applied twice still
    // gives half of the base, not a quarter.
    if (target && target->get_cxform())
        m_base = *target->get_cxform();
    static const native_method METHODS[] = {{"getRGB", as_color_getRGB},
                                            {"setRGB", as_color_setRGB},
                                            {"getTransform", as_color_gettransform},
                                            {"setTransform", as_color_settransform}};
    add_methods(this, p, METHODS);
    set_ctor(as_value((as_object*)new as_c_function(p, as_global_color_ctor)));
}

as_color::~as_color() {}

// Creates an object only for exactly one argument that is a character (class id 1); in other cases
// no result is set.
void as_global_color_ctor(const fn_call& fn)
{
    as_object* obj = fn.arg(0).to_object();
    if (fn.nargs == 1 && obj && obj->is(1))
        set_object_result(fn, new as_color(player_of(fn), static_cast<character*>(obj)));
}

// Packs the multipliers and leaves the offsets out. Multipliers 1, 0.5 and 0 become 255, 128
// (127.5 rounded up) and 0, which makes 0xFF8000.
void as_color_getRGB(const fn_call& fn)
{
    as_color* color;
    character* target = color_target(fn, &color);
    if (target == nullptr)
        return;
    const cxform& cx = *target->get_cxform();
    const int rgb = (channel_units(cx, RED) << 16) | (channel_units(cx, GREEN) << 8) | channel_units(cx, BLUE);
    set_value_result(fn, as_value(rgb));
}

// The inverse direction: 0xFF8000 sets the multipliers to 1, about 0.502 and 0. Bits above the
// lowest 24 are ignored. Starting from a copy of the current transform preserves alpha and the
// offsets.
void as_color_setRGB(const fn_call& fn)
{
    as_color* color;
    character* target = color_target(fn, &color);
    if (target == nullptr || fn.nargs < 1)
        return;
    const int c = to_int(fn.arg(0));
    cxform cx = *target->get_cxform();
    cx.m_[RED][0] = (float)((c >> 16) & 255) / 255.0f;
    cx.m_[GREEN][0] = (float)((c >> 8) & 255) / 255.0f;
    cx.m_[BLUE][0] = (float)(c & 255) / 255.0f;
    target->store_cxform(cx);
}

// Both members of a channel come from its multiplier, one as a percentage and one in colour units.
// A multiplier of 0.5 gives 128 units, so "ra" is about 50.2 and "rb" is 128.
void as_color_gettransform(const fn_call& fn)
{
    as_color* color;
    character* target = color_target(fn, &color);
    if (target == nullptr)
        return;
    static const char* const NAMES[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    const cxform& cx = *target->get_cxform();
    as_object* obj = new as_object(player_of(fn));
    // Owns the new object while its members are being filled in, before the result refers to it.
    smart_ptr<as_object> hold(obj);
    for (int ch = RED; ch <= ALPHA; ch++) {
        const int units = channel_units(cx, ch);
        obj->set_member(ut_stringi(NAMES[ch][0]), as_value((double)((float)units / 255.0f * 100.0f)));
        obj->set_member(ut_stringi(NAMES[ch][1]), as_value(units));
    }
    set_object_result(fn, obj);
}

void as_color_settransform(const fn_call& fn)
{
    as_color* color;
    character* target = color_target(fn, &color);
    as_object* obj = fn.arg(0).to_object();
    if (target == nullptr || fn.nargs < 1 || obj == nullptr)
        return;
    static const char* const NAMES[4][2] = {{"ra", "rb"}, {"ga", "gb"}, {"ba", "bb"}, {"aa", "ab"}};
    cxform cx = color->m_base;
    for (int ch = RED; ch <= ALPHA; ch++) {
        as_value v;
        // finite_or_zero keeps a script's NaN or infinity out of the stored transform.
        if (obj->get_member(ut_stringi(NAMES[ch][0]), &v))
            cx.m_[ch][0] = finite_or_zero(color->m_base.m_[ch][0] * (float)v.to_number() / 100.0f);
        else if (obj->get_member(ut_stringi(NAMES[ch][1]), &v))
            cx.m_[ch][0] = finite_or_zero((float)v.to_number() / 255.0f);
    }
    target->store_cxform(cx);
}

as_color_transform_member get_color_transform_member(const ut_stringi& name)
{
    static stringi_hash<as_color_transform_member> s_color_transform_member_map;
    if (s_color_transform_member_map.size() == 0) {
        static const char* const NAMES[] = {"redMultiplier", "greenMultiplier", "blueMultiplier",
                                            "alphaMultiplier", "redOffset", "greenOffset",
                                            "blueOffset", "alphaOffset", "rgb"};
        s_color_transform_member_map.set_raw_capacity(16);
        // The code is the table position plus one, so NAMES must follow the enum's order:
        // "redOffset" at position 4 becomes 5, CT_RED_OFFSET. The map is filled on the first call
        // only.
        for (int i = 0; i < 9; i++)
            s_color_transform_member_map.set(ut_stringi(NAMES[i]), (as_color_transform_member)(i + 1));
    }
    // Stays CT_NONE for a name outside the map, which tells the callers to fall back to ordinary
    // members.
    as_color_transform_member code = CT_NONE;
    s_color_transform_member_map.get(name, &code);
    return code;
}

namespace {

// The field of a member code 1 to 8: multipliers first, then offsets, each red to alpha.
float& color_transform_field(cxform& cx, as_color_transform_member code)
{
    // CT_BLUE_OFFSET is 7, so i is 6 and the field is m_[2][1]. CT_RGB would index a fifth row, so
    // callers must deal with it and with CT_NONE beforehand.
    const int i = code - CT_RED_MULTIPLIER;
    return i < 4 ? cx.m_[i][0] : cx.m_[i - 4][1];
}

} // namespace

as_color_transform::as_color_transform(player* p, const cxform* cx) : as_object(p)
{
    if (cx)
        m_cxform = *cx;
}

as_color_transform::~as_color_transform() {}

bool as_color_transform::set_member(const ut_stringi& name, const as_value& value)
{
    const as_color_transform_member code = get_color_transform_member(name);
    if (code == CT_NONE)
        return as_object::set_member(name, value);
    if (code == CT_RGB) {
        const int c = to_int(value);
        // Assigning "rgb" turns the transform into a flat colour: multipliers go to 0 and the
        // offsets carry the channels. 0x336699 gives offsets 51, 102 and 153, with alpha at 255.
        const float adds[4] = {(float)((c >> 16) & 255), (float)((c >> 8) & 255), (float)(c & 255), 255.0f};
        for (int ch = RED; ch <= ALPHA; ch++) {
            m_cxform.m_[ch][0] = 0.0f;
            m_cxform.m_[ch][1] = adds[ch];
        }
        return true;
    }
    color_transform_field(m_cxform, code) = finite_or_zero((float)value.to_number());
    return true;
}

bool as_color_transform::get_member(const ut_stringi& name, as_value* out)
{
    const as_color_transform_member code = get_color_transform_member(name);
    if (code == CT_NONE)
        return as_object::get_member(name, out);
    // A null out turns the call into a mere test for the member's existence.
    if (out) {
        if (code == CT_RGB)
            out->set_undefined();
        else
            *out = as_value((double)color_transform_field(m_cxform, code));
    }
    return true;
}

void as_global_color_transform_ctor(const fn_call& fn)
{
    as_color_transform* ct = new as_color_transform(player_of(fn));
    // Arguments follow the enum's order, and missing ones keep their defaults. The limit of eight
    // keeps the code within the real fields; with more arguments none of them is applied.
    if (fn.nargs <= 8)
        for (int i = 0; i < fn.nargs; i++)
            color_transform_field(ct->m_cxform, (as_color_transform_member)(CT_RED_MULTIPLIER + i)) =
                finite_or_zero((float)fn.arg(i).to_number());
    set_object_result(fn, ct);
}

as_transform::as_transform(player* p, character* target) : as_object(p), m_target(target) { init(); }

as_transform::~as_transform() {}

// Calls the base class directly, because this class's set_member would discard the concatenated
// names and write the other two back to the character. The flag is set on a copy, leaving the
// caller's value alone.
void as_transform::keep(const char* name, const as_value& value)
{
    as_value v(value);
    v.m_flags = as_value::DONT_ENUM;
    as_object::set_member(ut_stringi(name), v);
}

void as_transform::init()
{
    character* target = m_target.get_ptr();
    if (target == nullptr)
        return;
    player* p = get_player();
    // New objects replace the old members, so a snapshot that a script already holds is not
    // changed by a later init().
    keep("colorTransform", as_value((as_object*)new as_color_transform(p, target->get_cxform())));
    keep("concatenatedColorTransform", as_value((as_object*)new as_color_transform(p, &target->get_world_cxform())));
    keep("matrix", as_value((as_object*)new as_matrix(p, target->get_matrix())));
    keep("concatenatedMatrix", as_value((as_object*)new as_matrix(p, &target->get_world_matrix())));
}

bool as_transform::set_member(const ut_stringi& name, const as_value& value)
{
    as_object* obj = value.to_object();
    character* target = m_target.get_ptr();
    switch (get_standard_member(name)) {
    case M_MATRIX:
        // An object of another class is ignored, yet the write counts as handled. After an
        // assignment, editing the transform object does not reach the character until it is
        // assigned again.
        if (as_matrix* m = as_class<as_matrix>(obj, 26)) {
            keep("matrix", value);
            if (target)
                target->store_matrix(m->m_matrix);
        }
        return true;
    case M_COLORTRANSFORM:
        if (as_color_transform* ct = as_class<as_color_transform>(obj, 28)) {
            keep("colorTransform", value);
            if (target)
                target->store_cxform(ct->m_cxform);
        }
        return true;
    // Read-only for scripts: returning true without storing keeps the write from reaching the base
    // class.
    case M_CONCATENATEDMATRIX:
    case M_CONCATENATEDCOLORTRANSFORM: return true;
    default: return as_object::set_member(name, value);
    }
}

bool as_transform::get_member(const ut_stringi& name, as_value* out)
{
    const as_standard_member code = get_standard_member(name);
    if (code != M_CONCATENATEDMATRIX && code != M_CONCATENATEDCOLORTRANSFORM)
        return as_object::get_member(name, out);
    as_value v;
    as_object::get_member(name, &v);
    character* target = m_target.get_ptr();
    as_color_transform* ct = as_class<as_color_transform>(v.to_object(), 28);
    // Refreshed on reading, inside the object already kept, so scripts that hold it see the new
    // values too. With a dead target the last values remain.
    if (code == M_CONCATENATEDCOLORTRANSFORM && ct && target)
        ct->m_cxform = target->get_world_cxform();
    if (out)
        *out = v;
    return true;
}

// A single argument that is not a character gives a null object, whereas a wrong number of
// arguments sets no result.
void as_global_transform_ctor(const fn_call& fn)
{
    if (fn.nargs != 1)
        return;
    as_object* obj = fn.arg(0).to_object();
    if (obj && obj->is(1))
        set_object_result(fn, new as_transform(player_of(fn), static_cast<character*>(obj)));
    else
        set_value_result(fn, as_value((as_object*)nullptr));
}

} // namespace fplayer
