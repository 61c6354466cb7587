// The tank's decorations: the trophy podium carrying the owner's trophy and the ring bottle
// carrying the owner's wedding ring. Every frame they follow the owner's honour and marriage;
// their units live in the object server and are looked up by id each time.
#include "Game/game/Aquarium/Aquarium.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/FunctionUnlocks.h"
#include "Game/game/Honours.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/TuitionParser.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "eng/core/quaternion.h"
#include "eng/scene/ISceneNode.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

// The header's extern declarations, included above, give these constants external linkage; a
// namespace-scope const without them would be private to its source file.
const eng::core::vector3d<float> _aquarium_trophy_pos(86, -10, 86);
const eng::core::vector3d<float> _aquarium_bottle_pos(98.9f, -10, 88.4f);

namespace {
constexpr int kDecoPodiumKind = 230;
constexpr int kDecoBottleKind = 346;
constexpr float kDecoBottleScale = 2.2f;
constexpr float kDecoRingScale = 0.8f;
// Looked up in the podium's model, whereas the ring mount is looked up in the bottle's; the two
// names differ in the case of their first letter.
constexpr const char* kDecoTrophyMount = "dummy001";
constexpr const char* kDecoRingMount = "Dummy001";
constexpr const char* kDecoTrophyEffect = "Effects/didiver/item/trophy.beff";
// Object flags (value 1), bit 3: set on every decoration unit.
constexpr unsigned kDecoObjectFlags = 1;
constexpr unsigned kDecoObjectFlagBit = 1u << 3;
// The trophy's frozen pose advances this many animation milliseconds per honour level.
constexpr int kDecoPoseMsPerLevel = 34;
// Radians per millisecond: 1000 ms add pi/6, or 30 degrees, so a full turn takes 12 seconds.
constexpr float kDecoRingSpinPerMs = std::numbers::pi_v<float> / 6 / 1000;
constexpr float kDecoTwoPi = 2 * std::numbers::pi_v<float>;
// Game attributes of a platform user: rank, honour index and the wedding ring's kind.
constexpr uint32_t kDecoHonourPointsAttr = 33;
constexpr uint32_t kDecoHonourLevelAttr = 34;
constexpr uint32_t kDecoRingAttr = 38;
// The podium needs the trophy function and the rank feature; the bottle the marriage function
// and its feature.
constexpr int kDecoTrophyFunction = 13;
constexpr int kDecoTrophyFeature = 7;
constexpr int kDecoRingFunction = 7;
constexpr int kDecoRingFeature = 6;

// Borrowed pointer, null while no session exists, so callers test it before use.
CGameSession* DecoSession()
{
    return CGameSession::s_instance.get();
}

bool DecoVisiting()
{
    return Game::IsHaveInstance() && Game::getInstance()->m_bVisitingOtherAquarium;
}

// An integer game attribute of a user; false when the user lacks it.
bool DecoUserAttr(const vkrn::User* user, uint32_t key, int& value)
{
    // On failure `value` is left untouched, so a caller's initial value serves as its default.
    if (!user)
        return false;
    const auto it = user->m_attrs.find(key);
    if (it == user->m_attrs.end())
        return false;
    value = SessionAttrInt(it->second);
    return true;
}

// Euler angles (radians) to a rotation: half angles, normalised.
eng::core::quaternion DecoRotation(const eng::core::vector3d<float>& angles)
{
    // Components are passed as x, y, z, w. With only Y set, the sines of X and Z are 0 and their
    // cosines 1, leaving (0, sin(Y/2), 0, cos(Y/2)); a quarter turn about Y gives roughly (0,
    // 0.707, 0, 0.707).
    const float sr = std::sin(angles.X / 2), cr = std::cos(angles.X / 2);
    const float sp = std::sin(angles.Y / 2), cp = std::cos(angles.Y / 2);
    const float sy = std::sin(angles.Z / 2), cy = std::cos(angles.Z / 2);
    eng::core::quaternion q(sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
                            cr * cp * cy + sr * sp * sy);
    q.normalize();
    return q;
}

// The creature kind a unit was spawned as; 0 for a unit without one.
int DecoKind(const GameUnit* unit)
{
    // RefreshTrophyModel compares this kind with the wanted trophy id to tell whether the standing
    // trophy can stay.
    const NPCPrototype* proto = unit->GetProto();
    return proto ? int(proto->id) : 0;
}

SceneMgr* DecoScene()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
}

PlayGround* DecoPlayGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// A freshly spawned decoration or trophy: its body built and put under the scene's root.
bool DecoLoadBody(GameUnit* unit)
{
    // Loading comes first because the model is fetched right after it; a unit still without one is
    // reported by its kind.
    unit->LoadModelsAndAnimations();
    Model* model = unit->GetModel();
    if (!model) {
        LOG_W("Aquarium: decoration creature %d has no model", DecoKind(unit));
        return false;
    }
    // Without a scene manager the body is still built and the result is still true; only the
    // registration under the root is left out.
    if (SceneMgr* scene = DecoScene())
        unit->RegisterModel(scene->GetRootSceneNode());
    return true;
}

// What every decoration gets once its body stands: the flag, its facing, one model update and
// no animation states, so that it keeps the pose it has now.
void DecoSettle(GameUnit* unit, const eng::core::vector3d<float>& facing)
{
    // The order matters: the facing is set before the single model update, and the animation
    // states go last, after that update has posed the model. The facing is copied because
    // normalize() works in place and the parameter is const.
    unit->SetFlag(kDecoObjectFlags, kDecoObjectFlagBit);
    eng::core::vector3d<float> f = facing;
    unit->SetDirectionAtOnce(f.normalize());
    unit->UpdateModel(0);
    unit->DeleteAnimationStateManager();
}
} // namespace

// ---- lookups ----

GameUnit* Aquarium::FindDecoration(uint64_t id) const
{
    // Id 0 stands for "no unit". An id the server no longer knows, or one that belongs to
    // something other than a GameUnit, also ends as null, so callers need a single null test.
    return id ? dynamic_cast<GameUnit*>(ObjectServer::FindUnit(id)) : nullptr;
}

GameUnit* Aquarium::GetTrophyPodiumNpc3D() const
{
    return FindDecoration(m_podiumGuid);
}

GameUnit* Aquarium::GetRingBottleNpc3D() const
{
    return FindDecoration(m_bottleGuid);
}

GameUnit* Aquarium::GetTrophyNpc3D() const
{
    return FindDecoration(m_trophyGuid);
}

bool Aquarium::IsDecoration(uint64_t id) const
{
    // Trophies are listed here as well as the units from InitUnitModel, because PlaceTrophy adds
    // its own id to the scene list.
    for (const std::vector<uint64_t>& list : m_unitModels)
        if (std::find(list.begin(), list.end(), id) != list.end())
            return true;
    return false;
}

void Aquarium::ShowDecoration(uint64_t id, bool show)
{
    // A missing unit or model makes this a no-op, and the visibility is written only when it
    // changes, so it can be called every frame.
    GameUnit* unit = FindDecoration(id);
    if (Model* model = unit ? unit->GetModel() : nullptr; model && model->IsVisible() != show)
        model->SetVisible(show);
}

void Aquarium::ShowTrophyModel(bool show)
{
    // Only the podium's own model is switched; the trophy hangs under the podium's mount node and
    // gets no call of its own.
    ShowDecoration(m_podiumGuid, show);
}

void Aquarium::ForgetDecorations()
{
    for (std::vector<uint64_t>& list : m_unitModels)
        list.clear();
    // Zeroed ids make InitUnitModel spawn again on its next call.
    m_podiumGuid = m_trophyGuid = m_bottleGuid = 0;
    m_curTrophyId = -1;
    // No ring lookup here yields -1 for an empty bottle, it yields 0, so the next bottle update
    // sees a difference and fills the new bottle afresh.
    m_curRingItem = -1;
    m_ringModel.reset();
    // The effect belongs to the effect manager rather than to a tank unit, so it has to be
    // destroyed explicitly before its handle is dropped.
    if (EffectManager* effects = EffectManager::s_instance.get(); effects && m_trophyEffect >= 0)
        effects->DestoryEffectInstance(m_trophyEffect);
    m_trophyEffect = -1;
}

// ---- creation ----

void Aquarium::InitUnitModel(uint64_t& slot, int kind, const Vec3& position, const Vec3& facing, const Vec3* scale,
                             UnitModelType list)
{
    // This guard makes repeated calls cheap: a living unit is kept, while a slot whose unit has
    // gone from the object server gets a new one.
    if (kind == 0 || FindDecoration(slot))
        return;
    PlayGround* ground = DecoPlayGround();
    GameUnit* unit = ground ? ground->SpawnNPC(position, unsigned(kind)) : nullptr;
    if (!unit)
        return;
    DecoLoadBody(unit);
    if (scale)
        unit->SetScale(*scale);
    // The scale is applied before this call so that the model update inside it already works with
    // the final size.
    DecoSettle(unit, facing);
    slot = unit->GetGUID();
    m_unitModels[list].push_back(slot);
}

// ---- the trophy ----

const vkrn::User* Aquarium::DecorationOwner() const
{
    // Null has several causes: no session, no visited owner reported by the screens, or a user the
    // client does not hold. Callers treat them all alike.
    CGameSession* session = DecoSession();
    if (!session)
        return nullptr;
    if (!DecoVisiting())
        return &session->m_client.GetCurUser();
    _UserId owner;
    return ui::World().VisitedOwner(owner) ? session->m_client.GetUser(owner, true) : nullptr;
}

void Aquarium::UpdateMyTrophyModel()
{
    const bool visiting = DecoVisiting();
    const vkrn::User* owner = DecorationOwner();
    if (!owner)
        return;
    int level = 0;
    IWorldScreens& screens = ui::World();
    // The level comes from the user's attributes first. Only a visited owner has a fallback, the
    // honour kept by the visit screen; for the own player a missing attribute ends the update.
    if (!DecoUserAttr(owner, kDecoHonourLevelAttr, level)) {
        _UserId visited;
        if (!visiting || !screens.VisitedOwner(visited))
            return;
        level = screens.VisitedOwnerHonour();
    }
    int trophyId = 0;
    bool weekTrophy = false;
    screens.TankTrophy(&owner->m_userId, level, trophyId, weekTrophy);
    // The comparison is on the trophy id, so a new level that maps to the same trophy stops here.
    if (trophyId == m_curTrophyId)
        return;
    int points = 0;
    // The result is ignored on purpose: a missing attribute leaves the points at 0, and the trophy
    // is picked by level anyway.
    DecoUserAttr(owner, kDecoHonourPointsAttr, points);
    UpdateTrophyModel(unsigned(points), unsigned(level));
}

void Aquarium::UpdateTrophyModel(unsigned honourPoints, unsigned honourLevel)
{
    m_trophyHonourPoints = honourPoints;
    m_trophyHonourLevel = honourLevel;
    const bool visiting = DecoVisiting();
    // Returning here leaves m_curTrophyId as it was, so UpdateMyTrophyModel keeps calling while
    // its trophy differs, and the podium can appear once both unlocks hold.
    if (!visiting && !(IsFunctionUnlocked(kDecoTrophyFunction) && IsFunctionTypeUnlocked(kDecoTrophyFeature))) {
        ShowTrophyModel(false);
        return;
    }
    ShowTrophyModel(true);
    if (visiting)
        ui::World().VisitedOwnerHonourChanged(int(honourPoints), int(honourLevel));
    const Vec3 one(1, 1, 1);
    InitUnitModel(m_podiumGuid, kDecoPodiumKind, _aquarium_trophy_pos, Vec3(0, 0, 1), &one, UNIT_MODEL_SCENE);
    // The level is passed, not the points: the parameter named `points` in RefreshTrophyModel and
    // PlaceTrophy carries the honour level.
    RefreshTrophyModel(honourLevel);
}

void Aquarium::RemoveTrophyUnit()
{
    // The id is needed both for the lists and for the deletion, so it is cleared last. Taking it
    // out of the lists keeps IsDecoration from matching a deleted unit.
    for (std::vector<uint64_t>& list : m_unitModels)
        list.erase(std::remove(list.begin(), list.end(), m_trophyGuid), list.end());
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->DeleteCreature(m_trophyGuid);
    m_trophyGuid = 0;
}

void Aquarium::RefreshTrophyModel(unsigned points)
{
    bool weekTrophy = false;
    int trophyId = -1;
    if (IWorldScreens& screens = ui::World(); screens.HasRankData()) {
        const vkrn::User* owner = DecorationOwner();
        screens.TankTrophy(owner ? &owner->m_userId : nullptr, int(points), trophyId, weekTrophy);
    }
    // Without rank data this stores -1, so a later UpdateMyTrophyModel that finds a real trophy id
    // tries again.
    m_curTrophyId = trophyId;
    bool replacing = false;
    // A trophy of the right kind stays as it is. Another kind is removed first, and `replacing`
    // then keeps the running podium effect from being started anew.
    if (GameUnit* trophy = GetTrophyNpc3D()) {
        if (DecoKind(trophy) == trophyId)
            return;
        RemoveTrophyUnit();
        replacing = true;
    }
    GameUnit* podium = GetTrophyPodiumNpc3D();
    if (PlayGround* ground = DecoPlayGround(); ground && trophyId > 0)
        PlaceTrophy(podium, trophyId, weekTrophy, points);
    if (!replacing)
        StartTrophyEffect(podium);
}

void Aquarium::PlaceTrophy(GameUnit* podium, int trophyId, bool weekTrophy, unsigned points)
{
    // The trophy id doubles as the creature kind to spawn; the caller has already checked that a
    // playground exists and the id is above 0.
    GameUnit* trophy = DecoPlayGround()->SpawnNPC(Vec3(0, 0, 0), unsigned(trophyId));
    if (!trophy || !DecoLoadBody(trophy))
        return;
    // The spawn put it on the ground below the origin; on the mount it stands at the mount itself.
    trophy->SetPosition(Vec3(0, 0, 0));
    Model* model = trophy->GetModel();
    Model* podiumModel = podium ? podium->GetModel() : nullptr;
    if (eng::scene::ISceneNode* mount = podiumModel ? podiumModel->FindNamedNode(kDecoTrophyMount) : nullptr)
        model->AddToParentNode(mount);
    else
        LOG_W("Aquarium: the trophy podium has no \"%s\" node", kDecoTrophyMount);
    model->SwitchTechnique(TECH_0);
    if (weekTrophy) {
        model->LoadModelAnimator("idle", true, ANIM_BLEND_NONE);
        model->SetAnimLoop(true);
    } else {
        // The frozen pose shows how far the owner is inside the honour group.
        const int level = int(points) - GetHonorGroupFirstLevel(GetHonorGroup(int(points)));
        model->SetAnimLoop(false);
        // Example: an owner two levels above the first of the group gets 2 * 34 + 1 = 69 ms; the
        // first level itself gets 1 ms. The zero time scale below then holds the animation at that
        // time.
        model->SetLoopAnimCtrlTime(level * kDecoPoseMsPerLevel + 1);
        model->SetLoopAnimCtrlTimeScale(0);
    }
    // Comes after the pose is chosen, since it runs the one model update and then drops the
    // animation states. The facing is a unit vector turned about 18 degrees from +Z towards +X.
    DecoSettle(trophy, Vec3(0.3162278f, 0, 0.9486833f));
    m_trophyGuid = trophy->GetGUID();
    m_unitModels[UNIT_MODEL_SCENE].push_back(m_trophyGuid);
}

void Aquarium::StartTrophyEffect(GameUnit* podium)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    const int handle = effects->CreateEffectInstance(kDecoTrophyEffect);
    // The new effect is checked before the old one is destroyed, so a failed creation leaves the
    // previous effect and its handle in place.
    if (!effects->IsAlive(handle))
        return;
    if (m_trophyEffect >= 0)
        effects->DestoryEffectInstance(m_trophyEffect);
    m_trophyEffect = handle;
    effects->SetScale(handle, Vec3(1, 1, 1));
    effects->SetVisible(handle, true);
    // The effect is kept after it finishes, so the stored handle is released explicitly, here on
    // replacement or in ForgetDecorations.
    effects->SetDestroyWhenFinish(handle, false);
    Model* model = podium ? podium->GetModel() : nullptr;
    if (eng::scene::ISceneNode* mount = model ? model->FindNamedNode(kDecoTrophyMount) : nullptr)
        effects->AttachToNode(handle, mount);
}

// ---- the ring bottle ----

int Aquarium::RingItemOfIndex(int index) const
{
    if (index >= 0 && index < int(std::size(_iProposalCostItem)))
        return _iProposalCostItem[index];
    // Said once per bad index: the bottle asks every frame.
    if (index != m_badRingIndex)
        LOG_W("Aquarium: ring index %d is outside the %zu proposal rings, no ring shown", index,
              std::size(_iProposalCostItem));
    // Only the last bad index is remembered: the same one repeated is logged once, two alternating
    // ones are logged each time.
    m_badRingIndex = index;
    return 0;
}

int Aquarium::RingItemOfOwner() const
{
    if (DecoVisiting()) {
        // The visited owner's ring kind counts from 1; 0 is no ring.
        int kind = 0;
        if (!DecoUserAttr(DecorationOwner(), kDecoRingAttr, kind) || kind < 1)
            return 0;
        // Shifts the 1-based kind to the 0-based table: kind 1 reads entry 0, kind 3 reads entry
        // 2. The own player's index below is used unshifted.
        return RingItemOfIndex(kind - 1);
    }
    const CGameSession* session = DecoSession();
    int index = 0;
    if (!session || !ui::World().PartnerRing(session->m_client.GetCurUser().m_userId, index))
        return 0;
    return RingItemOfIndex(index);
}

void Aquarium::UpdateRingBottleModel()
{
    const CGameSession* session = DecoSession();
    const TuitionParser* parser = TuitionParser::s_instance.get();
    // Any one of these conditions hides both bottle and podium, and the return skips creating the
    // bottle or changing its ring.
    if ((session && session->IsCurUserInGame()) || m_bFocus || !g_bChooseAquarium ||
        ui::World().FishPanelShown() || ui::World().ExchangeScreenShown() ||
        (parser && parser->IsActionHideAquaAllBtn())) {
        ShowDecoration(m_bottleGuid, false);
        ShowDecoration(m_podiumGuid, false);
        return;
    }
    // Unlocks matter only in the own tank; a visited tank shows its bottle regardless of what this
    // player has unlocked.
    if (!DecoVisiting() && !(IsFunctionTypeUnlocked(kDecoRingFeature) && IsFunctionUnlocked(kDecoRingFunction))) {
        ShowDecoration(m_bottleGuid, false);
        return;
    }
    const Vec3 scale(kDecoBottleScale, kDecoBottleScale, kDecoBottleScale);
    InitUnitModel(m_bottleGuid, kDecoBottleKind, _aquarium_bottle_pos, Vec3(0, 0, 1), &scale, UNIT_MODEL_SCENE);
    ShowDecoration(m_bottleGuid, true);
    const int item = RingItemOfOwner();
    GameUnit* bottle = GetRingBottleNpc3D();
    // PutRingOn uses the model and mount unchecked, so both are verified here. Until they exist
    // m_curRingItem stays unchanged, and the next call tries again.
    if (item != m_curRingItem && bottle && bottle->GetModel() && bottle->GetModel()->FindNamedNode(kDecoRingMount))
        PutRingOn(bottle, item);
}

void Aquarium::PutRingOn(GameUnit* bottle, int item)
{
    // Recorded before the model is created, so an item whose model cannot be made is not retried
    // on every frame.
    m_curRingItem = item;
    eng::scene::ISceneNode* mount = bottle->GetModel()->FindNamedNode(kDecoRingMount);
    // The mount is emptied before the old ring model is destroyed by the reset below. Item 0 stops
    // after that, leaving the bottle empty.
    mount->removeAll();
    m_ringModel.reset(item > 0 ? CreateModelByItemId(item, kDecoRingScale) : nullptr);
    if (!m_ringModel)
        return;
    m_ringAngles = Vec3(0, 0, 0);
    m_ringModel->SetPosition(Vec3(0, 0, 0));
    m_ringModel->AddToParentNode(mount);
}

void Aquarium::UpdateRingRotate(int dt)
{
    if (!m_ringModel || !m_ringModel->IsVisible())
        return;
    m_ringAngles.Y += float(dt) * kDecoRingSpinPerMs;
    // One subtraction is enough for any step shorter than the 12 seconds of a full turn, and it
    // keeps the angle small so that float precision does not fade over time.
    if (m_ringAngles.Y >= kDecoTwoPi)
        m_ringAngles.Y -= kDecoTwoPi;
    m_ringModel->SetRotation(DecoRotation(m_ringAngles));
}

// ---- touches ----

void Aquarium::TouchDecoration(GameUnit* unit)
{
    const uint64_t id = unit->GetGUID();
    // Podium and trophy are separate units, so either id opens the trophy screen, which is told
    // whether the tank is a visited one.
    if (id == m_podiumGuid || id == m_trophyGuid)
        ui::World().TrophyTouched(DecoVisiting());
    else if (id == m_bottleGuid && !DecoVisiting())
        ui::World().RingBottleTouched();
}
