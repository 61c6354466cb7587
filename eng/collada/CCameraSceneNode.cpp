/*
 * Turns a camera record into projection values once, at construction, and then sets the point
 * looked at each time the node is registered. That point is either the position of a target node
 * held by reference or a spot ahead of the camera in its own space. The base class registers last,
 * when the target is already in place.
 */
#include "eng/collada/CCameraSceneNode.h"

#include <cmath>

namespace eng {
namespace collada {

namespace {
const f32 DEGTORAD_F = 0.017453292f;

core::vector3d<f32> upVectorOf(int upAxis, const core::vector3d<f32>& fallback)
{
    switch (upAxis) {
    case 0: return core::vector3d<f32>(1, 0, 0);
    case 1: return core::vector3d<f32>(0, 1, 0);
    case 2: return core::vector3d<f32>(0, 0, 1);
    default: return fallback;
    }
}
// Rotation about X, then Y, then Z by the given angles in radians.
core::quaternion fromEulerAngles(const core::vector3d<f32>& angles)
{
    const f32 sr = std::sin(angles.X * 0.5f), cr = std::cos(angles.X * 0.5f);
    const f32 sp = std::sin(angles.Y * 0.5f), cp = std::cos(angles.Y * 0.5f);
    const f32 sy = std::sin(angles.Z * 0.5f), cy = std::cos(angles.Z * 0.5f);
    core::quaternion q(sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
                       cr * cp * cy + sr * sp * sy);
    return q.normalize();
}
} // namespace

// The copied database handle holds a reference to the file for as long as this node lives.
CCameraSceneNode::CCameraSceneNode(const CColladaDatabase& database, SCamera& camera)
    : scene::CCameraSceneNode(-1, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100), false),
      Database(database), Camera(camera)
{
    if (const SCollada* image = Database.getData())
        setUpVector(upVectorOf(image->UpAxis, getUpVector()));
    if (camera.Projection != 0) {
        IsOrthogonal = true;
        setAspectRatio(camera.Aspect);
        setMAG(camera.FovOrMag / camera.Aspect);
    } else {
        // Dividing the tangent of the half angle by the aspect turns an angle across the width
        // into one across the height. A FovOrMag of 90 with an aspect of 2 gives 1 / 2 = 0.5, so
        // about 53.1 degrees, passed on in radians.
        double half = std::tan(double(camera.FovOrMag * DEGTORAD_F * 0.5f));
        setFOV(f32(2.0 * std::atan(half / double(camera.Aspect))));
    }
    setNearValue(camera.ZNear);
    setFarValue(camera.ZFar);
}

CCameraSceneNode::~CCameraSceneNode()
{
    setTargetNode(nullptr);
}

u32 CCameraSceneNode::getType() const
{
    return scene::MAKE_SCENE_NODE_TYPE('d', 'a', 'e', 'c');
}

void CCameraSceneNode::setTargetNode(scene::ISceneNode* node)
{
    // Grabbing first lets the current target be set again without its count reaching zero in
    // between.
    if (node)
        node->grab();
    if (TargetNode)
        TargetNode->drop();
    TargetNode = node;
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    if (TargetNode) {
        core::vector3d<f32> target = TargetNode->getAbsolutePosition();
        setTarget(target);
        updateAbsolutePosition(false);
        setRotation(fromEulerAngles(target - getAbsolutePosition()));
    } else {
        // The absolute transformation turns this local point into a world position.
        core::vector3d<f32> ahead(0, 0, -100);
        getAbsoluteTransformation().transformVect(ahead);
        setTarget(ahead);
    }
    return scene::CCameraSceneNode::onRegisterSceneNode();
}

} // namespace collada
} // namespace eng
