/*
 * Shows the ranking of one board in a single detail page that Init creates. ShowTarRankDetail
 * resolves the board to a view, stores view, board and period, and calls Show, which hands these
 * three to the page. Hiding the screen drops the rank pages and makes the ranking home page ask
 * for its top rows again. Touches are refused while an effect runs, and the second dialog adds
 * that same check to its base's touch handling.
 */
#include "Game/menu/DlgRankHonor.h"

#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

DlgRankHonor::DlgRankHonor(BaseMenu* menu, const char* clip) : DlgBase(menu, clip) {}

bool DlgRankHonor::Init()
{
    DlgBase::Init();
    st_detail_tab tab;
    tab.button = FindUnder("btnrank");
    if (tab.button) {
        SetClipFrame(tab.button, 0);
        SetClipVisible(tab.button, false);
        RegisterChNewPos(tab.button, ADJUST_TOP_RIGHT);
        tab.text = RoradeVO::Find("txt", tab.button);
    }
    // There is one entry even when the movie has no such button, and assign keeps it at one if
    // Init runs again.
    m_tabs.assign(1, tab);
    m_btnHistory = FindUnder("btnhistory");
    if (m_btnHistory) {
        SetClipFrame(m_btnHistory, 0);
        SetClipVisible(m_btnHistory, false);
        RegisterChNewPos(m_btnHistory, ADJUST_TOP_LEFT);
    }
    m_pDetail = new CRankDetail(m_pMenu, "group", this);
    // The parent type is set ahead of the page's own Init, so it is already known there.
    m_pDetail->SetParentType(CRankDetail::PARENT_RANK_HONOR);
    m_pDetail->Init();
    _InitText();
    Show(false);
    return true;
}

void DlgRankHonor::ShowTarRankDetail(unsigned board, DlgBase* from, unsigned period)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    // Asked before the board is tested, so a call with board 0 also triggers the request for a
    // missing list.
    const bool obtained = game->IsRankListObtained();
    if (board == 0 || !obtained)
        return;
    CRankMgr* ranks = CRankMgr::s_instance.get();
    // View 0 is valid, so -1 stands for both an absent manager and an unknown board.
    const int view = ranks ? ranks->GetRankListIdxBy(int(board)) : -1;
    if (view < 0)
        return;
    // Show(true) reads these fields, so they must be stored before it is called. A refused board
    // returns earlier and leaves the previous choice in place.
    m_viewIdx = view;
    m_boardId = board;
    m_period = period;
    // With no caller given, nothing is hidden and the dialog to return to stays as it was.
    if (from) {
        from->Show(false);
        SetLastDlg(from);
    }
    Show(true);
}

void DlgRankHonor::Show(bool show)
{
    Game* game = Game::getInstance();
    if (show) {
        RefreshTitle();
        m_bRefreshPending = true;
        // The details are built before they are marked for refresh. Without views the marking is
        // skipped and m_bRefreshPending stays true.
        if (game && game->m_vecRankDetail.empty())
            game->InitRankDetail();
        if (game && !game->m_vecLeaderboardViews.empty() && m_bRefreshPending) {
            m_bRefreshPending = false;
            MarkRankDetailsForRefresh();
        }
        if (m_viewIdx >= 0 && m_pDetail) {
            m_pDetail->Show(true, m_viewIdx, int(m_boardId), int(m_period));
            // Written a second time because the title is made from the detail page, which has only
            // now been given its board.
            RefreshTitle();
        }
        DlgBase::Show(true);
        return;
    }
    // Init hides the screen too, so this also runs during setup, when the manager or the home page
    // may not exist yet; both are tested for null.
    ForgetRankPages();
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* home = dynamic_cast<DlgRankHomepage*>(lgm->GetDlg(LGM::DLG_RANK_HOMEPAGE)))
            home->ForceUpdateDetail();
    DlgBase::Show(false);
}

void DlgRankHonor::RefreshTitle()
{
    WriteRankTitle(*this, m_pDetail, m_title, m_pTitleText, FindUnder("bgtop.text02"));
}

void DlgRankHonor::RefreshDetailBook()
{
    if (m_pDetail)
        m_pDetail->RefreshDetailBook(CRankDetail::TAR_KEEP);
}

void DlgRankHonor::RefreshMyRankShow()
{
    // A hidden page is left alone. The player's own rank is refreshed before the book is.
    if (m_pDetail && m_pDetail->IsShow()) {
        m_pDetail->RefreshMyRank();
        m_pDetail->RefreshDetailBook(CRankDetail::TAR_KEEP);
    }
}

bool DlgRankHonor::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_btnHistory)
        SetClipFrame(m_btnHistory, 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgRankHonor::onReleased(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_btnHistory)
        SetClipFrame(m_btnHistory, 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgRankHonor::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // Board ids start at 1, so a page without a board opens no history. The access check comes
    // last and runs only when everything else holds.
    if (ch && ch == m_btnHistory && m_pDetail && m_pDetail->IsShow() && m_pDetail->GetBoardId() >= 1 &&
        IsCanAccessReefgem()) {
        // The longest int takes 11 characters, so with the 9 of "board_id=" and the terminator 21
        // of the 32 bytes are used. Board 12 gives "board_id=12".
        char params[32];
        std::snprintf(params, sizeof params, "board_id=%d", int(m_pDetail->GetBoardId()));
        g_strReefGemPage = "rank_history";
        g_strReefGemParams = params;
        // Set last, so the page name and parameters are in place once the flag is up.
        g_showReefGemPlus = true;
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

bool DlgRankBoard::Init()
{
    _InitText();
    Show(false);
    return true;
}

bool DlgRankBoard::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The effect check comes first and cuts the expression short, so the base does not see a touch
    // during an effect. Release and click below work the same way.
    return !EffectRunning() && DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgRankBoard::onReleased(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgRankBoard::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onClicked(path, ch, controller, cursor);
}
