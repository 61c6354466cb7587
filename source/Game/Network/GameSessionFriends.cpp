// Friends and invitations from the platform: friend changes and online notices, invitations to
// play and their answers, likes given in a match and new followers.
#include "Game/Network/CGameSession.h"
#include "Game/Network/FriendLists.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "vkrn_client/User.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// All chat lines written below go to this one channel; the line type, 200 for notices and 101 for
// invitations, is what tells them apart.
constexpr int kFriendLineChannel = 8;
constexpr int kFriendSystemType = 200;
constexpr int kFriendInvitationType = 101;
constexpr unsigned kFriendNewcomerTask = 619;

// A null name becomes an empty string before the markup is stripped, so the handlers below can
// pass platform names on unchecked.
std::string FriendName(const char* name)
{
    return StripMarkupBytes(name ? name : "");
}

// The add-friend refusals that are told, and their UI texts; 0 for one shown silently.
int FriendAddRefusalText(int result)
{
    // Zero doubles as "no text": OnAddFriendRet tests the returned id and opens no box for it.
    // Results 2 and 259, for example, both end in text 544.
    switch (result) {
    case 2: case 259: return 544;
    case 13: case 8467: return 545;
    case 257: return 547;
    case 261: return 548;
    default: return 0;
    }
}

// The refusal of the current user's own invitation.
int FriendInviteRefusalText(int result)
{
    // Unlike the add-friend texts, an unlisted code still gets a general text, so a notice is
    // shown for it. Results 15 and 16 do not get here, because OwnInviteAnswered handles them as
    // version mismatches first.
    switch (result) {
    case 13: return 1414;
    case 22: return 1410;
    case 32: return 1415;
    case 40: return 1578;
    default: return 1476;
    }
}

// An answer the current user gave that the server refused.
int FriendReplyRefusalText(int result)
{
    // Close to FriendInviteRefusalText but not interchangeable with it: 13 and 32 share their
    // texts, 40 gives 1579 here and 1578 there, and 22 falls to the default.
    switch (result) {
    case 13: return 1414;
    case 40: return 1579;
    case 32: return 1415;
    default: return 1477;
    }
}

// The mode name of an invitation's extra text ("mode" or "mode,count"): every record of the mode
// names it, and the first one for that count ends the scan.
std::string FriendInviteModeName(const char* extra, int& modeId)
{
    const char* text = extra ? extra : "";
    // The number parse stops at the comma, so "21,8" gives mode 21 and count 8. A plain "21" gives
    // mode 21 and count -1 for "no count", and a null or non-numeric text gives mode 0.
    modeId = std::atoi(text);
    const char* comma = std::strchr(text, ',');
    const int count = comma ? std::atoi(comma + 1) : -1;
    std::string name;
    Game* game = Game::getInstance();
    if (!game)
        return name;
    for (const _st_game_mode_data& mode : game->GetGameModeInfo()) {
        if (int(mode.modeId) != modeId)
            continue;
        // The name is overwritten by each matching record, so when no record has the wanted count
        // the last one of the mode decides. An unknown mode leaves it empty.
        name = MenuText(mode.nameKey.c_str());
        if (mode.maxUsers == count)
            break;
    }
    return name;
}

} // namespace

_UserId CGameSession::CurUserId() const
{
    // Without a game or a current user the result is a default-constructed id, not an error;
    // callers that compare ids have to expect it.
    Game* game = Game::getInstance();
    return game && game->GetCurUser() ? game->GetCurUser()->m_userId : _UserId();
}

std::string CGameSession::CurUserName() const
{
    // Building a std::string from a null pointer is undefined, hence the check.
    const char* name = m_client.GetCurUserName();
    return name ? name : "";
}

void CGameSession::OnAddFriendRet(int result, const vkrn::User& other, bool flag)
{
    const std::string name = FriendName(other.GetName());
    if (result == 0) {
        // The chat line takes this text unfilled, with the friend's name as its own argument; the
        // notice takes the same text with the name filled in.
        const std::string raw = MenuText(flag ? 523 : 521);
        if (ui::Social().OverlayExists()) {
            sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, CurUserId(), CurUserName(), other.m_userId,
                                name, raw);
            sessionui::ShowNotice(FillText(raw.c_str(), {name}));
            m_client.RequestRecommendedFriends(10);
        }
        // This stands outside the overlay check, so the newcomer task is reported even when
        // neither line nor notice could be shown. It needs the flag to be false and the task to be
        // still open.
        if (!flag && ui::Social().NewcomerTaskOpen(int(kFriendNewcomerTask)))
            SendCompleteNewbieQuest(CurUserId(), kFriendNewcomerTask);
    } else if (const int text = FriendAddRefusalText(result)) {
        sessionui::ShowBoxForm(10, MenuText(text), 3);
    }
    // Runs after a refusal as well, so the lists are brought up to date whatever the result was.
    RefreshFriendLists();
}

void CGameSession::OnDelFriendRet(int result, const _UserId& removed, const char* name, bool)
{
    // A failed removal writes nothing, yet the lists are still refreshed below.
    if (result == 0)
        sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, CurUserId(), CurUserName(), removed,
                            FriendName(name), MenuText(522));
    RefreshFriendLists();
}

void CGameSession::FriendPresenceLine(const _UserId& user, const char* name, int text)
{
    // The local setting silences only the chat line. The refresh has to stay outside the
    // condition, or players who turned the tips off would keep stale lists.
    if (ui::Social().LocalSettingOn("open_friend_onoffline_tip"))
        sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, CurUserId(), CurUserName(), user, FriendName(name),
                            MenuText(text));
    RefreshFriendLists();
}

void CGameSession::OnFriendOnline(const _UserId& user, const char* name)
{
    FriendPresenceLine(user, name, 536);
}

void CGameSession::OnFriendOffline(const _UserId& user, const char* name)
{
    FriendPresenceLine(user, name, 537);
}

void CGameSession::OnInvite(int result, const _UserId& inviter, const char* inviterName, uint32_t,
                            const _UserId& invited, const char* invitedName, const RoomProperty& room,
                            const char* extra, INVITE_TYPE type)
{
    Game* game = Game::getInstance();
    // One notice serves both sides of an invitation: when the inviter is the current user it is
    // the answer to their own request. The game is checked here because OwnInviteAnswered uses it
    // without a check of its own.
    if (game && inviter == CurUserId()) {
        OwnInviteAnswered(result, inviter, inviterName, invited, invitedName, room, extra, type);
        return;
    }
    // Blacklisted inviters are dropped before a message is built, so neither a chat line, a tip
    // nor a dialog appears for them.
    if (m_client.IsInBlackList(inviter))
        return;
    int modeId = 0;
    // The mode name and id matter to types 0 and 1 only; types 2 and 3 use the extra text itself
    // as the message.
    const std::string mode = FriendInviteModeName(extra, modeId);
    const std::string invitation = FillText(MenuText(513), {mode});
    MsgInfo msg;
    msg.type = kFriendInvitationType;
    msg.channel = kFriendLineChannel;
    msg.inviteType = int(type);
    msg.sender = inviter;
    msg.senderName = FriendName(inviterName);
    msg.receiver = CurUserId();
    msg.receiverName = CurUserName();
    switch (int(type)) {
    // For these types the extra text is shown to the player, so it goes through
    // SanitizePlayerText, and the room id travels with the line.
    case 2: case 3:
        msg.roomId = room.m_roomId;
        msg.text = SanitizePlayerText(extra ? extra : "");
        ui::Common().ChatLine(msg);
        return;
    case 0:
        // This type carries the mode id instead of a room id.
        msg.text = invitation;
        msg.gameModeId = uint32_t(modeId);
        ui::Common().ChatLine(msg);
        return;
    case 1: break;
    default: return;
    }
    ISocialScreens& screens = ui::Social();
    // Only type 1 gets this far. It opens a dialog instead of writing a chat line, so it also has
    // to pass the refusal setting, the in-game check and the overlay check.
    if (screens.InvitationsRefused())
        return;
    if (IsCurUserInGame() || !screens.OverlayExists())
        return;
    ui::Common().ShowTopTip(msg.senderName + invitation, ui::kTipInvited);
    // Only the last four digits of the room id are shown, without leading zeros: 1234567 gives
    // "4567" and 120042 gives "42".
    screens.ShowInvitation(
        {inviter.c_str(), msg.senderName, mode, std::to_string(room.m_roomId % 10000), MenuText(1321)}, room.m_attrs);
}

// Precondition: the game instance exists, which OnInvite has checked. Success is echoed as a chat
// line from the inviter to the invited player; a failure gives a notice or the version message.
void CGameSession::OwnInviteAnswered(int result, const _UserId& inviter, const char* inviterName,
                                     const _UserId& invited, const char* invitedName, const RoomProperty& room,
                                     const char* extra, INVITE_TYPE type)
{
    Game* game = Game::getInstance();
    if (result == 0) {
        MsgInfo msg;
        msg.type = kFriendInvitationType;
        msg.channel = kFriendLineChannel;
        msg.inviteType = int(type);
        msg.roomId = room.m_roomId;
        msg.sender = inviter;
        msg.senderName = FriendName(inviterName);
        msg.receiver = invited;
        msg.receiverName = FriendName(invitedName);
        msg.text = type == 2 || type == 3 ? SanitizePlayerText(extra ? extra : "") : MenuText(518);
        ui::Common().ChatLine(msg);
        return;
    }
    // The invite time is reset when sending is refused and, in OnInviteReply, when the player
    // accepts. A sent invitation and a declined one both leave it alone.
    game->ResetInviteTime(invited);
    // Both codes are version mismatches, and the first argument tells them apart: 15 passes true,
    // 16 passes false.
    if (result == 15 || result == 16)
        game->VersionNotMatch(result == 15, false);
    else
        sessionui::ShowNotice(MenuText(FriendInviteRefusalText(result)));
}

void CGameSession::OnInviteReply(int result, const _UserId& answering, const char* answeringName,
                                 const _UserId& inviter, const char* inviterName, uint32_t, bool accepted)
{
    Game* game = Game::getInstance();
    // Done before the two sides part, so an acceptance resets the time whether the current user
    // sent the invitation or answered it.
    if (accepted && game)
        game->ResetInviteTime(answering);
    // The inviter only gets a line saying accepted or declined. Everything after this return
    // concerns the current user's own answer.
    if (inviter == CurUserId()) {
        sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, inviter, FriendName(inviterName), answering,
                            FriendName(answeringName), MenuText(accepted ? 520 : 519));
        return;
    }
    if (result != 0) {
        // A refused answer must not leave the acceptance flag set, so it is cleared before the
        // notice.
        g_bAcceptInvite = false;
        sessionui::ShowNotice(MenuText(FriendReplyRefusalText(result)));
        return;
    }
    // The match state is cleared for a declined invitation too; only the steps after the chat line
    // need an acceptance.
    if (game)
        game->SetMatchState(false);
    const std::string text =
        FillText(MenuText(535), {MenuText(accepted ? 893 : 894)}, 1023);
    sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, answering, FriendName(answeringName), inviter,
                        FriendName(inviterName), text);
    if (!accepted)
        return;
    // The invitation box is reset before the game goes back to its start.
    sessionui::ResetInviteBox();
    if (game)
        game->BackToGameStart(false);
}

void CGameSession::OnAddFollowerNotify(const FriendInfo_V3& follower, bool flag)
{
    if (flag || !ui::Social().OverlayExists())
        return;
    const _UserId& id = follower.m_user.m_userId;
    // An empty name is replaced by the default name for the id. Both branches end as a
    // std::string, so nothing points into a temporary afterwards.
    const std::string name = follower.m_user.m_name.size() > 0 ? FriendName(follower.m_user.m_name.c_str())
                                                                 : vkrn::User::GetDefaultUserName(id).c_str();
    // The first id and name stay empty; only the follower is named in this line.
    sessionui::ChatLine(kFriendSystemType, kFriendLineChannel, _UserId(), "", id, name, MenuText(821));
}

void CGameSession::OnRecommendedFriends(const std::vector<UserInfo_V2>& users)
{
    ui::Social().RecommendedFriendsArrived(users);
}
