// The play ground's HUD overlay: health bars over units on screen, the tower's and the bosses'
// health, egg and ghost marks, an edge arrow for each unit off screen, in the atlas cell of its
// ring state (team mates their own), and the hero's own indicator, drawn as one mesh; and the
// screen points of the enemy mark and the eggs that the tutorials point at.
#include "Common/screen/ScreenMetrics.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayGroundTargets.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {
constexpr float kArrowMargin = 14;
constexpr float kArrowSide = 30;
constexpr float kIndicatorSide = 16;
constexpr int kTeamMateCell = 3;
constexpr int kWantedCell = 6;
constexpr float kWantedArrowSide = 40;
// The hero's own indicator takes the first cell the marks leave free.
constexpr int kOwnIndicatorCell = 4;
// Margins of the screen positions the tutorials point at.
constexpr float kEnemyMarkMargin = 14;
constexpr float kEggMargin = 12;
constexpr float kGhostMargin = 15;
// Item types of the blue and the red egg, and the aura bits of a fish carrying one; the ghost's bit.
constexpr int kOverlayBlueEgg = 14, kOverlayRedEgg = 15;
constexpr unsigned kOverlayGhostBit = 16;
constexpr float kDegreesPerRadian = 180.0f / 3.14159265f;
constexpr int kOverlayBarSlots = 10;
// Menu pixels between a point on a unit and the display placed there.
constexpr float kOverlayTowerDrop = 40.0f;
constexpr float kOverlaySecondRowRise = 7.0f;

// A bar clears the unit's name plate: its name and its head text, when it shows them.
float OverlayBarRise(const GameUnit& unit)
{
    const bool name = unit.m_nameText[0] != 0;
    const bool head = unit.m_nameText[1] != 0;
    if (name)
        return head ? 90.0f : 70.0f;
    return head ? 40.0f : 55.0f;
}

bool OverlayIsKeyUnit(const std::vector<uint32_t>& keyUnits, const GameUnit& unit)
{
    const uint32_t id = uint32_t(unit.GetGUID());
    return std::find(keyUnits.begin(), keyUnits.end(), id) != keyUnits.end();
}

bool OverlayModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool OverlayBigFishMode(int mode)
{
    return mode >= 31 && mode <= 33;
}

// Off screen: culled by the last pass, or projected behind the camera or outside the screen
// (models whose nodes skip culling are caught by the projection).
bool OverlayOffScreen(const GameUnit& unit)
{
    bool known = false;
    return unit.m_culled || (!unit.ProjectsInsideScreen(known) && known);
}
} // namespace

void PlayGround::Render()
{
    // Nothing of the overlay is drawn once the match is over.
    if (m_gameOver)
        return;
    m_indicators.Clear();
    IHudScreens& screens = ui::Hud();
    const bool hud = screens.HasHud();
    if (hud)
        for (int slot = 0; slot < kOverlayBarSlots; ++slot) {
            screens.ShowUnitBar(slot, false, false, nullptr, {});
            screens.ShowUnitBar(slot, false, true, nullptr, {});
        }
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Player* focusHero = mgr ? mgr->GetFocusHero() : nullptr;
    const int mode = Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
    if (focusHero) {
        PlaceEggMarks();
        PlaceCreatureDisplays(*focusHero, mode);
        if (hud)
            PlaceHealthBars(*focusHero, mode);
        PlaceEdgeArrows(*focusHero, mode);
        if (!m_paused)
            PlaceOwnIndicator(*focusHero);
        DrawIndicators(mode);
    }
    // The arena bounds are drawn in the editor only, which this client never runs.
    if (hud)
        screens.OverlayPlaced();
}

// The eggs lying off screen get the overlay's arrow; the marks are asked for afresh each frame.
void PlayGround::PlaceEggMarks()
{
    IHudScreens& screens = ui::Hud();
    if (!screens.HasHud())
        return;
    screens.HideEggMarks();
    for (const GameUnit* unit : m_unitList) {
        const int type = unit && unit->IsKind(KIND_NPC) ? unit->GetItemType() : 0;
        if ((type != kOverlayBlueEgg && type != kOverlayRedEgg) || !OverlayOffScreen(*unit))
            continue;
        float angle = 0;
        const eng::core::vector2d<float> at = unit->GetScreenPos(kEggMargin, angle);
        screens.ShowEggMark(type == kOverlayBlueEgg, at, angle);
    }
}

void PlayGround::PlaceCreatureDisplays(const GameUnit& focusHero, int mode)
{
    const bool towerMode = IsModeOf(MODE_TOWER, mode);
    IHudScreens& screens = ui::Hud();
    const bool bossBars = screens.HasTargetPanel() &&
                          (IsModeOf(MODE_BOSS, mode) || (IsStoryMode() && !screens.StoryTarget().keyUnits.empty()));
    const bool hud = screens.HasHud();
    for (GameUnit* unit : m_unitList) {
        if (!unit || !unit->IsKind(KIND_NPC))
            continue;
        const auto* npc = dynamic_cast<const NPC*>(unit);
        const NPCPrototype* proto = npc ? npc->GetProto() : nullptr;
        if (hud && towerMode && proto && int(proto->id) == _base_proto_id && unit->GetTeamId() == focusHero.GetTeamId()) {
            eng::core::vector3d<float> base = unit->GetPosition();
            base.Y += unit->GetBoundingBoxMinEdgeY();
            eng::core::vector2d<float> at;
            if (Get2DPointFrom3DPosition(base, at))
                screens.ShowTowerHp(unit->GetGUID(), {ScnXToSwfX(at.X), ScnYToSwfY(at.Y) + kOverlayTowerDrop});
        }
        if (bossBars)
            screens.ShowBossHp(unit);
    }
}

void PlayGround::PlaceHealthBars(const GameUnit& focusHero, int mode)
{
    const bool bossMode = IsModeOf(MODE_BOSS, mode);
    IHudScreens& hud = ui::Hud();
    const std::vector<uint32_t> keyUnits = bossMode ? hud.StoryTarget().keyUnits : std::vector<uint32_t>();
    int slot = 0;
    int secondSlot = 0;
    for (GameUnit* unit : m_unitList) {
        if (!unit || unit == &focusHero || unit->m_gone || OverlayOffScreen(*unit))
            continue;
        if (bossMode && unit->m_isAI && unit->m_level > focusHero.m_level && !OverlayIsKeyUnit(keyUnits, *unit)) {
            // Only modes 39-41 have a row of small bars; elsewhere the creature takes the next
            // bar over units, so that no two units share one.
            const bool smallRow = mode >= 39 && mode <= 41;
            int& next = smallRow ? secondSlot : slot;
            eng::core::vector2d<float> at;
            if (next < kOverlayBarSlots && Get2DPointFrom3DPosition(unit->GetPosition(), at))
                hud.ShowUnitBar(next++, true, smallRow, unit,
                                   {ScnXToSwfX(at.X), ScnYToSwfY(at.Y) - kOverlaySecondRowRise});
            continue;
        }
        if (slot >= kOverlayBarSlots || !WantsHealthBar(*unit, focusHero, mode))
            continue;
        eng::core::vector3d<float> top = unit->GetPosition();
        top.Y += unit->GetBoundingBoxMaxEdgeY();
        eng::core::vector2d<float> at;
        if (!Get2DPointFrom3DPosition(top, at))
            continue;
        const float rise = OverlayBarRise(*unit) + (OverlayModeIn(mode, {27, 28, 30, 36}) ? 10.0f : 0.0f);
        hud.ShowUnitBar(slot++, true, false, unit, {ScnXToSwfX(at.X), ScnYToSwfY(at.Y) - rise});
    }
}

bool PlayGround::WantsHealthBar(const GameUnit& unit, const GameUnit& focusHero, int mode) const
{
    const bool enemyPlayer = unit.IsKind(KIND_PLAYER) && unit.GetTeamId() != focusHero.GetTeamId();
    const auto* npc = dynamic_cast<const GameNPC*>(&unit);
    const bool heroTeam = npc && npc->IsHeroTeamNPC();
    if (_b_active_hp_attribute && (enemyPlayer || heroTeam))
        return true;
    // The boss modes keep their bars for players and the hero's creatures.
    return _b_ai_active_hp_attribute && unit.m_isAI && !IsModeOf(MODE_BOSS, mode);
}

void PlayGround::PlaceEdgeArrows(const GameUnit& focusHero, int mode)
{
    IHudScreens& screens = ui::Hud();
    const bool hud = screens.HasHud();
    if (hud)
        for (const GameUnit* unit : m_unitList)
            if (unit && unit != &focusHero)
                screens.HideUnitMarks(unit->GetGUID());
    const GameUnit* focus = RingFocus();
    if ((focus && focus->m_gone) || focusHero.m_inkOn)
        return;
    // A story level points only at the creatures it asks for.
    const bool story = IsStoryMode();
    const int wanted = story ? StoryWantedCreatureId(*this) : -1;
    for (const GameUnit* unit : m_unitList) {
        if (!unit || unit == &focusHero || (unit->m_gone && !_can_rescue_teammate))
            continue;
        if (!unit->IsVisible() || !OverlayOffScreen(*unit))
            continue;
        const bool blueEgg = unit->HasEffect(kOverlayBlueEgg);
        if (hud && (blueEgg || unit->HasEffect(kOverlayRedEgg))) {
            float eggAngle = 0;
            const eng::core::vector2d<float> eggAt = unit->GetScreenPos(kEggMargin, eggAngle);
            screens.ShowEggMark(blueEgg, eggAt, eggAngle);
        }
        if (mode == 4 && unit->HasEffect(kOverlayGhostBit)) {
            float ghostAngle = 0;
            if (hud)
                screens.ShowGhostMark(unit->GetScreenPos(kGhostMargin, ghostAngle));
            continue;
        }
        if (!WantsEdgeArrow(*unit, focusHero, mode))
            continue;
        const auto* creature = dynamic_cast<const NPC*>(unit);
        const NPCPrototype* proto = creature ? creature->GetProto() : nullptr;
        const bool isWanted = proto && wanted >= 0 && int(proto->id) == wanted;
        if (story && !isWanted)
            continue;
        int cell = unit->GetTeamId() == focusHero.GetTeamId() ? kTeamMateCell : unit->m_safeRingState;
        if (story)
            cell = kWantedCell;
        float angle = 0;
        const eng::core::vector2d<float> at = unit->GetScreenPos(kArrowMargin, angle);
        const float distance = (unit->GetPosition() - focusHero.GetPosition()).getLength();
        const float scale = std::clamp(1.12f - 0.006f * distance, 0.75f, 1.0f) * scaling_X;
        if (!m_indicators.AddQuad(at, (isWanted ? kWantedArrowSide : kArrowSide) * scale, angle, cell))
            return;
    }
}

bool PlayGround::WantsEdgeArrow(const GameUnit& unit, const GameUnit& focusHero, int mode) const
{
    const bool ghost = unit.HasEffect(16);
    const bool player = unit.IsKind(KIND_PLAYER);
    const bool teamMate = unit.GetTeamId() == focusHero.GetTeamId();
    if (!focusHero.IsKind(KIND_PLAYER))
        return false;
    if (OverlayModeIn(mode, {21, 22}) && !(player && teamMate))
        return false;
    return !OverlayModeIn(mode, {4, 10, 31, 32, 33}) || (mode == 4 && !ghost) || (mode == 10 && player && !teamMate) ||
           (unit.m_isAI && OverlayModeIn(mode, {11, 12, 13, 14, 15, 16, 26, 29}));
}

void PlayGround::PlaceOwnIndicator(const GameUnit& focusHero)
{
    eng::core::vector2d<float> at;
    if (!Get2DPointFrom3DPosition(focusHero.GetPosition(), at))
        return;
    // Screen y grows downwards, so the facing's turn reads the other way round.
    const float degrees = focusHero.GetRotationY() * kDegreesPerRadian + 90.0f;
    const float radians = degrees / kDegreesPerRadian;
    const float reach = 10.0f * (focusHero.GetSize() + 2.0f);
    at.X += std::cos(radians) * reach;
    at.Y += std::sin(radians) * reach;
    m_indicators.AddQuad(at, kIndicatorSide * scaling_X, degrees, kOwnIndicatorCell);
}

void PlayGround::DrawIndicators(int mode)
{
    if (OverlayBigFishMode(mode) || m_indicators.QuadCount() == 0)
        return;
    if (!ui::Hud().OverlayIndicatorsShown())
        return;
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    if (!driver)
        return;
    driver->beginScene2D();
    m_indicators.Draw(*driver);
    driver->endScene2D();
}

bool PlayGround::GetFirstEnemyMark(eng::core::vector2d<float>& out) const
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Player* focusHero = mgr ? mgr->GetFocusHero() : nullptr;
    bool found = false;
    for (const GameUnit* unit : m_unitList) {
        if (!unit || unit == focusHero || unit->m_level == 0)
            continue;
        if (!unit->IsKind(KIND_PLAYER) && !unit->m_isAI)
            continue;
        if (!unit->IsVisible() || !OverlayOffScreen(*unit))
            continue;
        float angle = 0;
        out = unit->GetScreenPos(kEnemyMarkMargin, angle);
        found = true;
    }
    return found;
}

bool PlayGround::GetEggScreenPos(eng::core::vector2d<float>& out, bool ownTeam) const
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Player* focusHero = mgr ? mgr->GetFocusHero() : nullptr;
    if (!focusHero)
        return false;
    bool found = false;
    for (const GameUnit* unit : m_unitList) {
        if (!unit || !unit->IsKind(KIND_NPC))
            continue;
        const int type = unit->GetItemType();
        if (type != 14 && type != 15)
            continue;
        if ((unit->GetTeamId() == focusHero->GetTeamId()) != ownTeam)
            continue;
        float angle = 0;
        out = unit->GetScreenPos(kEggMargin, angle);
        found = true;
    }
    return found;
}
