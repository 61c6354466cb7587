#pragma once
// The registry of the objects the game server created in the current match or home scene: it
// makes units and ethereal objects from create packets, applies status packets, deletes
// objects, owns the arena, and once a second hands the units near the hero to its client.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <map>

class EtherealObject;
class INetPacket;
class ObjectMgr;
class PlayGround;
class SceneObject;
class Unit;

class ObjectServer : public Singleton<ObjectServer> {
public:
    static constexpr uint32_t kDistancePassMs = 1000;

    ObjectServer();
    ~ObjectServer() override;

    void AddClient(ObjectMgr* client) { m_client = client; }
    ObjectMgr* GetClient() const { return m_client; }
    PlayGround* GetPlayGround() const { return m_playGround; }

    Unit* SpawnUnit(unsigned long long guid, INetPacket& packet, bool local);
    EtherealObject* SpawnEtherealObject(unsigned long long guid, INetPacket& packet);
    void UpdateObjectStatus(INetPacket& packet);
    Unit* GetUnit(unsigned long long guid) const;
    // A lookup for callers that may run while no registry exists (null then).
    static Unit* FindUnit(uint64_t guid) { return s_instance ? s_instance->GetUnit(guid) : nullptr; }
    SceneObject* GetSceneObject(unsigned long long guid) const;
    // Takes a scene object of the world into the registry, which deletes it.
    void AddSceneObject(SceneObject* object) { m_sceneObjects.push_back(object); }
    void DeleteCreature(unsigned long long guid);
    void DeleteSceneObject(unsigned long long guid);
    void DeleteEtherealObject(unsigned long long guid);
    void DeleteAllObjects();
    void ClearAllObjects();
    void Update(int dt);
    // A unit being destroyed leaves the registry.
    void ForgetUnit(const Unit* unit);

    size_t CreatureCount() const { return m_creatures.size(); }
    size_t EtherealCount() const { return m_ethereals.size(); }

    static bool s_enable;

protected:
    // The distance pass runs only over a world with a tiled terrain.
    virtual bool HasTiledTerrain() const;

private:
    Unit* MakeUnit(unsigned long long guid, uint32_t kind);
    // Empties the registries after DeleteAllObjects, freeing what has no other owner.
    void ReleaseRemaining();
    void FaceAlongGoal(Unit* unit);
    void SweepDisappeared(const Unit* hero);
    void DistancePass(Unit* hero, int dt);

    PlayGround* m_playGround = nullptr;
    uint32_t m_elapsed = 0;
    uint32_t m_nextPass = 0;
    ObjectMgr* m_client = nullptr;
    std::map<uint64_t, Unit*> m_creatures;
    std::list<SceneObject*> m_sceneObjects;
    std::list<EtherealObject*> m_ethereals;
};
