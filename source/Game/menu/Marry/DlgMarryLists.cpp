// The marriage panel's two lists: the proposals received and the flirt types.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds two paged lists on the marriage panel: the proposals received and the flirt types. The
// slot wrappers are made from numbered clips, and each Book gets the panel's fill and clear
// callbacks, its clips and its row layout. When data changes, the refresh methods set a new item
// count and call Rebind. The fill callbacks skip slot numbers beyond the slot vectors, so the
// slots must exist before a fill can show anything. Accepting a proposal keeps its sender's id and
// name and opens the ring shop for them.
int MarryProposalCount()
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    return marriage ? marriage->GetBeProposedNumber() : 0;
}

} // namespace

// Both vectors are cleared first, so a second call does not double the slots. When the group clip
// is missing the slots are still created, with null clips, which keeps slot numbers and vector
// positions the same.
void DlgMarry::InitItemSlots()
{
    fplayer::character* group = FindUnder("group", m_pPlayerGroup);
    m_proposalSlots.clear();
    for (int k = 1; k <= kProposalSlots; ++k) {
        char name[16];
        // Clip names count from 1 and vector positions from 0, so k = 1 finds bg01 and becomes
        // slot 0.
        std::snprintf(name, sizeof name, "bg%02d", k);
        PlayerItemSlot slot(m_pMenu, this, group ? FindUnder(name, group) : nullptr);
        slot.Init();
        m_proposalSlots.push_back(slot);
    }
    m_flirtSlots.clear();
    fplayer::character* flirts = m_popups[POPUP_FLIRT];
    for (int k = 1; k <= kFlirtSlots; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "bg%02d", k);
        FlirtItemSlot slot(m_pMenu, this, flirts ? FindUnder(name, flirts) : nullptr);
        slot.Init();
        // The first four icons start on frames 0 to 3. FillFlirtItemSlot later sets the frame from
        // the item index instead.
        if (k <= 4)
            StopClipOnFrame(slot.Icon(), k - 1);
        m_flirtSlots.push_back(slot);
    }
}

void DlgMarry::InitPlayerBeProposedBook()
{
    Book<DlgMarry>& book = m_proposalBook;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgMarry::FillPlayerBeProposedSlot, &DlgMarry::ClearPlayerBeProposedSlots,
                       false);
    AddBook(&book);
    // The panel's own handlers pass the touches on (slots after the list), so the dialog's
    // general dispatch does not see the list's touch area.
    book.m_itemCount = 0;
    fplayer::character* group = FindUnder("group", m_pPlayerGroup);
    StopClipOnFrame(group, 0);
    book.SetAxis(1);
    book.m_pListClip = group;
    book.m_pSlotClip0 = group ? FindUnder("bg01", group) : nullptr;
    book.m_pSlotClip1 = group ? FindUnder("bg02", group) : nullptr;
    book.m_perRow = 1;
    book.m_visibleRows = 1;
    book.m_slotRows = 3;
    book.m_slotCount = kProposalSlots;
    book.m_scrollBar.SetMovemode(1);
    // These calls come after the axis, clips and row counts have been set, and are left out when
    // the list clip was not found.
    if (book.m_pListClip) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    book.ShowResItem();
    book.m_pScrollBarClip = FindUnder("bgScrollbargroup", m_pPlayerGroup);
    if (book.m_pScrollBarClip)
        book.m_scrollBar.Init(1, m_pMenu, book.m_pScrollBarClip, book.m_itemWidth, book.m_itemWidth * book.m_itemCount);
    StopClipOnFrame(group, 0);
}

void DlgMarry::FillPlayerBeProposedWithNewData()
{
    Book<DlgMarry>& book = m_proposalBook;
    book.m_bNeedsRebind = 1;
    book.m_itemCount = MarryProposalCount();
    if (book.m_itemCount > 0) {
        book.m_bEnabled = 1;
        SetClipVisible(book.m_pListClip, true);
        // One proposal fills the single visible row, so the bar appears from two proposals on.
        SetClipVisible(book.m_pScrollBarClip, book.m_itemCount > 1);
    }
    if (book.m_pListClip)
        book.UpdateMoveScope();
    book.Rebind();
    if (book.m_pScrollBarClip)
        book.m_scrollBar.Init(1, m_pMenu, book.m_pScrollBarClip, book.m_itemWidth, book.m_itemWidth * book.m_itemCount);
}

// Fill callback of the proposal book. It returns index + 1 on each path, even for an unknown slot
// or an empty item.
int DlgMarry::FillPlayerBeProposedSlot(int slot, int index, int)
{
    if (slot < 0 || slot >= int(m_proposalSlots.size()))
        return index + 1;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // The count is read afresh, so an index left over from a longer list clears its slot instead
    // of asking for a request.
    const MarriageRequest* request =
        marriage && index >= 0 && index < MarryProposalCount() ? marriage->GetBeProposedRequest(index) : nullptr;
    if (request) {
        const MarriageRequestData data(request);
        m_proposalSlots[slot].Fill(&data);
    } else {
        m_proposalSlots[slot].Clear();
    }
    return index + 1;
}

void DlgMarry::ClearPlayerBeProposedSlots()
{
    for (PlayerItemSlot& slot : m_proposalSlots)
        slot.Clear();
}

void DlgMarry::AcceptBeProposedRequest(const MarriageRequest* request)
{
    if (!request)
        return;
    m_acceptReqId = request->id;
    m_acceptUserId = _UserId(request->name1);
    if (m_pSelRing) {
        // The target is set before the shop opens, because the shop passes it on to the form once
        // a ring is chosen.
        m_pSelRing->m_target = m_acceptUserId;
        m_pSelRing->Show(true);
    }
    m_acceptUserName = marry::DisplayName(request->name1);
}

void DlgMarry::InitFlirtItemBook()
{
    Book<DlgMarry>& book = m_flirtBook;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgMarry::FillFlirtItemSlot, &DlgMarry::ClearFlirtItemSlots, false);
    AddBook(&book);
    fplayer::character* group = FindUnder("group", m_popups[POPUP_FLIRT]);
    StopClipOnFrame(group, 0);
    book.SetAxis(2);
    book.m_pListClip = group;
    book.m_pSlotClip0 = group ? FindUnder("bg01", group) : nullptr;
    book.m_pSlotClip1 = group ? FindUnder("bg02", group) : nullptr;
    book.m_perRow = 1;
    book.m_visibleRows = 4;
    book.m_slotRows = 7;
    book.m_slotCount = kFlirtSlots;
    book.m_scrollBar.SetMovemode(2);
    // A configured count of -1 becomes 0, and one above kMarriageConfigSlots is cut to that limit.
    book.m_itemCount = std::clamp(_iFlirtingTypeNum, 0, kMarriageConfigSlots);
    if (book.m_pListClip) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
}

void DlgMarry::FillFlirtItemWithNewData()
{
    Book<DlgMarry>& book = m_flirtBook;
    book.m_itemCount = std::clamp(_iFlirtingTypeNum, 0, kMarriageConfigSlots);
    if (book.m_itemCount > 0) {
        book.m_bEnabled = 1;
        SetClipVisible(book.m_pListClip, true);
    }
    book.SetFirstItemIdx(-1, false);
    if (book.m_pListClip)
        book.UpdateMoveScope();
    book.Rebind();
}

int DlgMarry::FillFlirtItemSlot(int slot, int index, int)
{
    if (slot < 0 || slot >= int(m_flirtSlots.size()))
        return index + 1;
    FlirtItemSlot& item = m_flirtSlots[slot];
    // This upper bound matches the book's item count and guards the configuration reads below.
    if (index < 0 || index >= std::min(_iFlirtingTypeNum, kMarriageConfigSlots)) {
        item.Clear();
        return index + 1;
    }
    FlirtItemSlot::FlirtItemData data;
    data.type = index;
    data.price = _iFlirtingCost[index];
    data.moneyType = _iFlirtingCurrency[index];
    data.goodwill = _iFlirtingAddGoodwill[index];
    item.Fill(&data);
    if (fplayer::character* icon = item.Icon()) {
        const int frames = icon->get_frame_count();
        // Icons repeat when there are more types than frames: with 4 frames, index 5 shows frame
        // 1. The test for zero frames avoids a division by zero.
        StopClipOnFrame(icon, frames > 0 ? index % frames : 0);
    }
    // Button labels are consecutive menu texts in type order, so index 2 takes text 1638.
    SetButtonText(item.Button(), MenuText(1636 + index));
    return index + 1;
}

void DlgMarry::ClearFlirtItemSlots()
{
    for (FlirtItemSlot& slot : m_flirtSlots)
        slot.Clear();
}
