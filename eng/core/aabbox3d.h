/*
 * Keeps a box as two corners and grows, measures and tests it. A box around a set of points is
 * built by calling reset with the first point and then addInternalPoint or addInternalBox for the
 * others. The tests expect no minimum above its maximum; isValid checks this and repair restores
 * it, while the two-corner constructors store what they are given.
 */
#pragma once
#include "eng/core/line3d.h"
#include "eng/core/plane3d.h"

namespace eng {
namespace core {

// An axis-aligned box, stored minimum then maximum corner.
template <class T>
class aabbox3d {
public:
    // The default box is a cube from -1 to 1, not an empty one, so points added without a reset
    // extend that cube.
    aabbox3d() : MinEdge(-1, -1, -1), MaxEdge(1, 1, 1) {}
    aabbox3d(const vector3d<T>& min, const vector3d<T>& max) : MinEdge(min), MaxEdge(max) {}
    explicit aabbox3d(const vector3d<T>& init) : MinEdge(init), MaxEdge(init) {}
    aabbox3d(T minx, T miny, T minz, T maxx, T maxy, T maxz) : MinEdge(minx, miny, minz), MaxEdge(maxx, maxy, maxz) {}

    bool operator==(const aabbox3d& o) const { return MinEdge == o.MinEdge && MaxEdge == o.MaxEdge; }
    bool operator!=(const aabbox3d& o) const { return !(*this == o); }

    void reset(T x, T y, T z)
    {
        MaxEdge.set(x, y, z);
        MinEdge = MaxEdge;
    }
    void reset(const vector3d<T>& p)
    {
        MaxEdge = p;
        MinEdge = p;
    }
    void reset(const aabbox3d& b) { *this = b; }

    void addInternalPoint(T x, T y, T z)
    {
        if (x > MaxEdge.X) MaxEdge.X = x;
        if (y > MaxEdge.Y) MaxEdge.Y = y;
        if (z > MaxEdge.Z) MaxEdge.Z = z;
        if (x < MinEdge.X) MinEdge.X = x;
        if (y < MinEdge.Y) MinEdge.Y = y;
        if (z < MinEdge.Z) MinEdge.Z = z;
    }
    void addInternalPoint(const vector3d<T>& p) { addInternalPoint(p.X, p.Y, p.Z); }
    void addInternalBox(const aabbox3d& b)
    {
        addInternalPoint(b.MaxEdge);
        addInternalPoint(b.MinEdge);
    }

    vector3d<T> getCenter() const { return (MinEdge + MaxEdge) / (T)2; }
    vector3d<T> getExtent() const { return MaxEdge - MinEdge; }
    T getVolume() const
    {
        const vector3d<T> e = getExtent();
        return e.X * e.Y * e.Z;
    }
    bool isEmpty() const { return MinEdge.equals(MaxEdge); }

    // Corners in the order of the bits (x from bit 0, y from bit 1, z from bit 2).
    void getEdges(vector3d<T>* edges) const
    {
        for (int i = 0; i < 8; ++i)
            edges[i].set((i & 1) ? MaxEdge.X : MinEdge.X, (i & 2) ? MaxEdge.Y : MinEdge.Y,
                         (i & 4) ? MaxEdge.Z : MinEdge.Z);
    }

    void repair()
    {
        T t;
        // Each axis is swapped on its own, so corners (5, 0, 2) and (1, 3, 2) become (1, 0, 2) and
        // (5, 3, 2).
        if (MinEdge.X > MaxEdge.X) { t = MinEdge.X; MinEdge.X = MaxEdge.X; MaxEdge.X = t; }
        if (MinEdge.Y > MaxEdge.Y) { t = MinEdge.Y; MinEdge.Y = MaxEdge.Y; MaxEdge.Y = t; }
        if (MinEdge.Z > MaxEdge.Z) { t = MinEdge.Z; MinEdge.Z = MaxEdge.Z; MaxEdge.Z = t; }
    }
    bool isValid() const { return MinEdge.X <= MaxEdge.X && MinEdge.Y <= MaxEdge.Y && MinEdge.Z <= MaxEdge.Z; }

    bool isPointInside(const vector3d<T>& p) const
    {
        return p.X >= MinEdge.X && p.X <= MaxEdge.X && p.Y >= MinEdge.Y && p.Y <= MaxEdge.Y && p.Z >= MinEdge.Z &&
               p.Z <= MaxEdge.Z;
    }
    bool isPointTotalInside(const vector3d<T>& p) const
    {
        return p.X > MinEdge.X && p.X < MaxEdge.X && p.Y > MinEdge.Y && p.Y < MaxEdge.Y && p.Z > MinEdge.Z &&
               p.Z < MaxEdge.Z;
    }
    bool intersectsWithBox(const aabbox3d& o) const
    {
        return MinEdge.X <= o.MaxEdge.X && MinEdge.Y <= o.MaxEdge.Y && MinEdge.Z <= o.MaxEdge.Z &&
               MaxEdge.X >= o.MinEdge.X && MaxEdge.Y >= o.MinEdge.Y && MaxEdge.Z >= o.MinEdge.Z;
    }

    // Slab test of the segment start..end. On a hit, tNear and tFar are the
    // fractions (within 0..1) of the segment that lie inside the box.
    bool intersectsWithSegment(const line3d<T>& line, T& tNear, T& tFar) const
    {
        const T s[3] = {line.start.X, line.start.Y, line.start.Z};
        const T e[3] = {line.end.X, line.end.Y, line.end.Z};
        const T lo[3] = {MinEdge.X, MinEdge.Y, MinEdge.Z};
        const T hi[3] = {MaxEdge.X, MaxEdge.Y, MaxEdge.Z};
        // The range starts as the whole segment and each axis can only narrow it. With the box at
        // X 0 to 2 and a segment from X = -1 to 3, t1 is 1/4 and t2 is 3/4.
        T tn = 0;
        T tf = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const T d = e[axis] - s[axis];
            // Without movement along this axis the divisions below would be by zero. The start
            // must then lie within the slab, and the axis sets no limit.
            if (d == 0) {
                if (s[axis] < lo[axis] || s[axis] > hi[axis])
                    return false;
                continue;
            }
            T t1 = (lo[axis] - s[axis]) / d;
            T t2 = (hi[axis] - s[axis]) / d;
            // A segment running towards lower values reaches the upper face first, so the two are
            // swapped to keep t1 as the entry.
            if (t1 > t2) {
                const T t = t1;
                t1 = t2;
                t2 = t;
            }
            if (t1 > tn) tn = t1;
            if (t2 < tf) tf = t2;
            // Entry after exit means the segment is never inside all slabs at once; equal values,
            // a touch at one point, still count as a hit.
            if (tn > tf)
                return false;
        }
        tNear = tn;
        tFar = tf;
        return true;
    }
    bool intersectsWithLine(const line3d<T>& line) const
    {
        // Covers only the stretch from start to end, not the endless line through them; the
        // fractions are dropped.
        T n, f;
        return intersectsWithSegment(line, n, f);
    }

    // d is the weight of this box: 0 gives other and 1 gives this one. With MinEdge.X 10 here and
    // 0 in other, d = 0.25 gives 2.5.
    aabbox3d getInterpolated(const aabbox3d& other, f32 d) const
    {
        const f32 inv = 1.0f - d;
        return aabbox3d((other.MinEdge * inv) + (MinEdge * d), (other.MaxEdge * inv) + (MaxEdge * d));
    }

    vector3d<T> MinEdge;
    vector3d<T> MaxEdge;
};

typedef aabbox3d<f32> aabbox3df;
typedef aabbox3d<s32> aabbox3di;

} // namespace core
} // namespace eng
