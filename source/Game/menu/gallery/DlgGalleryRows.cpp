/*
 * Fills the rows of the achievement gallery, where a row shows one series with its name, reward,
 * trophy or lock, and a strip of its entries' models. m_book decides which galleries sit in the
 * rows, and m_infos keeps for each gallery the strip's first entry, its position and the reward
 * model's angle. InitGalleryBook sets up the list and calls SetGalleryItem for each row, which
 * hands on to ShowGroupItemInfo and InitGalleryViewModel; the models prepared there are drawn
 * later by displayCallback. The selected entry is marked separately by UpdateItemShow, once
 * m_bSelChanged has been set.
 */
#include "Game/menu/gallery/DlgGallery.h"

#include "Game/app/UIColors.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/GalleryColumn.h"
#include "Game/menu/gallery/GalleryTexts.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace {

constexpr int kRowsKindItem = 30;

int RowsTarget(const Achievement& row)
{
    return row.c7_49[17 - 7];
}

// col is counted from 50, the number of the array's first element, so callers pass 50 to 58 and
// not a plain array index.
int RowsRewardSlot(const Achievement& row, int col)
{
    return int(row.c50_59[col - 50]);
}

// Gives an empty string when the table or the entry is absent. displayCallback then draws nothing,
// unless there is a pooled model.
std::string RowsDisplayIcon(int itemId)
{
    CTableCache<ItemDisplayInfo>* icons = DatabaseMgr::GetTable<ItemDisplayInfo>();
    const ItemDisplayInfo* row = icons ? icons->GetEntry(itemId) : nullptr;
    return row ? row->icon : std::string();
}

} // namespace

const Gallery* DlgGallery::GalleryAt(int index) const
{
    return index >= 0 && index < int(m_galleries.size()) ? m_galleries[size_t(index)] : nullptr;
}

// The pointer goes into m_infos itself, so it must not be kept across a change to that container's
// size.
DlgGallery::_gallery_item_info* DlgGallery::InfoAt(int index)
{
    return index >= 0 && index < int(m_infos.size()) ? &m_infos[size_t(index)] : nullptr;
}

// The book gets its callbacks, clips and count before the geometry calls, which work on those
// clips and are skipped if one of the three is null. The rows are then filled by hand, so the page
// is complete before any scrolling.
void DlgGallery::InitGalleryBook()
{
    Book<DlgGallery>& book = m_book;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgGallery::SetGalleryItem, &DlgGallery::ClearGallery, false);
    book.m_pTouchArea = m_pBtnScroll;
    book.m_pBarButton = m_pBtnBar;
    fplayer::character* moving = m_pCollection ? RoradeVO::Find("bgcollectiongroup", m_pCollection) : nullptr;
    SetGalleryColumn(book, moving, kRows, 2, m_galleryCount);
    book.m_pSlotClip0 = m_rows[0].m_pClip;
    book.m_pSlotClip1 = m_rows[1].m_pClip;
    fplayer::character* bar = FindUnder("bgScrollbargroup");
    book.m_pScrollBarClip = bar;
    if (moving && book.m_pSlotClip0 && book.m_pSlotClip1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    if (bar)
        book.m_scrollBar.Init(2, m_pMenu, bar, 2.0f, float(m_galleryCount));
    for (int slot = 0; slot < kRows; ++slot)
        SetGalleryItem(slot, book.m_firstItemIdx + slot, 1);
    SetClipFrame(moving, 0);
    SetClipVisible(moving, true);
    // Two rows count as one page, so the bar shows from three galleries up.
    SetClipVisible(bar, 2 < m_galleryCount);
}

// Book callback that puts one gallery into one row. A row with no gallery for its index is hidden,
// so lists shorter than kRows need no special case. The result is the next index, even when the
// slot is out of range.
int DlgGallery::SetGalleryItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kRows)
        return index + 1;
    if (index >= 0 && index < m_galleryCount) {
        ShowGroupItemInfo(slot, index);
        SetClipVisible(m_rows[slot].m_pClip, true);
    } else {
        SetClipVisible(m_rows[slot].m_pClip, false);
    }
    return index + 1;
}

void DlgGallery::ClearGallery()
{
    for (_st_gallery_item_group& row : m_rows)
        SetClipVisible(row.m_pClip, false);
}

// Points the one shared m_subBook at the strip of the given row. m_boundRow must be set before
// SetSubGalleryItem runs, since that method and ClearSubGalleryList take their row from it and not
// from a parameter.
void DlgGallery::InitSubGalleryBook(int slot)
{
    if (slot < 0 || slot >= kRows)
        return;
    const int galleryIndex = m_book.m_firstItemIdx + slot;
    const _gallery_item_info* info = InfoAt(galleryIndex);
    _st_gallery_item_group& row = m_rows[slot];
    m_boundRow = slot;
    Book<DlgGallery>& book = m_subBook;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgGallery::SetSubGalleryItem, &DlgGallery::ClearSubGalleryList, false);
    book.m_pTouchArea = nullptr;
    book.SetAxis(1);
    book.m_pListClip = row.m_pItemGroup;
    book.m_pSlotClip0 = row.m_items[0].m_pClip;
    book.m_pSlotClip1 = row.m_items[1].m_pClip;
    book.m_slotCount = 5;
    book.m_slotRows = _st_gallery_item_group::kItems;
    book.m_visibleRows = kStripVisible;
    book.m_perRow = 1;
    book.SetItemCount(info ? info->itemCount : 0);
    if (book.m_pListClip && book.m_pSlotClip0 && book.m_pSlotClip1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        // The strip reopens at the entry saved for this gallery; -1 stands for a gallery without
        // an info.
        book.SetFirstItemIdx(info ? info->firstItem : -1, false);
        book.UpdateMoveScope();
    }
    for (int k = 0; k < _st_gallery_item_group::kItems; ++k)
        SetSubGalleryItem(k, (info ? info->firstItem : 0) + k, 1);
    SetClipFrame(row.m_pItemGroup, 0);
    SetClipVisible(row.m_pItemGroup, true);
    // This comes last so that the saved strip position is applied after the book setup has worked
    // on the same clip.
    SetGroupItemPos(slot, galleryIndex);
}

// index decides whether the clip shows, but InitGalleryViewModel picks the entry from
// info->firstItem + slot. The two must agree for the right model to appear.
int DlgGallery::SetSubGalleryItem(int slot, int index, int)
{
    if (m_boundRow < 0 || slot < 0 || slot >= _st_gallery_item_group::kItems)
        return index + 1;
    _st_gallery_item_group& row = m_rows[m_boundRow];
    const _gallery_item_info* info = InfoAt(m_book.m_firstItemIdx + m_boundRow);
    const int count = info ? info->itemCount : 0;
    if (index >= 0 && index < count) {
        if (GalleryAt(m_book.m_firstItemIdx + m_boundRow)) {
            InitGalleryViewModel(m_boundRow, slot);
            // m_pAdd leads on to the next entry, so the last one has none: with a count of 4,
            // indexes 0 to 2 show it and 3 does not.
            SetClipVisible(row.m_items[slot].m_pAdd, index < count - 1);
        }
        SetClipVisible(row.m_items[slot].m_pClip, true);
    } else {
        SetClipVisible(row.m_items[slot].m_pClip, false);
    }
    SetClipVisible(row.m_pBtnLeft, kStripVisible < count);
    SetClipVisible(row.m_pBtnRight, kStripVisible < count);
    return index + 1;
}

void DlgGallery::ClearSubGalleryList()
{
    if (m_boundRow < 0)
        return;
    for (_st_gallery_item& item : m_rows[m_boundRow].m_items) {
        SetClipVisible(item.m_pClip, false);
        SetClipVisible(item.m_pAdd, false);
    }
}

// Setting m_bSelChanged makes the next UpdateItemShow put the selection mark back, because
// ShowGroupItemInfo takes it off the entries it redraws.
void DlgGallery::ShowCurGalleryInfo()
{
    m_bSelChanged = true;
    for (int k = 0; k < kRows; ++k) {
        const int index = m_book.m_firstItemIdx + k;
        if (index >= 0 && index < m_galleryCount) {
            ShowGroupItemInfo(k, index);
            SetClipVisible(m_rows[k].m_pClip, true);
        } else {
            SetClipVisible(m_rows[k].m_pClip, false);
        }
    }
}

// galleryIndex must equal m_book.m_firstItemIdx + slot. InitGalleryViewModel works the index out
// again from the slot, so with another value the texts and the models would come from different
// galleries.
void DlgGallery::ShowGroupItemInfo(int slot, int galleryIndex)
{
    const Gallery* gallery = GalleryAt(galleryIndex);
    const _gallery_item_info* info = InfoAt(galleryIndex);
    if (slot < 0 || slot >= kRows || !gallery || !info)
        return;
    _st_gallery_item_group& row = m_rows[slot];
    SetGalleryName(gallery, slot);
    SetGalleryRewardName(row.m_pTxtName, gallery);
    SetGalleryRewardStatusText(row.m_pTxtExplain, &gallery->m_record);
    const bool complete = gallery->m_record.Completed();
    SetClipVisible(row.m_pTrophy, complete);
    SetClipVisible(row.m_pLock, !complete);
    InitGalleryViewModel(slot, -1);
    // Everything goes off first because the loop below skips slots past the last entry. Without
    // this, a reused row would keep showing entries of the gallery it held before.
    HideGroupAllItemAndPlus(slot);
    SetClipVisible(row.m_pBtnLeft, kStripVisible < info->itemCount);
    SetClipVisible(row.m_pBtnRight, kStripVisible < info->itemCount);
    for (int i = 0; i < _st_gallery_item_group::kItems; ++i) {
        const int item = info->firstItem + i;
        if (item < 0 || item >= info->itemCount)
            continue;
        InitGalleryViewModel(slot, i);
        SetClipVisible(row.m_items[i].m_pBlaze, false);
        SetClipVisible(row.m_items[i].m_pClip, true);
        SetClipVisible(row.m_items[i].m_pAdd, item < info->itemCount - 1);
    }
    SetGroupItemPos(slot, galleryIndex);
}

void DlgGallery::SetGalleryName(const Gallery* gallery, int slot)
{
    if (!gallery || slot < 0 || slot >= kRows)
        return;
    int done = 0;
    for (const AchievementRecord& item : gallery->m_items)
        done += item.Completed() ? 1 : 0;
    char counts[64];
    // With three of seven entries completed, the series name is followed by " ( 3 / 7 )".
    std::snprintf(counts, sizeof counts, " ( %d / %d )", done, int(gallery->m_items.size()));
    SetText(m_rows[slot].m_pTxtSeries, (GalleryEntryName(gallery->m_record) + counts).c_str());
}

// Each of the three reward slots is spread over three groups of numbers: type from 50, kind from
// 53 and amount from 56, so slot 1 reads 51, 54 and 57. An item reward in any slot wins over
// currency. Among currency slots the last one with a kind from 2 to 4 wins, and with none the text
// shows an amount of 0 in currency 2.
void DlgGallery::SetGalleryRewardName(fplayer::character* text, const Gallery* gallery)
{
    if (!text || !gallery)
        return;
    bool itemReward = false;
    int currency = 2, amount = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const int type = RowsRewardSlot(gallery->m_record, 50 + slot);
        const int kind = RowsRewardSlot(gallery->m_record, 53 + slot);
        if (type == 1)
            itemReward = true;
        else if (type == 2 && kind >= 2 && kind <= 4) {
            currency = kind;
            amount = RowsRewardSlot(gallery->m_record, 56 + slot);
        }
    }
    if (itemReward) {
        if (!gallery->m_rewards.empty())
            SetText(text, GalleryStoreName(gallery->m_rewards.front()).c_str());
        return;
    }
    const int nameId = currency == 2 ? 143 : currency == 3 ? 144 : 146;
    SetText(text, (std::to_string(amount) + " " + MenuText(nameId)).c_str());
}

void DlgGallery::SetGalleryRewardStatusText(fplayer::character* text, const Achievement* series)
{
    if (!text || !series)
        return;
    // The cast holds only if the Achievement is really part of an AchievementRecord, so a bare
    // table row must not be passed here. SetGalleryItemName has the same precondition.
    const auto& record = static_cast<const AchievementRecord&>(*series);
    SetText(text, record.Completed() ? GetCompletedTime(GalleryRecordTime(record), 623).c_str() : "");
}

// The name is written at once. For a completed entry the date is made ready too, and the flags and
// timer are set so that the date has the next turn. This state exists once for the whole dialog,
// so just one text can alternate at a time. An entry that is not completed leaves the flags alone,
// which is why UpdateItemShow clears them beforehand.
void DlgGallery::SetGalleryItemName(fplayer::character* text, const Achievement* item)
{
    if (!text)
        return;
    if (!item) {
        SetText(text, "");
        return;
    }
    m_nameText = GalleryEntryName(*item);
    SetText(text, m_nameText.c_str());
    const auto& record = static_cast<const AchievementRecord&>(*item);
    if (record.Completed()) {
        m_dateText = GetCompletedTime(GalleryRecordTime(record), 622);
        m_pAltText = text;
        m_bShowName = false;
        m_bShowDate = true;
        m_timer = 0;
    }
}

// Prepares the model and the fallback picture that displayCallback draws: for an entry if itemSlot
// leads to one, otherwise for the series reward. Passing -1 asks for the reward on purpose. A slot
// past the last entry ends there too, so callers check the range before asking for an entry.
void DlgGallery::InitGalleryViewModel(int slot, int itemSlot)
{
    const int galleryIndex = m_book.m_firstItemIdx + slot;
    _gallery_item_info* info = InfoAt(galleryIndex);
    const Gallery* gallery = GalleryAt(galleryIndex);
    if (slot < 0 || slot >= kRows || !info || !gallery)
        return;
    _st_gallery_item_group& row = m_rows[slot];
    const int item = itemSlot >= 0 ? info->firstItem + itemSlot : -1;
    const eng::video::SColor white(255, 255, 255, 255);
    if (itemSlot < 0 || itemSlot >= _st_gallery_item_group::kItems || item < 0 ||
        item >= int(gallery->m_items.size())) {
        if (gallery->m_rewards.empty())
            return;
        const Store& reward = gallery->m_rewards.front();
        row.m_bFlag = gallery->m_record.Completed();
        ModelRendering& render = row.m_model.m_render;
        const bool ok = render.InitCharacterAndAvatarModel(ModelPoolKey::GetModelType(&reward), reward.goodsId[0]);
        if (ok) {
            // The starting angle, a quarter turn about Y, is given once per gallery. rotationSet
            // keeps a later reload of the row from putting a changed rotation back to the start.
            if (!info->rotationSet) {
                info->rotation = {0, -1.5707964f, 0};
                info->rotationSet = true;
            }
            render.InitRenderInfo(info->rotation, false, reward.goodsKind[0] != 0 ? 0.7f : 1.0f, {0, 2, 4}, {0, 0, 0},
                                  row.m_bFlag ? white : g_dark_model_color);
        } else {
            render.Reset();
        }
        row.m_model.m_picture = gallery->m_record.c60;
        // c60 has priority; the display icon is looked up only when there is no model and c60 is
        // empty.
        if (!ok && row.m_model.m_picture.empty())
            row.m_model.m_picture = RowsDisplayIcon(RowsTarget(gallery->m_record));
        return;
    }
    const AchievementRecord& entry = gallery->m_items[size_t(item)];
    _st_gallery_item& view = row.m_items[itemSlot];
    view.m_bFlag = entry.Completed();
    ModelRendering& render = view.m_model.m_render;
    ModelPoolKey key;
    const bool isItem = entry.c7_49[0] == kRowsKindItem;
    const bool ok = ModelPoolKey::GetModelIdentity(isItem ? 1 : 0, RowsTarget(entry), key) &&
                    render.InitCharacterAndAvatarModel(key.type, key.identity);
    if (ok) {
        const eng::video::SColor colour = view.m_bFlag ? white : g_dark_model_color;
        // Models of key type 1 are turned 0.6981317 radians about Y, which is 40 degrees; the
        // other types get a quarter turn the opposite way.
        if (key.type != 1)
            render.InitRenderInfo({0, -1.5707964f, 0}, true, 0.4f, {0, 2, 4}, {0, 0, 0}, colour);
        else
            render.InitRenderInfo({0, 0.6981317f, 0}, true, 0.6f, {0, 2, 4}, {0, 0, 0}, colour);
    } else {
        render.Reset();
    }
    view.m_model.m_picture = entry.c60;
    if (!ok && view.m_model.m_picture.empty())
        view.m_model.m_picture = RowsDisplayIcon(RowsTarget(entry));
}

void DlgGallery::HideGroupAllItemAndPlus(int slot)
{
    if (slot < 0 || slot >= kRows)
        return;
    for (_st_gallery_item& item : m_rows[slot].m_items) {
        SetClipVisible(item.m_pClip, false);
        SetClipVisible(item.m_pAdd, false);
    }
}

// A row is reused for different galleries, so the strip's position is kept in the info and written
// back to the clip whenever a gallery is put into the row.
void DlgGallery::SetGroupItemPos(int slot, int galleryIndex)
{
    const _gallery_item_info* info = InfoAt(galleryIndex);
    if (slot < 0 || slot >= kRows || !info)
        return;
    SetClipMember(m_rows[slot].m_pItemGroup, "_x", info->stripPos);
}

// Does its work once per change and then waits for m_bSelChanged again. The marks and texts of all
// rows are cleared first, since the old selection may sit in any of them. The early returns that
// follow therefore leave nothing marked when the selection is outside the loaded rows or outside
// the strip's window.
void DlgGallery::UpdateItemShow()
{
    if (!m_bSelChanged)
        return;
    m_bSelChanged = false;
    for (_st_gallery_item_group& row : m_rows)
        for (_st_gallery_item& item : row.m_items) {
            SetClipVisible(item.m_pBlaze, false);
            SetText(item.m_pText, "");
        }
    m_bShowName = m_bShowDate = false;
    m_pAltText = nullptr;
    const int first = m_book.m_firstItemIdx;
    const Gallery* gallery = GalleryAt(m_selGallery);
    const _gallery_item_info* info = InfoAt(m_selGallery);
    if (!gallery || !info || m_selGallery < first || m_selGallery > first + kRows - 1)
        return;
    if (m_selItem < 0 || m_selItem >= int(gallery->m_items.size()) || m_selItem < info->firstItem ||
        m_selItem > info->firstItem + _st_gallery_item_group::kItems - 1)
        return;
    // Both indexes become relative to the windows checked above: with first at 4, gallery 5 is row
    // 1, and with firstItem at 2, entry 3 is slot 1.
    _st_gallery_item& view = m_rows[m_selGallery - first].m_items[m_selItem - info->firstItem];
    if (!view.m_pClip)
        return;
    SetClipVisible(view.m_pBlaze, true);
    SetGalleryItemName(view.m_pText, &gallery->m_items[size_t(m_selItem)]);
}

// Entries use row * kItems + item as their id, and series use kSeriesModelBase + row. Entry ids
// must therefore stay below kSeriesModelBase and below kRows * kItems, or the division would give
// a row that does not exist.
void DlgGallery::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= 0 && id < kSeriesModelBase + kRows) {
        const bool series = id >= kSeriesModelBase;
        const int slot = series ? id - kSeriesModelBase : id / _st_gallery_item_group::kItems;
        _st_gallery_item_group& row = m_rows[slot];
        _st_gallery_item* item = series ? nullptr : &row.m_items[id % _st_gallery_item_group::kItems];
        ModelInfo& preview = series ? row.m_model : item->m_model;
        const bool lit = series ? row.m_bFlag : item->m_bFlag;
        ModelPool* pool = ModelPool::s_instance.get();
        // The pool is asked on each draw, so the picture stands in for as long as the model is not
        // there.
        const bool pooled = pool && pool->GetModel(preview.m_render.m_key);
        eng::core::rect<int> rect(x, y, x + w, y + h);
        if (pooled) {
            preview.m_render.m_eye = {0, 2, 4};
            preview.m_render.m_target = {0, 0, 0};
            // The series previews take their angle from the first info, whichever row they are in,
            // so they turn together.
            if (series && InfoAt(m_book.m_firstItemIdx + slot) && !m_infos.empty())
                preview.m_render.m_rotation = m_infos.front().rotation;
            preview.m_render.Render(rect, nullptr);
        } else if (!preview.m_picture.empty()) {
            eng::video::SColor tint = lit ? eng::video::SColor(255, 255, 255, 255) : g_dark_model_color;
            // The icon is inset by 42 percent on each side: an area 100 wide leaves 16 for the
            // picture, in the middle.
            const int dx = int(w * 0.42f), dy = int(h * 0.42f);
            DrawImage(("ui/icons/item/" + preview.m_picture).c_str(), x + dx, y + dy, w - 2 * dx, h - 2 * dy, &tint);
        }
    }
    if (m_menuBar && m_menuBar->isCallbackInThis(id))
        m_menuBar->displayCallback(x, y, w, h, id, colour);
    // The list is handed each id without a range check here, so it has to pick out its own.
    m_galList.displayCallback(x, y, w, h, id, colour);
}
