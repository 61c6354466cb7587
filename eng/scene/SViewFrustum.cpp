/*
 * Derives six planes from a view-projection matrix, then the corners and the bounding box from
 * those planes. setFrom() ends by computing the box, which also reads CameraPosition and
 * IncludeNearCorners, so set these first or call recalculateBoundingBox() again after changing
 * them.
 */
#include "eng/scene/SViewFrustum.h"

#include <cmath>

namespace eng {
namespace scene {

namespace {

// The point shared by three planes; (0, 0, 0) when they meet in no single point.
core::vector3d<f32> corner(const core::plane3d<f32>& p, const core::plane3d<f32>& q, const core::plane3d<f32>& r)
{
    core::vector3d<f32> point, direction;
    // The first two planes meet in a line, which is then cut with the third.
    if (!p.getIntersectionWithPlane(q, point, direction))
        return core::vector3d<f32>(0, 0, 0);
    const f32 d = r.Normal.dotProduct(direction);
    if (d == 0)
        return core::vector3d<f32>(0, 0, 0);
    // Solves r.Normal * (point + t * direction) + r.D = 0 for t. With normal (1, 0, 0), D = -5,
    // point (0, 0, 0) and direction (1, 0, 0), t is 5.
    const f32 t = -(r.Normal.dotProduct(point) + r.D) / d;
    return point + direction * t;
}

void setPlane(core::plane3d<f32>& plane, f32 x, f32 y, f32 z, f32 d)
{
    plane.Normal.set(x, y, z);
    plane.D = d;
}

} // namespace

void SViewFrustum::setFrom(const core::CMatrix4<f32>& mat)
{
    const f32* m = mat.pointer();
    setPlane(Planes[VF_FAR_PLANE], m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]);
    // Near is the z row alone because depth starts at 0, whereas x and y run from -w to w and need
    // the w row added.
    setPlane(Planes[VF_NEAR_PLANE], m[2], m[6], m[10], m[14]);
    setPlane(Planes[VF_LEFT_PLANE], m[3] + m[0], m[7] + m[4], m[11] + m[8], m[15] + m[12]);
    setPlane(Planes[VF_RIGHT_PLANE], m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]);
    setPlane(Planes[VF_BOTTOM_PLANE], m[3] + m[1], m[7] + m[5], m[11] + m[9], m[15] + m[13]);
    setPlane(Planes[VF_TOP_PLANE], m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]);
    for (core::plane3d<f32>& p : Planes) {
        const f32 length = p.Normal.getLength();
        // A zero normal has no direction and would divide by zero, so such a plane stays unscaled.
        if (length == 0)
            continue;
        // The negative factor also flips the inward normals outward. For an identity matrix the
        // left plane (1, 0, 0), D = 1 becomes (-1, 0, 0), D = -1, so x = -2 lies at +1, outside.
        const f32 k = -1.f / length;
        p.Normal *= k;
        p.D *= k;
    }
    recalculateBoundingBox();
}

core::vector3d<f32> SViewFrustum::getFarLeftUp() const
{
    return corner(Planes[VF_FAR_PLANE], Planes[VF_TOP_PLANE], Planes[VF_LEFT_PLANE]);
}

core::vector3d<f32> SViewFrustum::getFarRightUp() const
{
    return corner(Planes[VF_FAR_PLANE], Planes[VF_TOP_PLANE], Planes[VF_RIGHT_PLANE]);
}

core::vector3d<f32> SViewFrustum::getFarLeftDown() const
{
    return corner(Planes[VF_FAR_PLANE], Planes[VF_BOTTOM_PLANE], Planes[VF_LEFT_PLANE]);
}

core::vector3d<f32> SViewFrustum::getFarRightDown() const
{
    return corner(Planes[VF_FAR_PLANE], Planes[VF_BOTTOM_PLANE], Planes[VF_RIGHT_PLANE]);
}

void SViewFrustum::recalculateBoundingBox()
{
    // Starting from the eye lets it stand in for the near end when the near corners are left out.
    BoundingBox.reset(CameraPosition);
    const int ends[2] = {VF_FAR_PLANE, VF_NEAR_PLANE};
    for (int e = 0; e < (IncludeNearCorners ? 2 : 1); ++e) {
        const core::plane3d<f32>& end = Planes[ends[e]];
        BoundingBox.addInternalPoint(corner(end, Planes[VF_TOP_PLANE], Planes[VF_LEFT_PLANE]));
        BoundingBox.addInternalPoint(corner(end, Planes[VF_TOP_PLANE], Planes[VF_RIGHT_PLANE]));
        BoundingBox.addInternalPoint(corner(end, Planes[VF_BOTTOM_PLANE], Planes[VF_LEFT_PLANE]));
        BoundingBox.addInternalPoint(corner(end, Planes[VF_BOTTOM_PLANE], Planes[VF_RIGHT_PLANE]));
    }
}

} // namespace scene
} // namespace eng
