#pragma once
// The five collision shape kinds.
#include "Game/engine/physics/PhysicsGeom.h"

#include <memory>
#include <vector>

// Upright: radius size x, half height size y.
class CPhysicsCylinder : public CPhysicsGeom {
public:
    CPhysicsCylinder(const PhyVec& position, const PhyVec& size);
    bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) override;
    bool IsPointInThis(const PhyVec& p) override;

protected:
    CPhysicsGeom* CloneShape() const override;

private:
    bool HitSide(const _Intersect_Segment& local, float& t, PhyVec& normal) const;
    bool HitTop(const _Intersect_Segment& local, float& t) const;
};

// One-sided rectangle in the local XY plane, facing local +Z.
class CPhysicsPlane : public CPhysicsGeom {
public:
    CPhysicsPlane(const PhyVec& position, float rotationDegrees, const PhyVec& size);
    bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) override;
    bool IsPointInThis(const PhyVec&) override { return false; }

protected:
    CPhysicsGeom* CloneShape() const override;
};

class CPhysicsBox : public CPhysicsGeom {
public:
    CPhysicsBox(const PhyVec& position, float rotationDegrees, const PhyVec& size);
    bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) override;
    bool IsPointInThis(const PhyVec& p) override;
    bool IsPointInThisXZ(const PhyVec& p);
    PhyVec CalXZNearestPointFrom(const PhyVec& p);

protected:
    CPhysicsGeom* CloneShape() const override;
};

struct SPhysicsMeshData {
    std::vector<PhyVec> vertices;
    // Three vertex indices and an unused value per triangle.
    std::vector<uint16_t> indices;
};

class CPhysicsMesh : public CPhysicsGeom {
public:
    CPhysicsMesh(const PhyVec& position, const PhyVec& size);
    int LoadFromFile(CResFileStream* stream) override;
    void SaveToFile(FILE* file) const override;
    bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) override;
    bool IsPointInThis(const PhyVec& p) override { return AABB_IntersectPoint(p); }
    // Takes the geometry (game frame); the size grows to bound it.
    void SetData(std::shared_ptr<const SPhysicsMeshData> data);
    const std::shared_ptr<const SPhysicsMeshData>& GetData() const { return m_data; }

protected:
    CPhysicsGeom* CloneShape() const override;

private:
    std::shared_ptr<const SPhysicsMeshData> m_data;
};

struct SPhysicsMultiPlaneData {
    // x and z in the local horizontal plane.
    std::vector<float> points;
    bool closed = false;
};

// Vertical walls along a polyline, hit from one side only; half height size y.
class CPhysicsMultiPlane : public CPhysicsGeom {
public:
    CPhysicsMultiPlane(const PhyVec& position, const PhyVec& size);
    int LoadFromFile(CResFileStream* stream) override;
    void SaveToFile(FILE* file) const override;
    bool IsIntersectSegment(const _Intersect_Segment& segment, float& distance, _Intersect_Info* info) override;
    bool IsPointInThis(const PhyVec&) override { return false; }
    // Takes the points; size x and z grow to bound them.
    void SetData(std::shared_ptr<const SPhysicsMultiPlaneData> data);
    const std::shared_ptr<const SPhysicsMultiPlaneData>& GetData() const { return m_data; }

protected:
    CPhysicsGeom* CloneShape() const override;

private:
    bool HitEdge(const _Intersect_Segment& local, int from, int to, float& s) const;

    std::shared_ptr<const SPhysicsMultiPlaneData> m_data;
};
