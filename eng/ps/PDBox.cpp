/*
 * An emission box is kept as a corner and three edge vectors, and a point is that corner plus a
 * random fraction of each edge, which still works once the box is turned. The constructors and
 * transform all go through setCorners, which derives the remaining fields from two corners.
 */
#include "eng/ps/PDBox.h"

#include <algorithm>

namespace eng {
namespace ps {

PDBox::PDBox(const core::vector3df& a, const core::vector3df& b)
{
    setCorners(core::vector3df(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)),
               core::vector3df(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)));
}

PDBox::PDBox(f32 width, f32 height, f32 depth)
{
    const core::vector3df half(width / 2, height / 2, depth / 2);
    setCorners(-half, half);
}

void PDBox::setCorners(const core::vector3df& min, const core::vector3df& max)
{
    Min = min;
    Max = max;
    Diff = max - min;
    Dimensions = Diff;
    Size = Dimensions.X + Dimensions.Y + Dimensions.Z;
    Edges[0] = core::vector3df(Dimensions.X, 0, 0);
    Edges[1] = core::vector3df(0, Dimensions.Y, 0);
    Edges[2] = core::vector3df(0, 0, Dimensions.Z);
}

bool PDBox::within(const core::vector3df& p) const
{
    return p.X >= Min.X && p.X <= Max.X && p.Y >= Min.Y && p.Y <= Max.Y && p.Z >= Min.Z && p.Z <= Max.Z;
}

core::vector3df PDBox::generate(PSRandom& random) const
{
    // Named draws fix the order of x, y and z, so a given seed repeats the same points.
    const f32 a = random.rand();
    const f32 b = random.rand();
    const f32 c = random.rand();
    return Min + Edges[0] * a + Edges[1] * b + Edges[2] * c;
}

void PDBox::transform(const core::CMatrix4<f32>& m)
{
    const f32 size = Size;
    // Dimensions is never touched by the matrix, so every call starts from the unturned shape.
    const core::vector3df half = Dimensions / 2;
    setCorners(-half, half);
    Size = size;
    m.transformVect(Min);
    m.transformVect(Max);
    for (auto& edge : Edges)
        m.rotateVect(edge);
    Diff = Max - Min;
}

} // namespace ps
} // namespace eng
