#pragma once
#include "eng/core/aabbox3d.h"
#include "eng/core/vector3d.h"
#include "eng/core/vector4d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace core {

namespace detail {

// 16 values in storage order: element 4*r + c is row r, column c. Points are
// row vectors multiplied on the left (p' = p * M), so the translation is in
// elements 12, 13, 14. The identity mark says the matrix is known to be the
// identity; a copy keeps it and every writer of computed values clears it.
template <class T>
class CMatrix4Base {
public:
    CMatrix4Base() : definitelyIdentityMatrix(true) { setIdentityValues(); }

    // Writing through the non-const accessors clears the identity mark.
    T& operator[](u32 index)
    {
        definitelyIdentityMatrix = false;
        return M[index];
    }
    const T& operator[](u32 index) const { return M[index]; }
    T& operator()(s32 row, s32 col)
    {
        definitelyIdentityMatrix = false;
        return M[row * 4 + col];
    }
    const T& operator()(s32 row, s32 col) const { return M[row * 4 + col]; }

    const T* pointer() const { return M; }
    T* pointer()
    {
        definitelyIdentityMatrix = false;
        return M;
    }

    bool getDefinitelyIdentityMatrix() const { return definitelyIdentityMatrix; }
    void setDefinitelyIdentityMatrix(bool isDefinitelyIdentityMatrix)
    {
        definitelyIdentityMatrix = isDefinitelyIdentityMatrix;
    }

    // out = a "times" b: element 4i+j = sum_k b[4i+k] * a[4k+j], i.e. b is applied first.
    static void setbyproduct_nocheck(T* out, const T* a, const T* b)
    {
        T r[16];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r[4 * i + j] = b[4 * i + 0] * a[0 + j] + b[4 * i + 1] * a[4 + j] + b[4 * i + 2] * a[8 + j] +
                               b[4 * i + 3] * a[12 + j];
        std::memcpy(out, r, sizeof(r));
    }

    // When either operand is marked as identity the product is a copy of the other one.
    bool copyIfIdentityOperand(const CMatrix4Base& other, CMatrix4Base& out) const
    {
        if (definitelyIdentityMatrix)
            out = other;
        else if (other.definitelyIdentityMatrix)
            out = *this;
        else
            return false;
        return true;
    }

    // The product with another matrix (the other one applied first); an operand
    // marked as identity makes the result a copy of the other operand.
    void mult(const CMatrix4Base& other, CMatrix4Base& out) const
    {
        if (copyIfIdentityOperand(other, out))
            return;
        setbyproduct_nocheck(out.M, M, other.M);
        out.definitelyIdentityMatrix = false;
    }

    // Product of the upper-left 3x3 parts (this applied after other), the rest the
    // identity's; an operand marked as identity makes the result a copy of the other.
    void mult33(const CMatrix4Base& other, CMatrix4Base& out) const
    {
        if (copyIfIdentityOperand(other, out))
            return;
        T r[16] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[4 * i + j] = other.M[4 * i] * M[j] + other.M[4 * i + 1] * M[4 + j] + other.M[4 * i + 2] * M[8 + j];
        r[15] = 1;
        std::memcpy(out.M, r, sizeof(r));
        out.definitelyIdentityMatrix = false;
    }

    // Product of two affine matrices (column 3 taken as 0, 0, 0, 1): this applied
    // after b, so a child's relative matrix under its parent's absolute one.
    void mult34(const CMatrix4Base& b, CMatrix4Base& out) const
    {
        if (copyIfIdentityOperand(b, out))
            return;
        const T* a = M;
        const T* m = b.M;
        T r[16];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[4 * i + j] = m[4 * i] * a[j] + m[4 * i + 1] * a[4 + j] + m[4 * i + 2] * a[8 + j];
        for (int j = 0; j < 3; ++j)
            r[12 + j] = a[12 + j] + m[12] * a[j] + m[13] * a[4 + j] + m[14] * a[8 + j];
        r[3] = r[7] = r[11] = 0;
        r[15] = 1;
        std::memcpy(out.M, r, sizeof(r));
        out.definitelyIdentityMatrix = false;
    }

protected:
    void setIdentityValues()
    {
        std::memset(M, 0, sizeof(M));
        M[0] = M[5] = M[10] = M[15] = (T)1;
    }

    T M[16];
    bool definitelyIdentityMatrix;
};

} // namespace detail

template <class T>
class CMatrix4 : public detail::CMatrix4Base<T> {
    typedef detail::CMatrix4Base<T> Base;

public:
    enum eConstructor { EM4CONST_NOTHING = 0, EM4CONST_IDENTITY };

    // The identity, marked as such.
    CMatrix4() {}
    explicit CMatrix4(eConstructor c)
    {
        if (c == EM4CONST_NOTHING)
            this->definitelyIdentityMatrix = false;
    }
    CMatrix4(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11, T m12, T m13, T m14, T m15)
    {
        const T v[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
        std::memcpy(this->M, v, sizeof(v));
        this->definitelyIdentityMatrix = false;
    }

    // Exact comparison of all elements.
    bool operator==(const CMatrix4& o) const
    {
        if (this->definitelyIdentityMatrix && o.definitelyIdentityMatrix)
            return true;
        for (int i = 0; i < 16; ++i)
            if (this->M[i] != o.M[i])
                return false;
        return true;
    }
    bool operator!=(const CMatrix4& o) const { return !(*this == o); }

    CMatrix4 operator*(const CMatrix4& other) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        this->mult(other, r);
        return r;
    }
    CMatrix4& operator*=(const CMatrix4& other)
    {
        CMatrix4 r(EM4CONST_NOTHING);
        this->mult(other, r);
        return *this = r;
    }
    CMatrix4 operator*(T scalar) const
    {
        CMatrix4 r(*this);
        for (int i = 0; i < 16; ++i)
            r.M[i] *= scalar;
        r.definitelyIdentityMatrix = false;
        return r;
    }
    CMatrix4 operator+(const CMatrix4& o) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        for (int i = 0; i < 16; ++i)
            r.M[i] = this->M[i] + o.M[i];
        return r;
    }

    CMatrix4& setbyproduct(const CMatrix4& a, const CMatrix4& b)
    {
        a.mult(b, *this);
        return *this;
    }

    CMatrix4& makeIdentity()
    {
        this->setIdentityValues();
        this->definitelyIdentityMatrix = true;
        return *this;
    }

    // Compares the values; the mark is a shortcut only.
    bool isIdentity() const
    {
        if (this->definitelyIdentityMatrix)
            return true;
        for (int i = 0; i < 16; ++i) {
            const T expect = (i % 5 == 0) ? (T)1 : (T)0;
            if (this->M[i] != expect)
                return false;
        }
        return true;
    }

    vector3d<T> getTranslation() const { return vector3d<T>(this->M[12], this->M[13], this->M[14]); }
    CMatrix4& setTranslation(const vector3d<T>& t)
    {
        this->M[12] = t.X;
        this->M[13] = t.Y;
        this->M[14] = t.Z;
        this->definitelyIdentityMatrix = false;
        return *this;
    }

    CMatrix4& setScale(const vector3d<T>& s)
    {
        this->M[0] = s.X;
        this->M[5] = s.Y;
        this->M[10] = s.Z;
        this->definitelyIdentityMatrix = false;
        return *this;
    }
    // Lengths of rows 0, 1, 2.
    vector3d<T> getScale() const
    {
        return vector3d<T>(vector3d<T>(this->M[0], this->M[1], this->M[2]).getLength(),
                           vector3d<T>(this->M[4], this->M[5], this->M[6]).getLength(),
                           vector3d<T>(this->M[8], this->M[9], this->M[10]).getLength());
    }

    // Writes the rotation part from Euler angles (radians, X then Y then Z);
    // getRotationDegrees() reads the same convention back.
    CMatrix4& setRotationRadians(const vector3d<T>& rotation)
    {
        const f64 cx = std::cos(rotation.X), sx = std::sin(rotation.X);
        const f64 cy = std::cos(rotation.Y), sy = std::sin(rotation.Y);
        const f64 cz = std::cos(rotation.Z), sz = std::sin(rotation.Z);
        this->M[0] = (T)(cy * cz);
        this->M[1] = (T)(cy * sz);
        this->M[2] = (T)(-sy);
        this->M[4] = (T)(sx * sy * cz - cx * sz);
        this->M[5] = (T)(sx * sy * sz + cx * cz);
        this->M[6] = (T)(sx * cy);
        this->M[8] = (T)(cx * sy * cz + sx * sz);
        this->M[9] = (T)(cx * sy * sz - sx * cz);
        this->M[10] = (T)(cx * cy);
        this->definitelyIdentityMatrix = false;
        return *this;
    }
    CMatrix4& setRotationDegrees(const vector3d<T>& rotation) { return setRotationRadians(rotation * (T)DEGTORAD); }

    // Euler angles in degrees, each in [0, 360).
    vector3d<T> getRotationDegrees() const
    {
        const T* m = this->M;
        // Rounding can carry a pitch of 90 degrees a little past 1, where asin has no value.
        const f64 sinY = std::clamp((f64)m[2], -1.0, 1.0);
        f64 y = -std::asin(sinY);
        const f64 k = std::cos(std::asin(sinY));
        f64 x, z;
        if (std::fabs(k) > 1e-8) {
            x = std::atan2((f64)m[6] / k, (f64)m[10] / k);
            z = std::atan2((f64)m[1] / k, (f64)m[0] / k);
        } else {
            x = 0;
            z = std::atan2(-(f64)m[4], (f64)m[5]);
        }
        x *= RADTODEG64;
        y *= RADTODEG64;
        z *= RADTODEG64;
        if (x < 0) x += 360;
        if (y < 0) y += 360;
        if (z < 0) z += 360;
        return vector3d<T>((T)x, (T)y, (T)z);
    }

    // Point transform: x' = m0 x + m4 y + m8 z + m12, and so on.
    void transformVect(vector3d<T>& v) const
    {
        const vector3d<T> in = v;
        transformVect(v, in);
    }
    void transformVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        const T* m = this->M;
        out.X = m[0] * in.X + m[4] * in.Y + m[8] * in.Z + m[12];
        out.Y = m[1] * in.X + m[5] * in.Y + m[9] * in.Z + m[13];
        out.Z = m[2] * in.X + m[6] * in.Y + m[10] * in.Z + m[14];
    }
    // Full homogeneous transform of (x, y, z, 1) into four components.
    void transformVect(T* out, const vector3d<T>& in) const
    {
        const T* m = this->M;
        out[0] = m[0] * in.X + m[4] * in.Y + m[8] * in.Z + m[12];
        out[1] = m[1] * in.X + m[5] * in.Y + m[9] * in.Z + m[13];
        out[2] = m[2] * in.X + m[6] * in.Y + m[10] * in.Z + m[14];
        out[3] = m[3] * in.X + m[7] * in.Y + m[11] * in.Z + m[15];
    }
    // Direction transform (no translation).
    void rotateVect(vector3d<T>& v) const
    {
        const vector3d<T> in = v;
        rotateVect(v, in);
    }
    void rotateVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        const T* m = this->M;
        out.X = m[0] * in.X + m[4] * in.Y + m[8] * in.Z;
        out.Y = m[1] * in.X + m[5] * in.Y + m[9] * in.Z;
        out.Z = m[2] * in.X + m[6] * in.Y + m[10] * in.Z;
    }
    // Direction transform by the transposed rotation part.
    void inverseRotateVect(vector3d<T>& v) const
    {
        const vector3d<T> in = v;
        const T* m = this->M;
        v.X = in.X * m[0] + in.Y * m[1] + in.Z * m[2];
        v.Y = in.X * m[4] + in.Y * m[5] + in.Z * m[6];
        v.Z = in.X * m[8] + in.Y * m[9] + in.Z * m[10];
    }

    // Transforms both corners as points and repairs the box.
    void transformBox(aabbox3d<T>& box) const
    {
        if (this->definitelyIdentityMatrix)
            return;
        transformVect(box.MinEdge);
        transformVect(box.MaxEdge);
        box.repair();
    }

    // The tight box around the transformed box.
    void transformBoxEx(aabbox3d<T>& box) const
    {
        const T* m = this->M;
        const T oldMin[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
        const T oldMax[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
        T newMin[3], newMax[3];
        for (int i = 0; i < 3; ++i) {
            newMin[i] = newMax[i] = m[12 + i];
            for (int j = 0; j < 3; ++j) {
                const T a = m[4 * j + i] * oldMin[j];
                const T b = m[4 * j + i] * oldMax[j];
                if (a < b) {
                    newMin[i] += a;
                    newMax[i] += b;
                } else {
                    newMin[i] += b;
                    newMax[i] += a;
                }
            }
        }
        box.MinEdge.set(newMin[0], newMin[1], newMin[2]);
        box.MaxEdge.set(newMax[0], newMax[1], newMax[2]);
    }

    // False (out untouched) when the determinant is at most 1e-6 in magnitude.
    bool getInverse(CMatrix4& out) const
    {
        if (this->definitelyIdentityMatrix) {
            out = *this;
            return true;
        }
        const T* m = this->M;
        T inv[16];
        inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
                 m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
        inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
                 m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
        inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
                 m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
        inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
                  m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
        inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
                 m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
        inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
                 m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
        inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
                 m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
        inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
                  m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
        inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
                 m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
        inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
                 m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
        inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
                  m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
        inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
                  m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
        inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
                 m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
        inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
                 m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
        inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
                  m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
        inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
                  m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

        const T det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
        if (std::fabs(det) <= (T)1e-6)
            return false;
        const T invDet = (T)1 / det;
        for (int i = 0; i < 16; ++i)
            out.M[i] = inv[i] * invDet;
        out.definitelyIdentityMatrix = false;
        return true;
    }

    bool makeInverse()
    {
        CMatrix4 tmp(EM4CONST_NOTHING);
        if (getInverse(tmp)) {
            *this = tmp;
            return true;
        }
        return false;
    }

    CMatrix4 getTransposed() const
    {
        CMatrix4 t(EM4CONST_NOTHING);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                t.M[4 * c + r] = this->M[4 * r + c];
        t.definitelyIdentityMatrix = this->definitelyIdentityMatrix;
        return t;
    }

    bool equals(const CMatrix4& o, T tolerance = (T)ROUNDING_ERROR_f32) const
    {
        for (int i = 0; i < 16; ++i)
            if (!core::equals(this->M[i], o.M[i], tolerance))
                return false;
        return true;
    }
};

typedef CMatrix4<f32> matrix4;

// The shared identity, with its mark set.
extern const CMatrix4<f32> IdentityMatrix;

} // namespace core
} // namespace eng
