/*
 * Describes a triangle by three corners and derives its normal, plane, area and line hits from
 * them on demand. A line query goes in stages: find the hit on the triangle's plane, test it
 * against the three edges, then, for a limited line, test it against the end points. Corner order
 * decides which way the normal points.
 */
#pragma once
#include "eng/core/aabbox3d.h"

namespace eng {
namespace core {

// A triangle, stored pointA, pointB, pointC.
template <class T>
class triangle3d {
public:
    triangle3d() {}
    triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c) : pointA(a), pointB(b), pointC(c) {}

    bool operator==(const triangle3d& o) const { return o.pointA == pointA && o.pointB == pointB && o.pointC == pointC; }
    bool operator!=(const triangle3d& o) const { return !(*this == o); }

    void set(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        pointA = a;
        pointB = b;
        pointC = c;
    }

    // Not unit length: its length is twice the area. Corners (0,0,0), (2,0,0), (0,2,0) give
    // (0,0,4), hence an area of 2.
    vector3d<T> getNormal() const { return (pointB - pointA).crossProduct(pointC - pointA); }
    plane3d<T> getPlane() const { return plane3d<T>(pointA, pointB, pointC); }
    T getArea() const { return (pointB - pointA).crossProduct(pointC - pointA).getLength() * (T)0.5; }

    bool isTotalInsideBox(const aabbox3d<T>& box) const
    {
        // A box is convex, so three corners inside put the whole triangle inside.
        return box.isPointInside(pointA) && box.isPointInside(pointB) && box.isPointInside(pointC);
    }

    // On the border counts as inside.
    bool isPointInside(const vector3d<T>& p) const
    {
        // A point off the plane is judged by its projection onto it, so callers needing a true hit
        // must supply a point on the plane.
        return isOnSameSide(p, pointA, pointB, pointC) && isOnSameSide(p, pointB, pointA, pointC) &&
               isOnSameSide(p, pointC, pointA, pointB);
    }

    bool getIntersectionOfPlaneWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                        vector3d<T>& outIntersection) const
    {
        const vector3d<T> normal = getNormal().normalize();
        const T t2 = normal.dotProduct(lineVect);
        // Also catches a triangle without area, whose zero normal makes t2 zero.
        if (t2 == 0)
            return false;
        // This d has the opposite sign to the D of plane3d, hence the subtraction below.
        const T d = pointA.dotProduct(normal);
        const T t = -(normal.dotProduct(linePoint) - d) / t2;
        outIntersection = linePoint + (lineVect * t);
        return true;
    }

    bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                 vector3d<T>& outIntersection) const
    {
        // The output is written once the plane is hit, even if the point then misses the triangle.
        if (getIntersectionOfPlaneWithLine(linePoint, lineVect, outIntersection))
            return isPointInside(outIntersection);
        return false;
    }

    bool getIntersectionWithLimitedLine(const line3d<T>& line, vector3d<T>& outIntersection) const
    {
        return getIntersectionWithLine(line.start, line.getVector(), outIntersection) &&
               outIntersection.isBetweenPoints(line.start, line.end);
    }

    vector3d<T> pointA;
    vector3d<T> pointB;
    vector3d<T> pointC;

private:
    static bool isOnSameSide(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& a, const vector3d<T>& b)
    {
        const vector3d<T> edge = b - a;
        const vector3d<T> cp1 = edge.crossProduct(p1 - a);
        const vector3d<T> cp2 = edge.crossProduct(p2 - a);
        // The cross products point the same way when both points lie on one side of the edge; zero
        // means a point on the edge line.
        return cp1.dotProduct(cp2) >= 0;
    }
};

typedef triangle3d<f32> triangle3df;

} // namespace core
} // namespace eng
