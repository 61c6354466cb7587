// A unit leaving play and coming back: disappearance, the end of a dying show or a local
// teleport, immortality, and rebirth with its trails and the focus.
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "eng/scene/ISceneNode.h"

#include <initializer_list>

namespace {
// Takes units out of play and brings them back. Disappear only sets m_gone; Reborn undoes that in
// a fixed order: it ends any death show or teleport, grants immortality, clears the flags,
// restores the model and only then renews the trails and settles the focus, because effects hang
// on nodes of the model. The helpers at the end attach and release effects kept by handle, and
// they also serve the top-level effect.
constexpr uint16_t kExitLocalTeleportCode = 2389;

int RebirthGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool RebirthModeIn(int mode, std::initializer_list<int> modes)
{
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

bool RebirthBigFishMode(int mode)
{
    return mode >= 31 && mode <= 33;
}

// Here -1 means no effect and 0 is a valid handle, unlike in ReleaseKeptEffect. The handle is
// cleared even if there is no manager.
void ReleaseRebirthEffect(int& handle)
{
    if (handle >= 0)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(handle);
    handle = -1;
}

// A live trail is made anew from its file on its node (a missing node leaves none).
void RenewRebirthTrail(GameUnit& unit, int& handle, const char* file, const char* node, bool paused)
{
    // Only a trail that is still alive is renewed, so rebirth gives no trail to a unit that had
    // none.
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || handle < 0 || !effects->IsAlive(handle))
        return;
    // The handle is cleared before the node is looked up, so an early return below cannot leave it
    // pointing at the destroyed effect.
    effects->DestoryEffectInstance(handle);
    handle = -1;
    eng::scene::ISceneNode* at = unit.m_pModel ? unit.m_pModel->GetRootNode() : nullptr;
    at = at ? at->getSceneNodeFromName(node) : nullptr;
    if (!at)
        return;
    handle = effects->CreateEffectInstance(file);
    if (handle < 0)
        return;
    effects->AttachToNode(handle, at);
    if (paused)
        effects->PauseEmitter(handle);
}

// Null if the game, its scene manager or the active camera is missing; callers have to check.
EntityCamera* RebirthCamera()
{
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return scene ? scene->GetActiveCamera() : nullptr;
}

Player* RebirthFocusHero()
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    return mgr ? mgr->GetFocusHero() : nullptr;
}
} // namespace

void GameUnit::Disappear()
{
    // While this is set, UpdateLevelChange holds a player at level 1 and both sync methods jump
    // instead of gliding.
    m_gone = true;
}

void GameUnit::SetImmortal(bool on, int ms)
{
    m_immortal = on;
    m_immortalLeft = ms;
    // Ending immortality also stops the fade and shows the model, so that it is not left partly
    // faded or hidden.
    if (!on && m_pModel) {
        m_pModel->StopFade();
        m_pModel->SetVisible(true);
    }
}

void GameUnit::ForceExitLocalTeleport()
{
    // Makes the call harmless outside a teleport, so Reborn can make it unconditionally.
    if (!m_inFakeTeleport)
        return;
    // Cutting the teleport short still completes it: the unit ends at its destination, not where
    // it was interrupted.
    SetPosition(m_teleportTarget);
    if (IsLocalHero()) {
        if (CGameSession* session = CGameSession::s_instance.get()) {
            // The message is its code alone, without fields, and goes out for the local hero only.
            CNetPacket<8> out(kExitLocalTeleportCode);
            session->SendGamePacket(out);
        }
        if (EntityCamera* camera = RebirthCamera())
            camera->SetLockCam(false);
    }
    m_inFakeTeleport = false;
    m_bFakeDeathCinematic = false;
    if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
        traces->StopAnimTrace(m_teleportTrace);
    m_teleportTrace = -1;
    m_modelFollowsDirection = true;
    // Marked dirty before the update, which runs with zero elapsed time, so the model is refreshed
    // without advancing.
    m_physics.dirty = true;
    UpdateModel(0);
}

void GameUnit::Reborn()
{
    const int mode = RebirthGameMode();
    const bool player = IsKind(KIND_PLAYER);
    const bool observer = IsGameObserver();
    // Fetched once at the start, so the later checks compare with the hero that had the focus on
    // entry, even if SetFocus runs in between.
    Player* focusHero = RebirthFocusHero();
    m_fakeDeathWhenPlaying = false;
    for (int& effect : m_extraEffects)
        ReleaseRebirthEffect(effect);
    // Both exits come before the new state is set, since they change the position, the camera lock
    // and the show flags themselves.
    QuitFakeDeathCinematic();
    ForceExitLocalTeleport();
    // Auras that came or went while the unit was out of play set its holds anew.
    UpdateGameUnitFlagByAuraFlag();
    m_forceGroundUpdate = true;
    m_bFakeDeathCinematic = false;

    // Turning immortality on does not touch the model; its fade is reset further down.
    SetImmortal(true, player ? _immortal_time_player_spawn : _immortal_time_npc_spawn);
    if (RebirthBigFishMode(mode) && focusHero == this)
        CreateEffectOnUnit("Effects/didiver/player/begin.beff", nullptr);
    m_gone = false;
    m_bDead = false;
    SetMovingStatus(false);
    StopAuraHint();

    Hero* hero = ObjectMgr::FindHero();
    // Only the local hero has its energy filled here, to the maximum for its present level. Both
    // fields are set so that they start equal.
    if (hero == this)
        m_energy = m_energyF = float(_fishEnergyMax[TuningLevel(m_level)]);

    // An existing model is reused, so everything that dying may have changed is put back: fade,
    // visibility, alpha, colour and technique. Without one, the model is loaded first.
    if (m_pModel) {
        m_pModel->StopFade();
        SetVisible(true);
        m_pModel->SetVisible(true);
        m_pModel->m_alphaFactor = 1.0f;
        m_pModel->SetFadeColor(eng::video::SColor(0xFFFFFFFFu));
        m_pModel->SwitchTechnique(TECH_MC);
    } else {
        LoadModelsAndAnimations();
        SetVisible(true);
    }

    if (player || (IsKind(KIND_NPC) && m_isAI)) {
        // In modes 31 to 33 every such fish has its swim trail on the centre node rather than the
        // tail, but the new trail file is for the focus hero alone.
        const bool bigFish = RebirthBigFishMode(mode);
        RenewRebirthTrail(*this, m_swimEffect,
                          bigFish && focusHero == this ? "Effects/didiver/player/swim_new.beff"
                                                       : "Effects/didiver/player/swim.beff",
                          bigFish ? "dummy_center" : "dummy_tail", false);
        // Released without a replacement, unlike the two trails around it.
        ReleaseRebirthEffect(m_centerEffect);
        // Renewed with its emitter paused, so it is attached and ready but gives off nothing yet.
        RenewRebirthTrail(*this, m_speedUpEffect,
                          IsKind(KIND_NPC) && m_isAI ? "effects/didiver/item/speed_up01.beff"
                                                     : "effects/didiver/item/speed_up.beff",
                          "dummy_center", true);
        if (auto* fish = dynamic_cast<Player*>(this))
            fish->ShowPlayerAuraEffect(true);
    }

    // The same choice as in IsOwnFishForLevels: the focus hero for an observer, the local hero
    // otherwise.
    const bool ownFish = observer ? focusHero == this : IsLocalHero();
    if (ownFish) {
        SetFocus();
    } else if (player && focusHero && focusHero != this) {
        // Another player's return can give a fallen focus hero something to watch. In the four
        // listed modes being gone is enough; elsewhere it must also have lost its focus.
        const bool lost = RebirthModeIn(mode, {27, 28, 30, 36}) ? focusHero->m_gone
                                                                 : focusHero->m_gone && !focusHero->m_bFocus;
        if (lost)
            focusHero->FindFocusUnit(nullptr, true);
    }
    if (ownFish)
        ui::Hud().StopRebirthCountDown();

    if (player && RebirthBigFishMode(mode) && m_pPlayGround) {
        CreateImmortalEffect();
        if (EntityCamera* camera = RebirthCamera()) {
            // Turns the fish towards the camera along Z: at Z 10 with the camera at 0 it faces -1,
            // at Z -5 it faces +1. Equal values give +1.
            const vec3 face(0, 0, GetPosition().Z > camera->GetPosition().Z ? -1.0f : 1.0f);
            m_serverMoveDir = m_moveDir = face;
            SetDirection(face, 0);
        }
    }
}

// Returns 0 when nothing could be attached, the value ReleaseKeptEffect takes as no effect.
int GameUnit::AttachCentreEffect(const char* file)
{
    EffectManager* effects = EffectManager::s_instance.get();
    eng::scene::ISceneNode* root = m_pModel ? m_pModel->GetRootNode() : nullptr;
    eng::scene::ISceneNode* node = root ? root->getSceneNodeFromName("dummy_center-node") : nullptr;
    // The effect is created only once its node is found, so none is left without a place. A handle
    // of 0 or more also proves that the manager and m_pModel exist for the calls below.
    const int handle = effects && node ? effects->CreateEffectInstance(file) : -1;
    if (handle < 0)
        return 0;
    effects->SetScale(handle, m_appliedScale);
    effects->SetVisible(handle, true);
    effects->AttachToNode(handle, node);
    m_pModel->AttachEffect(handle);
    return handle;
}

// Zero means no effect here, so a second release does nothing.
void GameUnit::ReleaseKeptEffect(int& handle)
{
    if (handle > 0)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(handle);
    handle = 0;
}

void GameUnit::CreateImmortalEffect()
{
    // Removes an earlier effect first, so repeated rebirths do not stack them.
    DestroyImmortalEffect();
    m_immortalEffect = AttachCentreEffect("Effects/didiver/player/double_ball.beff");
}

void GameUnit::DestroyImmortalEffect()
{
    ReleaseKeptEffect(m_immortalEffect);
}
