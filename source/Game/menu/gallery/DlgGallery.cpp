/*
 * Drives the tabbed gallery screen: a scrolling list of collection series, a fish list, a card
 * list and an exchange page, switched by ShowCategory. Series come from GalleryManager through
 * SetVecGalTable, then SetGalleryCategoryShow builds their scroll state, then ShowCategory puts
 * the current tab on screen; that order matters. Two books share the collection tab: m_book
 * scrolls the series over the rows, and m_subBook scrolls the items of one row at a time, the one
 * in m_boundRow. m_infos remembers where a series' strip stood, so m_subBook can move between
 * rows. Input is offered to the menu bar, then to m_galList while it is shown, then handled here.
 */
#include "Game/menu/gallery/DlgGallery.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/GalExchange.h"
#include "base/http/ParamList.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kScreenTabCaptions[DlgGallery::TAB_COUNT] = {624, 1130, 216, 615};
// Runs parallel to the captions. Only tab 0 differs: its button reads text 624 while the dialog
// title reads text 1135.
constexpr int kScreenTabTitles[DlgGallery::TAB_COUNT] = {1135, 1130, 216, 615};
// Indexed by an exchange list's key minus one, so it covers keys 1 to 4.
constexpr int kScreenExTabTexts[4] = {2137, 2138, 2139, 2140};
// A pointer must move further than this along an axis before a press turns into a drag; anything
// shorter still counts as a tap.
constexpr float kScreenDragThreshold = 5.0f;

// The format must take exactly one int. "btnToptab%02d" with 1 gives "btnToptab01"; a name over 63
// characters would be cut short. The returned string lives until the end of the calling
// expression, which is long enough for a lookup through c_str().
std::string ScreenNumbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

} // namespace

// Ids of the series that SetVecGalTable pulls to the front; the index in this table is the
// position aimed for.
const uint32_t DlgGallery::achPrior[13] = {429, 433, 425, 438, 430, 431, 434, 432, 436, 439, 437, 435, 605};

DlgGallery::DlgGallery(BaseMenu* menu, const char* clip, DlgBase* parent)
    : DlgBase(menu, clip, parent), m_galList(menu)
{
}

DlgGallery::~DlgGallery() = default;

// Looks up the clips once and keeps the pointers, then builds the child lists and pages. It ends
// hidden, and no series are loaded until Show(true).
bool DlgGallery::Init()
{
    DlgBase::Init();
    m_pTxtBack = FindUnder("bgback.txtopenroom");
    m_pBtnCamera = FindUnder("bgcamera.btncamera");
    m_pTxtOpen = FindUnder("bgopen01.txtopenroom");
    m_pProgress = FindUnder("bgtotal.bgprogress");
    m_pTxtTotal = FindUnder("txttotal");
    m_pTxtComplete = FindUnder("txtcomplete");
    m_pCollection = FindUnder("bgcollectgroup");
    m_pScissor = FindUnder("bgcollectgroup.scissor_mask");
    m_pBtnScroll = FindUnder("bgcollectgroup.btnscroll");
    m_pBtnBar = FindUnder("bgScrollbargroup.btnBar");
    SetClipFrame(m_pBtnCamera, 0);
    SetClipFrame(m_pProgress, 0);
    for (const char* text : {"txttotal", "txttotal01", "txtcomplete", "txtcomplete01"})
        SetText(FindUnder(text), "");
    for (int r = 0; r < kRows; ++r) {
        m_rows[r].m_pClip = FindUnder(ScreenNumbered("bgcollectgroup.bggroup%02d", r + 1).c_str());
        m_rows[r].init(m_pMenu);
    }
    // Taken before anything has scrolled, so it is the rest position that SetGalleryCategoryShow
    // gives to the strip of a freshly listed series.
    m_startStripPos = GetClipMember(m_rows[0].m_pItemGroup, "_x");
    for (int k = 0; k < TAB_COUNT; ++k) {
        TabButton& tab = m_tabs[k];
        tab.menu = m_pMenu;
        tab.button = FindUnder(ScreenNumbered("btnToptab%02d", k + 1).c_str());
        // A missing button leaves the slot's other clips unbound; onClicked cannot match it
        // because it tests ch for null first.
        if (!tab.button)
            continue;
        tab.bg = RoradeVO::Find("bg", tab.button);
        SetClipFrame(tab.bg, 1);
        tab.text = RoradeVO::Find("text", tab.button);
        tab.text01 = RoradeVO::Find("text01", tab.button);
    }
    // The list shares m_pBtnBar with m_book, which is why the press and update code checks
    // IsListShown before touching the book.
    m_galList.Init(this, FindUnder("bgManualgroup"), FindUnder("bgManualgroup.btnscroll"), m_pBtnBar,
                   FindUnder("bgScrollbargroup"));
    // The menu bar is optional: without its clip m_menuBar stays null, and later uses test for
    // that.
    if (fplayer::character* bar = FindUnder("bghallbar"); bar && m_pMenu) {
        RegisterChNewPos(bar, ADJUST_TOP);
        m_menuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_menuBar->Init();
        m_menuBar->InitText();
    }
    m_exchange = new GalExchange(m_pMenu, "bgcollectgroup01", this);
    m_exchange->Init();
    SetClipVisible(FindUnder("bgcollectgroup02"), false);
    SetClipVisible(FindUnder("bgtab"), false);
    // The exchange tab buttons start hidden. RefreshGalExTabRes later replaces this set according
    // to the number of exchange lists.
    for (int k = 1; k <= 4; ++k)
        if (fplayer::character* tip = FindUnder(ScreenNumbered("tip.btntip%02d", k).c_str())) {
            m_exTabs.push_back(tip);
            SetClipVisible(tip, false);
        }
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    RegisterChNewPos(m_pBtnCamera, ADJUST_TOP_RIGHT);
    RegisterChNewPos(FindUnder("bgopen01"), ADJUST_TOP_RIGHT);
    if (_app_sale_channel == "android_tencent") {
        SetClipVisible(FindUnder("bgcamera"), false);
        SetClipVisible(m_pTxtOpen, false);
    }
    // The books get their contents through these callbacks: one member fills a position and the
    // other clears. m_book works on whole series rows, m_subBook on the items inside the bound
    // row.
    m_book.SetCommonInfo(m_pMenu, this, &DlgGallery::SetGalleryItem, &DlgGallery::ClearGallery, false);
    m_subBook.SetCommonInfo(m_pMenu, this, &DlgGallery::SetSubGalleryItem, &DlgGallery::ClearSubGalleryList, false);
    _InitText();
    Show(false);
    return true;
}

void DlgGallery::_InitText()
{
    // Tab 0's title is the fallback, so an out of range m_curTab still leaves a title.
    m_title = MenuText(kScreenTabTitles[0]);
    if (m_curTab >= 0 && m_curTab < TAB_COUNT)
        m_title = MenuText(kScreenTabTitles[m_curTab]);
    DlgBase::_InitText();
    SetText(m_pTxtOpen, MenuText(752));
    SetText(m_pTxtBack, MenuText(84));
    m_galList._InitText();
    for (int k = 0; k < TAB_COUNT; ++k) {
        SetText(m_tabs[k].text, MenuText(kScreenTabCaptions[k]));
        SetText(m_tabs[k].text01, MenuText(kScreenTabCaptions[k]));
    }
}

// Showing reopens the tab last used, since m_curTab survives hiding. Hiding empties the model pool
// and drops the series pointers and strip positions, so they are rebuilt on the next opening.
void DlgGallery::Show(bool show)
{
    if (show) {
        _InitText();
        m_galList.Show(false, -1);
        SetClipVisible(m_pCollection, false);
        CGameSession* session = CGameSession::s_instance.get();
        if (session)
            session->SendActionLog(3);
        m_galList.ResetGalList();
        GalleryManager* manager = GalleryManager::s_instance.get();
        // While the manager still needs the collection, a request is sent and a wait started, and
        // nothing is listed yet. RefreshCollection runs the same listing steps as the other branch
        // for data that comes later.
        if (manager && manager->GetNeedGetGallery()) {
            if (session)
                session->SendGetGallery(true);
            if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
                interrupts->SetOverTimeUIWait(117, false);
        } else {
            SetVecGalTable();
            SetGalleryCategoryShow(0);
            ShowCategory(m_curTab);
        }
    } else {
        if (ModelPool* pool = ModelPool::s_instance.get())
            pool->Clear();
        m_galleries.clear();
        m_infos.clear();
        m_galleryCount = 0;
    }
    if (m_menuBar)
        m_menuBar->Update(0);
    DlgBase::Show(show);
}

// Rebuilds the series and their scroll state from the manager's present data. The tab is redrawn
// only if the dialog is showing, because ShowCategory turns clips visible; a hidden dialog gets
// that from Show(true).
void DlgGallery::RefreshCollection()
{
    m_galList.ResetGalList();
    SetVecGalTable();
    SetGalleryCategoryShow(0);
    if (IsShow())
        ShowCategory(m_curTab);
}

// Collects plain pointers to the manager's series, kind 30 ahead of kind 29, skipping one already
// listed. Without a manager the list is left empty.
void DlgGallery::SetVecGalTable()
{
    m_galleries.clear();
    GalleryManager* manager = GalleryManager::s_instance.get();
    if (!manager)
        return;
    for (int kind : {30, 29})
        for (const Gallery* gallery : manager->GetGalleryTable(kind))
            if (std::find(m_galleries.begin(), m_galleries.end(), gallery) == m_galleries.end())
                m_galleries.push_back(gallery);
    // A listed id goes to its own index in achPrior, and an absent id is skipped without moving
    // later ones up. For [425, 7, 429]: 429 goes to 0, 433 is absent, 425 goes to 2, giving [429,
    // 7, 425].
    for (size_t i = 0; i < std::size(achPrior); ++i) {
        auto it = std::find_if(m_galleries.begin(), m_galleries.end(),
                               [&](const Gallery* g) { return g->m_record.id == achPrior[i]; });
        if (it == m_galleries.end())
            continue;
        const Gallery* found = *it;
        m_galleries.erase(it);
        // The size is read after the erase, so the clamp keeps the insert position at or before
        // the end when few series are listed.
        m_galleries.insert(m_galleries.begin() + std::min(i, m_galleries.size()), found);
    }
}

// Clears the selection and rebuilds m_infos index for index with m_galleries, so one series index
// serves both InfoAt and GalleryAt. Call SetVecGalTable first, or the old series are laid out
// again.
void DlgGallery::SetGalleryCategoryShow(int category)
{
    if (category < 0 || category >= TAB_COUNT)
        return;
    m_selGallery = m_selItem = -1;
    m_boundRow = -1;
    m_galleryCount = int(m_galleries.size());
    m_infos.clear();
    for (const Gallery* gallery : m_galleries) {
        _gallery_item_info info;
        info.itemCount = int(gallery->m_items.size());
        info.stripPos = m_startStripPos;
        m_infos.push_back(info);
    }
    // The series book comes first because the bound row's series is found as m_book.m_firstItemIdx
    // plus the row number.
    InitGalleryBook();
    InitSubGalleryBook(0);
    ShowCurGalleryInfo();
}

void DlgGallery::SetTitle(int textId)
{
    m_title = MenuText(textId);
    SetText(m_pTitleText, m_title.c_str());
}

// Makes tab current and sets the visibility of the parts that differ between tabs, so it can be
// called from any earlier tab, or again for the same one.
void DlgGallery::ShowCategory(int tab)
{
    m_curTab = tab;
    if (tab >= 0 && tab < TAB_COUNT)
        SetTitle(kScreenTabTitles[tab]);
    for (int k = 0; k < TAB_COUNT; ++k) {
        // Frame 0 is the selected look here, the reverse of the exchange tab buttons in
        // SelectGalExTab.
        SetClipFrame(m_tabs[k].bg, k == tab ? 0 : 1);
        const eng::video::SColor colour = k == tab ? g_selected_tab_font_color : g_unselected_tab_font_color;
        if (m_pMenu)
            for (fplayer::character* text : {m_tabs[k].text, m_tabs[k].text01})
                if (text)
                    m_pMenu->SetSWFText(text, MenuText(kScreenTabCaptions[k]), colour);
    }
    SetClipVisible(m_pCollection, tab == TAB_COLLECTION);
    if (tab == TAB_COLLECTION)
        InitGalleryBook();
    // The list serves both the fish and the card tab; elsewhere it is hidden with list -1, as Show
    // does.
    m_galList.Show(tab == TAB_FISH || tab == TAB_CARD,
                   tab == TAB_FISH ? DlgGalleryList::LIST_FISH : tab == TAB_CARD ? DlgGalleryList::LIST_CARD : -1);
    if (m_exchange)
        m_exchange->Show(tab == TAB_EXCHANGE);
    SetClipVisible(FindUnder("tip"), tab == TAB_EXCHANGE);
    // Must follow m_exchange->Show, because SelectGalExTab resets the exchange book only while
    // that page is shown.
    if (tab == TAB_EXCHANGE)
        SelectGalExTab(0);
    SetClipVisible(FindUnder("bgtotal"), tab != TAB_EXCHANGE);
    SetClipVisible(FindUnder("bginformation01"), false);
    SetClipVisible(FindUnder("bgcollectgroup.bgline"), tab == TAB_EXCHANGE);
    // Reads m_curTab and the list's counts, so it runs after both are set. The exchange tab has no
    // total, and its clip was hidden above.
    if (tab != TAB_EXCHANGE)
        SetGalleryProgress();
    CompAllCtlRAuto(true);
}

// Writes the finished and total counts for the current tab and moves the bar to match.
void DlgGallery::SetGalleryProgress()
{
    int complete = 0, total = 0;
    if (m_curTab == TAB_FISH) {
        complete = m_galList.GetCompleteNum(DlgGalleryList::LIST_FISH);
        total = m_galList.GetRealFishNum();
    } else if (m_curTab == TAB_CARD) {
        complete = m_galList.GetCompleteNum(DlgGalleryList::LIST_CARD);
        total = m_galList.GetCardNum();
    } else if (m_curTab == TAB_COLLECTION) {
        for (const Gallery* gallery : m_galleries) {
            const int items = int(gallery->m_items.size());
            total += items;
            // A completed series counts in full, whatever its item records say. With two series of
            // 8 items, one completed and one with 3 items done, the result is 11 / 16.
            if (gallery->m_record.Completed()) {
                complete += items;
                continue;
            }
            for (const AchievementRecord& item : gallery->m_items)
                complete += item.Completed() ? 1 : 0;
        }
    }
    for (const char* name : {"txttotal", "txttotal01"})
        SetText(FindUnder(name), MenuText(616));
    const std::string counts = std::to_string(complete) + " / " + std::to_string(total);
    for (const char* name : {"txtcomplete", "txtcomplete01"})
        SetText(FindUnder(name), counts.c_str());
    // Frames run from 0 to frames - 1 and the fraction is cut off, so the last frame needs
    // complete to equal total: 11 of 16 on 101 frames gives 68.75, shown as frame 68. A total of 0
    // would divide by zero, so the bar keeps its frame.
    if (total != 0 && m_pProgress) {
        const int frames = int(m_pProgress->get_frame_count());
        SetClipFrame(m_pProgress, int(double(complete) * double(frames - 1) / double(total)));
    }
}

// Picks the buttons that fit the number of exchange lists, then selects the first. Two lists use
// the middle buttons, three the first three, four or more the whole set; with fewer than two no
// button is shown.
void DlgGallery::RefreshGalExTabRes()
{
    for (fplayer::character* tip : m_exTabs)
        SetClipVisible(tip, false);
    // Missing clips stay in as null for now, so that index k - 1 still means button k: all[1] is
    // btntip02.
    std::vector<fplayer::character*> all;
    for (int k = 1; k <= 4; ++k)
        all.push_back(FindUnder(ScreenNumbered("tip.btntip%02d", k).c_str()));
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    const size_t n = exchange ? exchange->m_tabLists.size() : 0;
    m_exTabs.clear();
    if (n == 2)
        m_exTabs = {all[1], all[2]};
    else if (n == 3)
        m_exTabs = {all[0], all[1], all[2]};
    else if (n >= 4)
        m_exTabs = all;
    // Nulls go only after the choice by index; dropping them earlier would shift the buttons.
    m_exTabs.erase(std::remove(m_exTabs.begin(), m_exTabs.end(), nullptr), m_exTabs.end());
    SelectGalExTab(0);
}

// Button i stands for the i-th list in the iteration order of m_tabLists, so the keys are gathered
// first to translate an index into a key.
void DlgGallery::SelectGalExTab(int index)
{
    m_curExTab = index;
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    std::vector<uint32_t> keys;
    if (exchange)
        for (const auto& [key, list] : exchange->m_tabLists)
            keys.push_back(key);
    // The manager holds a key, not a button index: with lists keyed 2 and 4, index 1 stores 4. An
    // index outside the keys leaves its current tab as it was.
    if (exchange && index >= 0 && size_t(index) < keys.size())
        exchange->m_curTab = keys[size_t(index)];
    // Another tab's list starts at its top, not where the previous tab's list was scrolled.
    if (m_exchange && m_exchange->IsShow()) {
        m_exchange->InitBook(0);
        m_exchange->RefreshBook();
    }
    for (size_t i = 0; i < m_exTabs.size(); ++i) {
        fplayer::character* button = m_exTabs[i];
        const bool selected = int(i) == index;
        SetClipFrame(button, selected ? 1 : 0);
        const uint32_t key = i < keys.size() ? keys[i] : 0;
        // The caption follows the key, not the position: key 2 shows text 2138 even on the first
        // button. A key outside 1 to 4, or a button with no list, gets a blank caption.
        const char* caption = key >= 1 && key <= 4 ? MenuText(kScreenExTabTexts[key - 1]) : "";
        if (fplayer::character* text = RoradeVO::Find("text", button); text && m_pMenu)
            m_pMenu->SetSWFText(text, caption, selected ? g_selected_tab_font_color : g_unselected_tab_font_color);
        SetClipVisible(button, true);
    }
}

// True while a wait is pending or an effect is running; onPressed, onReleased and onClicked then
// drop the input.
bool DlgGallery::Blocked() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

void DlgGallery::Update(int ms)
{
    UpdateItemShow();
    // Name and date swap on one text clip after a little over 2000 ms. The swap relies on exactly
    // one flag being set: with both set, both would turn off together.
    if (m_bShowName || m_bShowDate) {
        if (m_pAltText)
            SetText(m_pAltText, (m_bShowName ? m_nameText : m_dateText).c_str());
        m_timer += ms;
        if (m_timer > 2000) {
            m_bShowName = !m_bShowName;
            m_bShowDate = !m_bShowDate;
            m_timer = 0;
        }
    }
    // A strip's position is stored once it has come to rest, not during the glide. firstItem
    // matters beyond scrolling: onPressed and ShowDlgSubGal add the slot number to it to find the
    // item.
    if (m_bSaveStrip && std::fabs(m_subBook.m_speed) <= 1e-6f) {
        if (_gallery_item_info* info = InfoAt(m_book.m_firstItemIdx + m_boundRow)) {
            info->firstItem = m_subBook.m_firstItemIdx;
            info->stripPos = m_subBook.GetCurrAnimPos();
        }
        m_bSaveStrip = false;
    }
    DlgBase::Update(ms);
    if (m_menuBar)
        m_menuBar->Update(ms);
    // Either the list or the two books advance in a frame, not both, as they share the scrollbar.
    if (m_galList.IsListShown()) {
        m_galList.Update(ms);
    } else {
        for (Book<DlgGallery>* book : {&m_book, &m_subBook})
            if (book->m_pListClip) {
                book->UpdateSpeed(ms);
                book->ShowResItem();
            }
    }
    // The front entry carries the turning angle, which grows by pi/6 a second, a full turn in 12
    // seconds; a 16 ms frame adds about 0.0084. It wraps at two pi, so the float does not keep
    // growing and lose precision.
    if (!m_infos.empty()) {
        float& y = m_infos.front().rotation.Y;
        y += float(Game::m_frameTime) * 0.5235988f / 1000.0f;
        if (y > 6.2831855f)
            y -= 6.2831855f;
    }
}

bool DlgGallery::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (m_menuBar && m_menuBar->onPressed(path, ch, controller, cursor))
        return true;
    if (m_galList.IsListShown() && m_galList.onPressed(path, ch, controller, cursor))
        return true;
    if (ch && ch == m_pBtnCamera)
        SetClipFrame(m_pBtnCamera, 1);
    else if (ch && ch == m_pBtnBar && !m_galList.IsListShown())
        m_book.OnPressedBtnBar(cursor);
    else if (ch && ch == m_pBtnScroll && m_pCollection && m_pCollection->m_visible) {
        // Remembered so that onClicked can tell a tap from a press that scrolled the list.
        m_bDragged = false;
        m_firstAtPress = m_book.m_firstItemIdx;
        m_book.OnPressed(cursor);
        for (int i = 0; i < kRows; ++i) {
            OnPressedBtnLeftOrRight(i, cursor);
            // Rows not under the pointer are passed over, and so is this one while a strip still
            // glides, because rebinding m_subBook would cut that movement off.
            if (!IsCursorOnChr(m_rows[i].m_pGroup, 0, cursor) || std::fabs(m_subBook.m_speed) > 1e-6f)
                continue;
            // m_subBook serves a single row, so it moves to the pressed row before it receives the
            // press.
            if (m_boundRow != i)
                InitSubGalleryBook(i);
            const _gallery_item_info* info = InfoAt(m_book.m_firstItemIdx + i);
            // A strip that fits in the visible slots has nothing to scroll, so the book is not
            // told of the press.
            if (info && info->itemCount > kStripVisible)
                m_subBook.OnPressed(cursor);
            bool hit = false;
            for (int j = 0; j < _st_gallery_item_group::kItems && !hit; ++j)
                if (IsCursorOnChr(m_rows[i].m_items[j].m_pBlaze, 0, cursor)) {
                    m_selGallery = m_book.m_firstItemIdx + i;
                    // A slot is a place on screen, not an item number: with firstItem 3, slot 2 is
                    // item 5.
                    m_selItem = (info ? info->firstItem : 0) + j;
                    m_bSelChanged = true;
                    hit = true;
                }
            if (hit)
                break;
        }
        // The press point lets onDragged measure the movement, and ShowDlgSubGal check that press
        // and release hit the same card.
        m_pressX = cursor.x;
        m_pressY = cursor.y;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

// Gives a pressed arrow its pressed frame and binds its row ahead of the click. If another row's
// strip is still gliding the binding stays there; onReleased puts the frame back.
void DlgGallery::OnPressedBtnLeftOrRight(int slot, const RoradeVO::Cursor& cursor)
{
    for (fplayer::character* arrow : {m_rows[slot].m_pBtnLeft, m_rows[slot].m_pBtnRight}) {
        if (!arrow || !arrow->m_visible || !IsCursorOnChr(arrow, 0, cursor))
            continue;
        const bool rest = std::fabs(m_subBook.m_speed) <= 1e-6f;
        if (m_boundRow < 0 || m_boundRow == slot || rest) {
            if (m_boundRow != slot)
                InitSubGalleryBook(slot);
        }
        SetClipFrame(arrow, 1);
    }
}

bool DlgGallery::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (m_galList.IsListShown()) {
        m_galList.onDragged(path, ch, controller, cursor);
        return false;
    }
    if (ch && ch == m_pBtnBar) {
        m_book.OnDraggedBtnBar(cursor);
        return true;
    }
    if (!ch || ch != m_pBtnScroll || !m_pCollection || !m_pCollection->m_visible)
        return DlgBase::onDragged(path, ch, controller, cursor);
    // The direction of movement decides which book gets the drag. On a strip that can scroll, 12
    // across and 4 down moves the strip; 12 across and 20 down scrolls the series.
    const float dx = std::fabs(cursor.x - m_pressX), dy = std::fabs(cursor.y - m_pressY);
    RoradeVO::Cursor press;
    press.x = m_pressX;
    press.y = m_pressY;
    const bool seriesRest = std::fabs(m_book.m_speed) <= 1e-6f;
    const _gallery_item_info* bound = m_boundRow >= 0 ? InfoAt(m_book.m_firstItemIdx + m_boundRow) : nullptr;
    // The strip moves only if press and pointer both lie on the bound row and the series book is
    // at rest. The branch below asks the same rest of the strip, so a drag does not start one book
    // while the other is moving.
    if (bound && seriesRest && bound->itemCount > kStripVisible &&
        IsCursorOnChr(m_rows[m_boundRow].m_pGroup, 0, cursor) && IsCursorOnChr(m_rows[m_boundRow].m_pGroup, 0, press) &&
        dy < dx && dx > kScreenDragThreshold) {
        m_subBook.OnDragged(cursor);
        m_bSaveStrip = true;
        m_bDragged = true;
    } else if (dy > kScreenDragThreshold && std::fabs(m_subBook.m_speed) <= 1e-6f) {
        m_book.OnDragged(cursor);
        m_bDragged = true;
    }
    return true;
}

bool DlgGallery::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (m_menuBar && m_menuBar->onReleased(path, ch, controller, cursor))
        return true;
    if (m_galList.IsListShown() && m_galList.onReleased(path, ch, controller, cursor))
        return true;
    if (ch && ch == m_pBtnCamera)
        SetClipFrame(m_pBtnCamera, 0);
    else if (ch && ch == m_pBtnBar)
        m_book.OnReleasedBtnBar(cursor);
    else if (ch && ch == m_pBtnScroll && m_pCollection && m_pCollection->m_visible) {
        // Both books get the release, since either may have taken the drag. Arrows are reset in
        // every row because the pointer may have left the one that was pressed.
        m_book.OnReleased(cursor);
        m_subBook.OnReleased(cursor);
        for (_st_gallery_item_group& row : m_rows) {
            SetClipFrame(row.m_pBtnLeft, 0);
            SetClipFrame(row.m_pBtnRight, 0);
        }
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

// Starts a strip step for the first visible arrow under the pointer; UpdateSpeed in Update then
// carries it on frame by frame.
void DlgGallery::ClickArrows(const RoradeVO::Cursor& cursor)
{
    const bool rest = std::fabs(m_subBook.m_speed) <= 1e-6f;
    for (int j = 0; j < kRows; ++j) {
        // While a strip is moving, only the bound row's arrows respond, since another row would
        // need m_subBook rebound.
        if (j != m_boundRow && !rest)
            continue;
        int direction = 0;
        if (m_rows[j].m_pBtnLeft && m_rows[j].m_pBtnLeft->m_visible && IsCursorOnChr(m_rows[j].m_pBtnLeft, 0, cursor))
            direction = 1;
        else if (m_rows[j].m_pBtnRight && m_rows[j].m_pBtnRight->m_visible &&
                 IsCursorOnChr(m_rows[j].m_pBtnRight, 0, cursor))
            direction = -1;
        if (direction == 0)
            continue;
        if (m_boundRow != j)
            InitSubGalleryBook(j);
        if (m_subBook.m_itemCount > 0) {
            m_subBook.m_moveState = BookImpl::MOVE_STEPPING;
            m_subBook.m_speed = float(direction);
            // One less than the visible count, so an item from the old view stays on screen as a
            // point of reference; with four visible slots a step would be three items.
            m_subBook.m_stepItems = uint32_t(kStripVisible - 1);
            m_subBook.m_stepDistance = m_subBook.m_itemWidth * float(kStripVisible - 1);
            m_bSaveStrip = true;
        }
        return;
    }
}

bool DlgGallery::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (m_menuBar && m_menuBar->onClicked(path, ch, controller, cursor, this))
        return true;
    if (m_galList.IsListShown() && m_galList.onClicked(path, ch, controller, cursor))
        return true;
    if (ch && ch == m_pBtnCamera) {
        if (Game* game = Game::getInstance()) {
            ParamList params;
            params.set(HttpStr("type"), "gallery", true);
            game->PhotoAndShare(params, nullptr);
        }
        SaveCameraTipConfig(1);
        return true;
    }
    // A click on the tab already open is taken but does nothing, which keeps its scroll position.
    for (int k = 0; k < TAB_COUNT; ++k)
        if (ch && ch == m_tabs[k].button) {
            if (k != m_curTab)
                ShowCategory(k);
            return true;
        }
    for (size_t j = 0; j < m_exTabs.size(); ++j)
        if (ch && ch == m_exTabs[j]) {
            if (int(j) != m_curExTab)
                SelectGalExTab(int(j));
            return true;
        }
    if (ch && ch == m_pBtnScroll && m_pCollection && m_pCollection->m_visible) {
        ClickArrows(cursor);
        // A tap means no drag, and the same first series as at the press. It is worked out before
        // the books handle the click, as that may change their state.
        const bool plain = !m_bDragged && m_book.m_moveState != BookImpl::MOVE_DRAGGING &&
                           m_book.m_firstItemIdx == m_firstAtPress;
        m_book.OnClicked(cursor);
        m_subBook.OnClicked(cursor);
        if (plain)
            ShowDlgSubGal(cursor);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// Opens the attribute panel held by LGM, with this dialog recorded as the one before it. An item
// card passes no gallery or target; a series reward passes both. Does nothing if the panel is not
// available.
void DlgGallery::OpenAttributes(const Achievement* item, const Gallery* gallery, const Achievement* target)
{
    LGM* lgm = LGM::s_instance.get();
    auto* info = lgm ? dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO)) : nullptr;
    if (!info)
        return;
    info->SetLastDlg(this);
    info->Show(true);
    info->setInfo(item, gallery, target);
}

// Finds what was tapped in the visible rows: an item card, or else the series reward, which is
// tested only when the pointer is outside the row's item group. Returns true when the tap was used
// up.
bool DlgGallery::ShowDlgSubGal(const RoradeVO::Cursor& cursor)
{
    RoradeVO::Cursor press;
    press.x = m_pressX;
    press.y = m_pressY;
    for (int i = 0; i < kRows; ++i) {
        const _st_gallery_item_group& row = m_rows[i];
        if (!row.m_pClip || !row.m_pClip->m_visible)
            continue;
        const int index = m_book.m_firstItemIdx + i;
        if (IsCursorOnChr(row.m_pGroup, 0, cursor)) {
            for (int j = 0; j < _st_gallery_item_group::kItems; ++j) {
                const _st_gallery_item& slot = row.m_items[j];
                // Both the press and the release must lie on this card, so sliding from one card
                // to another opens nothing.
                if (!slot.m_pClip || !slot.m_pClip->m_visible || !IsCursorOnChr(slot.m_pBlaze, 0, cursor) ||
                    !IsCursorOnChr(slot.m_pBlaze, 0, press))
                    continue;
                const _gallery_item_info* info = InfoAt(index);
                if (!info)
                    continue;
                const Gallery* gallery = GalleryAt(index);
                const int item = info->firstItem + j;
                // A slot beyond the end of the series uses up the tap without opening anything:
                // with 5 items and firstItem 3, slot 2 would be item 5, and the last is 4.
                if (!gallery || item < 0 || item >= int(gallery->m_items.size()))
                    return true;
                OpenAttributes(&gallery->m_items[size_t(item)], nullptr, nullptr);
                return true;
            }
        } else if (IsCursorOnChr(row.m_pReward, 0, cursor)) {
            if (const Gallery* gallery = GalleryAt(index))
                OpenAttributes(&gallery->m_record, gallery, m_galList.GetAchieveOfGalleryRewardTarget(gallery));
            return true;
        }
    }
    return false;
}

void DlgGallery::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    for (int i = 0; i < kRows; ++i) {
        // Ids number the item models row by row, so slot 2 of the second row is kItems + 2. The
        // series models start at kSeriesModelBase, which must stay at or above kRows * kItems to
        // keep the ids distinct.
        for (int j = 0; j < _st_gallery_item_group::kItems; ++j)
            AddDisplayCallback(callback, m_rows[i].m_items[j].m_pDC, i * _st_gallery_item_group::kItems + j);
        AddDisplayCallback(callback, m_rows[i].m_pDC, kSeriesModelBase + i);
    }
    // The menu bar and the list register into this dialog's own m_displayCallbacks, so their id
    // ranges must not overlap the ones used above.
    if (m_menuBar)
        m_menuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kMenuBarBase);
    RegisterBgMask(callback, kBgMaskId);
    m_galList.RegisterDisplayCallback(callback, m_displayCallbacks);
    if (m_exchange)
        m_exchange->RegisterDisplayCallback(callback);
}
