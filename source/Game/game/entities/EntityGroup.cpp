/*
 * Builds the objects of one terrain tile from its object file and later manages their lighting,
 * effect distance and visibility. Load parses the file, registers collision geometry and calls
 * DoLoad, which makes entities at once for files already in the resource manager and queues jobs
 * for the rest. Finished jobs arrive in LoadEntity, and UpdateLoad makes whatever is still free.
 * All these paths meet in ProcessJob, where m_slots lets each record be taken once and m_processed
 * counts it. Collision must be registered before entities are placed, because TakeGeometry hands
 * the geometry over by record index.
 */
#include "Game/game/entities/EntityGroup.h"

#include "Common/profile/Profile.h"
#include "Common/thread/CLoadingThread.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityEffect.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntityPool.h"
#include "base/thread/Logger.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/collada/CResFileManager.h"

#include <algorithm>
#include <cstdlib>

namespace {
TerrainTiled* GroupTerrain()
{
    SceneMgr* sceneMgr = GameSceneMgr();
    return sceneMgr ? sceneMgr->GetTerrainTiled() : nullptr;
}

// The record's world matrix: its rotation, scaled per axis unless the scale is exactly one.
PhyMatrix RecordWorldMatrix(const TileObjectRecord& r, const PhyVec& at)
{
    PhyMatrix m = r.rotation.getMatrix();
    if (!(r.scale.X == 1.0f && r.scale.Y == 1.0f && r.scale.Z == 1.0f)) {
        const float s[3] = {r.scale.X, r.scale.Y, r.scale.Z};
        // Each axis scales one row of three elements: a scale of (2, 1, 1) doubles elements 0 to 2
        // and leaves the rest alone.
        for (int axis = 0; axis < 3; ++axis)
            for (int c = 0; c < 3; ++c)
                m[(unsigned)(axis * 4 + c)] *= s[axis];
    }
    m.setTranslation(at);
    return m;
}

// Frees what the job owns: the buffer only when ownBuffer is set, and the user data with free()
// because NewUserData allocates it with malloc. Both pointers are cleared, so a second call does
// nothing.
void ReleaseJobData(ThreadLoadingDesc* job)
{
    if (job->ownBuffer && job->buffer)
        CLoadingThread::DeleteBuffer(job->buffer, job->size);
    job->buffer = nullptr;
    std::free(job->userData2);
    job->userData2 = nullptr;
}
} // namespace

EntityGroup::EntityGroup(Entity* parent, int x, int z) : Entity(parent, -1), m_tileX(x), m_tileY(z)
{
    m_entityType = KIND_GROUP;
}

EntityGroup::~EntityGroup()
{
    // Done before anything else, so that the tile comparison in LoadEntity fails for a job that
    // arrives while the group is going.
    m_tileX = m_tileY = kGoneTile;
    std::vector<int> jobs;
    {
        // The ids are swapped out under the lock and cancelled after its release, so a completion
        // calling ForgetJob meanwhile is not held up by CancelJob.
        std::lock_guard<std::mutex> lock(m_jobLock);
        jobs.swap(m_pendingJobs);
    }
    for (int id : jobs)
        CLoadingThread::CancelJob(id);
    m_hasFile = false;
    m_id = -1;
    if (m_parent)
        m_parent->DetachChild(this);
    // Members already handed to the pool would come back hidden: nothing else knows they were.
    HideChildren(false);
}

// Resolves the index to a name and passes it through the terrain's replace map; without a terrain
// the file's own name is used.
const char* EntityGroup::RecordName(int nameIndex) const
{
    const char* name = m_file.Name(m_file.NameSlot(nameIndex));
    TerrainTiled* terrain = GroupTerrain();
    return terrain && name ? terrain->GetEntityNameWithReplaceMap(name) : name;
}

float EntityGroup::TileWorldSize() const
{
    // A tile spans 64 cells of the world's cell size, not 64 units.
    if (m_tile)
        return (float)m_tile->TileSize();
    TerrainTiled* terrain = GroupTerrain();
    return (float)((terrain ? terrain->m_cellSize : 1) * terrain::kTileSize);
}

bool EntityGroup::LoadAllWanted() const
{
    TerrainTiled* terrain = GroupTerrain();
    return terrain && terrain->IsLoadAll();
}

bool EntityGroup::Load(const char* path, bool loadAll)
{
    if (!path)
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWorldFile(path, bytes))
        return false;
    if (!m_file.Parse(std::move(bytes), path))
        return false;
    m_hasFile = true;
    const int n = m_file.RecordCount();
    // One step covers a twentieth of the records but at least one: 100 records give 5, while 10
    // records give 0.5, cut to 0 and raised to 1.
    m_stepBudget = loadAll ? n : std::max(1, (int)((float)n * 0.05f));
    LoadEntityPhysics();
    m_geomCursor = 0;
    // Slots are set up once; clearing them on another Load would let records already taken be made
    // a second time.
    if (m_slots.empty()) {
        m_slots.assign((size_t)n, 0);
        SkipUnnamedRecords();
    }
    // The model files are read on the loading thread unless the whole tile is wanted now.
    DoLoad(loadAll);
    return true;
}

void EntityGroup::SkipUnnamedRecords()
{
    // A record naming no file makes nothing but still counts, so the tile can finish.
    for (int i = 0; i < m_file.RecordCount(); ++i)
        if (m_file.NameSlot(m_file.Record(i).nameIndex) < 0 && TakeSlot(i))
            ++m_processed;
    // Needed when no record has a name: no job would then reach ProcessJob to make this check.
    SwitchLightsWhenDone();
}

void EntityGroup::SwitchLightsWhenDone()
{
    if (!g_isDevice2Gor3G && m_processed >= m_file.RecordCount() && !m_lightsOn) {
        m_lightsOn = true;
        SwitchMemberTechniques();
    }
}

// Registers one geometry per record with a loadable model, in record order, which the cursor in
// TakeGeometry relies on. Neighbouring records with the same name slot share one load: slots 4, 4,
// 7, 4 give a load, a clone, a load and another load.
void EntityGroup::LoadEntityPhysics()
{
    const int n = m_file.RecordCount();
    if (n < 1 || !m_tile)
        return;
    CPhysicsGeom* runGeom = nullptr;
    int runSlot = -2;
    const float tile = TileWorldSize();
    for (int i = 0; i < n; ++i) {
        const TileObjectRecord& r = m_file.Record(i);
        const int slot = m_file.NameSlot(r.nameIndex);
        if (slot < 0) {
            runSlot = -2;
            runGeom = nullptr;
            continue;
        }
        CPhysicsGeom* geom = nullptr;
        if (slot != runSlot) {
            runSlot = slot;
            // A failed load leaves runGeom null, so the rest of the run is skipped without trying
            // the file again.
            if (!CGamePhysics::LoadModelPhysics(RecordName(r.nameIndex), runGeom, r.kind == KIND_HOUSE))
                runGeom = nullptr;
            geom = runGeom;
        } else if (runGeom) {
            geom = runGeom->Clone();
        }
        if (!geom)
            continue;
        // Index and transform are set on clones too, since a clone is taken from geometry already
        // prepared for the run's first record.
        geom->SetEntityIndex(i);
        // Record positions are relative to the tile: with a side of 64, x = 10 on tile 3 becomes
        // 202.
        const PhyVec at(r.position.X + tile * (float)m_tileX, r.position.Y, r.position.Z + tile * (float)m_tileY);
        geom->SetSerilParentTransform(RecordWorldMatrix(r, at), &r.scale);
        m_tile->m_geoms.push_back(geom);
        m_tile->m_box.addInternalBox(geom->m_chainBox);
    }
}

EntityGroup::LoadUserData* EntityGroup::NewUserData(int nameIndex) const
{
    auto* data = static_cast<LoadUserData*>(std::malloc(sizeof(LoadUserData)));
    if (!data)
        return nullptr;
    const char* name = RecordName(nameIndex);
    *data = LoadUserData{m_tileX, m_tileY, nameIndex, TileObjectFile::PoolKey(name)};
    return data;
}

// Walks the names, not the records, so records sharing a file share one job. A true result means
// that all names were handled or nothing was left to do; queued jobs may still be outstanding.
bool EntityGroup::DoLoad(bool wait)
{
    const int n = m_file.RecordCount();
    if (!m_hasFile || m_processed >= n)
        return true;
    m_stepBudget = wait ? n : std::max(1, (int)((float)n * 0.05f));
    const int start = m_processed;
    auto* resFiles = eng::collada::CResFileManager::Inst;
    for (int name = 0; name < m_file.NameCount(); ++name) {
        const char* path = RecordName(name);
        LoadUserData* data = NewUserData(name);
        if (!path || !data) {
            std::free(data);
            continue;
        }
        // The file is already loaded, so the entities are made right here; result -2 tells
        // ProcessJob that there is no buffer and the path must be used.
        if (resFiles && resFiles->get(path, false)) {
            ThreadLoadingDesc job;
            job.userData1 = this;
            job.userData2 = data;
            job.result = -2;
            job.path = path;
            LoadEntity(&job);
        } else {
            const int id = CLoadingThread::AddLoadingJob(path, &EntityGroup::LoadEntity, this, data, 0, nullptr, 0, wait);
            // Only jobs that may outlive this call are remembered, so that the destructor can
            // cancel them.
            if (!wait && id >= 0) {
                std::lock_guard<std::mutex> lock(m_jobLock);
                m_pendingJobs.push_back(id);
            }
        }
        if (BudgetSpent(start))
            return false;
    }
    return true;
}

// Picks up records no job has made, such as those beyond a job's budget or whose read failed, and
// loads them by path. The budget is tested after each name, so a call can exceed it: with a budget
// of 5, a name making 3 followed by one making 5 gives 8.
bool EntityGroup::UpdateLoad()
{
    const int n = m_file.RecordCount();
    if (!m_hasFile || m_processed >= n)
        return true;
    const int start = m_processed;
    for (int i = 0; i < n; ++i) {
        if (m_slots[(size_t)i] != 0)
            continue;
        const int nameIndex = m_file.Record(i).nameIndex;
        ThreadLoadingDesc job;
        job.userData1 = this;
        job.userData2 = NewUserData(nameIndex);
        job.result = -2;
        const char* path = RecordName(nameIndex);
        job.path = path ? path : "";
        LoadEntity(&job);
        if (BudgetSpent(start))
            return false;
    }
    return true;
}

// Runs both as the loading callback and as a direct call. A job whose tile no longer matches makes
// nothing, yet its data is still released. The release must come last, because ProcessJob reads
// from the job's buffer and user data.
void EntityGroup::LoadEntity(ThreadLoadingDesc* job)
{
    if (!job)
        return;
    auto* group = static_cast<EntityGroup*>(job->userData1);
    auto* data = static_cast<LoadUserData*>(job->userData2);
    if (group && data && data->tileX == group->m_tileX && data->tileZ == group->m_tileY)
        group->ProcessJob(*job, *data);
    if (group)
        group->ForgetJob(job->jobId);
    ReleaseJobData(job);
}

void EntityGroup::ProcessJob(const ThreadLoadingDesc& job, const LoadUserData& data)
{
    // A positive result is the byte count and -2 means nothing was read. Other values are failed
    // reads: their records stay free, so UpdateLoad can try them by path.
    if (job.result <= 0 && job.result != -2)
        return;
    eng::io::IReadFile* file = nullptr;
    if (job.result > 0 && job.buffer)
        file = eng::io::createMemoryReadFile(job.buffer, job.result, job.path.c_str(), false);
    const int wanted = m_file.NameSlot(data.nameIndex);
    int done = 0;
    // At most one budget of records is made per job: if 12 records share a name and the budget is
    // 5, the other 7 stay free for UpdateLoad.
    for (int i = 0; i < m_file.RecordCount() && done < m_stepBudget; ++i) {
        if (m_file.NameSlot(m_file.Record(i).nameIndex) != wanted || !TakeSlot(i))
            continue;
        // The same file serves several records, and the previous entity may have left it at its
        // end.
        if (file)
            file->seek(0);
        if (Entity* entity = CreateEntity(i, job.path.c_str(), data.poolKey, file))
            PlaceEntity(entity, i);
        // Counted even when no entity came out, otherwise one broken model would keep the tile
        // from ever finishing.
        ++m_processed;
        ++done;
    }
    if (file)
        file->drop();
    SwitchLightsWhenDone();
}

bool EntityGroup::TakeSlot(int record)
{
    // Test and mark happen under one lock, so two threads cannot both take the same record.
    std::lock_guard<std::mutex> lock(m_slotLock);
    if (record < 0 || (size_t)record >= m_slots.size() || m_slots[(size_t)record] != 0)
        return false;
    m_slots[(size_t)record] = 1;
    return true;
}

// Makes the entity for a record's kind, or returns null when loading fails or the kind is not
// handled. Plain models and house interiors are first sought in the terrain's pool, while houses
// and effects are always built new. Member ids are used up even by failed loads, so gaps in them
// are normal.
Entity* EntityGroup::CreateEntity(int record, const char* path, uint32_t poolKey, eng::io::IReadFile* file)
{
    const int kind = m_file.Record(record).kind;
    const bool deferred = !LoadAllWanted();
    if (kind == KIND_3D || kind == KIND_HOUSE_INSIDE) {
        TerrainTiled* terrain = GroupTerrain();
        EntityPool* pool = terrain ? terrain->GetEntityPool() : nullptr;
        if (Entity* pooled = pool ? pool->GetOutEntity(path, poolKey) : nullptr) {
            // A pooled entity belonged elsewhere before, so it needs this group as parent and a
            // fresh member id.
            pooled->SetParent(this);
            pooled->m_id = m_nextMember++;
            return pooled;
        }
        Entity3D* entity = kind == KIND_3D ? new Entity3D(this, m_nextMember++)
                                           : new EntityHouseInside(this, m_nextMember++);
        if (!entity->LoadModel(path, file, false, deferred)) {
            delete entity;
            return nullptr;
        }
        entity->m_poolKey = poolKey;
        return entity;
    }
    if (kind == KIND_HOUSE) {
        auto* house = new EntityHouse(this, m_nextMember++);
        if (!house->LoadModel(path, file, deferred)) {
            delete house;
            return nullptr;
        }
        house->m_poolKey = poolKey;
        return house;
    }
    // On lower devices effects fall through to null, and ProcessJob still counts the record.
    if (kind == KIND_EFFECT && !g_isLowerDevice) {
        auto* effect = new EntityEffect(this, m_nextMember++);
        bool ok;
        if (file) {
            EffInstance* library = EffInstance::Get();
            if (library && library->GetCacheIndex(path) == -1) {
                library->AddToCache(file);
                // Adding to the cache may have moved the read position, and LoadEffect below reads
                // the same file.
                file->seek(0);
            }
            // The file is not given away here: ProcessJob reuses it for further records and drops
            // it itself.
            ok = effect->LoadEffect(file, false);
        } else {
            ok = effect->LoadEffect(path);
        }
        if (!ok) {
            delete effect;
            return nullptr;
        }
        effect->LoadStaticSound();
        return effect;
    }
    return nullptr;
}

void EntityGroup::PlaceEntity(Entity* entity, int record)
{
    const TileObjectRecord& r = m_file.Record(record);
    const float tile = TileWorldSize();
    const float x0 = tile * (float)m_tileX, z0 = tile * (float)m_tileY;
    entity->SetPosition({r.position.X + x0, r.position.Y, r.position.Z + z0});
    entity->SetRotation(r.rotation);
    entity->SetScale(r.scale);
    entity->m_flags = r.StaysUnlit() ? (entity->m_flags | EF_UNLIT) : (entity->m_flags & ~(uint32_t)EF_UNLIT);
    entity->AddStaticSound();
    // An effect takes no geometry, but its record may have some; the cursor steps over it so that
    // the next record's entry can be reached.
    if (entity->IsEntityKind(KIND_EFFECT)) {
        if (m_tile && m_geomCursor < m_tile->m_geoms.size() &&
            m_tile->m_geoms[m_geomCursor]->GetEntityIndex() == record)
            ++m_geomCursor;
        return;
    }
    auto* model = static_cast<Entity3D*>(entity);
    // Read after position, rotation and scale are set, so that the box describes the placed model.
    // Only X and Z are compared, as height does not matter for the tile's borders.
    const eng::core::aabbox3d<float> box = model->GetBoundingBox();
    if (box.MinEdge.X < x0 || box.MaxEdge.X > x0 + tile || box.MinEdge.Z < z0 || box.MaxEdge.Z > z0 + tile)
        entity->m_flags &= ~(uint32_t)EF_INSIDE_TILE;
    entity->m_tile = m_tile;
    SceneMgr* sceneMgr = GameSceneMgr();
    model->RegisterModel(sceneMgr ? sceneMgr->GetRootSceneNode() : nullptr);
    TakeGeometry(entity, record);
}

// Gives the entity the geometry at the cursor if it carries the same record index. Geometry of
// another record leaves the cursor in place, and index -1 moves it to the end, which stops all
// further handing over.
void EntityGroup::TakeGeometry(Entity* entity, int record)
{
    if (!m_tile || m_geomCursor >= m_tile->m_geoms.size())
        return;
    CPhysicsGeom* geom = m_tile->m_geoms[m_geomCursor];
    if (geom->GetEntityIndex() == -1) {
        m_geomCursor = m_tile->m_geoms.size();
    } else if (geom->GetEntityIndex() == record) {
        static_cast<Entity3D*>(entity)->SetPhysicsGeom(geom);
        ++m_geomCursor;
    }
}

void EntityGroup::ForgetJob(int jobId)
{
    // DoLoad never stores a negative id, so there is nothing to look for.
    if (jobId < 0)
        return;
    std::lock_guard<std::mutex> lock(m_jobLock);
    auto it = std::find(m_pendingJobs.begin(), m_pendingJobs.end(), jobId);
    if (it != m_pendingJobs.end())
        m_pendingJobs.erase(it);
}

size_t EntityGroup::PendingJobCount()
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    return m_pendingJobs.size();
}

void EntityGroup::SwitchMemberTechniques()
{
    for (Entity* child : m_children) {
        Model* model = child->IsModelKind() ? static_cast<Entity3D*>(child)->GetModel() : nullptr;
        if (!model)
            continue;
        const bool lit = m_lightsOn && (child->m_flags & EF_UNLIT) == 0;
        model->SwitchTechnique(lit ? TECH_LIGHTING : TECH_0);
    }
}

// On 2G and 3G devices only the flag changes and the models keep their technique.
void EntityGroup::EnableModelLight(bool on)
{
    if (m_lightsOn == on)
        return;
    m_lightsOn = on;
    if (!g_isDevice2Gor3G)
        SwitchMemberTechniques();
}

void EntityGroup::UpdateModelLOD()
{
    SceneMgr* sceneMgr = GameSceneMgr();
    eng::scene::ICameraSceneNode* camera = sceneMgr ? sceneMgr->GetActiveCameraSceneNode() : nullptr;
    if (!camera)
        return;
    CProfile* profile = CProfile::s_instance.get();
    if (profile)
        profile->profileBegin("LOD", "model_lod");
    PhyVec reference;
    // Distances are measured from the hero when there is one, otherwise from the camera; an active
    // camera is required in both cases.
    if (Hero* hero = ObjectMgr::FindHero())
        reference = hero->GetPosition();
    else
        reference = camera->getAbsolutePosition();
    for (Entity* child : m_children) {
        if (child->IsEntityKind(KIND_EFFECT)) {
            auto* effect = static_cast<EntityEffect*>(child);
            if (!effect->IsVisible())
                continue;
            // All distances here are squared, so the cap of 10000 means 100 units.
            const float hide2 = std::min(effect->GetHideDist2(), kMaxEffectHideDist2);
            const float d2 = reference.getDistanceFromSQ(effect->GetAbsolutePosition());
            if (d2 > hide2 && effect->IsLODVisible()) {
                // Asked on every pass while the effect is out of range; StartFade ignores the
                // repeats while a fade is running.
                effect->StartFadeOut();
            } else if (d2 < hide2 - 120.0f && !effect->IsLODVisible()) {
                // The flag goes first so that the effect is shown while it fades, and so that the
                // next pass does not enter this branch again.
                effect->SetLODVisible(true);
                effect->StartFadeIn();
            }
        } else if (child->IsModelKind() || child->IsEntityKind(KIND_HOUSE)) {
            Model* model = static_cast<Entity3D*>(child)->GetModel();
            if (model && model->IsVisible())
                model->UpdateBlendAnim(0, true);
        }
    }
    if (profile)
        profile->profileEnd("model_lod");
}

void EntityGroup::HideChildren(bool hide)
{
    if (!hide) {
        for (eng::scene::ISceneNode* node : m_hiddenNodes)
            node->setVisible(true);
        m_hiddenNodes.clear();
        return;
    }
    for (Entity* child : m_children) {
        if (!child->IsEntityKind(KIND_3D) && !child->IsEntityKind(KIND_HOUSE))
            continue;
        Model* model = static_cast<Entity3D*>(child)->GetModel();
        eng::scene::ISceneNode* node = model ? model->GetRootNode() : nullptr;
        // Only nodes visible now are remembered, so the later restore does not reveal ones hidden
        // for another reason, and hiding twice adds no duplicates.
        if (node && node->isVisible()) {
            node->setVisible(false);
            m_hiddenNodes.push_back(node);
        }
    }
}

// Members whose box crosses the tile border lost EF_INSIDE_TILE in PlaceEntity and are left as
// they are, since they also stand on a neighbouring tile.
void EntityGroup::SetVisibleAllFollowTile(bool visible)
{
    for (Entity* child : m_children)
        if (child->m_flags & EF_INSIDE_TILE)
            child->SetVisible(visible);
}
