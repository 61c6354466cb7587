/*
 * Fills and draws a scrolled list of lottery prizes. ShowPrizeList picks a prize table by kind
 * plus chest, SetLottoListInfo reduces it to the listed rows, and InitPrizeListBook works out the
 * pages and hands them to the book, which calls back SetPrizeListItem to fill page slots. The
 * first visible rows are the big prizes; they take page 0 for themselves, and the normal slots
 * number the remaining rows from page 1 on. Drawing goes through ids given out by
 * RegisterDisplayCallback. Touches, drawing and filling share the slot clips, whose frame 0 or 1
 * also records the selection.
 */
#include "Game/menu/LottoPrizeList.h"

#include "Game/menu/ClipMember.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/LottoState.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace lottoprizelist {

constexpr float kScale = 0.7f;
constexpr float kSelectedScale = 0.78f;
constexpr float kModelFactor = 0.65f;
// 0.5235988 radians a second is 30 degrees, so a full turn takes 12 seconds.
constexpr float kTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kTwoPi = 6.2831855f;
// Where one, two or three big prizes stand among the five big slots (from 1).
constexpr int kBigPlaces[3][3] = {{3, 0, 0}, {2, 4, 0}, {1, 3, 5}};

// A format with a single number ignores b. The result is cut at 63 characters, which the clip
// paths used here stay well below.
std::string Path(const char* format, int a, int b = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

bool IsVisible(const fplayer::character* clip)
{
    return clip && clip->m_visible;
}

void Frame(fplayer::character* clip, int frame)
{
    if (clip)
        DlgBase::setAnimFrame(clip, frame);
}

// Null when the tank, the object manager or the unit is missing, or when the unit is not a Player.
Player* FirstFish()
{
    Aquarium* tank = Aquarium::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return tank && objects ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
}

// Only goods of kind 1 have a star rating to take a colour from; other kinds use colour 0.
int ColourIndex(const Store& row)
{
    return row.goodsKind[0] == 1 ? DlgGalleryList::GetColorIdx(DlgGalleryList::GetFishHalfStarNum(row.goodsId[0])) : 0;
}

} // namespace lottoprizelist

LottoPrizeList::LottoPrizeList(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

LottoPrizeList::~LottoPrizeList() = default;

bool LottoPrizeList::Init()
{
    DlgBase::Init();
    using lottoprizelist::Path;
    m_pTitle = FindUnder("txttitle");
    m_pClose = FindUnder("btnWindowClose");
    lottoprizelist::Frame(m_pClose, 0);
    m_pBarButton = FindUnder("btnBar");
    m_pScrollArea = FindUnder(m_scrollBtnName.c_str());
    m_pBigGroup = FindUnder("bgrewardgroup");
    for (int p = 0; p < kPageSlots; ++p) {
        m_pPages[p] = FindUnder(Path("bgrewardgroup%02d", p + 1).c_str());
        lottoprizelist::Frame(m_pPages[p], 0);
        for (int s = 0; s < kSlotsPerPage; ++s) {
            // Slots are numbered page by page: p = 1 and s = 2 give index 16 and the clip
            // "bgrewardgroup02.bgreward03".
            _st_callBack& slot = m_normal[p * kSlotsPerPage + s];
            slot.slot = FindUnder(Path("bgrewardgroup%02d.bgreward%02d", p + 1, s + 1).c_str());
            // The frame is the slot clip itself, so setting its frame is what displayCallback
            // later reads back as selected or not.
            slot.frame = slot.slot;
            slot.btn = slot.slot ? FindUnder("btn", slot.slot) : nullptr;
            slot.colour = slot.slot ? FindUnder("bgcard.bgcard", slot.slot) : nullptr;
            slot.draw = slot.slot ? FindUnder("diaplaycallback", slot.slot) : nullptr;
            // The name hangs under the page group and not under the slot, so hiding the slot does
            // not hide it; both must be switched separately.
            slot.name = FindUnder(Path("bgrewardgroup%02d.bgname%02d", p + 1, s + 1).c_str());
            lottoprizelist::Frame(slot.frame, 0);
            lottoprizelist::Frame(slot.colour, 0);
            SetClipVisible(slot.name, false);
        }
    }
    for (int j = 0; j < kBigSlots; ++j) {
        _st_callBack& slot = m_big[j];
        slot.slot = m_pBigGroup ? FindUnder(Path("bgreward%02d", j + 1).c_str(), m_pBigGroup) : nullptr;
        slot.frame = slot.slot;
        slot.btn = slot.slot ? FindUnder("btn", slot.slot) : nullptr;
        slot.colour = slot.slot ? FindUnder("bgcard.bgcard", slot.slot) : nullptr;
        slot.draw = slot.slot ? FindUnder("diaplaycallback", slot.slot) : nullptr;
        // Big slots use the frames the other way round: 1 is their normal look and 0 the selected
        // one.
        lottoprizelist::Frame(slot.frame, 1);
        lottoprizelist::Frame(slot.colour, 0);
    }
    m_book.SetCommonInfo(m_pMenu, this, &LottoPrizeList::SetPrizeListItem, &LottoPrizeList::ClearPrizeList, true);
    m_book.m_pTouchArea = m_pScrollArea;
    m_book.m_pBarButton = m_pBarButton;
    _InitText();
    ShowNotEffect(false);
    return true;
}

void LottoPrizeList::_InitText()
{
    SetText(m_pTitle, "");
}

bool LottoPrizeList::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

bool LottoPrizeList::Touchable() const
{
    // Touches are refused while an effect runs, so the list cannot be closed or changed in the
    // middle of it.
    return !EffectRunning();
}

// ---- the rows ----

const std::vector<storeWithSpecial>* LottoPrizeList::Prizes() const
{
    Game* game = Game::getInstance();
    // Kind and chest are added to one table index; kind 4 with chest 2 reads table 6.
    const int index = m_kind + m_chest;
    if (!game || index < 0 || size_t(index) >= game->m_lottoAskInfo.stores.size())
        return nullptr;
    return &game->m_lottoAskInfo.stores[size_t(index)];
}

const Store* LottoPrizeList::VisibleStore(int visible) const
{
    const std::vector<storeWithSpecial>* prizes = Prizes();
    if (!prizes || visible < 0 || size_t(visible) >= m_visibleRows.size())
        return nullptr;
    // Visible numbers skip unlisted rows, so they must be translated before the table is read. The
    // row is checked again because the table may have changed since the numbers were collected.
    const int row = m_visibleRows[size_t(visible)];
    return row >= 0 && size_t(row) < prizes->size() ? &(*prizes)[size_t(row)].store : nullptr;
}

int LottoPrizeList::BigCount() const
{
    Game* game = Game::getInstance();
    const int index = m_kind + m_chest;
    if (!game || index < 0 || size_t(index) >= game->m_lottoAskInfo.specialNum.size())
        return 0;
    // The upper limit matters beyond layout: kBigPlaces has rows for one to three prizes and no
    // more.
    return std::clamp(int(game->m_lottoAskInfo.specialNum[size_t(index)]), 0, kMaxBig);
}

void LottoPrizeList::SetLottoListInfo()
{
    // Cleared before the table is looked up, so a missing table leaves an empty list and not the
    // previous one.
    m_visibleRows.clear();
    const std::vector<storeWithSpecial>* prizes = Prizes();
    if (!prizes)
        return;
    // Keeps the table's order, on which the big prizes depend, as they are taken from the front.
    // Of rows 0, 1 and 2 with row 1 unlisted, the visible rows become 0 and 2.
    for (size_t i = 0; i < prizes->size(); ++i)
        if (!((*prizes)[i].store.flags & _st_lotto_ask_info::kUnlistedPrize))
            m_visibleRows.push_back(int(i));
}

// ---- the pages ----

void LottoPrizeList::ShowPrizeList(bool show, int kind, int chest, const char* title)
{
    if (show) {
        // Must be set before the book is built, since the table index is read from m_kind there.
        // Hiding keeps the kind, chest and pages.
        m_kind = kind;
        InitPrizeListBook(chest);
        SetText(m_pTitle, title ? title : "");
    }
    Show(show);
}

void LottoPrizeList::InitPrizeListBook(int chest)
{
    if (chest < 0)
        return;
    m_chest = chest;
    SetLottoListInfo();
    // The selection is a slot number, not a prize, so it is dropped before the slots receive other
    // rows.
    Select(-1);
    m_book.ResetBook();
    // The callbacks and clips are given to the book again after its reset, before it is asked to
    // bind any page.
    m_book.SetCommonInfo(m_pMenu, this, &LottoPrizeList::SetPrizeListItem, &LottoPrizeList::ClearPrizeList, true);
    m_book.m_pTouchArea = m_pScrollArea;
    m_book.m_pBarButton = m_pBarButton;
    const int big = BigCount();
    const int rest = std::max(0, int(m_visibleRows.size()) - big);
    // The rest is rounded up to whole pages and the big prizes add one page. With 33 visible rows
    // and 3 big ones, 30 remain: (30 + 13) / 14 = 3, plus 1 makes 4 pages.
    m_pageCount = (rest + kSlotsPerPage - 1) / kSlotsPerPage + (big > 0 ? 1 : 0);
    fplayer::character* group = FindUnder("bgprizesgroup");
    fplayer::character* bar = FindUnder("bgScrollbargroup");
    lottoprizelist::Frame(group, 0);
    m_book.SetAxis(2);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("amingroup.bgrewardgroup01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("amingroup.bgrewardgroup02", group) : nullptr;
    m_book.m_slotCount = kPageSlots;
    m_book.m_slotRows = kPageSlots;
    m_book.m_visibleRows = kPageSlots;
    m_book.m_perRow = 1;
    // The book's items are whole pages, one to a row, and not single prizes.
    m_book.SetItemCount(m_pageCount);
    m_book.m_snapMode = -1;
    m_book.m_snapStepLimit = 1000.0f;
    m_book.m_snapSpeed = 0.6f;
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_pScrollBarClip = bar;
    // Without the group and both page clips the book cannot be laid out, so the normal slots are
    // hidden instead.
    if (group && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
        if (bar)
            m_book.m_scrollBar.Init(2, m_pMenu, bar, m_book.m_itemWidth, m_book.m_itemWidth * float(m_pageCount));
    } else {
        ClearPrizeList();
    }
    ShowBigReward();
    SetClipVisible(group, true);
    SetClipVisible(bar, m_pageCount > 1);
    // With big prizes, page 0 has no normal prizes, so a hidden slot 0 means the big group has the
    // place to itself.
    SetClipVisible(m_pBigGroup, !lottoprizelist::IsVisible(m_normal[0].slot));
}

int LottoPrizeList::SetPrizeListItem(int pageSlot, int page, int)
{
    // Returns the following page number in each case, also when nothing could be filled.
    if (pageSlot < 0 || pageSlot >= kPageSlots)
        return page + 1;
    // The book may ask for pages beyond either end; their slots are hidden so that no earlier
    // prizes remain on them.
    if (page < 0 || page >= m_pageCount) {
        for (int k = 0; k < kSlotsPerPage; ++k)
            HideNormal(pageSlot * kSlotsPerPage + k);
    } else {
        ShowPrizeListGroupInfo(true, pageSlot);
    }
    return page + 1;
}

void LottoPrizeList::ClearPrizeList()
{
    for (int i = 0; i < kNormalSlots; ++i)
        HideNormal(i);
}

void LottoPrizeList::HideNormal(int i)
{
    SetClipVisible(m_normal[i].slot, false);
    SetClipVisible(m_normal[i].name, false);
}

// Turns a slot into a visible row through the page the book has first. With 3 big prizes and first
// page 0, slot 16 lies on page 1: (1 - 1) * 14 + 3 + 2 = row 5. On page 0 the result stays below
// the number of big prizes, from -11 to 2 in this case, and the caller hides those slots.
int LottoPrizeList::RowOfNormalSlot(int i) const
{
    const int big = BigCount();
    const int page = m_book.m_firstItemIdx + i / kSlotsPerPage;
    const int first = big > 0 ? (page - 1) * kSlotsPerPage + big : page * kSlotsPerPage;
    return first + i % kSlotsPerPage;
}

void LottoPrizeList::ShowPrizeListGroupInfo(bool show, int pageSlot, int)
{
    if (pageSlot < 0 || pageSlot >= kPageSlots)
        return;
    const int big = BigCount();
    for (int k = 0; k < kSlotsPerPage; ++k) {
        const int i = pageSlot * kSlotsPerPage + k;
        const int row = RowOfNormalSlot(i);
        _st_callBack& slot = m_normal[i];
        SetClipVisible(slot.name, false);
        // The lower bound keeps the big prizes' page free of normal slots; the upper bound hides
        // the unused end of the last page.
        const bool shown = show && Game::getInstance() && row >= big && row < int(m_visibleRows.size());
        SetClipVisible(slot.slot, shown);
        if (!shown)
            continue;
        FillSlot(slot, row);
        // A refilled slot starts with the unselected look, because it may now show a different
        // prize.
        lottoprizelist::Frame(slot.frame, 0);
    }
}

void LottoPrizeList::FillSlot(_st_callBack& slot, int visibleRow)
{
    // Without a row the slot keeps its earlier preview and colour.
    const Store* row = VisibleStore(visibleRow);
    if (!row)
        return;
    DlgChestShop::SetStoreModel(row, slot.preview, lottoprizelist::FirstFish(), false);
    lottoprizelist::Frame(slot.colour, lottoprizelist::ColourIndex(*row));
}

void LottoPrizeList::ShowBigReward()
{
    // All five are hidden first, since a table with fewer big prizes uses other places than the
    // one before.
    for (_st_callBack& slot : m_big)
        SetClipVisible(slot.slot, false);
    // The table's number of specials can exceed the rows listed, so it is limited to what can be
    // shown.
    const int big = std::min(BigCount(), int(m_visibleRows.size()));
    for (int r = 0; r < big; ++r) {
        // The places count from 1, hence the -1. A single prize goes to place 3, which is m_big[2]
        // in the middle; two go to places 2 and 4. With no big prize the loop does not run, so row
        // -1 of the table is not read.
        _st_callBack& slot = m_big[lottoprizelist::kBigPlaces[big - 1][r] - 1];
        SetClipVisible(slot.slot, true);
        FillSlot(slot, r);
        kqv::string_t<512> name;
        if (const Store* row = VisibleStore(r))
            GetStoreAttriName(row, name);
        SetText(slot.slot ? FindUnder("bgname.text", slot.slot) : nullptr, name.c_str());
        lottoprizelist::Frame(slot.frame, 1);
    }
}

// ---- per frame and drawing ----

void LottoPrizeList::Update(int ms)
{
    DlgBase::Update(ms);
    // Checked each frame because scrolling refills slot 0 with other pages. Before a list clip has
    // been found there is nothing to decide.
    if (m_book.m_pListClip)
        SetClipVisible(m_pBigGroup, !lottoprizelist::IsVisible(m_normal[0].slot));
}

// Gives ids 0 to 41 to the normal slots and 42 to 46 to the big ones; displayCallback takes them
// apart by the same bounds.
void LottoPrizeList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int i = 0; i < kNormalSlots; ++i)
        AddDisplayCallback(callback, m_normal[i].draw, i);
    for (int j = 0; j < kBigSlots; ++j)
        AddDisplayCallback(callback, m_big[j].draw, kNormalSlots + j);
}

void LottoPrizeList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    _st_callBack* slot = nullptr;
    float scale = lottoprizelist::kScale;
    if (id >= 0 && id < kNormalSlots) {
        slot = &m_normal[id];
        if (slot->slot && slot->slot->get_current_frame() == 1)
            scale = lottoprizelist::kSelectedScale;
    } else if (id >= kNormalSlots && id < kNormalSlots + kBigSlots) {
        slot = &m_big[id - kNormalSlots];
        // Tests for any frame but 1, the opposite of the normal slots, because a selected big slot
        // stands at frame 0.
        if (!slot->slot || slot->slot->get_current_frame() != 1)
            scale = lottoprizelist::kSelectedScale;
        // Only big prizes turn, and only when drawn. One subtraction is enough to stay within a
        // full turn, as a frame's step is tiny: 16 ms add about 0.008 radians.
        float& turn = slot->preview.m_render.m_rotation.Y;
        turn += float(Game::m_frameTime) * lottoprizelist::kTurnPerMs;
        if (turn > lottoprizelist::kTwoPi)
            turn -= lottoprizelist::kTwoPi;
    } else {
        return;
    }
    slot->preview.m_render.m_scale = scale;
    DlgChestShop::RenderModel(slot->preview, x, y, w, h, colour, slot->draw, 1.0f,
                              scale * lottoprizelist::kModelFactor, nullptr, false, 1.0f, true);
}

// ---- touches ----

bool LottoPrizeList::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (!Touchable())
        return false;
    if (ch && ch == m_pClose)
        lottoprizelist::Frame(m_pClose, 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool LottoPrizeList::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (!Touchable())
        return false;
    // A release outside the button is also sent here, so the close button does not stay pressed
    // when the finger slides off.
    if (ch && ch == m_pClose)
        lottoprizelist::Frame(m_pClose, 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool LottoPrizeList::onDragged(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (!Touchable())
        return false;
    return DlgBase::onDragged(path, ch, controller, cursor);
}

void LottoPrizeList::Select(int slot)
{
    // Returns the previous slot to its plain look. Any slot outside the normal range, such as -1,
    // therefore just clears the selection.
    if (m_selected >= 0 && m_selected < kNormalSlots && m_selected != slot) {
        lottoprizelist::Frame(m_normal[m_selected].frame, 0);
        SetClipVisible(m_normal[m_selected].name, false);
    }
    m_selected = slot;
    if (slot < 0 || slot >= kNormalSlots)
        return;
    _st_callBack& chosen = m_normal[slot];
    lottoprizelist::Frame(chosen.frame, 1);
    SetClipVisible(chosen.name, true);
    std::string name;
    // The row is worked out from the book's current pages, so the name belongs to the prize the
    // slot shows now. Without a row the name is set empty.
    if (const Store* row = VisibleStore(RowOfNormalSlot(slot)))
        CDbStringMgr<String_Store>::GetUtf8String(row->nameId, name, DatabaseMgr::m_curLang.load(), false);
    SetText(chosen.name ? FindUnder("text", chosen.name) : nullptr, name.c_str());
}

bool LottoPrizeList::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (!Touchable())
        return false;
    if (ch && ch == m_pClose) {
        Show(false);
        return true;
    }
    // Taps on prizes arrive as clicks on the scroll area, so the slot is found by testing the
    // cursor against each visible slot's button.
    if (ch && ch == m_pScrollArea) {
        for (_st_callBack& slot : m_big)
            lottoprizelist::Frame(slot.frame, 1);
        int hit = -1;
        for (int i = 0; i < kNormalSlots && hit < 0; ++i)
            if (lottoprizelist::IsVisible(m_normal[i].slot) && IsCursorOnChr(m_normal[i].btn, controller, cursor))
                hit = i;
        // Also called with -1, so a tap beside the normal prizes removes their selection.
        Select(hit);
        if (hit < 0)
            for (_st_callBack& slot : m_big)
                if (lottoprizelist::IsVisible(slot.slot) && IsCursorOnChr(slot.btn, controller, cursor)) {
                    // A big prize's selection lives in its frame alone; m_selected stays -1, and
                    // the next tap on the area resets it through the loop above.
                    lottoprizelist::Frame(slot.frame, 0);
                    break;
                }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
