/*
 * Provides a coordinate pair with componentwise arithmetic; the plain operators return a new
 * value, while the compound ones change the object and return it. The rect template builds its two
 * corners from this type.
 */
#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace core {

// A point on screen or in a plane, stored X then Y.
template <class T>
class position2d {
public:
    position2d() : X(0), Y(0) {}
    position2d(T x, T y) : X(x), Y(y) {}

    // Exact comparison, so float positions that differ only by rounding are unequal.
    bool operator==(const position2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const position2d& o) const { return !(*this == o); }
    position2d operator+(const position2d& o) const { return position2d(X + o.X, Y + o.Y); }
    position2d operator-(const position2d& o) const { return position2d(X - o.X, Y - o.Y); }
    position2d operator-() const { return position2d(-X, -Y); }
    position2d& operator+=(const position2d& o) { X += o.X; Y += o.Y; return *this; }
    position2d& operator-=(const position2d& o) { X -= o.X; Y -= o.Y; return *this; }

    T X;
    T Y;
};

typedef position2d<f32> position2df;
typedef position2d<s32> position2di;

} // namespace core
} // namespace eng
