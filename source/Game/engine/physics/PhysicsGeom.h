#pragma once
// Collision shapes: the abstract shape with its placement, boxes and the shared geometric
// tests, and the query records every shape test takes.
#include "eng/core/aabbox3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <cstdio>

class CPhysicsGeom;
class CResFileStream;
class Entity;

typedef eng::core::vector3d<float> PhyVec;
typedef eng::core::aabbox3d<float> PhyBox;
typedef eng::core::CMatrix4<float> PhyMatrix;

struct _Intersect_Segment {
    PhyVec start;
    PhyVec end;
    float length = 0;
    PhyVec dir;
    // The segment's own axis-aligned box.
    PhyVec boxMin;
    PhyVec boxMax;
};

struct _Intersect_Ray {
    PhyVec origin;
    PhyVec dir;
    // 0 x, 1 y, 2 z: the direction's largest component.
    int axis = 0;
};

struct RAY3 {
    PhyVec origin;
    PhyVec dir;
};

struct _Intersect_Info {
    CPhysicsGeom* geom = nullptr;
    PhyVec normal{0, 0, 0};
    PhyVec point{0, 0, 0};
};

struct _GEOM_PROPERTY {
    int type = 0;
    int tag = 0;
    float rotation = 0;
    PhyVec position{0, 0, 0};
    PhyVec size{0, 0, 0};
};

class CPhysicsGeom {
public:
    enum { TYPE_PLANE = 2, TYPE_BOX = 3, TYPE_CYLINDER = 4, TYPE_MESH = 7, TYPE_MULTIPLANE = 8 };

    CPhysicsGeom(int type, const PhyVec& position, float rotationDegrees, const PhyVec& size);
    CPhysicsGeom(const CPhysicsGeom&) = delete;
    CPhysicsGeom& operator=(const CPhysicsGeom&) = delete;
    virtual ~CPhysicsGeom() = default;

    // Reads the kind's body; 0, or negative on failure.
    virtual int LoadFromFile(CResFileStream*) { return 0; }
    virtual void SaveToFile(FILE*) const {}
    virtual bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) = 0;
    virtual bool IsPointInThis(const PhyVec& p) = 0;
    virtual void Render() {}
    // Takes effect at the next parent transform.
    virtual void SetRotationY(float degrees) { m_rotationY = degrees; }

    // This shape with its next shapes and secondary chain; clones share mesh data and must be
    // placed before use.
    CPhysicsGeom* Clone() const;

    static CPhysicsGeom* NewOnePhysicsGeom(int type, const PhyVec& position, float rotationDegrees, float size0,
                                           float size1, float size2);
    // A whole ".phy" stream as one chain, or null.
    static CPhysicsGeom* CreateGeomFromFile(CResFileStream* stream);

    void SetParentTransform(const PhyMatrix& parent, const PhyVec* parentScale);
    // Places the chain from this shape and, through the secondary links, the chains after it.
    void SetSerilParentTransform(const PhyMatrix& parent, const PhyVec* parentScale);
    void TransformSegmentToLocalCoordinateSystem(const _Intersect_Segment& world, _Intersect_Segment& local) const;
    bool AABB_IntersectPoint(const PhyVec& p) const;
    void LocalToWorld(const PhyVec& p, PhyVec& out) const { m_world.transformVect(out, p); }
    void WorldToLocal(const PhyVec& p, PhyVec& out) const { m_inverse.transformVect(out, p); }
    // Whether the chain box, or this shape's world box, overlaps the segment's box.
    bool ChainBoxOverlaps(const _Intersect_Segment& segment) const;
    bool WorldBoxOverlaps(const _Intersect_Segment& segment) const;

    static void ComputeIntersectLine(_Intersect_Segment& segment);
    static void CalRayFromSegment(const _Intersect_Segment& segment, _Intersect_Ray& ray);
    // 1..6 for the face entered (min z, max z, min x, max x, max y, min y), 0 for none.
    static int IntersectionRay3AABB(const RAY3* ray, const PhyBox* box, float* t, PhyVec* point, PhyVec* normal);
    // triangle: nine floats, vertices A, B, K. Lowers maxDistance to a hit's distance.
    static bool IsRayIntersectTriangle(const _Intersect_Ray& ray, const float* triangle, float& maxDistance,
                                       PhyVec* point);

    CPhysicsGeom* m_next = nullptr;
    // On a chain's first shape: a second chain placed with it.
    CPhysicsGeom* m_secondary = nullptr;
    // On a chain's first shape: the entity whose own queries skip the chain.
    Entity* m_owner = nullptr;
    PhyBox m_chainBox;
    PhyMatrix m_world;
    PhyMatrix m_inverse;
    PhyVec m_parentScale{1, 1, 1};
    PhyVec m_invParentScale{1, 1, 1};
    // Half extents in local axes.
    PhyVec m_size;
    PhyVec m_position;
    float m_rotationY;
    PhyBox m_worldBox;
    int16_t m_tag = 0;
    int m_type;

    // The tile object record that placed this chain: 14 bits, read back signed; -1 for none.
    void SetEntityIndex(int index) { m_entityIndex = (int16_t)(((index & 0x3FFF) ^ 0x2000) - 0x2000); }
    int GetEntityIndex() const { return m_entityIndex; }

protected:
    int16_t m_entityIndex = -1;
    // A copy of this one shape (no links), sharing its data.
    virtual CPhysicsGeom* CloneShape() const = 0;
    // The local segment's box against the half extents.
    bool LocalBoxOverlaps(const _Intersect_Segment& local) const;
    // A local hit distance in world units.
    static float WorldDistance(float localDistance, const _Intersect_Segment& world, const _Intersect_Segment& local);
    // Fills the info's shape and unit world normal from a local normal.
    void SetHitNormal(_Intersect_Info* info, const PhyVec& localNormal);
};
