/*
 * Declares the scene's spatial queries: hits against the triangles of a selector, conversion
 * between screen points and world space, and picking of nodes. A pick from the screen can also be
 * done in two steps, by turning the position into a ray and passing that ray to the node query,
 * which additionally accepts a root node. Nodes come back as raw pointers, so a caller that keeps
 * one must grab it.
 */
#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/line3d.h"
#include "eng/core/position2d.h"
#include "eng/core/triangle3d.h"

namespace eng {
namespace scene {

class ICameraSceneNode;
class ISceneNode;
class ITriangleSelector;

// Picking, ray and ellipsoid queries against triangles, screen <-> world. A null
// camera means the scene manager's active camera.
class ISceneCollisionManager : public IReferenceCounted {
public:
    // Results come back through the two reference arguments, and the returned bool has to be
    // tested before they are used.
    virtual bool getCollisionPoint(const core::line3d<f32>& ray, ITriangleSelector* selector,
                                   core::vector3d<f32>& outPoint, core::triangle3d<f32>& outTriangle) = 0;
    // The radius is a vector because the moving body is an ellipsoid with its own extent on each
    // axis. The new position is the return value; the triangle and the falling state come back
    // through the references.
    virtual core::vector3d<f32> getCollisionResultPosition(ITriangleSelector* selector,
                                                           const core::vector3d<f32>& position,
                                                           const core::vector3d<f32>& radius,
                                                           const core::vector3d<f32>& velocity,
                                                           core::triangle3d<f32>& outTriangle, bool& outFalling,
                                                           f32 slidingSpeed, const core::vector3d<f32>& gravity) = 0;
    virtual core::line3d<f32> getRayFromScreenCoordinates(const core::position2d<s32>& position,
                                                          ICameraSceneNode* camera = nullptr) = 0;
    virtual core::position2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3d<f32>& position,
                                                                     ICameraSceneNode* camera = nullptr) = 0;
    virtual ISceneNode* getSceneNodeFromScreenCoordinatesBB(const core::position2d<s32>& position,
                                                            s32 idBitMask = 0, bool noDebugObjects = false) = 0;
    virtual ISceneNode* getSceneNodeFromRayBB(const core::line3d<f32>& ray, s32 idBitMask = 0,
                                              bool noDebugObjects = false, ISceneNode* root = nullptr) = 0;
    virtual ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask = 0,
                                                 bool noDebugObjects = false) = 0;
};

} // namespace scene
} // namespace eng
