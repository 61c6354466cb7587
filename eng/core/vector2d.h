/*
 * Provides a two-component vector with arithmetic, length and interpolation for float and integer
 * element types. Results are converted back to T, so integer vectors lose fractions in lengths,
 * normalizing and interpolation.
 */
#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace core {

// Two components, stored X then Y.
template <class T>
class vector2d {
public:
    vector2d() : X(0), Y(0) {}
    vector2d(T x, T y) : X(x), Y(y) {}
    // Explicit, so a scalar does not silently turn into a vector and compete with the scalar
    // operators.
    explicit vector2d(T n) : X(n), Y(n) {}

    vector2d operator-() const { return vector2d(-X, -Y); }
    vector2d operator+(const vector2d& o) const { return vector2d(X + o.X, Y + o.Y); }
    vector2d operator-(const vector2d& o) const { return vector2d(X - o.X, Y - o.Y); }
    // Componentwise; dotProduct gives the scalar product.
    vector2d operator*(const vector2d& o) const { return vector2d(X * o.X, Y * o.Y); }
    vector2d operator/(const vector2d& o) const { return vector2d(X / o.X, Y / o.Y); }
    vector2d operator*(T s) const { return vector2d(X * s, Y * s); }
    vector2d operator/(T s) const { return vector2d(X / s, Y / s); }
    vector2d& operator+=(const vector2d& o) { X += o.X; Y += o.Y; return *this; }
    vector2d& operator-=(const vector2d& o) { X -= o.X; Y -= o.Y; return *this; }
    vector2d& operator*=(T s) { X *= s; Y *= s; return *this; }
    vector2d& operator/=(T s) { X /= s; Y /= s; return *this; }

    bool operator==(const vector2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const vector2d& o) const { return !(*this == o); }
    // Compares within the tolerance of core::equals, unlike the exact operator==.
    bool equals(const vector2d& o) const { return core::equals(X, o.X) && core::equals(Y, o.Y); }

    vector2d& set(T x, T y) { X = x; Y = y; return *this; }
    // The squares are summed in T before widening, so they must fit T. For integers (1,1) yields
    // 1.
    T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(X * X + Y * Y))); }
    T getLengthSQ() const { return X * X + Y * Y; }
    T dotProduct(const vector2d& o) const { return X * o.X + Y * o.Y; }
    T getDistanceFrom(const vector2d& o) const { return (*this - o).getLength(); }
    T getDistanceFromSQ(const vector2d& o) const { return (*this - o).getLengthSQ(); }

    vector2d& normalize()
    {
        f64 len = static_cast<f64>(X * X + Y * Y);
        if (len == 0)
            return *this;
        // len held the squared length until here and becomes the scale factor: (3,4) gives 25,
        // then 0.2, then (0.6,0.8).
        len = 1.0 / std::sqrt(len);
        X = static_cast<T>(X * len);
        Y = static_cast<T>(Y * len);
        return *this;
    }

    vector2d getInterpolated(const vector2d& other, f64 d) const
    {
        // d weights this vector: from (10,0) towards (0,0), d = 0.25 gives (2.5,0).
        const f64 inv = 1.0 - d;
        return vector2d(static_cast<T>(other.X * inv + X * d), static_cast<T>(other.Y * inv + Y * d));
    }

    T X;
    T Y;
};

// The scalar is converted to T by the member operator, so 0.5 times an integer vector gives zero.
template <class S, class T>
vector2d<T> operator*(const S scalar, const vector2d<T>& v) { return v * scalar; }

typedef vector2d<f32> vector2df;
typedef vector2d<s32> vector2di;

} // namespace core
} // namespace eng
