#pragma once
// What the session tells the game-mode, team, task, achievement and leaderboard screens.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AchievementRecord;
struct GameInfo;
struct GameModeUserCount;
struct GameUserInfo;
struct Store;
struct TeamInfo;
struct TeamMemberInfo;
struct USER_RANK_SCORE_INFO;
struct _UserId;
class ObjAttrs;
class Player;
class RoomAttributes;
namespace vkrn {
class User;
}

class IProgressScreens {
public:
    virtual ~IProgressScreens() = default;

    // What the session asks. The defaults answer as when no screen exists.
    // The lobby's screens, the overlay's, the waiting room exist.
    virtual bool HasLobby() { return false; }
    virtual bool HasOverlay() { return false; }
    virtual bool HasWaitingRoom() { return false; }
    // The shown waiting room cannot take a team invitation now.
    virtual bool WaitingRoomRefusesInvitations() { return false; }
    // The mode screen starts the matching, no longer as opened from the waiting room; false
    // without the screen.
    virtual bool MatchingFromModeScreen() { return false; }
    // The newcomer tasks, not yet completed, that unlocking the mode completes.
    virtual std::vector<int> UncompletedModeUnlockTasks(int /*mode*/) { return {}; }
    // The flowers' name for a count, as the chat shows it.
    virtual std::string FlowersText(int /*count*/) { return {}; }

    // The entered mode, the modes' user counts and the players around a mode.
    virtual void ModeUserCountsChanged(const std::vector<GameModeUserCount>& /*counts*/) {}
    virtual void EnteredModeAttrsChanged(const ObjAttrs& /*attrs*/) {}
    virtual void ModeUsersChanged(const GameInfo& /*mode*/, const std::vector<GameUserInfo>& /*users*/,
                                  uint32_t /*first*/, uint32_t /*second*/) {}
    virtual void EnteredModeChanged(const GameInfo& /*mode*/) {}
    // A member's fish for the waiting room; taken (moved from) when kept.
    virtual void MemberFishLoaded(std::unique_ptr<Player>& /*fish*/) {}

    // Matching and the team.
    virtual void MatchingStarted() {}
    virtual void MatchingNotStarted() {}
    virtual void TeamMatching() {}
    virtual void TeamMatched(const std::vector<TeamInfo>& /*teams*/) {}
    virtual void MatchingFailed() {}
    virtual void MatchRoomNotCreated() {}
    virtual void TeamChanged(const TeamInfo& /*team*/) {}
    virtual void TeamLeft() {}
    virtual void KickedFromTeam() {}
    virtual void TeamMemberJoined(const TeamMemberInfo& /*member*/) {}
    virtual void TeamLeaderChanged(const vkrn::User& /*user*/) {}
    virtual void TeamMemberStatusChanged(const vkrn::User& /*user*/, uint8_t /*status*/) {}
    virtual void TeamMemberLeft(const vkrn::User& /*user*/, bool /*kicked*/) {}
    // A team invitation: the inviter's id and name, the mode, the invitation's description.
    virtual void ShowTeamInvitation(const std::string& /*inviter*/, const std::string& /*name*/,
                                    const std::string& /*mode*/, const std::string& /*description*/,
                                    bool /*contest*/, const RoomAttributes& /*attrs*/) {}
    virtual void TeamInvitationAccepted() {}
    // The changed mode is played from a room, not matched.
    virtual void RoomModeChosen() {}

    // The account's modes, their passports and challenge attempts.
    virtual void ModeListChanged() {}
    virtual void ModesSynchronised() {}
    virtual void ModePassportBought() {}
    virtual void ModeLocksChanged() {}
    virtual void ChallengeTimesBought() {}

    // Tasks and achievements.
    virtual void TasksChanged() {}
    virtual void AchievementShownInMatch(const _UserId& /*user*/, const AchievementRecord& /*row*/) {}
    virtual void AchievementUnlocked(uint32_t /*id*/, AchievementRecord& /*row*/, std::vector<Store>& /*rewards*/) {}
    virtual void OnlineRewardsUnlocked() {}
    virtual void AchievementReceived() {}
    virtual void AchievementRewardTaken() {}

    // Leaderboards and ranks.
    virtual void RankTablesCleared() {}
    virtual void WeekTrophiesRead(const std::vector<uint32_t>& /*ids*/, bool /*shown*/) {}
    virtual void LeaderboardListChanged() {}
    virtual void RankPageFailed(uint32_t /*board*/, uint32_t /*period*/, uint32_t /*count*/, uint32_t /*first*/) {}
    virtual void RankPageReceived(uint32_t /*board*/, uint32_t /*period*/, uint32_t /*count*/, uint32_t /*first*/,
                                  const std::vector<USER_RANK_SCORE_INFO>& /*records*/) {}
    virtual void TrophyRankReceived(uint32_t /*board*/, uint32_t /*scoreType*/,
                                    const std::vector<USER_RANK_SCORE_INFO>& /*records*/) {}
    virtual void FriendRanksReceived(uint32_t /*board*/, const std::vector<USER_RANK_SCORE_INFO>& /*records*/) {}
    virtual void MyRankScoreChanged(uint32_t /*board*/, uint32_t /*score*/) {}
    virtual void ShowRankChange(const std::string& /*text*/) {}
    virtual void ShowFlowerEffect(const std::string& /*effect*/) {}
};
