/*
 * Implements segment and point tests for each kind of shape, plus the file bodies of meshes and
 * multi-planes. A segment test moves the segment into local space, rejects it early by bounds,
 * finds the hit there and converts it with WorldDistance and SetHitNormal; on a miss, distance and
 * info stay untouched. The shape must have been placed by a parent transform first. Meshes and
 * multi-planes keep their geometry behind a shared pointer to const data, which clones reuse, and
 * without that data they report no hit.
 */
#include "Game/engine/physics/PhysicsShapes.h"

#include "Game/engine/physics/PhyFields.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>

// ---- cylinder ----

CPhysicsCylinder::CPhysicsCylinder(const PhyVec& position, const PhyVec& size)
    : CPhysicsGeom(TYPE_CYLINDER, position, 0.0f, size)
{
}

CPhysicsGeom* CPhysicsCylinder::CloneShape() const
{
    return new CPhysicsCylinder(m_position, m_size);
}

bool CPhysicsCylinder::HitSide(const _Intersect_Segment& l, float& entry, PhyVec& normal) const
{
    // Works in the XZ plane, where the side is a circle of radius m_size.X around the origin. A
    // start on or within that circle is no side hit, nor is a vertical segment.
    const float r2 = m_size.X * m_size.X;
    const PhyVec& s = l.start;
    const PhyVec& d = l.dir;
    if ((d.X == 0 && d.Z == 0) || s.X * s.X + s.Z * s.Z <= r2)
        return false;
    // Positive only if the segment heads toward the axis.
    const float g = -(s.X * d.X + s.Z * d.Z);
    if (g <= 0)
        return false;
    const float h = d.X * d.X + d.Z * d.Z;
    // Squared distance of the line from the axis; above r2 the line passes the cylinder by.
    const float f = s.X * s.X + s.Z * s.Z - g * g / h;
    if (f < 0 || f > r2)
        return false;
    // Horizontal distance to the closest point, less half the chord. With radius 2, start x = -5
    // and direction +x this is 5 - 2 = 3.
    entry = g / std::sqrt(h) - std::sqrt(r2 - f);
    // Turns horizontal distance into distance along the segment. A level unit direction has h = 1
    // and needs no division. With direction (0.6, 0.8, 0) in the same example, 3 / 0.6 = 5, and -5
    // + 5 * 0.6 lands on x = -2.
    if (d.Y != 0)
        entry /= std::sqrt(h);
    if (entry > l.length || std::fabs(s.Y + entry * d.Y) > m_size.Y)
        return false;
    normal.set(s.X + d.X * entry, 0, s.Z + d.Z * entry);
    return true;
}

bool CPhysicsCylinder::HitTop(const _Intersect_Segment& l, float& t) const
{
    const float hh = m_size.Y;
    const float r = m_size.X;
    // Only a start above the cap can hit it, and equal heights would divide by zero.
    if (l.start.Y <= hh || l.end.Y == l.start.Y)
        return false;
    // Start height 5, end height -5, length 10 and cap height 1 give -4 * 10 / -10 = 4. An upward
    // segment gives a negative t and fails below.
    t = (hh - l.start.Y) * l.length / (l.end.Y - l.start.Y);
    const float x = l.start.X + t * l.dir.X;
    const float z = l.start.Z + t * l.dir.Z;
    return t >= 0 && t <= l.length && x >= -r && x <= r && z >= -r && z <= r && x * x + z * z < r * r;
}

bool CPhysicsCylinder::IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info)
{
    _Intersect_Segment local;
    TransformSegmentToLocalCoordinateSystem(segment, local);
    if (!LocalBoxOverlaps(local))
        return false;
    float t = 0;
    PhyVec normal;
    // The side goes first; the cap is tried if the start is above the circle or the side is
    // crossed outside the height range. The inverse scale is 1 on each axis until a parent scale
    // is given.
    if (HitSide(local, t, normal)) {
        normal.set(normal.X * m_invParentScale.X, normal.Y * m_invParentScale.Y, normal.Z * m_invParentScale.Z);
    } else if (HitTop(local, t)) {
        normal.set(0, 1, 0);
    } else {
        return false;
    }
    distance = WorldDistance(t, segment, local);
    SetHitNormal(info, normal);
    return true;
}

bool CPhysicsCylinder::IsPointInThis(const PhyVec& p)
{
    // The world box rules out distant points before the matrix transform.
    if (!AABB_IntersectPoint(p))
        return false;
    PhyVec l;
    WorldToLocal(p, l);
    const float r = m_size.X;
    return std::fabs(l.X) <= r && std::fabs(l.Z) <= r && std::fabs(l.Y) <= m_size.Y && l.X * l.X + l.Z * l.Z <= r * r;
}

// ---- plane ----

CPhysicsPlane::CPhysicsPlane(const PhyVec& position, float rotationDegrees, const PhyVec& size)
    : CPhysicsGeom(TYPE_PLANE, position, rotationDegrees, PhyVec(size.X, size.Y, 0))
{
}

CPhysicsGeom* CPhysicsPlane::CloneShape() const
{
    return new CPhysicsPlane(m_position, m_rotationY, m_size);
}

bool CPhysicsPlane::IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info)
{
    _Intersect_Segment l;
    TransformSegmentToLocalCoordinateSystem(segment, l);
    const float w = m_size.X, h = m_size.Y;
    // The plane lies at local z = 0 and is one-sided: the segment must run from the +z side to the
    // -z side. Equal z values would divide by zero below.
    if (l.start.Z < 0 || l.end.Z > 0 || l.start.Z == l.end.Z)
        return false;
    if (l.boxMin.X > w || l.boxMax.X < -w || l.boxMin.Y > h || l.boxMax.Y < -h)
        return false;
    // Start z = 2, end z = -6 and length 8 give -2 * 8 / -8 = 2.
    const float t = -l.start.Z * l.length / (l.end.Z - l.start.Z);
    const float x = l.start.X + t * l.dir.X;
    const float y = l.start.Y + t * l.dir.Y;
    if (x < -w || x > w || y < -h || y > h)
        return false;
    distance = WorldDistance(t, segment, l);
    SetHitNormal(info, PhyVec(0, 0, 1));
    return true;
}

// ---- box ----

CPhysicsBox::CPhysicsBox(const PhyVec& position, float rotationDegrees, const PhyVec& size)
    : CPhysicsGeom(TYPE_BOX, position, rotationDegrees, size)
{
}

CPhysicsGeom* CPhysicsBox::CloneShape() const
{
    return new CPhysicsBox(m_position, m_rotationY, m_size);
}

bool CPhysicsBox::IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info)
{
    _Intersect_Segment l;
    TransformSegmentToLocalCoordinateSystem(segment, l);
    if (!LocalBoxOverlaps(l))
        return false;
    const RAY3 ray{l.start, l.dir};
    const PhyBox box(-m_size, m_size);
    float t = 0;
    PhyVec normal;
    // The ray has no end, so a hit beyond the segment's length is dropped here. A segment starting
    // strictly inside the box is no hit.
    if (!IntersectionRay3AABB(&ray, &box, &t, nullptr, &normal) || t > l.length)
        return false;
    distance = WorldDistance(t, segment, l);
    SetHitNormal(info, normal);
    return true;
}

bool CPhysicsBox::IsPointInThis(const PhyVec& p)
{
    if (!AABB_IntersectPoint(p))
        return false;
    PhyVec l;
    WorldToLocal(p, l);
    return std::fabs(l.X) <= m_size.X && std::fabs(l.Y) <= m_size.Y && std::fabs(l.Z) <= m_size.Z;
}

bool CPhysicsBox::IsPointInThisXZ(const PhyVec& p)
{
    // Height is not bounded, but p.Y still enters WorldToLocal and shifts the local X and Z if the
    // parent is tilted.
    if (p.X < m_worldBox.MinEdge.X || p.X > m_worldBox.MaxEdge.X || p.Z < m_worldBox.MinEdge.Z ||
        p.Z > m_worldBox.MaxEdge.Z)
        return false;
    PhyVec l;
    WorldToLocal(p, l);
    return std::fabs(l.X) <= m_size.X && std::fabs(l.Z) <= m_size.Z;
}

PhyVec CPhysicsBox::CalXZNearestPointFrom(const PhyVec& p)
{
    PhyVec l;
    WorldToLocal(p, l);
    // A point already within the rectangle keeps its X and Z; local height becomes that of the box
    // centre. Half extents 2 and 3 turn (5, 1, -1) into (2, 0, -1). They must not be negative, as
    // std::clamp needs ordered bounds.
    l.set(std::clamp(l.X, -m_size.X, m_size.X), 0, std::clamp(l.Z, -m_size.Z, m_size.Z));
    PhyVec out;
    LocalToWorld(l, out);
    return out;
}

// ---- mesh ----

CPhysicsMesh::CPhysicsMesh(const PhyVec& position, const PhyVec& size)
    : CPhysicsGeom(TYPE_MESH, position, 0.0f, size)
{
}

CPhysicsGeom* CPhysicsMesh::CloneShape() const
{
    auto* copy = new CPhysicsMesh(m_position, m_size);
    // Assigned directly, since m_size already covers the vertices.
    copy->m_data = m_data;
    return copy;
}

void CPhysicsMesh::SetData(std::shared_ptr<const SPhysicsMeshData> data)
{
    m_data = std::move(data);
    if (!m_data)
        return;
    // Extents only grow, so a larger size passed in is kept. Set the data before placing the
    // shape: the world box is computed from m_size at that time.
    for (const PhyVec& v : m_data->vertices) {
        m_size.X = std::max(m_size.X, std::fabs(v.X));
        m_size.Y = std::max(m_size.Y, std::fabs(v.Y));
        m_size.Z = std::max(m_size.Z, std::fabs(v.Z));
    }
}

int CPhysicsMesh::LoadFromFile(CResFileStream* stream)
{
    PhyFieldReader in(stream);
    const int vertexCount = in.I16();
    const int triangleCount = in.I16();
    if (vertexCount < 0 || triangleCount < 0) {
        LOG_E("physics mesh: negative count (%d vertices, %d triangles)", vertexCount, triangleCount);
        return -1;
    }
    // Three floats per vertex and four 16-bit values per triangle. One triangle with three
    // vertices needs 44 bytes. Checking first avoids allocating for counts the file cannot back.
    if ((long)vertexCount * 12 + (long)triangleCount * 8 > in.Remaining()) {
        LOG_E("physics mesh: %d vertices and %d triangles do not fit the file", vertexCount, triangleCount);
        return -1;
    }
    auto data = std::make_shared<SPhysicsMeshData>();
    data->vertices.resize(vertexCount);
    for (PhyVec& v : data->vertices) {
        PhyVec f;
        f.X = in.F32();
        f.Y = in.F32();
        f.Z = in.F32();
        v = phyframe::FromFile(f);
    }
    data->indices.resize((size_t)triangleCount * 4);
    for (size_t i = 0; i < data->indices.size(); ++i) {
        data->indices[i] = in.U16();
        // The fourth value of each group is not used as a vertex index, so it is not
        // range-checked. The check on the other three lets IsIntersectSegment index the vertices
        // directly.
        if (i % 4 != 3 && data->indices[i] >= vertexCount) {
            LOG_E("physics mesh: vertex index %u beyond %d vertices", data->indices[i], vertexCount);
            return -1;
        }
    }
    // The data is attached once it is complete, so a failed load leaves the shape's previous data
    // in place.
    SetData(std::move(data));
    return 0;
}

void CPhysicsMesh::SaveToFile(FILE* file) const
{
    const size_t vertices = m_data ? m_data->vertices.size() : 0;
    const size_t triangles = m_data ? m_data->indices.size() / 4 : 0;
    PhyWriteI16(file, (int16_t)vertices);
    PhyWriteI16(file, (int16_t)triangles);
    for (size_t i = 0; i < vertices; ++i) {
        // ToFile undoes the axis change made on loading, so saved vertices read back the same.
        const PhyVec f = phyframe::ToFile(m_data->vertices[i]);
        PhyWriteF32(file, f.X);
        PhyWriteF32(file, f.Y);
        PhyWriteF32(file, f.Z);
    }
    for (size_t i = 0; i < triangles * 4; ++i)
        PhyWriteI16(file, (int16_t)m_data->indices[i]);
}

namespace {
// Whether the triangle lies wholly beyond the segment's box on one axis.
bool TriangleOutsideBox(const float* tri, const _Intersect_Segment& l)
{
    static const int kOrder[3] = {1, 2, 0};
    const float lo[3] = {l.boxMin.X, l.boxMin.Y, l.boxMin.Z};
    const float hi[3] = {l.boxMax.X, l.boxMax.Y, l.boxMax.Z};
    // All three corners must lie beyond the same side; a triangle that merely passes near the box
    // still goes on to the exact test.
    for (int a : kOrder) {
        if (tri[a] > hi[a] && tri[3 + a] > hi[a] && tri[6 + a] > hi[a])
            return true;
        if (tri[a] < lo[a] && tri[3 + a] < lo[a] && tri[6 + a] < lo[a])
            return true;
    }
    return false;
}
} // namespace

bool CPhysicsMesh::IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info)
{
    if (!m_data)
        return false;
    _Intersect_Segment l;
    TransformSegmentToLocalCoordinateSystem(segment, l);
    if (!LocalBoxOverlaps(l))
        return false;
    _Intersect_Ray ray;
    CalRayFromSegment(l, ray);
    // Starts at the segment's length and shrinks with each closer hit, so the nearest triangle
    // wins.
    float best = l.length;
    bool hit = false;
    PhyVec normal;
    const auto& vs = m_data->vertices;
    const auto& ix = m_data->indices;
    for (size_t i = 0; i + 3 < ix.size(); i += 4) {
        const PhyVec& a = vs[ix[i]];
        const PhyVec& b = vs[ix[i + 1]];
        const PhyVec& k = vs[ix[i + 2]];
        const float tri[9] = {a.X, a.Y, a.Z, b.X, b.Y, b.Z, k.X, k.Y, k.Z};
        if (TriangleOutsideBox(tri, l))
            continue;
        float limit = best;
        // The strict comparison keeps the earlier triangle on a tie and leaves out a hit exactly
        // at the segment's end.
        if (IsRayIntersectTriangle(ray, tri, limit, nullptr) && limit < best) {
            best = limit;
            hit = true;
            // The normal follows the winding of the corners, not the side the segment came from.
            normal = (b - a).crossProduct(k - a).normalize();
        }
    }
    if (!hit)
        return false;
    distance = WorldDistance(best, segment, l);
    SetHitNormal(info, PhyVec(normal.X * m_invParentScale.X, normal.Y * m_invParentScale.Y,
                              normal.Z * m_invParentScale.Z));
    return true;
}

// ---- multi-plane ----

CPhysicsMultiPlane::CPhysicsMultiPlane(const PhyVec& position, const PhyVec& size)
    : CPhysicsGeom(TYPE_MULTIPLANE, position, 0.0f, size)
{
}

CPhysicsGeom* CPhysicsMultiPlane::CloneShape() const
{
    auto* copy = new CPhysicsMultiPlane(m_position, m_size);
    copy->m_data = m_data;
    return copy;
}

void CPhysicsMultiPlane::SetData(std::shared_ptr<const SPhysicsMultiPlaneData> data)
{
    m_data = std::move(data);
    if (!m_data)
        return;
    // Points are x, z pairs. The Y extent is left as given, since it is the half height of the
    // walls.
    for (size_t i = 0; i + 1 < m_data->points.size(); i += 2) {
        m_size.X = std::max(m_size.X, std::fabs(m_data->points[i]));
        m_size.Z = std::max(m_size.Z, std::fabs(m_data->points[i + 1]));
    }
}

int CPhysicsMultiPlane::LoadFromFile(CResFileStream* stream)
{
    PhyFieldReader in(stream);
    const int count = in.I16();
    const int closed = in.I16();
    if (count < 0) {
        LOG_E("physics walls: negative point count %d", count);
        return -1;
    }
    // Two floats, 8 bytes, per point.
    if ((long)count * 8 > in.Remaining()) {
        LOG_E("physics walls: %d points do not fit the file", count);
        return -1;
    }
    auto data = std::make_shared<SPhysicsMultiPlaneData>();
    data->closed = closed != 0;
    data->points.resize((size_t)count * 2);
    for (size_t i = 0; i < data->points.size(); i += 2) {
        data->points[i] = in.F32();
        // The same axis change as phyframe::FromFile: the file's y becomes the game's -z.
        data->points[i + 1] = -in.F32();
    }
    SetData(std::move(data));
    return 0;
}

void CPhysicsMultiPlane::SaveToFile(FILE* file) const
{
    const size_t count = m_data ? m_data->points.size() / 2 : 0;
    PhyWriteI16(file, (int16_t)count);
    PhyWriteI16(file, m_data && m_data->closed ? 1 : 0);
    for (size_t i = 0; i < count; ++i) {
        PhyWriteF32(file, m_data->points[2 * i]);
        PhyWriteF32(file, -m_data->points[2 * i + 1]);
    }
}

bool CPhysicsMultiPlane::HitEdge(const _Intersect_Segment& l, int from, int to, float& s) const
{
    const float* pts = m_data->points.data();
    const float px = pts[2 * from], pz = pts[2 * from + 1];
    const float qx = pts[2 * to], qz = pts[2 * to + 1];
    const float x0 = l.start.X, z0 = l.start.Z, dx = l.dir.X, dz = l.dir.Z;
    // Zero for an edge parallel to the segment in XZ, negative for one crossed from behind, so
    // each wall is one-sided. Take a start at the origin heading +x: the edge from (3, -1) to (3,
    // 1) gives d = 2, while the reverse edge gives -2 and is skipped.
    const float d = (px - qx) * dz - dx * (pz - qz);
    if (d <= 0)
        return false;
    // e / d is the position along the edge, 0 at its first point and 1 at its second. The example
    // gives 1 / 2, the middle.
    const float e = dz * (px - x0) - dx * (pz - z0);
    if (e < 0 || e > d)
        return false;
    // num / d is the distance along the segment, 6 / 2 = 3 in the example. Comparing with d *
    // length saves the division until the hit is known.
    const float num = (px - qx) * (pz - z0) - (pz - qz) * (px - x0);
    if (num < 0 || num > d * l.length)
        return false;
    // Height of the segment at the hit, against the walls' half height.
    if (std::fabs(l.start.Y + num * l.dir.Y / d) > m_size.Y)
        return false;
    s = num / d;
    return true;
}

bool CPhysicsMultiPlane::IsIntersectSegment(const _Intersect_Segment& segment, float& distance,
                                            _Intersect_Info* info)
{
    if (!m_data)
        return false;
    _Intersect_Segment l;
    TransformSegmentToLocalCoordinateSystem(segment, l);
    if (!LocalBoxOverlaps(l))
        return false;
    const int points = (int)(m_data->points.size() / 2);
    // A closed outline has one more edge, from the last point back to the first. With no points
    // the count is 0 or -1, so the loop and its modulo never run.
    const int edges = m_data->closed ? points : points - 1;
    // The first edge that qualifies is the hit, not the nearest.
    for (int i = 0; i < edges; ++i) {
        const int to = (i + 1) % points;
        float s = 0;
        if (!HitEdge(l, i, to, s))
            continue;
        distance = WorldDistance(s, segment, l);
        if (info) {
            const float* p = m_data->points.data();
            // Perpendicular to the edge and facing the side it can be hit from: (-2, 0, 0) for the
            // edge from (3, -1) to (3, 1).
            SetHitNormal(info, PhyVec(p[2 * i + 1] - p[2 * to + 1], 0, p[2 * to] - p[2 * i]));
            // SetHitNormal does not fill in the hit point, so it is set here, in world
            // coordinates.
            LocalToWorld(l.start + l.dir * s, info->point);
        }
        return true;
    }
    return false;
}
