#pragma once
#include "eng/core/aabbox3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/plane3d.h"

namespace eng {
namespace scene {

// The visible volume: six planes with outward unit normals, the eye and a world box.
struct SViewFrustum {
    enum VFPLANES { VF_FAR_PLANE = 0, VF_NEAR_PLANE, VF_LEFT_PLANE, VF_RIGHT_PLANE, VF_BOTTOM_PLANE, VF_TOP_PLANE,
                    VF_PLANE_COUNT };

    // From a view-projection matrix (view applied first).
    void setFrom(const core::CMatrix4<f32>& m);
    // The box of the eye and the far corners (and the near ones with the flag).
    void recalculateBoundingBox();
    const core::aabbox3d<f32>& getBoundingBox() const { return BoundingBox; }
    // Far corners; (0, 0, 0) when the planes meet in no single point.
    core::vector3d<f32> getFarLeftUp() const;
    core::vector3d<f32> getFarRightUp() const;
    core::vector3d<f32> getFarLeftDown() const;
    core::vector3d<f32> getFarRightDown() const;

    // Clear: the eye and the far corners already hold a perspective frustum.
    bool IncludeNearCorners = false;
    core::vector3d<f32> CameraPosition = core::vector3d<f32>(0, 0, 0);
    core::plane3d<f32> Planes[VF_PLANE_COUNT];
    core::aabbox3d<f32> BoundingBox;
};

} // namespace scene
} // namespace eng
