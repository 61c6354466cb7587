/*
 * Converts rotations between quaternion and matrix form and builds quaternions by interpolation or
 * from two directions. Both matrix conversions share one element layout, with 2XY - 2ZW in m[1]
 * and 2XY + 2ZW in m[4], so they must change together.
 */
#include "eng/core/quaternion.h"

namespace eng {
namespace core {

const CMatrix4<f32> IdentityMatrix;

quaternion& quaternion::operator=(const CMatrix4<f32>& mat)
{
    const f32* m = mat.pointer();
    const f32 t = m[0] + m[5] + m[10];
    // Each branch starts from a component well away from zero, because the others are divided by
    // it. Here t + 1 equals 4WW: identity has t = 3, s = 2, W = 1.
    if (t > 0.0f) {
        const f32 s = std::sqrt(t + 1.0f);
        W = s * 0.5f;
        const f32 r = 0.5f / s;
        X = r * (m[9] - m[6]);
        Y = r * (m[2] - m[8]);
        Z = r * (m[4] - m[1]);
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const f32 s = std::sqrt(m[0] + 1.0f - m[5] - m[10]);
        X = s * 0.5f;
        const f32 r = 0.5f / s;
        Y = r * (m[1] + m[4]);
        Z = r * (m[2] + m[8]);
        W = r * (m[9] - m[6]);
    } else if (m[5] > m[10]) {
        const f32 s = std::sqrt(m[5] + 1.0f - m[0] - m[10]);
        Y = s * 0.5f;
        const f32 r = 0.5f / s;
        X = r * (m[1] + m[4]);
        Z = r * (m[6] + m[9]);
        W = r * (m[2] - m[8]);
    } else {
        const f32 s = std::sqrt(m[10] + 1.0f - m[0] - m[5]);
        Z = s * 0.5f;
        const f32 r = 0.5f / s;
        X = r * (m[2] + m[8]);
        Y = r * (m[6] + m[9]);
        W = r * (m[4] - m[1]);
    }
    return normalize();
}

void quaternion::getMatrix(CMatrix4<f32>& dest) const
{
    f32* m = dest.pointer();
    m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
    m[1] = 2.0f * X * Y - 2.0f * Z * W;
    m[2] = 2.0f * X * Z + 2.0f * Y * W;
    m[3] = 0.0f;
    m[4] = 2.0f * X * Y + 2.0f * Z * W;
    m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
    m[6] = 2.0f * Y * Z - 2.0f * X * W;
    m[7] = 0.0f;
    m[8] = 2.0f * X * Z - 2.0f * Y * W;
    m[9] = 2.0f * Y * Z + 2.0f * X * W;
    m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    dest.setDefinitelyIdentityMatrix(false);
}

quaternion& quaternion::slerp(quaternion q1, quaternion q2, f32 t)
{
    f32 d = q1.dotProduct(q2);
    // A quaternion and its negative are the same rotation; flipping q1 selects the shorter arc.
    if (d < 0.0f) {
        q1 *= -1.0f;
        d = -d;
    }
    // Near d = 1 sin(theta) approaches zero and k would blow up, so a normalized linear blend
    // takes over. That also keeps acos from a d rounded above 1.
    if (1.0f - d >= 0.05f) {
        const f32 theta = std::acos(d);
        const f32 k = 1.0f / std::sin(theta);
        *this = q1 * (std::sin((1.0f - t) * theta) * k) + q2 * (std::sin(t * theta) * k);
        return *this;
    }
    *this = q1 * (1.0f - t) + q2 * t;
    return normalize();
}

quaternion& quaternion::rotationFromTo(vector3d<f32> from, vector3d<f32> to)
{
    from.normalize();
    to.normalize();
    const f32 d = from.dotProduct(to);
    if (d >= 1.0f)
        return makeIdentity();
    // Opposite directions do not fix an axis, so any perpendicular serves; the second cross
    // product covers from lying along X.
    if (d <= -1.0f) {
        vector3d<f32> axis = from.crossProduct(vector3d<f32>(1.0f, 0.0f, 0.0f));
        if (axis.getLengthSQ() == 0.0f)
            axis = from.crossProduct(vector3d<f32>(0.0f, 1.0f, 0.0f));
        axis.normalize();
        X = axis.X;
        Y = axis.Y;
        Z = axis.Z;
        W = std::cos(PI * 0.5f);
        return *this;
    }
    // This is twice the cosine of the half angle. For a quarter turn d = 0 and s = 1.414, so W and
    // the length of c are both 0.707.
    const f32 s = std::sqrt((1.0f + d) * 2.0f);
    const f32 invs = 1.0f / s;
    const vector3d<f32> c = from.crossProduct(to) * invs;
    X = c.X;
    Y = c.Y;
    Z = c.Z;
    W = s * 0.5f;
    return *this;
}

} // namespace core
} // namespace eng
