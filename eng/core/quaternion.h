#pragma once
#include "eng/core/matrix4.h"

namespace eng {
namespace core {

// A rotation quaternion stored X, Y, Z, W (W the scalar part).
class quaternion {
public:
    quaternion() : X(0.0f), Y(0.0f), Z(0.0f), W(1.0f) {}
    quaternion(f32 x, f32 y, f32 z, f32 w) : X(x), Y(y), Z(z), W(w) {}
    explicit quaternion(const CMatrix4<f32>& mat) { (*this) = mat; }

    bool operator==(const quaternion& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const quaternion& o) const { return !(*this == o); }

    // The rotation of the matrix's 3x3 part.
    quaternion& operator=(const CMatrix4<f32>& m);

    // Product p*q.
    quaternion operator*(const quaternion& q) const
    {
        return quaternion(W * q.X + X * q.W + Y * q.Z - Z * q.Y, W * q.Y - X * q.Z + Y * q.W + Z * q.X,
                          W * q.Z + X * q.Y - Y * q.X + Z * q.W, W * q.W - X * q.X - Y * q.Y - Z * q.Z);
    }
    quaternion& operator*=(const quaternion& q) { return (*this = (*this) * q); }
    quaternion operator*(f32 s) const { return quaternion(X * s, Y * s, Z * s, W * s); }
    quaternion& operator*=(f32 s)
    {
        X *= s; Y *= s; Z *= s; W *= s;
        return *this;
    }
    quaternion operator+(const quaternion& o) const { return quaternion(X + o.X, Y + o.Y, Z + o.Z, W + o.W); }

    f32 dotProduct(const quaternion& q) const { return X * q.X + Y * q.Y + Z * q.Z + W * q.W; }

    quaternion& set(f32 x, f32 y, f32 z, f32 w)
    {
        X = x; Y = y; Z = z; W = w;
        return *this;
    }
    quaternion& makeIdentity() { return set(0.0f, 0.0f, 0.0f, 1.0f); }
    // Conjugate, which is the inverse of a unit quaternion.
    quaternion& makeInverse()
    {
        X = -X; Y = -Y; Z = -Z;
        return *this;
    }

    // Scales to unit length unless it already is exactly 1.
    quaternion& normalize()
    {
        const f32 n = X * X + Y * Y + Z * Z + W * W;
        if (n == 1.0f || n == 0.0f)
            return *this;
        return (*this *= 1.0f / std::sqrt(n));
    }

    // Rotation matrix of a unit quaternion in the engine's layout.
    void getMatrix(CMatrix4<f32>& dest) const;
    CMatrix4<f32> getMatrix() const
    {
        CMatrix4<f32> m(CMatrix4<f32>::EM4CONST_NOTHING);
        getMatrix(m);
        return m;
    }

    // Spherical interpolation from q1 (t = 0) to q2 (t = 1), written into this.
    quaternion& slerp(quaternion q1, quaternion q2, f32 t);

    // The shortest rotation that turns one direction into another.
    quaternion& rotationFromTo(vector3d<f32> from, vector3d<f32> to);

    // From an axis (unit length) and an angle in radians.
    quaternion& fromAngleAxis(f32 angle, const vector3d<f32>& axis)
    {
        const f32 half = 0.5f * angle;
        const f32 s = std::sin(half);
        W = std::cos(half);
        X = s * axis.X;
        Y = s * axis.Y;
        Z = s * axis.Z;
        return *this;
    }

    bool equals(const quaternion& o, f32 tolerance = ROUNDING_ERROR_f32) const
    {
        return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance) && core::equals(Z, o.Z, tolerance) &&
               core::equals(W, o.W, tolerance);
    }

    f32 X;
    f32 Y;
    f32 Z;
    f32 W;
};

// A rigid transform as eight floats: the real part (x, y, z, w), then the dual part.
struct dual_quaternion {
    quaternion real;
    quaternion dual;
};

} // namespace core
} // namespace eng
