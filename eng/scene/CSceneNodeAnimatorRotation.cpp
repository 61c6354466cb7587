#include "eng/scene/CSceneNodeAnimatorRotation.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace scene {

namespace {

// The unit rotation r turned through `fraction` of its angle (a slerp from the
// identity that may run past 1).
core::quaternion scaledRotation(core::quaternion r, f32 fraction)
{
    const f32 length = std::sqrt(r.dotProduct(r));
    if (length == 0)
        return core::quaternion();
    r = r * (1.f / length);
    const f32 half = std::acos(std::min(1.f, std::max(-1.f, r.W)));
    const f32 s = std::sin(half);
    if (std::fabs(s) < 1e-7f)
        return core::quaternion();
    return core::quaternion().fromAngleAxis(2 * half * fraction, core::vector3d<f32>(r.X / s, r.Y / s, r.Z / s));
}

} // namespace

void CSceneNodeAnimatorRotation::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || timeMs == StartTime)
        return;
    // Adding the scaled components would leave the quaternion ever further from
    // unit length, so the rotation is composed and renormalised instead.
    core::quaternion q = node->getRotation() * scaledRotation(Rotation, (f32)(u32)(timeMs - StartTime) / 10.f);
    q.normalize();
    node->setRotation(q);
    StartTime = timeMs;
}

void CSceneNodeAnimatorRotation::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addQuaternion("Rotation", Rotation);
}

void CSceneNodeAnimatorRotation::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Rotation = in->getQuaternion("Rotation");
}

} // namespace scene
} // namespace eng
