/*
 * Sorts the game's leaderboard views by class into four carousels and lets one Book per carousel
 * place them on three reusable cards. Show first rebuilds the index lists and then sets up the
 * books, which get the fill and clear methods as callbacks. FillSlot writes a card's texts and
 * also stores its icon, board and users, which displayCallback draws and onClicked opens later.
 * Update advances a carousel that was left alone long enough, and touching one restarts the wait
 * of all four.
 */
#include "Game/menu/DlgRankHomepage.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/Leaderboard.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cmath>

extern const char* g_strGuildIconAddr;

namespace {

constexpr int kTitleText = 950;
// The dot array has kDots = 11 entries but only ten are looked up; the last stays null and
// UpdateDots passes over it.
constexpr int kShownDots = 10;
constexpr int kGuildBoard = 2;
// Display callback indices below this are card icons, the others are portraits. Icons use 0 to 11,
// so the two ranges cannot meet.
constexpr int kPortraitBase = 100;
const char* const kGroupClips[DlgRankHomepage::kGroups] = {"Rankingtz", "Ranking01", "Ranking02", "Rankingrongyu"};

typedef int (DlgRankHomepage::*FillFunc)(int, int, int);
typedef void (DlgRankHomepage::*ClearFunc)();
// Position g here, in kClears and in kGroupClips must mean the same carousel, because initRankBook
// and Init pair them by index alone.
const FillFunc kFills[DlgRankHomepage::kGroups] = {
    &DlgRankHomepage::FillRankSlotChalenge, &DlgRankHomepage::FillRankSlotAthletics,
    &DlgRankHomepage::FillRankSlotOverall, &DlgRankHomepage::FillRankSlotHonour};
const ClearFunc kClears[DlgRankHomepage::kGroups] = {
    &DlgRankHomepage::ClearSlotChalenge, &DlgRankHomepage::ClearSlotAthletics, &DlgRankHomepage::ClearSlotOverall,
    &DlgRankHomepage::ClearSlotHonour};

using guildui::Under;

// The pointer leads into the game's vector and is good only until that vector changes, so cards
// keep the index and look the view up again for drawing.
const LEADERBOARD_VIEW* ViewAt(int index)
{
    const Game* game = Game::getInstance();
    if (!game || index < 0 || size_t(index) >= game->m_vecLeaderboardViews.size())
        return nullptr;
    return &game->m_vecLeaderboardViews[size_t(index)];
}

} // namespace

void DlgRankHomepage::_st_rank_item::init(DlgRankHomepage&, fplayer::character* card)
{
    clip = card;
    if (!clip)
        return;
    title = Under("txttitle", clip);
    name = Under("txt", clip);
    icon = Under("rongyutubiao.callback", clip);
    for (int r = 0; r < kTopRows; ++r) {
        _st_rank_row& row = rows[r];
        row.clip = Under(NumberedName("paihangrwt%02d", r + 1).c_str(), clip);
        row.rank = Under("paibingsz", row.clip);
        row.portrait = Under("callback", row.clip);
        row.name = Under("txt", row.clip);
        SetClipFrame(row.rank, 0);
    }
}

void DlgRankHomepage::_st_rank_group::init(DlgRankHomepage& page)
{
    if (!clip)
        return;
    SetClipFrame(Under("anim", clip), 0);
    for (int s = 0; s < kCards; ++s)
        items[s].init(page, Under(NumberedName("animgroup.item%02d", s + 1).c_str(), clip));
    list = Under("animgroup", clip);
    touch = Under("btn", clip);
    // Dots start hidden on frame 1, the unlit one; UpdateDots reveals those that have an item.
    for (int j = 0; j < kShownDots; ++j) {
        dots[j] = Under(NumberedName("hechengdian%02d", j + 1).c_str(), clip);
        SetClipFrame(dots[j], 1);
        SetClipVisible(dots[j], false);
    }
}

DlgRankHomepage::DlgRankHomepage(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_initChildName = "paihangbang.btn";
    for (_st_rank_group& group : m_groups)
        group.menu = menu;
}

bool DlgRankHomepage::Init()
{
    DlgBase::Init();
    for (int g = 0; g < kGroups; ++g) {
        m_groups[g].clip = FindUnder(kGroupClips[g]);
        m_groups[g].init(*this);
    }
    SetClipVisible(FindUnder("bisaishijian"), false);
    _InitText();
    Show(false);
    return true;
}

void DlgRankHomepage::_InitText()
{
    m_title = MenuText(kTitleText);
    if (m_pTitleText)
        SetText(m_pTitleText, m_title.c_str());
    for (_st_rank_group& group : m_groups)
        for (_st_rank_item& item : group.items) {
            SetText(item.title, "");
            SetText(item.name, "");
        }
}

bool DlgRankHomepage::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgRankHomepage::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    _InitText();
    Game* game = Game::getInstance();
    // Called for its side effect, as the result is dropped: a leaderboard list that has not
    // arrived is asked for.
    if (game)
        game->IsRankListObtained();
    const uint32_t now = Game::Now();
    // Unsigned subtraction stays right when the clock wraps: a start at 4294967000 and a now of
    // 100 give 396 ms. Once the limit is reached the whole list is dropped, so every board may be
    // asked again.
    if (m_requestTime != 0 && now - m_requestTime >= uint32_t(kRequestLifeMs)) {
        m_requested.clear();
        m_requestTime = now;
    }
    // The lists come first, since initRankBook takes each book's item count from them.
    InitRankDataIdx();
    initRankBook();
    DlgBase::Show(true);
}

void DlgRankHomepage::InitRankDataIdx()
{
    for (_st_rank_group& group : m_groups)
        group.views.clear();
    const Game* game = Game::getInstance();
    if (!game)
        return;
    for (size_t i = 0; i < game->m_vecLeaderboardViews.size(); ++i) {
        // Class ids start at 1, so class 3 lands in m_groups[2], and ids outside 1 to 4 are left
        // out. What is stored is the position in the game's vector, not a board id, so the lists
        // must be rebuilt when that vector changes.
        const int32_t classId = game->m_vecLeaderboardViews[i].number1;
        if (classId >= 1 && classId <= kGroups)
            m_groups[classId - 1].views.push_back(int32_t(i));
    }
}

void DlgRankHomepage::initRankBook()
{
    for (int g = 0; g < kGroups; ++g) {
        _st_rank_group& group = m_groups[g];
        Book<DlgRankHomepage>& book = m_books[g];
        book.ResetBook();
        book.SetCommonInfo(m_pMenu, this, kFills[g], kClears[g], true);
        book.SetAxis(1);
        book.m_pListClip = group.list;
        book.m_pTouchArea = group.touch;
        book.m_pSlotClip0 = group.items[0].clip;
        book.m_pSlotClip1 = group.items[1].clip;
        book.m_perRow = 1;
        book.m_slotRows = kCards;
        book.m_slotCount = kCards;
        book.m_visibleRows = 1;
        book.SetItemCount(int(group.views.size()));
        if (book.m_itemCount >= 1)
            SetClipVisible(group.list, true);
        // The geometry calls run only when the list and its first two cards exist; a carousel
        // lacking one of them is still rebound below.
        if (group.list && book.m_pSlotClip0 && book.m_pSlotClip1) {
            book.UpdateAnimstartAndItemwidth();
            book.InitAnimStart();
            book.InitFirstItemIdx();
            book.UpdateMoveScope();
        }
        book.Rebind();
    }
}

// FillSlot copies names and portraits when it runs, so rank records that arrive later reach the
// cards only through another fill, which this rebind is for.
void DlgRankHomepage::RefreshDetailBook()
{
    for (Book<DlgRankHomepage>& book : m_books)
        book.Rebind();
}

void DlgRankHomepage::ForceUpdateDetail()
{
    // With the list empty, the next fill that finds a top row missing sends its request again.
    m_requested.clear();
    m_requestTime = Game::Now();
}

int DlgRankHomepage::FillRankSlotChalenge(int slot, int index, int)
{
    FillSlot(0, slot, index);
    // The result is the index after the one just placed: a card filled with item 4 returns 5. The
    // other three fill methods do the same.
    return index + 1;
}

int DlgRankHomepage::FillRankSlotAthletics(int slot, int index, int)
{
    FillSlot(1, slot, index);
    return index + 1;
}

int DlgRankHomepage::FillRankSlotOverall(int slot, int index, int)
{
    FillSlot(2, slot, index);
    return index + 1;
}

int DlgRankHomepage::FillRankSlotHonour(int slot, int index, int)
{
    FillSlot(3, slot, index);
    return index + 1;
}

void DlgRankHomepage::ClearSlots(int group)
{
    for (_st_rank_item& item : m_groups[group].items)
        SetClipVisible(item.clip, false);
}

void DlgRankHomepage::FillSlot(int g, int slot, int index, int)
{
    if (g < 0 || g >= kGroups || slot < 0 || slot >= kCards)
        return;
    _st_rank_group& group = m_groups[g];
    _st_rank_item& card = group.items[slot];
    // Hides a card that has no item: with two views, index 2 is already past the end.
    if (index < 0 || size_t(index) >= group.views.size()) {
        SetClipVisible(card.clip, false);
        return;
    }
    SetClipVisible(card.clip, true);
    Game* game = Game::getInstance();
    const LEADERBOARD_VIEW* view = ViewAt(group.views[size_t(index)]);
    if (!game || !view)
        return;
    card.iconName = view->text3;
    card.viewIdx = group.views[size_t(index)];
    // Icons with "menuicon" in their name get the narrower margin in displayCallback.
    card.plainIcon = card.iconName.find("menuicon") == std::string::npos;
    SetText(card.name, view->text1.c_str());
    if (size_t(g) < game->m_vecLeaderboardClasses.size())
        SetText(card.title, game->m_vecLeaderboardClasses[size_t(g)].text1.c_str());
    if (view->subs.empty())
        return;
    // Only the view's first sub entry supplies the board and period that the card shows and opens.
    const int32_t board = view->subs.front().leaderboard_id;
    const int32_t period = view->subs.front().score_type;
    card.boardId = board;
    const rank_detail_info* record = game->GetRankDetailInfo(uint32_t(board), uint32_t(period));
    // Without a record the rows keep their state and nothing is asked; the request below is for a
    // record with gaps in its top rows.
    if (!record)
        return;
    for (int r = 1; r <= kTopRows; ++r) {
        _st_rank_row& row = card.rows[r - 1];
        // The details are keyed by rank from 1, the rows count from 0: rank 3 goes to rows[2].
        // Where a rank has several members, the first one is shown.
        const auto found = record->details.find(r);
        if (found != record->details.end() && !found->second.info.members.empty()) {
            const auto& [user, info] = found->second.info.members.front();
            SetClipVisible(row.clip, true);
            SetClipVisible(row.portrait, true);
            SetClipVisible(row.name, true);
            // row.icon is a std::string, so the portrait name is copied and still usable when
            // displayCallback draws it later.
            row.icon = info.m_portrait.c_str();
            row.user = user;
            SetText(row.name, info.m_name.c_str());
            continue;
        }
        SetClipVisible(row.portrait, false);
        SetClipVisible(row.name, false);
        SetText(row.name, "");
        // An empty board gets here three times in one fill, but the list of asked boards turns
        // that into a single request for ranks 1 to 3.
        RequestTopRows(board, period);
    }
}

void DlgRankHomepage::RequestTopRows(int32_t board, int32_t period)
{
    // The clock starts with the first board noted and later ones do not extend it, so all entries
    // expire together.
    if (m_requested.empty())
        m_requestTime = Game::Now();
    // Only the board id is compared, so a board counts as asked whatever its period.
    if (std::find(m_requested.begin(), m_requested.end(), board) != m_requested.end())
        return;
    CGameSession* session = CGameSession::s_instance.get();
    if (session)
        session->m_client.RequestLeaderboardRank(unsigned(board), uint8_t(period), 1, kTopRows);
    m_requested.push_back(board);
}

void DlgRankHomepage::Update(int ms)
{
    for (int g = 0; g < kGroups; ++g) {
        _st_rank_group& group = m_groups[g];
        Book<DlgRankHomepage>& book = m_books[g];
        // The test comes before the addition: at 33 ms per update the counter reaches 15015 after
        // 455 updates, and the next update advances the carousel.
        if (group.idleMs >= kAdvanceMs) {
            // After the last card the carousel jumps back to item 0 instead of sliding. The list's
            // position and the first index are reset before the rebind, so the cards are filled
            // for the new place.
            if (book.IsOnMostRight()) {
                book.InitAnimStart();
                book.SetFirstItemIdx(0);
                book.Rebind();
            } else if (book.m_itemCount >= 1) {
                // A step of no whole items settles on the next card.
                book.m_moveState = BookImpl::MOVE_STEPPING;
                book.m_speed = -1.0f;
                book.m_stepItems = 0;
                book.m_stepDistance = 0;
            }
            group.idleMs = 0;
        }
        group.idleMs += ms;
        UpdateDots(g);
    }
    DlgBase::Update(ms);
}

// Works out the scroll position in cards and lights the dots nearest to it. With first item 2 and
// the list moved 60 of a card width of 200, p is 2.3. The cast cuts towards zero, so dots 2 and 3
// (0.3 and -0.7) are both lit during the slide; at rest, with p = 2, only dot 2 is.
void DlgRankHomepage::UpdateDots(int g)
{
    _st_rank_group& group = m_groups[g];
    Book<DlgRankHomepage>& book = m_books[g];
    float p = float(book.m_firstItemIdx);
    // The width test also guards the division before the geometry has been measured.
    if (book.m_pListClip && book.m_itemWidth > 0)
        p += (book.m_originPos - book.GetCurrAnimPos()) / book.m_itemWidth;
    for (int j = 0; j < kDots; ++j) {
        if (j >= book.m_itemCount || !group.dots[j])
            continue;
        SetClipVisible(group.dots[j], true);
        SetClipFrame(group.dots[j], int(p - float(j)) == 0 ? 0 : 1);
    }
}

void DlgRankHomepage::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int g = 0; g < kGroups; ++g)
        for (int s = 0; s < kCards; ++s) {
            const _st_rank_item& card = m_groups[g].items[s];
            // Icon index: group 2, card 1 gives 3 * 2 + 1 = 7. Portraits add a row: group 2, card
            // 1, row 2 gives 100 + 18 + 3 + 2 = 123. displayCallback undoes both formulas, so they
            // must change together.
            AddDisplayCallback(callback, card.icon, kCards * g + s);
            for (int r = 0; r < kTopRows; ++r)
                AddDisplayCallback(callback, card.rows[r].portrait, kPortraitBase + 9 * g + 3 * s + r);
        }
}

void DlgRankHomepage::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor*)
{
    if (index < 0)
        return;
    if (index < kPortraitBase) {
        const int g = index / kCards, s = index % kCards;
        // Indices 12 to 99 belong to no card and would run past m_groups.
        if (g >= kGroups)
            return;
        const _st_rank_item& card = m_groups[g].items[s];
        // The margin is taken off each side: a plain icon in a box 100 wide is drawn from 20 to
        // 80, another from 10 to 90.
        const float m = card.plainIcon ? 0.2f : 0.1f;
        const int left = x + int(float(w) * m), top = y + int(float(h) * m);
        const int right = x + int(float(w) * (1.0f - m)), bottom = y + int(float(h) * (1.0f - m));
        if (!card.iconName.empty())
            DrawImage(card.iconName.c_str(), left, top, right - left, bottom - top, nullptr);
        return;
    }
    const int i = index - kPortraitBase;
    // For index 123, i is 23: 23 / 9 = 2 is the group, 5 / 3 = 1 the card and 23 % 3 = 2 the row.
    const int g = i / 9, s = (i % 9) / 3, r = i % 3;
    if (g >= kGroups)
        return;
    const _st_rank_item& card = m_groups[g].items[s];
    const _st_rank_row& row = card.rows[r];
    const LEADERBOARD_VIEW* view = ViewAt(card.viewIdx);
    // Guild boards draw the stored portrait, or the default guild icon when it is empty. Other
    // boards draw the user's icon and then the trophy icon in the same box, in that order.
    if (view && view->number2 == kGuildBoard) {
        DrawImage(row.icon.empty() ? g_strGuildIconAddr : row.icon.c_str(), x, y, w, h, nullptr);
        return;
    }
    ShowUserIcon(row.user, x, y, w, h, nullptr, false, nullptr);
    ShowUserTrophyIcon(row.user, x, y, w, h, nullptr, false);
}

bool DlgRankHomepage::TouchBlocked()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

int DlgRankHomepage::GroupOfTouch(const fplayer::character* ch) const
{
    // A null ch must not match a carousel whose touch clip was not found, as that pointer is null
    // too.
    for (int g = 0; g < kGroups; ++g)
        if (ch && ch == m_groups[g].touch)
            return g;
    return -1;
}

bool DlgRankHomepage::onPressed(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    // Kept for onClicked, which tells a tap from a swipe by the distance moved since the press.
    m_pressX = cursor.x;
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgRankHomepage::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    if (GroupOfTouch(ch) >= 0)
        for (_st_rank_group& group : m_groups)
            group.idleMs = 0;
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgRankHomepage::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Dragging keeps the counters at zero, so no carousel advances by itself while one is being
    // moved.
    if (GroupOfTouch(ch) >= 0)
        for (_st_rank_group& group : m_groups)
            group.idleMs = 0;
    return false;
}

bool DlgRankHomepage::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (TouchBlocked())
        return false;
    const int g = GroupOfTouch(ch);
    // Only sideways movement counts: pressed at 300 and released at 307 is a tap, released at 312
    // is not.
    if (g >= 0 && std::fabs(cursor.x - m_pressX) < kTapSlack) {
        // The touch clip stands for the whole carousel, so the card is found by the cursor. Hidden
        // cards are passed over, and the first hit ends the search even if the honour screen is
        // not there.
        for (_st_rank_item& card : m_groups[g].items) {
            if (!card.clip || !card.clip->m_visible || !IsCursorOnChr(card.clip, controller, cursor))
                continue;
            LGM* lgm = LGM::s_instance.get();
            // The honour screen hides this page itself and keeps it as the one to go back to. It
            // ignores board 0, so a card that never got a board opens nothing.
            if (auto* honour = lgm ? dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR)) : nullptr)
                honour->ShowTarRankDetail(unsigned(card.boardId), this, 0);
            break;
        }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
