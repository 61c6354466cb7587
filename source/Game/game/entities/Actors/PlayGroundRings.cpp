/*
 * Marks units on the playground for the player: rings by level gap to the focus unit, temper tips
 * on units picked by ring state, and tips floating over the creature a story level wants.
 * SetAnimTemper ages and fills the temper slots and only then calls DrawUnitSafeRing, so the ring
 * states it picks from predate that redraw. Both use RingExempt to pass over units. DrawTargetTip
 * works apart from them, numbering its tip slots from zero on each pass.
 */
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayGroundTargets.h"

#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// The longest a temper tip stays on one unit, and how long a free slot waits for the next one.
constexpr int kTemperTipShowMs = 8000;
constexpr int kTemperTipGapMs = 10000;
constexpr int kTargetTipSlots = 10;
// A target tip floats this high over the creature's centre per unit of its size, plus one, in
// world units, and 50 menu units higher on the screen.
constexpr float kTargetTipHeightScale = 1.6f;
constexpr float kTargetTipLift = 50.0f;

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
    return mgr->GetFocusPlayerUnit();
}

// The focus must not be null, as its team is read here; the hero is only compared, so null is fine
// for it.
bool PlayGround::RingExempt(const GameUnit* unit, const GameUnit* focus, const GameUnit* hero)
{
    return unit == hero || unit == focus || unit->HasOneOfFlag(23, 0x180) || unit->m_team == focus->m_team ||
           (unit->IsKind(KIND_NPC) && !unit->m_isAI) || unit->m_gone;
}

void PlayGround::DrawUnitSafeRing()
{
    const int mode = PlayGroundRingMode();
    // Mode 4 derives teams from effect 16, and this has to come before the loop below because
    // RingExempt compares teams.
    if (mode == 4)
        for (GameUnit* player : m_playerList)
            player->m_team = player->HasEffect(16) ? 0 : 1;
    const GameUnit* focus = RingFocus();
    if (!focus)
        return;
    const GameUnit* hero = ObjectMgr::FindHero();
    const bool bigFish = IsModeOf(MODE_BIG_FISH, mode);
    for (GameUnit* unit : m_unitList) {
        // The ring is switched off explicitly, since a unit that showed one earlier may have
        // become exempt or, in big fish mode, been outgrown by the focus.
        if (RingExempt(unit, focus, hero) || (bigFish && unit->m_level < focus->m_level)) {
            unit->ShowSafeStatusRing(false);
            continue;
        }
        unit->ShowSafeStatusRing(true);
        // A level 5 unit against a level 3 focus passes 2, an equal one 0, a weaker one a negative
        // number.
        unit->SetSafeStatusRing(unit->m_level - focus->m_level);
    }
}

int StoryWantedCreatureId(const PlayGround& ground)
{
    const ui::LevelTarget target = ui::Hud().StoryTarget();
    if (target.value < 0)
        return -1;
    if (target.type == 2)
        return target.value;
    const size_t index = size_t(target.value);
    if (index >= ground.m_itemList.size() || !ground.m_itemList[index])
        return -1;
    return int(ground.m_itemList[index]->id);
}

void PlayGround::DrawTargetTip()
{
    if (!IsStoryMode())
        return;
    IHudScreens& hud = ui::Hud();
    // Old tips are hidden before the target is looked up, so none linger once nothing is wanted.
    if (!hud.HideTargetTips(kTargetTipSlots))
        return;
    const int wanted = StoryWantedCreatureId(*this);
    if (wanted < 0)
        return;
    const std::vector<uint32_t> keyUnits = hud.StoryTarget().keyUnits;
    const bool hasFirst = !keyUnits.empty();
    int slot = 0;
    for (GameUnit* unit : m_unitList) {
        const auto* creature = dynamic_cast<const NPC*>(unit);
        const NPCPrototype* proto = creature ? creature->GetProto() : nullptr;
        if (!proto || int(proto->id) != wanted || unit->m_gone)
            continue;
        // Key unit ids are 32 bits wide, so the GUID is narrowed to match; the first key unit gets
        // no target tip.
        if (hasFirst && uint32_t(unit->GetGUID()) == keyUnits[0])
            continue;
        eng::core::vector3d<float> top = unit->GetPosition();
        // For a creature of size 4 this adds (4 * 0.5 + 1) * 1.6 = 4.8 world units.
        top.Y += (unit->GetSize() * 0.5f + 1.0f) * kTargetTipHeightScale;
        eng::core::vector2d<float> at;
        if (slot >= kTargetTipSlots || !Get2DPointFrom3DPosition(top, at))
            continue;
        hud.ShowTargetTip(slot++, !unit->m_culled, unit, {ScnXToSwfX(at.X), ScnYToSwfY(at.Y) - kTargetTipLift});
    }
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
            // The list lookup compares pointers without following them and must stay first: a unit
            // that has left the list may be destroyed, and the other tests read its members.
            const bool valid = listed(tip.unit) && !tip.unit->m_gone && !tip.unit->HasOneOfFlag(23, 0x180);
            if (!valid || tip.shownMs > kTemperTipShowMs)
                tip = TemperSlot{nullptr, 0, 0};
            continue;
        }
        // The gap starts when the last tip is dropped. With dt 20, step 500 reaches exactly 10000
        // and still waits; step 501 may fill the slot. If no unit fits, the search repeats on the
        // next call.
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
    for (int slot = 0; slot < kTemperSlots; ++slot)
        ui::Hud().ShowTemper(m_temperSlots[size_t(slot)].unit, slot);
    DrawUnitSafeRing();
}
