/*
 * Runs a node around a closed curve, one segment per point, with the last segment leading back to
 * the first point. animateNode splits the elapsed time into a segment number and a position u
 * inside it, then blends the segment's two end points and their tangents. Saving and loading
 * number the points from 1 as separate attributes.
 */
#include "eng/scene/CSceneNodeAnimatorFollowSpline.h"

#include "eng/io/IAttributes.h"
#include "eng/scene/AnimatorAttributeNames.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace scene {

namespace {

// Missing options count as not being an editor.
bool isEditor(const io::SAttributeReadWriteOptions* options)
{
    return options && (options->Flags & io::SAttributeReadWriteOptions::EARWF_FOR_EDITOR);
}

} // namespace

CSceneNodeAnimatorFollowSpline::CSceneNodeAnimatorFollowSpline(u32 startTimeMs,
                                                               const std::vector<core::vector3d<f32>>& points,
                                                               f32 speed, f32 tightness)
    : Points(points), Speed(speed), Tightness(tightness), StartTime(startTimeMs)
{
}

void CSceneNodeAnimatorFollowSpline::animateNode(ISceneNode* node, u32 timeMs)
{
    const s32 n = (s32)Points.size();
    if (!node || n == 0)
        return;
    if (n == 1) {
        node->setPosition(Points[0]);
        return;
    }
    // Counted in segments: 2500 ms at speed 1 gives 2.5, the middle of segment 2.
    const f32 dt = (f32)(u32)(timeMs - StartTime) * Speed * 0.001f;
    // Speed comes from scene files: a speed that is no number moves nothing, and a negative or
    // huge one still names a point of the closed path rather than converting out of range.
    if (!std::isfinite(dt))
        return;
    // Floor, not truncation, keeps u between 0 and 1 for negative values: -0.25 becomes segment -1
    // with u 0.75, and with four points -1 then wraps to 3.
    const f64 whole = std::floor((f64)dt);
    const f32 u = (f32)(dt - whole);
    f64 segment = std::fmod(whole, (f64)n);
    if (segment < 0)
        segment += n;
    const s32 i = std::min((s32)segment, n - 1);
    // k runs from -1 to n + 1, so with at least two points a single wrap is enough.
    auto at = [&](s32 k) -> const core::vector3d<f32>& { return Points[k < 0 ? k + n : (k >= n ? k - n : k)]; };
    const core::vector3d<f32>& p0 = at(i - 1);
    const core::vector3d<f32>& p1 = at(i);
    const core::vector3d<f32>& p2 = at(i + 1);
    const core::vector3d<f32>& p3 = at(i + 2);
    const f32 u2 = u * u, u3 = u2 * u;
    // The Hermite weights give p1 alone at u = 0 and p2 alone at u = 1; halfway they are 0.5, 0.5,
    // 0.125 and -0.125.
    const f32 h1 = 2 * u3 - 3 * u2 + 1;
    const f32 h2 = -2 * u3 + 3 * u2;
    const f32 h3 = u3 - 2 * u2 + u;
    const f32 h4 = u3 - u2;
    // Each tangent follows the neighbours on both sides of its point, so one segment's t2 is the
    // next one's t1 and the path has no kink there.
    const core::vector3d<f32> t1 = (p2 - p0) * Tightness;
    const core::vector3d<f32> t2 = (p3 - p1) * Tightness;
    node->setPosition(p1 * h1 + p2 * h2 + t1 * h3 + t2 * h4);
}

ISceneNodeAnimator* CSceneNodeAnimatorFollowSpline::createClone()
{
    return new CSceneNodeAnimatorFollowSpline(StartTime, Points, Speed, Tightness);
}

void CSceneNodeAnimatorFollowSpline::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
    out->addFloat("Speed", Speed);
    out->addFloat("Tightness", Tightness);
    u32 position = 1;
    for (const core::vector3d<f32>& p : Points)
        out->addVector3d(indexedAttributeName("Point", position++).c_str(), p);
    // An editor gets an empty slot to fill in.
    if (isEditor(options))
        out->addVector3d(indexedAttributeName("Point", position).c_str(), core::vector3d<f32>(0, 0, 0));
}

void CSceneNodeAnimatorFollowSpline::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    Speed = in->getFloat("Speed");
    Tightness = in->getFloat("Tightness");
    Points.clear();
    // The first missing number ends the list, so points behind a gap are not read; 255 is the most
    // that load.
    for (u32 position = 1; position < 256; ++position) {
        const std::string name = indexedAttributeName("Point", position);
        if (!in->existsAttribute(name.c_str()))
            break;
        Points.push_back(in->getVector3d(name.c_str()));
    }
    if (!isEditor(options))
        return;
    // The editor's slot, if left unfilled, comes back as a point at the origin. At most two such
    // points are taken off the end, and never below two points in all.
    for (int drop = 0; drop < 2; ++drop)
        if (Points.size() > 2 && Points.back() == core::vector3d<f32>(0, 0, 0))
            Points.pop_back();
}

} // namespace scene
} // namespace eng
