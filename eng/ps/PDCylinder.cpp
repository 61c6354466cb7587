/*
 * Points are drawn from a cylinder held as a base point, an axis vector as long as the height, and
 * two side vectors. The method place builds this frame, transform rebuilds it from Height before
 * applying the matrix, and generate and within both read the result.
 */
#include "eng/ps/PDCylinder.h"

#include <cmath>

namespace eng {
namespace ps {

PDCylinder::PDCylinder(f32 height, f32 radius)
    : RadiusOut(radius), RadiusOutSq(radius * radius), RadiusDiff(radius), Height(height)
{
    Size = core::PI * radius * radius * height;
    place(core::vector3df(0, -height / 2, 0), core::vector3df(0, height, 0));
}

void PDCylinder::place(const core::vector3df& base, const core::vector3df& axis)
{
    P0 = base;
    Axis = axis;
    const f32 lengthSq = axis.getLengthSQ();
    // A zero height stores 0 here instead of dividing by zero.
    AxisLengthSqInv = lengthSq == 0 ? 0 : 1 / lengthSq;
    const core::vector3df dir = core::vector3df(axis).normalize();
    core::vector3df basis(1, 0, 0);
    // Removing the part along dir from a nearly parallel basis would leave almost nothing to
    // normalize, so y replaces x then. An upright cylinder keeps x: U is (1, 0, 0) and V is (0, 0,
    // -1).
    if (std::fabs(basis.dotProduct(dir)) > 0.999f)
        basis = core::vector3df(0, 1, 0);
    U = (basis - dir * basis.dotProduct(dir)).normalize();
    V = dir.crossProduct(U);
}

bool PDCylinder::within(const core::vector3df& p) const
{
    const f32 t = (p - P0).dotProduct(Axis) * AxisLengthSqInv;
    if (t < 0 || t > 1)
        return false;
    const f32 distSq = p.getDistanceFromSQ(P0 + Axis * t);
    return distSq >= RadiusInSq && distSq <= RadiusOutSq;
}

core::vector3df PDCylinder::generate(PSRandom& random) const
{
    const f32 h = random.rand();
    const f32 t = random.rand();
    const f32 r = random.rand();
    const f32 angle = 2 * core::PI * t;
    const f32 radius = RadiusIn + r * RadiusDiff;
    return P0 + Axis * h + U * (radius * std::cos(angle)) + V * (radius * std::sin(angle));
}

// The side vectors turn and scale with the matrix as the base and axis do, so a scaled
// emitter scales its cylinder's radius too.
void PDCylinder::transform(const core::CMatrix4<f32>& m)
{
    place(core::vector3df(0, -Height / 2, 0), core::vector3df(0, Height, 0));
    m.rotateVect(P0);
    m.rotateVect(Axis);
    m.rotateVect(U);
    m.rotateVect(V);
    // Scaling changes the axis length, so the inverse must follow: height 2 scaled by 3 gives 1 /
    // 36.
    const f32 lengthSq = Axis.getLengthSQ();
    AxisLengthSqInv = lengthSq == 0 ? 0 : 1 / lengthSq;
}

} // namespace ps
} // namespace eng
