/*
 * Builds chains of shapes from a stream, places them in the world and supplies the geometric tests
 * the concrete shapes share. Placement comes first: SetParentTransform derives the world matrix,
 * its inverse and the world box, and the queries depend on all three. A query moves the world
 * segment into local space through the inverse, tests it there, then converts the distance and
 * normal back. Chains are linked through m_next, and a chain's first shape can lead to a second
 * chain through m_secondary.
 */
#include "Game/engine/physics/PhysicsGeom.h"

#include "Game/engine/physics/PhyFields.h"
#include "Game/engine/physics/PhysicsShapes.h"
#include "base/thread/Logger.h"

#include <cmath>

CPhysicsGeom::CPhysicsGeom(int type, const PhyVec& position, float rotationDegrees, const PhyVec& size)
    : m_size(size), m_position(position), m_rotationY(rotationDegrees), m_type(type)
{
}

CPhysicsGeom* CPhysicsGeom::Clone() const
{
    // Walks the next links rather than recursing: a file may hold a very long chain.
    CPhysicsGeom* first = nullptr;
    // Points at the pointer to fill next, so the first copy needs no special case and the order of
    // the chain is kept.
    CPhysicsGeom** link = &first;
    for (const CPhysicsGeom* g = this; g; g = g->m_next) {
        CPhysicsGeom* copy = g->CloneShape();
        // Owner, entity index and matrices are not carried over; the copy starts with their
        // defaults.
        copy->m_tag = g->m_tag;
        if (g->m_secondary)
            copy->m_secondary = g->m_secondary->Clone();
        *link = copy;
        link = &copy->m_next;
    }
    return first;
}

CPhysicsGeom* CPhysicsGeom::NewOnePhysicsGeom(int type, const PhyVec& position, float rotationDegrees, float size0,
                                              float size1, float size2)
{
    const PhyVec size(size0, size1, size2);
    switch (type) {
    // Type 1 also becomes a cylinder, and the new shape then reports TYPE_CYLINDER. The rotation
    // is dropped for cylinders, meshes and multi-planes.
    case 1:
    case TYPE_CYLINDER:
        return new CPhysicsCylinder(position, size);
    case TYPE_PLANE:
        return new CPhysicsPlane(position, rotationDegrees, size);
    case TYPE_BOX:
        return new CPhysicsBox(position, rotationDegrees, size);
    case TYPE_MESH:
        return new CPhysicsMesh(position, size);
    case TYPE_MULTIPLANE:
        return new CPhysicsMultiPlane(position, size);
    default:
        LOG_N("Physics Geom type error %d\n", type);
        return nullptr;
    }
}

namespace {
_GEOM_PROPERTY ReadCommonFields(PhyFieldReader& in)
{
    // The reads must stay in this order, since each one advances the stream.
    _GEOM_PROPERTY p;
    p.type = in.I32();
    p.tag = in.I32();
    // Meshes have no rotation field.
    const float radians = p.type == CPhysicsGeom::TYPE_MESH ? 0.0f : in.F32();
    p.rotation = radians * 180.0f / 3.1415927f;
    PhyVec v;
    v.X = in.F32();
    v.Y = in.F32();
    v.Z = in.F32();
    p.position = phyframe::FromFile(v);
    v.X = in.F32();
    v.Y = in.F32();
    v.Z = in.F32();
    p.size = phyframe::SizeFromFile(v);
    return p;
}
} // namespace

CPhysicsGeom* CPhysicsGeom::CreateGeomFromFile(CResFileStream* stream)
{
    // The reader holds no position of its own, so each shape's LoadFromFile continues on the same
    // stream right after the common fields. An unknown type or a failed body ends the loop,
    // because nothing tells where the next shape would start; the shapes read before it are still
    // returned. A count larger than the file holds ends the same way, as missing fields read as
    // type 0.
    PhyFieldReader in(stream);
    const int32_t count = in.I32();
    if (count < 1)
        return nullptr;
    CPhysicsGeom* first = nullptr;
    CPhysicsGeom* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const _GEOM_PROPERTY p = ReadCommonFields(in);
        CPhysicsGeom* g = NewOnePhysicsGeom(p.type, p.position, p.rotation, p.size.X, p.size.Y, p.size.Z);
        if (!g)
            break;
        if (g->LoadFromFile(stream) < 0) {
            delete g;
            break;
        }
        // Keeps the low 16 bits as a signed value: 0x1FFFF becomes -1.
        g->m_tag = (int16_t)(p.tag & 0xFFFF);
        if (last)
            last->m_next = g;
        else
            first = g;
        last = g;
    }
    return first;
}

void CPhysicsGeom::SetParentTransform(const PhyMatrix& parent, const PhyVec* parentScale)
{
    // Degrees to radians. The local matrix turns about Y only; any tilt has to come from the
    // parent.
    const double angle = m_rotationY * 0.017453292f;
    const float c = (float)std::cos(angle);
    const float s = (float)std::sin(angle);
    PhyMatrix local;
    local[0] = c;
    local[2] = -s;
    local[8] = s;
    local[10] = c;
    local[12] = m_position.X;
    local[13] = m_position.Y;
    local[14] = m_position.Z;
    m_world = parent * local;
    // A null scale leaves the previous one in force. The inverse is recomputed only on a change,
    // and no component may be 0.
    if (parentScale && *parentScale != m_parentScale) {
        m_parentScale = *parentScale;
        m_invParentScale.set(1.0f / m_parentScale.X, 1.0f / m_parentScale.Y, 1.0f / m_parentScale.Z);
    }
    m_world.getInverse(m_inverse);
    const PhyMatrix& w = m_world;
    const float size[3] = {m_size.X, m_size.Y, m_size.Z};
    float e[3];
    // Each world half extent sums the absolute share of all three local half extents, which gives
    // the tightest axis-aligned box around the turned one. With half extents (2, 1, 5) and a 90
    // degree turn about Y it is (5, 1, 2).
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int row = 0; row < 3; ++row)
            sum += std::fabs((double)w(row, i) * size[row]);
        e[i] = (float)sum;
    }
    const PhyVec centre(w[12], w[13], w[14]);
    m_worldBox.MinEdge = centre - PhyVec(e[0], e[1], e[2]);
    m_worldBox.MaxEdge = centre + PhyVec(e[0], e[1], e[2]);
}

void CPhysicsGeom::SetSerilParentTransform(const PhyMatrix& parent, const PhyVec* parentScale)
{
    for (CPhysicsGeom* chain = this; chain; chain = chain->m_secondary) {
        chain->SetParentTransform(parent, parentScale);
        // The chain box starts from the first shape and grows over the rest, so one test can rule
        // out the whole chain.
        chain->m_chainBox = chain->m_worldBox;
        for (CPhysicsGeom* g = chain->m_next; g; g = g->m_next) {
            g->SetParentTransform(parent, parentScale);
            chain->m_chainBox.addInternalBox(g->m_worldBox);
        }
    }
}

void CPhysicsGeom::ComputeIntersectLine(_Intersect_Segment& s)
{
    const PhyVec d = s.end - s.start;
    s.length = d.getLength();
    // A zero-length segment gets a zero direction instead of a division by zero.
    s.dir = s.length > 0 ? d / s.length : PhyVec(0, 0, 0);
    s.boxMin.set(std::fmin(s.start.X, s.end.X), std::fmin(s.start.Y, s.end.Y), std::fmin(s.start.Z, s.end.Z));
    s.boxMax.set(std::fmax(s.start.X, s.end.X), std::fmax(s.start.Y, s.end.Y), std::fmax(s.start.Z, s.end.Z));
}

void CPhysicsGeom::CalRayFromSegment(const _Intersect_Segment& s, _Intersect_Ray& ray)
{
    ray.origin = s.start;
    ray.dir = s.dir;
    const float ax = std::fabs(s.dir.X), ay = std::fabs(s.dir.Y), az = std::fabs(s.dir.Z);
    // Ties go to x before y and y before z, so the axis is non-zero whenever the direction is.
    // IsRayIntersectTriangle divides by that component.
    if (ay > ax)
        ray.axis = ay >= az ? 1 : 2;
    else
        ray.axis = ax < az ? 2 : 0;
}

void CPhysicsGeom::TransformSegmentToLocalCoordinateSystem(const _Intersect_Segment& world,
                                                            _Intersect_Segment& local) const
{
    WorldToLocal(world.start, local.start);
    WorldToLocal(world.end, local.end);
    // Length and direction are worked out again, as a scaled parent makes the local length differ
    // from the world one.
    ComputeIntersectLine(local);
}

bool CPhysicsGeom::AABB_IntersectPoint(const PhyVec& p) const
{
    return m_worldBox.isPointInside(p);
}

namespace {
bool BoxesOverlap(const PhyBox& box, const PhyVec& lo, const PhyVec& hi)
{
    // The comparisons are inclusive, so touching boxes overlap and flat ones can still be hit.
    return lo.X <= box.MaxEdge.X && hi.X >= box.MinEdge.X && lo.Y <= box.MaxEdge.Y && hi.Y >= box.MinEdge.Y &&
           lo.Z <= box.MaxEdge.Z && hi.Z >= box.MinEdge.Z;
}
} // namespace

bool CPhysicsGeom::ChainBoxOverlaps(const _Intersect_Segment& s) const
{
    return BoxesOverlap(m_chainBox, s.boxMin, s.boxMax);
}

bool CPhysicsGeom::WorldBoxOverlaps(const _Intersect_Segment& s) const
{
    return BoxesOverlap(m_worldBox, s.boxMin, s.boxMax);
}

bool CPhysicsGeom::LocalBoxOverlaps(const _Intersect_Segment& local) const
{
    return BoxesOverlap(PhyBox(-m_size, m_size), local.boxMin, local.boxMax);
}

float CPhysicsGeom::WorldDistance(float localDistance, const _Intersect_Segment& world,
                                  const _Intersect_Segment& local)
{
    // A hit keeps its fraction of the segment in both spaces: 2 along a local length of 4 is 4
    // along a world length of 8.
    return local.length > 0 ? localDistance * world.length / local.length : 0.0f;
}

void CPhysicsGeom::SetHitNormal(_Intersect_Info* info, const PhyVec& localNormal)
{
    if (!info)
        return;
    info->geom = this;
    PhyVec n;
    m_world.rotateVect(n, localNormal);
    // Callers may pass a normal of any length, since it is normalized here after the rotation.
    info->normal = n.normalize();
}

int CPhysicsGeom::IntersectionRay3AABB(const RAY3* ray, const PhyBox* box, float* t, PhyVec* point,
                                       PhyVec* normal)
{
    const float o[3] = {ray->origin.X, ray->origin.Y, ray->origin.Z};
    const float d[3] = {ray->dir.X, ray->dir.Y, ray->dir.Z};
    const float lo[3] = {box->MinEdge.X, box->MinEdge.Y, box->MinEdge.Z};
    const float hi[3] = {box->MaxEdge.X, box->MaxEdge.Y, box->MaxEdge.Z};
    // Faces in the order tried: axis, whether it is the max face.
    static const int kAxis[6] = {2, 2, 0, 0, 1, 1};
    static const bool kMax[6] = {false, true, false, true, true, false};
    for (int f = 0; f < 6; ++f) {
        const int a = kAxis[f];
        const bool isMax = kMax[f];
        const float face = isMax ? hi[a] : lo[a];
        // A face counts only if the origin is on or outside it and the ray heads inward, so a ray
        // starting strictly inside the box returns 0. From (0, 0, -5) along +z against half
        // extents of 1, the min z face gives t = 4 and the result 1.
        const bool entering = isMax ? (d[a] < 0 && o[a] >= face) : (d[a] > 0 && o[a] <= face);
        if (!entering)
            continue;
        const float tf = (face - o[a]) / d[a];
        float p[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // The face coordinate is taken as it is, free of rounding. If the ray enters through
            // an edge, both faces qualify and the order of the tables decides.
            p[k] = k == a ? face : o[k] + tf * d[k];
            if (k != a && (p[k] < lo[k] || p[k] > hi[k]))
                inside = false;
        }
        if (!inside)
            continue;
        if (t)
            *t = tf;
        if (point)
            point->set(p[0], p[1], p[2]);
        if (normal) {
            float n[3] = {0, 0, 0};
            n[a] = isMax ? 1.0f : -1.0f;
            normal->set(n[0], n[1], n[2]);
        }
        return f + 1;
    }
    return 0;
}

bool CPhysicsGeom::IsRayIntersectTriangle(const _Intersect_Ray& ray, const float* tri, float& maxDistance,
                                          PhyVec* point)
{
    const PhyVec a(tri[0], tri[1], tri[2]);
    const PhyVec b(tri[3], tri[4], tri[5]);
    const PhyVec k(tri[6], tri[7], tri[8]);
    const PhyVec e1 = a - k;
    const PhyVec e2 = b - k;
    // Solves for the hit as K + u * e1 + v * e2. The sign of det is folded into u and v, so both
    // sides of the triangle can be hit, and they are compared with |det| to put off the division
    // until a hit is certain. A zero det means a parallel ray, a degenerate triangle or a zero
    // direction.
    const PhyVec p = e2.crossProduct(ray.dir);
    const float det = e1.dotProduct(p);
    if (det == 0)
        return false;
    const float sign = det > 0 ? 1.0f : -1.0f;
    const float adet = std::fabs(det);
    const PhyVec tv = ray.origin - k;
    const float u = p.dotProduct(tv) * sign;
    const float v = ray.dir.crossProduct(e1).dotProduct(tv) * sign;
    if (u < 0 || u > adet || v < 0 || v > adet || u + v > adet)
        return false;
    const PhyVec hit = e1 * (u / adet) + e2 * (v / adet);
    const float h[3] = {hit.X, hit.Y, hit.Z};
    const float o[3] = {tv.X, tv.Y, tv.Z};
    const float d[3] = {ray.dir.X, ray.dir.Y, ray.dir.Z};
    if (d[ray.axis] == 0)
        return false;
    // Both points are relative to K, so their difference along the ray's largest axis gives the
    // distance with the largest divisor available.
    const float distance = (h[ray.axis] - o[ray.axis]) / d[ray.axis];
    if (distance < 0 || distance > maxDistance)
        return false;
    // Changed on a hit only, so a caller can pass its best distance so far; an equal distance
    // still counts as a hit here.
    maxDistance = distance;
    if (point)
        *point = ray.origin + ray.dir * distance;
    return true;
}
