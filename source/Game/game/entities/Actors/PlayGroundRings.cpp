#include "Game/game/entities/Actors/PlayGround.h"

#include "Game/app/MatchStandins.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/IGM.h"

#include <algorithm>

namespace {
// The longest a temper tip stays on one unit, and how long a free slot waits for the next one.
constexpr int kTemperTipShowMs = 8000;
constexpr int kTemperTipGapMs = 10000;

int PlayGroundRingMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}
} // namespace

GameUnit* PlayGround::RingFocus()
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!mgr)
        return nullptr;
    auto* focus = dynamic_cast<GameUnit*>(mgr->GetFocusUnit());
    if (!focus || focus->m_isAI)
        focus = mgr->GetFocusHero();
    return focus;
}

bool PlayGround::RingExempt(const GameUnit* unit, const GameUnit* focus, const GameUnit* hero)
{
    return unit == hero || unit == focus || unit->HasOneOfFlag(23, 0x180) || unit->m_team == focus->m_team ||
           (unit->IsKind(KIND_NPC) && !unit->m_isAI) || unit->m_gone;
}

void PlayGround::DrawUnitSafeRing()
{
    const int mode = PlayGroundRingMode();
    if (mode == 4)
        for (GameUnit* player : m_playerList)
            player->m_team = player->HasEffect(16) ? 0 : 1;
    const GameUnit* focus = RingFocus();
    if (!focus)
        return;
    const GameUnit* hero = ObjectMgr::FindHero();
    const bool bigFish = IsModeOf(MODE_BIG_FISH, mode);
    for (GameUnit* unit : m_unitList) {
        if (RingExempt(unit, focus, hero) || (bigFish && unit->m_level < focus->m_level)) {
            unit->ShowSafeStatusRing(false);
            continue;
        }
        unit->ShowSafeStatusRing(true);
        unit->SetSafeStatusRing(unit->m_level - focus->m_level);
    }
}

void PlayGround::DrawTargetTip()
{
    // Target tips follow the HUD target manager's wanted creature, which it does not name yet.
}

void PlayGround::SetAnimTemper(int dt)
{
    const int mode = PlayGroundRingMode();
    if (!IsStoryMode() || IsModeOf(MODE_TOWER, mode))
        return;
    const GameUnit* focus = RingFocus();
    const GameUnit* hero = ObjectMgr::FindHero();
    auto listed = [this](const GameUnit* unit) {
        return std::find(m_unitList.begin(), m_unitList.end(), unit) != m_unitList.end();
    };
    for (int slot = 0; slot < kTemperSlots; ++slot) {
        TemperSlot& tip = m_temperSlots[size_t(slot)];
        if (tip.unit) {
            tip.shownMs += dt;
            const bool valid = listed(tip.unit) && !tip.unit->m_gone && !tip.unit->HasOneOfFlag(23, 0x180);
            if (!valid || tip.shownMs > kTemperTipShowMs)
                tip = TemperSlot{nullptr, 0, 0};
            continue;
        }
        tip.sinceLastMs += dt;
        if (!focus || tip.sinceLastMs <= kTemperTipGapMs || slot == 0)
            continue;
        // Slot 1 watches units that could eat the focus, slot 2 its equals.
        for (GameUnit* unit : m_unitList) {
            if (RingExempt(unit, focus, hero) || unit->m_safeRingState != slot - 1)
                continue;
            tip = TemperSlot{unit, 0, 0};
            break;
        }
    }
    if (IGM* igm = IGM::s_instance.get())
        if (auto* hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)))
            for (int slot = 0; slot < kTemperSlots; ++slot)
                hud->SetAnimTemper(m_temperSlots[size_t(slot)].unit, slot);
    DrawUnitSafeRing();
}
