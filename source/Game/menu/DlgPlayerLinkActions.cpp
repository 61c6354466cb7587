// The player card's touches, its ten actions with their confirmations, and its guild line.
#include "Game/menu/DlgPlayerLink.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ShopPrices.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <ctime>
#include <string>

// Fallback logo path: SetUserGuildName uses it when neither the guild homepage, nor the user, nor
// the matching guild member entry supplies a logo file name.
extern const char* g_strGuildIconAddr;

namespace {

// The message box hands its answer back as a pointer to an int, and this is the value Ok accepts
// as consent.
constexpr int kMsgBoxOk = 10;
// Slot in LGM, not CGM; WriteMail looks the mail dialog up there and checks its type with a
// dynamic_cast.
constexpr int kMailSlot = 71;
constexpr int kMailWriteState = 2;
constexpr uint32_t kMarriedAttr = 35;
constexpr uint32_t kNoProposalAttr = 31;
// The unlock check goes by this type, while the level below is just the number filled into the
// refusal texts. Changing the level alone alters the message, not the gate.
constexpr int kProposalUnlockType = 6;
constexpr int kProposalUnlockLevel = 10;
constexpr int kGuildInviteSent = 1;
const eng::video::SColor kGuildMemberColour(0, 255, 222, 255);

// The pointer leads into the session object, so it must not outlive the session. The actions and
// callbacks fetch it anew and handle null, which means there is no session.
vkrn::vkrn_client* ActionClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

bool InMatch()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->IsCurUserInGame();
}

// Results are mostly passed through dynamic_cast, which turns a null slot or a dialog of another
// type into null, so one check covers both cases.
DlgBase* OverlayDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

// A null result counts as a refusal, as does any value other than 10, so the confirm callbacks do
// nothing unless the player agreed.
bool Ok(void* result)
{
    return result && *static_cast<int*>(result) == kMsgBoxOk;
}

// Compares dlg with slots 0 to kDlgs - 1 by address. Callers must rule out null first, because a
// null dlg would match a slot that holds nothing.
bool IsLobbyScreen(const LGM& lgm, const DlgBase* dlg)
{
    for (unsigned i = 0; i < BaseMenu::kDlgs; ++i)
        if (lgm.GetDlg(i) == dlg)
            return true;
    return false;
}

// Both pointers must be set. Without the null tests, a clip that was not found would match a touch
// that hit nothing.
bool Touched(const fplayer::character* ch, const fplayer::character* clip)
{
    return ch && clip && ch == clip;
}

} // namespace

// ---- touches ----

bool DlgPlayerLink::onPressedNewGroup(const fplayer::character* ch)
{
    for (auto& [button, upper] : m_group.m_buttons)
        if (Touched(ch, button.m_pTouch)) {
            // A disabled button stays on frame 2; moving it to 1 would make it look usable until
            // the rules are next applied.
            if (button.m_pButton->get_current_frame() != 2)
                StopClipOnFrame(button.m_pButton, 1);
            return true;
        }
    for (fplayer::character* clip : {m_group.m_pBtnClose, m_group.m_pBtnHelp, m_pHelpClose})
        if (Touched(ch, clip)) {
            StopClipOnFrame(clip, 1);
            return true;
        }
    // The two info buttons have no pressed frame to show here, but they are still claimed so that
    // DlgBase does not handle them.
    return Touched(ch, m_group.m_player.m_pBtnInfo) || Touched(ch, m_group.m_mate.m_pBtnInfo);
}

// Mirror of onPressedNewGroup: the same clips in the same order, put back on frame 0. A clip added
// to one list has to be added to the other, or it stays on its pressed frame.
bool DlgPlayerLink::onReleasedNewGroup(const fplayer::character* ch)
{
    for (auto& [button, upper] : m_group.m_buttons)
        if (Touched(ch, button.m_pTouch)) {
            // Frame 2 is left alone here too, otherwise releasing a disabled button would turn it
            // into an enabled-looking one.
            if (button.m_pButton->get_current_frame() != 2)
                StopClipOnFrame(button.m_pButton, 0);
            return true;
        }
    for (fplayer::character* clip : {m_group.m_pBtnClose, m_group.m_pBtnHelp, m_pHelpClose})
        if (Touched(ch, clip)) {
            StopClipOnFrame(clip, 0);
            return true;
        }
    return Touched(ch, m_group.m_player.m_pBtnInfo) || Touched(ch, m_group.m_mate.m_pBtnInfo);
}

bool DlgPlayerLink::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // While the effect runs, neither the card nor DlgBase sees the touch, and false tells the
    // caller it was not handled.
    if (EffectRunning())
        return false;
    if (!onPressedNewGroup(ch))
        DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgPlayerLink::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (!onReleasedNewGroup(ch))
        DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

// Tries the action buttons, then close, help, the two info buttons and the help panel's close.
// True means the click is used up; false passes it on to DlgBase::onClicked.
bool DlgPlayerLink::onClickedNewGroup(const fplayer::character* ch)
{
    for (auto& [button, upper] : m_group.m_buttons)
        if (Touched(ch, button.m_pTouch)) {
            // Frame 2 doubles as the enabled test, so a disabled button swallows the click without
            // running anything. m_function is what setInfo last stored, which can be delete
            // instead of add, or invite instead of join.
            if (button.m_pButton->get_current_frame() != 2)
                RunFunction(button.m_function);
            return true;
        }
    if (Touched(ch, m_group.m_pBtnClose)) {
        CloseToOpener();
        return true;
    }
    if (Touched(ch, m_group.m_pBtnHelp)) {
        SetClipVisible(m_pHelpPanel, true);
        return true;
    }
    if (Touched(ch, m_group.m_player.m_pBtnInfo)) {
        if (IsCanAccessReefgem()) {
            // Page and parameters are filled in before the show flag is raised, so whoever acts on
            // the flag finds them complete. Without access the click is still consumed and the
            // card stays open.
            g_strReefGemPage = "player";
            g_strReefGemParams = std::string("player_uid=") + m_userId.c_str();
            g_showReefGemPlus = true;
            _Close();
        }
        return true;
    }
    if (Touched(ch, m_group.m_mate.m_pBtnInfo)) {
        vkrn::vkrn_client* client = ActionClient();
        // The id, and the name below, are local copies, so they stay valid through AddFriend even
        // if that call, which also receives this card, changes m_mate.
        const _UserId mate = m_group.m_mate.m_id;
        // When the mate is the current user no card is opened for him; false lets DlgBase have the
        // click instead.
        if (client && mate == client->GetCurUser().m_userId)
            return false;
        if (!mate.empty())
            if (CGM* cgm = CGM::s_instance.get()) {
                const std::string name = m_group.m_mate.m_name;
                cgm->AddFriend(m_rect, mate, name.c_str(), this, true, false);
            }
        return true;
    }
    if (Touched(ch, m_pHelpClose)) {
        SetClipVisible(m_pHelpPanel, false);
        return true;
    }
    return false;
}

// The opener is read first, because SetLastDlg(nullptr) wipes it. Clearing the link also keeps a
// later close from returning to a stale opener. The test against this prevents the card from
// reopening itself.
void DlgPlayerLink::CloseToOpener()
{
    // A screen that hid itself to open the card (the flower page) is shown again; one still
    // shown under the card is left as it is.
    DlgBase* opener = GetLastDlg();
    _Close();
    SetLastDlg(nullptr);
    if (opener && opener != this && !opener->IsShow())
        opener->Show(true);
}

bool DlgPlayerLink::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Has to come before the click is dispatched: a watch click sets the flag to true again
    // further down, in JoinOrWatch. Resetting it afterwards would cancel the watch.
    g_bObserverMode = false;
    if (!onClickedNewGroup(ch))
        DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

// ---- messages and waits ----

void DlgPlayerLink::Notice(const std::string& text)
{
    if (auto* box = dynamic_cast<DlgMsgBox*>(OverlayDlg(CGM::DLG_MSGBOX)))
        box->ShowMsg(text.c_str(), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
}

// The callback later runs on this card and reads m_userId at that moment, not when the question
// was asked, so m_userId must still name the same player when the answer arrives. The callback
// object is created after the box is found, so nothing is allocated when there is no box.
void DlgPlayerLink::Confirm(const std::string& text, void (DlgPlayerLink::*callback)(void*))
{
    if (auto* box = dynamic_cast<DlgMsgBox*>(OverlayDlg(CGM::DLG_MSGBOX)))
        box->ShowMsg(text.c_str(), new CallbackFuncMember<DlgPlayerLink>(callback, this), 30, 2, 1, false, false, true,
                     false, false, "", "", false, false);
}

// Used after guild requests. Both managers are needed: one runs the wait, the other is the object
// LoginOverTime is called on. If either is missing, no wait starts and the request goes on without
// one.
void DlgPlayerLink::StartStandardWait()
{
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!interrupts || !waits)
        return;
    waits->StartWait(-1, uint64_t(g_iOverTime), "", nullptr, nullptr,
                     new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts), nullptr, true);
}

void DlgPlayerLink::CallBackDeleteFriend(void* result)
{
    if (!Ok(result))
        return;
    // The friend entry is looked up again because the list may have changed while the question was
    // open.
    if (vkrn::vkrn_client* client = ActionClient(); client && client->GetFriend(m_userId))
        client->DelFriend(m_userId, false);
    _Close();
}

void DlgPlayerLink::CallBackAddFriendToBlackList(void* result)
{
    if (!Ok(result))
        return;
    // The second argument of AddFriend picks the list: true for the black list, false for friends.
    if (vkrn::vkrn_client* client = ActionClient())
        client->AddFriend(m_userId, true);
    _Close();
}

// Guild callbacks share one order: send the request, start the wait, close the card. The wait and
// the closing do not depend on the client being there.
void DlgPlayerLink::CallBackQuitGuild(void* result)
{
    if (!Ok(result))
        return;
    if (vkrn::vkrn_client* client = ActionClient())
        client->LeaveGuild(nullptr);
    StartStandardWait();
    _Close();
}

void DlgPlayerLink::CallBackKickGuildMember(void* result)
{
    if (!Ok(result))
        return;
    if (vkrn::vkrn_client* client = ActionClient())
        client->KickGuildMember(m_userId, nullptr);
    StartStandardWait();
    _Close();
}

void DlgPlayerLink::CallBackTransferGuildMaster(void* result)
{
    if (!Ok(result))
        return;
    if (vkrn::vkrn_client* client = ActionClient())
        client->ChangeGuildMaster(m_userId);
    StartStandardWait();
    _Close();
}

// ---- the actions ----

void DlgPlayerLink::RunFunction(GroupFunction function)
{
    vkrn::vkrn_client* client = ActionClient();
    // A null entry means he is not in the friend list; add needs that, while visit and black list
    // look further at IsRealFriend.
    const vkrn::User* known = client ? client->GetFriend(m_userId) : nullptr;
    switch (function) {
    case FUNC_CHAT:
        if (CGM* cgm = CGM::s_instance.get())
            cgm->SendWhisper(m_userId, m_name.c_str());
        _Close();
        break;
    case FUNC_VISIT:
        if (!LGM::s_instance)
            break;
        // The last argument is 1 for a real friend and 0 for anyone else, including a friend entry
        // for which IsRealFriend is false.
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendGetOtherAccountCharacters(m_userId, known && known->IsRealFriend() ? 1 : 0);
        _Close();
        break;
    case FUNC_ADD_FRIEND:
        if (client && !known)
            client->AddFriend(m_userId, false);
        _Close();
        break;
    case FUNC_DEL_FRIEND:
        Confirm(CStringManager::GetString(1129), &DlgPlayerLink::CallBackDeleteFriend);
        break;
    case FUNC_BLACK_LIST:
        // Just a real friend gets the question first; others are black-listed at once. The card
        // closes in both cases, so CallBackAddFriendToBlackList runs with the card already closed.
        if (known && known->IsRealFriend())
            Confirm(CStringManager::GetString(1452), &DlgPlayerLink::CallBackAddFriendToBlackList);
        else if (client)
            client->AddFriend(m_userId, true);
        _Close();
        break;
    case FUNC_JOIN:
        JoinOrWatch(false);
        break;
    case FUNC_INVITE:
        InviteToRoom();
        break;
    case FUNC_WATCH:
        JoinOrWatch(true);
        break;
    case FUNC_PROPOSE:
        Propose();
        break;
    case FUNC_MAIL:
        WriteMail();
        break;
    case FUNC_FLOWERS:
        if (auto* flowers = dynamic_cast<DlgSendFlowers*>(OverlayDlg(CGM::DLG_SEND_FLOWERS)))
            flowers->SetUser(m_userId, m_name.c_str());
        _Close();
        break;
    case FUNC_GUILD_INVITE:
        InviteToGuild();
        break;
    case FUNC_GUILD_QUIT_OR_KICK:
        // One button serves both uses: on the player's own card it quits the guild, on another's
        // it kicks him. The texts differ, and so do the callbacks.
        if (client && m_userId == client->GetCurUser().m_userId)
            Confirm(CStringManager::GetString(1059), &DlgPlayerLink::CallBackQuitGuild);
        else
            Confirm(FillText(CStringManager::GetString(1118), {m_name}, 256),
                    &DlgPlayerLink::CallBackKickGuildMember);
        _Close();
        break;
    case FUNC_GUILD_TRANSFER:
        Confirm(FillText(CStringManager::GetString(988), {m_name}, 256), &DlgPlayerLink::CallBackTransferGuildMaster);
        break;
    case FUNC_GUILD_RAISE: {
        auto* home = dynamic_cast<DlgGuildHomepage*>(OverlayDlg(CGM::DLG_GUILD_HOMEPAGE));
        const int title = home ? home->GetTitle(m_userId) : 0;
        // Titles above 2 send title - 2, others send 1: title 5 sends 3, title 3 sends 1, and so
        // does title 2. Without the homepage dialog the title reads as 0, which also sends 1.
        if (client)
            client->UpgradeGuildTitle(m_userId, unsigned(title > 2 ? title - 2 : 1));
        StartStandardWait();
        _Close();
        break;
    }
    case FUNC_GUILD_LOWER:
        if (client)
            client->DegradeGuildTitle(m_userId, 1);
        StartStandardWait();
        _Close();
        break;
    default:
        break;
    }
}

// Shared by join (false) and watch (true). Joining hides a visited aquarium, clears the invited
// flag and closes the card; watching does none of these. During a match no room is entered: join
// just closes the card, watch leaves it open.
void DlgPlayerLink::JoinOrWatch(bool watch)
{
    if (InMatch()) {
        if (!watch)
            _Close();
        return;
    }
    if (watch)
        g_bObserverMode = true;
    // Cleared first, then set if the hall was really on screen and has been hidden, so a value
    // from an earlier join cannot linger.
    g_bToGameHallDirectly = false;
    if (LGM* lgm = LGM::s_instance.get()) {
        if (DlgBase* hall = lgm->GetDlg(LGM::DLG_HALL); hall && hall->IsShow()) {
            hall->Show(false);
            g_bToGameHallDirectly = true;
        }
        if (!watch)
            if (DlgBase* visit = lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM); visit && visit->IsShow())
                visit->Show(false);
    }
    // m_pUpperDlg is tested first; otherwise a card without an upper dialog would equal a missing
    // friend list, null to null.
    g_bJoinGameFromFriendList = m_pUpperDlg && m_pUpperDlg == OverlayDlg(CGM::DLG_FRIEND_LIST);
    if (!watch)
        g_bBeInvitedByInRoomPlayer = false;
    if (Game* game = Game::getInstance())
        game->JoinCertainGameRoom(m_name.c_str(), 0, watch, false);
    if (!watch)
        _Close();
}

void DlgPlayerLink::InviteToRoom()
{
    vkrn::vkrn_client* client = ActionClient();
    const vkrn::User* target = client ? client->GetUser(m_userId, false) : nullptr;
    // The waiting period applies just when the card was opened from the guild homepage, the user
    // record is known and the check is not switched off. With a limit of 3, a member who joined 2
    // days ago is refused with a notice, while one who joined 3 days ago passes.
    if (GetLastDlg() && GetLastDlg() == OverlayDlg(CGM::DLG_GUILD_HOMEPAGE) && target &&
        !g_disable_judge_guild_member_days &&
        (unsigned long)GetTimeIntervalDays(long(target->GetJoinTime()), long(std::time(nullptr))) <
            (unsigned long)g_days_judge_guild_member) {
        Notice(FillText(CStringManager::GetString(1480), {g_days_judge_guild_member}, 128));
        _Close();
        return;
    }
    Game* game = Game::getInstance();
    LGM* lgm = LGM::s_instance.get();
    DlgBase* waiting = lgm ? lgm->GetDlg(LGM::DLG_WAITING) : nullptr;
    // A running match takes precedence and sends false as the last argument. Otherwise the game
    // must be in matching mode, with the waiting screen shown and the current user not an
    // observer, and true is sent. If neither holds, nothing is sent and the card closes.
    if (game && InMatch())
        game->SendInviteMsg(m_userId, false);
    else if (game && game->IsForMatching() && waiting && waiting->IsShow() && client &&
             !client->GetCurUser().IsObserver())
        game->SendInviteMsg(m_userId, true);
    _Close();
}

// Repeats most of the conditions GuildInviteAllowed uses to enable the button, since target or
// guild may have changed by the time of the click. The 2 in the rights test is the same bit as
// kRightInvite in the rules, so the two must change together.
void DlgPlayerLink::InviteToGuild()
{
    vkrn::vkrn_client* client = ActionClient();
    const vkrn::User* target = client ? client->GetUser(m_userId, false) : nullptr;
    auto* home = dynamic_cast<DlgGuildHomepage*>(OverlayDlg(CGM::DLG_GUILD_HOMEPAGE));
    const GUILD* guild = client ? client->GetCurUserGuild() : nullptr;
    const int rights = home && client ? home->GetGuildMemberAuthority(client->GetCurUser().m_userId) : 0;
    const char* guildName = target ? target->GetGuildName() : nullptr;
    if (target && guild && guild->id != 0 && (rights & 2) && target->IsOnline() && (!guildName || !*guildName) &&
        !client->GetCurGuildMember(m_userId)) {
        // The tip appears just for this result, while the wait below starts whatever GuildInvite
        // returned.
        if (client->GuildInvite(m_userId) == kGuildInviteSent)
            if (auto* tip = dynamic_cast<DlgTopTipMsg*>(OverlayDlg(CGM::DLG_TOP_TIP)))
                tip->SetTopTipMsg(CStringManager::GetString(1084), 1);
        StartStandardWait();
    }
    _Close();
}

// Runs the refusals in order and stops at the first that applies, showing its notice and leaving
// the card open. Once all pass, it closes the screens and opens the ring shop for this player.
// Without a user record the checks on the target are skipped.
void DlgPlayerLink::Propose()
{
    vkrn::vkrn_client* client = ActionClient();
    if (!client)
        return;
    const int myGender = client->GetCurUser().m_gender;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    Game* game = Game::getInstance();
    // Gender 0 is turned away on both sides before the sum below is used, which then compares two
    // set values.
    if (myGender == 0)
        return Notice(CStringManager::GetString(1785));
    if (marriage && (marriage->m_state & CMarriageMgr::kProposing))
        return Notice(CStringManager::GetString(1787));
    if (game && game->GetCurUser() && !IsFunctionTypeUnlocked(kProposalUnlockType))
        return Notice(FillText(CStringManager::GetString(1789), {kProposalUnlockLevel}, 256));
    if (const vkrn::User* target = client->GetUser(m_userId, true)) {
        if (target->m_gender == 0)
            return Notice(CStringManager::GetString(1788));
        // With genders 1 and 2 the sum is 3 for a mixed pair; 1 + 1 gives 2 and 2 + 2 gives 4, and
        // both are refused.
        if (target->m_gender + myGender != 3)
            return Notice(CStringManager::GetString(1786));
        if (target->ExistsGameUserAttr(kNoProposalAttr) && !IsFunctionTypeUnlocked(kProposalUnlockType))
            return Notice(FillText(CStringManager::GetString(1790), {kProposalUnlockLevel}, 256));
        if (target->ExistsGameUserAttr(kMarriedAttr)) {
            // The attribute being present is not enough: an empty text or "0" means he has no
            // mate, and the proposal goes on.
            const std::string mate = target->m_attrs.Get(kMarriedAttr).m_text.str();
            if (!mate.empty() && mate != "0")
                return Notice(CStringManager::GetString(1791));
        }
    }
    // Closing comes before the ring shop is opened, because closing all overlay dialogs afterwards
    // could take the shop away again.
    _Close();
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (auto* friends = dynamic_cast<DlgFriendList*>(OverlayDlg(CGM::DLG_FRIEND_LIST)))
        friends->ShowMarriageRingShop(true, &m_userId);
}

// Prepares the contact and the way back, closes everything, then opens the mail in its writing
// state. Nothing happens during a match. If the mail dialog is missing, the other dialogs are
// still closed.
void DlgPlayerLink::WriteMail()
{
    if (InMatch())
        return;
    MailWriteInfo contact;
    contact.receiverId = m_userId;
    contact.receiverName = m_name.c_str();
    vkrn::vkrn_client* client = ActionClient();
    if (const vkrn::User* target = client ? client->GetUser(m_userId, false) : nullptr)
        contact.receiverPortrait = target->m_portrait.c_str();
    LGM* lgm = LGM::s_instance.get();
    auto* mail = lgm ? dynamic_cast<DlgMail*>(lgm->GetDlg(kMailSlot)) : nullptr;
    if (mail) {
        // The mail returns to a lobby screen: an overlay screen (the flower page, the chat panel)
        // stood on a lobby screen that the closing below hides, so alone it would leave no way home.
        if (DlgBase* back = GetLastDlg(); back && IsLobbyScreen(*lgm, back)) {
            back->Show(false);
            mail->SetLastDlg(back);
        } else {
            mail->SetLastDlg(lgm->GetDlg(LGM::DLG_AQUARIUM));
        }
    }
    _Close();
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (lgm)
        lgm->CloseAllDlg(nullptr);
    // Shown after both CloseAllDlg calls, since the mail sits in an LGM slot itself and would be
    // closed with the rest.
    if (mail) {
        mail->Show(true);
        mail->EnterMailState(kMailWriteState, &contact);
    }
}

// ---- the guild line ----

void DlgPlayerLink::SetUserGuildName(const vkrn::User* user, BaseMenu* menu, fplayer::character* root)
{
    if (!user)
        return;
    kqv::string_t<256> homeName, homeLogo;
    auto* home = dynamic_cast<DlgGuildHomepage*>(OverlayDlg(CGM::DLG_GUILD_HOMEPAGE));
    bool fromHome = false;
    if (home && home->IsShow()) {
        home->GetGuildNameAndLogoForUser(user, homeName, homeLogo);
        // The homepage counts as a source just when it gave both name and logo; with one of them
        // missing, both are taken from the records below.
        fromHome = !homeName.empty() && !homeLogo.empty();
    }
    vkrn::vkrn_client* client = ActionClient();
    const vkrn::User* member = client ? client->GetCurGuildMember(user->m_userId) : nullptr;
    const std::string userGuild = user->GetGuildName() ? user->GetGuildName() : "";
    fplayer::character* info = root ? RoradeVO::Find("bgguildInfo", root) : nullptr;
    if (!fromHome && userGuild.empty() && !member) {
        SetClipVisible(info, false);
        return;
    }
    std::string logo;
    if (fromHome)
        logo = homeLogo.str();
    else if (user->GetGuildlogoFileName() && *user->GetGuildlogoFileName())
        logo = user->GetGuildlogoFileName();
    else if (member && member->GetGuildlogoFileName() && *member->GetGuildlogoFileName())
        logo = member->GetGuildlogoFileName();
    else
        logo = g_strGuildIconAddr;
    std::string name = fromHome              ? homeName.str()
                       : !userGuild.empty()  ? userGuild
                       : member && member->GetGuildName() ? member->GetGuildName()
                                                           : "";
    // Guild names and logos come from other players: no markup of their own.
    const std::string text = "\x12img src='" + StripMarkupBytes(logo) + "'/\x13" + StripMarkupBytes(name);
    // Starts as the plain text; for a fellow guild member GetHtmlString then rewrites it in the
    // member colour. The two-part branch below works from text, so this affects the single-line
    // case.
    kqv::string_t<256> shown(text);
    if (member)
        GetHtmlString(text.c_str(), shown, false, kGuildMemberColour);
    fplayer::character* first = root ? RoradeVO::Find("txtfamily", root) : nullptr;
    fplayer::character* second = root ? RoradeVO::Find("txtfamily01", root) : nullptr;
    // The search starts at index 1 because text itself opens with \x12, the mark of the logo
    // image.
    const size_t split = text.size() > 1 ? text.find('\x12', 1) : std::string::npos;
    if (menu) {
        if (split != std::string::npos) {
            if (first)
                menu->SetSWFText(first, text.substr(0, split - 1).c_str(), eng::video::SColor(0));
            if (second)
                menu->SetSWFText(second, text.substr(split).c_str(), eng::video::SColor(0));
        } else {
            if (first)
                menu->SetSWFText(first, shown.c_str(), eng::video::SColor(0));
            // The second field is emptied so that it does not keep words from a player shown
            // earlier.
            if (second)
                menu->SetSWFText(second, "", eng::video::SColor(0));
        }
    }
    SetClipVisible(info, true);
}
