/*
 * Keeps every unit, scene object and ethereal object of the current world in registries keyed or
 * searched by GUID, and frees those that have no other owner. Create packets come in through the
 * spawn calls, status packets find their target by GUID, and Update sweeps out what has
 * disappeared and then runs the timed distance pass. That pass moves units in and out of the
 * client, an ObjectMgr that must be set with AddClient before units can be drawn. The session's
 * hero is registered here like the rest but is not deleted here.
 */
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/EntityCamera.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/EtherealObject.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <vector>

// Clearing this stops the whole of Update, the arena's step included; spawning and deleting still
// work.
bool ObjectServer::s_enable = true;

ObjectServer::ObjectServer() : m_playGround(new PlayGround())
{
    m_playGround->InitPlayGround();
}

ObjectServer::~ObjectServer()
{
    // The arena goes first, while its units still exist: its destructor writes to each member unit
    // to clear the unit's pointer back to it.
    delete m_playGround;
    m_playGround = nullptr;
    DeleteAllObjects();
    ReleaseRemaining();
}

void ObjectServer::ReleaseRemaining()
{
    // The units left are of the hero's kind: the session's hero and the units the drawn-object
    // manager holds have their owners; any other would be lost, so it goes here.
    std::map<uint64_t, Unit*> left;
    // Swapping the map out first means a unit that calls ForgetUnit while it is deleted cannot
    // change the map being walked.
    left.swap(m_creatures);
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    for (auto& [guid, unit] : left)
        if (!IsSessionHero(unit) && !(mgr && mgr->GetUnit(unit->GetGUID()) == unit))
            delete unit;
    m_sceneObjects.clear();
    m_ethereals.clear();
}

// ---- creation ----

Unit* ObjectServer::MakeUnit(unsigned long long guid, uint32_t kind)
{
    // The hero's GUID gives back the session's existing hero instead of a new object, so the
    // caller must not assume it owns what it gets.
    if (m_client && guid == m_client->GetHeroGuid())
        if (CGameSession* session = CGameSession::s_instance.get(); session && session->GetHero())
            return session->GetHero();
    if (kind == KIND_PLAYER)
        return new Player(KIND_PLAYER);
    if (kind == KIND_NPC)
        return new GameNPC(-1);
    // Reached for KIND_UNIT, and for KIND_HERO when the GUID is not the client's hero or the
    // session has none.
    return new GameUnit(static_cast<int>(kind));
}

// Finds or makes the unit for a GUID. With local set the packet is not read, so the caller fills
// in the unit itself. The result is null for a kind that is not handled here or for an NPC that
// has already disappeared.
Unit* ObjectServer::SpawnUnit(unsigned long long guid, INetPacket& packet, bool local)
{
    const uint32_t kind = GuidKind(guid);
    if (kind != KIND_UNIT && kind != KIND_NPC && kind != KIND_PLAYER && kind != KIND_HERO)
        return nullptr;
    // A repeated create updates the unit in place, so pointers held elsewhere stay valid. GUID 0
    // skips the lookup.
    if (Unit* known = guid ? GetUnit(guid) : nullptr) {
        if (!local)
            known->LoadFromCreatePacket(packet);
        return known;
    }
    Unit* unit = MakeUnit(guid, kind);
    unit->SetGUID(guid);
    if (!local)
        unit->LoadFromCreatePacket(packet);
    // Dropped before Init and before it enters a registry, so nothing else has to be undone.
    if (kind == KIND_NPC && unit->IsDisappear()) {
        delete unit;
        return nullptr;
    }
    unit->Init();
    // The test for a non-zero hero GUID keeps a unit with GUID 0 from passing as the hero while
    // none is set.
    const bool hero = m_client && m_client->GetHeroGuid() && guid == m_client->GetHeroGuid();
    // The hero and local units reach the client at once; the others wait for DistancePass to find
    // them near enough.
    if (m_client && (hero || local)) {
        unit->SetActive(true);
        m_client->AddUnit(unit);
        if (hero && !local) {
            m_client->SetHeroGuid(guid);
            Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
            if (!(game && game->m_mapFlagB))
                if (auto* gameUnit = dynamic_cast<GameUnit*>(unit))
                    gameUnit->SetFocus();
        }
    }
    FaceAlongGoal(unit);
    m_creatures[guid] = unit;
    return unit;
}

// In modes 31 to 33 turns a player along Z towards the camera's target: with the unit at Z 50 and
// the target at Z 10 it faces -1, otherwise +1. Without a scene or camera it faces +1.
void ObjectServer::FaceAlongGoal(Unit* unit)
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (!game || !unit->IsKind(KIND_PLAYER))
        return;
    const int mode = game->GetGameModeID();
    if (mode < 31 || mode > 33)
        return;
    eng::core::vector3d<float> direction(0, 0, 1);
    SceneMgr* scene = game->GetSceneMgr();
    if (EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr)
        if (unit->GetPosition().Z > camera->m_target.Z)
            direction.Z = -1;
    unit->SetDirection(direction, 0);
}

EtherealObject* ObjectServer::SpawnEtherealObject(unsigned long long guid, INetPacket& packet)
{
    if (GuidKind(guid) != KIND_ETHEREAL)
        return nullptr;
    // A create for a known GUID re-reads it: a second object under one GUID would outlive its removal.
    for (EtherealObject* known : m_ethereals)
        if (known->GetGUID() == guid) {
            known->LoadFromCreatePacket(packet);
            return known;
        }
    auto* object = new EtherealObject();
    object->SetGUID(guid);
    object->LoadFromCreatePacket(packet);
    // The registry keeps the object and deletes it later; the client is just given the pointer.
    m_ethereals.push_back(object);
    if (m_client)
        m_client->AddEtherealObject(object);
    return object;
}

void ObjectServer::UpdateObjectStatus(INetPacket& packet)
{
    uint64_t guid = 0;
    if (!packet.Read(&guid, 8))
        return;
    const uint32_t kind = GuidKind(guid);
    Unit* target = nullptr;
    // The hero is taken from the session, so its status applies even when it is not in
    // m_creatures. A status for an unknown GUID or another kind is dropped.
    if (kind == KIND_PLAYER && m_client && guid == m_client->GetHeroGuid()) {
        CGameSession* session = CGameSession::s_instance.get();
        target = session ? session->GetHero() : nullptr;
    } else if (kind == KIND_PLAYER || kind == KIND_NPC) {
        target = GetUnit(guid);
    }
    if (target)
        target->LoadFromUpdateStatusPacket(packet);
}

// ---- lookups ----

Unit* ObjectServer::GetUnit(unsigned long long guid) const
{
    if (!guid)
        return nullptr;
    auto it = m_creatures.find(guid);
    return it == m_creatures.end() ? nullptr : it->second;
}

SceneObject* ObjectServer::GetSceneObject(unsigned long long guid) const
{
    for (SceneObject* object : m_sceneObjects)
        if (object->GetGUID() == guid)
            return object;
    return nullptr;
}

void ObjectServer::ForgetUnit(const Unit* unit)
{
    // The entry under the unit's present GUID is tried first. If that holds another unit or none,
    // the whole map is searched by pointer, which also finds a unit filed under a different GUID.
    auto it = m_creatures.find(unit->GetGUID());
    if (it != m_creatures.end() && it->second == unit)
        m_creatures.erase(it);
    else
        std::erase_if(m_creatures, [unit](const auto& entry) { return entry.second == unit; });
}

// ---- deletion ----

void ObjectServer::DeleteCreature(unsigned long long guid)
{
    auto it = m_creatures.find(guid);
    if (it == m_creatures.end())
        return;
    Unit* unit = it->second;
    // An NPC still playing its death show is not deleted yet; SweepDisappeared calls here again
    // when the show is over.
    if (unit->IsKind(KIND_NPC) && unit->IsDead() && unit->IsInFakeDeathCinematic()) {
        // A game unit's Disappear only takes it out of play: the flag lets the sweep remove it
        // once its show ends, as the disappear packet's does.
        unit->Disappear();
        unit->m_bDisappear = true;
        return;
    }
    if (unit->GetGUID() != guid)
        return;
    // The client must let go of an active unit before it is freed, as it holds a raw pointer.
    if (unit->IsActive() && m_client)
        m_client->RemoveUnit(unit);
    m_creatures.erase(it);
    // The session owns its hero: it only leaves the registries.
    if (IsSessionHero(unit)) {
        if (m_client)
            m_client->ForgetUnit(unit);
        return;
    }
    delete unit;
}

void ObjectServer::DeleteSceneObject(unsigned long long guid)
{
    for (auto it = m_sceneObjects.begin(); it != m_sceneObjects.end(); ++it) {
        SceneObject* object = *it;
        if (object->GetGUID() != guid)
            continue;
        if (object->m_bAdded && m_client)
            m_client->RemoveSceneObject(object);
        // Erasing ends the iterator's life, so the loop has to return here and not go on.
        m_sceneObjects.erase(it);
        delete object;
        return;
    }
}

void ObjectServer::DeleteEtherealObject(unsigned long long guid)
{
    for (auto it = m_ethereals.begin(); it != m_ethereals.end(); ++it) {
        EtherealObject* object = *it;
        if (object->GetGUID() != guid)
            continue;
        if (object->IsActive() && m_client)
            m_client->RemoveEtherealObject(object);
        m_ethereals.erase(it);
        delete object;
        return;
    }
}

void ObjectServer::DeleteAllObjects()
{
    // GUIDs are gathered first because DeleteCreature erases from the map. Units of the hero's
    // kind, and NPCs whose death show defers deletion, stay for ReleaseRemaining.
    std::vector<uint64_t> doomed;
    for (auto& [guid, unit] : m_creatures)
        if (unit->GetKind() != KIND_HERO)
            doomed.push_back(guid);
    for (uint64_t guid : doomed)
        DeleteCreature(guid);
    // Each call removes one entry, the first with the front's GUID, so the loop ends.
    while (!m_sceneObjects.empty())
        DeleteSceneObject(m_sceneObjects.front()->GetGUID());
    while (!m_ethereals.empty())
        DeleteEtherealObject(m_ethereals.front()->GetGUID());
}

// Resets the registry for another world with a fresh arena. The client is dropped last, since the
// deletions still have to tell it; AddClient is needed again before units are shown.
void ObjectServer::ClearAllObjects()
{
    DeleteAllObjects();
    delete m_playGround;
    m_playGround = new PlayGround();
    m_playGround->InitPlayGround();
    ReleaseRemaining();
    m_client = nullptr;
}

// ---- per frame ----

bool ObjectServer::HasTiledTerrain() const
{
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return scene && scene->GetTerrainTiled();
}

void ObjectServer::SweepDisappeared(const Unit* hero)
{
    std::vector<uint64_t> doomed;
    for (auto& [guid, unit] : m_creatures) {
        if (unit == hero || !unit->IsDisappear())
            continue;
        // Two rules for leaving: a KIND_UNIT unit must be dead with its death show over, while the
        // others go once their model has no fade running or there is no model.
        if (unit->IsKind(KIND_UNIT)) {
            if (unit->IsDead() && !unit->IsInFakeDeathCinematic())
                doomed.push_back(guid);
        } else if (!unit->GetModel() || unit->GetModel()->FadeState() == 0) {
            doomed.push_back(guid);
        }
    }
    for (uint64_t guid : doomed)
        DeleteCreature(guid);
}

// Needs a client, which Update checks. The units are copied to a list first, so the map is not
// being walked while they change.
void ObjectServer::DistancePass(Unit* hero, int dt)
{
    const eng::core::vector3d<float> at = hero->GetPosition();
    std::vector<Unit*> units;
    for (auto& [guid, unit] : m_creatures)
        if (unit != hero)
            units.push_back(unit);
    for (Unit* unit : units) {
        const eng::core::vector3d<float> p = unit->GetPosition();
        const float dx = p.X - at.X, dz = p.Z - at.Z;
        // Squared ground distance, height left out, to match the squared limits: 300 off in both X
        // and Z gives 180000, past the 160000 at which an active unit is dropped.
        const float d2 = dx * dx + dz * dz;
        if (unit->IsActive()) {
            if (d2 >= ObjectMgr::kMaxAdmitDist) {
                m_client->RemoveUnit(unit);
                unit->SetActive(false);
            }
            continue;
        }
        const bool player = unit->GetKind() == KIND_PLAYER;
        // Admission uses the client's own limits for players and NPCs. When these lie below the
        // drop limit, a unit between the two keeps its present state and does not flicker in and
        // out.
        if (d2 < (player ? m_client->GetPlayerAdmitDist() : m_client->GetNpcAdmitDist())) {
            unit->m_distToHero = d2;
            m_client->AddUnit(unit);
            unit->SetActive(true);
        } else if (!player) {
            unit->UpdatePosition(dt);
        }
    }
}

void ObjectServer::Update(int dt)
{
    if (!s_enable)
        return;
    if (m_playGround)
        m_playGround->Update(dt);
    Unit* hero = m_client ? m_client->GetHeroUnit() : nullptr;
    SweepDisappeared(hero);
    m_elapsed += static_cast<uint32_t>(dt);
    // Waits until m_nextPass. The second test handles the counter's wrap: with m_elapsed at 10 and
    // m_nextPass at 4294967290 the gap is far over 1000, so the pass runs instead of stalling.
    if (m_elapsed < m_nextPass && m_nextPass - m_elapsed <= kDistancePassMs)
        return;
    if (m_client && hero && HasTiledTerrain())
        DistancePass(hero, dt);
    // The timer moves on even when the pass was skipped for want of a hero or terrain.
    m_nextPass = m_elapsed + kDistancePassMs;
}
