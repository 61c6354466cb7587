#pragma once
// What the game core tells the match's screens: the HUD, its target panel and the in-match overlays.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include "eng/core/vector2d.h"

#include <cstdint>
#include <vector>

class GameUnit;

namespace ui {
// A story level's target as the target panel keeps it: its kind (2: a creature id, else an index
// into the level's item list), its value (-1: none), and the key units' low ids, first the main one.
struct LevelTarget {
    int type = -1;
    int value = -1;
    std::vector<uint32_t> keyUnits;
};
} // namespace ui

class IHudScreens {
public:
    virtual ~IHudScreens() = default;

    // ---- the units' chat bubbles ----
    // The bubble kept for that unit, taken now when it has none; -1 without bubbles.
    virtual int ChatBubbleFor(uint64_t /*unitGuid*/) { return -1; }
    // That text in that bubble, shown; false without bubbles.
    virtual bool ShowChatBubble(int /*bubble*/, const char* /*text*/) { return false; }
    virtual void HideChatBubble(int /*bubble*/) {}
    // The unit is gone: its bubble is freed.
    virtual void ReleaseChatBubble(uint64_t /*unitGuid*/) {}

    // ---- the HUD ----
    // The match's screens, and among them the HUD, are up; false in a session without them.
    virtual bool MatchScreensUp() { return false; }
    virtual bool HasHud() { return false; }
    // The top level's countdown shown or hidden.
    virtual void ShowTopLevelTimer(bool /*show*/) {}
    // The local fish's place on the board after a fever bonus.
    virtual void RankScoreChanged(int /*rank*/, int /*members*/, int /*score*/) {}
    // The screen's ink overlay drawn or not.
    virtual void DrawInk(bool /*on*/) {}
    // The hero's ink went on or off: the screen's ink drawn, and under it no chat bubble shows.
    virtual void InkChanged(bool /*on*/) {}
    // Whether pick-up texts show; false without the match's screens.
    virtual bool ItemTipsShown() { return false; }
    // The bomb rain's tip on the target panel played or stopped.
    virtual void PlayBombRainTip(bool /*play*/) {}
    // An item's effect went off on a unit: the lessons that wait for one move on.
    virtual void ItemTriggered(int /*item*/) {}
    // The hero's items changed.
    virtual void ItemsChanged() {}
    // The skill bar shows the hero's items anew.
    virtual void SkillBarChanged() {}
    // The followed fish's level and the experience it needs for the next one.
    virtual void ShowLevelExp(int /*level*/, int /*exp*/) {}
    // The hero is in the match: the in-match screens lay themselves out for it.
    virtual void HeroEntered() {}
    // The pad's special-item key went down: the HUD uses the equipped special item.
    virtual void SpecialItemKeyPressed() {}
    // The player steers the hero this frame: the HUD's start countdown is over.
    virtual void HeroSteered() {}
    // The match's clock: the interval before the over-time began, the over-time began, the match began.
    virtual void OverTimeComing(int /*interval*/) {}
    virtual void OverTimeBegan() {}
    virtual void MatchBegan() {}
    // The slow motion after the end is over: the game-over banner shows; false without one.
    virtual bool ShowGameOverBanner() { return false; }
    // Back from the match: the match's menus and the overlay close every screen.
    virtual void CloseMatchMenus() {}
    // The lobby or its overlay holds the 3D rendering (a full screen is up); false without a lobby.
    virtual bool RenderHeld() { return false; }

    // The hero bumped a bigger fish it cannot eat yet.
    virtual void ShowCannotEat() {}
    virtual void ShowCombo(bool /*visible*/, int /*score*/) {}
    // The rescue hint over that team-mate, done to that fraction, or hidden.
    virtual void ShowRescueHint(bool /*show*/, GameUnit* /*unit*/, float /*fraction*/) {}
    virtual void ShowSpeedState(bool /*show*/, int /*state*/, int /*extra*/) {}
    // The speed-up's look on the HUD on or off.
    virtual void ShowSpeedUp(bool /*on*/) {}
    // The hero's speed-up began: its sound and its look.
    virtual void SpeedUpStarted() {}

    // ---- the lessons ----
    // The hero ate that fish: the running lessons move on.
    virtual void HeroAte(GameUnit* /*other*/) {}
    // A lesson holds the speed-up back until it teaches it; false without lessons.
    virtual bool SpeedUpHeld() { return false; }
    // Whether the lessons count that item as one thrown by hand.
    virtual bool IsManualHitItem(int /*itemType*/) { return false; }
    // While the match options are open a lesson only brings its overlay back (and true).
    virtual bool LessonWaitsForOptions() { return false; }
    // The lesson's arrow (direction 3: at the point on screen, else the edge it lies beyond).
    virtual void ShowLessonArrow(int /*direction*/, eng::core::vector2d<float> /*point*/,
                                 eng::core::vector2d<float> /*offset*/) {}
    // The lesson's hand animation at that point.
    virtual void ShowLessonAnim(int /*anim*/, eng::core::vector2d<float> /*point*/) {}

    // ---- the hero's controls ----
    // The name of the screen element that holds (released: held) that touch; null for none.
    virtual const char* TouchOwner(int /*touch*/, bool /*released*/) { return nullptr; }
    // The hint to move after idling, for that many ms more.
    virtual void ShowForceMoveTip(bool /*show*/, int /*ms*/) {}
    // The touch stick's pull pad at that point of the screen, or hidden.
    virtual void ShowPullPadAt(float /*x*/, float /*y*/) {}
    virtual void HidePullPad() {}

    // ---- the target tips ----
    // The story level's target; none without the target panel.
    virtual ui::LevelTarget StoryTarget() { return {}; }
    // The first slots' target tips hidden; false without the HUD.
    virtual bool HideTargetTips(int /*slots*/) { return false; }
    // A tip over that unit at that point of the movie.
    virtual void ShowTargetTip(int /*slot*/, bool /*visible*/, GameUnit* /*unit*/, eng::core::vector2d<float> /*at*/) {}
    // The unit a temper slot watches (none: null).
    virtual void ShowTemper(GameUnit* /*unit*/, int /*slot*/) {}

    // ---- the play ground's overlay, laid out again each frame ----
    // The bar over units in that slot (the small row or the first), over that unit at that point, or hidden.
    virtual void ShowUnitBar(int /*slot*/, bool /*visible*/, bool /*smallRow*/, GameUnit* /*unit*/,
                             eng::core::vector2d<float> /*at*/) {}
    // The home tower's health at that point.
    virtual void ShowTowerHp(uint64_t /*guid*/, eng::core::vector2d<float> /*at*/) {}
    // The target panel is there to show the bosses' health.
    virtual bool HasTargetPanel() { return false; }
    virtual void ShowBossHp(const GameUnit* /*unit*/) {}
    // The egg marks and the ghost mark hidden, to be asked for again.
    virtual void HideEggMarks() {}
    // The arrow to an egg off screen (blue or red), at that point and angle.
    virtual void ShowEggMark(bool /*blue*/, eng::core::vector2d<float> /*at*/, float /*angle*/) {}
    virtual void ShowGhostMark(eng::core::vector2d<float> /*at*/) {}
    // The eat and hand marks of that unit hidden.
    virtual void HideUnitMarks(uint64_t /*unitGuid*/) {}
    // The overlay is laid out: the players' names and the move line follow.
    virtual void OverlayPlaced() {}
    // The overlay's arrows and own indicator are drawn: the HUD shows and no lesson hides them.
    virtual bool OverlayIndicatorsShown() { return false; }

    // ---- the death box ----
    // The rebirth countdown of that many ms starts, unless the box already shows.
    virtual void StartRebirthCountDown(int /*ms*/) {}
    virtual void StopRebirthCountDown() {}
};
