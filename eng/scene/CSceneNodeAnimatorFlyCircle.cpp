/*
 * Computes a node's place on a circle straight from the elapsed time, not from where the node was
 * before. The constructor and deserializeAttributes both finish in init, which derives from
 * Direction the two unit vectors VecU and VecV that span the circle's plane; animateNode mixes
 * them by cosine and sine and so follows a changed Direction only after init.
 */
#include "eng/scene/CSceneNodeAnimatorFlyCircle.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>

namespace eng {
namespace scene {

CSceneNodeAnimatorFlyCircle::CSceneNodeAnimatorFlyCircle(u32 startTimeMs, const core::vector3d<f32>& center,
                                                         f32 radius, f32 speed, const core::vector3d<f32>& direction)
    : Center(center), Direction(direction), Radius(radius), Speed(speed), StartTime(startTimeMs)
{
    init();
}

void CSceneNodeAnimatorFlyCircle::init()
{
    Direction.normalize();
    // The helper vector must not be parallel to Direction, or the cross product would be zero.
    // Direction (0, 1, 0) takes (50, 0, 0), giving VecV (0, 0, -1) and VecU (-1, 0, 0).
    const core::vector3d<f32> across = Direction.Y != 0 ? core::vector3d<f32>(50, 0, 0) : core::vector3d<f32>(0, 50, 0);
    VecV = Direction.crossProduct(across).normalize();
    VecU = Direction.crossProduct(VecV).normalize();
}

void CSceneNodeAnimatorFlyCircle::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    // Unsigned subtraction stays right when the clock wraps: start 4294967290 and time 4 give 10
    // ms.
    const f32 t = Speed * (f32)(u32)(timeMs - StartTime);
    node->setPosition(Center + (VecU * std::cos(t) + VecV * std::sin(t)) * Radius);
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyCircle::createClone()
{
    return new CSceneNodeAnimatorFlyCircle(StartTime, Center, Radius, Speed, Direction);
}

void CSceneNodeAnimatorFlyCircle::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Center", Center);
    out->addFloat("Radius", Radius);
    out->addFloat("Speed", Speed);
    out->addVector3d("Direction", Direction);
}

void CSceneNodeAnimatorFlyCircle::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Center = in->getVector3d("Center");
    Radius = in->getFloat("Radius");
    Speed = in->getFloat("Speed");
    Direction = in->getVector3d("Direction");
    StartTime = 0;
    const f32 e = 0.000001f;
    // A direction this short gives no usable plane, so the Y axis stands in before init normalises
    // it.
    if (std::fabs(Direction.X) <= e && std::fabs(Direction.Y) <= e && std::fabs(Direction.Z) <= e)
        Direction.set(0, 1, 0);
    init();
}

} // namespace scene
} // namespace eng
