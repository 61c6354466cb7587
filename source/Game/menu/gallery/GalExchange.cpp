/*
 * Runs the exchange page, a scrolling list of recipes in which a row shows a product, the
 * materials it costs and an exchange button. The recipes come from CGalExchangeMgr: Show either
 * displays a list that has already arrived or asks the server for it, and Update then watches the
 * manager's flags through UpdateWait. A refresh goes from RefreshBook through SetItem and
 * SetItemInfo to the material strip, and leaves models and flags in the rows for displayCallback
 * to draw. Input arrives on one scroll area and is matched to rows, materials and buttons by
 * cursor position.
 */
#include "Game/menu/gallery/GalExchange.h"

#include "Game/app/UIColors.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/GalleryTexts.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kExReachedText = 615;
constexpr int kExNotReachedText = 2033;
constexpr int kExUnusableFrame = 2;
// 0.5235988 radians is 30 degrees, so a model turns 30 degrees a second and comes full circle in
// 12 seconds.
constexpr float kExTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kExFullTurn = 6.2831855f;

CGalExchangeMgr* ExManager()
{
    return CGalExchangeMgr::s_instance.get();
}

// Setup shared by the list of recipes and the strip of materials. Clips, axis and counts go in
// before the geometry calls, which work from them and are skipped if the moving clip or one of the
// two slot clips is null.
void ExSetUpBook(Book<GalExchange>& book, int axis, fplayer::character* moving, fplayer::character* slot0,
               fplayer::character* slot1, int count, int visible)
{
    book.m_bNeedsRebind = 1;
    book.SetAxis(axis);
    book.m_pListClip = moving;
    book.m_pSlotClip0 = slot0;
    book.m_pSlotClip1 = slot1;
    book.m_slotCount = GalExchange::kRows;
    book.m_slotRows = GalExchange::kRows;
    book.m_visibleRows = visible;
    book.m_perRow = 1;
    book.SetItemCount(count);
    book.m_snapStepLimit = 1000.0f;
    book.m_snapSpeed = 0.6f;
    SetClipFrame(moving, 0);
    if (moving && slot0 && slot1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
}

} // namespace

// The scroll bar clips belong to the parent dialog, so m_pParentDlg must be set before this runs
// or the page has no bar. The callbacks are registered before the first InitBook, and the page
// starts hidden with an empty list.
bool GalExchange::Init()
{
    DlgBase::Init();
    m_pScrollBtn = FindUnder("btnscroll");
    fplayer::character* parentClip = m_pParentDlg ? m_pParentDlg->GetDlgCharacter() : nullptr;
    m_pScrollGroup = parentClip ? RoradeVO::Find("bgScrollbargroup", parentClip) : nullptr;
    m_pBtnBar = parentClip ? RoradeVO::Find("bgScrollbargroup.btnBar", parentClip) : nullptr;
    for (int r = 0; r < kRows; ++r) {
        char name[32];
        std::snprintf(name, sizeof name, "bggroup%02d", r + 1);
        m_rows[r].m_pClip = FindUnder(name);
        m_rows[r].init(m_pMenu);
        m_rows[r].setShowExchangeGroup(true);
    }
    m_book.SetCommonInfo(m_pMenu, this, &GalExchange::SetItem, &GalExchange::ClearItem, false);
    m_subBook.SetCommonInfo(m_pMenu, this, &GalExchange::SetSubItem, &GalExchange::ClearSubItem, false);
    InitBook(0);
    _InitText();
    Show(false);
    return true;
}

void GalExchange::_InitText()
{
    for (_st_gallery_item_group& row : m_rows)
        row.initText();
}

bool GalExchange::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Rebuilds the list for count recipes, but does not fill the rows; RefreshBook does that. Two rows
// make a page, so the bar shows from three recipes up.
void GalExchange::InitBook(int count)
{
    m_book.m_pTouchArea = m_pScrollBtn;
    m_book.m_pBarButton = m_pBtnBar;
    fplayer::character* moving = FindUnder("bgcollectiongroup");
    ExSetUpBook(m_book, 2, moving, m_rows[0].m_pClip, m_rows[1].m_pClip, count, 2);
    m_book.m_pScrollBarClip = m_pScrollGroup;
    if (m_pScrollGroup)
        m_book.m_scrollBar.Init(2, m_pMenu, m_pScrollGroup, 2.0f, float(count));
    SetClipVisible(m_pScrollGroup, count > 2);
}

// Opening the page drops a pending refresh, because the list is either refreshed right here or
// fetched anew. If it has not arrived, m_bWaitList makes UpdateWait carry on when the reply is in.
void GalExchange::Show(bool show)
{
    if (show) {
        _InitText();
        m_modelRot = {0, -1.5707964f, 0};
        m_bWaitList = false;
        CGalExchangeMgr* exchange = ExManager();
        if (exchange)
            exchange->m_needRefresh = false;
        if (exchange && exchange->m_listReceived) {
            // RefreshBook restores the index it finds in the book, so emptying the book first
            // means it does not go back to the scroll position from the last visit.
            InitBook(0);
            RefreshBook();
        } else {
            m_bWaitList = true;
            if (Game* game = Game::getInstance())
                game->SendGetExchangeSkillInfo();
        }
    }
    DlgBase::Show(show);
}

void GalExchange::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_book.m_pListClip) {
        m_book.UpdateSpeed(ms);
        m_book.ShowResItem();
    }
    UpdateWait();
}

// Called on each update. Two separate events are handled: the first arrival of the list after
// Show, and later requests to redraw it.
void GalExchange::UpdateWait()
{
    CGalExchangeMgr* exchange = ExManager();
    if (!exchange)
        return;
    // The list counts as arrived once the reply came, even with no recipes in it.
    if (m_bWaitList && exchange->m_listReceived) {
        // Cleared before the work so that one reply sets up the list and the parent's controls
        // once, not on each update.
        m_bWaitList = false;
        InitBook(exchange->GetCurTabListSize());
        if (auto* gallery = dynamic_cast<DlgGallery*>(m_pParentDlg)) {
            gallery->RefreshGalExTabRes();
            gallery->CompAllCtlRAuto(true);
        }
    }
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    // While a wait is running the flag stays set, so the refresh is put off and not lost.
    if (exchange->m_needRefresh && !(waits && waits->IsWaiting())) {
        exchange->m_needRefresh = false;
        RefreshBook();
    }
}

// Rebuilds the list while keeping the scroll position. The index has to be read before InitBook,
// which starts the book over.
void GalExchange::RefreshBook()
{
    CGalExchangeMgr* exchange = ExManager();
    const int count = exchange ? exchange->GetCurTabListSize() : 0;
    const int first = m_book.m_firstItemIdx;
    InitBook(count);
    if (count > 0) {
        SetClipVisible(m_book.m_pListClip, true);
        SetClipVisible(m_pScrollBtn, true);
    }
    // Clamps the old index to the new list: index 5 with 4 recipes becomes 3. With no recipes the
    // inner result is -1 and the outer max brings it to 0, after which SetItem hides the rows.
    m_book.SetFirstItemIdx(std::max(0, std::min(first, count - 1)), false);
    m_book.UpdateMoveScope();
    for (int slot = 0; slot < kRows; ++slot)
        SetItem(slot, m_book.m_firstItemIdx + slot, 1);
    m_book.UpdateScrollBarPos();
}

// Book callback for one row. It asks the manager for the count each time, so a list that has
// become shorter hides its surplus rows. The result is the next index.
int GalExchange::SetItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kRows)
        return index + 1;
    CGalExchangeMgr* exchange = ExManager();
    const int count = exchange ? exchange->GetCurTabListSize() : 0;
    if (index >= 0 && index < count) {
        SetItemInfo(slot, index);
        SetClipVisible(m_rows[slot].m_pClip, true);
    } else {
        SetClipVisible(m_rows[slot].m_pClip, false);
    }
    return index + 1;
}

void GalExchange::ClearItem()
{
    for (_st_gallery_item_group& row : m_rows)
        SetClipVisible(row.m_pClip, false);
}

// Fills one row from the recipe at the given index. Rows are reused while scrolling, so each path
// has to overwrite or clear the texts, models and flags left by the recipe shown before.
void GalExchange::SetItemInfo(int slot, int index)
{
    CGalExchangeMgr* exchange = ExManager();
    const exchange_skill* skill = exchange ? exchange->GetSkillByTabDataIdx(index) : nullptr;
    _st_gallery_item_group& row = m_rows[slot];
    if (!skill) {
        // A listed id without a recipe: nothing of a previous row stays on it.
        for (fplayer::character* text : {row.m_pTxtSeries, row.m_pTxtName})
            if (text)
                RoradeVO::SetText(text, "", false);
        row.m_model = ModelInfo();
        row.m_bFlag = false;
        for (_st_gallery_item& item : row.m_items) {
            item.m_model = ModelInfo();
            SetClipVisible(item.m_pClip, false);
        }
        SetClipFrame(row.m_pChange, kExUnusableFrame);
        return;
    }
    if (row.m_pTxtSeries)
        RoradeVO::SetText(row.m_pTxtSeries, GallerySpellName(skill->id).c_str(), false);
    if (!skill->itemCreate.empty()) {
        const exchange_skill::ItemCreate& product = skill->itemCreate.front();
        kqv::string_t<512> name;
        exchange->GetSkillItemName(product.id, unsigned(product.type), name);
        if (row.m_pTxtName)
            RoradeVO::SetText(row.m_pTxtName, name.c_str(), false);
        // Starting from an empty ModelInfo keeps the previous product's picture or key from
        // staying if CreatSkillModel sets only part of it.
        row.m_model = ModelInfo();
        exchange->CreatSkillModel(product.id, unsigned(product.type), row.m_model);
    } else {
        // Nothing of the product the row showed before stays on a recipe without one.
        if (row.m_pTxtName)
            RoradeVO::SetText(row.m_pTxtName, "", false);
        row.m_model = ModelInfo();
    }
    // This flag drives three things: the button's frame, its text, and whether displayCallback
    // draws the product bright or dark.
    row.m_bFlag = exchange->IsReachedExchangeCondition(*skill);
    SetClipFrame(row.m_pChange, row.m_bFlag ? 0 : kExUnusableFrame);
    if (row.m_pChangeText)
        RoradeVO::SetText(row.m_pChangeText, MenuText(row.m_bFlag ? kExReachedText : kExNotReachedText), false);
    InitSubBook(slot);
    // The strip is bound to a row only while it is being filled. With -1, later calls to
    // SetSubItem and ClearSubItem return without touching a row.
    m_subBookRow = -1;
}

// Capped at kItems because a row has no more material slots than that. A missing manager, recipe
// or row counts as 0.
int GalExchange::SubCount(int row) const
{
    CGalExchangeMgr* exchange = ExManager();
    const exchange_skill* skill =
        exchange && row >= 0 ? exchange->GetSkillByTabDataIdx(m_book.m_firstItemIdx + row) : nullptr;
    return skill ? std::min(int(skill->itemCost.size()), _st_gallery_item_group::kItems) : 0;
}

// m_subBookRow is set first, since SetSubItem finds its row through it. The first index is forced
// to 0, so slot and material numbers are equal here.
void GalExchange::InitSubBook(int row)
{
    m_subBookRow = row;
    _st_gallery_item_group& group = m_rows[row];
    m_subBook.m_pTouchArea = nullptr;
    m_subBook.m_pBarButton = nullptr;
    ExSetUpBook(m_subBook, 1, group.m_pItemGroup, group.m_items[0].m_pClip, group.m_items[1].m_pClip, SubCount(row),
              4);
    m_subBook.m_firstItemIdx = 0;
    for (int slot = 0; slot < _st_gallery_item_group::kItems; ++slot)
        SetSubItem(slot, slot, 1);
}

// Book callback for one material of the bound row. It does nothing while no row is bound, and
// hides slots past the recipe's last material.
int GalExchange::SetSubItem(int slot, int material, int)
{
    if (m_subBookRow < 0 || slot < 0 || slot >= _st_gallery_item_group::kItems)
        return material + 1;
    _st_gallery_item& item = m_rows[m_subBookRow].m_items[slot];
    if (material >= 0 && material < SubCount(m_subBookRow)) {
        SetSubItemInfo(slot, material, m_subBookRow);
        SetClipVisible(item.m_pClip, true);
    } else {
        SetClipVisible(item.m_pClip, false);
    }
    return material + 1;
}

void GalExchange::ClearSubItem()
{
    if (m_subBookRow < 0)
        return;
    for (_st_gallery_item& item : m_rows[m_subBookRow].m_items) {
        SetClipVisible(item.m_pClip, false);
        SetClipVisible(item.m_pAdd, false);
    }
}

// The flag is cleared before the checks, so a slot without a material does not keep the state of
// the one it held before.
void GalExchange::SetSubItemInfo(int slot, int k, int row)
{
    if (row < 0)
        return;
    _st_gallery_item& item = m_rows[row].m_items[slot];
    item.m_bFlag = false;
    CGalExchangeMgr* exchange = ExManager();
    const exchange_skill* skill = exchange ? exchange->GetSkillByTabDataIdx(m_book.m_firstItemIdx + row) : nullptr;
    if (!skill || k < 0 || k >= int(skill->itemCost.size()))
        return;
    const exchange_skill::ItemCost& cost = skill->itemCost[size_t(k)];
    const int owned = exchange->GetOwnedNum(int(cost.id), cost.type);
    item.m_bFlag = owned >= cost.num;
    item.m_model = ModelInfo();
    exchange->CreatSkillModel(cost.id, unsigned(cost.type), item.m_model);
    SetClipVisible(item.m_pAdd, k + 1 < int(skill->itemCost.size()));
    char count[48];
    // The owned amount is capped at the cost: with 7 owned and 5 needed the text is "(5/5)", with
    // 3 owned it is "(3/5)". The test for enough uses the uncapped number.
    std::snprintf(count, sizeof count, "(%d/%d)", std::min(owned, cost.num), cost.num);
    if (item.m_pTextNumber && m_pMenu)
        m_pMenu->SetSWFText(item.m_pTextNumber, count, FontClr[item.m_bFlag ? 3 : 4]);
}

// Numbers the draw areas: row * kItems + slot for materials and kProductBase + row for products.
// displayCallback takes the id apart by the same formula, so the two must change together.
void GalExchange::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int r = 0; r < kRows; ++r) {
        for (int k = 0; k < _st_gallery_item_group::kItems; ++k)
            AddDisplayCallback(callback, m_rows[r].m_items[k].m_pDC, r * _st_gallery_item_group::kItems + k);
        AddDisplayCallback(callback, m_rows[r].m_pProductArea, kProductBase + r);
    }
}

// Draws one material or product from what SetItemInfo and SetSubItemInfo left in the row. With
// neither a pooled model nor a picture there is nothing to draw.
void GalExchange::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id < 0 || id > kProductBase + kRows - 1)
        return;
    const bool product = id >= kProductBase;
    _st_gallery_item_group& row = m_rows[product ? id - kProductBase : id / _st_gallery_item_group::kItems];
    _st_gallery_item* material = product ? nullptr : &row.m_items[id % _st_gallery_item_group::kItems];
    ModelInfo& preview = product ? row.m_model : material->m_model;
    fplayer::character* clip = product ? row.m_pProductArea : material->m_pDC;
    const bool lit = product ? row.m_bFlag : material->m_bFlag;
    ModelPool* pool = ModelPool::s_instance.get();
    const bool pooled = pool && pool->GetModel(preview.m_render.m_key);
    if (preview.m_picture.empty() && !pooled)
        return;
    // The products share one angle, so it is advanced only on the first product's id. Advancing it
    // on each product would make the speed depend on the number of rows drawn. A 16 ms frame adds
    // about 0.0084 radians.
    if (id == kProductBase) {
        m_modelRot.Y += float(Game::m_frameTime) * kExTurnPerMs;
        if (m_modelRot.Y > kExFullTurn)
            m_modelRot.Y -= kExFullTurn;
    }
    eng::video::SColor colour = lit ? g_normal_model_color : g_dark_model_color;
    if (pooled) {
        preview.m_render.m_eye = {0, 2.4f, 4.0f};
        preview.m_render.m_target = {0, 0, 0};
        // Only products take the shared angle; materials keep the rotation set when their model
        // was created.
        if (product)
            preview.m_render.m_rotation = m_modelRot;
        preview.m_render.m_colour = colour;
    }
    DlgChestShop::RenderModel(preview, x, y, w, h, &colour, clip, product ? 1.0f : 0.8f, 0.2f, nullptr, false, 1.0f,
                              false);
}

// The four input handlers ask this first and report the event as not handled while a wait or an
// effect is running.
bool GalExchange::Blocked() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

// m_pSelectedItem points into m_rows, so the mark belongs to a slot and not to a recipe. Clearing
// it before each new click keeps at most one slot marked.
void GalExchange::ClearSelection()
{
    if (!m_pSelectedItem)
        return;
    if (m_pSelectedItem->m_pText)
        RoradeVO::SetText(m_pSelectedItem->m_pText, "", false);
    SetClipVisible(m_pSelectedItem->m_pBlaze, false);
    m_pSelectedItem = nullptr;
}

bool GalExchange::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnBar) {
        m_book.OnPressedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        // The state is read before OnPressed, which may change it. Only a press on a list at rest
        // counts as aimed at a button; one on a moving list gets no button feedback.
        const bool idle = m_book.m_moveState == BookImpl::MOVE_IDLE;
        m_book.OnPressed(cursor);
        if (idle)
            for (_st_gallery_item_group& row : m_rows) {
                if (!row.m_pClip || !row.m_pClip->m_visible)
                    continue;
                // Materials are tested before the button, so a press on one leaves the button's
                // frame alone.
                for (_st_gallery_item& item : row.m_items)
                    if (item.m_pClip && item.m_pClip->m_visible && IsCursorOnChr(item.m_pBlaze, 0, cursor))
                        return true;
                if (IsCursorOnChr(row.m_pChange, 0, cursor)) {
                    // Frame 0 is the button at rest, 1 is pressed and kExUnusableFrame means the
                    // recipe cannot be exchanged. That last frame must not be overwritten, as it
                    // carries the state set by SetItemInfo.
                    if (row.m_pChange->get_current_frame() != kExUnusableFrame)
                        SetClipFrame(row.m_pChange, 1);
                    break;
                }
            }
        return true;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool GalExchange::onReleased(char* path, const fplayer::character* ch, int controller,
                             const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnBar) {
        m_book.OnReleasedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        m_book.OnReleased(cursor);
        // All rows are reset, not just the one under the cursor, because the finger may have moved
        // off the button it pressed. Unusable buttons keep their frame.
        for (_st_gallery_item_group& row : m_rows)
            if (row.m_pChange && row.m_pChange->get_current_frame() != kExUnusableFrame)
                SetClipFrame(row.m_pChange, 0);
        return true;
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool GalExchange::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    if (ch && ch == m_pBtnBar) {
        m_book.OnDraggedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        m_book.OnDragged(cursor);
        return true;
    }
    return DlgBase::onDragged(path, ch, controller, cursor);
}

// A click first drops the old selection, wherever it lands. On the scroll area it is then offered
// to the materials and products of the visible rows, and after that to the exchange buttons. It
// counts as handled even if nothing was hit.
bool GalExchange::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Blocked())
        return false;
    ClearSelection();
    if (!ch || ch != m_pScrollBtn)
        return DlgBase::onClicked(path, ch, controller, cursor);
    m_book.OnClicked(cursor);
    // OnClicked has updated the state by now. A value other than these two means the list is still
    // moving, so the click must not select or exchange anything.
    if (m_book.m_moveState != BookImpl::MOVE_CLICKED && m_book.m_moveState != BookImpl::MOVE_IDLE)
        return true;
    for (int r = 0; r < kRows; ++r)
        if (m_rows[r].m_pClip && m_rows[r].m_pClip->m_visible && OnClickedGroupItem(r, cursor))
            return true;
    CGalExchangeMgr* exchange = ExManager();
    if (!exchange)
        return true;
    for (int r = 0; r < kRows; ++r) {
        if (!m_rows[r].m_pClip || !m_rows[r].m_pClip->m_visible)
            continue;
        const unsigned id = exchange->GetSkillIdByTabDataIdx(m_book.m_firstItemIdx + r);
        // The manager does the hit test on the button and handles the exchange; this page only
        // supplies the recipe id for the row, which is the first index plus r.
        if (exchange->OnClickedGalExchange(m_rows[r].m_pChange, id, cursor, m_pParentDlg)) {
            PlayClickNormalSound(m_rows[r].m_pChange);
            return true;
        }
    }
    return true;
}

// Returns true when the click hit a material or the product, which stops onClicked from trying
// other rows and the exchange buttons.
bool GalExchange::OnClickedGroupItem(int r, const RoradeVO::Cursor& cursor)
{
    _st_gallery_item_group& row = m_rows[r];
    CGalExchangeMgr* exchange = ExManager();
    const exchange_skill* skill = exchange ? exchange->GetSkillByTabDataIdx(m_book.m_firstItemIdx + r) : nullptr;
    if (IsCursorOnChr(row.m_pGroup, 0, cursor)) {
        for (int k = 0; k < _st_gallery_item_group::kItems; ++k) {
            _st_gallery_item& item = row.m_items[k];
            // m_pBlaze doubles as the click area and the selection mark, so it is tested while it
            // may still be hidden; the slot's own clip tells whether there is a material.
            if (!item.m_pClip || !item.m_pClip->m_visible || !IsCursorOnChr(item.m_pBlaze, 0, cursor))
                continue;
            PlayClickNormalSound(item.m_pBlaze);
            SetClipVisible(item.m_pBlaze, true);
            m_pSelectedItem = &item;
            // One m_subBook serves the strips of all rows. InitSubBook sets its first index to 0,
            // so slot k normally stands for material k.
            const int material = m_subBook.m_firstItemIdx + k;
            if (skill && material >= 0 && material < int(skill->itemCost.size()) && item.m_pText) {
                kqv::string_t<512> name;
                exchange->GetSkillItemName(skill->itemCost[size_t(material)].id,
                                           unsigned(skill->itemCost[size_t(material)].type), name);
                RoradeVO::SetText(item.m_pText, name.c_str(), false);
            }
            return true;
        }
        // A click inside the group but on no material is left to the exchange buttons, without
        // testing the product.
        return false;
    }
    if (!IsCursorOnChr(row.m_pProductBtn, 0, cursor))
        return false;
    PlayClickNormalSound(row.m_pProductBtn);
    LGM* lgm = LGM::s_instance.get();
    auto* info = lgm ? dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO)) : nullptr;
    // The attribute dialog opens only for a recipe with a product, but the click is used up and
    // its sound played either way.
    if (info && skill && !skill->itemCreate.empty()) {
        info->Show(true);
        info->ShowGalSourceGroup(true);
        info->setInfoForExchange(int(skill->itemCreate.front().id), skill->itemCreate.front().type);
    }
    return true;
}
