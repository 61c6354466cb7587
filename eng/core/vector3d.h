/*
 * Provides the three-component vector on which plane3d and triangle3d build their geometry. Plain
 * operators and the product, distance and interpolation functions leave the object alone, while
 * set, normalize, setLength, invert and the compound operators change it and return a reference
 * for chaining. Lengths are computed through f64 and converted back to T.
 */
#pragma once
#include "eng/core/engMath.h"

namespace eng {
namespace core {

// Three components, stored X, Y, Z.
template <class T>
class vector3d {
public:
    vector3d() : X(0), Y(0), Z(0) {}
    vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
    explicit vector3d(T n) : X(n), Y(n), Z(n) {}

    vector3d operator-() const { return vector3d(-X, -Y, -Z); }
    vector3d operator+(const vector3d& o) const { return vector3d(X + o.X, Y + o.Y, Z + o.Z); }
    vector3d operator-(const vector3d& o) const { return vector3d(X - o.X, Y - o.Y, Z - o.Z); }
    vector3d operator*(const vector3d& o) const { return vector3d(X * o.X, Y * o.Y, Z * o.Z); }
    vector3d operator/(const vector3d& o) const { return vector3d(X / o.X, Y / o.Y, Z / o.Z); }
    vector3d operator*(T s) const { return vector3d(X * s, Y * s, Z * s); }
    vector3d operator/(T s) const { return vector3d(X / s, Y / s, Z / s); }
    vector3d& operator+=(const vector3d& o) { X += o.X; Y += o.Y; Z += o.Z; return *this; }
    vector3d& operator-=(const vector3d& o) { X -= o.X; Y -= o.Y; Z -= o.Z; return *this; }
    vector3d& operator*=(const vector3d& o) { X *= o.X; Y *= o.Y; Z *= o.Z; return *this; }
    vector3d& operator*=(T s) { X *= s; Y *= s; Z *= s; return *this; }
    vector3d& operator/=(T s) { X /= s; Y /= s; Z /= s; return *this; }

    bool operator==(const vector3d& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
    bool operator!=(const vector3d& o) const { return !(*this == o); }
    // Lexicographic order, so vectors can key ordered containers.
    bool operator<(const vector3d& o) const
    {
        // The first differing component decides: (1,9,9) comes before (2,0,0).
        if (X != o.X) return X < o.X;
        if (Y != o.Y) return Y < o.Y;
        return Z < o.Z;
    }
    bool equals(const vector3d& o, T tolerance = (T)ROUNDING_ERROR_f32) const
    {
        // Each component is checked on its own, so the tolerance bounds a box around the vector
        // and not a distance.
        return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance) && core::equals(Z, o.Z, tolerance);
    }

    vector3d& set(T x, T y, T z) { X = x; Y = y; Z = z; return *this; }
    vector3d& set(const vector3d& o) { return *this = o; }

    T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(X * X + Y * Y + Z * Z))); }
    T getLengthSQ() const { return X * X + Y * Y + Z * Z; }
    T dotProduct(const vector3d& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
    vector3d crossProduct(const vector3d& p) const
    {
        // Order matters, as swapping the operands negates the result: (1,0,0) cross (0,1,0) gives
        // (0,0,1). Parallel operands give the zero vector.
        return vector3d(Y * p.Z - Z * p.Y, Z * p.X - X * p.Z, X * p.Y - Y * p.X);
    }
    T getDistanceFrom(const vector3d& o) const { return (*this - o).getLength(); }
    // Avoids the square root; compare it with a squared limit.
    T getDistanceFromSQ(const vector3d& o) const { return (*this - o).getLengthSQ(); }
    bool isBetweenPoints(const vector3d& begin, const vector3d& end) const
    {
        // Neither end may be farther away than the ends are from each other. Between (0,0,0) and
        // (10,0,0), the point (12,0,0) fails as 144 > 100, but (5,1,0) passes with 26 although it
        // is off the line. Exact only for points already on the line.
        const T f = (end - begin).getLengthSQ();
        return getDistanceFromSQ(begin) <= f && getDistanceFromSQ(end) <= f;
    }

    // A zero-length vector stays unchanged.
    vector3d& normalize()
    {
        f64 len = static_cast<f64>(X * X + Y * Y + Z * Z);
        if (len == 0)
            return *this;
        // Until here len is the squared length. For (3,0,4) it goes from 25 to 0.2, giving
        // (0.6,0,0.8).
        len = 1.0 / std::sqrt(len);
        X = static_cast<T>(X * len);
        Y = static_cast<T>(Y * len);
        Z = static_cast<T>(Z * len);
        return *this;
    }

    vector3d& setLength(T newLength)
    {
        // A zero vector has no direction and stays zero whatever the length; a negative length
        // reverses the direction.
        normalize();
        return (*this *= newLength);
    }

    vector3d& invert()
    {
        // Changes this object, whereas unary minus returns a negated copy.
        X = -X; Y = -Y; Z = -Z;
        return *this;
    }

    // d = 1 gives this vector, d = 0 the other one.
    vector3d getInterpolated(const vector3d& other, f64 d) const
    {
        // The weights sum to 1; a d outside 0 to 1 is not clamped and extrapolates beyond the two
        // vectors.
        const f64 inv = 1.0 - d;
        return vector3d(static_cast<T>(other.X * inv + X * d), static_cast<T>(other.Y * inv + Y * d),
                        static_cast<T>(other.Z * inv + Z * d));
    }

    T X;
    T Y;
    T Z;
};

template <class S, class T>
vector3d<T> operator*(const S scalar, const vector3d<T>& v) { return v * scalar; }

typedef vector3d<f32> vector3df;
typedef vector3d<s32> vector3di;

} // namespace core
} // namespace eng
