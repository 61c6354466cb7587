#pragma once
// The lobby's word on the players around a mode: the entered mode's users, every mode's user
// count, our team and the teams matchmaking put into our match. Writers set a change flag, the
// screens that poll it clear it. Game thread only.
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"

#include <cstdint>
#include <vector>

namespace vkrn {
class User;
}

// A 64-bit id read from a tagged value by its type; unknown types give 0.
uint64_t ObjAttrValueToU64(const ObjAttrValue& value);

class DataFromServer : public Singleton<DataFromServer> {
public:
    // Attribute of a member holding the id of the fish it plays with.
    static constexpr unsigned kFishAttr = 64;

    std::vector<GameUserInfo>& GetGameUsers() { return m_gameUsers; }
    const GameUserInfo* GetGameUserInfoByUid(const _UserId& id) const;
    bool GetGameUserChanged() const { return m_gameUsersChanged; }
    void SetGameUserChanged(bool changed) { m_gameUsersChanged = changed; }
    uint32_t FindGetGameModeHotLevel(const GameInfo& mode) const;
    uint32_t FindGetGameModeUserCount(const GameInfo& mode, bool contest) const;
    bool IsCurUserTeamLeader() const;
    bool IsEnemyTeam(const TeamInfo& team) const;
    bool IsInCurTeam(const _UserId& id) const;

    void FillNewGameUsers(const GameInfo& mode, const std::vector<GameUserInfo>& users, uint32_t first,
                          uint32_t second);
    void SetModeCounts(const std::vector<GameModeUserCount>& counts);
    void UpdateCurUserAttrs(const ObjAttrs& attrs);
    void UpdateOurTeamInfo(const TeamInfo& team);
    void AddTeamMember(const TeamMemberInfo& member);
    void RemoveTeamMember(const vkrn::User& user);
    void RemovePlayerFromMatchResult(const _UserId& id);
    void ChangeTeamLeader(const vkrn::User& user);
    void ChangeTeamMemberStatus(const vkrn::User& user, uint8_t status);
    void SetCurPlayerStatus(int status);
    void UpdateMatchTeams(const std::vector<TeamInfo>& teams);
    void InitTeamWithCurUser();
    void ClearMatchTeams();
    void ClearTeamsForReturnRoom();
    void ClearAllTeams();
    void UpdateTeamsToShow();

    // The entered mode.
    GameInfo m_curGame;
    std::vector<GameUserInfo> m_gameUsers;
    bool m_gameUsersChanged = false;
    uint32_t m_secondCount = 0;
    uint32_t m_firstCount = 0;
    bool m_modeCountsChanged = false;
    std::vector<GameModeUserCount> m_modeCounts;
    TeamInfo m_ourTeam;
    bool m_ourTeamChanged = false;
    bool m_matchTeamsChanged = false;
    std::vector<TeamInfo> m_matchTeams;
    std::vector<TeamInfo> m_teamsToShow;
    bool m_teamsToShowChanged = false;

private:
    void MergeOurTeam(const TeamInfo& team);
    TeamMemberInfo* FindMember(const _UserId& id);
};
