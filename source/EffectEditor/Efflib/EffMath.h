#pragma once
// Rotations shared by the shapes, the quad kinds and the emitter.
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"

namespace effmath {

typedef eng::core::vector3d<float> vec3;

// v turned by the rotation matrix of the quaternion (x, y, z, w), which need not be a unit one.
vec3 RotateByQuaternion(float x, float y, float z, float w, const vec3& v);
// v turned about axis by angle radians; unchanged for a zero angle.
vec3 TurnAbout(const vec3& axis, float angle, const vec3& v);
// The normalised copy; a zero vector stays zero.
inline vec3 Normalised(vec3 v)
{
    return v.normalize();
}
// The engine's Euler rotation matrix (radians, double precision), no translation.
eng::core::CMatrix4<float> EulerMatrix(float x, float y, float z);
// The 3x3 part of m applied to v: x' = M0 x + M4 y + M8 z and so on.
vec3 Rotate33(const eng::core::CMatrix4<float>& m, const vec3& v);

} // namespace effmath
