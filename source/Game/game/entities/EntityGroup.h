#pragma once
// The static objects of one terrain tile, read from its tile object file: the collision
// geometry is registered at once, the entities are created a few per frame, their model
// files read on the loading thread.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/TileObjectFile.h"

#include <mutex>
#include <vector>

struct ThreadLoadingDesc;
namespace eng::io {
class IReadFile;
}

class EntityGroup : public Entity {
public:
    // A job's user data; plain, so the loading thread can free() it with a cancelled job.
    struct LoadUserData {
        int32_t tileX;
        int32_t tileZ;
        int32_t nameIndex;
        uint32_t poolKey;
    };
    // A tile coordinate no tile has: set when the group goes, so a late job cannot match.
    static constexpr int32_t kGoneTile = (int32_t)0xfebac93fu;
    // The effect switching distance is capped at this (squared).
    static constexpr float kMaxEffectHideDist2 = 10000.0f;

    EntityGroup(Entity* parent, int x, int z);
    ~EntityGroup() override;

    void AddChild(Entity* child) override { Entity::AddChild(child); }
    void Destroy() { delete this; }

    // Reads the file and registers its collision; with loadAll every entity is made now.
    bool Load(const char* path, bool loadAll);
    // Queues one job per name; false when the step budget ran out first.
    bool DoLoad(bool wait);
    // Makes the entities of records still free, one step budget per call; true when done.
    bool UpdateLoad();
    // Completion of a loading job; also called directly with a job that read nothing (-2).
    static void LoadEntity(ThreadLoadingDesc* job);
    void LoadEntityPhysics();
    void EnableModelLight(bool on);
    void UpdateModelLOD();
    void HideChildren(bool hide);
    void SetVisibleAllFollowTile(bool visible);

    int ProcessedCount() const { return m_processed; }
    int StepBudget() const { return m_stepBudget; }
    int RecordCount() const { return m_file.RecordCount(); }
    size_t PendingJobCount();
    bool IsLightsOn() const { return m_lightsOn; }
    const std::vector<eng::scene::ISceneNode*>& HiddenNodes() const { return m_hiddenNodes; }
    // The name a record loads, through the terrain's replace map; null for a record without one.
    const char* RecordName(int nameIndex) const;

    int32_t m_tileX;
    int32_t m_tileY;

private:
    void ProcessJob(const ThreadLoadingDesc& job, const LoadUserData& data);
    // Takes the record's slot when it is free.
    bool TakeSlot(int record);
    Entity* CreateEntity(int record, const char* path, uint32_t poolKey, eng::io::IReadFile* file);
    void PlaceEntity(Entity* entity, int record);
    void TakeGeometry(Entity* entity, int record);
    void ForgetJob(int jobId);
    void SwitchMemberTechniques();
    void SkipUnnamedRecords();
    // Once every record is processed the models switch to their lit technique.
    void SwitchLightsWhenDone();
    bool BudgetSpent(int processedAtStart) const { return m_processed - processedAtStart >= m_stepBudget; }
    LoadUserData* NewUserData(int nameIndex) const;
    bool LoadAllWanted() const;
    // The tile's side in world units.
    float TileWorldSize() const;

    int m_nextMember = 1;
    bool m_hasFile = false;
    TileObjectFile m_file;
    std::vector<uint32_t> m_slots;
    std::mutex m_slotLock;
    int m_processed = 0;
    int m_stepBudget = 1;
    std::vector<int> m_pendingJobs;
    std::mutex m_jobLock;
    bool m_lightsOn = false;
    std::vector<eng::scene::ISceneNode*> m_hiddenNodes;
    size_t m_geomCursor = 0;
};
