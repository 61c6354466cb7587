// A unit's dying show: bones, an explosion or a fade-out while the killer plays its eating part,
// the temporary model it shows meanwhile, and the local teleport's up-and-down.
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/EntityCamera.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "base/network/NetPacket.h"

#include <initializer_list>

namespace {
// DeathStyle masks the prototype's flags with these two bits, but its callers compare with ==. A
// prototype that sets both gives 0x30, which matches neither style and is treated like one with no
// style.
constexpr uint32_t kStyleExplode = 0x10;
constexpr uint32_t kStyleFade = 0x20;
constexpr int kTeleportMoveMs = 500;
constexpr int kTeleportEndMs = 1000;

// Without a Game instance the mode reads as 0, which matches none of the mode numbers tested in
// this file.
int FakeDeathMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool FakeDeathBigFishMode()
{
    const int mode = FakeDeathMode();
    return mode >= 31 && mode <= 33;
}

EntityCamera* FakeDeathCamera()
{
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return scene ? scene->GetActiveCamera() : nullptr;
}

} // namespace

// A missing effect manager and a failed creation both end up as handle -1 and stop here. The scale
// is that of the unit the method is called on, and the handle is not kept because the effect
// destroys itself when it finishes.
void GameUnit::CreateEatEffect(const char* file, const vec3& at) const
{
    EffectManager* effects = EffectManager::s_instance.get();
    const int handle = effects ? effects->CreateEffectInstance(file) : -1;
    if (handle < 0)
        return;
    effects->SetPosition(handle, at);
    effects->SetScale(handle, m_appliedScale);
    effects->SetVisible(handle, true);
    effects->SetDestroyWhenFinish(handle, true);
}

uint32_t GameUnit::DeathStyle() const
{
    const NPCPrototype* proto = GetProto();
    return proto ? proto->flags & (kStyleExplode | kStyleFade) : 0;
}

// False only for an NPC with a prototype, no killer recorded, and either the fade style alone or a
// mode from 31 to 33. The answer depends on m_fakeDeathKillerGuid, so it is meaningful only
// between the moment EnterFakeDeathCinematic stores the killer and the moment
// QuitFakeDeathCinematic clears it.
bool GameUnit::DiesAsBody() const
{
    const bool matchNpc = IsKind(KIND_NPC);
    return m_fakeDeathKillerGuid != 0 || !matchNpc || !GetProto() ||
           (DeathStyle() != kStyleFade && !FakeDeathBigFishMode());
}

// A culled unit gets a second chance: it still passes if its projection is known and falls inside
// the screen. Without a playground the culled flag is not consulted.
bool GameUnit::PassesVisibleTest() const
{
    if (!m_pModel || !m_pModel->IsVisible())
        return false;
    if (!m_pPlayGround || !m_culled)
        return true;
    bool known = false;
    return ProjectsInsideScreen(known) && known;
}

// Starts the show that UpdateFakeDeathCinematic then advances and QuitFakeDeathCinematic closes.
// The dead and gone flags are set before the visibility test, so an unseen unit is dead as well;
// it is just hidden at once, with no sound and no killer part. The killer must be stored before
// StartDeathLook, which picks the look from it.
void GameUnit::EnterFakeDeathCinematic(uint64_t killer, bool eaten)
{
    if (m_bFakeDeathCinematic)
        return;
    SetImmortal(false, 0);
    m_bDead = true;
    m_gone = true;
    if (!PassesVisibleTest()) {
        QuitFakeDeathCinematic();
        return;
    }
    m_bFakeDeathCinematic = true;
    m_fakeDeathKillerGuid = killer;
    if (m_isAI)
        StartDeathLook(eaten);
    else {
        SetPrimAnm("disappear");
        UpdateAnim(0);
    }
    // Null when there is no killer, when it is no longer found, or when it is not a GameUnit. The
    // dying sound plays regardless; only the killer's reaction is skipped.
    GameUnit* killerUnit = dynamic_cast<GameUnit*>(killer ? ObjectServer::FindUnit(killer) : nullptr);
    Play3DSfx(int(DyingSoundId(killer, eaten)));
    if (!killerUnit)
        return;
    if (eaten)
        FakeDeathKillerPart(killerUnit);
    else
        killerUnit->AfterEatSuccess();
}

void GameUnit::StartDeathLook(bool eaten)
{
    const bool matchNpc = IsKind(KIND_NPC) && GetProto();
    const bool killer = m_fakeDeathKillerGuid != 0;
    if (!killer && matchNpc && DeathStyle() == kStyleExplode) {
        // Starting one short of the limit makes the first update of at least 1 reach _stick_time,
        // so when DiesAsBody holds the fade begins almost at once instead of after the full wait.
        m_fakeDeathElapsed = _stick_time - 1;
        if (eaten) {
            if (m_pAnimStateMgr)
                m_pAnimStateMgr->SetUnitState(11);
            CreateEatEffect("Effects/didiver/player/collide.beff", GetPosition());
        }
        UpdateAnim(0);
    } else if (killer && matchNpc && DeathStyle() == kStyleExplode) {
        m_fakeDeathElapsed = 0;
        CreateEatEffect("Effects/didiver/player/new_die.beff", GetPosition());
        ChangeModelBegin("model/item/fish_boom/fish_boom.bdae");
        m_bChanged = true;
        SetPrimAnm("disappear");
        UpdateAnim(0);
        // This has to follow ChangeModelBegin: m_pModel now points to the temporary model, and the
        // swap itself selects TECH_MC when the alpha is full.
        if (m_pModel)
            m_pModel->SwitchTechnique(TECH_ALPHA);
    } else if (DiesAsBody()) {
        m_fakeDeathElapsed = 0;
        ChangeModelBegin("model/item/bone/bone.bdae");
        SetPrimAnm("idle");
        if (m_pModel)
            m_pModel->SwitchTechnique(TECH_ALPHA);
        CreateTransformationEffect();
    } else if (m_pModel) {
        m_pModel->StartFadeOut(false);
    }
}

// A body waits until _stick_time, then fades; a unit that is not AI waits for its "disappear"
// animation instead. Once the wait is over, the show ends as soon as the model is gone, invisible
// or at fade state 0.
void GameUnit::UpdateFakeDeathCinematic(int dt)
{
    if (m_isAI && DiesAsBody()) {
        const int before = m_fakeDeathElapsed;
        m_fakeDeathElapsed += dt;
        if (m_fakeDeathElapsed < _stick_time)
            return;
        // Comparing the time before and after the step fires this once. With 10 left and a dt of
        // 16 the limit is crossed now; on the next frame the earlier value is already past it.
        if (before < _stick_time)
            FadeAfterStick();
    } else if (!m_isAI && m_primPlaying && m_pModel && m_pModel->IsVisible()) {
        return;
    }
    if (!m_pModel || !m_pModel->IsVisible() || m_pModel->FadeState() == 0)
        QuitFakeDeathCinematic();
}

// Focus moves to the killer only if this unit holds it and the player is not observing. The
// killer's guid is still needed here, so this must run before QuitFakeDeathCinematic clears it.
void GameUnit::FadeAfterStick()
{
    if (m_pModel)
        m_pModel->StartFadeOut(false);
    auto* killer = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(m_fakeDeathKillerGuid));
    if (m_bFocus && killer && !IsGameObserver()) {
        killer->SetFocus();
        m_bFocus = false;
    }
}

void GameUnit::QuitFakeDeathCinematic()
{
    m_bFakeDeathCinematic = false;
    m_fakeDeathKillerGuid = 0;
    if (m_isAI)
        ChangeModelEnd();
    // Must come after ChangeModelEnd, which makes the unit's own model visible again.
    SetVisible(false);
}

// A killer already playing a primary animation gets nothing from this, not even the
// AfterEatSuccess call.
void GameUnit::FakeDeathKillerPart(GameUnit* killer)
{
    if (!killer || !killer->IsKind(KIND_UNIT) || killer->m_primPlaying)
        return;
    const int item = IsKind(KIND_NPC) ? GetItemType() : -1;
    // These four item types skip the eating state and the love effect, but the killer still
    // reaches AfterEatSuccess.
    const bool keepsItem = item == 10 || item == 12 || item == 18 || item == 28;
    if (!keepsItem) {
        const int mode = FakeDeathMode();
        const bool towerOrPair = mode == 19 || mode == 20 || mode == 21 || mode == 22 || mode == 23 || mode == 25;
        // In the listed modes only a victim with an item type triggers the eating state: in mode
        // 19, item 3 does and -1 does not. In other modes both do.
        if ((item >= 0 || !towerOrPair) && killer->m_pAnimStateMgr)
            killer->m_pAnimStateMgr->SetUnitState(11);
        if (killer->IsKind(KIND_PLAYER)) {
            const uint32_t look = killer->GetUInt32Value(5);
            for (uint32_t loving : {18u, 29u, 44u, 62u, 69u, 70u, 78u})
                if (look == loving)
                    killer->CreateEatEffect("Effects/didiver/player/love.beff", GetPosition());
        }
    }
    killer->AfterEatSuccess();
}

// Spreads expression 4 to living teammates. The base creature reacts at any distance, others only
// when closer than 20; NPCs that are not AI are left out unless they are the base creature.
void GameUnit::AfterEatSuccess()
{
    if (!m_pPlayGround)
        return;
    if (m_expressionMgr)
        m_expressionMgr->SetCurrentExpression(4, false);
    for (GameUnit* mate : m_pPlayGround->m_unitList) {
        if (!mate || mate == this || mate->m_gone || mate->GetTeamId() != GetTeamId())
            continue;
        const bool baseCreature = mate->IsKind(KIND_NPC) && mate->GetProto() &&
                                  int(mate->GetProto()->id) == _base_proto_id;
        if (mate->IsKind(KIND_NPC) && !mate->m_isAI && !baseCreature)
            continue;
        if (baseCreature || (mate->GetPosition() - GetPosition()).getLength() < 20.0f)
            mate->SetCurExpression(4, false);
    }
}

// The eater's state 6 sound is preferred. The victim's state 0 sound is the fallback when there is
// no eater, when the eater has no such sound, or for the four excluded item types.
unsigned GameUnit::EatOrBeEatenSoundId(uint64_t killer) const
{
    auto* eater = dynamic_cast<GameUnit*>(killer ? ObjectServer::FindUnit(killer) : nullptr);
    if (eater != ObjectMgr::FindHero() && m_culled)
        return 0;
    const int item = IsKind(KIND_NPC) ? GetItemType() : -1;
    unsigned sound = 0;
    if (eater && !(item == 10 || item == 12 || item == 18 || item == 28))
        sound = eater->GetSoundIDByState(6);
    return sound ? sound : GetSoundIDByState(0);
}

void GameUnit::PlayEatOrBeEatenSound(uint64_t killer)
{
    Play3DSfx(int(EatOrBeEatenSoundId(killer)));
}

unsigned GameUnit::DyingSoundId(uint64_t killer, bool eaten) const
{
    if (eaten)
        return EatOrBeEatenSoundId(killer);
    if (m_culled)
        return 0;
    if (const unsigned own = GetSoundIDByState(8))
        return own;
    return killer && ObjectServer::FindUnit(killer) ? EatOrBeEatenSoundId(killer) : 0;
}

// Swaps in a temporary model. The unit's own model is kept hidden in m_savedModel, and the new one
// is allocated here and deleted by ChangeModelEnd, so each successful begin needs an end.
bool GameUnit::ChangeModelBegin(const char* file)
{
    if (!m_pModel)
        LoadModelsAndAnimations();
    // Closing an earlier swap first keeps m_savedModel from ever receiving a temporary model. It
    // happens even when the file is null or fails to load.
    ChangeModelEnd();
    if (!m_pModel || !file)
        return false;
    Model* own = m_pModel;
    own->StopFade();
    own->SetVisible(false);
    auto* shown = new Model();
    if (!shown->LoadModel(file)) {
        delete shown;
        own->SetVisible(true);
        return false;
    }
    m_savedModel = own;
    m_pModel = shown;
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    if (scene && scene->GetRootSceneNode())
        shown->AddToParentNode(scene->GetRootSceneNode());
    shown->StopFade();
    shown->SetVisible(true);
    shown->SetScale(m_appliedScale);
    shown->SetPosition(own->GetPosition());
    // Position and scale come from the unit's own model, but the rotation is fixed.
    shown->SetRotation(eng::core::quaternion(0, 0.7071068f, 0, 0.7071068f));
    ReloadEffect();
    TakeModelAlpha(*shown, *own);
    UpdateModel(1);
    return true;
}

// Returns false and changes nothing when no swap is open, so callers need not check first.
bool GameUnit::ChangeModelEnd()
{
    if (!m_pModel || !m_savedModel)
        return false;
    Model* shown = m_pModel;
    Model* own = m_savedModel;
    UnbindLogicalExModels();
    // The alpha is copied while the temporary model still exists, so the unit's own model
    // continues at the same transparency.
    TakeModelAlpha(*own, *shown);
    m_pModel = own;
    m_savedModel = nullptr;
    // The effects leave the temporary model's nodes before it goes.
    ReloadEffect();
    shown->RemoveModelNode();
    delete shown;
    own->StopFade();
    own->SetVisible(true);
    m_bChanged = true;
    UpdateModel(0);
    return true;
}

void GameUnit::TakeModelAlpha(Model& to, const Model& from)
{
    to.m_alphaFactor = from.m_alphaFactor;
    // A factor of 0.5 gives 127 and TECH_ALPHA, while 1.0 gives 255 and TECH_MC. The colour's
    // alpha is clamped, so 1.2 (306) becomes 255 and a negative factor becomes 0.
    const int alpha = int(from.m_alphaFactor * 255.0f);
    to.SwitchTechnique(alpha >= 255 ? TECH_MC : TECH_ALPHA);
    to.SetFadeColor(eng::video::SColor(255, 255, 255, eng::u32(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha)));
}

// ---- the local teleport ----

void GameUnit::SetInTeleportFake(const vec3& target)
{
    if (!m_pModel || !m_pModel->GetRootNode())
        return;
    m_inFakeTeleport = true;
    // Shares the flag of the dying show, so EnterFakeDeathCinematic returns at once while it stays
    // set.
    m_bFakeDeathCinematic = true;
    m_teleportTarget = target;
    m_teleportElapsed = 0;
    if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get()) {
        // The old trace is stopped before its handle is overwritten; afterwards it could no longer
        // be reached from here.
        traces->StopAnimTrace(m_teleportTrace);
        const vec3 at = GetPosition();
        const eng::core::quaternion turn = GetRotation();
        m_teleportTrace = traces->StartAnimTrace("model/npc/creature/up_down.bdae", 1, false, &at, &turn);
    }
    m_modelFollowsDirection = false;
    if (!IsLocalHero())
        return;
    if (EntityCamera* camera = FakeDeathCamera())
        camera->SetLockCam(true);
    if (auto* hero = dynamic_cast<Hero*>(this))
        hero->EndSpeedUp();
}

void GameUnit::UpdateFakeTeleportCinematic(int dt)
{
    const int before = m_teleportElapsed;
    m_teleportElapsed += dt;
    if (m_teleportElapsed > kTeleportEndMs - 1) {
        ForceExitLocalTeleport();
        return;
    }
    AnimTraceMgr* traces = AnimTraceMgr::s_instance.get();
    // True on the one frame that crosses the halfway mark: 490 plus a dt of 20 gives 510, so the
    // unit jumps to the target and the second trace replaces the first.
    if (before < kTeleportMoveMs && m_teleportElapsed >= kTeleportMoveMs) {
        SetPosition(m_teleportTarget);
        if (traces) {
            traces->StopAnimTrace(m_teleportTrace);
            const eng::core::quaternion turn = GetRotation();
            // Played backwards at the target: the fish comes down where it went up.
            m_teleportTrace = traces->StartAnimTrace("model/npc/creature/up_down.bdae", 1, true, &m_teleportTarget,
                                                     &turn);
        }
        if (IsLocalHero())
            if (EntityCamera* camera = FakeDeathCamera()) {
                // The lock is lifted for a single zero-time update after the jump, then set again
                // for the second half.
                camera->SetLockCam(false);
                camera->Update(0);
                camera->SetLockCam(true);
            }
    }
    vec3 at;
    eng::core::quaternion turn;
    if (traces && m_teleportTrace >= 0 && traces->GetAnimValue(m_teleportTrace, &at, &turn, nullptr)) {
        // The unit itself takes the trace's place, so the frame's model update keeps it.
        if (m_pModel) {
            SetPosition(at);
            m_pModel->SetRotation(turn);
        }
        return;
    }
    // The trace ended early: the teleport ends on the next frame.
    m_teleportElapsed = kTeleportEndMs;
}
