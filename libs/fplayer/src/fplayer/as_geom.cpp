/*
 * Implements the script-side Matrix and Point objects. The two ctor functions build an as_matrix
 * or as_point from the call's arguments, and the object's own constructor attaches its native
 * methods. A method first resolves the this-object by class id and argument count, and does
 * nothing when either fails. translate, rotate, scale, concat and invert change the matrix in
 * place and normalize changes the point in place, while clone, transformPoint, add and subtract
 * leave their operands alone and return a new object.
 */
#include "fplayer/src/fplayer/as_geom.h"

#include "fplayer/src/fplayer/as_native.h"

#include <cmath>

namespace fplayer {

namespace {

// The this-object as a Matrix when the call brings at least `min_args` arguments.
as_matrix* this_matrix(const fn_call& fn, int min_args)
{
    // 26 is the id that as_matrix::is answers to, so the two numbers must change together. Callers
    // treat null as "do nothing".
    return fn.nargs >= min_args ? as_class<as_matrix>(fn.this_ptr, 26) : nullptr;
}

as_point* this_point(const fn_call& fn, int min_args)
{
    return fn.nargs >= min_args ? as_class<as_point>(fn.this_ptr, 25) : nullptr;
}

// M := T * M: the new transform applies after the current one.
void apply_after(as_matrix* self, const matrix& t)
{
    // concat may pass the object's own matrix as t, so the product is built in a copy and stored
    // only once both operands have been read.
    matrix product = t;
    product.concatenate(self->m_matrix);
    self->m_matrix = product;
}

// The cast in here is unchecked, so callers must first have had a non-null result from
// this_matrix.
void apply_scale_rotation(const fn_call& fn, float sx, float sy, float angle)
{
    matrix t;
    t.set_scale_rotation(sx, sy, angle);
    apply_after(static_cast<as_matrix*>(fn.this_ptr), t);
}

} // namespace

as_matrix::as_matrix(player* p, const matrix* m) : as_object(p)
{
    // The table is static and shared by all matrices, but its entries are added to each new object
    // separately.
    static const native_method METHODS[] = {{"translate", as_matrix_translate}, {"rotate", as_matrix_rotate},
                                     {"scale", as_matrix_scale},         {"concat", as_matrix_concat},
                                     {"clone", as_matrix_clone},         {"invert", as_matrix_invert},
                                     {"transformPoint", as_matrix_transformPoint}};
    add_methods(this, p, METHODS);
    // The numbers are copied, which makes a clone independent of its source.
    if (m)
        m_matrix = *m;
}

as_matrix::~as_matrix() {}

as_point::as_point(player* p, float x, float y) : as_object(p), m_point(x, y)
{
    static const native_method METHODS[] = {
        {"add", as_point_add}, {"subtract", as_point_subtract}, {"normalize", as_point_normalize}};
    add_methods(this, p, METHODS);
}

as_point::~as_point() {}

// x and y match in any letter case and go to m_point, narrowed to float, instead of the member
// table. Other names, length included, fall through to the base class.
bool as_point::set_member(const ut_stringi& name, const as_value& value)
{
    if (ut_string::stricmp(name.c_str(), "x") == 0) {
        m_point.m_x = (float)value.to_number();
        return true;
    }
    if (ut_string::stricmp(name.c_str(), "y") == 0) {
        m_point.m_y = (float)value.to_number();
        return true;
    }
    return as_object::set_member(name, value);
}

// length is computed from the current x and y on every read, so it cannot go stale after
// add_methods or a write to either coordinate.
bool as_point::get_member(const ut_stringi& name, as_value* out)
{
    as_value v;
    if (ut_string::stricmp(name.c_str(), "x") == 0)
        v = as_value((double)m_point.m_x);
    else if (ut_string::stricmp(name.c_str(), "y") == 0)
        v = as_value((double)m_point.m_y);
    else if (ut_string::stricmp(name.c_str(), "length") == 0)
        v = as_value((double)m_point.get_length());
    else
        return as_object::get_member(name, out);
    // A null out turns the call into an existence test that still returns true for x, y and
    // length.
    if (out)
        *out = v;
    return true;
}

void as_global_matrix_ctor(const fn_call& fn)
{
    as_matrix* m = new as_matrix(player_of(fn));
    // The order of this list decides which cell an argument fills: the first four go to the 2x2
    // part row by row, the last two to the third column.
    float* fields[6] = {&m->m_matrix.m_[0][0], &m->m_matrix.m_[0][1], &m->m_matrix.m_[1][0],
                        &m->m_matrix.m_[1][1], &m->m_matrix.m_[0][2], &m->m_matrix.m_[1][2]};
    // Arguments past the sixth are ignored, and cells without an argument keep their default. With
    // three arguments only the first three cells of the list are written.
    for (int i = 0; i < fn.nargs && i < 6; i++)
        *fields[i] = finite_or_zero((float)fn.arg(i).to_number());
    set_object_result(fn, m);
}

void as_global_point_ctor(const fn_call& fn)
{
    // Coordinates are taken only from a call with exactly two arguments; any other count gives the
    // point (0, 0).
    const bool xy = fn.nargs == 2;
    set_object_result(fn, new as_point(player_of(fn), xy ? (float)fn.arg(0).to_number() : 0.0f,
                                xy ? (float)fn.arg(1).to_number() : 0.0f));
}

void as_matrix_translate(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 2);
    if (self == nullptr)
        return;
    const float dx = (float)fn.arg(0).to_number(), dy = (float)fn.arg(1).to_number();
    matrix t;
    // 0 * an infinite operand is NaN, so one non-finite term zeroes both.
    t.m_[0][2] = finite_or_zero(dx + 0.0f * dy);
    // With dx = 3 and dy infinite, the first sum is 3 + NaN and this one is infinite, so neither
    // is finite and the matrix does not move.
    t.m_[1][2] = finite_or_zero(dy + 0.0f * dx);
    apply_after(self, t);
}

void as_matrix_rotate(const fn_call& fn)
{
    // this_matrix serves only as a guard here; apply_scale_rotation fetches the object again from
    // fn.
    if (this_matrix(fn, 1))
        apply_scale_rotation(fn, 1.0f, 1.0f, (float)fn.arg(0).to_number());
}

void as_matrix_scale(const fn_call& fn)
{
    if (this_matrix(fn, 2))
        apply_scale_rotation(fn, (float)fn.arg(0).to_number(), (float)fn.arg(1).to_number(), 0.0f);
}

void as_matrix_concat(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 1);
    as_matrix* n = as_class<as_matrix>(fn.arg(0).to_object(), 26);
    // self is null when the argument is missing and n when it is not a matrix; either way the
    // matrix stays unchanged.
    if (self && n)
        apply_after(self, n->m_matrix);
}

void as_matrix_clone(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 0))
        set_object_result(fn, new as_matrix(player_of(fn), &self->m_matrix));
}

void as_matrix_invert(const fn_call& fn)
{
    if (as_matrix* self = this_matrix(fn, 0)) {
        // The copy keeps source and destination apart while set_inverse writes into m_matrix.
        const matrix m = self->m_matrix;
        self->m_matrix.set_inverse(m);
    }
}

void as_matrix_transformPoint(const fn_call& fn)
{
    as_matrix* self = this_matrix(fn, 1);
    as_point* p = as_class<as_point>(fn.arg(0).to_object(), 25);
    if (self == nullptr || p == nullptr)
        return;
    point out;
    // The result lands in a local, so the point passed in keeps its coordinates.
    self->m_matrix.transform(&out, p->m_point);
    set_object_result(fn, new as_point(player_of(fn), out.m_x, out.m_y));
}

void as_point_add(const fn_call& fn)
{
    as_point* self = this_point(fn, 1);
    as_point* q = as_class<as_point>(fn.arg(0).to_object(), 25);
    if (self && q)
        set_object_result(fn, new as_point(player_of(fn), q->m_point.m_x + self->m_point.m_x,
                                    q->m_point.m_y + self->m_point.m_y));
}

void as_point_subtract(const fn_call& fn)
{
    as_point* self = this_point(fn, 1);
    as_point* q = as_class<as_point>(fn.arg(0).to_object(), 25);
    // The argument is taken away from this-object: (5, 7) subtract (2, 3) gives (3, 4).
    if (self && q)
        set_object_result(fn, new as_point(player_of(fn), self->m_point.m_x - q->m_point.m_x,
                                    self->m_point.m_y - q->m_point.m_y));
}

void as_point_normalize(const fn_call& fn)
{
    as_point* self = this_point(fn, 1);
    if (self == nullptr)
        return;
    const float length = (float)fn.arg(0).to_number();
    if (length == 0.0f)
        return;
    point& pt = self->m_point;
    const float square = pt.m_x * pt.m_x + pt.m_y * pt.m_y;
    // The factor is wanted length over current length. For (3, 4) and length 10 the square is 25,
    // f is 10 / 5 = 2, and the point becomes (6, 8). A negative length also flips the direction.
    const float f = (float)(length / std::sqrt((double)square));
    pt.m_x *= f;
    pt.m_y *= f;
}

} // namespace fplayer
