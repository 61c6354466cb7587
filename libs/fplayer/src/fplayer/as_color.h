#pragma once
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

class character;
struct fn_call;

// A character's colour transform as an RGB value; setTransform scales the transform the
// character had when this object was made.
class as_color : public as_object {
public:
    as_color(player* p, character* target);
    ~as_color() override;
    bool is(int class_id) const override { return class_id == 17 || as_object::is(class_id); }

    weak_ptr<character> m_target;
    cxform m_base;
};

// flash.geom.ColorTransform: a free colour transform behind eight named members and "rgb".
class as_color_transform : public as_object {
public:
    as_color_transform(player* p, const cxform* cx = nullptr);
    ~as_color_transform() override;
    bool is(int class_id) const override { return class_id == 28 || as_object::is(class_id); }
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;

    cxform m_cxform;
};

enum as_color_transform_member {
    CT_RED_MULTIPLIER = 1,
    CT_GREEN_MULTIPLIER,
    CT_BLUE_MULTIPLIER,
    CT_ALPHA_MULTIPLIER,
    CT_RED_OFFSET,
    CT_GREEN_OFFSET,
    CT_BLUE_OFFSET,
    CT_ALPHA_OFFSET,
    CT_RGB,
    CT_NONE
};
as_color_transform_member get_color_transform_member(const ut_stringi& name);

// flash.geom.Transform: snapshots of a character's transforms; writing "matrix" or
// "colorTransform" stores the value back into the character.
class as_transform : public as_object {
public:
    as_transform(player* p, character* target);
    ~as_transform() override;
    bool is(int class_id) const override { return class_id == 27 || as_object::is(class_id); }
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;
    // Takes fresh snapshots; a dead target keeps the old ones.
    void init();
    void set_target(character* target) { m_target = target; }

    weak_ptr<character> m_target;

private:
    // A not-enumerated member stored past this class's own write rules.
    void keep(const char* name, const as_value& value);
};

void as_global_color_ctor(const fn_call& fn);
void as_global_color_transform_ctor(const fn_call& fn);
void as_global_transform_ctor(const fn_call& fn);
void as_color_getRGB(const fn_call& fn);
void as_color_setRGB(const fn_call& fn);
void as_color_gettransform(const fn_call& fn);
void as_color_settransform(const fn_call& fn);

} // namespace fplayer
