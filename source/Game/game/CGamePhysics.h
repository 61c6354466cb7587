#pragma once
// The game's collision front: model shapes by model name, ground heights with the water
// surface, walking and swimming moves with stepping, sliding and landing, and line tests,
// all over the tiled terrain and the shapes registered with its tiles.
#include "Game/engine/physics/Physics.h"
#include "base/thread/Singleton.h"

class Entity;
class TerrainTiled;
struct WATER_INFO;

class CGamePhysics : public CPhysics, public Singleton<CGamePhysics> {
public:
    CGamePhysics() = default;
    ~CGamePhysics() override = default;

    // Opens "misc.bin" as the shape pack (once) and starts a new shape cache.
    static void OpenZipPhysics();
    static void CloseZipPhysics();
    // The model's shapes: "<base>.phy" (or "_s" on low-end devices), with the inside file's
    // shapes appended and its tagged walls as the secondary chain.
    static bool LoadModelPhysics(const char* modelName, CPhysicsGeom*& shapes, bool withInside);

    float GetHeight(float x, float z, float y, unsigned mask, PhyVec* normal, const Entity* self, WATER_INFO* water,
                    _Intersect_Info* info);
    float GetHeightWithWater(float x, float z, float y, unsigned mask, PhyVec* normal, const Entity* self,
                             bool atSurface, bool ignoreWater, WATER_INFO* water, _Intersect_Info* info);
    // 0 moved freely, 1 stopped on a floor, 2 met a wall.
    int Move(PhyVec& position, const PhyVec& delta, unsigned mask, Entity* self, WATER_INFO& water, bool force,
             _Intersect_Info* info, bool onGround, bool atSurface, int includeTagged, float climbFactor, float);
    int MoveInAir(PhyVec& position, const PhyVec& delta, unsigned mask, Entity* self, WATER_INFO& water,
                  _Intersect_Info* info, int includeTagged);
    bool _IntersectTestLine(const PhyVec& from, const PhyVec& to, unsigned mask, const Entity* self,
                            _Intersect_Info* info, bool ground, bool water, bool liftGround, int includeTagged);

protected:
    // The game scene manager's terrain, or null.
    virtual TerrainTiled* GetTerrain() const;

private:
    // Ground under (x, z) from y down, water surface included; normal always filled.
    float GroundWithWater(float x, float z, float y, const Entity* self, WATER_INFO& water, bool atSurface,
                          PhyVec& normal);
    // Slides the end of a blocked line along the wall; false when both retries are blocked.
    bool Slide(const PhyVec& hit, const PhyVec& normal, const PhyVec& end, const Entity* self, bool ground,
               int includeTagged, PhyVec& candidate);
};
