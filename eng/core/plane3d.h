/*
 * Represents a plane by its normal and D and answers distance, side and intersection queries. D
 * depends on Normal, so whoever changes Normal must recompute D afterwards. Only the three-point
 * form normalizes; the others store the normal as passed, although several queries hold only for
 * unit length.
 */
#pragma once
#include "eng/core/vector3d.h"

namespace eng {
namespace core {

enum EIntersectionRelation3D { ISREL3D_FRONT = 0, ISREL3D_BACK, ISREL3D_PLANAR, ISREL3D_SPANNING, ISREL3D_CLIPPED };

// A plane N.p + D = 0, stored normal then distance.
template <class T>
class plane3d {
public:
    plane3d() : Normal(0, 1, 0), D(0) {}
    plane3d(const vector3d<T>& normal, T d) : Normal(normal), D(d) {}
    plane3d(const vector3d<T>& point, const vector3d<T>& normal) : Normal(normal) { recalculateD(point); }
    plane3d(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3) { setPlane(p1, p2, p3); }

    bool operator==(const plane3d& o) const { return D == o.D && Normal == o.Normal; }
    bool operator!=(const plane3d& o) const { return !(*this == o); }

    void setPlane(const vector3d<T>& point, const vector3d<T>& normal)
    {
        Normal = normal;
        recalculateD(point);
    }
    void setPlane(const vector3d<T>& normal, T d)
    {
        Normal = normal;
        D = d;
    }
    void setPlane(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3)
    {
        // The point order sets the facing: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1), and
        // swapping the last two flips it. Collinear points leave a zero normal.
        Normal = (p2 - p1).crossProduct(p3 - p1);
        Normal.normalize();
        recalculateD(p1);
    }
    void recalculateD(const vector3d<T>& point) { D = -point.dotProduct(Normal); }
    // Lies on the plane only for a unit Normal, since N.(-D N) + D is then zero.
    vector3d<T> getMemberPoint() const { return Normal * -D; }

    T getDistanceTo(const vector3d<T>& point) const { return point.dotProduct(Normal) + D; }

    EIntersectionRelation3D classifyPointRelation(const vector3d<T>& point) const
    {
        const T d = Normal.dotProduct(point) + D;
        if (d < -ROUNDING_ERROR_f32) return ISREL3D_BACK;
        if (d > ROUNDING_ERROR_f32) return ISREL3D_FRONT;
        return ISREL3D_PLANAR;
    }

    // Point where a line (point and direction) meets the plane; false when parallel.
    bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                 vector3d<T>& outIntersection) const
    {
        const T t2 = Normal.dotProduct(lineVect);
        if (t2 == 0)
            return false;
        // A negative t is accepted too. For the plane y = 2 (D = -2), a line from (0,5,0) along
        // (0,-1,0) gives t = 3 and the hit (0,2,0).
        const T t = -(Normal.dotProduct(linePoint) + D) / t2;
        outIntersection = linePoint + (lineVect * t);
        return true;
    }

    // The line shared with another plane; false when the planes are (almost) parallel.
    bool getIntersectionWithPlane(const plane3d& other, vector3d<T>& outLinePoint, vector3d<T>& outLineVect) const
    {
        const T fn00 = Normal.getLength();
        const T fn01 = Normal.dotProduct(other.Normal);
        const T fn11 = other.Normal.getLength();
        // With unit normals this is 1 minus the squared cosine between them. The planes y = 2 and
        // x = 3 give det = 1, fc0 = 2, fc1 = 3 and the line point (3,2,0).
        const T det = fn00 * fn11 - fn01 * fn01;
        if (std::fabs(static_cast<f64>(det)) < 1e-08)
            return false;
        const f64 invdet = 1.0 / det;
        const f64 fc0 = (fn11 * -D + fn01 * other.D) * invdet;
        const f64 fc1 = (fn00 * -other.D + fn01 * D) * invdet;
        outLineVect = other.Normal.crossProduct(Normal);
        outLinePoint = Normal * (T)fc0 + other.Normal * (T)fc1;
        return true;
    }

    bool isFrontFacing(const vector3d<T>& lookDirection) const { return Normal.dotProduct(lookDirection) <= 0.0f; }

    vector3d<T> Normal;
    T D;
};

typedef plane3d<f32> plane3df;

} // namespace core
} // namespace eng
