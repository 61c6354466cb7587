// The contest list: its levels (the top level and one group), rows, player counts and joining.
#include "Game/menu/DlgContestList.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgContestEnroll.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <functional>

namespace {

// Ids passed to MenuText for the column headings, the top-level title and the level warning.
enum {
    kListTextRoomId = 1146,
    kListTextFee = 1149,
    kListTextReward = 1993,
    kListTextPlayers = 1227,
    kListTextTopLevel = 1353,
    kListTextLevelTooLow = 1126,
};
// Three rows are in view, while the book fills five so that rows are ready at the edges during
// scrolling.
constexpr int kListVisibleRows = 3;
constexpr int kListFilledRows = 5;

// Builds the list entry for one match. SetContests later turns it into a group entry if another
// match of the same group follows.
Contest ListSingleContest(const GameMatch& m)
{
    Contest c;
    c.m_name = MatchName(m);
    DlgContestList::ShowRewardPrice(m.round, c.m_reward, m.Kind());
    DlgContestList::ShowCostPrice(m.round, c.m_cost);
    DlgContestList::ShowLoserRewardPrice(m.round, c.m_loserReward, m.Kind());
    FillContestValues(c, m);
    return c;
}

// Asks whether the user may enter, passing false and no dialog. JoinContest repeats the check with
// true and itself as the dialog when the user really joins. Without a game the contest cannot be
// entered.
Contest ListGroupMember(GameMatch& m)
{
    Contest c = ListSingleContest(m);
    c.m_entryKind = Contest::ENTRY_GROUP_MEMBER;
    Game* game = Game::getInstance();
    c.m_canEnter = game && game->ContestEnrollResult(&m, false, nullptr);
    return c;
}

} // namespace

DlgContestList::DlgContestList(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgContestList::~DlgContestList() = default;

bool DlgContestList::Init()
{
    DlgBase::Init();
    m_pListArea = FindUnder("btnscroll");
    m_pTxtRoomId = FindUnder("txtroomID");
    m_pTxtReward = FindUnder("txtreward");
    m_pTxtNumber = FindUnder("txtnumber");
    m_pTxtMoney = FindUnder("txtmoney");
    m_pTitle = FindUnder("bgtop.text");
    // Two title clips share the top bar: SetContests fills one for the top level or the other for
    // a group, and empties its counterpart.
    m_pGroupTitle = FindUnder("bgtop.text01");
    m_pBarButton = FindUnder("bgScrollbargroup.btnBar");
    m_pBtnRank = m_pBtnRankLook = FindUnder("btnrank");
    if (m_pBtnRank) {
        SetClipFrame(m_pBtnRank, 0);
        RegisterChNewPos(m_pBtnRank, ADJUST_TOP_RIGHT);
    }
    InitContestSlots();
    _InitText();
    Show(false);
    return true;
}

void DlgContestList::InitContestSlots()
{
    // Emptied first, so a second Init does not add further rows.
    m_slots.clear();
    fplayer::character* team = FindUnder("animteam");
    for (int n = 1; n <= kSlots; ++n) {
        fplayer::character* row = team ? FindUnder(NumberedName("bgline%02d", n).c_str(), team) : nullptr;
        // A slot is added even when its clip is missing, so m_slots always holds kSlots entries
        // and the loops over kSlots stay in range.
        m_slots.emplace_back(m_pMenu, this, row);
        m_slots.back().Init();
    }
}

void DlgContestList::_InitText()
{
    SetText(m_pTxtRoomId, MenuText(kListTextRoomId));
    SetText(m_pTxtMoney, MenuText(kListTextFee));
    SetText(m_pTxtReward, MenuText(kListTextReward));
    SetText(m_pTxtNumber, MenuText(kListTextPlayers));
}

void DlgContestList::Show(bool show)
{
    if (show) {
        g_bChooseFish = false;
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(nullptr);
        if (IGM* igm = IGM::s_instance.get())
            igm->CloseAllDlg(nullptr);
        _InitText();
        // From 0 the first Update with a positive time falls below zero, so the player counts are
        // requested at once and not after a full interval.
        m_pollTimer = 0;
        // The top level is built whenever the list opens (a match-list reply rebuilds it too).
        SetContests(kTopLevel);
    }
    DlgBase::Show(show);
}

// ---- the list ----

void DlgContestList::SetContests(int group)
{
    // Slots are filled with pointers into this vector, so every rebuild has to end in InitBook,
    // which binds the rows again.
    m_contests.clear();
    m_groupShown = group;
    if (group == kTopLevel) {
        SetText(m_pTitle, MenuText(kListTextTopLevel));
        SetText(m_pGroupTitle, "");
        // Matches of one group share a single row: groups 7, 7 and 9 give two rows, the first
        // marked as a group. Its name and reward come from the last match of the group, its cost
        // from the first.
        for (const GameMatch& m : g_vecGameMatch) {
            auto same = std::find_if(m_contests.begin(), m_contests.end(),
                                     [&m](const Contest& c) { return c.m_groupId == m.values[4]; });
            if (same == m_contests.end()) {
                m_contests.push_back(ListSingleContest(m));
                continue;
            }
            same->m_name = MatchDescription(m);
            // Emptied so that the row shows this match's reward alone.
            same->m_reward.clear();
            ShowRewardPrice(m.round, same->m_reward, m.Kind());
            same->m_isGroup = true;
        }
    } else {
        std::string title;
        bool first = true;
        for (GameMatch& m : g_vecGameMatch) {
            if (m.values[4] != group)
                continue;
            // The heading comes from the group's first match and stays empty if the group has
            // none.
            if (first)
                title = MatchDescription(m);
            first = false;
            m_contests.push_back(ListGroupMember(m));
        }
        SetText(m_pTitle, "");
        SetText(m_pGroupTitle, title.c_str());
    }
    // Sorts in descending order; entries that compare equal keep their order from g_vecGameMatch.
    std::stable_sort(m_contests.begin(), m_contests.end(), std::greater<Contest>());
    InitBook();
}

// Sets up the scrolling book for the current contests. Clips, axis and counts have to be in place
// before the layout calls near the end, which work from them.
void DlgContestList::InitBook()
{
    m_book.ResetBook();
    // The last argument is true only on the first call, as the flag is set right after it. Later
    // rebuilds reuse the registration.
    m_book.SetCommonInfo(m_pMenu, this, &DlgContestList::FillSlot, &DlgContestList::ClearSlots, !m_bBookRegistered);
    m_bBookRegistered = true;
    m_book.m_pTouchArea = m_pListArea;
    m_book.m_pBarButton = m_pBarButton;
    m_book.SetItemCount(int(m_contests.size()));
    fplayer::character* group = FindUnder("bgteam");
    fplayer::character* bar = FindUnder("bgScrollbargroup");
    if (m_book.m_itemCount > 0) {
        SetClipVisible(group, true);
        // The scroll bar appears from the fourth contest on, when the list no longer fits in view.
        SetClipVisible(bar, m_book.m_itemCount > kListVisibleRows);
    }
    // The list clip goes to its first frame before its rows are looked up and measured.
    SetClipFrame(group, 0);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("bgline01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("bgline02", group) : nullptr;
    m_book.SetAxis(2);
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_pScrollBarClip = bar;
    m_book.m_slotCount = kSlots;
    m_book.m_slotRows = kListFilledRows;
    m_book.m_visibleRows = kListVisibleRows;
    m_book.m_perRow = 1;
    if (group) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
        // The bar needs the row size measured above. With a size of 40 and 7 contests it gets 120
        // for the view and 280 for the content.
        if (bar)
            m_book.m_scrollBar.Init(2, m_pMenu, bar, m_book.m_itemWidth * float(kListVisibleRows),
                                    m_book.m_itemWidth * float(m_book.m_itemCount));
    } else {
        ClearSlots();
    }
    SetClipFrame(group, 0);
}

// Called by the book for each slot; returns the index of the next item, even when the slot does
// not exist. Positions outside the list are cleared, so with 3 contests the slots for items 3 and
// 4 end up empty.
int DlgContestList::FillSlot(int slot, int item, int)
{
    ContestSlot* row = GetSlot(slot);
    if (!row)
        return item + 1;
    if (item >= 0 && item < int(m_contests.size()))
        row->Fill(&m_contests[size_t(item)]);
    else
        row->Clear();
    return item + 1;
}

void DlgContestList::ClearSlots()
{
    for (ContestSlot& slot : m_slots)
        slot.Clear();
}

// ---- per frame ----

void DlgContestList::Update(int ms)
{
    DlgBase::Update(ms);
    // Counts down the elapsed time and asks for new player counts below zero. The timer restarts
    // even without a session, so the next try comes one interval later.
    m_pollTimer -= ms;
    if (m_pollTimer < 0) {
        if (CGameSession* session = CGameSession::s_instance.get())
            session->m_client.QueryGameModeUserCount();
        m_pollTimer = kPollMs;
    }
    DataFromServer* data = DataFromServer::s_instance.get();
    // The answer arrives separately and raises this flag; it is lowered here once the counts are
    // shown.
    if (data && data->m_modeCountsChanged) {
        ShowModeCount();
        data->m_modeCountsChanged = false;
    }
}

// Slot i shows contest m_firstItemIdx + i, so with the first item at 2, slot 1 gets the count of
// contest 3. Slots beyond the list are left alone, and without server data the number is 0.
void DlgContestList::ShowModeCount()
{
    DataFromServer* data = DataFromServer::s_instance.get();
    for (int i = 0; i < kSlots; ++i) {
        const int item = m_book.m_firstItemIdx + i;
        if (item < 0 || item >= int(m_contests.size()))
            continue;
        const GameInfo info = ContestGameInfo(m_contests[size_t(item)], nullptr, false);
        m_slots[size_t(i)].SetNumber(data ? int(data->FindGetGameModeUserCount(info, true)) : 0);
    }
}

// ---- touches ----

bool DlgContestList::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The rows see the press only while the book is in its pressed state, and the first slot to
    // take it ends the search.
    if (ch && ch == m_pListArea && m_book.m_moveState == BookImpl::MOVE_PRESSED) {
        for (ContestSlot& slot : m_slots)
            if (slot.onPressed(controller, cursor))
                break;
    } else if (ch && ch == m_pBtnRank) {
        SetClipFrame(m_pBtnRankLook, 1);
    }
    return true;
}

bool DlgContestList::onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pListArea) {
        // Every slot gets the release, since the finger may have moved off the row it pressed.
        for (ContestSlot& slot : m_slots)
            slot.onReleased(controller, cursor);
    } else if (ch && ch == m_pBtnRank) {
        SetClipFrame(m_pBtnRankLook, 0);
    }
    return true;
}

bool DlgContestList::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return true;
}

bool DlgContestList::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    // Only a touch the book counts as a click can join, so ending a scroll on a join button does
    // nothing.
    if (ch == m_pListArea && m_book.m_moveState == BookImpl::MOVE_CLICKED) {
        for (int i = 0; i < kSlots; ++i) {
            m_current = m_book.m_firstItemIdx + i;
            // Both the hit and the range are tested, because a slot past the end of the list has
            // no contest behind it.
            if (m_slots[size_t(i)].IsOnJoin(controller, cursor) && m_current >= 0 &&
                m_current < int(m_contests.size())) {
                JoinContest(m_current);
                break;
            }
        }
    } else if (ch == m_pBtnRank) {
        Show(false);
        LGM* lgm = LGM::s_instance.get();
        if (auto* honour = lgm ? dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR)) : nullptr)
            honour->ShowTarRankDetail(42, this, 0);
    }
    return true;
}

// Opens a group, enters a group member directly, or shows the confirmation for a single contest.
// The index must be valid; onClicked checks it.
void DlgContestList::JoinContest(int index)
{
    // A copy: opening a group rebuilds the list.
    const Contest contest = m_contests[size_t(index)];
    Game* game = Game::getInstance();
    const _st_game_mode_data* mode = game ? game->GetGameModeInfoInMax(uint32_t(contest.m_modeId)) : nullptr;
    const int level = game && game->GetCurUser() ? game->GetCurUser()->m_level : 0;
    // A level equal to the required one passes: with 10 required, 9 gets the message and 10 goes
    // on. If the mode is unknown the test is skipped, and a missing user counts as level 0.
    if (mode && level < mode->requiredLevel) {
        sessionui::ShowBoxForm(10, FillText(MenuText(kListTextLevelTooLow), {mode->requiredLevel}, 255), nullptr);
        return;
    }
    if (contest.m_isGroup) {
        SetContests(contest.m_groupId);
        return;
    }
    GameMatch* match = Game::GameMatchCost(contest.m_matchId);
    const bool member = contest.m_entryKind == Contest::ENTRY_GROUP_MEMBER;
    // Only group members are checked here. A single contest is checked in DlgContestEnroll when
    // the user confirms.
    if (member && (!game || !game->ContestEnrollResult(match, true, this)))
        return;
    // The game info is set before either dialog opens, so it is already in place when the
    // confirmation is shown, even if the user then closes it.
    if (game)
        game->SetGameInfoEx(ContestGameInfo(contest, mode, true), true);
    LGM* lgm = LGM::s_instance.get();
    if (member) {
        auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
        if (!waiting)
            return;
        waiting->EnterState(1);
        // Makes this list the place the waiting room goes back to.
        waiting->SetLastDlg(this);
        waiting->Show(true);
        Show(false);
        return;
    }
    auto* enroll = lgm ? dynamic_cast<DlgContestEnroll*>(lgm->GetDlg(kContestEnrollSlot)) : nullptr;
    if (!enroll)
        return;
    enroll->SetLastDlg(this);
    // Must precede Show, which builds its texts from this contest. The list stays open behind the
    // confirmation and is hidden once that succeeds.
    enroll->ShowRewardInfo(contest);
    enroll->Show(true);
}

void DlgContestList::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The list area covers all rows, so it sounds only for a real click and not at the end of a
    // scroll; other clips keep the base class's sound.
    if (ch && ch == m_pListArea && m_book.m_moveState == BookImpl::MOVE_CLICKED)
        PlayClickNormalSound(ch);
    else
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

// ---- back ----

bool DlgContestList::OnClickCommonBack()
{
    // Back inside a group returns to the top level; at the top level it leaves the list.
    if (m_groupShown != kTopLevel) {
        // The top level is shown at once from the matches already held, and then a fresh match
        // list is requested.
        SetContests(kTopLevel);
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountGetMatchInfo();
        return true;
    }
    return BackToLastDlg();
}

// Goes to the dialog that opened the list, or to the hall if none was set. It returns true even
// when neither exists.
bool DlgContestList::BackToLastDlg()
{
    Show(false);
    SetText(FindUnder("text"), "");
    DlgBase* back = m_pLastDlg;
    LGM* lgm = LGM::s_instance.get();
    if (!back && lgm)
        back = lgm->GetDlg(LGM::DLG_HALL);
    // Forgotten after use, so a later opening without a caller leads back to the hall and not to
    // an old dialog.
    m_pLastDlg = nullptr;
    if (back)
        back->Show(true);
    return true;
}

// ---- pictures ----

void DlgContestList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The id is simply the slot's index, which displayCallback uses to find the icon.
    for (int i = 0; i < int(m_slots.size()); ++i)
        AddDisplayCallback(callback, m_slots[size_t(i)].GetPictureArea(), i);
}

void DlgContestList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Ids that match no slot are ignored before they are used as an index.
    if (id < 0 || id >= int(m_slots.size()))
        return;
    DrawImage(m_slots[size_t(id)].GetIcon().c_str(), x, y, w, h, nullptr, FindUnder("mask"));
}
