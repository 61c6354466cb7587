/*
 * Provides a four-component vector with componentwise arithmetic and a dot product. W is treated
 * exactly like the other three components, so nothing here divides by it or leaves it out.
 */
#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace core {

// Four components, stored X, Y, Z, W.
template <class T>
class vector4d {
public:
    vector4d() : X(0), Y(0), Z(0), W(0) {}
    vector4d(T x, T y, T z, T w) : X(x), Y(y), Z(z), W(w) {}

    vector4d operator-() const { return vector4d(-X, -Y, -Z, -W); }
    vector4d operator+(const vector4d& o) const { return vector4d(X + o.X, Y + o.Y, Z + o.Z, W + o.W); }
    vector4d operator-(const vector4d& o) const { return vector4d(X - o.X, Y - o.Y, Z - o.Z, W - o.W); }
    vector4d operator*(T s) const { return vector4d(X * s, Y * s, Z * s, W * s); }
    vector4d& operator+=(const vector4d& o) { X += o.X; Y += o.Y; Z += o.Z; W += o.W; return *this; }
    vector4d& operator*=(T s) { X *= s; Y *= s; Z *= s; W *= s; return *this; }
    // Exact on all four components; no tolerance is applied.
    bool operator==(const vector4d& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const vector4d& o) const { return !(*this == o); }

    vector4d& set(T x, T y, T z, T w) { X = x; Y = y; Z = z; W = w; return *this; }
    // W takes part, and so it does in getLengthSQ, which is built on this: (1,2,3,1) has a squared
    // length of 15.
    T dotProduct(const vector4d& o) const { return X * o.X + Y * o.Y + Z * o.Z + W * o.W; }
    T getLengthSQ() const { return dotProduct(*this); }

    T X;
    T Y;
    T Z;
    T W;
};

typedef vector4d<f32> vector4df;
typedef vector4d<s32> vector4di;

} // namespace core
} // namespace eng
