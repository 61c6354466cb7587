/*
 * Runs the screen that frames a single rank detail page. Opening it writes the title, makes sure
 * the per-board records exist and marks them for refresh, either at once or from Update when the
 * leaderboard views come later. Page changes go through the detail object, and the title is
 * rewritten after them because it depends on what the page shows. Closing empties the records that
 * the Game singleton holds, so a later opening starts without old rows. Press, release and click
 * are dropped while a wait or an effect runs.
 */
#include "Game/menu/DlgRankList.h"

#include "Game/app/GameThread.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

namespace {

void OpenRankPortalPage(const char* page, uint32_t board)
{
    // Nine characters of text, at most eleven for an int and the terminator make 21 bytes, so 32
    // cannot cut the number short. Board 12 gives "board_id=12".
    char params[32];
    std::snprintf(params, sizeof params, "board_id=%d", int(board));
    g_strReefGemPage = page;
    g_strReefGemParams = params;
    // Raised last, so the page and its parameters are already filled in when the flag becomes
    // true.
    g_showReefGemPlus = true;
}

} // namespace

// Fills one of two text clips and blanks the other, so a switch between list and page leaves no
// old title behind. The menu comes from the detail page: without one the string is still built,
// but nothing is drawn.
void WriteRankTitle(DlgBase&, CRankDetail* detail, std::string& title, fplayer::character* titleText,
                    fplayer::character* secondText)
{
    const Game* game = Game::getInstance();
    const std::string listTitle = game ? game->m_leaderboardTitle.c_str() : "";
    BaseMenu* menu = detail ? detail->GetMenu() : nullptr;
    auto set = [&](fplayer::character* clip, const std::string& text) {
        if (clip && menu)
            menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0), false);
    };
    if (detail && detail->IsShow()) {
        title = listTitle;
        // With a list title "Season" and a view named "Weekly" the result is two lines, "Season"
        // above "Weekly". Without a current view the list title stands alone.
        if (const LEADERBOARD_VIEW* view = detail->GetCurRank())
            title += "\n" + view->text1;
        set(secondText, title);
        set(titleText, "");
    } else {
        title = listTitle;
        set(titleText, title);
        set(secondText, "");
    }
}

void ForgetRankPages()
{
    // The records are reset in place, not removed, so the vector keeps its size and Show does not
    // have to build it again. A total of -1 is no real count, which keeps a wiped board apart from
    // one counted as empty.
    if (Game* game = Game::getInstance())
        for (rank_detail_info& record : game->m_vecRankDetail) {
            record.totalCount = -1;
            record.details.clear();
            record.needRefresh = 0;
        }
    if (CRankMgr* ranks = CRankMgr::s_instance.get())
        ranks->GetFriendRank().clear();
}

void MarkRankDetailsForRefresh()
{
    if (Game* game = Game::getInstance())
        for (rank_detail_info& record : game->m_vecRankDetail)
            record.needRefresh = 1;
}

DlgRankList::DlgRankList(BaseMenu* menu, const char* clip) : DlgBase(menu, clip) {}

bool DlgRankList::Init()
{
    DlgBase::Init();
    SetClipVisible(FindUnder("shijiantiao"), false);
    m_btnHelp = FindUnder("btnhelp");
    if (m_btnHelp) {
        SetClipFrame(m_btnHelp, 0);
        RegisterChNewPos(m_btnHelp, ADJUST_TOP_RIGHT);
    }
    // The tab is set up before the detail page is created, because the page receives this screen
    // and can reach the tabs through GetTabs.
    st_detail_tab tab;
    tab.button = FindUnder(NumberedName("btnbenzhou%02u", 1).c_str());
    if (tab.button) {
        tab.text = RoradeVO::Find("text", tab.button);
        SetClipFrame(tab.button, 0);
        SetClipVisible(tab.button, false);
    }
    // Replaces the whole list, so it holds exactly one entry even after a second Init or when the
    // button clip was not found.
    m_tabs.assign(1, tab);
    for (int n = 1; n <= 4; ++n)
        SetClipVisible(FindUnder(NumberedName("btn%02d", n).c_str()), false);
    m_pDetail = new CRankDetail(m_pMenu, "bgplayerrankgroup", this);
    m_pDetail->SetParentType(CRankDetail::PARENT_RANK_LIST);
    m_pDetail->Init();
    SetClipVisible(FindUnder("youbianjiangli"), false);
    _InitText();
    Show(false);
    return true;
}

// Leaves the title blank. Show therefore calls RefreshTitle after this, not before.
void DlgRankList::_InitText()
{
    m_title.clear();
    DlgBase::_InitText();
    SetText(FindUnder("bgtop.text01"), "");
    SetText(FindUnder("bgtop.text02"), "");
}

void DlgRankList::RefreshTitle()
{
    WriteRankTitle(*this, m_pDetail, m_title, m_pTitleText, FindUnder("bgtop.text02"));
}

void DlgRankList::Show(bool show)
{
    Game* game = Game::getInstance();
    if (show) {
        _InitText();
        RefreshTitle();
        m_bRefreshPending = true;
        // The records must exist before they are marked: MarkRankDetailsForRefresh walks this
        // vector and would do nothing on an empty one.
        if (game && game->m_vecRankDetail.empty())
            game->InitRankDetail();
        if (game && !game->m_vecLeaderboardViews.empty() && m_bRefreshPending) {
            m_bRefreshPending = false;
            MarkRankDetailsForRefresh();
        }
        DlgBase::Show(true);
        return;
    }
    ForgetRankPages();
    if (m_pDetail)
        m_pDetail->Show(false);
    // The homepage is told only after the records it could read through Game have been emptied
    // above.
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* home = dynamic_cast<DlgRankHomepage*>(lgm->GetDlg(LGM::DLG_RANK_HOMEPAGE)))
            home->ForceUpdateDetail();
    DlgBase::Show(false);
}

void DlgRankList::Update(int ms)
{
    DlgBase::Update(ms);
    const Game* game = Game::getInstance();
    // Catches views that arrive after the screen was opened. The flag is lowered first, so the
    // boards are marked once per opening and not on every tick.
    if (m_bRefreshPending && game && !game->m_vecLeaderboardViews.empty()) {
        m_bRefreshPending = false;
        MarkRankDetailsForRefresh();
    }
}

// The rank type is ignored. If the list has not been obtained yet the frame opens without a page,
// and RefreshRankListPage opens view 0 later.
void DlgRankList::ShowTarRankList(RankType)
{
    Show(true);
    Game* game = Game::getInstance();
    if (game && game->IsRankListObtained())
        ShowRankDetailPage(0, 0);
}

void DlgRankList::RefreshRankListPage()
{
    // A screen opened before the list arrived shows the first view now.
    if (IsShow() && m_pDetail && !m_pDetail->IsShow())
        ShowRankDetailPage(0, 0);
    // Runs even when no page was opened, since the list title may have changed as well.
    RefreshTitle();
}

void DlgRankList::ShowRankDetailPage(int view, int board)
{
    if (view < 0 || !m_pDetail)
        return;
    m_pDetail->Show(true, view, board, 0);
    // Must follow the page's Show, because WriteRankTitle asks the page whether it is visible and
    // which view it holds.
    RefreshTitle();
}

void DlgRankList::RefreshMyRankShow()
{
    if (m_pDetail && m_pDetail->IsShow())
        m_pDetail->RefreshDetailBook(CRankDetail::TAR_KEEP);
}

void DlgRankList::RefreshDetailBook()
{
    if (m_pDetail && m_pDetail->IsShow())
        m_pDetail->RefreshDetailBook(CRankDetail::TAR_KEEP);
}

bool DlgRankList::BackToLastDlg()
{
    DlgBase::BackToLastDlg();
    return true;
}

bool DlgRankList::TouchBlocked()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgRankList::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    // The null test matters: a missing help button is null too, and a null clip would otherwise
    // match it.
    if (ch && ch == m_btnHelp)
        SetClipFrame(m_btnHelp, 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgRankList::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    if (ch && ch == m_btnHelp)
        SetClipFrame(m_btnHelp, 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgRankList::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    if (ch && ch == m_btnHelp) {
        if (!IsCanAccessReefgem())
            return true;
        // The last sub-board of the visible view is sent, so subs with ids 3 and 7 send 7. Board 0
        // goes out when no page is shown or the view has no subs.
        uint32_t board = 0;
        const LEADERBOARD_VIEW* view = m_pDetail && m_pDetail->IsShow() ? m_pDetail->GetCurRank() : nullptr;
        if (view && !view->subs.empty())
            board = uint32_t(view->subs.back().leaderboard_id);
        OpenRankPortalPage("rank_help", board);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgRankList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, FindUnder("displaycallback_bg"), 0);
}
