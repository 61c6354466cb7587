/*
 * Ties a match unit to the shared systems around it: the play ground, the object manager's focus,
 * the camera, the effect manager and the safe-status ring models. A unit attaches to a play ground
 * when it is constructed, joins its unit list in Init, and undoes both in the destructor, which
 * also passes on the focus and releases effects. Item effects that arrive early wait in a fixed
 * queue until TakePendingItemEffects empties it. The remaining code answers whether the unit casts
 * a shadow and whether a move should glide or jump.
 */
#include "Game/game/entities/Actors/GameUnit.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "eng/scene/CSceneManager.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

GameUnit::GameUnit(int kind) : Unit(kind)
{
    m_team = -1;
    // -1 marks a free slot in both tables. Neither array has an initializer in the class, so both
    // must be filled before anything searches or releases them.
    std::fill(std::begin(m_pendingItemEffects), std::end(m_pendingItemEffects), -1);
    for (auto& slots : m_itemEffects)
        std::fill(std::begin(slots), std::end(slots), -1);
    SetPlayGround(ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr);
}

GameUnit::~GameUnit()
{
    StopGrowthTrace();
    if (m_pPlayGround) {
        m_pPlayGround->RemoveUnit(this);
        m_pPlayGround->Detach(this);
    }
    HandOverFocus();
    if (EffectManager* effects = EffectManager::s_instance.get()) {
        // The level-top effect uses 0 for none, the others -1.
        if (m_topEffect > 0)
            effects->DestoryEffectInstance(m_topEffect);
        for (int handle : {m_extraEffects[0], m_swimEffect, m_speedUpEffect, m_centerEffect})
            if (handle >= 0)
                effects->DestoryEffectInstance(handle);
    }
    DestroyImmortalEffect();
    StopStorm();
    ReleaseAllItemEffects();
    // A temporary model is the entity's own now; the unit's model waits aside.
    if (m_savedModel) {
        m_savedModel->RemoveModelNode();
        delete m_savedModel;
        m_savedModel = nullptr;
    }
    // The id only tells that a bubble exists; the HUD finds the bubble by the unit's GUID.
    if (m_bubbleId >= 0)
        ui::Hud().ReleaseChatBubble(m_guid);
}

// The GUID test catches a focus the manager holds although m_bFocus is off; a GUID of 0 is left
// out so that it cannot match an empty focus. The camera is checked separately, by pointer,
// whoever had the focus.
void GameUnit::HandOverFocus()
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (mgr && (m_bFocus || (m_guid && mgr->GetFocusUnitGuid() == m_guid))) {
        Hero* hero = mgr->GetHero();
        if (!hero || hero == this || IsGameObserver())
            mgr->SetFocusUnit(nullptr);
        else
            hero->SetFocus();
    }
    m_bFocus = false;
    // The camera never follows a unit that is gone.
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    if (EntityCamera* camera = scene ? scene->GetActiveCamera() : nullptr)
        if (camera->GetTargetCamActor() == this)
            camera->SetTargetCamActor(nullptr, nullptr, nullptr, 0);
}

void GameUnit::Init()
{
    Unit::Init();
    if (m_pPlayGround)
        m_pPlayGround->AddUnit(this);
    const float scale = GetLevelScale(m_level);
    // All three scales start at the level's value, so the unit appears at full size instead of
    // growing into it.
    m_scaleStart = m_scaleCurrent = m_appliedScale = scale;
    if (m_pModel)
        SetScale({scale, scale, scale});
}

// Leaves the old ground completely before attaching to the new one; the same ground again changes
// nothing. Only Attach happens here, while AddUnit is left to Init.
void GameUnit::SetPlayGround(PlayGround* ground)
{
    if (ground == m_pPlayGround)
        return;
    if (m_pPlayGround) {
        m_pPlayGround->RemoveUnit(this);
        m_pPlayGround->Detach(this);
    }
    m_pPlayGround = ground;
    if (ground)
        ground->Attach(this);
}

// Keeps bad ids away from the bitset, whose set and reset throw on a position outside it. With 128
// bits, 127 passes and 128 is logged and refused.
static bool GameUnitAuraBitFits(const GameUnit& unit, int bit, const char* function)
{
    if (bit >= 0 && size_t(bit) < unit.m_auraFlags.size())
        return true;
    LOG_E("DEBUG_ASSERT %s gamedef/GameItemDefine: aura bit %d outside %zu", function, bit, unit.m_auraFlags.size());
    return false;
}

void GameUnit::addAuraFlag(int bit)
{
    if (GameUnitAuraBitFits(*this, bit, "addAuraFlag"))
        m_auraFlags.set(size_t(bit));
}

void GameUnit::removeAuraFlag(int bit)
{
    if (GameUnitAuraBitFits(*this, bit, "removeAuraFlag"))
        m_auraFlags.reset(size_t(bit));
}

// The first free slot is used, so the queue stays in order of arrival. With 5 and 9 queued,
// another 9 changes nothing and a 7 goes into slot 2. Once all 64 slots are taken, a further item
// is dropped silently.
void GameUnit::AddUsingGameItemAfterLoadModel(int item)
{
    if (item < 0 || item >= kGameItems) {
        LOG_W("GameUnit 0x%llX: game item %d ignored", (unsigned long long)m_guid, item);
        return;
    }
    for (int queued : m_pendingItemEffects)
        if (queued > 0 && queued == item)
            return;
    for (int& slot : m_pendingItemEffects)
        if (slot == -1) {
            slot = item;
            return;
        }
}

std::vector<int> GameUnit::TakePendingItemEffects()
{
    std::vector<int> items;
    for (int queued : m_pendingItemEffects) {
        // Slots fill from the front, so the first free one ends the list.
        if (queued < 0)
            break;
        items.push_back(queued);
    }
    std::fill(std::begin(m_pendingItemEffects), std::end(m_pendingItemEffects), -1);
    return items;
}

// The sign picks the ring: -3 gives state 0, 0 gives 1 and 4 gives 2. The raw status is compared,
// so repeating one does not bring back a hidden ring, while going from 2 to 3 shows state 2 again.
void GameUnit::SetSafeStatusRing(int status)
{
    if (status == m_safeRingStatus)
        return;
    m_safeRingStatus = status;
    m_safeRingState = status < 0 ? 0 : (status == 0 ? 1 : 2);
    ShowSafeStatusRing(true);
}

// At most one ring is visible at a time; models that were not loaded are skipped.
void GameUnit::ShowSafeStatusRing(bool show)
{
    m_safeRingShown = show;
    for (int i = 0; i < 3; ++i)
        if (m_safeRingModels[i])
            m_safeRingModels[i]->SetVisible(show && i == m_safeRingState);
}

int GameUnit::CreateEffectOnUnit(const char* file, const char* node)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || !file)
        return -1;
    const int handle = effects->CreateEffectInstance(file);
    if (handle < 0)
        return -1;
    eng::scene::ISceneNode* at = m_pModel && node ? m_pModel->FindNamedNode(node) : nullptr;
    // A node named by its id ("dummy_center-node") is also found by its plain name.
    const std::string named = node ? node : "";
    const std::string suffix = "-node";
    if (!at && m_pModel && named.size() > suffix.size() && named.ends_with(suffix))
        at = m_pModel->FindNamedNode(named.substr(0, named.size() - suffix.size()));
    if (at) {
        effects->AttachToNode(handle, at);
    } else {
        // Without a node the effect is placed once, at the unit's present position and applied
        // scale.
        effects->SetPosition(handle, GetPosition());
        effects->SetScale(handle, m_appliedScale);
    }
    effects->SetVisible(handle, true);
    // The effect removes itself when it ends, so callers may ignore the handle.
    effects->SetDestroyWhenFinish(handle, true);
    return handle;
}

bool GameUnit::CastsShadow() const
{
    if (!Unit::CastsShadow() || m_gone || m_bFakeDeathCinematic)
        return false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    // Modes 31 to 33 draw no unit shadows; without a game the mode counts as 0 and the shadow
    // stays.
    return mode < 31 || mode > 33;
}

// False makes the unit jump. A missing or hidden model gives false at once; when visibility cannot
// be tested, or the body is not culled, the answer is true.
bool GameUnit::NeedSmooth(const eng::core::vector3d<float>&, const eng::core::vector3d<float>& to) const
{
    if (!m_pModel)
        return false;
    eng::scene::ISceneNode* node = m_pModel->GetRootNode();
    if (node && !node->isVisible())
        return false;
    const Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    eng::scene::CSceneManager* scene = modelsupport::EngSceneMgr();
    if (!game || !game->IsInGame() || !scene || !node || !scene->isCulled(node))
        return true;
    // A body out of view still counts when the point it goes to shows on the screen.
    eng::core::vector2d<float> at;
    // A failed projection counts as off screen; points exactly on the edge count as on it.
    return Get2DPointFrom3DPosition(to, at) && at.X >= 0 && at.X <= float(SCREEN_WIDTH) && at.Y >= 0 &&
           at.Y <= float(SCREEN_HEIGHT);
}

void GameUnit::SetFocus()
{
    m_bFocus = true;
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->SetFocusUnit(this);
}
