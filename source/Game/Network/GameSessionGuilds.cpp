// Guild answers and notices from the platform: the guild dialogs' pages, the notices of every
// operation done in the current user's guild, invitations, new members and guild creation.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Channel 12 takes lines about members, 6 takes what members write in the guild chat, and 8 takes
// invitations and the answers to them.
constexpr int kGuildNoticeChannel = 12;
constexpr int kGuildChatChannel = 6;
constexpr int kGuildAnswerChannel = 8;
constexpr int kGuildMemberLineType = 0;
constexpr int kGuildAnswerLineType = 200;
constexpr int kGuildInviteLineType = 101;
// Only the guild detail and guild creation answers end a wait by its own id; the other answers
// here that end waits end all of them.
constexpr int kGuildDetailWait = 39181;
constexpr int kGuildCreateWait = 39169;
constexpr int kGuildChineseLanguage = 8;
constexpr size_t kGuildLineBytes = 511;
constexpr size_t kGuildTipBytes = 1023;

// The guild notices' operations.
enum GuildOp : int {
    // OnGuildNotify casts the platform's GUILD_OPERATE_TYPE to int and compares it with these, so
    // the numbers have to stay equal to that type's values.
    kGuildOpApprove = 1,
    kGuildOpApply = 2,
    kGuildOpRefuse = 3,
    kGuildOpKick = 4,
    kGuildOpQuit = 5,
    kGuildOpPromote = 6,
    kGuildOpDemote = 7,
    kGuildOpChat = 8,
    kGuildOpAnnounce = 258,
    kGuildOpRename = 259,
    kGuildOpInvite = 769,
    kGuildOpDismiss = 770,
    kGuildOpOnline = 1026,
    kGuildOpOffline = 1027,
    kGuildOpUpgradeA = 4097,
    kGuildOpUpgradeB = 4098,
};

void GuildTopTip(const std::string& text)
{
    ui::Common().ShowTopTip(text, ui::kTipNotice);
}

void GuildNotice(const std::string& text)
{
    sessionui::ShowNotice(text);
}

// The notice of a refused guild operation of the current user; 0 for none.
int GuildRefusalText(int result)
{
    // An unlisted code shows no notice, but GuildOperationRefused has already ended the waits by
    // then, so the dialogs are released all the same.
    switch (result) {
    case 1: case 2: case 514: return 995;
    case 16: return 256;
    case 515: return 965;
    case 517: return 979;
    case 518: return 983;
    case 519: return 998;
    case 521: return 970;
    case 522: return 967;
    default: return 0;
    }
}

// The notice of a guild creation's result; 0 for none (526 is told apart).
int GuildCreateText(int result)
{
    // Success has a text here too, so 0 as a result and 0 as a returned id mean different things:
    // result 0 gives 971, an unlisted result gives 0.
    switch (result) {
    case 0: return 971;
    case 513: return 976;
    case 515: return 977;
    case 525: return 972;
    case 527: return 975;
    default: return 0;
    }
}

// A text the chat panel fills itself keeps its placeholder.
std::string GuildPlaceholderLine(int text, const char* value)
{
    // The first placeholder is filled with "%s" itself and the second with the value. A text such
    // as "%s is now %s" with the value "Elder" becomes "%s is now Elder", leaving the name to the
    // panel.
    return FillText(MenuText(text), {"%s", value}, kGuildLineBytes);
}

} // namespace

// The line is about `member`, whose name is taken from the current guild's member list. Someone
// not in that list gets no line at all, so callers must pass the person the text speaks of first
// and the other party second.
void CGameSession::GuildMemberLine(const _UserId& member, const _UserId& other, const std::string& text)
{
    const vkrn::User* user = m_client.GetCurGuildMember(member);
    if (!user)
        return;
    sessionui::ChatLine(kGuildMemberLineType, kGuildNoticeChannel, member, StripMarkupBytes(user->GetName()), other,
                        "", text);
}

void CGameSession::OnGetGuildListRet(int result, uint32_t first, uint32_t second, const char* filter,
                                     const std::vector<GUILD_BRIEF_INFO>& guilds)
{
    // Ended before the result is looked at, so a failed request does not leave the dialog waiting.
    ui::Social().EndAllWaits();
    if (result != 0) {
        GuildNotice("ERROR or No guild!");
        return;
    }
    ui::Social().GuildListArrived(first, second, guilds, filter);
}

void CGameSession::OnGetGuildDetailRet(int result, const GUILD& guild, const std::map<_UserId, vkrn::User>& members)
{
    // Only this request's wait ends, so others keep running. A failure then returns without a
    // notice.
    sessionui::EndWait(kGuildDetailWait);
    if (result != 0)
        return;
    ui::Social().GuildDetailArrived(guild, members);
}

void CGameSession::OnGetGuildApplicationCountRet(int result, uint32_t count)
{
    if (result == 0)
        ui::Social().GuildApplicationCountArrived(int(count));
}

void CGameSession::OnGetGuildApplicationsListRet(int result, const std::vector<GUILD_APPLICATION_INFO>& applications)
{
    ui::Social().EndAllWaits();
    if (result != 0) {
        ShowOperateFailedTip();
        return;
    }
    ui::Social().GuildApplicationsArrived(applications);
}

void CGameSession::GuildOperationRefused(int result, const _UserId& target)
{
    // No other answer follows a refusal: a wait left running would end in a timed-out login.
    ui::Social().EndAllWaits();
    // The notice and the screen step below are independent: 515, for example, shows text 965 and
    // then marks the target's application as answered.
    if (const int text = GuildRefusalText(result))
        GuildNotice(MenuText(text));
    if (result == 515)
        ui::Social().GuildApplicationAnswered(target);
    else if (result == 522)
        ui::Social().GuildApplyClosed();
}

void CGameSession::OnGuildNotify(int result, const _UserId& op, GUILD_OPERATE_TYPE kind, const _UserId& target,
                                 int a, int b, const char* text)
{
    const _UserId me = m_client.GetCurUser().m_userId;
    // The empty check matters: with no current user id, a notice with an empty operator would
    // otherwise compare equal and count as the user's own.
    const bool mine = !me.empty() && op == me;
    const int operation = int(kind);
    if (result != 0) {
        // A refusal of someone else's operation is ignored here; only the chat channel update at
        // the end still runs.
        if (mine)
            GuildOperationRefused(result, target);
    } else {
        // A null text becomes an empty one here, because GuildOperationDone hands it straight to
        // the string helpers.
        GuildOperationDone(mine, op, operation, target, a, b, text ? text : "");
        // Chat and the two upgrade operations do not report a homepage change; upgrades go to
        // GuildUpgraded instead. A new operation counts as a change unless it is added here.
        const bool quiet = operation == kGuildOpChat || operation == kGuildOpUpgradeA || operation == kGuildOpUpgradeB;
        if (!quiet)
            ui::Social().GuildHomepageChanged();
    }
    ui::Social().GuildChatChannelChanged();
}

// `op` is who acted and `target` who was acted on. Approvals, kicks and title changes write their
// line about the target; quitting, announcing, renaming and going online or offline write it about
// the operator.
void CGameSession::GuildOperationDone(bool mine, const _UserId& op, int operation, const _UserId& target, int a, int b,
                                      const char* rawText)
{
    const _UserId me = m_client.GetCurUser().m_userId;
    ISocialScreens& screens = ui::Social();
    // The current user's own operations end the wait of the request that caused them.
    static const int kGuildOpsEndingWaits[] = {kGuildOpApprove, kGuildOpApply,    kGuildOpRefuse,
                                                kGuildOpKick,    kGuildOpQuit,     kGuildOpPromote,
                                                kGuildOpDemote,  kGuildOpAnnounce, kGuildOpDismiss};
    // Chat, rename, invite, online, offline and the upgrades are not in the list, so the user's
    // own notice of one of those leaves running waits alone.
    if (mine && std::find(std::begin(kGuildOpsEndingWaits), std::end(kGuildOpsEndingWaits), operation) !=
                    std::end(kGuildOpsEndingWaits))
        screens.EndAllWaits();
    // Notices use this stripped copy. Guild chat goes back to the raw text, because it has its own
    // cleaning in SanitizePlayerText.
    const std::string text = StripMarkupBytes(rawText);
    switch (operation) {
    case kGuildOpApprove:
        // Text 989 also serves promotions: an approval is told as receiving the title in text 959.
        GuildMemberLine(target, op, GuildPlaceholderLine(989, MenuText(959)));
        screens.GuildApplicationsChanged(true, true);
        break;
    // Nothing is left to do: the wait has ended above, and OnGuildNotify reports the homepage
    // change afterwards.
    case kGuildOpApply:
        break;
    case kGuildOpRefuse:
        if (mine) {
            // The homepage is told here only if the screens did not take the answered application.
            if (!screens.GuildApplicationAnswered(target))
                screens.GuildHomepageChanged();
            break;
        }
        // Only the refused applicant gets the reason, and only when `b` is 0. Everyone except the
        // operator goes on to the applications update.
        if (b == 0 && target == me) {
            screens.GuildApplicationRefused(unsigned(a));
            sessionui::ChatLine(kGuildAnswerLineType, kGuildAnswerChannel, op, "", target, "",
                                FillText(MenuText(992), {text}, kGuildLineBytes));
        }
        screens.GuildApplicationsChanged(false, false);
        break;
    case kGuildOpKick:
        // In a kick the one who leaves is the target, in a quit it is the operator, so the two
        // cases test different ids before calling LeftGuild.
        if (!mine && target == me)
            screens.LeftGuild();
        GuildMemberLine(target, op, MenuText(981));
        break;
    case kGuildOpQuit:
        if (mine)
            screens.LeftGuild();
        GuildMemberLine(op, target, MenuText(982));
        break;
    case kGuildOpPromote:
    case kGuildOpDemote:
        GuildTitleChanged(mine, op, operation, target, a);
        break;
    case kGuildOpChat:
        // The writer's name comes from the member list, so a message from someone not in it is
        // dropped.
        if (const vkrn::User* user = m_client.GetCurGuildMember(op))
            sessionui::ChatLine(kGuildMemberLineType, kGuildChatChannel, op, StripMarkupBytes(user->GetName()),
                                target, "", SanitizePlayerText(rawText));
        break;
    case kGuildOpAnnounce:
        GuildMemberLine(op, target, MenuText(984));
        screens.GuildAnnouncementChanged(text);
        break;
    case kGuildOpRename:
        GuildMemberLine(op, target, MenuText(1138));
        break;
    case kGuildOpInvite:
        if (b != 0)
            break;
        // In both branches the current user is the first party of the line and the other person
        // the second. Invitations between two other people write nothing.
        if (mine)
            sessionui::ChatLine(kGuildAnswerLineType, kGuildAnswerChannel, op, "", target, "",
                                FillText(MenuText(535), {MenuText(515), text},
                                         kGuildLineBytes));
        else if (target == me)
            sessionui::ChatLine(kGuildAnswerLineType, kGuildAnswerChannel, target, "", op, "",
                                FillText(MenuText(519), {text}, kGuildLineBytes));
        break;
    case kGuildOpDismiss:
        // Whoever dismissed the guild and the other members get different tips and different
        // screen updates.
        if (mine) {
            GuildTopTip(MenuText(966));
            screens.GuildApplyClosed();
        } else {
            screens.GuildApplicationsChanged(false, false);
            GuildTopTip(MenuText(969));
        }
        break;
    case kGuildOpOnline:
    case kGuildOpOffline:
        // The user's own coming and going is not announced, and the local setting can silence
        // everyone else's.
        if (!mine && screens.LocalSettingOn("open_guildemem_onoffline_tip"))
            GuildMemberLine(op, target, MenuText(operation == kGuildOpOnline ? 996 : 997));
        break;
    case kGuildOpUpgradeA:
    case kGuildOpUpgradeB:
        screens.GuildUpgraded();
        break;
    default:
        break;
    }
}

void CGameSession::GuildTitleChanged(bool mine, const _UserId& op, int operation, const _UserId& target, int a)
{
    // For the user's own operation a step of 0 means there is no change to tell.
    if (mine && a == 0)
        return;
    const vkrn::User* member = m_client.GetCurGuildMember(target);
    if (member) {
        // A lower number is a higher title, and the stored title is taken as the one before the
        // change. With title 3 and `a` = 1, a promotion gives 2 and a demotion 4.
        const int title = int(member->GetTitle()) + (operation == kGuildOpPromote ? -a : a);
        GuildMemberLine(target, op,
                        GuildPlaceholderLine(operation == kGuildOpPromote ? 989 : 990, GetGuildTitleStr(title)));
    }
    // Only changes made by someone else refresh the applications here.
    if (!mine)
        ui::Social().GuildApplicationsChanged(true, true);
}

void CGameSession::OnGuildInvitation(const std::vector<GuildInvitation>& invitations)
{
    // Without the overlay the whole batch is dropped, not kept for later.
    if (!ui::Social().OverlayExists())
        return;
    const _UserId me = m_client.GetCurUser().m_userId;
    const std::string myName = CurUserName();
    for (const GuildInvitation& invitation : invitations) {
        // An id of 0 stands for no guild; that entry is skipped and the rest are still shown.
        if (invitation.guild.id == 0)
            continue;
        const std::string text = FillText(MenuText(999), {StripMarkupBytes(invitation.guild.name)},
                                          kGuildLineBytes);
        const std::string inviter = StripMarkupBytes(invitation.basic.m_name.c_str());
        MsgInfo msg;
        msg.type = kGuildInviteLineType;
        msg.channel = kGuildAnswerChannel;
        msg.sender = invitation.inviter;
        msg.senderName = inviter;
        msg.receiver = me;
        msg.receiverName = myName;
        msg.guildId = invitation.guild.id;
        msg.text = text;
        ui::Common().ChatLine(msg);
        // Chinese is written without spaces between words, so the inviter's name and the text join
        // directly; other languages need the gap.
        const char* gap = CStringManager::m_nLanguage == kGuildChineseLanguage ? "" : " ";
        GuildTopTip((inviter + gap + text).substr(0, kGuildTipBytes));
    }
}

void CGameSession::OnGuildAddMember(const vkrn::User& member)
{
    ISocialScreens& screens = ui::Social();
    // Comes before the checks, so the waits end even when no line can be written.
    screens.EndAllWaits();
    const _UserId me = m_client.GetCurUser().m_userId;
    if (!member.m_userId.empty() && screens.OverlayExists()) {
        const std::string name = StripMarkupBytes(member.GetName());
        if (member.m_userId == me) {
            const std::string text = FillText(MenuText(963),
                                              {StripMarkupBytes(m_client.GetCurUserGuild()->name)}, kGuildLineBytes);
            sessionui::ChatLine(kGuildMemberLineType, kGuildNoticeChannel, member.m_userId, name, _UserId(), "", text);
            GuildTopTip(text);
            // The guild page opens by itself only for this entry value; otherwise joining shows
            // just the line and the tip.
            if (m_guildEntry == 1)
                OpenOwnGuildAfterJoining();
            screens.GuildChatChannelChanged();
        } else {
            sessionui::ChatLine(kGuildMemberLineType, kGuildNoticeChannel, member.m_userId, name, _UserId(), "",
                                MenuText(980));
        }
    }
    // Reported in every case, including an empty member id or a missing overlay.
    screens.GuildMemberJoined();
}

void CGameSession::OpenOwnGuildAfterJoining()
{
    ui::Social().OwnGuildJoined();
}

void CGameSession::OnCreateGuildRet(int result)
{
    sessionui::EndWait(kGuildCreateWait);
    if (result == 526) {
        // The text needs the level of the guild stone's store entry; if that entry is not found,
        // no notice appears.
        if (const Store* stone = GetStoreInMap(ui::Social().GuildStoneStoreId()))
            GuildNotice(FillText(MenuText(978), {stone->level}, kGuildLineBytes));
        return;
    }
    // Codes without a text end silently, with the creation wait already over.
    if (const int text = GuildCreateText(result))
        GuildNotice(MenuText(text));
}
