// The game-mode, team, task, achievement and leaderboard screens as the session's notifications reach them.
#include "Game/data/AchievementRecord.h"
#include "Game/data/ShopRows.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSendFlowers.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/NewModeTips.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/ui/IProgressScreens.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"
#include "vkrn_client/Leaderboard.h"
#include "vkrn_client/User.h"

namespace {

// Carries team, matchmaking, task, achievement and leaderboard notifications into shared data and
// then onto the screens. Team and mode changes are written to DataFromServer through this
// accessor, while ranking records go to CRankMgr. Where a method does both, it updates the data
// before the dialog, so that screens do not redraw from old records. The waiting room is driven by
// numbered states passed to EnterState, and several methods depend on whether it is shown.
// MenuProgressScreens returns the one shared object.
DataFromServer& ProgressData()
{
    return *DataFromServer::instance();
}

// Back in the room after a failed match.
void ProgressWaitingRoomBackToRoom()
{
    // A hidden or missing waiting room leaves the stored match teams untouched as well. When it is
    // shown, the teams go first so that state 1 does not begin with the failed match's teams.
    if (DlgWaiting* waiting = screens::WaitingRoom(); waiting && waiting->IsShow()) {
        ProgressData().ClearMatchTeams();
        waiting->EnterState(1);
    }
}

// The detail lists of the ranking screens that show one, each when shown.
void ProgressRefreshRankDetailBooks(bool homepage)
{
    if (auto* list = screens::ShownLobbyDlg<DlgRankList>(LGM::DLG_RANK_LIST))
        list->RefreshDetailBook();
    // The homepage flag leaves this one screen out: pages of a board pass true, friend ranks pass
    // false. The other two screens refresh in both cases.
    if (auto* home = screens::ShownLobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE); home && homepage)
        home->RefreshDetailBook();
    if (auto* honours = screens::ShownLobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR))
        honours->RefreshDetailBook();
}

class MenuProgress final : public IProgressScreens {
public:
    bool HasLobby() override { return LGM::s_instance != nullptr; }
    bool HasOverlay() override { return CGM::s_instance != nullptr; }
    bool HasWaitingRoom() override { return screens::WaitingRoom() != nullptr; }

    bool WaitingRoomRefusesInvitations() override
    {
        DlgWaiting* waiting = screens::WaitingRoom();
        // Refuses only when the room is on screen and says it cannot accept. A missing or hidden
        // room gives false, so invitations are not held back by it.
        return waiting && waiting->IsShow() && !waiting->CanAcceptInvite();
    }

    bool MatchingFromModeScreen() override
    {
        auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
        if (!modes)
            return false;
        // Clears the mark on the dialog so the matching counts as started from the mode screen.
        // The false above tells the caller there was no dialog to mark.
        modes->m_fromWaitingRoom = false;
        return true;
    }

    // Collects the unfinished tasks tied to a mode, in table order. If two entries belong to the
    // mode and the second one's task is completed, the result holds just the first one's task. An
    // empty result means no task is tied to the mode, or that all of them are done.
    std::vector<int> UncompletedModeUnlockTasks(int mode) override
    {
        std::vector<int> tasks;
        // The two tables are read in parallel: entry i of one is the mode, entry i of the other
        // its task. Both need at least kUnlockModeTaskCount entries, kept in the same order.
        for (int i = 0; i < kUnlockModeTaskCount; ++i)
            if (g_unlockMode[i] == mode && !IsNewComerTaskCompleted(g_unlockModeTask[i]))
                tasks.push_back(g_unlockModeTask[i]);
        return tasks;
    }

    std::string FlowersText(int count) override { return DlgSendFlowers::GetFlowersText(count, false); }

    void ModeUserCountsChanged(const std::vector<GameModeUserCount>& counts) override
    {
        ProgressData().SetModeCounts(counts);
    }

    void EnteredModeAttrsChanged(const ObjAttrs& attrs) override { ProgressData().UpdateCurUserAttrs(attrs); }

    void ModeUsersChanged(const GameInfo& mode, const std::vector<GameUserInfo>& users, uint32_t first,
                          uint32_t second) override
    {
        ProgressData().FillNewGameUsers(mode, users, first, second);
    }

    // The team's mode is the one to leave now.
    void EnteredModeChanged(const GameInfo& mode) override { ProgressData().m_curGame = mode; }

    void MemberFishLoaded(std::unique_ptr<Player>& fish) override
    {
        // release() empties the caller's unique_ptr, although it was passed by reference, so from
        // here on the caller must neither use nor delete the fish through it.
        WaitingRoomViewModel::instance()->AddViewFish(fish.release(), true);
    }

    void MatchingStarted() override { ProgressData().SetCurPlayerStatus(1); }

    void MatchingNotStarted() override
    {
        // Does the same as ProgressWaitingRoomBackToRoom and then shows the room again. A hidden
        // room is not brought up by this.
        if (DlgWaiting* waiting = screens::WaitingRoom(); waiting && waiting->IsShow()) {
            ProgressData().ClearMatchTeams();
            waiting->EnterState(1);
            waiting->Show(true);
        }
    }

    void TeamMatching() override
    {
        DlgWaiting* waiting = screens::WaitingRoom();
        // Returning here also leaves the mode screen open, so the player is not left without
        // either screen.
        if (!waiting)
            return;
        // Unlike the failure paths, this does not require the room to be showing: it enters state
        // 2 and is then brought up.
        waiting->EnterState(2);
        waiting->Show(true);
        if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(38); modes && modes->IsShow())
            modes->Show(false);
    }

    void TeamMatched(const std::vector<TeamInfo>& teams) override
    {
        DlgWaiting* waiting = screens::WaitingRoom();
        // A match is accepted only by a shown room in state 1 or above. In state 0 the teams are
        // not even stored; in state 2, which TeamMatching sets, they are stored and the room moves
        // on to state 3.
        if (waiting && waiting->IsShow() && waiting->m_state >= 1) {
            // Stored before the state change, so that state 3 starts with the matched teams in
            // place.
            ProgressData().UpdateMatchTeams(teams);
            waiting->EnterState(3);
            waiting->Show(true);
        }
    }

    void MatchingFailed() override { ProgressWaitingRoomBackToRoom(); }

    void MatchRoomNotCreated() override
    {
        ProgressWaitingRoomBackToRoom();
        // The helper returns nothing, so the room is looked up and tested again before Show(true).
        // This extra call is the one difference from MatchingFailed.
        if (DlgWaiting* waiting = screens::WaitingRoom(); waiting && waiting->IsShow())
            waiting->Show(true);
    }

    void TeamChanged(const TeamInfo& team) override { ProgressData().UpdateOurTeamInfo(team); }
    void TeamLeft() override { ProgressData().ClearAllTeams(); }

    void KickedFromTeam() override
    {
        if (DlgWaiting* waiting = screens::WaitingRoom())
            waiting->BeKickedOutFromTeam();
    }

    void TeamMemberJoined(const TeamMemberInfo& member) override { ProgressData().AddTeamMember(member); }
    void TeamLeaderChanged(const vkrn::User& user) override { ProgressData().ChangeTeamLeader(user); }

    void TeamMemberStatusChanged(const vkrn::User& user, uint8_t status) override
    {
        ProgressData().ChangeTeamMemberStatus(user, status);
    }

    void TeamMemberLeft(const vkrn::User& user, bool kicked) override
    {
        ProgressData().RemoveTeamMember(user);
        // Someone who left by choice is also taken out of the match result; a kicked member is
        // removed from the team only. The two calls take different keys, the whole user and just
        // its id.
        if (!kicked)
            ProgressData().RemovePlayerFromMatchResult(user.m_userId);
    }

    void ShowTeamInvitation(const std::string& inviter, const std::string& name, const std::string& mode,
                            const std::string& description, bool contest, const RoomAttributes& attrs) override
    {
        // The four strings travel as one list, so their order is part of the contract: inviter,
        // name, mode, description.
        if (auto* box = screens::OverlayDlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG))
            box->SetInviteMsg(1, {inviter, name, mode, description}, contest, attrs);
    }

    void TeamInvitationAccepted() override
    {
        if (LGM* lgm = LGM::s_instance.get()) {
            // The room enters state 1 before the lobby switches dialogs. The switch happens even
            // if no waiting room was found, but without a lobby neither step runs.
            if (DlgWaiting* waiting = screens::WaitingRoom())
                waiting->EnterState(1);
            lgm->SetCurDlg(29, true);
        }
    }

    void RoomModeChosen() override
    {
        auto* modes = screens::LobbyDlg<DlgNewGameMode>(38);
        if (modes)
            modes->Show(false);
        if (DlgWaiting* waiting = screens::WaitingRoom()) {
            // Hands over the mode screen as the previous dialog, which is null when that screen
            // does not exist. It is set before the room is shown.
            waiting->SetLastDlg(modes);
            waiting->EnterState(1);
            waiting->Show(true);
        }
    }

    void ModeListChanged() override
    {
        if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            modes->_InitGameModeSum();
    }

    void ModesSynchronised() override { InitNewModeTipConfig(); }

    void ModePassportBought() override
    {
        // Refreshes the mode screen even while hidden, whereas ChallengeTimesBought below skips a
        // hidden one.
        if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            modes->RefreshGameMode();
    }

    void ModeLocksChanged() override
    {
        if (auto* hall = screens::ShownLobbyDlg<DlgHall>(LGM::DLG_HALL))
            hall->RefreshModeLock();
    }

    void ChallengeTimesBought() override
    {
        if (auto* modes = screens::ShownLobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            modes->RefreshGameMode();
    }

    // The task screen rebuilds from the new lists when it is shown; a level reached may complete a task.
    void TasksChanged() override
    {
        if (auto* tasks = screens::ShownLobbyDlg<DlgTask>(LGM::DLG_TASK))
            tasks->DisplayDlgTask();
        // Runs whether or not the task screen is shown, because the check concerns the user's
        // tasks and not the display.
        CheckCurUserLevelTask();
    }

    void AchievementShownInMatch(const _UserId& user, const AchievementRecord& row) override
    {
        if (IGM* igm = IGM::s_instance.get())
            if (auto* hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)))
                hud->DisplayAchieveInfo(user, row);
    }

    void AchievementUnlocked(uint32_t id, AchievementRecord& row, std::vector<Store>& rewards) override
    {
        auto* popup = screens::OverlayDlg<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT);
        // Rows that IsGetAvatarTask recognises get no popup. The test sits behind the null check,
        // so it is skipped when there is no popup to show.
        if (popup && !IsGetAvatarTask(&row))
            popup->AchieveAchievement(id, &row, rewards, false, false);
    }

    // An unlock redraws the rewards centre's online page while it or the home screen is shown, and
    // the home screen's marker with it.
    void OnlineRewardsUnlocked() override
    {
        auto* centre = screens::OverlayDlg<DlgReward>(CGM::DLG_REWARD);
        // The centre must exist, but either it or the home screen being shown is enough. With the
        // centre hidden and home shown, both are redrawn; with both hidden, nothing is.
        if (!centre || !(centre->IsShow() || screens::ShownHome()))
            return;
        centre->ShowRewardOnline();
        // Uses Home rather than ShownHome, so the marker is refreshed even when only the centre is
        // on screen.
        if (auto* aquarium = screens::Home())
            aquarium->RefreshOnlineRewardInfo();
    }

    void AchievementReceived() override
    {
        // Comes before the home screen's refresh, so the task state drawn there already reflects
        // the check.
        CheckCurUserLevelTask();
        if (auto* aquarium = screens::ShownHome())
            aquarium->RefreshTaskState();
    }

    // A taken reward redraws only what is shown.
    void AchievementRewardTaken() override
    {
        auto* centre = screens::OverlayDlg<DlgReward>(CGM::DLG_REWARD);
        // A hidden centre skips only its own redraw; the home screen below is judged separately,
        // unlike in OnlineRewardsUnlocked, where a missing centre ends the method.
        if (centre && centre->IsShow())
            centre->ShowRewardOnline();
        if (auto* aquarium = screens::ShownHome())
            aquarium->RefreshOnlineRewardInfo();
    }

    void RankTablesCleared() override
    {
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->ClearRankInfo();
    }

    void WeekTrophiesRead(const std::vector<uint32_t>& ids, bool shown) override
    {
        CRankMgr* ranks = CRankMgr::s_instance.get();
        if (!ranks)
            return;
        // Appends and does not remove duplicates: a list holding 4 that receives 4 and 9 ends as
        // 4, 4, 9. The flag below is overwritten instead, so the latest call decides it.
        ranks->m_weekTrophyIds.insert(ranks->m_weekTrophyIds.end(), ids.begin(), ids.end());
        ranks->m_bShowWeekTrophy = shown;
    }

    void LeaderboardListChanged() override
    {
        if (!LGM::s_instance)
            return;
        if (auto* list = screens::ShownLobbyDlg<DlgRankList>(LGM::DLG_RANK_LIST))
            list->RefreshRankListPage();
        if (auto* home = screens::ShownLobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE)) {
            // The index is prepared before the book is built; keep this order if more steps are
            // added.
            home->InitRankDataIdx();
            home->initRankBook();
        }
        if (auto* modes = screens::ShownLobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            modes->RefreshModeRankShow();
    }

    void RankPageFailed(uint32_t board, uint32_t period, uint32_t count, uint32_t first) override
    {
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->FailRankDetail(board, period, count, first);
    }

    void RankPageReceived(uint32_t board, uint32_t period, uint32_t count, uint32_t first,
                          const std::vector<USER_RANK_SCORE_INFO>& records) override
    {
        // The page is stored before the lists are refreshed, so they can draw it. The refresh also
        // runs when there is no rank manager.
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->PushBackRankDetail(board, period, count, first, records);
        ProgressRefreshRankDetailBooks(true);
    }

    void TrophyRankReceived(uint32_t board, uint32_t scoreType,
                            const std::vector<USER_RANK_SCORE_INFO>& records) override
    {
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->RefreshTrophyRank(board, scoreType, records);
    }

    void FriendRanksReceived(uint32_t board, const std::vector<USER_RANK_SCORE_INFO>& records) override
    {
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->PushbackFriendRank(board, records);
        // Passing false keeps the ranking homepage out of this refresh, since friend ranks concern
        // only the other detail lists.
        ProgressRefreshRankDetailBooks(false);
    }

    void MyRankScoreChanged(uint32_t board, uint32_t score) override
    {
        if (auto* profile = screens::LobbyDlg<DlgMyInformation>(LGM::DLG_MY_INFORMATION))
            profile->RefreshMyInfoVal(board, score);
    }

    void ShowRankChange(const std::string& text) override
    {
        if (auto* popup = screens::OverlayDlg<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT))
            popup->AchieveMsgAchievement(text.c_str());
    }

    void ShowFlowerEffect(const std::string& effect) override
    {
        auto* panel = screens::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
        // The effect is played only on a visible chat panel; one that arrives while the panel is
        // closed is not kept for later.
        if (panel && panel->IsShow())
            panel->ShowChatEffect(effect.c_str(), 0);
    }
};

} // namespace

IProgressScreens* MenuProgressScreens()
{
    // One object serves the whole program, built on the first call. It has no data members, so
    // callers share no hidden state through it.
    static MenuProgress screens;
    return &screens;
}
