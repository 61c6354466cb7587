/*
 * Works out a bouncing line and its dashes as plain geometry, keeping no state between calls.
 * MoveLinePath finds walls through the caller's ray function; DashStarts divides one straight
 * span.
 */
#include "Game/menu/HudMoveLine.h"

#include <cmath>

namespace hudline {

std::vector<Segment> MoveLinePath(const vec3& start, const vec3& direction, float length, float groundY,
                                  const RayTest& ray)
{
    std::vector<Segment> path;
    float budget = length;
    vec3 from = start;
    vec3 dir = direction;
    for (int i = 0; i < kMaxSegments && budget > 0; ++i) {
        vec3 hit, normal;
        if (!ray || !ray(from, from + dir * kLookAhead, hit, normal))
            break;
        const vec3 toHit = hit - from;
        const float d = toHit.getLength();
        // With length 500 and walls met after 200, 250 and 120, the budget falls to 300 and then
        // 50, so the third segment is cut at 50.
        if (d >= budget) {
            vec3 along = toHit;
            along.normalize();
            path.push_back({from, from + along * budget});
            break;
        }
        path.push_back({from, hit});
        budget -= d;
        // Heights are dropped from normal and direction to keep the bounce level; a purely
        // vertical normal leaves nothing to mirror on and ends the line.
        normal.Y = 0;
        if (normal.getLength() <= 0)
            break;
        normal.normalize();
        // A wall facing straight along z stops the line.
        if (std::fabs(std::trunc(std::fabs(normal.Z)) - 1.0f) <= 0.005f)
            break;
        dir.Y = 0;
        dir = dir - normal * (2.0f * dir.dotProduct(normal));
        from = vec3(hit.X, groundY, hit.Z);
    }
    return path;
}

std::vector<vec3> DashStarts(const vec3& from, const vec3& to, float dash, float gap)
{
    std::vector<vec3> starts;
    const vec3 span = to - from;
    const float total = span.getLength();
    const float step = dash + gap;
    if (total <= 0 || dash <= 0 || step <= 0)
        return starts;
    const vec3 unit = span / total;
    for (int i = 0; i < kMaxDashes; ++i) {
        const float at = float(i) * step;
        // Dash 10 and gap 5 on a span of 40 give starts at 0, 15 and 30; the last dash ends
        // exactly at 40 and still counts.
        if (at + dash > total)
            break;
        starts.push_back(from + unit * at);
    }
    return starts;
}

} // namespace hudline
