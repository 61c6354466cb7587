// The shop's touches, its back action and the drawing of its previews.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/GameRoom.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/UIWaitMgr.h"
#include "eng/core/quaternion.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdlib>

namespace {

// These ids tell displayCallback which area is being drawn. Cells take 3 + k and their buy
// animations 15 + k, so the two ranges stay apart only while kCells is at most 12. Ids from 40 up
// belong to the menu bar.
constexpr int kChestShopTouchPreviewId = 0;
constexpr int kChestShopTouchVipId = 1;
constexpr int kChestShopTouch2DId = 2;
constexpr int kChestShopTouchCellId = 3;
constexpr int kChestShopTouchAnimCellId = 15;
constexpr int kChestShopTouchMenuBarId = 40;
constexpr float kChestShopTouchPreviewScale = 2.8f;
constexpr int kChestShopTouchSuitTab = 2;
constexpr int kChestShopTouchFishTab = 3;

// With no wait manager there is nothing to wait for, so the result is false.
bool ChestShopTouchWaiting()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting();
}

} // namespace

// Gates presses, releases and clicks. onDragged tests only the wait manager, so a drag still runs
// while a purchase or an item request is pending.
bool DlgChestShop::InputBlocked() const
{
    return ChestShopTouchWaiting() || m_busy || m_buyState != kBuyIdle || m_itemRequestPending ||
           !m_previewReady;
}

// Shows a control as pressed (frame 1) or released (frame 0) and returns true if ch was one of
// them. onPressed and onReleased stop there on true; on false they go on to BreakControlFrame and
// then to the base class.
bool DlgChestShop::SetControlFrame(const fplayer::character* ch, int frame)
{
    // A control's clip pointer may be null too, so a null ch must not reach the comparisons below.
    if (!ch)
        return false;
    for (fplayer::character* own : {m_chClear, m_chPrevFish, m_chNextFish, m_chRecharge01, m_chShopChest,
                                    m_chRechargeBtn, m_intimacyHelp.close}) {
        if (ch == own) {
            StopClipOnFrame(own, frame);
            return true;
        }
    }
    // The touched clip and the clip that changes its look differ here: m_chShopBtn takes the touch
    // and m_chShop shows the frame.
    if (ch == m_chShopBtn) {
        StopClipOnFrame(m_chShop, frame);
        return true;
    }
    for (fplayer::character* resp : m_chPageResp)
        if (resp && ch == resp) {
            StopClipOnFrame(RoradeVO::Find("btnpage01", resp), frame);
            return true;
        }
    // A buy button on frame 2 keeps that frame, and ClickControl ignores its clicks as well.
    if (ch == m_chBuyBtn && m_chBuyBtn->get_current_frame() != 2) {
        StopClipOnFrame(m_chBuyBtn, frame);
        return true;
    }
    // The gift button goes only from 0 to 1 on a press and from 1 to 0 on a release. On frame 2,
    // where a click on the shop face opens the intimacy help, neither touch changes it.
    if (ch == m_chGiftBtn && m_chGiftBtn->get_current_frame() == (frame == 1 ? 0 : 1)) {
        StopClipOnFrame(m_chGiftBtn, frame);
        return true;
    }
    return false;
}

// The menu bar gets the press first, then the coupon dialog, the large preview, the goods area and
// the plain controls. The first to take it ends the search.
bool DlgChestShop::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputBlocked())
        return false;
    if (m_menuBar && m_menuBar->onPressed(path, ch, controller, cursor))
        return true;
    if (CouponDialogPressed(ch, cursor))
        return true;
    if (ch && ch == m_chViewModelBtn) {
        // Both the rotation and the cursor at the press are kept, because onDragged works out the
        // turn from this start and not from the previous drag event.
        m_pressRotation = m_previewRotation;
        m_pressCursor = cursor;
        return true;
    }
    if (ch && ch == m_chScroll) {
        m_pressX = int(cursor.x);
        m_pressY = int(cursor.y);
        m_pressCursor = cursor;
        m_dragged = false;
        // Stays -1 when the press hits no enabled goods; onReleased then turns no preview.
        m_pressedCell = -1;
        for (int k = 0; k < kCells; ++k) {
            // Cells lie two to a row: k = 5 is row 2, item 1.
            _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
            if (a.IsEnable() && _st_article::HitTest(a.displayCallback, cursor))
                m_pressedCell = k;
        }
        PressFishChecks(cursor, true);
        return true;
    }
    if (SetControlFrame(ch, 1) || BreakControlFrame(ch, 1))
        return true;
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgChestShop::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputBlocked())
        return false;
    if (m_menuBar && m_menuBar->onReleased(path, ch, controller, cursor))
        return true;
    if (CouponDialogReleased(ch))
        return true;
    if (ch && ch == m_chScroll) {
        // A release on the goods area resets every cell and not just the pressed one, since the
        // finger may have left the cell it started on.
        ResetAllCells();
        PressFishChecks(cursor, false);
        for (_st_two_items& row : m_cells)
            for (_st_article& a : row.items)
                a.StopBuyButtonAim(nullptr, 0);
        // A drag that began on a goods turns that goods' own preview.
        if (m_pressedCell >= 0) {
            _st_article& pressed = m_cells[size_t(m_pressedCell / 2)].items[m_pressedCell % 2];
            if (pressed.IsEnable())
                pressed.preview.m_render.Rotate(m_pressCursor, cursor, false);
        }
        return true;
    }
    if (SetControlFrame(ch, 0) || BreakControlFrame(ch, 0))
        return true;
    return DlgBase::onReleased(path, ch, controller, cursor);
}

// Returning true ends the handling; drags on anything but the coupon dialog, the preview or the
// goods area go to the base class.
bool DlgChestShop::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ChestShopTouchWaiting())
        return false;
    // Cleared by any drag or click that gets past the guard, even if no control takes it.
    m_locateStore = m_locateItem = false;
    if (CouponDialogDragged(ch, cursor))
        return true;
    if (ch && ch == m_chViewModelBtn) {
        // Writes m_previewRotation, which displayCallback reads when it next draws the large
        // preview.
        ModelOperation::Rotate(m_pressCursor, cursor, m_pressRotation, m_previewRotation, true);
        return true;
    }
    if (ch && ch == m_chScroll) {
        // The distance is the sum of both axes in whole units, so moving from (100, 200) to (101,
        // 200) already counts as a drag. Coming back to the start does not undo it.
        if (std::abs(int(cursor.x) - m_pressX) + std::abs(int(cursor.y) - m_pressY) > 0)
            m_dragged = true;
        for (_st_two_items& row : m_cells)
            for (_st_article& a : row.items)
                a.StopBuyButtonAim(nullptr, 0);
        // The buy popup closes only once the book itself is scrolling; a small movement inside a
        // cell leaves it open.
        if (m_book.m_moveState == BookImpl::MOVE_DRAGGING)
            CloseShopBuyList();
        return true;
    }
    return DlgBase::onDragged(path, ch, controller, cursor);
}

bool DlgChestShop::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputBlocked() || !ViewUnit())
        return false;
    m_locateStore = m_locateItem = false;
    if (m_menuBar && m_menuBar->onClicked(path, ch, controller, cursor, this))
        return true;
    if (!ch)
        return false;
    if (ch == m_chScroll) {
        // m_dragged and m_pressedCell are reset after this call, so they still describe the
        // finished touch while it runs.
        OnClickedBtnScroll(controller, cursor);
        m_dragged = false;
        m_pressedCell = -1;
        return true;
    }
    if (TabClicked(ch) || CouponDialogClicked(ch) || BreakControlClicked(ch))
        return true;
    // ClickControl reports nothing back, so the base class gets the click even when a control has
    // acted on it.
    ClickControl(ch);
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// Tabs are matched by position: the clip at n opens the type at order[n]. The loop ends at the
// shorter of the two lists, so a tab without a type cannot be selected.
bool DlgChestShop::TabClicked(const fplayer::character* ch)
{
    const std::vector<STORE_TAB_TYPE>& order = CurTabOrder();
    for (size_t n = 0; n < m_tabs.size() && n < order.size(); ++n) {
        if (!m_tabs[n].IsTableClicked(ch))
            continue;
        PlayClickNormalSound(ch);
        SelectTab(order[n]);
        CloseShopBuyList();
        return true;
    }
    return false;
}

void DlgChestShop::ClearBagSelection()
{
    m_selectedBagIndex = -1;
    m_selectedBagItem = nullptr;
}

// Drops both kinds of selection, the goods tried on from the store and the item picked in the bag.
void DlgChestShop::ClearSelection()
{
    m_triedOnStore = nullptr;
    ClearBagSelection();
}

// Moves the preview to the neighbouring fish of the aquarium. The selection and the popup go even
// when there is no aquarium, but the viewed fish then stays.
void DlgChestShop::StepViewFish(bool next)
{
    Aquarium* tank = Aquarium::s_instance.get();
    ClearSelection();
    CloseShopBuyList();
    if (!tank)
        return;
    // The new index must be stored before SetViewFish, which is given the fish found at that
    // index.
    m_viewFishIndex = next ? tank->NextFishIndex(m_viewFishIndex, false) : tank->PrevFishIndex(m_viewFishIndex, false);
    ResetAvatar();
    SetViewFish(tank->GetFishByIndex(m_viewFishIndex, false));
    // Nothing is selected after the step, so the buy and gift buttons, the rating and the goods
    // texts of the former selection go too.
    SetClipVisible(m_chBuyBtn, false);
    SetClipVisible(m_chGiftBtn, false);
    SetClipVisible(m_chRating, false);
    ClearGoodsTexts();
    ResetAllCells();
    if (m_isShopFace)
        RefreshSuitGoods();
}

void DlgChestShop::RefreshSuitGoods()
{
    // The flag is set on every path, also when no refill happens below.
    m_refreshGoods = true;
    if (m_curTab == kChestShopTouchSuitTab) {
        FillGoodListWithNewData();
        return;
    }
    // Suits are dressed on the viewed fish's race: only rows showing one change.
    const int first = std::max(0, m_book.m_firstItemIdx);
    // With the first item at 6, goods 6 and 7 are tested. One refill covers both, so the first
    // goods with more than one in use ends the search.
    for (int index : {first, first + 1})
        if (const _shop_goods* goods = FindGoods(m_curTab, index); goods && goods->store.GoodsInUse() > 1) {
            FillGoodListWithNewData();
            return;
        }
}

// Changes between the shop and the chest. Popup, cells, list, texts and bag selection are cleared
// before the new face is displayed, so nothing of the old face is carried over.
void DlgChestShop::SwitchFace(bool shopFace)
{
    // The popup's info is nulled before ClearItemList, while whatever it may refer to is still
    // there.
    if (DlgShopBuyList* list = BuyList())
        list->SetNeedInfo(nullptr, nullptr, 0);
    ResetAllCells();
    ClearItemList();
    CloseShopBuyList();
    if (!m_previewIsShopFish)
        ResetAvatar();
    RecoverFishModel();
    ClearGoodsTexts();
    ClearBagSelection();
    if (shopFace)
        DisplayShop();
    else
        DisplayChest();
}

// Runs the action of the clicked control. The chain takes the first match, and the order matters
// for the gift button, whose meaning depends on the face, the tab, the delete mode and its frame.
// onClicked has already ruled out a null ch.
void DlgChestShop::ClickControl(const fplayer::character* ch)
{
    if (ch == m_chClear) {
        CloseShopBuyList();
        ShowDefaultPanels();
        ResetAllCells();
        if (!m_previewIsShopFish)
            ResetAvatar();
        ClearSelection();
    } else if (ch == m_chPrevFish || ch == m_chNextFish) {
        StepViewFish(ch == m_chNextFish);
    } else if (ch == m_chShopBtn) {
        SwitchFace(true);
    } else if (ch == m_chShopChest) {
        SwitchFace(false);
    } else if (ch == m_chRechargeBtn) {
        ResetAvatar();
        if (Game* game = Game::getInstance())
            game->GoToRecharge(this);
    } else if (ch == m_chRecharge01) {
        ResetAvatar();
        // Until this is set again, InputBlocked refuses touches and displayCallback leaves the
        // large preview undrawn.
        m_previewReady = false;
        Show(false);
        auto* lgm = dynamic_cast<LGM*>(m_pMenu);
        if (DlgBase* guide = lgm ? lgm->GetDlg(52) : nullptr) {
            // The guide learns where it came from before it is shown, so that its back action can
            // return here.
            guide->SetLastDlg(this);
            guide->Show(true);
        }
    } else if (ch == m_chBuyBtn && m_isShopFace && m_chBuyBtn->get_current_frame() != 2) {
        OnClickedBuyStoreBtn();
    } else if (ch == m_chBuyBtn && !m_isShopFace && m_curTab != kChestShopTouchFishTab &&
               m_chBuyBtn->get_current_frame() != 2) {
        // On the chest face the buy button uses the selected bag item instead of buying. On the
        // fish tab it does neither.
        ClickBagUseButton();
    } else if (ch == m_chGiftBtn && !m_isShopFace && m_curTab != kChestShopTouchFishTab && m_deleteMode &&
               m_chGiftBtn->get_current_frame() == 0) {
        // This case must stand before the gift case, whose condition also holds in delete mode and
        // would open the send popup instead.
        DeleteItem();
    } else if (ch == m_chGiftBtn && (m_isShopFace || m_curTab != kChestShopTouchFishTab) &&
               m_chGiftBtn->get_current_frame() == 0) {
        OnClickedGiftBtn();
    } else if (ch == m_intimacyHelp.close) {
        ShowIntimacyHelp(false);
    } else if (ch == m_chGiftBtn && m_isShopFace && m_chGiftBtn->get_current_frame() == 2) {
        ShowIntimacyHelp(true);
    }
}

// Opens the popup for sending. On the chest face, or with no cell selected, the anchor stays null.
void DlgChestShop::OnClickedGiftBtn()
{
    DlgShopBuyList* list = BuyList();
    if (!list)
        return;
    // The popup opens beside the selected goods, as for buying.
    fplayer::character* anchor = nullptr;
    if (m_isShopFace && m_selectedCell >= 0 && m_selectedCell < kCells)
        anchor = m_cells[size_t(m_selectedCell / 2)].items[m_selectedCell % 2].bgShop;
    list->OnClickedSend(anchor);
}

// Leaving is refused while a purchase or an item request is under way; false means the dialog
// stays open.
bool DlgChestShop::BackToLastDlg()
{
    if (m_buyState != kBuyIdle || m_itemRequestPending || !ViewUnit())
        return false;
    ResetAvatar();
    return DlgBase::BackToLastDlg();
}

// Registers each drawing area under the id that displayCallback decodes, so the two methods must
// change together.
void DlgChestShop::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    AddDisplayCallback(callback, m_chPreview, kChestShopTouchPreviewId);
    AddDisplayCallback(callback, m_chVipPreview, kChestShopTouchVipId);
    AddDisplayCallback(callback, m_ch2DPreview, kChestShopTouch2DId);
    for (int k = 0; k < kCells; ++k) {
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        AddDisplayCallback(callback, a.displayCallback, kChestShopTouchCellId + k);
        // Each cell has a second area inside its buy animation, so one article can be drawn in two
        // places.
        AddDisplayCallback(callback, a.animeBuy ? RoradeVO::Find("displaycallback", a.animeBuy) : nullptr, kChestShopTouchAnimCellId + k);
    }
    AddDisplayCallback(callback, Find("bgcoupongroup.displaycallback"), kCouponDisplayId);
    if (m_menuBar)
        m_menuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kChestShopTouchMenuBarId);
}

void DlgChestShop::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // Tested before the range check below, so the coupon id is not taken for a menu bar id
    // whatever its value.
    if (id == kCouponDisplayId) {
        DrawCouponDialog(x, y, w, h);
        return;
    }
    if (id >= kChestShopTouchMenuBarId) {
        if (m_menuBar && m_menuBar->isCallbackInThis(id))
            m_menuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    if (id == kChestShopTouchPreviewId) {
        // The large preview is drawn into m_previewRect and not into the rectangle passed in.
        if (m_previewReady && m_viewModel)
            ModelOperation::Display(m_viewModel.get(), ModelRendering::EulerQuaternion(m_previewRotation),
                                    kChestShopTouchPreviewScale,
                                    eng::core::rect<int>(m_previewRect[0], m_previewRect[1], m_previewRect[2],
                                                         m_previewRect[3]),
                                    false, false, nullptr);
        return;
    }
    if (id == kChestShopTouchVipId || id == kChestShopTouch2DId) {
        RenderModel(m_detailPreview, x, y, w, h, colour, id == kChestShopTouchVipId ? m_chVipPreview : m_ch2DPreview,
                    1.0f, 0.75f, nullptr, false, 1.0f, true);
        return;
    }
    // Ids 5 and 17 both lead to k = 2, which is row 1, item 0; only the second is drawn as
    // animated.
    const bool animated = id >= kChestShopTouchAnimCellId;
    const int k = id - (animated ? kChestShopTouchAnimCellId : kChestShopTouchCellId);
    if (k < 0 || k >= kCells)
        return;
    _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
    if (!a.IsEnable())
        return;
    // The animated area is drawn only while this cell's buy animation is in state 1.
    if (animated && (!a.animeBuy || m_buyAnimState[size_t(k)] != 1))
        return;
    if (!m_isShopFace && m_curTab == kChestShopTouchFishTab) {
        DrawBagFishCell(k, x, y, w, h);
        return;
    }
    RenderModel(a.preview, x, y, w, h, colour, a.displayCallback, 1.0f, 0.75f, a.animeBuy, animated, 1.0f, true);
}

void DlgChestShop::ClickBagUseButton()
{
    // The entry is looked up afresh, and without one the click does nothing.
    GameRoomUserItem* entry = BagEntry(m_selectedBagIndex);
    if (!entry)
        return;
    // An item the account got bound (flags 1, 2 or 16, no owner yet) asks before it is put on.
    const uint8_t bound = entry->m_flags & (1 | 2 | 16);
    if (entry->m_guildId == 0 && bound != 0) {
        // The text depends on the masked flags as a whole: flags 2 or 6 leave 2 and show 1473,
        // while 3 or 18 keep a second bit and show 1474. Equipping then waits for
        // CallbackEquipItem.
        sessionui::ShowBoxForm(30, MenuText(bound == 2 ? 1473 : 1474),
                               new CallbackFuncMember<DlgChestShop>(&DlgChestShop::CallbackEquipItem, this));
        return;
    }
    // Turns the bag index into a position on screen: item 9 with the first shown item at 6 gives
    // 3.
    ClickBagArticlesIfEquipOrUse(m_selectedBagIndex - std::max(0, m_book.m_firstItemIdx));
}
