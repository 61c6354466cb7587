#pragma once
#include "eng/core/matrix4.h"

namespace eng {
namespace core {

// The camera's look-at matrix: x = view direction x up, so with the engine's
// left-handed projection a right-handed world is shown unmirrored.
template <class T>
void buildCameraLookAtMatrix(CMatrix4<T>& m, const vector3d<T>& eye, const vector3d<T>& target,
                             const vector3d<T>& up)
{
    vector3d<T> z = target - eye;
    if (z.getLengthSQ() != 0)
        z.normalize();
    vector3d<T> x = z.crossProduct(up);
    if (x.getLengthSQ() != 0)
        x.normalize();
    const vector3d<T> y = x.crossProduct(z);
    m[0] = x.X; m[4] = x.Y; m[8] = x.Z;
    m[1] = y.X; m[5] = y.Y; m[9] = y.Z;
    m[2] = z.X; m[6] = z.Y; m[10] = z.Z;
    m[3] = m[7] = m[11] = 0;
    m[12] = -x.dotProduct(eye);
    m[13] = -y.dotProduct(eye);
    m[14] = -z.dotProduct(eye);
    m[15] = 1;
    m.setDefinitelyIdentityMatrix(false);
}

} // namespace core
} // namespace eng
