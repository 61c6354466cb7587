// A unit's growth: the scale of each level, the level changes the server and kills make, and
// the 750 ms swell (or shrink) from one scale to the next with the level-up effect on the way.
#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>

// Turns level changes into size. LevelUp raises m_level and passes it to SetLevel, which records
// the wanted level in m_newLevel. SubUpdate runs UpdateLevelChange and then UpdateGrowth, which
// compares the scale for m_level with the one on the model and blends over kGrowthMs when they
// differ. The blend lives in m_growthTimer, m_scaleStart and m_scaleCurrent, while m_appliedScale
// is the result GetSize reads. TuningLevel clamps the index into the per-level tables.
int _play_transform_delay = 400;

namespace {
constexpr int kGrowthMs = 750;

int GrowthGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

// The unit the HUD speaks of: the focus unit, or the focus hero for a missing or AI focus.
const GameUnit* GrowthFocusHero()
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!mgr)
        return nullptr;
    return mgr->GetFocusPlayerUnit();
}
} // namespace

float GameUnit::GetLevelScale(int level) const
{
    if (m_level == 0 && !m_isAI)
        return _scale_item;
    const float scale = _fishScale[TuningLevel(level)];
    return IsKind(KIND_PLAYER) ? scale * _player_ai_scale_ratio : scale;
}

float GameUnit::GetSize() const
{
    return m_appliedScale * _default_fish_size;
}

// One bit per level: 0 or below gives 0, level 1 gives 2, level 3 gives 8, and above kTopLevel the
// value stays at 32.
int GameUnit::GetPhysicsLevel() const
{
    if (m_level <= 0)
        return 0;
    return m_level > kTopLevel ? 32 : 1 << m_level;
}

int GameUnit::TuningLevel(int level)
{
    return std::clamp(level, 0, kTuningLevels - 1);
}

void GameUnit::SetLevel(int level)
{
    if (level != m_level)
        if (TuitionParser* parser = TuitionParser::s_instance.get())
            parser->m_levelChanged = true;
    if (!Game::IsHaveInstance())
        return;
    const int mode = GrowthGameMode();
    if (level < 0 || level > kTopLevel)
        return;
    // Modes 12 to 15 let a repeat of m_newLevel through; in other modes a repeat ends here,
    // without a new notice or timer call.
    if ((mode < 12 || mode > 15) && level == m_newLevel)
        return;
    m_newLevel = level;
    if (level == kTopLevel && IsKind(KIND_PLAYER))
        m_maxLevelNotice = true;
    if (GrowthFocusHero() != this)
        return;
    ui::Hud().ShowTopLevelTimer(m_newLevel == kTopLevel && !m_gone);
}

void GameUnit::LevelUp()
{
    if (m_level >= kTopLevel) {
        m_level = kTopLevel;
        return;
    }
    ++m_level;
    SetLevel(m_level);
}

// The m_gone test keeps a unit that has already left from being counted again. A null killer still
// costs the unit a death but credits nobody.
void GameUnit::BeKilled(GameUnit* killer)
{
    if (m_gone)
        return;
    ++m_deaths;
    if (killer) {
        killer->m_killedLevelSum += m_level;
        ++killer->m_kills;
        killer->LevelUp();
    }
    Disappear();
}

void GameUnit::SubUpdate(int dt)
{
    Unit::SubUpdate(dt);
    if (m_hitCooldown > 0)
        m_hitCooldown -= dt;
    UpdateDangerHint(dt);
    UpdateImmortalAlpha(dt);
    if (!m_immortal)
        UpdateAuraHint(dt);
    // The level change runs before growth and energy because both read m_level, so they pick up a
    // new value in the same step.
    UpdateLevelChange();
    UpdateGrowth(dt);
    UpdateEnergy(dt);
    if (m_isAI && !IsKind(KIND_NPC))
        UpdateAI(dt);
    UpdateBittenHint(dt);
    UpdateExpression(dt);
}

float GameUnit::GrowthTraceScale()
{
    AnimTraceMgr* traces = AnimTraceMgr::s_instance.get();
    eng::core::vector3d<float> scale(1, 1, 1);
    if (m_growthTrace < 0 || !traces || !traces->GetAnimValue(m_growthTrace, nullptr, nullptr, &scale))
        return 1.0f;
    return scale.X;
}

void GameUnit::StopGrowthTrace()
{
    if (m_growthTrace >= 0)
        if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
            traces->StopAnimTrace(m_growthTrace);
    m_growthTrace = -1;
}

void GameUnit::UpdateGrowth(int dt)
{
    const float target = GetLevelScale(m_level);
    m_scaleTarget = target;
    if (!m_pModel || target < 0 || m_launchAnim || target == GetScale().X)
        return;
    if (m_growthTimer == 0 && IsKind(KIND_PLAYER) && target >= m_scaleStart) {
        StopGrowthTrace();
        if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
            m_growthTrace = traces->StartAnimTrace("model/npc/creature/eatzoom.bdae", 1, false, nullptr, nullptr);
    }
    const int before = m_growthTimer;
    m_growthTimer += dt;
    // Fires on the one step that crosses the delay: with 400 ms, a step from 390 to 420 creates
    // the effect and the next does not. A shrinking unit gets none.
    if (before < _play_transform_delay && m_growthTimer >= _play_transform_delay && target > m_scaleStart)
        CreateLevelUpEffect();
    float applied = target;
    if (m_growthTimer < kGrowthMs) {
        // Linear blend: from 1.0 to 2.0, 375 of 750 ms gives 1.5, which the trace then multiplies.
        // m_scaleCurrent keeps the value without the trace.
        m_scaleCurrent = m_scaleStart + float(m_growthTimer) * (target - m_scaleStart) / float(kGrowthMs);
        applied = m_scaleCurrent * GrowthTraceScale();
    } else {
        // The exact target is applied at the end, so the equality test at the top stops further
        // work, and timer 0 is ready for the next change.
        m_growthTimer = 0;
        m_scaleStart = m_scaleCurrent = target;
        StopGrowthTrace();
    }
    m_appliedScale = applied;
    SetScale({applied, applied, applied});
    if (m_savedModel)
        m_savedModel->SetScale(applied);
    UpdateCurrentEffectsScale();
}

void GameUnit::CreateLevelUpEffect()
{
    if (!NeedTransformEffect() || !m_pModel || m_culled)
        return;
    if (!IsKind(KIND_PLAYER) && !(IsKind(KIND_NPC) && m_isAI))
        return;
    CreateEffectOnUnit("Effects/didiver/player/fish_big.beff", "dummy_center-node");
}

void GameUnit::CreateAchievementEffect()
{
    if (!m_pModel || m_culled)
        return;
    CreateEffectOnUnit("Effects/didiver/player/levelup_new.beff", "dummy_center-node");
}
