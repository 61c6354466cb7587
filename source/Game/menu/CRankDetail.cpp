/*
 * Runs a ranking page: boards of one view as tabs, a scrolling list of rows, and a reward panel
 * with a countdown. The four-argument Show stores view, board and period; SelectTab turns them
 * into the current tab, and CurBoard and CurDetail find their data through these fields.
 * SetDetailGroupShow chooses between two row layouts and InitBook ties the list to the chosen one.
 * Update watches the first row in view and requests scores from the server when it changes. Init
 * comes first, since it finds the clips and gives both books their touch areas.
 */
#include "Game/menu/CRankDetail.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

namespace {

// The first row in view: the slots hold the rows from the list's first item on, and while the
// list scrolls within its slots its clip has moved up by whole rows past that item.
int FirstShownRow(BookImpl& book)
{
    // The item index can be -1 for a list at its top, which counts as row 0. The scrolled distance
    // is cut to whole rows: first item 10, one item per row, a row size of 60 and a clip moved up
    // by 130 give row 12.
    int first = std::max(0, book.m_firstItemIdx);
    if (book.m_pListClip && book.m_itemWidth > 0 && book.m_perRow > 0)
        first += std::max(0, int((book.m_originPos - book.GetCurrAnimPos()) / book.m_itemWidth)) * book.m_perRow;
    return first;
}

constexpr int kVisibleRowsA = 4;
constexpr int kVisibleRowsB = 3;
constexpr int kRankCapRow = 999;
constexpr int kScrollBarMoveMode = 2;

// Null without a session. The client is a member of the session, so the pointer must not be kept
// beyond it.
vkrn::vkrn_client* DetailClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

} // namespace

CRankDetail::CRankDetail(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    // SetDetailGroupShow keeps pointers to these elements in m_curLines, so the vectors must not
    // be resized while those pointers are in use.
    m_linesA.resize(kLines);
    m_linesB.resize(kLines);
}

bool CRankDetail::Init()
{
    DlgBase::Init();
    m_title = FindUnder("text");
    m_txtRank = FindUnder("txtrank");
    m_txtPlayer = FindUnder("txtplayer");
    m_txtScore = FindUnder("txtscore");
    // The two jump buttons sit beside this dialog's clip and not inside it, so they are searched
    // from its parent.
    fplayer::character* parentClip = m_pDlgChr ? m_pDlgChr->get_parent() : nullptr;
    m_btnTop = parentClip ? RoradeVO::Find("btnbenzhou02", parentClip) : nullptr;
    m_btnMine = parentClip ? RoradeVO::Find("btnbenzhou03", parentClip) : nullptr;
    SetClipFrame(m_btnTop, 0);
    SetClipFrame(m_btnMine, 0);
    if (m_parentType == PARENT_RANK_LIST)
        if (auto* list = dynamic_cast<DlgRankList*>(m_pParentDlg))
            m_pParentTabs = &list->GetTabs();
    if (m_parentType == PARENT_RANK_HONOR)
        if (auto* honour = dynamic_cast<DlgRankHonor*>(m_pParentDlg))
            m_pParentTabs = &honour->GetTabs();
    m_myRow.root = FindUnder("zijixianshi");
    if (m_myRow.root)
        m_myRow.init(m_pMenu);
    m_pScrollBtn = FindUnder("btnscroll");
    m_layoutA = FindUnder("paihang02");
    m_layoutB = FindUnder("paihang01");
    const struct {
        fplayer::character* layout;
        std::vector<st_detail_item>* lines;
        fplayer::character** scroll;
        fplayer::character** bar;
    } layouts[] = {{m_layoutA, &m_linesA, &m_scrollA, &m_barA}, {m_layoutB, &m_linesB, &m_scrollB, &m_barB}};
    // Both layouts use the same clip names inside, so each search starts at its own layout. Line
    // names count from 1 and the vector from 0; a missing clip leaves a null root and that line is
    // not initialised.
    for (const auto& l : layouts) {
        for (int i = 0; i < kLines; ++i) {
            st_detail_item& line = (*l.lines)[size_t(i)];
            line.root = l.layout ? RoradeVO::Find(NumberedName("bgline%02d", i + 1).c_str(), l.layout) : nullptr;
            if (line.root)
                line.init(m_pMenu);
        }
        *l.scroll = l.layout ? RoradeVO::Find("btnscroll", l.layout) : nullptr;
        *l.bar = l.layout ? RoradeVO::Find("bgScrollbargroup.btnBar", l.layout) : nullptr;
    }
    m_rewardPanel = FindUnder("paihangkuang");
    m_rewardCaption = FindUnder("paihangkuang.txt01");
    m_rewardCountdown = FindUnder("paihangkuang.txt02");
    m_rewardNote = FindUnder("paihangkuang.txt03");
    m_rewardSlots.clear();
    for (int k = 1; k <= kRewardSlots; ++k) {
        st_reward_item slot;
        slot.icon = m_rewardPanel ? RoradeVO::Find(NumberedName("icon%02d", k).c_str(), m_rewardPanel) : nullptr;
        if (slot.icon) {
            slot.callback = RoradeVO::Find("callback", slot.icon);
            slot.text = RoradeVO::Find("txt01", slot.icon);
            slot.range = RoradeVO::Find("txt02", slot.icon);
        }
        SetClipVisible(slot.icon, false);
        // The slot is stored even without its icon, so that slot k stays at index k - 1.
        m_rewardSlots.push_back(slot);
    }
    _InitText();
    Show(false);
    m_bookA.m_pTouchArea = m_scrollA;
    m_bookA.m_pBarButton = m_barA;
    m_bookB.m_pTouchArea = m_scrollB;
    m_bookB.m_pBarButton = m_barB;
    return true;
}

// A missing clip or menu is skipped and a null text is written as an empty one, so callers can
// pass the results of their lookups unchecked.
void CRankDetail::SetClipText(fplayer::character* clip, const char* text, eng::video::SColor colour)
{
    if (clip && m_pMenu)
        m_pMenu->SetSWFText(clip, text ? text : "", colour, false);
}

void CRankDetail::_InitText()
{
    SetClipText(m_title, "");
    SetClipText(m_txtRank, MenuText(1885));
    SetClipText(m_txtPlayer, MenuText(152));
    SetClipText(m_txtScore, MenuText(161));
    if (m_btnTop)
        SetClipText(RoradeVO::Find("text", m_btnTop), MenuText(1906));
    if (m_btnMine)
        SetClipText(RoradeVO::Find("text", m_btnMine), MenuText(1907));
    // Blanks the parent's tab captions too, so SetTabTextAndFrame has to run after this; Show
    // keeps that order through SelectTab.
    if (m_pParentTabs)
        for (st_detail_tab& tab : *m_pParentTabs)
            SetClipText(tab.text, "");
    for (st_detail_item& line : m_linesA)
        line.initText();
    for (st_detail_item& line : m_linesB)
        line.initText();
    SetClipText(m_rewardCaption, MenuText(2165));
    SetClipText(m_rewardCountdown, "");
    SetClipText(m_rewardNote, MenuText(2189));
}

// Points into the game's list of views, so the result should be used at once and not stored across
// a change of that list. Null for an index outside it.
const LEADERBOARD_VIEW* CRankDetail::GetCurRank() const
{
    const Game* game = Game::getInstance();
    if (!game || m_viewIdx < 0 || size_t(m_viewIdx) >= game->m_vecLeaderboardViews.size())
        return nullptr;
    return &game->m_vecLeaderboardViews[size_t(m_viewIdx)];
}

const SUB_LEADERBOARD* CRankDetail::CurBoard() const
{
    const LEADERBOARD_VIEW* view = GetCurRank();
    if (!view || m_curTab < 0 || size_t(m_curTab) >= m_tabs.size())
        return nullptr;
    // A tab holds the board's index within the view. The index is checked again here, because a
    // tab need not name one of the view's boards; such a tab gives null.
    const int index = m_tabs[size_t(m_curTab)].first;
    return index >= 0 && size_t(index) < view->subs.size() ? &view->subs[size_t(index)] : nullptr;
}

rank_detail_info* CRankDetail::CurDetail()
{
    CRankMgr* ranks = CRankMgr::s_instance.get();
    return ranks ? ranks->GetRankDetailInfo(m_boardId, m_period) : nullptr;
}

void CRankDetail::Show(bool show)
{
    ClearItem();
    if (show) {
        _InitText();
        const LEADERBOARD_VIEW* view = GetCurRank();
        m_bGuildBoard = view && view->number2 == 2;
        m_tabs.clear();
        // Each tab keeps its board's index and whether that board has score type 1.
        if (view)
            for (size_t i = 0; i < view->subs.size(); ++i)
                m_tabs.push_back({int(i), view->subs[i].score_type == 1});
        // Looks for the tab with the stored board and period. Without a match the first tab is
        // taken, and SelectTab then replaces the stored pair with that tab's board.
        int tab = 0;
        if (view)
            for (size_t i = 0; i < m_tabs.size(); ++i) {
                const SUB_LEADERBOARD& sub = view->subs[size_t(m_tabs[i].first)];
                if (uint32_t(sub.leaderboard_id) == m_boardId && uint32_t(sub.score_type) == m_period) {
                    tab = int(i);
                    break;
                }
            }
        SelectTab(tab);
        RefreshParentTitle();
    }
    DlgBase::Show(show);
}

// A negative view leaves everything as it was, even when the call asks to hide. The ids are stored
// before the inner Show, which reads them to choose the tab, and m_bNoEffect is true for that one
// call and then gets its earlier value back.
void CRankDetail::Show(bool show, int view, int board, int period)
{
    if (view < 0)
        return;
    m_viewIdx = view;
    m_boardId = uint32_t(board);
    m_period = uint32_t(period);
    const bool saved = m_bNoEffect;
    m_bNoEffect = true;
    Show(show);
    m_bNoEffect = saved;
}

void CRankDetail::RefreshParentTitle()
{
    if (m_parentType == PARENT_RANK_LIST)
        if (auto* list = dynamic_cast<DlgRankList*>(m_pParentDlg))
            list->RefreshTitle();
    if (m_parentType == PARENT_RANK_HONOR)
        if (auto* honour = dynamic_cast<DlgRankHonor*>(m_pParentDlg))
            honour->RefreshTitle();
}

void CRankDetail::SelectTab(int index)
{
    // Only a real change of tab sends the list back to its first row; selecting the current tab
    // again keeps the position.
    if (m_pCurBook && index != m_curTab) {
        m_pCurBook->SetFirstItemIdx(0);
        m_pCurBook->Rebind();
    }
    m_curTab = index;
    m_bFriendMode = index >= 0 && size_t(index) < m_tabs.size() && m_tabs[size_t(index)].first == kFriendTab;
    // Without a board the previous ids remain, so CurDetail goes on looking up the last board that
    // was found.
    if (const SUB_LEADERBOARD* board = CurBoard()) {
        m_boardId = uint32_t(board->leaderboard_id);
        m_period = uint32_t(board->score_type);
    }
    SetTabTextAndFrame();
    m_bRewardRefresh = true;
    // Zero stops the countdown in Update until a new end time is set.
    m_rewardEndTime = 0;
}

void CRankDetail::SetTabTextAndFrame()
{
    const LEADERBOARD_VIEW* view = GetCurRank();
    SetClipText(m_title, view ? view->text2.c_str() : "");
    st_detail_tab* tab = m_pParentTabs && !m_pParentTabs->empty() ? &m_pParentTabs->front() : nullptr;
    const SUB_LEADERBOARD* board = CurBoard();
    // One button stands for all tabs and its frame tells which is current. A view with a single
    // board gets frame 2; otherwise the frame is the tab's board index, or 0 when no tab is valid.
    if (tab && tab->button) {
        SetClipVisible(tab->button, true);
        const int frame = view && view->subs.size() == 1 ? 2 : (m_curTab >= 0 && size_t(m_curTab) < m_tabs.size()
                                                                    ? m_tabs[size_t(m_curTab)].first
                                                                    : 0);
        SetClipFrame(tab->button, frame);
    }
    if (tab)
        SetClipText(tab->text, m_bFriendMode ? "FRIEND" : board ? board->text1.c_str() : "", g_selected_tab_font_color);
    SetClipText(m_txtScore, board ? board->text2.c_str() : "");
}

void CRankDetail::SetDetailGroupShow(bool show)
{
    // Layout B comes with the reward panel, layout A without it. The line pointers are collected
    // before InitBook, which takes its first two slots from them.
    SetClipVisible(m_layoutA, !show);
    SetClipVisible(m_layoutB, show);
    SetClipVisible(m_rewardPanel, show);
    fplayer::character* layout = show ? m_layoutB : m_layoutA;
    m_mask = layout ? RoradeVO::Find("mask", layout) : nullptr;
    m_curLines.clear();
    for (st_detail_item& line : show ? m_linesB : m_linesA)
        m_curLines.push_back(&line);
    InitBook(show ? m_bookB : m_bookA, show ? 1 : 0);
    RefreshMyRank();
}

void CRankDetail::InitBook(Book<CRankDetail>& book, int layout)
{
    // ResetBook runs on the whole book, so the touch area and bar that Init assigned are saved
    // first and put back after it.
    fplayer::character* touch = book.m_pTouchArea;
    fplayer::character* bar = book.m_pBarButton;
    m_pCurBook = &book;
    book.ResetBook();
    book.m_pTouchArea = touch;
    book.m_pBarButton = bar;
    book.SetCommonInfo(m_pMenu, this, &CRankDetail::SetItem, &CRankDetail::ClearItem, false);
    AddBook(&book);
    const int count = GetDataCount();
    fplayer::character* layoutClip = layout == 1 ? m_layoutB : m_layoutA;
    m_group = layoutClip ? RoradeVO::Find("bggroup", layoutClip) : nullptr;
    fplayer::character* barGroup = layoutClip ? RoradeVO::Find("bgScrollbargroup", layoutClip) : nullptr;
    const int visible = layout == 1 ? kVisibleRowsB : kVisibleRowsA;
    book.SetItemCount(count);
    book.SetAxis(2);
    book.m_pListClip = m_group;
    book.m_pSlotClip0 = m_curLines.size() > 1 ? m_curLines[0]->root : nullptr;
    book.m_pSlotClip1 = m_curLines.size() > 1 ? m_curLines[1]->root : nullptr;
    book.m_slotCount = book.m_slotRows = kLines;
    book.m_perRow = 1;
    book.m_visibleRows = visible;
    book.m_pScrollBarClip = barGroup;
    SetClipVisible(m_group, count > 0);
    if (m_group && book.m_pSlotClip0 && book.m_pSlotClip1) {
        // The distance between the first two slots is the height of a row. With a distance of 60,
        // three visible rows and 100 entries, the bar gets a view of 180 and a content of 6000.
        const float pitch = GetClipMember(book.m_pSlotClip1, "_y") - GetClipMember(book.m_pSlotClip0, "_y");
        book.m_scrollBar.Init(kScrollBarMoveMode, m_pMenu, barGroup, pitch * float(visible), pitch * float(count));
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.Rebind();
        m_group->goto_frame(0);
    }
    SetClipVisible(barGroup, count > visible);
    // FirstShownRow gives 0 or more, so -2 cannot match and the next Update requests scores for
    // the new list.
    m_lastFirstItem = -2;
}

// Where the list starts for the player's own rank: five ranks above it, or 1 for ranks up to 4 and
// for a missing record. Rank 12 gives 7.
int CRankDetail::Anchor()
{
    rank_detail_info* detail = CurDetail();
    const int own = detail ? detail->rank : 0;
    return own > 4 ? own - 5 : 1;
}

// In friend mode this is the size of the friend list of the view's first board, 0 until that list
// exists. Otherwise it is the smaller of the total and the entries held, and a negative total
// counts as 0: a total of 999 with 10 entries gives 10.
int CRankDetail::GetDataCount()
{
    if (m_bFriendMode) {
        const LEADERBOARD_VIEW* view = GetCurRank();
        CRankMgr* ranks = CRankMgr::s_instance.get();
        if (!view || view->subs.empty() || !ranks)
            return 0;
        const auto it = ranks->GetFriendRank().find(uint32_t(view->subs[0].leaderboard_id));
        return it == ranks->GetFriendRank().end() ? 0 : int(it->second.size());
    }
    rank_detail_info* detail = CurDetail();
    if (!detail)
        return 0;
    return std::max(0, std::min(detail->totalCount, int(detail->details.size())));
}

// Rows normally map to the rank one higher, so row 0 is rank 1. If the player's anchor a lies at
// or past kRankLimit, the rows from 999 on continue around the player instead: row 999 is rank a
// and row 1001 is a + 2.
int CRankDetail::RankKeyOfRow(int row)
{
    const int a = Anchor();
    if (a >= kRankLimit && row >= kRankCapRow)
        return a + (row - kRankCapRow);
    return row + 1;
}

// Takes over a changed row count and moves the list to the target. The top and own-rank targets
// choose a new first row; other calls keep the present one unless the list has shrunk beneath it.
// In friend mode both targets lead to the top.
void CRankDetail::RefreshDetailBook(int target)
{
    if (!m_pCurBook)
        return;
    Book<CRankDetail>& book = *m_pCurBook;
    const int count = GetDataCount();
    int first = book.m_firstItemIdx;
    bool flag = false;
    if (m_bFriendMode) {
        if (target == TAR_TOP || target == TAR_MY_RANK)
            first = -1;
    } else if (target == TAR_TOP) {
        first = -1;
    } else if (target == TAR_MY_RANK) {
        const int a = Anchor();
        // Own rank 20 has anchor 15, which is row 14; the added 3 make it 17, two rows above row
        // 19 that holds rank 20. An anchor past the limit goes to row 999, where RankKeyOfRow
        // starts the player's surroundings.
        first = a < kRankLimit ? a - 1 : kRankCapRow;
        if (first > 2)
            first += 3;
        flag = true;
    } else if (book.m_itemCount > count && book.m_lastItemIdx >= count) {
        // The list became shorter than the rows on display, so it steps back until its last
        // entries fill the slots.
        first = count - kLines;
    }
    if (first <= 0)
        first = -1;
    book.SetItemCount(count);
    SetClipVisible(m_group, count > 0);
    if (book.m_pScrollBarClip)
        SetClipVisible(book.m_pScrollBarClip, count > book.m_visibleRows);
    if (book.m_pSlotClip0 && book.m_pSlotClip1) {
        const float pitch = GetClipMember(book.m_pSlotClip1, "_y") - GetClipMember(book.m_pSlotClip0, "_y");
        // The content height depends on the count, so the bar is set up again before the list is
        // moved.
        book.m_scrollBar.Init(kScrollBarMoveMode, m_pMenu, book.m_pScrollBarClip, pitch * float(book.m_visibleRows),
                              pitch * float(count));
    }
    // A negative first row brings the list back to its top.
    book.SetFirstItemIdx(first, flag);
    book.UpdateMoveScope();
    book.Rebind();
    book.UpdateScrollBarPos();
    // Forces a request on the next Update even if the first row in view has stayed the same.
    m_lastFirstItem = -2;
}

void CRankDetail::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_pCurBook) {
        m_pCurBook->Update(ms);
        // Compared on each call but acted on only when the row changes, so a list at rest sends
        // nothing.
        if (const int shown = FirstShownRow(*m_pCurBook); shown != m_lastFirstItem) {
            m_lastFirstItem = shown;
            if (m_bFriendMode)
                SendGetFriendDetail();
            else
                SendGetRankDetail();
        }
    }
    UpdateRewardInfo();
    IsRankReachedEndTime();
    if (m_rewardEndTime > 0)
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->SetRankEndTime(m_rewardEndTime, m_rewardCountdown, m_pMenu);
}

// Requests the scores of one page from the first row in view, leaving out ranks already marked.
// Nothing is asked until the player's own rank is known, that is, while GetMyRank is negative.
void CRankDetail::SendGetRankDetail()
{
    const SUB_LEADERBOARD* board = CurBoard();
    rank_detail_info* detail = CurDetail();
    Game* game = Game::getInstance();
    vkrn::vkrn_client* client = DetailClient();
    if (!board || !detail || !game)
        return;
    if (game->GetMyRank(m_boardId, m_period) < 0)
        return;
    // Looked up again so that the code below does not depend on GetMyRank leaving the records in
    // place.
    detail = CurDetail();
    if (!detail)
        return;
    if (detail->totalCount < 0)
        detail->totalCount = kRankCapRow;
    const int first = m_pCurBook ? FirstShownRow(*m_pCurBook) : 0;
    const int a = Anchor();
    // The same mapping as RankKeyOfRow, written for the first row in view.
    const int k = a >= kRankLimit && first >= kRankCapRow ? first + a - kRankCapRow : first + 1;
    if (k >= kRankLimit)
        return;
    const int end = std::min(k + kPage, kRankLimit);
    // Neighbouring ranks that are missing are joined into one request. If 4 to 6 are missing and 7
    // is marked, reaching 7 sends a request from 4 with length 3.
    int runStart = -1;
    auto request = [&](int from, int length) {
        if (client && length > 0)
            client->RequestLeaderboardRank(m_boardId, uint8_t(m_period), unsigned(from), unsigned(length));
    };
    for (int rank = k; rank < end; ++rank) {
        st_score_info& row = detail->details[rank];
        if (!row.bLoad) {
            if (runStart < 0)
                runStart = rank;
        } else if (runStart >= 0) {
            request(runStart, rank - runStart);
            runStart = -1;
        }
        // The mark means requested, not arrived; it keeps the next scroll step from asking for the
        // same ranks again.
        row.bLoad = true;
    }
    if (runStart >= 0) {
        // A run still open at the end is stretched to a full page from its own start, cut at
        // kRankLimit. The ranks this adds beyond the loop's end are marked as well.
        const int length = std::min(kPage, kRankLimit - runStart);
        request(runStart, length);
        for (int rank = runStart; rank < runStart + length; ++rank)
            detail->details[rank].bLoad = true;
    }
}

void CRankDetail::SendGetFriendDetail()
{
    const LEADERBOARD_VIEW* view = GetCurRank();
    CRankMgr* ranks = CRankMgr::s_instance.get();
    if (!view || view->subs.empty() || !ranks)
        return;
    const uint32_t board = uint32_t(view->subs[0].leaderboard_id);
    // The entry itself is the sign that this board was asked for, so each board is requested once
    // for as long as its entry stays.
    if (ranks->GetFriendRank().count(board))
        return;
    if (vkrn::vkrn_client* client = DetailClient())
        client->RequestFriendLeaderboardScore(board);
    // Indexing creates the empty entry that the test above looks for; GetDataCount reports 0 rows
    // from it until it is filled.
    ranks->GetFriendRank()[board];
}

bool CRankDetail::ButtonUsable(const fplayer::character* button)
{
    // Frames 0 and 1 are the normal and pressed looks; a button on a later frame takes no input.
    return button && button->get_current_frame() <= 1;
}

bool CRankDetail::OnList(const fplayer::character* ch) const
{
    // The null test matters because a layout without its clip leaves these members null, and a
    // null clip would then match.
    return ch && (ch == m_scrollA || ch == m_scrollB);
}

bool CRankDetail::OnBar(const fplayer::character* ch) const
{
    return ch && (ch == m_barA || ch == m_barB);
}

bool CRankDetail::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if ((waits && waits->IsWaiting()) || EffectRunning())
        return false;
    // If a button was not found, a null clip would match it here; ButtonUsable turns that case
    // away.
    if ((ch == m_btnTop || ch == m_btnMine) && ButtonUsable(ch)) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
        return true;
    }
    if (OnList(ch) || OnBar(ch))
        return true;
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool CRankDetail::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if ((waits && waits->IsWaiting()) || EffectRunning())
        return false;
    if ((ch == m_btnTop || ch == m_btnMine) && ButtonUsable(ch)) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
        return true;
    }
    if (OnList(ch) || OnBar(ch))
        return true;
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool CRankDetail::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (waits && waits->IsWaiting())
        return false;
    // Claims the drag for the list and the bar only.
    return OnList(ch) || OnBar(ch);
}

bool CRankDetail::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if ((waits && waits->IsWaiting()) || EffectRunning())
        return false;
    if (OnList(ch)) {
        // The book must have judged the touch a click, so letting go after a scroll does not act
        // on a row. The event is used up either way.
        if (m_pCurBook && m_pCurBook->m_moveState == BookImpl::MOVE_CLICKED)
            OnClickedDetailPage(cursor);
        return true;
    }
    if (OnBar(ch))
        return true;
    if (ch && ch == m_btnTop && ButtonUsable(ch)) {
        RefreshDetailBook(TAR_TOP);
        return true;
    }
    if (ch && ch == m_btnMine && ButtonUsable(ch)) {
        RefreshDetailBook(TAR_MY_RANK);
        return true;
    }
    st_detail_tab* tab = m_pParentTabs && !m_pParentTabs->empty() ? &m_pParentTabs->front() : nullptr;
    if (tab && ch && ch == tab->button) {
        if (!m_tabs.empty()) {
            // Steps to the next tab and wraps around: with two tabs, 1 goes back to 0. A single
            // tab leads to itself and nothing is selected again.
            const int next = (m_curTab + 1) % int(m_tabs.size());
            if (next != m_curTab)
                SelectTab(next);
        }
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
