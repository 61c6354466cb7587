// Game modes, teams and matching: what the platform client reports, forwarded to the lobby's
// data holder and shown as notices and chat lines.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "vkrn_client/User.h"

#include <memory>

// Turns the platform client's callbacks on game modes, matchmaking and teams into calls on
// ui::Progress(), notices and chat lines, and keeps Game's match state in step. A zero result
// generally passes the payload on to the screens, while another code generally picks a notice
// text. Some callbacks drive further steps: a created match room is joined at once, and a
// confirmed mode change can start matching. Game::getInstance() may be null, so handlers test it
// before use. The number of days here is filled into the notice for matching result 38.
int g_days_judge_guild_member = 7;

using namespace sessionui;

namespace {

// The UI text of a result from a table of (result, text); the last row is every other result.
struct ResultText {
    // Compared with the incoming code in every row but the last, whose value is a mere
    // placeholder.
    int result;
    int text;
};
template <size_t N>
int TextFor(int result, const ResultText (&rows)[N])
{
    // The loop stops one row short, so the 0 in a closing row is never compared and does not stand
    // for success. With the table in OnTeamMatchResult, 33 finds text 1418, while 7 matches
    // nothing and falls to the last row's 1420.
    for (size_t i = 0; i + 1 < N; ++i)
        if (rows[i].result == result)
            return rows[i].text;
    return rows[N - 1].text;
}

// A team invitation's description line, by the kind of game in attribute 10.
std::string TeamInviteDescription(const RoomAttributes& attrs)
{
    // Kinds outside 1 to 6 give an empty description, and the invitation is still shown with it.
    switch (RoomIntAttr(attrs, 10)) {
    case 1: return MenuText(1321);
    case 2: return MenuText(1322);
    case 3: return MenuText(1323);
    case 4: {
        // Kind 4 puts the number from attribute 11 into its text. Without that attribute the line
        // stays empty, so that no meaningless number is displayed.
        bool hasValue = false;
        const int value = RoomIntAttr(attrs, 11, &hasValue);
        if (!hasValue)
            return "";
        // FillText is bounded by the buffer's size, and the return copies the characters into a
        // std::string before this array goes out of scope.
        char line[128];
        FillText(line, sizeof line, MenuText(1324), {value});
        return line;
    }
    case 5: return MenuText(1325);
    case 6: return MenuText(1326);
    default: return "";
    }
}

} // namespace

void CGameSession::OnQueryGameModeUserCountRet(int result, const std::vector<GameModeUserCount>& counts)
{
    // A failed query leaves the counts already on the screens untouched.
    if (result != 0)
        return;
    ui::Progress().ModeUserCountsChanged(counts);
}

void CGameSession::OnEnterGameModeRet(int result, const GameInfo& info, const ObjAttrs& attrs)
{
    // The minimum is taken from the reply before the result is looked at, so it is set on a failed
    // entry too; only the attributes depend on success.
    if (Game* game = Game::getInstance())
        game->SetGameModeUserNumMin(info.m_byte3);
    if (result == 0)
        ui::Progress().EnteredModeAttrsChanged(attrs);
}

void CGameSession::OnUpdateGameModeInfo(const GameInfo& mode, const std::vector<GameUserInfo>& users, uint32_t first,
                                        uint32_t second)
{
    ui::Progress().ModeUsersChanged(mode, users, first, second);
}

// Common failure path of OnQuickPlayRet and OnStartMatchingRet, which differ only in the log line.
// Result 38 names the day limit, 37 has its own text, and every other code gets 1420. The screens
// are told last, after the notice is up.
void CGameSession::OnMatchingStartFailed(int result, const char* logLine)
{
    LOG_E("%s", logLine);
    std::string text;
    if (result == 38)
        text = FillText(MenuText(1480), {g_days_judge_guild_member}, 255);
    else
        text = MenuText(result == 37 ? 1479 : 1420);
    ShowNotice(text);
    ui::Progress().MatchingNotStarted();
}

void CGameSession::OnQuickPlayRet(int result)
{
    if (result == 0)
        ui::Progress().MatchingStarted();
    else
        OnMatchingStartFailed(result, "OnQuickPlayRet: Some errors");
}

void CGameSession::OnStartMatchingRet(int result)
{
    if (result == 0)
        ui::Progress().MatchingStarted();
    else
        OnMatchingStartFailed(result, "OnStartMatchingRet: Some errors");
}

void CGameSession::OnTeamMatching(uint32_t value)
{
    // Without a waiting room the message is dropped whole, so the match state is not switched on
    // either.
    if (!ui::Progress().HasWaitingRoom())
        return;
    if (Game* game = Game::getInstance()) {
        // State and value are stored before the screen is told, so that whatever it reads from
        // Game is already current.
        game->SetMatchState(true);
        game->m_matchingValue = value;
    }
    ui::Progress().TeamMatching();
}

void CGameSession::OnTeamMatchResult(int result, const std::vector<TeamInfo>& teams)
{
    if (result == 0) {
        ui::Progress().TeamMatched(teams);
        return;
    }
    // Zero has returned above, so the final row only serves codes other than 6, 33 and 34.
    static const ResultText kTexts[] = {{6, 1417}, {33, 1418}, {34, 1419}, {0, 1420}};
    ShowNotice(MenuText(TextFor(result, kTexts)));
    ui::Progress().MatchingFailed();
}

void CGameSession::OnTeamCreateRoomResult(int result, const RoomProperty& room)
{
    if (result == 0) {
        // The room exists but the user is not in it yet; joining is a separate request made with
        // the id from the reply.
        JoinGamePlayRoom(room.m_roomId, false, false);
        return;
    }
    ui::Progress().MatchRoomNotCreated();
}

// The result is ignored: the screens treat the team as left even when the reply carries an error.
void CGameSession::OnLeaveTeamRet(int)
{
    ui::Progress().TeamLeft();
}

void CGameSession::OnTeamUpdate(const TeamInfo& team)
{
    ui::Progress().TeamChanged(team);
    // A team id of 0 means no team here, and such an update leaves the invite box as it is.
    if (team.m_teamId != 0)
        sessionui::ResetInviteBox();
}

void CGameSession::OnUserJoinTeam(const TeamMemberInfo& member)
{
    ui::Progress().TeamMemberJoined(member);
}

void CGameSession::OnTeamLeaderChanged(const vkrn::User& user)
{
    ui::Progress().TeamLeaderChanged(user);
}

void CGameSession::OnTeamMemberStatusChanged(const vkrn::User& user, TEAM_MEMBER_STATUS status)
{
    ui::Progress().TeamMemberStatusChanged(user, uint8_t(status));
}

void CGameSession::OnUserLeaveTeam(const vkrn::User& user, MEMBER_LEAVE_REASON reason)
{
    // The same callback reports the user's own departure and that of a teammate. The own case ends
    // the team on the screens and returns, so no chat line about oneself appears.
    const bool me = user.m_userId == m_client.GetCurUser().m_userId;
    if (me) {
        // The notice needs both lobby and overlay, but the two calls below run regardless, with
        // TeamLeft before KickedFromTeam.
        if (reason == MEMBER_LEAVE_KICKED && ui::Progress().HasLobby() && ui::Progress().HasOverlay())
            ShowNotice(MenuText(1339));
        ui::Progress().TeamLeft();
        if (reason == MEMBER_LEAVE_KICKED)
            ui::Progress().KickedFromTeam();
        return;
    }
    ShowChatLine(200, user.m_userId, user.GetName(), MenuText(reason == MEMBER_LEAVE_KICKED ? 1341 : 1423));
    ui::Progress().TeamMemberLeft(user, reason == MEMBER_LEAVE_KICKED);
}

void CGameSession::OnTeamInviteRet(int result, const vkrn::User& invitee)
{
    // Runs before the overlay check, so a failed invitation clears the invitee's invite time even
    // when there is nothing to show the error on.
    if (Game* game = Game::getInstance(); game && result != 0)
        game->ResetInviteTime(invitee.m_userId);
    if (!ui::Progress().HasOverlay())
        return;
    if (result == 0) {
        ShowChatLine(101, invitee.m_userId, invitee.GetName(), MenuText(656), true);
        return;
    }
    // These three codes bypass the table and go to VersionNotMatch, which gets true as its first
    // argument for 15 and false for 4 and 16.
    if (result == 4 || result == 15 || result == 16) {
        if (Game* game = Game::getInstance())
            game->VersionNotMatch(result == 15, false);
        return;
    }
    static const ResultText kTexts[] = {{13, 1414}, {20, 1411}, {22, 1410}, {32, 1415},
                                        {36, 1475}, {39, 1577}, {40, 1578}, {0, 1476}};
    ShowNotice(MenuText(TextFor(result, kTexts)));
}

void CGameSession::OnTeamInviteReply(const vkrn::User& user, bool accepted, TEAM_INVITE_REPLY_REASON)
{
    // Only an acceptance clears the invite time; after a refusal it stays as it was.
    if (Game* game = Game::getInstance(); game && accepted)
        game->ResetInviteTime(user.m_userId);
    if (!ui::Progress().HasOverlay())
        return;
    // Another user's answer has a ready text, 520 or 519. The current user's own answer is built
    // by filling 893 or 894 into text 535.
    if (user.m_userId != m_client.GetCurUser().m_userId)
        ShowChatLine(200, user.m_userId, user.GetName(), MenuText(accepted ? 520 : 519), true);
    else
        ShowChatLine(200, user.m_userId, user.GetName(),
                     FillText(MenuText(535), {MenuText(accepted ? 893 : 894)}), true);
}

void CGameSession::OnTeamInviteReplyRet(int result, const vkrn::User& inviter, bool accepted, const GameInfo& info)
{
    // When the reply itself failed, nothing below may run: the user has not joined, so the mode
    // and match state must stay as they are.
    if (result != 0) {
        static const ResultText kTexts[] = {{13, 1414}, {20, 1411}, {21, 1416}, {32, 1415},
                                            {36, 1475}, {40, 1579}, {0, 1477}};
        ShowNotice(MenuText(TextFor(result, kTexts)));
        return;
    }
    if (ui::Progress().HasOverlay()) {
        ShowChatLine(200, inviter.m_userId, inviter.GetName(),
                     FillText(MenuText(535), {MenuText(accepted ? 893 : 894)}));
        if (accepted)
            sessionui::ResetInviteBox();
    }
    // A refusal ends here, after its chat line; the rest moves the user into the inviter's mode.
    if (!accepted)
        return;
    // The inviter's mode and the match state are set before BackToGameStart, and the screens hear
    // of the acceptance last, so both steps find the new mode in place.
    if (Game* game = Game::getInstance()) {
        game->SetGameInfoEx(info, true);
        game->SetMatchState(true);
        game->BackToGameStart(false);
    }
    ui::Progress().TeamInvitationAccepted();
}

void CGameSession::OnTeamInvite(const _UserId& inviter, const char* inviterName, const GameInfo& info)
{
    // An invitation is dropped silently while the user is in a room, that is, while the room id is
    // not 0, or when there is no overlay.
    if (m_gameRoom.m_roomId || !ui::Progress().HasOverlay())
        return;
    if (ui::Progress().WaitingRoomRefusesInvitations())
        return;
    Game* game = Game::getInstance();
    const std::string mode = game ? game->GetGameModeName(info, false) : "";
    // A null name becomes an empty string first, since building a std::string from null is
    // undefined. The sanitized name serves both the tip and the invitation.
    const std::string name = SanitizePlayerText(inviterName ? inviterName : "");
    ui::Common().ShowTopTip((name + FillText(MenuText(513), {mode})).c_str(), ui::kTipInvited);
    const int kind = RoomIntAttr(info.m_attrs, 10);
    // The flag is true for kinds 4, 5 and 6 only. Kind 4 thus arrives with its numbered
    // description and true, kind 3 with text 1323 and false.
    ui::Progress().ShowTeamInvitation(inviter.c_str(), name, mode, TeamInviteDescription(info.m_attrs),
                                      kind >= 4 && kind <= 6, info.m_attrs);
}

void CGameSession::SendTeamInviteAnswer(const _UserId& inviter, bool accept)
{
    ObjAttrs attrs;
    // The character GUID travels as an unsigned 64-bit value under key 64, the same form
    // OnChangeGameModeRet uses when it starts matching.
    attrs[64] = ObjAttrValue::Make(ObjAttrValue::T_UINT64, static_cast<uint64_t>(m_characterGuid));
    m_client.SendTeamInviteReply(inviter, accept, TEAM_INVITE_REPLY_REASON(0), attrs);
}

void CGameSession::OnChangeGameModeRet(int result)
{
    Game* game = Game::getInstance();
    if (result != 0 || !ui::Progress().HasLobby() || !game)
        return;
    // A copy, so the calls below work on the same mode whatever SetGameInfoEx does to m_gameInfo.
    const GameInfo info = game->m_gameInfo;
    bool isInt = false;
    const int m = RoomIntAttr(info.m_attrs, 2, &isInt);
    const int k = info.m_kind;
    // Decides whether the mode goes through matching or through a room. A missing attribute 2
    // counts as matching. Modes 3, 6 and 22 do so only with kind 2: mode 3 with kind 2 goes on,
    // with kind 1 it ends in RoomModeChosen. Mode 40 falls in the gap between 38 and 42 and is a
    // room mode as well.
    const bool matching = !isInt || m <= 2 || m == 4 || m == 5 || m == 17 || m == 18 || m == 21 || m == 24 ||
                          m == 31 || (m >= 34 && m <= 38) || m > 41 || ((m == 3 || m == 6 || m == 22) && k == 2);
    if (!matching) {
        ui::Progress().RoomModeChosen();
        return;
    }
    // The mode change alone does not start matching; the screens must confirm that it was asked
    // for from the mode screen.
    if (!ui::Progress().MatchingFromModeScreen())
        return;
    ObjAttrs attrs;
    attrs[64] = ObjAttrValue::Make(ObjAttrValue::T_UINT64, static_cast<uint64_t>(m_characterGuid));
    game->SetGameInfoEx(info, true);
    m_client.StartMatching(info, attrs);
}

void CGameSession::OnGameModeChanged(const GameInfo& info)
{
    if (Game* game = Game::getInstance())
        game->SetGameInfoEx(info, true);
    ui::Progress().EnteredModeChanged(info);
}

void CGameSession::OnUpdateCharacterData(const _UserId&, const ObjAttrs&, IStreamBuffer& data)
{
    // The GUID leads the data and must be read first, because LoadFromCharacterListPacket goes on
    // from the buffer's current position.
    uint64_t guid = 0;
    data >> guid;
    auto player = std::make_unique<Player>(0x480A);
    player->m_guid = guid;
    player->LoadFromCharacterListPacket(data);
    player->SetPlayGround(nullptr);
    player->Init();
    // A unique_ptr cannot be copied, so the callee works on this very pointer; unless it moves the
    // player out, the player is destroyed when this method returns.
    ui::Progress().MemberFishLoaded(player);
}

void CGameSession::OnExistsUnfinishedGame(int result, const GameInfo& info, const std::vector<TeamInfo>& teams,
                                          const RoomProperty& room)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    // Result 0 means that a game is waiting. Any other code clears the flag and opens the pending
    // lobby page instead.
    game->m_bHasUnfinishedGame = result == 0;
    if (result != 0) {
        game->OpenPendingLobbyPage();
        return;
    }
    // Stored before the question is asked, and also kept for the case where asking has to wait.
    game->SetUnfinishedGameInfo(info, teams, room);
    // Before the account's modes arrive the question waits for them.
    if (!game->m_vecGameModes.empty())
        game->AskToResumeUnfinishedGame();
}
