/*
 * Holds the two end points of a 2D segment and derives length, direction and middle from them on
 * demand, so no cached value needs refreshing after start or end changes.
 */
#pragma once
#include "eng/core/vector2d.h"

namespace eng {
namespace core {

// A segment, stored start then end.
template <class T>
class line2d {
public:
    line2d() : start(0, 0), end(1, 1) {}
    line2d(T xa, T ya, T xb, T yb) : start(xa, ya), end(xb, yb) {}
    line2d(const vector2d<T>& s, const vector2d<T>& e) : start(s), end(e) {}

    // Direction counts: the same segment with its ends exchanged compares unequal.
    bool operator==(const line2d& o) const { return start == o.start && end == o.end; }
    bool operator!=(const line2d& o) const { return !(*this == o); }

    void setLine(const vector2d<T>& s, const vector2d<T>& e) { start = s; end = e; }
    T getLength() const { return start.getDistanceFrom(end); }
    vector2d<T> getVector() const { return end - start; }
    vector2d<T> getMiddle() const { return (start + end) / (T)2; }

    vector2d<T> start;
    vector2d<T> end;
};

typedef line2d<f32> line2df;
typedef line2d<s32> line2di;

} // namespace core
} // namespace eng
