/*
 * A point is a random direction from the centre times a distance between the two radii, which the
 * constructor sorts and squares in advance.
 */
#include "eng/ps/PDSphere.h"

#include <algorithm>

namespace eng {
namespace ps {

PDSphere::PDSphere(const core::vector3df& centre, f32 r1, f32 r2)
    : Centre(centre), RadiusOut(std::max(r1, r2)), RadiusIn(std::min(r1, r2))
{
    RadiusOutSq = RadiusOut * RadiusOut;
    RadiusInSq = RadiusIn * RadiusIn;
    RadiusDiff = RadiusOut - RadiusIn;
    Shell = RadiusOut == RadiusIn;
    // A thin shell has no volume, so its surface area serves as the size.
    Size = Shell ? 4 * core::PI * RadiusOutSq
                 : 4 * core::PI / 3 * (RadiusOutSq * RadiusOut - RadiusInSq * RadiusIn);
}

bool PDSphere::within(const core::vector3df& p) const
{
    const f32 distSq = p.getDistanceFromSQ(Centre);
    return distSq >= RadiusInSq && distSq <= RadiusOutSq;
}

core::vector3df PDSphere::generate(PSRandom& random) const
{
    core::vector3df v;
    // Draws outside the ball of radius 0.5 are repeated, since normalizing them would favour the
    // cube's corners: (0.4, 0.4, 0.4) has squared length 0.48.
    do {
        v.X = random.rand() - 0.5f;
        v.Y = random.rand() - 0.5f;
        v.Z = random.rand() - 0.5f;
    } while (v.getLengthSQ() > 0.25f);
    v.normalize();
    const f32 radius = Shell ? RadiusOut : RadiusIn + random.rand() * RadiusDiff;
    return Centre + v * radius;
}

} // namespace ps
} // namespace eng
