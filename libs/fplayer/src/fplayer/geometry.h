#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace fplayer {

class stream;

// Non-finite geometry and colour values are stored as 0. Inline: every coordinate read goes through it.
inline float finite_or_zero(double v)
{
    if (!std::isfinite(v) || v > FLT_MAX || v < -FLT_MAX)
        return 0.0f;
    return (float)v;
}

struct point {
    float m_x = 0, m_y = 0;
    point() {}
    point(float x, float y) : m_x(x), m_y(y) {}
    float get_length() const;
    // Byte-for-byte equality: 0 and -0 differ, a NaN equals itself.
    bool bitwise_equal(const point& o) const;
};

// Twips: x min, x max, y min, y max.
struct rect {
    float m_x_min = 0, m_x_max = 0, m_y_min = 0, m_y_max = 0;
    rect() {}
    rect(float x0, float x1, float y0, float y1) : m_x_min(x0), m_x_max(x1), m_y_min(y0), m_y_max(y1) {}
    void read(stream* in);
    bool point_test(float x, float y) const { return x >= m_x_min && x <= m_x_max && y >= m_y_min && y <= m_y_max; }
    float width() const { return m_x_max - m_x_min; }
    float height() const { return m_y_max - m_y_min; }
    void set_lerp(const rect& a, const rect& b, float t);
    void twips_to_pixels();
};

struct rgba {
    uint8_t m_r = 255, m_g = 255, m_b = 255, m_a = 255;
    rgba() {}
    rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : m_r(r), m_g(g), m_b(b), m_a(a) {}
    void read_rgb(stream* in);
    void read_rgba(stream* in);
    // RGB for DefineShape and DefineShape2 (tag types up to 22), RGBA after.
    void read(stream* in, int tag_type);
    void set_lerp(const rgba& a, const rgba& b, float t);
    bool operator==(const rgba& o) const { return m_r == o.m_r && m_g == o.m_g && m_b == o.m_b && m_a == o.m_a; }
};

// Rows (a, b, tx; c, d, ty): (x, y) -> (a x + b y + tx, c x + d y + ty).
struct matrix {
    float m_[2][3] = {{1, 0, 0}, {0, 1, 0}};
    static const matrix identity;

    void read(stream* in);
    void set_identity() { *this = identity; }
    // this = this * m: m applies first.
    void concatenate(const matrix& m);
    void set_inverse(const matrix& m);
    void transform(point* result, const point& p) const;
    void transform(rect* r) const;
    void set_scale_rotation(float x_scale, float y_scale, float angle);
    void set_lerp(const matrix& a, const matrix& b, float t);
    float get_x_scale() const;
    float get_y_scale() const;
    float get_rotation() const;
    float get_determinant() const { return m_[0][0] * m_[1][1] - m_[0][1] * m_[1][0]; }
    bool operator==(const matrix& o) const;
};

// Per channel a multiply and an add term: r, g, b, a.
struct cxform {
    float m_[4][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    static const cxform identity;

    void read_rgb(stream* in);
    void read_rgba(stream* in);
    void concatenate(const cxform& c);
    rgba transform(const rgba& in) const;
    // Multiply terms into 0..1, add terms into -255..255.
    void clamp();
    bool operator==(const cxform& o) const;
};

} // namespace fplayer
