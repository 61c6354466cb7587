/*
 * Declares the script objects that wrap a matrix and a point, with the native functions that act
 * on them. Their class ids let a native check an object's type before casting it, and the natives
 * then work directly on the public m_matrix and m_point.
 */
#pragma once
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

struct fn_call;

// flash.geom.Matrix: the six numbers are reached only through the methods.
class as_matrix : public as_object {
public:
    // m is copied when given; null leaves the matrix at its default.
    as_matrix(player* p, const matrix* m = nullptr);
    ~as_matrix() override;
    bool is(int class_id) const override { return class_id == 26 || as_object::is(class_id); }

    matrix m_matrix;
};

// flash.geom.Point: x and y, and a read-only length.
class as_point : public as_object {
public:
    as_point(player* p, float x, float y);
    ~as_point() override;
    bool is(int class_id) const override { return class_id == 25 || as_object::is(class_id); }
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;

    // Kept outside the member table, so set_member and get_member must map the names x and y to
    // it.
    point m_point;
};

void as_global_matrix_ctor(const fn_call& fn);
void as_global_point_ctor(const fn_call& fn);

void as_matrix_translate(const fn_call& fn);
void as_matrix_rotate(const fn_call& fn);
void as_matrix_scale(const fn_call& fn);
void as_matrix_concat(const fn_call& fn);
void as_matrix_clone(const fn_call& fn);
void as_matrix_invert(const fn_call& fn);
void as_matrix_transformPoint(const fn_call& fn);

void as_point_add(const fn_call& fn);
void as_point_subtract(const fn_call& fn);
void as_point_normalize(const fn_call& fn);

} // namespace fplayer
