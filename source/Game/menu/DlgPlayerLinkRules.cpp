// The player card's buttons: which function each shows, its label and icon, and whether the
// situation allows it (re-read every frame).
#include "Game/menu/DlgPlayerLink.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/SocialValues.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

namespace {

// These are bits of one mask and are tested with &, so rights of 6 grant inviting and kicking but
// not changing titles.
constexpr int kRightInvite = 2;
constexpr int kRightKick = 4;
constexpr int kRightTitles = 8;
constexpr int kRightLeadership = 0x10;
constexpr uint32_t kRoomNoInvite = 0x20;

// What the rules read of the situation, for one target.
struct CardSituation {
    const vkrn::vkrn_client* client = nullptr;
    // The pointers in this struct are borrowed from the client and the game. setInfo builds a new
    // situation on every call with a user and drops it on return; keeping one longer would risk
    // stale entries.
    const vkrn::User* target = nullptr;
    // Null when he is not in the friend list, which is what turns the delete button into an add
    // button.
    const vkrn::User* friendEntry = nullptr;
    const vkrn::User* member = nullptr;
    bool self = false;
    bool blackListed = false;
    bool inMatch = false;
    bool waitingShown = false;
    // Has meaning just while waitingShown is true; otherwise it stays 0.
    int waitingState = 0;
    // Stays 0 without the homepage dialog or a client, which disables the actions that need a
    // right.
    int rights = 0;
    // A smaller number ranks higher, and 0 is treated as the master. Both are read just for a
    // target in the player's guild, so 0 may also mean that nothing was read.
    int myTitle = 0, theirTitle = 0;
    Game* game = nullptr;
    const DlgPlayerLink* card = nullptr;

    // The friend entry when he is a friend, else his user record.
    const vkrn::User* Known() const { return friendEntry ? friendEntry : target; }
    bool ObserverSelf() const { return client && client->GetCurUser().IsObserver(); }
};

// Takes one snapshot for the rules, so they judge the same state. user must not be null; setInfo
// returns before calling this when it is. Without a session, the client-based fields keep their
// defaults.
CardSituation ReadSituation(const vkrn::User* user, const DlgPlayerLink* card)
{
    CardSituation s;
    s.target = user;
    s.card = card;
    s.game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (session) {
        vkrn::vkrn_client& client = session->m_client;
        s.client = &client;
        s.self = user->m_userId == client.GetCurUser().m_userId;
        s.friendEntry = client.GetFriend(user->m_userId);
        s.blackListed = client.GetBlackList(user->m_userId) != nullptr;
        s.member = client.GetCurGuildMember(user->m_userId);
        s.inMatch = session->IsCurUserInGame();
    }
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)); waiting && waiting->IsShow()) {
            s.waitingShown = true;
            s.waitingState = waiting->m_state;
        }
    CGM* cgm = CGM::s_instance.get();
    auto* home = cgm ? dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE)) : nullptr;
    if (home && s.client) {
        s.rights = home->GetGuildMemberAuthority(s.client->GetCurUser().m_userId);
        if (s.member) {
            s.myTitle = home->GetTitle(s.client->GetCurUser().m_userId);
            s.theirTitle = home->GetTitle(user->m_userId);
        }
    }
    return s;
}

// Refused in a match or on the waiting screen, while another aquarium is on screen, or when the
// one being visited already belongs to this player. If the dialog does not exist, nothing speaks
// against a visit.
bool AquariumVisitAllowed(const CardSituation& s)
{
    if (s.inMatch || s.waitingShown)
        return false;
    LGM* lgm = LGM::s_instance.get();
    auto* visit = lgm ? dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM)) : nullptr;
    if (!visit)
        return true;
    const bool visiting = s.game && s.game->m_bVisitingOtherAquarium;
    return !visit->IsShow() && !(visiting && visit->GetOwnerGuid() == s.target->m_userId);
}

bool GuildInviteAllowed(const CardSituation& s)
{
    if (!s.client)
        return false;
    // Drops the const that CardSituation puts on the client; the one call made through this
    // pointer is GetCurUserGuild.
    vkrn::vkrn_client* client = const_cast<vkrn::vkrn_client*>(s.client);
    const GUILD* guild = client->GetCurUserGuild();
    const char* guildName = s.target->GetGuildName();
    // Guild invitations are held back while a family contest is making its team or matching.
    const bool contestBusy = s.game && s.game->IsFamilyContest() && s.game->IsDuringMakingTeamOrMatching();
    return guild && guild->id != 0 && (s.rights & kRightInvite) && s.target->IsOnline() &&
           (!guildName || !*guildName) && !s.member && !contestBusy;
}

// Join (5) or invite (6): the function may turn into 6 and the label follows it.
bool JoinOrInviteRule(const CardSituation& s, bool guildMode, DlgPlayerLink::GroupFunction& function, int& label)
{
    // Set before any return, so that a disabled button still has a function and a label to show.
    function = DlgPlayerLink::FUNC_JOIN;
    label = 532;
    if (s.self)
        return false;
    // In guild mode the button stays a join button; it does not turn into an invitation.
    if (guildMode)
        return s.member && !s.inMatch && s.member->IsOnline();
    const vkrn::User* known = s.Known();
    if (s.inMatch || s.waitingShown) {
        function = DlgPlayerLink::FUNC_INVITE;
        label = 529;
        const bool contest = s.game && s.game->IsFamilyContest();
        if (s.game && s.game->IsForMatching()) {
            if (s.inMatch || (s.waitingShown && s.waitingState > 1))
                return false;
            // In a contest, guild membership alone decides. Otherwise he must be online and not
            // playing, and need not be a friend.
            return (known->IsOnline() && !known->IsPlaying() && !contest) || (contest && s.member);
        }
        if (!s.friendEntry || !s.client)
            return false;
        const RoomProperty& room = s.client->GetCurRoom();
        CGameSession* session = CGameSession::s_instance.get();
        const bool inRoom = session && session->m_gameRoom.GetGameRoomUser(s.target->m_userId);
        // Outside matching mode just friends can be invited, and not those already in the room.
        // m_num2 must be below m_num1: 3 against 4 passes, 4 against 4 does not.
        return !inRoom && s.friendEntry->IsOnline() && !s.friendEntry->IsPlaying() && room.m_num2 < room.m_num1 &&
               !(room.m_flags & kRoomNoInvite) && !(s.game && s.game->m_bTutorialLevel);
    }
    // Reached outside a match and the waiting screen. A friend must be online and playing to be
    // joined; for someone who is not a friend, being online is enough.
    return !s.inMatch && known->IsOnline() && (!s.friendEntry || s.friendEntry->IsPlaying());
}

// A real friend who is playing can be watched from any card. A fellow guild member qualifies if
// the card was not opened from the hall or the friend list. Whatever remains depends on
// g_watchAnyGameValue.
bool WatchRule(const CardSituation& s, bool guildMode)
{
    if (s.ObserverSelf() || s.inMatch)
        return false;
    if (guildMode)
        return s.member && !s.self && s.member->IsOnline();
    if (s.waitingShown && s.waitingState >= 1)
        return false;
    const vkrn::User* f = s.friendEntry;
    if (f && f->IsOnline() && f->IsPlaying() && f->IsRealFriend())
        return true;
    DlgBase* upper = s.card ? s.card->GetUpperDlg() : nullptr;
    LGM* lgm = LGM::s_instance.get();
    CGM* cgm = CGM::s_instance.get();
    const bool fromHall = upper && lgm && upper == lgm->GetDlg(LGM::DLG_HALL);
    const bool fromFriends = upper && cgm && upper == cgm->GetDlg(CGM::DLG_FRIEND_LIST);
    if (!fromHall && !fromFriends && s.member && s.target->IsPlaying() && s.target->IsOnline())
        return true;
    return g_watchAnyGameValue != 0;
}

// The enabled flag and label of a function; the function may change (2 -> 3, 5 -> 6).
bool ButtonRule(const CardSituation& s, bool guildMode, DlgPlayerLink::GroupFunction& function, int& label)
{
    using G = DlgPlayerLink;
    switch (function) {
    case G::FUNC_CHAT:
        label = 497;
        return !s.self && !s.blackListed && s.target->IsOnline();
    case G::FUNC_VISIT:
        label = 941;
        return AquariumVisitAllowed(s);
    case G::FUNC_ADD_FRIEND:
    case G::FUNC_DEL_FRIEND:
        // Chosen from the current friend entry, so the button swaps between adding and deleting as
        // soon as the list changes.
        function = s.friendEntry ? G::FUNC_DEL_FRIEND : G::FUNC_ADD_FRIEND;
        label = s.friendEntry ? 534 : 499;
        return !s.self;
    case G::FUNC_BLACK_LIST:
        label = 498;
        return !s.self && !s.blackListed;
    case G::FUNC_JOIN:
    case G::FUNC_INVITE:
        return JoinOrInviteRule(s, guildMode, function, label);
    case G::FUNC_WATCH:
        label = 818;
        return WatchRule(s, guildMode);
    case G::FUNC_PROPOSE: {
        label = 1761;
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        // Looks just at the player's own marriage; gender, unlocking and the target's state are
        // checked by Propose on the click, where a notice can explain the refusal.
        return !(marriage && (marriage->m_state & CMarriageMgr::kMarried));
    }
    case G::FUNC_MAIL:
        label = 1760;
        return !s.self;
    case G::FUNC_FLOWERS:
        label = 1110;
        return true;
    case G::FUNC_GUILD_INVITE:
        label = 958;
        return GuildInviteAllowed(s);
    case G::FUNC_GUILD_QUIT_OR_KICK:
        // The master's own quit button has its own label and depends on g_guildMasterLeaveValue;
        // other members may quit freely.
        if (s.self && s.myTitle == 0) {
            label = 993;
            return g_guildMasterLeaveValue < 2;
        }
        label = s.self ? 991 : 918;
        // Kicking needs the right and a higher rank: title 1 can kick title 2, but not another 1
        // or the master at 0.
        return s.self || (s.myTitle < s.theirTitle && (s.rights & kRightKick));
    case G::FUNC_GUILD_TRANSFER:
        label = 987;
        return !s.self && s.myTitle == 0 && (s.rights & kRightLeadership);
    case G::FUNC_GUILD_RAISE:
        label = 985;
        // There must be a title between the two: 0 may raise 2, and 1 may raise 3 but not 2.
        return (s.rights & kRightTitles) && s.myTitle + 1 < s.theirTitle;
    case G::FUNC_GUILD_LOWER:
        label = 986;
        // Title 3 and beyond cannot be lowered further, so this covers lower-ranked members at
        // title 1 or 2.
        return (s.rights & kRightTitles) && s.myTitle < s.theirTitle && s.theirTitle < 3;
    default:
        label = 0;
        return false;
    }
}

} // namespace

void DlgPlayerLink::st_button::setInfo(const vkrn::User* user, const char*, bool guildMode, bool upperRow,
                                       GroupFunction function, const DlgPlayerLink* card)
{
    // ButtonRule receives this field by reference and may replace it, so a click runs the same
    // function that the label and icon show.
    m_function = function;
    if (!user) {
        StopClipOnFrame(m_pButton, 2);
        SetClipVisible(m_pIcon, false);
        return;
    }
    const CardSituation situation = ReadSituation(user, card);
    int label = 0;
    const bool enabled = ButtonRule(situation, guildMode, m_function, label);
    // A button held down stays on frame 1. As the rules are applied again every frame, setting it
    // here would wipe out the pressed look before the release.
    if (!m_pButton || m_pButton->get_current_frame() != 1)
        StopClipOnFrame(m_pButton, enabled ? 0 : 2);
    const int f = int(m_function);
    // The two rows have separate frame tables. A function outside 0 to FUNC_NUM - 1 gives -1,
    // which avoids reading past a table and leaves the icon on its present frame.
    const int icon = f >= 0 && f < FUNC_NUM ? (upperRow ? _above_func_frame[f] : _under_func_frame[f]) : -1;
    SetClipVisible(m_pIcon, true);
    if (icon >= 0)
        StopClipOnFrame(m_pIcon, icon);
    // Label 0 comes from a function without a rule and blanks the text instead of looking up a
    // string.
    if (m_pMenu && m_pText)
        m_pMenu->SetSWFText(m_pText, label ? CStringManager::GetString(label) : "", eng::video::SColor(0));
}
