/*
 * Declares the collision manager that serves ray picking, conversion between screen and world, and
 * ellipsoid movement for a scene. The public queries hand their work to the private helpers, and
 * an ellipsoid query carries its progress through them in one SCollisionData. The object keeps a
 * triangle buffer between calls, so queries on one instance must not run at the same time.
 */
#pragma once
#include "eng/scene/ISceneCollisionManager.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace scene {

class CSceneManager;

class CSceneCollisionManager : public ISceneCollisionManager {
public:
    // The state of one ellipsoid query; positions and velocities but the world ones are in ellipsoid space.
    struct SCollisionData {
        // Semi-axes of the ellipsoid. No component may be zero, since positions and velocities are
        // divided by them.
        core::vector3d<f32> eRadius;
        // World units; this and R3Position serve to build the box for which the selector is asked
        // for triangles.
        core::vector3d<f32> R3Velocity;
        core::vector3d<f32> R3Position;
        // Movement still to be made in the current slide step, replaced at each step.
        core::vector3d<f32> velocity;
        core::vector3d<f32> normalizedVelocity;
        // Centre of the unit sphere at the start of the current step.
        core::vector3d<f32> basePoint;
        bool foundCollision = false;
        // Length of travel to the nearest contact; it means something only while foundCollision is
        // set.
        f32 nearestDistance = 0;
        // Contact on the triangle, drawn back by slidingSpeed before the slide plane is derived
        // from it.
        core::vector3d<f32> intersectionPoint;
        core::triangle3d<f32> intersectionTriangle;
        // Counts how often a nearer contact was recorded, not how many triangles touch; what
        // matters is whether it is zero.
        s32 triangleHits = 0;
        // Both the gap kept in front of a surface and the shortest slide still carried out.
        f32 slidingSpeed = 0;
        ITriangleSelector* selector = nullptr;
    };

    // The scene manager owns this object and is not referenced.
    CSceneCollisionManager(CSceneManager* sceneManager, video::IVideoDriver* driver);

    bool getCollisionPoint(const core::line3d<f32>& ray, ITriangleSelector* selector, core::vector3d<f32>& outPoint,
                           core::triangle3d<f32>& outTriangle) override;
    core::vector3d<f32> getCollisionResultPosition(ITriangleSelector* selector, const core::vector3d<f32>& position,
                                                   const core::vector3d<f32>& radius,
                                                   const core::vector3d<f32>& velocity,
                                                   core::triangle3d<f32>& outTriangle, bool& outFalling,
                                                   f32 slidingSpeed, const core::vector3d<f32>& gravity) override;
    core::line3d<f32> getRayFromScreenCoordinates(const core::position2d<s32>& position,
                                                  ICameraSceneNode* camera = nullptr) override;
    core::position2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3d<f32>& position,
                                                             ICameraSceneNode* camera = nullptr) override;
    ISceneNode* getSceneNodeFromScreenCoordinatesBB(const core::position2d<s32>& position, s32 idBitMask = 0,
                                                    bool noDebugObjects = false) override;
    ISceneNode* getSceneNodeFromRayBB(const core::line3d<f32>& ray, s32 idBitMask = 0, bool noDebugObjects = false,
                                      ISceneNode* root = nullptr) override;
    ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask = 0,
                                         bool noDebugObjects = false) override;

    // Unit sphere at the base point swept along the velocity against one triangle.
    static void testTriangleIntersection(SCollisionData& data, const core::triangle3d<f32>& triangle);

private:
    // Recursive part of box picking; the caller sets bestDistance and bestNode beforehand.
    void getPickedNodeBB(ISceneNode* root, const core::line3d<f32>& ray, s32 idBitMask, bool noDebugObjects,
                         f32& bestDistance, ISceneNode*& bestNode) const;
    core::vector3d<f32> collideEllipsoidWithWorld(ITriangleSelector* selector, const core::vector3d<f32>& position,
                                                  const core::vector3d<f32>& radius,
                                                  const core::vector3d<f32>& velocity, f32 slidingSpeed,
                                                  const core::vector3d<f32>& gravity,
                                                  core::triangle3d<f32>& outTriangle, bool& outFalling);
    core::vector3d<f32> collideWithWorld(s32 recursionDepth, SCollisionData& data, core::vector3d<f32> position,
                                         core::vector3d<f32> velocity);
    ICameraSceneNode* cameraOr(ICameraSceneNode* camera) const;

    // May be null; the code that uses it checks first.
    CSceneManager* SceneManager;
    boost::intrusive_ptr<video::IVideoDriver> Driver;
    // Scratch storage for fetched triangles. Results are copied out of it, as the next query
    // overwrites it.
    std::vector<core::triangle3d<f32>> Triangles;
};

} // namespace scene
} // namespace eng
