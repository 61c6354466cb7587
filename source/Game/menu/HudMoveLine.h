#pragma once
// The path of the dotted line that shows where a fish's move will bounce: straight ahead to the
// first wall, mirrored there, until its length is spent; and the dash starts along one segment.
#include "eng/core/vector3d.h"

#include <functional>
#include <utility>
#include <vector>

namespace hudline {

using vec3 = eng::core::vector3d<float>;
using Segment = std::pair<vec3, vec3>;
// A ray from `from` to `to`: true with the hit point and the surface normal when it meets the arena.
using RayTest = std::function<bool(const vec3& from, const vec3& to, vec3& hit, vec3& normal)>;

constexpr float kLookAhead = 300.0f;
constexpr int kMaxSegments = 4;
constexpr int kMaxDashes = 99;

// Up to four segments of at most `length` in all; the line ends where a ray meets nothing, at a
// wall facing straight along z, or when the length is spent. `groundY` is the height of the
// bounce points.
std::vector<Segment> MoveLinePath(const vec3& start, const vec3& direction, float length, float groundY,
                                  const RayTest& ray);

// The start of each dash whose end still lies within the segment (at most 99).
std::vector<vec3> DashStarts(const vec3& from, const vec3& to, float dash, float gap);

} // namespace hudline
