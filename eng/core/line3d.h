/*
 * Holds a 3D segment by its end points and computes its measures on request; getClosestPoint
 * projects a point onto it.
 */
#pragma once
#include "eng/core/vector3d.h"

namespace eng {
namespace core {

// A segment, stored start then end.
template <class T>
class line3d {
public:
    line3d() : start(0, 0, 0), end(1, 1, 1) {}
    line3d(T xa, T ya, T za, T xb, T yb, T zb) : start(xa, ya, za), end(xb, yb, zb) {}
    line3d(const vector3d<T>& s, const vector3d<T>& e) : start(s), end(e) {}

    bool operator==(const line3d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line3d& o) const { return !(*this == o); }

    void setLine(const vector3d<T>& s, const vector3d<T>& e) { start = s; end = e; }
    T getLength() const { return start.getDistanceFrom(end); }
    T getLengthSQ() const { return start.getDistanceFromSQ(end); }
    vector3d<T> getVector() const { return end - start; }
    vector3d<T> getMiddle() const { return (start + end) / (T)2; }

    // The point of the segment nearest to a point.
    vector3d<T> getClosestPoint(const vector3d<T>& point) const
    {
        vector3d<T> v = end - start;
        const T lenSq = v.getLengthSQ();
        // Start and end coincide here, and the division below would be by zero.
        if (lenSq == 0)
            return start;
        T t = (point - start).dotProduct(v) / lenSq;
        // Clamping keeps the result on the segment: from (0, 0, 0) to (4, 0, 0), the point (6, 3,
        // 0) gives t = 24 / 16 = 1.5, cut to 1, which yields the end.
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        return start + v * t;
    }

    vector3d<T> start;
    vector3d<T> end;
};

typedef line3d<f32> line3df;
typedef line3d<s32> line3di;

} // namespace core
} // namespace eng
