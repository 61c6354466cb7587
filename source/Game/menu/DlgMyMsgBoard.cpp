/*
 * Runs a scrolling list of the recent visits to the logged-in user and lets one entry be selected
 * and deleted through the web service. Init binds the clips, Show empties the list and asks for
 * fresh data, SetVisitInfos takes a list in, and RefreshBook passes the new count to the book,
 * which fills its rows through SetMsgItem. The selection is an index into m_entries, not a row on
 * screen, so it survives scrolling. A click on the delete button only sets a flag, and the next
 * Update does the work.
 */
#include "Game/menu/DlgMyMsgBoard.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/AccountChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/strings/MenuText.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMyMsgTitle = 1981;
constexpr int kMyMsgDeleteLabel = 246;
// These frames of the button's state clip are also its only record of being enabled: the handlers
// read the current frame back to decide whether a touch counts.
constexpr int kMyMsgBtnEnabled = 0;
constexpr int kMyMsgBtnPressed = 1;
constexpr int kMyMsgBtnDisabled = 3;
constexpr int kMyMsgVisibleRows = 3;

_UserId MyMsgOwnId()
{
    // Without a session the result is a default-constructed id, so callers need no null check of
    // their own.
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

int MyMsgFrame(fplayer::character* clip)
{
    // -1 matches none of the button frames, so a missing state clip does not count as disabled.
    return clip ? clip->get_current_frame() : -1;
}

} // namespace

DlgMyMsgBoard::DlgMyMsgBoard(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    m_initChildName = "btn";
}

bool DlgMyMsgBoard::Init()
{
    DlgBase::Init();
    // The shared movie's writing controls belong to the aquarium's board.
    SetClipVisible(FindUnder("bggroup"), false);
    SetClipVisible(FindUnder("btnedit"), false);
    m_mask = FindUnder("mask");
    m_deleteBtn = FindUnder("btnfelicitate");
    m_deleteBtnState = m_deleteBtn ? FindUnder("bgedit", m_deleteBtn) : nullptr;
    // Nothing is selected yet, so there is nothing to delete.
    SetClipFrame(m_deleteBtnState, kMyMsgBtnDisabled);
    m_deleteBtnLabel = m_deleteBtn ? FindUnder("txtdelete", m_deleteBtn) : nullptr;
    m_barHandle = FindUnder("bgScrollbargroup.btnBar");
    fplayer::character* group = FindUnder("bgplayergroup");
    // Emptied first so that a second Init does not append another set of rows.
    m_rows.clear();
    for (int n = 1; n <= DlgMessageBoard::kRows; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "bgplayer%02d", n);
        // A row is added even when its clip is not found, so the slot numbers stay in step with
        // the names (slot 0 is bgplayer01) and SetUpList can index rows 0 and 1.
        m_rows.emplace_back(m_pMenu, group ? FindUnder(name, group) : nullptr);
    }
    // Must follow the lookup of the delete label, which it fills.
    _InitText();
    Show(false);
    if (m_pScrollBtn)
        m_scrollAreas[m_pScrollBtn] = &m_list;
    return true;
}

void DlgMyMsgBoard::_InitText()
{
    m_title = MenuText(kMyMsgTitle);
    DlgBase::_InitText();
    SetText(m_deleteBtnLabel, MenuText(kMyMsgDeleteLabel));
}

bool DlgMyMsgBoard::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgMyMsgBoard::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    _InitText();
    if (WebServiceData::s_instance.get()) {
        WebServiceData::ResetNewVisitCount();
        WebServiceData::GetRecentVisitsAsync(MyMsgOwnId());
    }
    // Emptied before SetUpList, which takes its item count from here, so the board opens blank and
    // not with the entries of the last showing.
    m_entries.clear();
    SetUpList();
    CancelSelection();
    DlgBase::Show(true);
}

void DlgMyMsgBoard::SetUpList()
{
    m_list.ResetBook();
    // From here on the book calls SetMsgItem to fill a row and ClearMsgList to blank the rows.
    m_list.SetCommonInfo(m_pMenu, this, &DlgMyMsgBoard::SetMsgItem, &DlgMyMsgBoard::ClearMsgList, true);
    m_list.m_pTouchArea = m_pScrollBtn;
    m_list.m_pBarButton = m_barHandle;
    m_list.m_itemCount = int(m_entries.size());
    fplayer::character* group = FindUnder("bgplayergroup");
    fplayer::character* bar = FindUnder("bgScrollbargroup");
    m_list.SetAxis(2);
    m_list.m_pListClip = group;
    m_list.m_pSlotClip0 = m_rows[0].rowClip;
    m_list.m_pSlotClip1 = m_rows[1].rowClip;
    m_list.m_perRow = 1;
    m_list.m_visibleRows = kMyMsgVisibleRows;
    m_list.m_slotRows = 7;
    m_list.m_slotCount = 8;
    m_list.m_pScrollBarClip = bar;
    if (group && m_list.m_pSlotClip0 && m_list.m_pSlotClip1) {
        // The row height is measured from the first two rows. With rows at y 10 and 60 the pitch
        // is 50, so the bar gets a visible length of 150 and, for 10 entries, a full length of
        // 500.
        const float pitch = GetClipMember(m_list.m_pSlotClip1, "_y") - GetClipMember(m_list.m_pSlotClip0, "_y");
        m_list.m_scrollBar.Init(2, m_pMenu, bar, pitch * kMyMsgVisibleRows, pitch * float(m_list.m_itemCount));
        m_list.UpdateAnimstartAndItemwidth();
        m_list.InitAnimStart();
        m_list.InitFirstItemIdx();
        m_list.UpdateMoveScope();
        m_list.Rebind();
    }
    SetClipFrame(group, 0);
}

// Swaps the data only, keeping the selection on the same entry; the rows and the item count follow
// when RefreshBook is called.
void DlgMyMsgBoard::SetVisitInfos(const std::vector<VisitInfo>& list)
{
    // A newer list may hold other entries where the selected one was: a delete must not take them.
    if (m_selectedRow < 0 || m_selectedRow >= int(m_entries.size())) {
        m_entries = list;
        return;
    }
    // A copy, because the assignment below overwrites the element a reference would point to.
    const VisitInfo selected = m_entries[size_t(m_selectedRow)];
    m_entries = list;
    auto same = std::find_if(m_entries.begin(), m_entries.end(), [&selected](const VisitInfo& v) {
        return v.id == selected.id && v.type == selected.type;
    });
    // If the entry is gone the selection goes too. Otherwise its index is moved: with entry 2
    // selected and one new entry added at the front, the selection becomes 3.
    if (same == m_entries.end())
        CancelSelection();
    else
        m_selectedRow = int(same - m_entries.begin());
}

void DlgMyMsgBoard::RefreshBook()
{
    const int count = int(m_entries.size());
    m_list.m_bNeedsRebind = 1;
    m_list.SetItemCount(count);
    if (count > 0) {
        SetClipVisible(m_list.m_pListClip, true);
        // Three entries fit without scrolling, so the bar appears from the fourth on.
        SetClipVisible(FindUnder("bgScrollbargroup"), count > kMyMsgVisibleRows);
    }
    // Hands the current first index back after the count has changed, instead of starting again
    // from the top.
    m_list.SetFirstItemIdx(m_list.m_firstItemIdx, false);
    m_list.UpdateMoveScope();
    m_list.Rebind();
    if (m_list.m_pSlotClip0 && m_list.m_pSlotClip1) {
        const float pitch = GetClipMember(m_list.m_pSlotClip1, "_y") - GetClipMember(m_list.m_pSlotClip0, "_y");
        m_list.m_scrollBar.Init(2, m_pMenu, m_list.m_pScrollBarClip, pitch * kMyMsgVisibleRows, pitch * float(count));
    }
}

// Called by the book to fill one row: slot is the row clip and index the entry it should show. An
// index without an entry blanks the row, and every path returns index + 1.
int DlgMyMsgBoard::SetMsgItem(int slot, int index, int)
{
    if (slot < 0 || slot >= int(m_rows.size()))
        return index + 1;
    const bool entry = index >= 0 && index < int(m_entries.size());
    if (entry)
        m_rows[size_t(slot)].FillWithMsg(m_entries[size_t(index)]);
    else
        m_rows[size_t(slot)].Clear();
    // The highlight belongs to the chosen entry, wherever the scrolled list puts it.
    SetClipVisible(m_rows[size_t(slot)].selection, entry && index == m_selectedRow);
    return index + 1;
}

void DlgMyMsgBoard::ClearMsgList()
{
    for (DlgMessageBoard::msgItem& row : m_rows)
        row.Clear();
}

// Resets the index, the highlights and the button frame together, so the delete button is not left
// enabled without a selection.
void DlgMyMsgBoard::CancelSelection()
{
    m_selectedRow = -1;
    for (DlgMessageBoard::msgItem& row : m_rows)
        SetClipVisible(row.selection, false);
    SetClipFrame(m_deleteBtnState, kMyMsgBtnDisabled);
}

// The list and its bar take their touches through the base; the button frames follow here.
bool DlgMyMsgBoard::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Returning false leaves touches on other clips, and on a disabled button, unhandled here.
    if (!ch || ch != m_deleteBtn || MyMsgFrame(m_deleteBtnState) == kMyMsgBtnDisabled)
        return false;
    SetClipFrame(m_deleteBtnState, kMyMsgBtnPressed);
    return true;
}

bool DlgMyMsgBoard::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_deleteBtn || MyMsgFrame(m_deleteBtnState) == kMyMsgBtnDisabled)
        return false;
    SetClipFrame(m_deleteBtnState, kMyMsgBtnEnabled);
    return true;
}

bool DlgMyMsgBoard::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgMyMsgBoard::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_pScrollBtn) {
        // Only a touch that the book judged a click selects a row; one that scrolled the list is
        // still reported as handled but changes nothing.
        if (m_list.m_moveState == BookImpl::MOVE_CLICKED)
            OnListTapped(controller, cursor);
    } else if (ch == m_deleteBtn) {
        // The click is only noted here. The index is checked again in CarryOutDelete, since the
        // list may change before the next Update.
        if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size()) &&
            MyMsgFrame(m_deleteBtnState) != kMyMsgBtnDisabled)
            m_deletePending = true;
    } else if (ch != m_barHandle) {
        // A click on some other clip drops the selection, while the scroll bar handle is exempt so
        // that scrolling keeps it.
        CancelSelection();
        return false;
    }
    return true;
}

void DlgMyMsgBoard::OnListTapped(int controller, const RoradeVO::Cursor& cursor)
{
    const int first = m_list.m_firstItemIdx;
    for (DlgMessageBoard::msgItem& row : m_rows)
        SetClipVisible(row.selection,
                       row.rowClip && row.rowClip->m_visible && IsCursorOnChr(row.rowClip, controller, cursor));
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        DlgMessageBoard::msgItem& row = m_rows[slot];
        if (!row.rowClip || !row.rowClip->m_visible || !IsCursorOnChr(row.rowClip, controller, cursor))
            continue;
        // Turns the selected entry back into a slot: entry 7 with first item 5 was in slot 2. The
        // result can fall outside the rows when that entry has been scrolled away, hence the range
        // test.
        const int previous = m_selectedRow - first;
        if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size()) && previous >= 0 &&
            previous < DlgMessageBoard::kRows && size_t(previous) != slot)
            SetClipVisible(m_rows[size_t(previous)].selection, false);
        m_selectedRow = first + int(slot);
        row.OnClickedIcon(controller, cursor, this);
        // A visible row may lie past the last entry, in which case there is nothing to delete.
        SetClipFrame(m_deleteBtnState,
                     m_selectedRow < int(m_entries.size()) ? kMyMsgBtnEnabled : kMyMsgBtnDisabled);
        SetClipVisible(row.selection, true);
        return;
    }
}

void DlgMyMsgBoard::Update(int ms)
{
    DlgBase::Update(ms); // the list moves with the base's lists
    if (m_deletePending)
        CarryOutDelete();
}

// The entry goes only once the portal took the delete.
void DlgMyMsgBoard::CarryOutDelete()
{
    // Cleared before the attempt, so a refused delete is not repeated on every Update.
    m_deletePending = false;
    if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size())) {
        const VisitInfo& entry = m_entries[size_t(m_selectedRow)];
        if (WebServiceData::DeleteMessage(MyMsgOwnId(), int(entry.type), entry.id.c_str())) {
            // The entry reference is invalid from here on and must not be used again.
            m_entries.erase(m_entries.begin() + m_selectedRow);
            RefreshBook();
        } else {
            ShowOperateFailedTip();
        }
    }
    // Needed after success as well: with entry 2 removed, index 2 means the former entry 3, which
    // RefreshBook has just highlighted and a second click would delete.
    CancelSelection();
}

void DlgMyMsgBoard::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The row number serves as the callback id, which displayCallback uses to find the row again.
    // Init must have filled m_rows by then.
    for (size_t i = 0; i < m_rows.size(); ++i)
        AddDisplayCallback(callback, m_rows[i].portrait, int(i));
}

void DlgMyMsgBoard::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // The user is read from the row at drawing time, so a scrolled row shows its new portrait
    // without registering again.
    if (id >= 0 && id < int(m_rows.size()))
        ShowUserIcon(m_rows[size_t(id)].userId, x, y, w, h, m_mask, false, nullptr);
}
