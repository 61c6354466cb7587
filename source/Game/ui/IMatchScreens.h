#pragma once
// What the session tells the room, match, HUD and result screens.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Item;
namespace vkrn {
class User;
}

class IMatchScreens {
public:
    virtual ~IMatchScreens() = default;

    // ---- which menus are up ----
    // The lobby's screen manager exists.
    virtual bool LobbyMenuExists() { return false; }
    // The match's screen manager exists.
    virtual bool MatchMenuExists() { return false; }

    // ---- the room ----
    // The friend lists of the overlay and the lobby show the room's members again.
    virtual void FriendListsChanged() {}
    // The lobby's waiting room shows its members again.
    virtual void WaitingRoomChanged() {}
    // The match began while the lobby's waiting room is up; refresh: its members too.
    virtual void WaitingRoomMatchStarted(bool /*refresh*/) {}
    virtual void RoomMemberJoined(const vkrn::User& /*user*/) {}
    virtual void RoomMemberLeft(const vkrn::User& /*user*/) {}
    // The player an observer follows left: its death screen goes away.
    virtual void FollowedPlayerLeft() {}

    // ---- kicks and errors ----
    // The player was kicked (otherDevice: by a login elsewhere); false when no menu took the
    // notice, which then waits for the lobby and the caller logs out.
    virtual bool PlayerKicked(bool /*otherDevice*/) { return false; }
    // A server error's text on the match's screens.
    virtual void ErrorReported(const char* /*text*/) {}

    // ---- device settings the lobby keeps ----
    // Stores and saves that setting.
    virtual void KeepDeviceSetting(const char* /*key*/, const char* /*value*/) {}
    // Copies the setting into out (at most size - 1 bytes); false without one.
    virtual bool DeviceSetting(const char* /*key*/, char* /*out*/, std::size_t /*size*/) { return false; }

    // ---- the match clock and its end ----
    // Whether the HUD may show the match timer.
    virtual void MatchTimerAllowed(bool /*allowed*/) {}
    virtual void MatchTimerStarted() {}
    // The count-down to the match's end on the death screen, from that time; stopped.
    virtual void EndCountDownStarted(int /*time*/) {}
    virtual void EndCountDownStopped() {}

    // ---- scores, coins and levels ----
    virtual void CoinsChanged(int /*coins*/) {}
    virtual void ComboScoreChanged(int /*combo*/) {}
    virtual void RankScoreChanged(int /*rank*/, int /*members*/, int /*value*/) {}
    virtual void ScoreBoardChanged() {}
    // A team mate's help tip: down (needs help) or rescued.
    virtual void HelpTipChanged(uint64_t /*guid*/, bool /*down*/) {}
    // The focus player's experience inside its level.
    virtual void ExpInLevelChanged(int /*inLevel*/, int /*forLevel*/) {}

    // ---- the modes' running information ----
    // Each player's dodge-ball rate: (player's GUID, rate).
    virtual void DodgeBallRatesChanged(std::vector<std::pair<uint64_t, int32_t>> /*rates*/) {}
    virtual void DodgeBallRoundChanged(int /*round*/) {}
    virtual void ThunderStrikeTimeChanged(int /*time*/) {}
    virtual void TowerRoundChanged(int /*value1*/, int /*value2*/, int /*level*/) {}
    // The tower's pause screen exists (the match's menus are up).
    virtual bool TowerPauseScreenExists() { return false; }
    // A tower wave starts with those enemy creatures (prototype id to count).
    virtual void TowerWaveStarting(bool /*firstRound*/, std::map<int, int>& /*enemies*/) {}
    // A tower wave ended with that many stars; nothing while the pause screen is up.
    virtual void TowerWaveEnded(int /*round*/, int /*stars*/) {}
    virtual void KeyUnitsChanged(std::vector<uint32_t> /*ids*/) {}
    // The level's target value of that type.
    virtual void LevelTargetChanged(int /*value*/, int /*type*/) {}

    // ---- tutorials ----
    // The step of the tutorial running, when it is of that type; false otherwise.
    virtual bool TutorialStep(int /*type*/, int& /*step*/) { return false; }
    virtual void TutorialStepSet(int /*step*/) {}
    virtual void TutorialStepDone() {}
    // A tutorial is on screen.
    virtual bool TutorialShown() { return false; }

    // ---- items, spells and loot ----
    virtual void BombRainTipShown() {}
    // A spell packet for the skill button; false without one.
    virtual bool SkillButtonAfterAttack(uint32_t /*spell*/) { return false; }
    virtual void LootListed(Item* const* /*items*/, const uint32_t* /*counts*/, unsigned /*count*/,
                            uint64_t /*source*/, uint32_t /*money*/) {}
    virtual void LootItemRemoved(int /*index*/, uint64_t /*item*/) {}
    virtual void ItemCountsChanged() {}

    // ---- sounds ----
    // The UI sound of that index.
    virtual void PlayUiSound(int /*index*/) {}
    // The sound of an item put on (equip) or taken off.
    virtual void PlayEquipSound(Item* /*item*/, bool /*equip*/) {}

    // ---- results ----
    // The contest list the account was sent.
    virtual void ContestsChanged() {}
};
