// Marks the HUD places over units each frame on the play ground's request: health bars over
// enemies and team-mates, the tower's bar, target tips, and the eat-info and hand slots.
#include "Game/menu/DlgHUD.h"

#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Keeps small fixed sets of movie clips and assigns them to units: callers pass a slot, a
// visibility and a position, and the matching clip is moved, filled and shown or hidden. Binding
// has to come first, because everything else works on the clip pointers and base widths it stores.
// Health bars and target tips take their slot number from the caller. Eat-info and hand slots are
// instead claimed by unit guid, and hiding one releases it for another unit. The tower's guid is
// kept here as well, since the paid heal looks it up later.
constexpr int kMarkerBarSlots = 10;
constexpr int kMarkerSlots = 8;
constexpr float kMarkerBarLift = 30.0f;
// Health that makes a bar exactly its base width in the scaled modes: 5000 maximum health gives
// 2.5 widths, and from 6000 on the width stays at 3.
constexpr float kMarkerBarHealthUnit = 2000.0f;
constexpr float kMarkerBarMaxScale = 3.0f;
constexpr float kMarkerSmallBarBig = 1.6f;
constexpr float kMarkerSmallBarSmall = 0.8f;
// Units with either bit in update field 23 carry no bar.
constexpr unsigned kMarkerNoBarField = 23;
constexpr unsigned kMarkerNoBarBits = 0x180;

bool MarkerSmallBarMode(int mode)
{
    return mode >= 39 && mode <= 41;
}

} // namespace

// Array slots count from 0 but the clip names from 01, hence i + 1. A group missing from the movie
// leaves its slots null, and the display methods test for that before they use a clip.
void DlgHUD::BindMarkers()
{
    fplayer::character* big = FindUnder("bgenemybloodgroup");
    fplayer::character* small = FindUnder("bgxuetiaosmall");
    for (int i = 0; i < kMarkerBarSlots; ++i) {
        m_bigBars[i] = big ? FindUnder(NumberedName("bgenemyblood%02d", i + 1).c_str(), big) : nullptr;
        m_smallBars[i] = small ? FindUnder(NumberedName("bgxuexiaoyu%02d", i + 1).c_str(), small) : nullptr;
    }
    // Slot 0 stands for all bars of its size. The width is read at binding because DisplayEnemyHp
    // later overwrites _width, and a stretched bar would give a wrong base.
    m_bigBarWidth = GetClipMember(m_bigBars[0], "_width");
    m_smallBarWidth = GetClipMember(m_smallBars[0], "_width");
    m_barWidth = m_bigBarWidth;
    fplayer::character* tips = FindUnder("bgTargetgroup");
    for (int i = 0; i < kMarkerSlots; ++i)
        m_targetTips[i] = tips ? FindUnder(NumberedName("bgTarget%02d", i + 1).c_str(), tips) : nullptr;
    m_towerGroup = FindUnder("bgbloodgroup");
    m_towerBar = m_towerGroup ? FindUnder("bgblood", m_towerGroup) : nullptr;
    fplayer::character* dialogues = FindUnder("bgdialogue");
    fplayer::character* hands = FindUnder("bghand");
    for (int i = 0; i < kMarkerSlots; ++i) {
        EatInfoSlot& eat = m_eatInfo[i];
        // Starting from a fresh slot drops the clips and the guid of an earlier binding, so no
        // unit keeps a claim across it.
        eat = EatInfoSlot();
        eat.root = dialogues ? FindUnder(NumberedName("bgdialogue%02d", i + 1).c_str(), dialogues) : nullptr;
        eat.inner = eat.root ? FindUnder("bgdialogue", eat.root) : nullptr;
        eat.text = eat.root ? FindUnder("txtdialogue", eat.root) : nullptr;
        HandSlot& hand = m_hands[i];
        hand = HandSlot();
        hand.root = hands ? FindUnder(NumberedName("animtehand%02d", i + 1).c_str(), hands) : nullptr;
        hand.inner = hand.root ? FindUnder("bghand", hand.root) : nullptr;
        SetClipVisible(eat.root, false);
        SetClipVisible(hand.root, false);
    }
    for (fplayer::character* bar : m_bigBars)
        SetClipVisible(bar, false);
    for (fplayer::character* bar : m_smallBars)
        SetClipVisible(bar, false);
    for (fplayer::character* tip : m_targetTips)
        SetClipVisible(tip, false);
    SetClipVisible(m_towerGroup, false);
}

// Frame 0 is the full bar and the last frame the empty one. With 101 frames and 25 of 100 health,
// last is 100 and the result is 100 - 25 = 75. Health below zero or above the maximum is clamped,
// so the frame stays inside the clip.
int DlgHUD::HealthBarFrame(const fplayer::character* bar, int64_t current, int64_t maximum)
{
    const int last = bar ? std::max(0, bar->get_frame_count() - 1) : 0;
    // A unit without maximum health shows an empty bar rather than dividing by it.
    if (maximum <= 0)
        return last;
    const double share = double(std::clamp<int64_t>(current, 0, maximum)) / double(maximum);
    return last - int(std::lround(last * share));
}

// Shows one unit's bar in the given slot. m_barWidth is set before the checks, so even a call that
// returns early changes it. A null unit hides the slot's bar just as visible == false does.
void DlgHUD::DisplayEnemyHp(int slot, bool visible, bool small, GameUnit* unit, eng::core::vector2d<float> pos)
{
    const int mode = hudmodes::Mode();
    const bool smallBar = small && MarkerSmallBarMode(mode);
    m_barWidth = smallBar ? m_smallBarWidth : m_bigBarWidth;
    // Only modes 39-41 have small bars: elsewhere a small one would take the big bar of its slot,
    // which another unit's bar holds.
    if (slot < 0 || slot >= kMarkerBarSlots || (small && !smallBar))
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const Player* focusHero = objects ? objects->GetFocusHero() : nullptr;
    const bool isFocusHero = unit && focusHero && unit->GetGUID() == focusHero->GetGUID();
    if (isFocusHero && unit->IsKind(KIND_PLAYER))
        return;
    fplayer::character* bar = smallBar ? m_smallBars[slot] : m_bigBars[slot];
    if (!bar)
        return;
    if (!unit || !visible) {
        SetClipVisible(bar, false);
        return;
    }
    // The movie's y axis points down, so outside these four modes a bar asked for at y 100 is
    // placed at 130.
    if (!hudmodes::In(mode, {19, 20, 23, 25}))
        pos.Y += kMarkerBarLift;
    SetClipMember(bar, "_x", pos.X);
    SetClipMember(bar, "_y", pos.Y);
    const int64_t current = unit->GetInt32Value(UNIT_HEALTH);
    const int64_t maximum = unit->GetInt32Value(UNIT_MAX_HEALTH);
    float width = m_barWidth;
    // Here the width tells the maximum health: 3000 gives 1.5 base widths. Small bars are held
    // between 0.8 and 1.6 and shifted to suit. At 4000 the factor 2 becomes 1.6, and the bar moves
    // left by 0.35 widths and up by 80, which is 50 above the caller's point once the lift is
    // counted. Big bars have no lower limit.
    if (hudmodes::In(mode, {21, 22, 39, 40, 41})) {
        float k = std::min(float(maximum) / kMarkerBarHealthUnit, kMarkerBarMaxScale);
        if (smallBar && k >= kMarkerSmallBarBig) {
            SetClipMember(bar, "_x", pos.X - 0.35f * m_barWidth);
            SetClipMember(bar, "_y", pos.Y - 80.0f);
            k = kMarkerSmallBarBig;
        } else if (smallBar && k < kMarkerSmallBarSmall) {
            SetClipMember(bar, "_x", pos.X + 0.2f * m_barWidth);
            k = kMarkerSmallBarSmall;
        }
        width = k * m_barWidth;
    }
    // Flash turns a _width into a scale against what the clip shows at that moment. Setting it on
    // frame 0, the full bar, keeps that scale the same whatever the health; only then does the bar
    // go to its health frame.
    bar->goto_frame(0);
    SetClipMember(bar, "_width", width);
    bar->goto_frame(HealthBarFrame(bar, current, maximum));
    bool shown = true;
    // The ink and no-bar tests apply to other units only; a focus hero that gets this far has its
    // bar shown regardless.
    if (!isFocusHero) {
        const IGM* igm = IGM::s_instance.get();
        shown = !(igm && igm->IsDrawInk()) && !unit->HasOneOfFlag(kMarkerNoBarField, kMarkerNoBarBits);
    }
    SetClipVisible(bar, shown);
}

void DlgHUD::DisplayTowerHp(bool visible, uint64_t guid, eng::core::vector2d<float> pos)
{
    // Stored even when the bar is being hidden: in the item-slot modes HealedUnitHurt finds the
    // unit to heal through this guid.
    m_towerGuid = guid;
    if (visible && m_towerGroup) {
        SetClipMember(m_towerGroup, "_x", pos.X);
        SetClipMember(m_towerGroup, "_y", pos.Y);
    }
    // If the unit cannot be found, the bar and the number keep their last values, while the
    // visibility below is still applied.
    if (const Unit* unit = ObjectMgr::FindUnit(guid)) {
        const int64_t current = unit->GetInt32Value(UNIT_HEALTH);
        SetClipFrame(m_towerBar, HealthBarFrame(m_towerBar, current, unit->GetInt32Value(UNIT_MAX_HEALTH)));
        SetText(m_towerGroup ? FindUnder("text", m_towerGroup) : nullptr, std::to_string(current).c_str());
    }
    SetClipVisible(m_towerGroup, visible);
}

void DlgHUD::DisplayTargetTip(int slot, bool visible, GameUnit*, eng::core::vector2d<float> pos)
{
    if (slot < 0 || slot >= kMarkerSlots || !m_targetTips[slot])
        return;
    fplayer::character* tip = m_targetTips[slot];
    SetClipVisible(tip, visible);
    setAnimFrame(FindUnder("anim", tip), 1);
    SetClipMember(tip, "_x", pos.X);
    SetClipMember(tip, "_y", pos.Y);
}

// Asking also claims: a guid without a slot takes a free one here and holds it until
// SetEatInfoVisible hides that index.
int DlgHUD::GetEatInfoIndexByGuid(uint64_t guid)
{
    return ClaimMarkerSlot(m_eatInfo, guid);
}

int DlgHUD::GetHandIndicatorIndexByGuid(uint64_t guid)
{
    return ClaimMarkerSlot(m_hands, guid);
}

// The whole array is searched for the guid before a free slot is taken. Otherwise a unit holding
// slot 3 would get a second one as soon as slot 1 became free. Guid 0 marks a free slot, so it
// must not be used for a unit. A full array gives -1, which MarkerSlotUsable turns down, so
// callers may pass the result straight on.
template <class Slot>
int DlgHUD::ClaimMarkerSlot(Slot (&slots)[kMarkerSlotCount], uint64_t guid)
{
    for (int i = 0; i < kMarkerSlotCount; ++i)
        if (slots[i].guid == guid)
            return i;
    for (int i = 0; i < kMarkerSlotCount; ++i)
        if (slots[i].guid == 0) {
            slots[i].guid = guid;
            return i;
        }
    return -1;
}

// In mode 9 an unfinished tuition blocks hiding as well as showing, so a slot claimed in that time
// also stays claimed.
bool DlgHUD::MarkerSlotUsable(int index) const
{
    if (index < 0 || index >= kMarkerSlots)
        return false;
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return hudmodes::Mode() != 9 || !tuition || tuition->IsFinish();
}

void DlgHUD::SetEatInfoVisible(int index, bool visible)
{
    if (!MarkerSlotUsable(index))
        return;
    EatInfoSlot& slot = m_eatInfo[index];
    if (visible) {
        // The movie lacks the slot: nothing to show.
        SetClipVisible(slot.root, true);
        return;
    }
    if (slot.root) {
        SetText(slot.text, "");
        SetClipVisible(slot.root, false);
    }
    // Releases the slot even if the movie has no clip for it; otherwise the guid would occupy it
    // until the next binding.
    slot.guid = 0;
}

void DlgHUD::SetHandIndicatorVisible(int index, bool visible)
{
    if (!MarkerSlotUsable(index))
        return;
    HandSlot& slot = m_hands[index];
    if (visible) {
        if (slot.root) {
            SetClipVisible(slot.root, true);
            // Each call with visible set rewinds the animation, so repeating it every frame would
            // hold the hand at its start.
            SetClipFrame(slot.inner, 0);
            if (slot.inner)
                slot.inner->set_play_state(fplayer::character::PLAY);
        }
        return;
    }
    SetClipVisible(slot.root, false);
    StopClipOnFrame(slot.inner, 0);
    slot.guid = 0;
}
