#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Spell/MissileEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <cmath>

namespace {
// States the unit's state manager enters for attacks and stand states.
constexpr int kStandStates[3] = {POSTURE_STATE_STAND, POSTURE_STATE_SIT, POSTURE_STATE_SLEEP};
constexpr const char* kNoPrimary = "999";

const CreatureDisplayInfo* UnitDisplayRow(const Unit& unit)
{
    CTableCache<CreatureDisplayInfo>* table = DatabaseMgr::GetTable<CreatureDisplayInfo>();
    return table ? table->GetEntry(static_cast<int>(unit.GetUInt32Value(UNIT_DISPLAY_ID))) : nullptr;
}

const CreatureModelData* UnitModelRow(const Unit& unit)
{
    const CreatureDisplayInfo* display = UnitDisplayRow(unit);
    CTableCache<CreatureModelData>* table = display ? DatabaseMgr::GetTable<CreatureModelData>() : nullptr;
    return table ? table->GetEntry(static_cast<int>(display->c1_2[0])) : nullptr;
}

float UnitDistance(const Unit& a, const Unit& b)
{
    return a.GetPosition().getDistanceFrom(b.GetPosition());
}
} // namespace

// ---- ranges and attacks ----

// Melee reach towards a target: the base range scaled, plus the target's size (a creature's size
// times its factor, once for a factor of 0 or less; 1 for a player).
static float MeleeReachTowards(const Unit& target, float base)
{
    if (target.IsKind(KIND_NPC)) {
        const float factor = target.GetFloatValue(UNIT_TARGET_SIZE_FACTOR);
        return base + target.GetFloatValue(UNIT_TARGET_SIZE) * (factor > 0 ? factor : 1.0f);
    }
    return target.IsKind(KIND_PLAYER) ? base + 1.0f : base;
}

bool Unit::MeleeAttackInRange() const
{
    const Unit* target = GetTarget();
    return target && MeleeReachTowards(*target, GetMeleeAttackRange() * 0.66f) >= UnitDistance(*this, *target);
}

bool Unit::MeleeAttackOutRange() const
{
    const Unit* target = GetTarget();
    return !target || UnitDistance(*this, *target) > MeleeReachTowards(*target, GetMeleeAttackRange());
}

bool Unit::RangeAttackInRange() const
{
    const Unit* target = GetTarget();
    if (!target)
        return false;
    const float d = UnitDistance(*this, *target);
    return d < 12.0f && d > 4.0f && IsFacing(target, 90.0f);
}

bool Unit::OutOfTrackingRange() const
{
    const Unit* target = GetTarget();
    return target && UnitDistance(*this, *target) > GetFloatValue(UNIT_TRACKING_RANGE);
}

void Unit::StartMeleeAttack()
{
    SetMoveToTarget(false, true);
    m_pStateMgr->SetState(POSTURE_STATE_MELEE_READY, 0);
    m_attackState = 1;
}

void Unit::StartRangeAttack()
{
    SetMoveToTarget(false, true);
    SetSpeedDirection({0, 0, 0});
    if (m_attackState != 2)
        Play3DSfx("sound/sfx_weapon_arrow_drawn_1.wav");
    m_pStateMgr->SetState(POSTURE_STATE_RANGE_READY, 0);
    EnableRangeAttack();
}

void Unit::EnableRangeAttack()
{
    if (GetKind() == KIND_NPC)
        if (const CreatureModelData* model = UnitModelRow(*this); model && (model->c1 & 1))
            return;
    if (!GetWeaponTypeName(15).empty())
        m_attackState = 2;
}

void Unit::RangeAttackLaunch(uint64_t target, unsigned spell, float speed)
{
    if (!ObjectMgr::FindUnit(target))
        return;
    const int grip = m_weaponNodes[2];
    eng::core::vector3d<float> offset(1, 1, 1);
    if (m_pModel && grip >= 0 && grip < MODEL_EX_COUNT)
        offset = m_pModel->GetChildSceneNodeUIDOffset(CAvatarModel::m_modelExNode[grip]);
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get()) {
        const int id = spells->AddMissileEffect(m_guid, target, spell, speed, GetPosition() + offset);
        if (MissileEffect* missile = spells->GetMissileEffect(id))
            missile->Launch();
    }
    m_pStateMgr->SetState(ACTION_STATE_RANGE_SHOOT, 538);
}

void Unit::GetWeaponNodeWhenFold()
{
    m_weaponNodes[0] = m_weaponNodes[1] = m_weaponNodes[2] = -1;
    const uint32_t mainKind = GetUInt32Value(24), mainType = GetUInt32Value(25);
    bool offHand = true;
    if (mainKind == 2) {
        if (mainType >= 8) {
            offHand = false;
            if (mainType >= 11 && mainType <= 13)
                m_weaponNodes[0] = 7;
            else if (mainType <= 10)
                m_weaponNodes[0] = 2;
        } else {
            m_weaponNodes[0] = mainType == 4 ? -2 : 9;
        }
    }
    if (offHand) {
        const uint32_t kind = GetUInt32Value(26), type = GetUInt32Value(27);
        if (kind == 4) {
            if (type == 6)
                m_weaponNodes[1] = -2;
            else if (type == 5)
                m_weaponNodes[1] = 10;
        } else if (kind == 2) {
            m_weaponNodes[1] = type == 4 ? -2 : 8;
        }
    }
    if (GetUInt32Value(28) == 2)
        m_weaponNodes[2] = GetUInt32Value(29) <= 17 ? 1 : 0;
}

// ---- animation ----

void Unit::UpdateAnim(int dt)
{
    Model* model = m_pModel;
    if (!model)
        return;
    const bool blockAllows = m_primAnmBlock.empty() || m_primAnmBlock == m_primAnm;
    if (!m_primAnm.empty() && m_primAnm != m_curPrimAnm && m_primAnm == kNoPrimary && blockAllows) {
        m_primPlaying = false;
        m_curPrimAnm = kNoPrimary;
        m_primAnm.clear();
        m_curSecAnm.clear();
    }
    const bool finished = (model->GetFlags() & Model::MF_MAIN_ENDED) != 0;
    bool secStarted = false;
    if (m_primPlaying) {
        if (!m_primAnm.empty() && m_primAnm != m_curPrimAnm && blockAllows) {
            m_primPlaying = !finished;
            // A unit never cuts its running primary short.
            if (m_primAnm != kNoPrimary && (!IsKind(KIND_UNIT) || !m_primPlaying)) {
                model->StartAnim(m_primAnm.c_str(), false, m_primBlend, false);
                m_primBlend = 150;
                if (std::fabs(m_primAnmSpeed - 1.0f) > 0.000001f)
                    model->SetAnimCtrlTimeScale(m_primAnmSpeed, false);
                m_curPrimAnm = m_primAnm;
                m_primAnm.clear();
                m_primPlaying = (model->GetFlags() & Model::MF_MAIN_ENDED) == 0;
            }
        } else {
            m_primPlaying = !finished;
        }
    } else {
        if (m_primAnmBlock != m_primAnm)
            m_primAnmBlock.clear();
        if (!m_primAnm.empty() && m_primAnm != kNoPrimary) {
            model->StartAnim(m_primAnm.c_str(), false, m_primBlend, false);
            m_primBlend = 150;
            m_primPlaying = true;
            m_curPrimAnm = m_primAnm;
            m_primAnm.clear();
        } else if (!m_secAnm.empty()) {
            if (m_secAnm != m_curSecAnm) {
                model->StartAnim(m_secAnm.c_str(), true, m_secBlend, false);
                m_secBlend = 150;
                m_curSecAnm = m_secAnm;
                secStarted = true;
            } else if (m_primAnm.empty() && !model->IsCurAnimLoop() && finished) {
                model->StartAnim(m_secAnm.c_str(), true, 150, false);
                m_curSecAnm = m_secAnm;
                secStarted = true;
            }
        } else if (!m_curSecAnm.empty()) {
            model->SetCurAnimEnd();
        }
    }
    const float base = GetFloatValue(UNIT_SPEED);
    const eng::core::vector3d<float> velocity = m_physics.speedDirection * GetSpeed();
    if (velocity.getLengthSQ() > 6.5025f && base != 0) {
        const float bonus = GetFloatValue(UNIT_SPEED_BONUS);
        if ((std::fabs(bonus - m_runAnimScale) > 0.000001f || secStarted) && bonus > -1.0f) {
            m_runAnimScale = bonus;
            const float horizontal = std::sqrt(velocity.X * velocity.X + velocity.Z * velocity.Z);
            const float r = horizontal / base - 1.0f;
            if (r - m_runAnimScale > 0.0001f)
                m_runAnimScale = std::min(r, 2.0f);
            model->SetAnimCtrlTimeScale(m_runAnimScale + 1.0f, true);
        }
    } else if (m_runAnimScale != 0) {
        m_runAnimScale = 0;
        model->SetAnimCtrlTimeScale(1.0f, true);
    }
    model->UpdateBlendAnim(dt, false);
}

void Unit::SetCustomAnimState(int animId, int, bool, int, int, int)
{
    if (animId < 0)
        return;
    CTableCache<CreatureAnimation>* table = DatabaseMgr::GetTable<CreatureAnimation>(true, false, false);
    const CreatureAnimation* row = table ? table->GetEntry(animId) : nullptr;
    if (!row)
        return;
    m_pAnimStateMgr->SetUnitState(5);
    SetPrimAnm(row->name().c_str());
    if (row->loops())
        SetSecAnm(row->name().c_str());
}

void Unit::StopLoopedActionAnim(int animationId)
{
    // 0x3000: the looped action state a custom animation enters; 2048 ends it.
    if (animationId != 0 && m_pStateMgr->GetState(STATE_TYPE_ACTION) == 0x3000) {
        if (m_pStateMgr->GetCurStateAnimInstance(STATE_TYPE_ACTION).animationId == animationId)
            m_pStateMgr->SetState(2048, 0);
        m_pStateMgr->SetStateAnimNeedUpdate(STATE_TYPE_ACTION);
    }
    if (m_pAnimMgr)
        m_pAnimMgr->StopLoopedActionAnim();
}

bool Unit::SetStandState(int state)
{
    if (state == m_standState)
        return false;
    if (state >= 0 && state <= 2)
        m_pStateMgr->SetState(kStandStates[state], 0);
    m_standState = state;
    return true;
}

// ---- sounds ----

const char* Unit::GetSoundStringByWeaponType(int type, int state)
{
    static const char* const kBlunt[4] = {"sound/sfx_weapon_blunt_impact_flesh_1.wav", "sound/sfx_weapon_blunt_swoosh_1.wav",
                                          "sound/sfx_weapon_blunt_impact_flesh_critical.wav", "sound/sfx_weapon_blunt_block_1.wav"};
    static const char* const kDagger[4] = {"sound/sfx_weapon_dagger_impact_flesh_1.wav", "sound/sfx_weapon_dagger_swoosh_1.wav",
                                           "sound/sfx_weapon_dagger_impact_flesh_critical.wav", "sound/sfx_weapon_edge_block_1.wav"};
    static const char* const kFist[4] = {"sound/sfx_weapon_fist_impact_flesh_1.wav", "sound/sfx_weapon_fist_swoosh_1.wav",
                                         "sound/sfx_weapon_fist_impact_flesh_critical.wav", "sound/sfx_weapon_fist_impact_flesh_1.wav"};
    static const char* const kParry[4] = {"sound/sfx_weapon_parry_impact_flesh_1.wav", "sound/sfx_weapon_parry_swoosh_1.wav",
                                          "sound/sfx_weapon_parry_impact_flesh_critical.wav", "sound/sfx_weapon_parry_block_1.wav"};
    static const char* const kArrow[4] = {"sound/sfx_weapon_arrow_impact_flesh_1.wav", "sound/sfx_weapon_arrow_swoosh_draw_1.wav",
                                          "sound/sfx_weapon_arrow_impact_flesh_critical.wav", ""};
    static const char* const kEdge[4] = {"sound/sfx_weapon_edge_impact_flesh_1.wav", "sound/sfx_weapon_edge_swoosh_1.wav",
                                         "sound/sfx_weapon_edge_impact_flesh_critical.wav", "sound/sfx_weapon_edge_block_1.wav"};
    if (state < 0 || state > 3)
        return "";
    const char* const* row = kEdge;
    if (type == 2 || type == 10 || type == 11 || type == 13)
        row = kBlunt;
    else if (type == 3 || type == 4)
        row = kDagger;
    else if (type == 5)
        row = kFist;
    else if (type == 12)
        row = kParry;
    else if (type >= 16 && type <= 20)
        row = kArrow;
    return row[state];
}

void Unit::LoadSoundSolution()
{
    CTableCache<SoundSolution>* solutions = DatabaseMgr::GetTable<SoundSolution>();
    if (!solutions)
        return;
    // A creature's prototype names its sounds; its body's model data may name others over them.
    const auto* creature = GetKind() == KIND_NPC ? dynamic_cast<const GameUnit*>(this) : nullptr;
    if (const NPCPrototype* proto = creature ? creature->GetProto() : nullptr)
        if (const SoundSolution* row = solutions->GetEntry(static_cast<int>(proto->c62_63[1])))
            m_soundSolution = *row;
    if (const CreatureModelData* model = UnitModelRow(*this); model && model->c16)
        if (const SoundSolution* row = solutions->GetEntry(static_cast<int>(model->c16)))
            m_soundSolution = *row;
}

unsigned Unit::GetSoundIDByState(int state) const
{
    return state >= 0 && state < 14 ? m_soundSolution.sounds[state] : 0;
}

unsigned Unit::GetScaleRate() const
{
    const CreatureDisplayInfo* display = UnitDisplayRow(*this);
    return display ? display->scale : 100;
}

float Unit::GetSfxPitch() const
{
    if (GetKind() != KIND_NPC)
        return 1.0f;
    const unsigned rate = GetScaleRate();
    return rate > 400 ? 1.6f : rate >= 300 ? 1.3f : 1.0f;
}

int Unit::Play3DSfx(const char* soundName)
{
    return Play3DSfx(static_cast<int>(CSoundUtility::GetSoundItemByName(soundName, nullptr)));
}

int Unit::Play3DSfx(int soundId)
{
    if (soundId < 1)
        return 0;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const bool hero = mgr && mgr->GetHeroGuid() == m_guid;
    const eng::core::vector3d<float> at = GetPosition();
    return CSoundUtility::PlaySoundItem(static_cast<unsigned>(soundId), &at, 0, hero, GetSfxPitch());
}

// ---- cast bar and combat numbers ----

void Unit::SetSpellCastTime(unsigned start, unsigned end, int type, unsigned castId)
{
    if (start > end)
        return;
    if (type == CAST_NONE || type == CAST_CHANNEL) {
        m_castBar.type = type;
        m_castBar.progress = start;
        m_castBar.end = end;
    } else if (type == CAST_CAST) {
        if (castId == m_castBar.castId || m_castBar.progress >= m_castBar.end)
            m_castBar = {CAST_CAST, start, end, castId};
    }
    if (m_castBar.end == 0) {
        m_castBar.type = 0;
        m_castBar.castId = 0;
    }
}

void Unit::UpdateSpellChantTime(int dt)
{
    if (m_castBar.end == 0) {
        m_castBar = {};
        return;
    }
    const unsigned step = dt > 0 ? static_cast<unsigned>(dt) : 0u;
    if (m_castBar.type == CAST_CAST) {
        m_castBar.progress += step;
    } else if (m_castBar.progress <= step) {
        // A bar counting down stops at 0 and ends instead of wrapping round.
        m_castBar = {};
        return;
    } else {
        m_castBar.progress -= step;
    }
    m_castBar.progress = std::min(m_castBar.progress, m_castBar.end);
}

std::string Unit::CombatNumberText(unsigned type, int value, const std::string& current)
{
    const unsigned plain = type & ~0x8000u;
    if (plain == 0)
        return current;
    char number[32] = {};
    CStringManager::FormatNumber(value, number, sizeof(number));
    std::string text = (plain == 14 || plain == 16 || value >= 1) ? std::string("+") + number : std::string(number);
    if (text.size() > 63)
        text.resize(63);
    return text;
}
