/*
 * Turns single-precision vectors in two ways: an axis and angle become a half-angle quaternion
 * whose matrix rows multiply the vector, while Euler angles become an engine matrix whose rotation
 * part Rotate33() applies.
 */
#include "EffectEditor/Efflib/EffMath.h"

#include <cmath>

namespace effmath {

vec3 RotateByQuaternion(float x, float y, float z, float w, const vec3& v)
{
    // Nothing divides by the quaternion's length, so a length other than one distorts the vector:
    // (0, 0, 1, 1) takes (1, 0, 0) to (-1, 2, 0).
    const float r0[3] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)};
    const float r1[3] = {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)};
    const float r2[3] = {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)};
    return vec3(r0[0] * v.X + r0[1] * v.Y + r0[2] * v.Z, r1[0] * v.X + r1[1] * v.Y + r1[2] * v.Z,
                r2[0] * v.X + r2[1] * v.Y + r2[2] * v.Z);
}

vec3 TurnAbout(const vec3& axis, float angle, const vec3& v)
{
    if (angle == 0)
        return v;
    const float s = std::sin(angle * 0.5f);
    return RotateByQuaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle * 0.5f), v);
}

eng::core::CMatrix4<float> EulerMatrix(float x, float y, float z)
{
    eng::core::CMatrix4<float> m;
    m.setRotationRadians(vec3(x, y, z));
    return m;
}

vec3 Rotate33(const eng::core::CMatrix4<float>& m, const vec3& v)
{
    return vec3(m[0] * v.X + m[4] * v.Y + m[8] * v.Z, m[1] * v.X + m[5] * v.Y + m[9] * v.Z,
                m[2] * v.X + m[6] * v.Y + m[10] * v.Z);
}

} // namespace effmath
