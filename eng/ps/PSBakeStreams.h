#pragma once
// The output attributes a bake writes, addressed per vertex.
#include "eng/core/matrix4.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/video/CVertexStreams.h"

#include <cmath>

namespace eng {
namespace ps {

// One attribute in a mapped interleaved buffer; null when the output lacks it.
struct SBakeStream {
    u8* Base = nullptr;
    u32 Stride = 0;

    template <class V>
    V& at(u32 vertex) const
    {
        return *reinterpret_cast<V*>(Base + Stride * vertex);
    }
    explicit operator bool() const { return Base != nullptr; }
};

struct SBakeStreams {
    SBakeStream Position;
    SBakeStream TexCoord;
    SBakeStream Normal;
    SBakeStream Color;
};

// Quaternion helpers the position bakers share.
struct SQuat {
    core::vector3df V;
    f32 W = 1;

    // The rotation by angle about a (not normalised here).
    static SQuat about(const core::vector3df& a, f32 angle)
    {
        return {a * std::sin(angle / 2), std::cos(angle / 2)};
    }
    core::vector3df apply(const core::vector3df& v) const
    {
        const core::vector3df c = V.crossProduct(v);
        return v + c * (2 * W) + V.crossProduct(c) * 2;
    }
    core::CMatrix4<f32> toMatrix() const;
};

inline core::CMatrix4<f32> SQuat::toMatrix() const
{
    core::CMatrix4<f32> m;
    const f32 x = V.X, y = V.Y, z = V.Z, w = W;
    f32* M = m.pointer();
    M[0] = 1 - 2 * y * y - 2 * z * z;
    M[1] = 2 * x * y - 2 * z * w;
    M[2] = 2 * x * z + 2 * y * w;
    M[3] = 0;
    M[4] = 2 * x * y + 2 * z * w;
    M[5] = 1 - 2 * x * x - 2 * z * z;
    M[6] = 2 * y * z - 2 * x * w;
    M[7] = 0;
    M[8] = 2 * x * z - 2 * y * w;
    M[9] = 2 * y * z + 2 * x * w;
    M[10] = 1 - 2 * x * x - 2 * y * y;
    M[11] = 0;
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
    return m;
}

} // namespace ps
} // namespace eng
