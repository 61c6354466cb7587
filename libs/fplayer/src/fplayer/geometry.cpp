/*
 * Implements the value types that place and colour things: points, rectangles, colours, 2 by 3
 * matrices and colour transforms. They are read from a bit stream whose fields state their own
 * widths, then blended, combined and applied to points, rectangles or colours. Matrix and colour
 * transform products are worked out in double and pass through finite_or_zero before they are
 * stored. In both kinds of concatenate the argument acts first and the object's old value second.
 */
#include "fplayer/src/fplayer/geometry.h"

#include "fplayer/src/fplayer/stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace fplayer {

const matrix matrix::identity;
const cxform cxform::identity;

float point::get_length() const
{
    return std::sqrt(m_x * m_x + m_y * m_y);
}

bool point::bitwise_equal(const point& o) const
{
    return std::memcmp(this, &o, sizeof(point)) == 0;
}

// Blends each side on its own. t is not clamped, so values outside 0 to 1 extrapolate.
void rect::set_lerp(const rect& a, const rect& b, float t)
{
    m_x_min = a.m_x_min + t * (b.m_x_min - a.m_x_min);
    m_x_max = a.m_x_max + t * (b.m_x_max - a.m_x_max);
    m_y_min = a.m_y_min + t * (b.m_y_min - a.m_y_min);
    m_y_max = a.m_y_max + t * (b.m_y_max - a.m_y_max);
}

void rect::twips_to_pixels()
{
    m_x_min /= 20.0f;
    m_x_max /= 20.0f;
    m_y_min /= 20.0f;
    m_y_max /= 20.0f;
}

// One five-bit width serves all four signed values, and both x values come before the y values.
void rect::read(stream* in)
{
    in->align();
    const int nbits = (int)in->read_uint(5);
    m_x_min = (float)in->read_sint(nbits);
    m_x_max = (float)in->read_sint(nbits);
    m_y_min = (float)in->read_sint(nbits);
    m_y_max = (float)in->read_sint(nbits);
}

void rgba::read_rgb(stream* in)
{
    m_r = in->read_u8();
    m_g = in->read_u8();
    m_b = in->read_u8();
    m_a = 255;
}

void rgba::read_rgba(stream* in)
{
    read_rgb(in);
    m_a = in->read_u8();
}

// Tag types up to 22 store three channels and get alpha 255, while higher ones store alpha as a
// fourth byte.
void rgba::read(stream* in, int tag_type)
{
    if (tag_type <= 22)
        read_rgb(in);
    else
        read_rgba(in);
}

void rgba::set_lerp(const rgba& a, const rgba& b, float t)
{
    // Adding 0.5 rounds to the nearest value: from 0 to 255 at t = 0.5 gives 127.5 + 0.5 = 128. t
    // must stay within 0 to 1, or the result may not fit a byte.
    auto channel = [t](uint8_t x, uint8_t y) { return (uint8_t)(x + t * ((float)y - (float)x) + 0.5f); };
    m_r = channel(a.m_r, b.m_r);
    m_g = channel(a.m_g, b.m_g);
    m_b = channel(a.m_b, b.m_b);
    m_a = channel(a.m_a, b.m_a);
}

namespace {
// 16.16 fixed point.
float read_fixed_bits(stream* in, int nbits)
{
    // A raw value of 98304 becomes 98304 / 65536 = 1.5.
    return finite_or_zero(in->read_sint(nbits) / 65536.0);
}
} // namespace

// The scale and skew pairs each have a presence flag and a width of their own. The translation has
// no flag, and a width of zero means there is none. Parts that are absent keep their identity
// values, and the reads must stay in this order to remain in step with the stream.
void matrix::read(stream* in)
{
    in->align();
    set_identity();
    if (in->read_bool()) {
        const int nbits = (int)in->read_uint(5);
        m_[0][0] = read_fixed_bits(in, nbits);
        m_[1][1] = read_fixed_bits(in, nbits);
    }
    if (in->read_bool()) {
        const int nbits = (int)in->read_uint(5);
        m_[1][0] = read_fixed_bits(in, nbits);
        m_[0][1] = read_fixed_bits(in, nbits);
    }
    const int nbits = (int)in->read_uint(5);
    if (nbits > 0) {
        m_[0][2] = finite_or_zero(in->read_sint(nbits));
        m_[1][2] = finite_or_zero(in->read_sint(nbits));
    }
}

// Blends element by element, so rotations do not stay rigid: half-way from the identity to a half
// turn the scale terms are 1 + 0.5 * (-1 - 1) = 0.
void matrix::set_lerp(const matrix& a, const matrix& b, float t)
{
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++)
            m_[r][c] = finite_or_zero(a.m_[r][c] + t * (b.m_[r][c] - a.m_[r][c]));
}

// If this matrix moves x by 10 and m doubles it, the product takes 3 to 2 * 3 + 10 = 16. Building
// it in t keeps the old values readable to the end, even when m is this same matrix.
void matrix::concatenate(const matrix& m)
{
    matrix t;
    for (int r = 0; r < 2; r++) {
        t.m_[r][0] = finite_or_zero((double)m_[r][0] * m.m_[0][0] + (double)m_[r][1] * m.m_[1][0]);
        t.m_[r][1] = finite_or_zero((double)m_[r][0] * m.m_[0][1] + (double)m_[r][1] * m.m_[1][1]);
        t.m_[r][2] = finite_or_zero((double)m_[r][0] * m.m_[0][2] + (double)m_[r][1] * m.m_[1][2] + m_[r][2]);
    }
    *this = t;
}

// m must be a different object, because elements are written here while m is still being read.
// Doubling both axes and moving x by 10 gives a = 2 / 4 = 0.5 and a translation of -5, which takes
// 16 back to 3.
void matrix::set_inverse(const matrix& m)
{
    const double det = (double)m.m_[0][0] * m.m_[1][1] - (double)m.m_[0][1] * m.m_[1][0];
    // A matrix that flattens the plane has no inverse, so only its translation is undone.
    if (det == 0.0) {
        set_identity();
        m_[0][2] = finite_or_zero(-(double)m.m_[0][2]);
        m_[1][2] = finite_or_zero(-(double)m.m_[1][2]);
        return;
    }
    const double a = m.m_[1][1] / det, d = m.m_[0][0] / det;
    const double b = -m.m_[0][1] / det, c = -m.m_[1][0] / det;
    m_[0][0] = finite_or_zero(a);
    m_[1][1] = finite_or_zero(d);
    m_[0][1] = finite_or_zero(b);
    m_[1][0] = finite_or_zero(c);
    m_[0][2] = finite_or_zero(-(a * m.m_[0][2] + b * m.m_[1][2]));
    m_[1][2] = finite_or_zero(-(c * m.m_[0][2] + d * m.m_[1][2]));
}

void matrix::transform(point* result, const point& p) const
{
    // Both results are worked out before either is stored, so result may point at p itself.
    const float x = m_[0][0] * p.m_x + m_[0][1] * p.m_y + m_[0][2];
    const float y = m_[1][0] * p.m_x + m_[1][1] * p.m_y + m_[1][2];
    result->m_x = x;
    result->m_y = y;
}

// Rotation or skew can make any corner the outermost, so all four are transformed. The result is
// the upright box around them, which may be larger than the turned rectangle.
void matrix::transform(rect* r) const
{
    const point corners[4] = {{r->m_x_min, r->m_y_min}, {r->m_x_max, r->m_y_min},
                              {r->m_x_min, r->m_y_max}, {r->m_x_max, r->m_y_max}};
    point p;
    transform(&p, corners[0]);
    rect out(p.m_x, p.m_x, p.m_y, p.m_y);
    for (int i = 1; i < 4; i++) {
        transform(&p, corners[i]);
        out.m_x_min = std::fmin(out.m_x_min, p.m_x);
        out.m_x_max = std::fmax(out.m_x_max, p.m_x);
        out.m_y_min = std::fmin(out.m_y_min, p.m_y);
        out.m_y_max = std::fmax(out.m_y_max, p.m_y);
    }
    *r = out;
}

// Sets the four scale and rotation terms and leaves the translation as it was.
void matrix::set_scale_rotation(float x_scale, float y_scale, float angle)
{
    const double c = std::cos((double)angle), s = std::sin((double)angle);
    m_[0][0] = finite_or_zero(x_scale * c);
    m_[0][1] = finite_or_zero(-y_scale * s);
    m_[1][0] = finite_or_zero(x_scale * s);
    m_[1][1] = finite_or_zero(y_scale * c);
}

// The length of the first column. A negative determinant means the matrix mirrors, and that sign
// is reported here, while get_y_scale is never negative.
float matrix::get_x_scale() const
{
    const float s = std::sqrt(m_[0][0] * m_[0][0] + m_[1][0] * m_[1][0]);
    return get_determinant() < 0 ? -s : s;
}

float matrix::get_y_scale() const
{
    return std::sqrt(m_[0][1] * m_[0][1] + m_[1][1] * m_[1][1]);
}

float matrix::get_rotation() const
{
    const float a = get_determinant() < 0 ? -m_[0][0] : m_[0][0];
    return std::atan2(m_[1][0], a);
}

bool matrix::operator==(const matrix& o) const
{
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++)
            if (m_[r][c] != o.m_[r][c])
                return false;
    return true;
}

namespace {
void read_cxform(stream* in, cxform* cx, bool with_alpha)
{
    in->align();
    *cx = cxform::identity;
    // The add flag comes first in the stream, but the multipliers come before the addends. A
    // multiplier of 256 means 1.0, while addends are whole channel steps. Without alpha, the
    // fourth channel keeps its identity values.
    const bool has_add = in->read_bool();
    const bool has_mult = in->read_bool();
    const int nbits = (int)in->read_uint(4);
    const int channels = with_alpha ? 4 : 3;
    if (has_mult)
        for (int i = 0; i < channels; i++)
            cx->m_[i][0] = (float)in->read_sint(nbits) / 256.0f;
    if (has_add)
        for (int i = 0; i < channels; i++)
            cx->m_[i][1] = (float)in->read_sint(nbits);
}

uint8_t clamp_channel(float v)
{
    // Written as a negated test so that NaN becomes 0 too. In-range values are cut, not rounded:
    // 254.9 gives 254.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : (uint8_t)v;
}
} // namespace

void cxform::read_rgb(stream* in)
{
    read_cxform(in, this, false);
}

void cxform::read_rgba(stream* in)
{
    read_cxform(in, this, true);
}

void cxform::concatenate(const cxform& c)
{
    for (int i = 0; i < 4; i++) {
        // The addend goes first because it needs the old multiplier. With 0.5 and 10 here and an
        // addend of 20 in c, it becomes 10 + 0.5 * 20 = 20.
        m_[i][1] = finite_or_zero(m_[i][1] + (double)m_[i][0] * c.m_[i][1]);
        m_[i][0] = finite_or_zero((double)m_[i][0] * c.m_[i][0]);
    }
}

void cxform::clamp()
{
    for (int i = 0; i < 4; i++) {
        m_[i][0] = finite_or_zero(std::clamp(m_[i][0], 0.0f, 1.0f));
        m_[i][1] = finite_or_zero(std::clamp(m_[i][1], -255.0f, 255.0f));
    }
}

// Each channel is scaled, shifted and then clamped, so 128 with 0.5 and 10 gives 74, and values
// out of range stop at 0 or 255.
rgba cxform::transform(const rgba& in) const
{
    return rgba(clamp_channel(in.m_r * m_[0][0] + m_[0][1]), clamp_channel(in.m_g * m_[1][0] + m_[1][1]),
                clamp_channel(in.m_b * m_[2][0] + m_[2][1]), clamp_channel(in.m_a * m_[3][0] + m_[3][1]));
}

bool cxform::operator==(const cxform& o) const
{
    for (int i = 0; i < 4; i++)
        if (m_[i][0] != o.m_[i][0] || m_[i][1] != o.m_[i][1])
            return false;
    return true;
}

} // namespace fplayer
