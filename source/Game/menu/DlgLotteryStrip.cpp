// The kind page's prize strip: the kind's listed prizes (those without the unlisted flag) in
// twelve recycled slots, five on screen, with a scroll bar once they do not fit; a pressed slot
// is highlighted with its prize's name until the finger or the strip moves away.
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgLottery.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"

namespace dlglotterystrip {

constexpr int kVisible = 5;
constexpr int kShownRange = 11;
constexpr int kHighlight = 1;

} // namespace dlglotterystrip

// Maps a strip position to a prize through m_stripIndices. With four prizes of which the second is
// unlisted, the indices are 0, 2, 3 and position 1 gives prize 2. It reads the kind the list was
// built for, not m_curKind, so indices and prizes belong together. The pointer leads into Game's
// own vector and must not be kept across a change of it.
const Store* DlgLottery::StripRow(int index) const
{
    Game* game = Game::getInstance();
    if (!game || index < 0 || size_t(index) >= m_stripIndices.size() || m_stripKind < 0 ||
        size_t(m_stripKind) >= game->m_lottoAskInfo.stores.size())
        return nullptr;
    const std::vector<storeWithSpecial>& prizes = game->m_lottoAskInfo.stores[size_t(m_stripKind)];
    const int row = m_stripIndices[size_t(index)];
    return row >= 0 && size_t(row) < prizes.size() ? &prizes[size_t(row)].store : nullptr;
}

void DlgLottery::SetLottoListInfo()
{
    // Emptied before the checks, so an early return leaves no positions and kind -1, which
    // StripRow answers with null.
    m_stripIndices.clear();
    m_stripKind = -1;
    Game* game = Game::getInstance();
    if (!game || m_curKind < 0 || size_t(m_curKind) >= game->m_lottoAskInfo.stores.size())
        return;
    m_stripKind = m_curKind;
    const std::vector<storeWithSpecial>& prizes = game->m_lottoAskInfo.stores[size_t(m_curKind)];
    for (size_t i = 0; i < prizes.size(); ++i)
        if (!(prizes[i].store.flags & _st_lotto_ask_info::kUnlistedPrize))
            m_stripIndices.push_back(int(i));
}

// Needs SetLottoListInfo to have run, because the item count is taken from m_stripIndices. Clips,
// row counts and snapping are set before the layout calls at the end, which work from them.
void DlgLottery::InitLottoListBook()
{
    BookImpl& book = m_stripBook;
    book.ResetBook();
    book.m_pTouchArea = FindUnder("bggoodslist.btn");
    m_stripBook.SetCommonInfo(m_pMenu, this, &DlgLottery::SetLottoItem, &DlgLottery::ClearLottoList, true);
    const int count = int(m_stripIndices.size());
    book.SetItemCount(count);
    book.SetAxis(1);
    book.m_pListClip = FindUnder("bggoodsgroup");
    book.m_pSlotClip0 = m_goodsSlots[0];
    book.m_pSlotClip1 = m_goodsSlots[1];
    book.m_perRow = 1;
    book.m_visibleRows = dlglotterystrip::kVisible;
    book.m_slotRows = dlglotterystrip::kShownRange;
    book.m_slotCount = kGoodsSlots;
    book.m_snapMode = -1;
    book.m_snapStepLimit = 1000.0f;
    book.m_snapSpeed = 0.6f;
    fplayer::character* bar = FindUnder("bggoodslist.bgScrollbargroup");
    book.m_pScrollBarClip = bar;
    book.m_pBarButton = bar ? FindUnder("btnBar", bar) : nullptr;
    SetClipVisible(book.m_pListClip, true);
    // Every slot is hidden first, so one that is not bound again does not keep showing an old
    // prize.
    ClearLottoList();
    if (book.m_pListClip && book.m_pSlotClip0 && book.m_pSlotClip1) {
        // The slot width is measured as the distance between the first two slots, which is why
        // both must exist. With a pitch of 100 and 8 prizes the bar is set up for a view of 500
        // over a content of 800.
        const float pitch = GetClipMember(book.m_pSlotClip1, "_x") - GetClipMember(book.m_pSlotClip0, "_x");
        book.m_scrollBar.Init(1, m_pMenu, bar, pitch * dlglotterystrip::kVisible, pitch * float(count));
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.Rebind();
    }
    SetClipVisible(bar, count > dlglotterystrip::kVisible);
    SetClipFrame(book.m_pListClip, 0);
    m_stripFirstSeen = book.m_firstItemIdx;
}

// Binds one recycled slot to a list position and returns the following position, even for a slot
// number out of range. A position past the end hides the slot, which happens when there are fewer
// prizes than slots.
int DlgLottery::SetLottoItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kGoodsSlots)
        return index + 1;
    if (const Store* row = StripRow(index))
        DlgChestShop::SetStoreModel(row, m_goodsPreviews[slot], nullptr, false);
    SetClipVisible(m_goodsSlots[slot], index >= 0 && index < m_stripBook.m_itemCount);
    return index + 1;
}

void DlgLottery::ClearLottoList()
{
    for (fplayer::character* slot : m_goodsSlots) {
        SetClipVisible(slot, false);
        SetClipFrame(slot, 0);
    }
}

// Takes the highlight off slots the cursor has left, or off all of them when all is set. Slot k
// stands for list position m_firstItemIdx + k, the same mapping HighlightGoods uses.
void DlgLottery::ResetLottoListItemFrame(const RoradeVO::Cursor& cursor, bool all)
{
    for (int k = 0; k < kGoodsSlots; ++k) {
        fplayer::character* slot = m_goodsSlots[k];
        fplayer::character* bg = slot ? FindUnder("bg", slot) : nullptr;
        if (!bg || slot->get_current_frame() != dlglotterystrip::kHighlight)
            continue;
        if (!all && IsCursorOnChr(bg, 0, cursor))
            continue;
        SetText(FindUnder("txtname", slot), "");
        if (StripRow(m_stripBook.m_firstItemIdx + k))
            SetClipFrame(slot, 0);
    }
}

// Highlights at most one slot per call: the first one under the cursor that is not highlighted
// yet. It does not clear the others; that is the work of ResetLottoListItemFrame.
void DlgLottery::HighlightGoods(int controller, const RoradeVO::Cursor& cursor)
{
    for (int k = 0; k < kGoodsSlots; ++k) {
        fplayer::character* slot = m_goodsSlots[k];
        fplayer::character* bg = slot ? FindUnder("bg", slot) : nullptr;
        if (!bg || slot->get_current_frame() == dlglotterystrip::kHighlight || !IsCursorOnChr(bg, controller, cursor))
            continue;
        SetClipFrame(slot, dlglotterystrip::kHighlight);
        if (const Store* row = StripRow(m_stripBook.m_firstItemIdx + k))
            SetText(FindUnder("txtname", slot), StoreName(*row).c_str());
        return;
    }
}
