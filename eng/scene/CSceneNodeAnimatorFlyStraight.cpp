/*
 * Places a node on a straight line from the elapsed time alone. recalculate turns Start, End and
 * TimeForWay into a unit vector and a speed in units per millisecond; the constructor and
 * deserializeAttributes both end with it, as animateNode relies on these derived values being
 * current. The start time is not serialized, so loading leaves it as it was.
 */
#include "eng/scene/CSceneNodeAnimatorFlyStraight.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>

namespace eng {
namespace scene {

CSceneNodeAnimatorFlyStraight::CSceneNodeAnimatorFlyStraight(const core::vector3d<f32>& start,
                                                             const core::vector3d<f32>& end, u32 timeForWayMs,
                                                             bool loop, u32 startTimeMs)
    : Start(start), End(end), WayLength(0), TimeFactor(0), StartTime(startTimeMs), TimeForWay(timeForWayMs),
      Loop(loop)
{
    recalculate();
}

void CSceneNodeAnimatorFlyStraight::recalculate()
{
    // A zero time would divide by zero below and in fmod.
    if (TimeForWay == 0)
        TimeForWay = 1;
    Vector = End - Start;
    // Taken before normalize, which discards the length. A way of 100 units in 2000 ms gives a
    // TimeFactor of 0.05.
    WayLength = Vector.getLength();
    Vector.normalize();
    TimeFactor = WayLength / (f32)TimeForWay;
}

void CSceneNodeAnimatorFlyStraight::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node)
        return;
    const u32 t = timeMs - StartTime;
    // Looping, 2500 ms on that 2000 ms way wraps to 500 ms, 25 units along; without a loop the
    // node is put exactly on End once the time is up.
    if (Loop || t < TimeForWay)
        node->setPosition(Start + Vector * ((f32)std::fmod((f64)(f32)t, (f64)(f32)TimeForWay) * TimeFactor));
    else
        node->setPosition(End);
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyStraight::createClone()
{
    return new CSceneNodeAnimatorFlyStraight(Start, End, TimeForWay, Loop, StartTime);
}

void CSceneNodeAnimatorFlyStraight::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Start", Start);
    out->addVector3d("End", End);
    out->addInt("TimeForWay", (s32)TimeForWay);
    out->addBool("Loop", Loop);
}

void CSceneNodeAnimatorFlyStraight::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Start = in->getVector3d("Start");
    End = in->getVector3d("End");
    TimeForWay = (u32)in->getInt("TimeForWay");
    Loop = in->getBool("Loop");
    recalculate();
}

} // namespace scene
} // namespace eng
