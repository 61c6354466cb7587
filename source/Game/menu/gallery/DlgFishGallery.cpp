/*
 * Shows the gallery's fish cards in four tabs by star rating, each a scrolling list of card rows.
 * Show requests the exchange and gallery data and sets m_bRefresh; UpdateShow waits until both are
 * in, then InitGalData builds a sorted, padded list per tab and InitGalBook ties the current one
 * to the book. Until then Blocked turns away presses, releases and clicks. The book fills its rows
 * through SetGalItem, and a tapped card opens in m_pShow, from which OnClickCommonBack leads back
 * to the list.
 */
#include "Game/menu/gallery/DlgFishGallery.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/RaceFamilies.h"
#include "Game/game/Game.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CFishGalShow.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/GalleryColumn.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kFishGalCardKind = DlgFishGallery::kFishCardKind;
constexpr const char* kFishGalCanSyn = "can syn";

int FishGalKind(const Achievement& row)
{
    return row.c7_49[0];
}

int FishGalTarget(const Achievement& row)
{
    // The array c7_49 begins at column 7, so a column's index is its number less 7, and column 17
    // is element 10.
    return row.c7_49[17 - 7];
}

// Family has to be compared first, because PadList ends a run wherever the family changes and
// would pad a scattered family several times. Within a family lower ratings come first, and the
// target settles ties.
bool FishGalOrder(const _st_galItem_attri& a, const _st_galItem_attri& b)
{
    if (a.family != b.family)
        return a.family < b.family;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    return a.target < b.target;
}

} // namespace

DlgFishGallery::DlgFishGallery(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgFishGallery::~DlgFishGallery() = default;

// Tabs run from the highest rating down: 16 half stars or more give tab 0, 11 to 15 tab 1, 6 to 10
// tab 2, and fewer than 6 tab 3. A fish with 10 half stars, five whole ones, lands on tab 2.
int DlgFishGallery::TabOfRating(int halfStars)
{
    if (halfStars < 6)
        return 3;
    if (halfStars < 11)
        return 2;
    if (halfStars < 16)
        return 1;
    return 0;
}

bool DlgFishGallery::Init()
{
    DlgBase::Init();
    m_pShow = new CFishGalShow(m_pMenu, "hechengka8", this);
    m_pShow->Init();
    m_pTitle = FindUnder("hechengbiaotou");
    m_pTitleText = FindUnder("hechengbiaotou.txt");
    SetClipVisible(m_pTitle, false);
    m_pTabBar = FindUnder("tab");
    SetClipVisible(m_pTabBar, false);
    for (int t = 0; t < kTabs; ++t) {
        // The tab buttons are numbered from 02 in the movie, hence t + 2. Their icon frames run
        // the other way, so tab 0 gets frame 3 and tab 3 frame 0.
        m_pTabs[t] = FindUnder(NumberedName("tab.btntab%02d", t + 2).c_str());
        StopClipOnFrame(m_pTabs[t], 0);
        StopClipOnFrame(m_pTabs[t] ? RoradeVO::Find("bgicon", m_pTabs[t]) : nullptr, 3 - t);
    }
    // Movies with six tab buttons keep the outer two out of sight; most have only the four.
    if (m_pDlgChr) {
        SetClipVisible(RoradeVO::Search("tab.btntab01", m_pDlgChr), false);
        SetClipVisible(RoradeVO::Search("tab.btntab06", m_pDlgChr), false);
    }
    m_pListArea = FindUnder("animka");
    m_pListClip = FindUnder("animka.animka");
    for (int r = 0; r < kRows; ++r) {
        _st_fish_gal_group& row = m_groups[r];
        row.m_pClip = FindUnder(NumberedName("hechengkazu%02d", r + 1).c_str());
        for (int c = 0; c < kPerRow; ++c) {
            _st_fish_gal_item& card = row.m_items[c];
            card.m_pClip = FindUnder((NumberedName("hechengkazu%02d", r + 1) + NumberedName(".hechengka%02d", c + 1)).c_str());
            card.init(m_pMenu);
        }
        SetClipVisible(row.m_pClip, false);
    }
    m_book.SetCommonInfo(m_pMenu, this, &DlgFishGallery::SetGalItem, &DlgFishGallery::ClearGal, false);
    SetTabTipNum();
    _InitText();
    Show(false);
    return true;
}

void DlgFishGallery::Show(bool show)
{
    DlgBase::Show(show);
    // The card view is a dialog of its own, so it has to be hidden along with the gallery.
    if (!show) {
        if (m_pShow)
            m_pShow->Show(false);
        return;
    }
    m_curTab = 0;
    // The flag is raised before the requests go out, so the player cannot act on the old lists
    // while the new data is on its way.
    m_bRefresh = true;
    if (Game* game = Game::getInstance()) {
        game->SendGetExchangeSkillInfo();
        game->SendGetGalleryInfo();
    }
}

void DlgFishGallery::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateGalName(ms);
    UpdateShow();
    // The title follows the row at the top of the list, so here it only needs working out again
    // while the book is moving.
    if (std::fabs(m_book.m_speed) > 1e-6f)
        RefreshGalTitle();
    // The list glides and settles two steps a frame.
    if (m_book.m_pListClip) {
        m_book.UpdateSpeed(ms);
        m_book.ShowResItem();
    }
}

void DlgFishGallery::UpdateShow()
{
    const CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    const GalleryManager* gallery = GalleryManager::s_instance.get();
    // An exchange list that arrived empty still lets the cards be built.
    if (!m_bRefresh || !exchange || !exchange->m_listReceived || !gallery || gallery->GetNeedGetGallery())
        return;
    // Lowering the flag makes this a single build for each Show and opens the dialog to input
    // again.
    m_bRefresh = false;
    ShowListControls(true);
    if (m_pShow)
        m_pShow->Show(false);
    // The lists must be ready before the book, since InitGalBook fills the visible rows from them
    // straight away.
    InitGalData();
    InitGalBook(m_curTab);
    RefreshGalTitle();
    SetTabFrames();
}

void DlgFishGallery::ShowListControls(bool show)
{
    SetClipVisible(m_pListArea, show);
    SetClipVisible(m_pTabBar, show);
    SetClipVisible(m_pTitle, show);
    SetClipVisible(m_pScrollBtn, show);
}

void DlgFishGallery::SetTabFrames()
{
    for (int t = 0; t < kTabs; ++t)
        StopClipOnFrame(m_pTabs[t], t == m_curTab ? 1 : 0);
}

void DlgFishGallery::InitGalData()
{
    // The badge counts are reset together with the lists because the loop below adds to them.
    for (int t = 0; t < kTabs; ++t) {
        m_lists[t].clear();
        m_badges[t] = 0;
    }
    const GalleryManager* gallery = GalleryManager::s_instance.get();
    const CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    if (gallery)
        for (const auto& [id, item] : gallery->Items()) {
            if (!item || FishGalKind(item->m_record) != kFishGalCardKind)
                continue;
            _st_galItem_attri entry;
            // The entry points at the gallery's own record and does not copy it, so the lists must
            // be rebuilt if the gallery replaces its items.
            entry.item = &item->m_record;
            entry.target = FishGalTarget(item->m_record);
            entry.sortKey = DlgGalleryList::GetFishHalfStarNum(entry.target);
            entry.stars = entry.sortKey;
            entry.family = DlgGalleryList::GetRaceFamilyIdByRaceId(entry.target);
            entry.fishGalleryValue = exchange ? int(exchange->GetSkillIdByResultFish(entry.target)) : 0;
            // This flag puts the tag on the card and adds one to the number on its tab.
            entry.fishGalleryFlag = exchange && exchange->IsReachedExchangeCondition(unsigned(entry.fishGalleryValue));
            const int tab = TabOfRating(entry.sortKey);
            entry.tab = tab;
            m_lists[tab].push_back(entry);
            m_badges[tab] += entry.fishGalleryFlag ? 1 : 0;
        }
    // Sorting has to come before padding, as PadList only compares neighbours. An empty list stays
    // empty and gets no blank row.
    for (std::vector<_st_galItem_attri>& list : m_lists)
        if (!list.empty()) {
            std::sort(list.begin(), list.end(), FishGalOrder);
            PadList(list);
        }
    if (IsShow())
        SetTabTipNum();
}

// Fills up the last row of each family so that the next family starts on a new row, then adds one
// blank row after the last family. With a kPerRow of 4, families of 6 and 4 cards become 6 + 2 and
// 4 + 0 slots plus 4 blank ones, 16 slots in 4 rows.
void DlgFishGallery::PadList(std::vector<_st_galItem_attri>& list)
{
    std::vector<_st_galItem_attri> padded;
    size_t run = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        padded.push_back(list[i]);
        ++run;
        if (i + 1 < list.size() && list[i + 1].family == list[i].family)
            continue;
        _st_galItem_attri filler;
        // A filler carries its family because RefreshGalTitle reads the title from the last slot
        // of a row, which may well be a filler.
        filler.family = list[i].family;
        filler.tab = list[i].tab;
        // A remainder of 0 means the row is already full; without that case the subtraction would
        // add a whole row of fillers.
        for (size_t k = run % kPerRow ? kPerRow - run % kPerRow : 0; k > 0; --k)
            padded.push_back(filler);
        run = 0;
        if (i + 1 == list.size())
            for (int k = 0; k < kPerRow; ++k)
                padded.push_back(filler);
    }
    list.swap(padded);
}

void DlgFishGallery::SetTabTipNum()
{
    for (int t = 0; t < kTabs; ++t) {
        fplayer::character* badge = FindUnder(NumberedName("tab.btntab%02d.jiaobiao", t + 2).c_str());
        SetClipVisible(badge, m_badges[t] != 0);
        if (m_badges[t] != 0)
            SetText(FindUnder(NumberedName("tab.btntab%02d.jiaobiao.txt", t + 2).c_str()),
                    std::to_string(m_badges[t]).c_str());
    }
}

void DlgFishGallery::SetGalData(int tab, bool force)
{
    // Choosing the tab that is already open does nothing unless force is set, so the book keeps
    // its scroll position.
    if (tab < 0 || tab >= kTabs || (tab == m_curTab && !force))
        return;
    m_curTab = tab;
    InitGalBook(tab);
    RefreshGalTitle();
    SetTabFrames();
}

void DlgFishGallery::InitGalBook(int tab)
{
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &DlgFishGallery::SetGalItem, &DlgFishGallery::ClearGal, true);
    const int rows = Rows(tab);
    SetGalleryColumn(m_book, m_pListClip, kRows, 2, rows);
    m_book.m_scrollBar.m_moveMode = 2;
    m_book.m_pSlotClip0 = m_groups[0].m_pClip;
    m_book.m_pSlotClip1 = m_groups[1].m_pClip;
    // The measuring calls work with the list clip and the first two row clips, so they are left
    // out when the movie lacks one of them.
    if (m_pListClip && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
    }
    // The visible rows are filled directly, so the cards of the new tab appear without waiting for
    // the book to move.
    for (int slot = 0; slot < kRows; ++slot)
        SetGalItem(slot, m_book.m_firstItemIdx + slot, 1);
    StopClipOnFrame(m_pListClip, 0);
    SetClipVisible(m_pListClip, true);
}

// Fills or hides one slot and returns the next row in either case. ShowGroupInfo is given only the
// slot and works out the row from m_firstItemIdx, so that index must already agree with the slot
// and row passed here. A row before the first or past the last hides the slot.
int DlgFishGallery::SetGalItem(int slot, int row, int)
{
    if (slot < 0 || slot >= kRows)
        return row + 1;
    if (row >= 0 && row < Rows(m_curTab)) {
        ShowGroupInfo(slot);
        SetClipVisible(m_groups[slot].m_pClip, true);
    } else {
        SetClipVisible(m_groups[slot].m_pClip, false);
    }
    return row + 1;
}

// Besides hiding the rows this empties the lists of all tabs, so InitGalData has to run before
// cards can be shown again.
void DlgFishGallery::ClearGal()
{
    for (_st_fish_gal_group& row : m_groups)
        SetClipVisible(row.m_pClip, false);
    for (int t = 0; t < kTabs; ++t)
        m_lists[t].clear();
}

void DlgFishGallery::ShowGroupInfo(int slot)
{
    const std::vector<_st_galItem_attri>& list = m_lists[m_curTab];
    const int row = slot + m_book.m_firstItemIdx;
    for (int c = 0; c < kPerRow; ++c) {
        _st_fish_gal_item& card = m_groups[slot].m_items[c];
        const int i = kPerRow * row + c;
        // Blank slots end here. The two flags are dropped with the clip, so they do not carry over
        // from the entry the card showed before scrolling.
        if (i < 0 || i >= int(list.size()) || list[size_t(i)].target < 0 || !list[size_t(i)].item) {
            SetClipVisible(card.m_pClip, false);
            card.m_bShowName = false;
            card.m_bShowCompletion = false;
            continue;
        }
        const _st_galItem_attri& entry = list[size_t(i)];
        // The cast relies on entry.item pointing at a gallery item's record, as InitGalData sets
        // it.
        const auto& record = static_cast<const AchievementRecord&>(*entry.item);
        const bool dark = record.status[0] == 0;
        card.m_bDark = dark;
        SetGalCardAndModel(m_pMenu, card, FishGalTarget(record), dark, "");
        SetGalName(card, entry.item);
        SetGalStarLevel(card, entry.stars);
        SetClipVisible(card.m_pTag, entry.fishGalleryFlag);
        if (entry.fishGalleryFlag)
            SetText(card.m_pTagText, kFishGalCanSyn);
    }
}

// Names the family of the topmost visible row: the first row whose first card has its centre
// inside the scroll button, or row 0 if none has. With a kPerRow of 4, top 1 and a first index of
// 2, n is 4 * 3 + 4 = 16 and slot 15 is read. Padding keeps a row to one family, so its last slot
// speaks for all of it.
void DlgFishGallery::RefreshGalTitle()
{
    int top = 0;
    for (int r = 0; r < kRows; ++r) {
        fplayer::character* btn = m_groups[r].m_items[0].m_pBtn;
        if (!btn)
            continue;
        RoradeVO::Cursor centre;
        centre.x = GetChrCenterSwfX(btn);
        centre.y = GetChrCenterSwfY(btn);
        if (IsCursorOnChr(m_pScrollBtn, 0, centre)) {
            top = r;
            break;
        }
    }
    const std::vector<_st_galItem_attri>& list = m_lists[m_curTab];
    const int n = std::min(kPerRow * (top + m_book.m_firstItemIdx) + kPerRow, kPerRow * Rows(m_curTab));
    if (n > 0 && int(list.size()) >= n)
        SetText(m_pTitleText, GetRaceFamilyName(list[size_t(n - 1)].family).c_str());
}

void DlgFishGallery::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The id counts the card slots row by row, so dividing it by kPerRow gives back the row, and
    // the remainder is the column.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kPerRow; ++c)
            AddDisplayCallback(callback, m_groups[r].m_items[c].m_pDC, kPerRow * r + c);
}

bool DlgFishGallery::Blocked() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return EffectRunning() || (waits && waits->IsWaiting()) || m_bRefresh;
}

bool DlgFishGallery::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onPressed(path, ch, controller, cursor);
    LOG_N("Book<T>::OnPressed");
    if (m_book.m_pListClip)
        m_book.OnPressed(cursor);
    // A press that stops a glide marks no card.
    if (m_book.m_moveState != BookImpl::MOVE_PRESSED)
        return true;
    // The press arrives on the scroll button, not on a card, so the card is found by testing the
    // cursor against each one whose own clip and row are visible.
    for (_st_fish_gal_group& row : m_groups)
        for (_st_fish_gal_item& card : row.m_items)
            if (card.m_pClip && card.m_pClip->m_visible && row.m_pClip && row.m_pClip->m_visible &&
                IsCursorOnChr(card.m_pBtn, 0, cursor)) {
                StopClipOnFrame(card.m_pState, 1);
                return true;
            }
    return true;
}

bool DlgFishGallery::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onReleased(path, ch, controller, cursor);
    LOG_N("Book<T>::OnReleased");
    m_book.OnReleased(cursor);
    // All cards go back to the resting frame, since the book may have carried the pressed one away
    // from the cursor.
    for (_st_fish_gal_group& row : m_groups)
        for (_st_fish_gal_item& card : row.m_items)
            StopClipOnFrame(card.m_pState, 0);
    return true;
}

bool DlgFishGallery::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pScrollBtn)
        return false;
    m_book.OnDragged(cursor);
    return true;
}

bool DlgFishGallery::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    for (int t = 0; t < kTabs; ++t)
        if (ch && ch == m_pTabs[t]) {
            SetGalData(t, false);
            return DlgBase::onClicked(path, ch, controller, cursor);
        }
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onClicked(path, ch, controller, cursor);
    LOG_N("Book<T>::OnClicked");
    m_book.OnClicked(cursor);
    // The book judges the gesture, and a card opens only when it ends up in MOVE_CLICKED, so
    // dragging across a card does not open it.
    if (m_book.m_moveState == BookImpl::MOVE_CLICKED)
        TapCard(cursor);
    return true;
}

// Finds the card under the cursor and turns its place into a list index. With a kPerRow of 4 and
// the book at row 3, the third card in the second slot row is 4 * (1 + 3) + 2 = 18. An index past
// the end or a negative target opens nothing and leaves the list on screen.
bool DlgFishGallery::TapCard(const RoradeVO::Cursor& cursor)
{
    const std::vector<_st_galItem_attri>& list = m_lists[m_curTab];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kPerRow; ++c) {
            const _st_fish_gal_item& card = m_groups[r].m_items[c];
            if (!IsCursorOnChr(card.m_pBtn, 0, cursor))
                continue;
            const int i = kPerRow * (r + m_book.m_firstItemIdx) + c;
            if (i < 0 || i >= int(list.size()) || list[size_t(i)].target < 0)
                return false;
            ShowListControls(false);
            if (m_pShow) {
                m_pShow->Show(true);
                m_pShow->SetShowData(list[size_t(i)].target,
                                     list[size_t(i)].item ? int(list[size_t(i)].item->id) : 0);
            }
            return true;
        }
    return false;
}

// Goes back one level at a time: an open card view is closed and the list controls return, and
// only without one does the gallery itself give way to the previous dialog.
bool DlgFishGallery::OnClickCommonBack()
{
    if (!m_pShow || !m_pShow->IsShow())
        return DlgBase::BackToLastDlg();
    ShowListControls(true);
    m_pShow->Show(false);
    InitGalData();
    SetGalData(m_curTab, false);
    return true;
}
