// The buy-options popup: binding, texts, placement beside a cell, the price rows, the buttons and
// the ways into the gift flow and the recharge screens.
#include "Game/menu/DlgShopBuyList.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ShopPrices.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// Set together with m_bBuyMode by the buy and gift entries below, with the opposite value.
bool g_buy_for_friend = false;

namespace {

constexpr int kBuyListBuyText = 209;
constexpr int kBuyListCouponText = 259;
constexpr int kBuyListLockedText = 1014;
constexpr int kBuyListGiveText = 1154;
constexpr size_t kBuyListCouponLabelBytes = 63;
// On this frame of the send button's background a gift is not possible: EnterGiftFlow then opens
// the intimacy help, and SetRowFrames leaves the frame alone.
constexpr int kBuyListUnavailableFrame = 2;
// This and the next are the message box results that CallbackToRecharge acts on.
constexpr int kBuyListBoxGuide = 4;
constexpr int kBuyListBoxRecharge = 2;
// The money type that shows the gold icon on a row; any other type shows the gem.
constexpr int kBuyListMoneyGold = 0;

bool BuyListOnFrame(const fplayer::character* clip, int frame)
{
    return clip && clip->get_current_frame() == frame;
}

std::string BuyListStoreName(const Store& article)
{
    std::string name;
    CDbStringMgr<String_Store>::GetUtf8String(article.nameId, name, DatabaseMgr::m_curLang.load(), false);
    return name;
}

uint32_t BuyListOptionCount(const Store& article)
{
    // The cap keeps a larger priceCount from producing options beyond the price limit.
    return std::min(article.priceCount, Store::kMaxPrices);
}

DlgMsgBox* BuyListMsgBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

// The length of a matrix's second row: its y scale.
float BuyListYScale(const fplayer::matrix& m)
{
    // Taking the length keeps the scale right for a rotated clip, where m_[1][1] alone would
    // shrink; a mirrored clip still gives a positive scale.
    return std::sqrt(m.m_[0][1] * m.m_[0][1] + m.m_[1][1] * m.m_[1][1]);
}

} // namespace

DlgShopBuyList::DlgShopBuyList(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

DlgShopBuyList::~DlgShopBuyList() = default;

DlgChestShop* DlgShopBuyList::Shop() const
{
    // Null when the popup belongs to a menu other than LGM, so callers test the result.
    auto* lgm = dynamic_cast<LGM*>(m_pMenu);
    return lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)) : nullptr;
}

bool DlgShopBuyList::ShopFaceShown() const
{
    const DlgChestShop* shop = Shop();
    return shop && shop->m_isShopFace;
}

bool DlgShopBuyList::Waiting() const
{
    const UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting();
}

void DlgShopBuyList::Put(fplayer::character* clip, const char* text)
{
    // Clips missing from the movie are skipped, which lets callers pass lookups unchecked; null
    // text clears the field.
    if (clip && m_pMenu)
        m_pMenu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

bool DlgShopBuyList::Init()
{
    DlgBase::Init();
    m_pStore = nullptr;
    m_index = 0;
    m_btnBack = FindUnder("btnback");
    m_bgMid = FindUnder("bgshopmid");
    m_bgUnder = FindUnder("bgshopunder");
    m_frame = FindUnder("btn");
    StopClipOnFrame(m_btnBack, 0);
    m_rows.clear();
    for (int n = 1; n <= kRows; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "list%02d", n);
        _st_buy_list row;
        row.row = FindUnder(name);
        if (row.row) {
            row.day = FindUnder("txtday", row.row);
            row.price = FindUnder("txtprice", row.row);
            row.buy = FindUnder("btnbuy", row.row);
            row.anim = FindUnder("animbuy", row.row);
            row.label = FindUnder("txtbuy", row.row);
            row.text = FindUnder("txtday01", row.row);
        }
        // A row that was not found is still added, so that index k keeps meaning list k + 1 and
        // stays in step with m_savedRowY.
        m_rows.push_back(row);
    }
    if (m_pDlgChr) {
        // The resting place, read before anything moves the popup; SetBuyListPos falls back to it
        // when there is no anchor.
        m_homeX = GetClipMember(m_pDlgChr, "_x");
        m_homeY = GetClipMember(m_pDlgChr, "_y");
    }
    m_friendPanel.root = FindUnder("bgHallfriend");
    m_buyGroup = FindUnder("bgbuygroup");
    SetClipVisible(m_friendPanel.root, false);
    SetClipVisible(m_buyGroup, false);
    if (m_buyGroup) {
        m_btnBuy = FindUnder("btnbuy", m_buyGroup);
        m_btnBuyPrice = FindUnder("btnbuy.txtprice", m_buyGroup);
        m_btnBuyBg = FindUnder("btnbuy.bgbuy", m_buyGroup);
        StopClipOnFrame(m_btnBuyBg, 0);
        m_btnSend = FindUnder("btnsend");
        m_btnSendPrice = FindUnder("btnsend.txtprice", m_buyGroup);
        m_btnSendBg = FindUnder("btnsend.bgbuy", m_buyGroup);
        StopClipOnFrame(m_btnSendBg, 0);
        if (m_btnSend) {
            // The send button carries the give text instead of a price, so neither money icon
            // belongs on it.
            SetClipVisible(FindUnder("bggold", m_btnSend), false);
            SetClipVisible(FindUnder("bgreefgem", m_btnSend), false);
        }
    }
    fplayer::character* form = FindUnder("bgsendgroup");
    m_sendInfo.init(m_pMenu, form);
    RegisterChNewPos(form, ADJUST_CENTER);
    RegisterChNewPos(m_friendPanel.root, ADJUST_BOTTOM_LEFT);
    if (form) {
        ScaleSwfAndSetPos(FindUnder("bgblack", form), true, true);
        ScaleSwfAndSetPos(FindUnder("btn", form), true, true);
    }
    BindFriendPanel();
    _InitText();
    // Has to run before the first hide, because Show(false) writes the saved layout back to the
    // clips.
    BackUpBuyListPos();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgShopBuyList::_InitText()
{
    for (_st_buy_list& row : m_rows) {
        SetClipVisible(row.row, true);
        Put(row.day, "");
        Put(row.price, "");
        Put(row.text, "");
        Put(row.label, CStringManager::GetString(kBuyListBuyText));
        StopClipOnFrame(row.anim, 0);
    }
    Put(m_btnBuyPrice, "");
    Put(m_btnSendPrice, CStringManager::GetString(kBuyListGiveText));
    m_sendInfo.initText();
}

void DlgShopBuyList::Show(bool show)
{
    if (!show) {
        m_sendInfo.closeEdit();
        // Undoes the row shift ShowBuyList makes for two options, so the next article starts from
        // the plain layout.
        RecoverBuyListPos();
        DlgBase::Show(false);
        return;
    }
    // Blanks the row texts, and the rows are all made visible below, so anything specific to an
    // article must be filled in after Show(true).
    _InitText();
    SetClipVisible(m_btnBack, true);
    SetClipVisible(m_frame, true);
    SetClipVisible(FindUnder("bglist"), true);
    for (_st_buy_list& row : m_rows)
        SetClipVisible(row.row, true);
    SetClipVisible(m_buyGroup, true);
    SetClipVisible(m_friendPanel.root, false);
    SetClipVisible(m_sendInfo.group, false);
    DlgBase::Show(true);
}

bool DlgShopBuyList::OnClickCommonBack()
{
    ShowNotEffect(false);
    return true;
}

void DlgShopBuyList::SetNeedInfo(const Store* article, GameRoomUserItem* bagEntry, int index)
{
    // Keeps the pointers rather than copies: the article and the bag entry must stay alive while
    // the popup can still use them.
    m_pStore = article;
    m_pBagEntry = bagEntry;
    m_index = index;
}

// Saves one y for each row, plus the height and position of the background parts. The popup's own
// x and y are not included, so RecoverBuyListPos never moves the popup itself.
void DlgShopBuyList::BackUpBuyListPos()
{
    m_savedRowY.clear();
    for (const _st_buy_list& row : m_rows)
        m_savedRowY.push_back(GetClipMember(row.row, "_y"));
    if (m_bgMid) {
        m_savedMidHeight = GetClipMember(m_bgMid, "_height");
        m_savedMidY = GetClipMember(m_bgMid, "_y");
    }
    if (m_bgUnder)
        m_savedUnderY = GetClipMember(m_bgUnder, "_y");
    if (m_frame)
        m_savedFrameHeight = GetClipMember(m_frame, "_height");
}

void DlgShopBuyList::RecoverBuyListPos()
{
    // Both bounds are checked, so a call before the first backup touches no row.
    for (size_t k = 0; k < m_savedRowY.size() && k < m_rows.size(); ++k)
        SetClipMember(m_rows[k].row, "_y", m_savedRowY[k]);
    if (m_bgMid) {
        SetClipMember(m_bgMid, "_height", m_savedMidHeight);
        SetClipMember(m_bgMid, "_y", m_savedMidY);
    }
    SetClipMember(m_bgUnder, "_y", m_savedUnderY);
    if (m_frame)
        SetClipMember(m_frame, "_height", m_savedFrameHeight);
}

void DlgShopBuyList::SetBuyListPos(fplayer::character* anchor, int index)
{
    // Restores first, because the backup at the end would otherwise save a shifted second row as
    // the normal layout.
    RecoverBuyListPos();
    m_index = index;
    float x = m_homeX, y = m_homeY;
    if (anchor) {
        // Places the popup against the anchor's right edge, level with its top: an anchor at x 300
        // that is 120 wide puts it at 420.
        x = GetChrSwfX(anchor) + GetClipMember(anchor, "_width");
        y = GetChrSwfY(anchor);
    }
    SetClipMember(m_pDlgChr, "_x", x);
    SetClipMember(m_pDlgChr, "_y", y);
    BackUpBuyListPos();
}

int DlgShopBuyList::RowOption(int row) const
{
    // Maps a visible row to an option number, where numbers from the option count upwards mean
    // coupons. With 3 options and 2 coupons, buy mode maps rows 0 to 4 to themselves, while gift
    // mode maps row 0 to option 0 and rows 1 and 2 to 3 and 4, the coupons.
    if (!m_pStore || row < 0)
        return -1;
    // The gift packet carries no option and its money check uses option 0, so a gift offers
    // option 0 and the coupons only.
    if (!m_bBuyMode)
        return row == 0 ? 0 : int(BuyListOptionCount(*m_pStore)) + row - 1;
    return row;
}

// Expects m_pStore and m_coupons to be set and k to be a valid row, as ShowBuyList ensures. An
// option at or above optionCount is a coupon.
void DlgShopBuyList::FillRow(int k, int option, int optionCount)
{
    _st_buy_list& row = m_rows[size_t(k)];
    const Store& article = *m_pStore;
    std::string text = BuyListStoreName(article);
    // Stays 1 when the row has no price clip, and the gift text below then shows that amount.
    int price = 1;
    if (row.price) {
        price = BuyListRowPrice(article, option, m_bLocked, m_coupons);
        if (option >= optionCount) {
            // With 3 options, option 4 is the second coupon, m_coupons[1].
            const unsigned value = m_coupons[size_t(option - optionCount)];
            const std::string amount = CouponLabelAmount(value, CStringManager::m_nLanguage);
            text = FillText(CStringManager::GetString(kBuyListCouponText), {amount}, kBuyListCouponLabelBytes + 1);
        }
    }
    if (m_bBuyMode)
        Put(row.price, std::to_string(price).c_str());
    else
        Put(row.price, CStringManager::GetString(kBuyListGiveText));
    if (!m_bBuyMode) {
        // Converted on a copy, because m_moneyType must keep the store's numbering for the icon
        // test below and for the other rows.
        int type = m_moneyType;
        ChangedStoreMoneyTypeToARPVType(type);
        text += "( ";
        text += GetMoneyTextOrAvatarName(type, price).c_str();
        text += " )";
    }
    Put(row.text, text.c_str());
    SetClipVisible(row.price, true);
    SetClipVisible(row.buy, true);
    fplayer::character* gold = row.row ? FindUnder("bggold", row.row) : nullptr;
    fplayer::character* gem = row.row ? FindUnder("bgreefgem", row.row) : nullptr;
    // In gift mode both icons are hidden, since the price field holds no number there.
    SetClipVisible(gold, m_bBuyMode && m_moneyType == kBuyListMoneyGold);
    SetClipVisible(gem, m_bBuyMode && m_moneyType != kBuyListMoneyGold);
}

// Fills the popup for one article in the mode m_bBuyMode already holds, so callers set the mode
// first. Without an article nothing changes, not even visibility.
void DlgShopBuyList::ShowBuyList(const Store* article, bool locked, bool show)
{
    if (!article)
        return;
    ShowNotEffect(show);
    m_pStore = article;
    m_bLocked = locked;
    // The money type of option 0 stands for the whole list; each row's icon and gift text use it.
    m_moneyType = article->MoneyType(0);
    // Must come before the rows are counted and filled, since both depend on m_coupons.
    GetStoreCoupon(article, m_coupons);
    const int optionCount = int(BuyListOptionCount(*article));
    // With 3 options and 2 coupons this gives 5 rows when buying and 3 when giving.
    const int coupons = int(m_coupons.size());
    // Gift mode shows option 0 and the coupons.
    const int rowsInUse = m_bBuyMode ? optionCount + coupons : std::min(optionCount, 1) + coupons;
    // Entries beyond kRows have no row and are not shown; rows beyond the entries are hidden.
    for (int k = 0; k < kRows && size_t(k) < m_rows.size(); ++k) {
        if (k >= rowsInUse) {
            SetClipVisible(m_rows[size_t(k)].row, false);
            continue;
        }
        const int option = RowOption(k);
        // FillRow subtracts optionCount to index m_coupons, so an option past the last coupon must
        // not reach it.
        if (option < 0 || option >= optionCount + coupons) {
            SetClipVisible(m_rows[size_t(k)].row, false);
            continue;
        }
        FillRow(k, option, optionCount);
    }
    // The second of two options takes the third row's place only while no coupon row stands there.
    if (optionCount == 2 && coupons == 0 && m_bBuyMode && m_savedRowY.size() >= 3 && m_rows.size() >= 2)
        SetClipMember(m_rows[1].row, "_y", m_savedRowY[2]);
    KeepOnStage();
    // Show(true) makes this group visible; the list hides it again because each row has its own
    // buy button.
    SetClipVisible(m_buyGroup, false);
}

// Moves the whole popup up by as much as its lower background reaches below the stage. It corrects
// the position SetBuyListPos chose, so it has to run after that.
void DlgShopBuyList::KeepOnStage()
{
    if (!m_bgUnder || !m_pDlgChr)
        return;
    fplayer::rect bound;
    m_bgUnder->get_bound(&bound);
    const fplayer::matrix* own = m_bgUnder->get_matrix();
    const float ownScale = own ? BuyListYScale(*own) : 1.0f;
    const float worldScale = BuyListYScale(m_bgUnder->get_world_matrix());
    // Divides the clip's own scale out of its world scale, leaving the scale of its parents; a
    // zero own scale falls back to 1 to avoid the division.
    const float ratio = ownScale > 0 ? worldScale / ownScale : 1.0f;
    // Bounds are in twips, 20 to a pixel. A top at 500, a height of 2000 twips and a ratio of 1.5
    // give a bottom of 650, so a stage 640 high would move the popup up by 10.
    const float bottom = GetChrSwfY(m_bgUnder) + (bound.m_y_max - bound.m_y_min) / 20.0f * ratio;
    if (bottom >= kStageHeight)
        SetClipMember(m_pDlgChr, "_y", GetClipMember(m_pDlgChr, "_y") - (bottom - kStageHeight));
}

void DlgShopBuyList::ShowLockedMessage()
{
    if (DlgMsgBox* box = BuyListMsgBox())
        box->ShowMsg(CStringManager::GetString(kBuyListLockedText), nullptr, 10, 2, 1, false, false, true, false,
                     false, "", "", false, false);
}

void DlgShopBuyList::OnClickedBuy()
{
    // Only the guild stone article is stopped here. Any other locked article goes on to the list,
    // where m_bLocked is passed to the price calculation.
    if (m_bLocked && m_pStore && m_pStore->id == kShopGuildStoneStore) {
        ShowLockedMessage();
        return;
    }
    g_buy_for_friend = false;
    // Set before ShowBuyList, which picks both the number of rows and their options by mode.
    m_bBuyMode = true;
    if (ShopFaceShown()) {
        if (m_pStore)
            ShowBuyList(m_pStore, m_bLocked, true);
    } else if (m_pBagEntry) {
        // Away from the shop face the same button equips the bag entry at m_index instead of
        // buying.
        if (DlgChestShop* shop = Shop())
            shop->EquipEquipments(m_index);
    }
}

void DlgShopBuyList::EnterGiftFlow()
{
    g_buy_for_friend = true;
    m_bBuyMode = false;
    // Unlike buying, giving is refused for every locked article.
    if (m_bLocked) {
        ShowLockedMessage();
        return;
    }
    // The button's frame is itself the record that a gift is unavailable, so it is read here
    // rather than a separate flag.
    if (BuyListOnFrame(m_btnSendBg, kBuyListUnavailableFrame)) {
        ShowNotEffect(false);
        if (DlgChestShop* shop = Shop())
            shop->ShowIntimacyHelp(true);
        return;
    }
    if (ShopFaceShown())
        ShowBuyList(m_pStore, m_bLocked, true);
    else
        ShowDlgSend(0);
}

// The way into a gift from outside the popup's own buttons: anchor is the clip the list opens
// beside. A bag entry has no list to choose from and goes straight to the send form.
void DlgShopBuyList::OnClickedSend(fplayer::character* anchor)
{
    g_buy_for_friend = true;
    m_bBuyMode = false;
    if (ShopFaceShown()) {
        if (!m_pStore)
            return;
        // Works out the lock afresh for the current article instead of relying on the value left
        // by the last ShowBuyList.
        m_bLocked = IsStoreLocked(m_pStore);
        std::vector<unsigned> coupons;
        GetStoreCoupon(m_pStore, coupons);
        // One option and no coupon leaves nothing to choose, so the list is skipped and the send
        // form opens for option 0. One option and one coupon make 2, and the list opens.
        if (BuyListOptionCount(*m_pStore) + coupons.size() == 1) {
            // Clears the coupon a previous row click may have left behind.
            m_couponProtoId = 0;
            ShowDlgSend(0);
        } else {
            // Position first, then fill: ShowBuyList ends by pulling the popup back onto the stage
            // from wherever this puts it.
            SetBuyListPos(anchor, m_index);
            ShowBuyList(m_pStore, m_bLocked, true);
        }
        return;
    }
    if (m_pBagEntry)
        ShowDlgSend(0);
}

unsigned DlgShopBuyList::GetUsingCouponPrototypeId(const Store* article, int option) const
{
    return CouponProtoForOption(article, option);
}

void DlgShopBuyList::CallbackToRecharge(void* result)
{
    // result points to the int code of the pressed button; null counts as 0, which matches neither
    // branch and does nothing.
    const int code = result ? *static_cast<int*>(result) : 0;
    DlgChestShop* shop = Shop();
    if (code == kBuyListBoxGuide) {
        if (!shop)
            return;
        if (shop->IsShow())
            shop->Show(false);
        // The shop's list, avatar and fish model are put back before the guide covers the shop,
        // since the guide has the shop as its last dialog.
        shop->CloseShopBuyList();
        shop->ResetAvatar();
        shop->RecoverFishModel();
        auto* lgm = dynamic_cast<LGM*>(m_pMenu);
        if (DlgBase* guide = lgm ? lgm->GetDlg(LGM::DLG_REEFGEM_GUIDE) : nullptr) {
            guide->SetLastDlg(shop);
            guide->Show(true);
        }
    } else if (code == kBuyListBoxRecharge) {
        ShowNotEffect(false);
        if (shop) {
            shop->ResetAvatar();
            if (Game* game = Game::getInstance())
                game->GoToRecharge(shop);
        }
    }
}

void DlgShopBuyList::SetRowFrames(const fplayer::character* ch, int frame)
{
    if (ch == m_btnBack)
        StopClipOnFrame(m_btnBack, frame);
    if (ch == m_btnBuy)
        StopClipOnFrame(m_btnBuyBg, frame);
    // A press or release must not overwrite the unavailable frame, or EnterGiftFlow would take the
    // gift as possible.
    if (ch == m_btnSend && !BuyListOnFrame(m_btnSendBg, kBuyListUnavailableFrame))
        StopClipOnFrame(m_btnSendBg, frame);
    for (_st_buy_list& row : m_rows)
        if (row.buy && ch == row.buy)
            StopClipOnFrame(row.anim, frame);
}

bool DlgShopBuyList::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // While a wait is running, presses, releases and drags are turned away before any button
    // changes its frame.
    if (Waiting())
        return false;
    SetRowFrames(ch, 1);
    ButtonFramesOnForm(ch, 1);
    // The friend panel gets the touch first; the base dialog sees it only when the panel declines.
    if (!m_friendPanel.onPressed(ch))
        DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgShopBuyList::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (Waiting())
        return false;
    SetRowFrames(ch, 0);
    ButtonFramesOnForm(ch, 0);
    if (!m_friendPanel.onReleased(ch))
        DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgShopBuyList::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Waiting())
        return false;
    // A drag counts as a press, so a button the finger slides onto lights up as well.
    return onPressed(path, ch, controller, cursor);
}

bool DlgShopBuyList::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The send form's input fields come first, ahead of every button test.
    if (m_sendInfo.onClickedInput(ch))
        return true;
    // Must precede the comparisons below: a null ch would equal the member of any button that was
    // not found.
    if (!ch)
        return DlgBase::onClicked(path, ch, controller, cursor);
    if (ch == m_btnBack) {
        ShowNotEffect(false);
        return true;
    }
    if (ch == m_btnBuy) {
        OnClickedBuy();
        return true;
    }
    if (ch == m_btnSend) {
        EnterGiftFlow();
        // A locked article has only shown its message, and the click is reported as not handled.
        return !m_bLocked;
    }
    if (ch == m_sendInfo.send) {
        SendGift();
        return true;
    }
    if (ch == m_sendInfo.close) {
        ShowNotEffect(false);
        return true;
    }
    if (m_friendPanel.onClicked(ch))
        return true;
    // The base dialog handed the touch to the list first.
    if (m_friendPanel.scroll && ch == m_friendPanel.scroll) {
        // Only a touch the book ended as a click picks a friend; one that scrolled the list does
        // not.
        if (m_friendBook.m_moveState != BookImpl::MOVE_CLICKED)
            return false;
        OnClickedFriendList(controller, cursor);
        return true;
    }
    for (int k = 0; k < int(m_rows.size()); ++k) {
        if (!m_rows[size_t(k)].buy || ch != m_rows[size_t(k)].buy)
            continue;
        // The row number is not the option in gift mode: with 3 options, the second row stands for
        // option 3, the first coupon.
        const int option = RowOption(k);
        // Stored before either dialog opens, replacing the coupon of any earlier click.
        m_couponProtoId = GetUsingCouponPrototypeId(m_pStore, option);
        if (!m_bBuyMode)
            ShowDlgSend(option);
        else if (DlgChestShop* shop = Shop())
            shop->ShowBuyTip(option);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
