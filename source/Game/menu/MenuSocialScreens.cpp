// The friend, guild, chat, marriage and system-message screens as the session's notifications reach them.
#include "Game/menu/AttributeText.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/ui/ISocialScreens.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <cstdlib>

namespace {

// Null counts as not shown, so a lookup result can be passed straight in without a check of its
// own.
bool Shown(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

DlgGuildHomepage* GuildHome()
{
    return screens::OverlayDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE);
}

DlgGuildList* GuildListDlg()
{
    return screens::OverlayDlg<DlgGuildList>(CGM::DLG_GUILD_LIST);
}

DlgChatControl* ChatPanel()
{
    return screens::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
}

// Copies the request by value so the caller keeps no pointer into the marriage manager. On null it
// returns false and leaves out untouched, so out means something only after true.
bool CopyRequest(const MarriageRequest* request, MarriageRequest& out)
{
    if (!request)
        return false;
    out = *request;
    return true;
}

// Holds no data of its own: managers and screens are looked up at the moment of the call. Where
// the target is null the notification is dropped or the method gives its negative answer, and
// nothing is queued here for a screen that opens later.
class MenuSocial final : public ISocialScreens {
public:
    bool OverlayExists() override { return CGM::s_instance != nullptr; }

    void EndAllWaits() override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelAll();
    }

    bool LocalSettingOn(const char* key) override
    {
        // The buffer starts zeroed so that atoi has a terminated string to read. A stored "1"
        // gives true; "0", "2", text that is not a number or a failed read gives false.
        char value[32] = {};
        return LGM::GetLocalConfig(key, value) && std::atoi(value) == 1;
    }

    bool NewcomerTaskOpen(int task) override { return !IsNewComerTaskCompleted(task); }

    void RecommendedFriendsArrived(const std::vector<UserInfo_V2>& users) override
    {
        if (auto* list = screens::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST))
            list->ReceiveRecommendFriends(users);
    }

    // Only a waiting screen that is on show and not accepting turns invitations away; with that
    // screen missing or hidden the answer is false, meaning not refused.
    bool InvitationsRefused() override
    {
        DlgWaiting* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
        return waiting && waiting->IsShow() && !waiting->CanAcceptInvite();
    }

    void ShowInvitation(const std::vector<std::string>& texts, const RoomAttributes& attrs) override
    {
        if (auto* box = screens::OverlayDlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG))
            box->SetInviteMsg(0, texts, false, attrs);
    }

    void GuildListArrived(uint32_t first, uint32_t total, const std::vector<GUILD_BRIEF_INFO>& guilds,
                          const char* filter) override
    {
        if (DlgGuildList* list = GuildListDlg())
            list->PushBackGuildList(first, total, guilds, kqv::string_t<32>(filter ? filter : ""));
    }

    // The screen on show decides where the detail goes. The purchase list comes first and ends the
    // call; otherwise the homepage opens as a visit, from the guild list or the honour ranking.
    // With none of the three shown the detail is dropped.
    void GuildDetailArrived(const GUILD& guild, const std::map<_UserId, vkrn::User>& members) override
    {
        if (auto* buy = screens::LobbyDlg<DlgShopBuyList>(LGM::DLG_BUY_LIST); Shown(buy)) {
            buy->SetItemBindGuildMembers(guild, members);
            return;
        }
        DlgGuildHomepage* home = GuildHome();
        if (!home)
            return;
        // The list is hidden before it becomes the homepage's last dialog. The ranking check below
        // runs as well, and if both screens are shown the ranking replaces the list as the last
        // dialog.
        if (DlgGuildList* list = GuildListDlg(); Shown(list)) {
            list->Show(false);
            home->SetLastDlg(list);
            home->ShowVisitGuildHomepage(guild, members);
        }
        if (auto* honours = screens::LobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR); Shown(honours)) {
            home->SetLastDlg(honours);
            home->ShowVisitGuildHomepage(guild, members);
        }
    }

    void GuildApplicationCountArrived(int count) override
    {
        if (DlgGuildHomepage* home = GuildHome())
            home->RefreshGuildMsgNum(count);
    }

    void GuildApplicationsArrived(const std::vector<GUILD_APPLICATION_INFO>& applications) override
    {
        if (DlgGuildHomepage* home = GuildHome()) {
            home->PushBackVecGuildMsg(applications);
            home->RefreshGuildMsgList();
        }
    }

    // Returns true only when the homepage was on show and was told to drop the applicant's entry.
    // While it is hidden or missing nothing is erased, and the false tells the caller so.
    bool GuildApplicationAnswered(const _UserId& applicant) override
    {
        DlgGuildHomepage* home = GuildHome();
        if (!Shown(home))
            return false;
        home->EraseCurMsgFromVecGuildMsg(applicant);
        home->RefreshGuildMsgList();
        return true;
    }

    void GuildApplyClosed() override
    {
        if (DlgGuildList* list = GuildListDlg())
            list->SetGuildApplyVisible(false, 0);
    }

    void GuildApplicationRefused(unsigned guildId) override
    {
        if (DlgGuildList* list = GuildListDlg())
            list->EraseVecAlreadySendApply(guildId);
    }

    void GuildHomepageChanged() override
    {
        if (DlgGuildHomepage* home = GuildHome())
            home->SetUpdateGuildHomepage(true);
    }

    // Marks the homepage out of date in any case, but asks for the applications only while the
    // home screen is on show. The tab is marked in that same case, so markTab has no effect
    // otherwise.
    void GuildApplicationsChanged(bool force, bool markTab) override
    {
        DlgGuildHomepage* home = GuildHome();
        if (!home)
            return;
        home->SetUpdateGuildHomepage(true);
        if (Shown(screens::Home())) {
            home->SendGetGuildMsgInfo(force);
            if (markTab)
                home->SetUpdateGuildTab(true);
        }
    }

    void GuildMemberJoined() override
    {
        if (DlgGuildHomepage* home = GuildHome()) {
            if (Shown(screens::Home()))
                home->SendGetGuildMsgInfo(true);
            home->SetUpdateGuildHomepage(true);
        }
    }

    // A homepage on show gets the new text at once. A hidden one is only marked for update, and
    // the text is not kept here, so it has to come from that later update.
    void GuildAnnouncementChanged(const std::string& text) override
    {
        DlgGuildHomepage* home = GuildHome();
        if (Shown(home))
            home->RefreshGuildAnnouncement(text.c_str());
        else
            GuildHomepageChanged();
    }

    void GuildUpgraded() override
    {
        if (Shown(GuildHome()))
            GuildHomepageChanged();
    }

    void LeftGuild() override
    {
        if (DlgGuildHomepage* home = GuildHome(); Shown(home) && home->m_bState)
            home->Show(false);
    }

    // Opens the player's own homepage only if the creation form or the guild list was on show and
    // has just been closed; with neither open, the screens are left as they are. The forms are
    // closed even when there is no homepage to open.
    void OwnGuildJoined() override
    {
        bool closed = false;
        DlgBase* forms[] = {screens::OverlayDlg<DlgGuildCreat>(CGM::DLG_GUILD_CREAT), GuildListDlg()};
        for (DlgBase* form : forms)
            if (Shown(form)) {
                form->Show(false);
                closed = true;
            }
        DlgGuildHomepage* home = GuildHome();
        if (!closed || !home)
            return;
        // A homepage already on show is hidden before it is opened again as the player's own, with
        // the home screen as its last dialog.
        if (home->IsShow())
            home->Show(false);
        home->SetLastDlg(screens::Home());
        home->ShowMyGuildHomepage();
    }

    void GuildChatChannelChanged() override
    {
        if (DlgChatControl* panel = ChatPanel())
            panel->SetUpdateGuildChannelValid(true);
    }

    int GuildStoneStoreId() override { return g_guildStoneId; }

    void ChatLineSent(const std::string& text, bool failed) override
    {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->SetLastMsg(text.c_str(), failed);
    }

    void ChatChannelChanged(int channel, bool open) override
    {
        if (DlgChatControl* panel = ChatPanel())
            panel->SetChannelValid(channel, open);
    }

    void ShowChatEffect(const std::string& file, int sound) override
    {
        if (DlgChatControl* panel = ChatPanel(); Shown(panel))
            panel->ShowChatEffect(file.c_str(), sound);
    }

    std::string AttributeText(unsigned kind, unsigned value) override
    {
        kqv::string_t<512> text;
        GetAttributeText(kind, value, text, false);
        return text.c_str();
    }

    std::string EnhanceQualityText(int quality) override { return EnhanceQualityName(quality); }

    // A change of married status clears the stored requests and rebuilds the state; the same
    // status again leaves the requests alone. The details are stored only when married, so info is
    // ignored otherwise.
    void MarriageInfoArrived(bool married, const MarriageInfo& info) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        if (!marriage)
            return;
        if (married != ((marriage->m_state & CMarriageMgr::kMarried) != 0)) {
            marriage->ClearMarriageRequests();
            // Plain assignment drops the flirting and proposing bits along with the old status,
            // leaving just the new status and the change mark.
            marriage->m_state = (married ? CMarriageMgr::kMarried : 0) | CMarriageMgr::kDataChanged;
        }
        if (married) {
            marriage->SetMarriageInfo(info);
            marriage->m_state |= CMarriageMgr::kDataChanged;
        }
    }

    void MarriageRequestsArrived(bool replace, const std::vector<MarriageRequest>& requests) override
    {
        if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get())
            marriage->SetMarriageRequest(replace, requests);
    }

    void MarriageRequestRemoved(unsigned id) override
    {
        if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get())
            marriage->DelMarriageRequest(id);
    }

    // If the state is already married, the requests are left alone and only the details are
    // replaced. False means there is no marriage manager.
    bool MarriageCreated(const MarriageInfo& info) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        if (!marriage)
            return false;
        if (!(marriage->m_state & CMarriageMgr::kMarried)) {
            // The requests are gone, and with them the own proposal and the proposals counted.
            marriage->ClearMarriageRequests();
            marriage->m_state = CMarriageMgr::kMarried | CMarriageMgr::kDataChanged;
        }
        marriage->SetMarriageInfo(info);
        marriage->m_state |= CMarriageMgr::kDataChanged;
        return true;
    }

    // Acts only when the id matches the marriage held here, so a repeated notice changes nothing:
    // the first one clears kMarried and the second returns false.
    bool MarriageDivorced(unsigned id) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        if (!marriage || !(marriage->m_state & CMarriageMgr::kMarried) || marriage->m_info.id != id)
            return false;
        marriage->m_state = CMarriageMgr::kDataChanged;
        marriage->ClearMarriageRequests();
        return true;
    }

    void OwnFlirtEnded() override
    {
        if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get())
            marriage->m_state &= ~CMarriageMgr::kFlirting;
    }

    bool OwnProposal(const _UserId& me, MarriageRequest& out) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        return marriage && CopyRequest(marriage->GetProposeRequest(me), out);
    }

    // Stricter than OwnProposal: the state must be unmarried and proposing before the request is
    // looked up. With kMarried set, a request still stored is not reported and out stays as it
    // was.
    bool OwnOpenProposal(const _UserId& me, MarriageRequest& out) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        return marriage && !(marriage->m_state & CMarriageMgr::kMarried) &&
               (marriage->m_state & CMarriageMgr::kProposing) && CopyRequest(marriage->GetProposeRequest(me), out);
    }

    bool OwnDivorceRequest(MarriageRequest& out) override
    {
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        return marriage && CopyRequest(marriage->GetDivorceRequest(), out);
    }
};

} // namespace

// The object is built on the first call, so it is ready even when the registration runs during
// program load. It lives until exit, and the caller must not delete it.
ISocialScreens* MenuSocialScreens()
{
    static MenuSocial screens;
    return &screens;
}
