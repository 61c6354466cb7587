/*
 * Holds a match's units, scene objects, ethereal objects and thrown bullets by id, steps them each
 * frame and decides whose bodies are shown. The hero stands apart; other units also sit in a
 * player or an NPC list ordered by squared distance to the hero. UpdateUnits steps bullets and
 * units, sorts both lists and fades models in or out by their place, and Render draws the first
 * entries. The unit map and the lists hold the same pointers, so a unit must leave both together.
 */
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/EntityCamera.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/EtherealObject.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "Game/game/entities/Actors/ShadowMesh.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"

#include "base/thread/Logger.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

// While this is false, Update steps the hero alone.
bool ObjectMgr::s_enable = true;
// These limits count places in the sorted lists, not distances. s_displayUnitAddNb is added to
// either limit when the admission distance is worked out, but not when models are shown.
int ObjectMgr::s_displayNpcNb = 200000;
int ObjectMgr::s_displayPlayerNb = 10;
int ObjectMgr::s_displayUnitAddNb = 10;
std::unique_ptr<ShadowMesh> ObjectMgr::s_shadowMesh;
boost::intrusive_ptr<eng::video::CMaterial> ObjectMgr::s_shadowMtl;
boost::intrusive_ptr<eng::video::CMaterial> ObjectMgr::s_shadowFishMtl;
boost::intrusive_ptr<eng::video::CMaterial> ObjectMgr::s_focusRing;

namespace {
// The player list holds the players of kind exactly 0x480A; every other unit is an NPC there.
Player* ListedPlayer(Unit* unit)
{
    return unit->GetKind() == KIND_PLAYER ? dynamic_cast<Player*>(unit) : nullptr;
}

SceneMgr* ObjectMgrScene()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
}

// A unit coming into view: its body is built and put under the scene root.
void ObjectMgrShowUnitModel(Unit* unit)
{
    unit->LoadModelsAndAnimations();
    if (SceneMgr* scene = ObjectMgrScene())
        unit->RegisterModel(scene->GetRootSceneNode());
}
} // namespace

bool IsSessionHero(const Unit* unit)
{
    CGameSession* session = CGameSession::s_instance.get();
    return unit && session && session->GetHero() == unit;
}

// The shadow disc and its three textures are made by the first shadow drawn (a match's): the
// home screen draws none, and loading them cost the start-up a tenth of its game creation.
ObjectMgr::ObjectMgr() = default;

// The session's hero outlives this, because RemoveAllUnits leaves it alone.
ObjectMgr::~ObjectMgr()
{
    RemoveAllUnits();
    ReleaseShadowMesh();
    StateManager::DeInitStateInstance();
}

// ---- the shadow disc ----

namespace {
// A missing texture still yields a material, just without an image; a missing material gives null
// and a warning.
boost::intrusive_ptr<eng::video::CMaterial> MakeShadowMaterial(eng::video::IVideoDriver& driver, const char* texture)
{
    const CCustomMaterialManager* materials = CCustomMaterialManager::s_instance.load();
    boost::intrusive_ptr<eng::video::CMaterial> material =
        materials ? materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND) : nullptr;
    if (!material) {
        LOG_W("shadow mesh: no material for %s", texture);
        return nullptr;
    }
    eng::video::CTextureManager* textures = driver.getTextureManager();
    if (boost::intrusive_ptr<eng::video::ITexture> image = textures ? textures->getTexture(texture) : nullptr)
        SetMaterialTexture(material, image);
    return material;
}
} // namespace

void ObjectMgr::GenerateShadowMesh()
{
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    s_shadowMesh = ShadowMesh::Make(driver);
    // Without the disc there is nothing to draw the materials on, so they are not made.
    if (!s_shadowMesh)
        return;
    s_shadowMtl = MakeShadowMaterial(*driver, "texture/shadow_coin.tga");
    s_shadowFishMtl = MakeShadowMaterial(*driver, "texture/shadow.tga");
    s_focusRing = MakeShadowMaterial(*driver, "texture/ball_light4.tga");
}

// The texture is taken off before the reference is dropped, so a material still held elsewhere
// does not keep its texture alive.
void ObjectMgr::ReleaseShadowMesh()
{
    for (boost::intrusive_ptr<eng::video::CMaterial>* material : {&s_shadowMtl, &s_shadowFishMtl, &s_focusRing}) {
        if (*material)
            SetMaterialTexture(*material, nullptr);
        material->reset();
    }
    s_shadowMesh.reset();
}

// ---- holding units ----

bool ObjectMgr::AddUnit(Unit* unit)
{
    // A null unit or a GUID already held is refused, and the unit that holds the GUID stays in
    // place.
    if (!unit || m_units.count(unit->GetGUID()))
        return false;
    unit->LoadSoundSolution();
    unit->GetStateManager()->Reset();
    // The pose is set again after the state manager's reset. Going through 0 first makes the
    // second call a real change of value.
    if (const int stand = unit->GetStandState()) {
        unit->SetStandState(0);
        unit->SetStandState(stand);
    }
    m_units[unit->GetGUID()] = unit;
    if (!m_hideAll)
        unit->SetVisible(true);
    // The hero joins neither sorted list, so the display limits do not touch it and its body is
    // built right here.
    if (m_heroGuid && unit->GetGUID() == m_heroGuid) {
        m_hero = dynamic_cast<Hero*>(unit);
        ObjectMgrShowUnitModel(unit);
        unit->ResetCameraAngle();
        ui::Hud().HeroEntered();
    } else if (Player* player = ListedPlayer(unit)) {
        // The binary search needs the list in order of distance; a newcomer goes behind those at
        // an equal distance.
        m_players.insert(std::upper_bound(m_players.begin(), m_players.end(), player, ActorLowerCmpDistToHero), player);
        RecomputeAdmitDist(true);
    } else {
        m_npcs.insert(std::upper_bound(m_npcs.begin(), m_npcs.end(), unit, ActorLowerCmpDistToHero), unit);
        RecomputeAdmitDist(false);
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendRequestObjectQuestStatus(unit);
    return true;
}

// Gives the squared distance of the last unit within the limit plus the margin. For players that
// is 10 + 10, so with 20 or more listed it is the distance of the 20th, at index 19, and with 19
// it is kMaxAdmitDist. The result never exceeds kMaxAdmitDist.
void ObjectMgr::RecomputeAdmitDist(bool players)
{
    const size_t size = players ? m_players.size() : m_npcs.size();
    const int limit = (players ? s_displayPlayerNb : s_displayNpcNb) + s_displayUnitAddNb;
    float dist = kMaxAdmitDist;
    if (limit > 0 && size >= static_cast<size_t>(limit)) {
        const Unit* edge = players ? static_cast<Unit*>(m_players[size_t(limit) - 1]) : m_npcs[size_t(limit) - 1];
        dist = std::min(edge->m_distToHero, kMaxAdmitDist);
    }
    (players ? m_playerAdmitDist : m_npcAdmitDist) = dist;
}

void ObjectMgr::EraseFromList(Unit* unit)
{
    // The list is chosen by the same test as in AddUnit; if the two differed, the unit would be
    // left behind in the other list.
    const bool player = ListedPlayer(unit) != nullptr;
    auto eraseFrom = [unit](auto& list) {
        // The lists stay nearly sorted: look from the unit's place first, then everywhere.
        auto from = std::lower_bound(list.begin(), list.end(), unit, ActorLowerCmpDistToHero);
        auto it = std::find(from, list.end(), unit);
        if (it == list.end())
            it = std::find(list.begin(), list.end(), unit);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    };
    if (player ? eraseFrom(m_players) : eraseFrom(m_npcs))
        RecomputeAdmitDist(player);
}

// Takes a unit out of the map and its list and unloads its body, without deleting it unless it is
// a missile. The hero cannot be removed this way.
void ObjectMgr::RemoveUnit(Unit* unit)
{
    if (!unit)
        return;
    Unit* hero = GetHeroUnit();
    if (unit == hero)
        return;
    // The hero must let go of the unit while the pointer is still valid.
    if (hero)
        hero->RemoveEnemy(unit);
    m_units.erase(unit->GetGUID());
    unit->UnLoadModelsAndAnimations();
    unit->m_curPrimAnm.clear();
    unit->CancelTask();
    EraseFromList(unit);
    // The caller's pointer to a missile is dead after this call.
    if (unit->GetKind() == KIND_MISSILE)
        delete unit;
}

// Clears the pointers to this unit that the manager and the held units' enemy lists keep, without
// unloading or deleting it.
void ObjectMgr::ForgetUnit(const Unit* unit)
{
    // The entry counts only if it holds this very unit, since another may sit under the same GUID.
    // Otherwise the map is searched by pointer, which also finds a unit whose GUID changed after
    // it was added.
    auto it = m_units.find(unit->GetGUID());
    if (it != m_units.end() && it->second == unit)
        m_units.erase(it);
    else
        std::erase_if(m_units, [unit](const auto& entry) { return entry.second == unit; });
    std::erase(m_players, unit);
    std::erase(m_npcs, unit);
    if (m_hero == unit)
        m_hero = nullptr;
    if (m_focusHero == unit)
        m_focusHero = nullptr;
    for (auto& [guid, held] : m_units)
        held->RemoveEnemy(const_cast<Unit*>(unit));
}

namespace {

// Off its arena's member list without the arena's per-unit steps.
void LeaveArena(GameUnit& unit)
{
    if (unit.m_pPlayGround)
        unit.m_pPlayGround->Detach(&unit);
    unit.m_pPlayGround = nullptr;
}

} // namespace

// Empties the manager and deletes the units and bullets it held, apart from the session's hero.
void ObjectMgr::RemoveAllUnits()
{
    // With no unit held the hero's GUID stays: the match sets it before the hero is spawned.
    if (!m_units.empty()) {
        m_heroGuid = 0;
        m_hero = nullptr;
        m_focusHero = nullptr;
    }
    std::map<uint64_t, Unit*> units;
    // The maps are emptied into locals before anything is deleted, so a destructor that calls back
    // into the manager, for instance ForgetUnit, cannot disturb the loops below.
    units.swap(m_units);
    std::map<uint32_t, GameItemBullet*> bullets;
    bullets.swap(m_bullets);
    // The server registry owns the ethereal objects: they only stop being held here.
    for (auto& [guid, object] : m_etherealObjects)
        object->SetActive(false);
    m_etherealObjects.clear();
    m_players.clear();
    m_npcs.clear();
    m_npcAdmitDist = m_playerAdmitDist = kMaxAdmitDist;
    for (auto& [guid, unit] : units) {
        // The session owns its hero; it only leaves the registries.
        if (IsSessionHero(unit))
            continue;
        // The arena may be going too: the unit's last steps must not reach it, but it must not
        // keep the unit either.
        if (auto* gameUnit = dynamic_cast<GameUnit*>(unit))
            LeaveArena(*gameUnit);
        delete unit;
    }
    for (auto& [id, bullet] : bullets) {
        LeaveArena(*bullet);
        delete bullet;
    }
}

// ---- lookups ----

Unit* ObjectMgr::GetHeroUnit()
{
    // The cached pointer is filled on the first successful lookup. If the unit under the hero's
    // GUID is no Hero, it is still returned here while GetHero gives null.
    if (m_hero)
        return m_hero;
    Unit* unit = m_heroGuid ? GetUnit(m_heroGuid) : nullptr;
    if (unit)
        m_hero = dynamic_cast<Hero*>(unit);
    return unit;
}

Hero* ObjectMgr::GetHero()
{
    GetHeroUnit();
    return m_hero;
}

Unit* ObjectMgr::GetUnit(uint64_t guid) const
{
    if (!guid)
        return nullptr;
    auto it = m_units.find(guid);
    return it == m_units.end() ? nullptr : it->second;
}

// The high word of the GUID selects the store. Kind 0x180A contains every bit of 0x000A and is
// looked up among the units, 0x0004 goes to the hero's item storage, and 0x0102 fits neither and
// gives null.
Object* ObjectMgr::GetObject(uint64_t guid)
{
    const uint32_t kind = GuidKind(guid);
    if (IsKindOf(kind, KIND_SUBSTANCE))
        return GetUnit(guid);
    if (IsKindOf(kind, KIND_ITEM)) {
        Hero* hero = GetHero();
        return hero ? hero->GetItemStorage()->GetItemByGuid(guid) : nullptr;
    }
    return nullptr;
}

SceneObject* ObjectMgr::GetSceneObject(uint64_t guid) const
{
    auto it = m_sceneObjects.find(guid);
    return it == m_sceneObjects.end() ? nullptr : it->second;
}

// A GUID already present is refused and the object in place is kept, unlike AddEtherealObject,
// which overwrites the entry.
bool ObjectMgr::AddSceneObject(SceneObject* object)
{
    if (!object || !m_sceneObjects.emplace(object->GetGUID(), object).second)
        return false;
    object->m_bAdded = true;
    return true;
}

// The object is not deleted. Clearing m_bAdded makes the loop in UpdateUnits pass over it.
void ObjectMgr::RemoveSceneObject(SceneObject* object)
{
    if (!object)
        return;
    m_sceneObjects.erase(object->GetGUID());
    object->m_bAdded = false;
    object->UnLoadModelsAndAnimations();
    object->CancelTask();
}

void ObjectMgr::AddEtherealObject(EtherealObject* object)
{
    if (!object)
        return;
    m_etherealObjects[object->GetGUID()] = object;
    object->SetActive(true);
}

void ObjectMgr::RemoveEtherealObject(EtherealObject* object)
{
    if (!object)
        return;
    m_etherealObjects.erase(object->GetGUID());
    object->UnLoadModelsAndAnimations();
}

// The manager owns the bullet from here on: UpdateBullets deletes it when it ends, or
// RemoveAllUnits does.
void ObjectMgr::AddGameItemBullet(GameItemBullet* bullet)
{
    if (!bullet)
        return;
    // A second throw under a known id replaces the first (it would be lost otherwise).
    GameItemBullet*& slot = m_bullets[bullet->m_bulletId];
    if (slot && slot != bullet)
        delete slot;
    slot = bullet;
}

// The bullet is told to end but stays in the map until its UpdateBullet returns true. An unknown
// id is ignored.
void ObjectMgr::CheckRemoveGameItemBullet(uint32_t id)
{
    auto it = m_bullets.find(id);
    if (it != m_bullets.end())
        it->second->EndByServer();
}

// ---- per frame ----

void ObjectMgr::Update(int dt)
{
    if (ui::Hud().RenderHeld())
        return;
    if (!s_enable) {
        if (Unit* hero = GetHeroUnit())
            hero->Update(dt);
        return;
    }
    // With an age other than 1, the flag lasts through this call, which sets the age to 1, and is
    // cleared by the next.
    if (m_collisionChanged) {
        if (m_collisionChangedAge == 1)
            m_collisionChanged = false;
        m_collisionChangedAge = 1;
    }
    UpdateUnits(dt);
    for (auto& [guid, object] : m_sceneObjects)
        object->Update(dt);
    for (auto& [guid, object] : m_etherealObjects)
        object->Update(dt);
}

void ObjectMgr::UpdateBullets(int dt)
{
    for (auto it = m_bullets.begin(); it != m_bullets.end();) {
        GameItemBullet* bullet = it->second;
        if (bullet->UpdateBullet(dt)) {
            // The entry leaves the map before the bullet is deleted, so the map never holds a dead
            // pointer, and erase supplies the next valid iterator.
            it = m_bullets.erase(it);
            delete bullet;
        } else {
            ++it;
        }
    }
}

void ObjectMgr::UpdateUnits(int dt)
{
    UpdateBullets(dt);
    // A unit's step may drop others: each is looked up again before its turn.
    std::vector<std::pair<uint64_t, Unit*>> turn(m_units.begin(), m_units.end());
    for (auto& [guid, unit] : turn) {
        // The copied pointer is compared before it is used, because the unit may be deleted by
        // now. Checking the GUID alone would not do, as a new unit may have taken it.
        if (GetUnit(guid) != unit)
            continue;
        // Only the unit's own dead bit leads to the rebirth step: a fish in its death scene
        // (dead for the match) still runs its update, which plays the scene.
        if (unit->Unit::IsDead()) {
            unit->UpdateReborn(dt);
        } else {
            unit->Update(dt);
            // The unit may have been removed during its own update, so it is looked up once more
            // before it is touched.
            if (GetUnit(guid) == unit)
                unit->UpdateUnitName();
        }
    }
    for (auto& [guid, object] : m_sceneObjects)
        if (object->m_bAdded)
            object->Update(dt);
    // Only the sorting needs the hero: creatures held without one are still shown.
    Unit* hero = GetHeroUnit();
    if (hero)
        SortByDistance(false, hero);
    DisplayNpcs();
    SortByDistance(true, hero);
    DisplayPlayers();
}

// Measures squared distances, so a unit 3 and 4 units away along two axes gets 25. The hero's
// target gets 0, which brings it to the front and inside the display limit. Without a hero,
// players are measured from the camera and NPCs keep their order.
void ObjectMgr::SortByDistance(bool players, const Unit* hero)
{
    eng::core::vector3d<float> from;
    if (hero) {
        from = hero->GetPosition();
    } else {
        SceneMgr* scene = ObjectMgrScene();
        EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr;
        if (!players || !camera)
            return;
        from = camera->GetPosition();
    }
    const Unit* target = hero ? hero->GetTarget() : nullptr;
    auto measure = [&](Unit* unit) {
        unit->m_distToHero = unit == target ? 0.0f : unit->GetPosition().getDistanceFromSQ(from);
    };
    if (players) {
        std::for_each(m_players.begin(), m_players.end(), measure);
        // The stable sort keeps units at equal distances in their order, so they do not swap
        // places across the display limit from frame to frame.
        std::stable_sort(m_players.begin(), m_players.end(), ActorLowerCmpDistToHero);
    } else {
        std::for_each(m_npcs.begin(), m_npcs.end(), measure);
        std::stable_sort(m_npcs.begin(), m_npcs.end(), ActorLowerCmpDistToHero);
    }
}

namespace {
bool ModelHidden(const Model* model)
{
    return !model->IsVisible();
}

// The level stays as it is during a fade and on devices marked by g_isDevice2Gor3G. kLodDist is
// compared with a squared distance, so it has to be a square as well.
void SwitchUnitLod(Unit* unit, Model* model)
{
    if (g_isDevice2Gor3G || model->FadeState() != 0)
        return;
    const int level = unit->m_distToHero >= ObjectMgr::kLodDist ? 1 : 0;
    if (model->GetLevel() != level)
        model->SwitchModelLOD(level);
}

// A negative limit counts as 0 and a limit past the end as the list's size: 10 with 7 units gives
// 7.
size_t DisplayLimit(int limit, size_t size)
{
    return std::min(static_cast<size_t>(std::max(limit, 0)), size);
}
} // namespace

// Relies on the order left by SortByDistance, as the place in the list alone decides who is shown.
// A body is built the first time its unit comes within the limit; past the limit it fades out but
// stays loaded.
void ObjectMgr::DisplayNpcs()
{
    const size_t shown = DisplayLimit(s_displayNpcNb, m_npcs.size());
    for (size_t i = 0; i < m_npcs.size(); ++i) {
        Unit* unit = m_npcs[i];
        Model* model = unit->GetModel();
        if (i < shown) {
            if (!model) {
                ObjectMgrShowUnitModel(unit);
            } else if (!unit->IsDisappear()) {
                if (ModelHidden(model)) {
                    // The head icon was ended when the model faded out, so the view state is
                    // refreshed along with the fade-in.
                    model->StartFadeIn(false);
                    unit->RefreshViewState();
                }
                SwitchUnitLod(unit, model);
            }
        } else if (model && !ModelHidden(model) && !unit->IsDisappear()) {
            model->StartFadeOut(false);
            unit->EndHeadIconHandle();
        }
    }
}

// Follows the same scheme as DisplayNpcs, except that a disappearing player gets no new body and
// fading out stops the name instead of a head icon.
void ObjectMgr::DisplayPlayers()
{
    const size_t shown = DisplayLimit(s_displayPlayerNb, m_players.size());
    for (size_t i = 0; i < m_players.size(); ++i) {
        Unit* unit = m_players[i];
        Model* model = unit->GetModel();
        if (i < shown) {
            if (!model) {
                if (!unit->IsDisappear())
                    ObjectMgrShowUnitModel(unit);
            } else if (!unit->IsDisappear()) {
                SwitchUnitLod(unit, model);
                if (ModelHidden(model))
                    model->StartFadeIn(false);
            }
        } else if (model && !ModelHidden(model) && !unit->IsDisappear()) {
            model->StartFadeOut(false);
            unit->StopRenderName();
        }
    }
}

void ObjectMgr::Render()
{
    if (m_hideAll)
        return;
    // The hero is in neither list and has to be drawn separately.
    if (Unit* hero = GetHeroUnit())
        hero->Render();
    for (size_t i = 0; i < DisplayLimit(s_displayNpcNb, m_npcs.size()); ++i)
        m_npcs[i]->Render();
    for (size_t i = 0; i < DisplayLimit(s_displayPlayerNb, m_players.size()); ++i)
        m_players[i]->Render();
    for (auto& [guid, object] : m_sceneObjects)
        object->Render();
}

// Uses the same limits as Render, but takes in the bullets and leaves out the scene objects.
void ObjectMgr::RenderShadow()
{
    if (m_hideAll)
        return;
    if (Unit* hero = GetHeroUnit())
        hero->RenderShadow();
    for (size_t i = 0; i < DisplayLimit(s_displayNpcNb, m_npcs.size()); ++i)
        m_npcs[i]->RenderShadow();
    for (size_t i = 0; i < DisplayLimit(s_displayPlayerNb, m_players.size()); ++i)
        m_players[i]->RenderShadow();
    for (auto& [id, bullet] : m_bullets)
        bullet->RenderShadow();
}

// ---- focus and observer ----

bool ObjectMgr::IsObserver() const
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}

void ObjectMgr::SetFocusUnit(Unit* unit)
{
    if (!unit) {
        m_focusUnitGuid = 0;
        // Nothing to follow: the camera holds still where it is.
        SceneMgr* scene = ObjectMgrScene();
        if (EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr)
            camera->SetCameraType(EntityCamera::TYPE_FROZEN);
        return;
    }
    // Choosing the unit already in focus changes nothing, so the follow camera is not set up
    // again.
    if (unit->GetGUID() == m_focusUnitGuid)
        return;
    // The previous unit has to be looked up before its GUID is overwritten below.
    if (auto* previous = dynamic_cast<GameUnit*>(GetUnit(m_focusUnitGuid)))
        previous->m_bFocus = false;
    m_focusUnitGuid = unit->GetGUID();
    unit->UpdateFollowCameraTarget();
    unit->UpdateFollowCamera();
    if (auto* player = unit->IsKind(KIND_PLAYER) ? dynamic_cast<Player*>(unit) : nullptr)
        if (Hero* hero = GetHero())
            hero->SyncFocusHeroInfo(player);
}

// A focused unit marked m_isAI is passed over in favour of the focused player.
GameUnit* ObjectMgr::GetFocusPlayerUnit()
{
    auto* focus = dynamic_cast<GameUnit*>(GetFocusUnit());
    if (focus && !focus->m_isAI)
        return focus;
    return GetFocusHero();
}

// An observer's player is looked up on every call and is null when not held. Otherwise the focused
// unit decides, and one that is no Player gives null. With no focus the last remembered player
// stays, or the hero when there is none.
Player* ObjectMgr::GetFocusHero()
{
    if (IsObserver()) {
        m_focusHero = dynamic_cast<Player*>(GetUnit(m_watchedGuid));
        return m_focusHero;
    }
    if (m_focusUnitGuid)
        m_focusHero = dynamic_cast<Player*>(GetUnit(m_focusUnitGuid));
    else if (!m_focusHero)
        m_focusHero = GetHero();
    return m_focusHero;
}

void ObjectMgr::SetFocusHeroGuid(Player* player)
{
    if (!player)
        return;
    const bool changed = m_watchedGuid != player->GetGUID();
    m_watchedGuid = player->GetGUID();
    // The team is stored with the GUID, so GetFocusHeroTeamId can still answer an observer after
    // the player is no longer held.
    m_watchedTeam = player->GetTeamId();
    if (changed)
        if (Hero* hero = GetHero())
            hero->SyncFocusHeroInfo(player);
    for (auto& [guid, unit] : m_units)
        if (unit->IsKind(KIND_PLAYER))
            unit->StopRenderName();
}

uint64_t ObjectMgr::GetFocusHeroGuid() const
{
    return IsObserver() ? m_watchedGuid : m_heroGuid;
}

// Without a hero the answer is -1, so callers must not use it as an index unchecked.
int ObjectMgr::GetFocusHeroTeamId()
{
    if (IsObserver())
        return m_watchedTeam;
    const Hero* hero = GetHero();
    return hero ? hero->GetTeamId() : -1;
}

// The hero keeps its visible flag, though Render and RenderShadow draw nothing while everything is
// hidden. AddUnit checks the same switch and does not make units visible that arrive meanwhile.
void ObjectMgr::SwitchHideAll()
{
    m_hideAll = !m_hideAll;
    Unit* hero = GetHeroUnit();
    for (auto& [guid, unit] : m_units)
        if (unit != hero)
            unit->SetVisible(!m_hideAll);
}

void ObjectMgr::RefreshAllUnitsName()
{
    for (auto& [guid, unit] : m_units) {
        unit->StopRenderName();
        unit->m_nameCount = 3;
    }
}
