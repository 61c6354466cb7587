/*
 * Drives one dialog with two faces, shop and bag, chosen by m_isShopFace: it binds clips, lays out
 * tabs, fills texts and keeps a fish preview. DisplayShop or DisplayChest sets the face and the
 * opening tab, Show resets the visit's state, and SetupDisplayInfo then selects the tab, which
 * restarts the list book. Update asks for further goods one page at a time, ends buy animations
 * and locates a wanted item once its list is complete. m_curTab, m_goodsCache and the selection
 * fields are shared along this path, so changing tab clears the selection. A small purchase notice
 * with one close button runs as a sub-dialog.
 */
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/UIColors.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "eng/IDevice.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

// Tab types in button order. SelectTab turns a type into a position in this list, and tabStr holds
// the label for the same position, so the two must change together: type 5 stands at position 3
// and takes UI_CHEST_TABHEAD.
const std::vector<DlgChestShop::STORE_TAB_TYPE> DlgChestShop::tabIndex = {1, 4, 3, 5, 7, 8, 2, 14};
// The shop order without type 3. The types behind it move up one place, and so do the labels in
// tabStr_NoFish.
const std::vector<DlgChestShop::STORE_TAB_TYPE> DlgChestShop::tabIndex_NoFish = {1, 4, 5, 7, 8, 2, 14};
// The bag's order. The fish type comes last here, as the sixth button, which SetupDisplayInfo
// hides unless the bag was opened on that tab.
const std::vector<DlgChestShop::STORE_TAB_TYPE> DlgChestShop::tabChestIndex = {2, 4, 5, 7, 8, 3};
const std::vector<const char*> DlgChestShop::tabStr = {
    "UI_CHEST_TABHOT",  "UI_CHEST_ITEMS",   "UI_CHEST_TABFISH", "UI_CHEST_TABHEAD",
    "UI_CHESR_TABBODY", "UI_CHEST_TABTAIL", "UI_CHEST_TABSUIT", "UI_CHEST_TABCHINA_MOBILE"};
const std::vector<const char*> DlgChestShop::tabStr_NoFish = {
    "UI_CHEST_TABHOT",  "UI_CHEST_ITEMS",   "UI_CHEST_TABHEAD",
    "UI_CHESR_TABBODY", "UI_CHEST_TABTAIL", "UI_CHEST_TABSUIT", "UI_CHEST_TABCHINA_MOBILE"};
const std::vector<const char*> DlgChestShop::tabChestStr = {"UI_CHEST_TABALL",  "UI_CHEST_ITEMS",
                                                            "UI_CHEST_TABHEAD", "UI_CHESR_TABBODY",
                                                            "UI_CHEST_TABTAIL", "UI_CHEST_TABFISH"};
// The number of shop buttons with the fish tab present; SetTabRes takes one off without it. Init
// raises it to 8 on the carrier channel, and otherwise the last type in the shop orders gets no
// button.
int DlgChestShop::SHOP_TABLE_NUM = 7;

namespace {

constexpr const char* kChestShopCarrierChannel = "android_cm";
constexpr int kChestShopFishTab = 3;
constexpr int kChestShopActionOpen = 5;

bool ChestShopCarrierChannel()
{
    return _app_sale_channel == kChestShopCarrierChannel;
}

} // namespace

DlgChestShop::DlgChestShop(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

// The purchase notice is a sub-dialog: the base deletes it. Waits still open would call back here.
DlgChestShop::~DlgChestShop()
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        for (int code : m_itemRequestWaits)
            waits->CancelWait(code);
}

// Frees what the driver counts as unused, so models that hold textures must be dropped before this
// is called.
void DlgChestShop::FreeTexture()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (driver)
        driver->removeUnused();
}

fplayer::character* DlgChestShop::Find(const char* path)
{
    return m_pDlgChr ? FindUnder(path) : nullptr;
}

void DlgChestShop::Put(fplayer::character* ch, const char* text)
{
    if (ch && m_pMenu)
        m_pMenu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

bool DlgChestShop::Init()
{
    DlgBase::Init();
    g_lastSpecialItemProtoId = -1;
    m_couponInfo = UsingCouponInfo();
    for (const char* name : {"shoptab", "chesttab", "shoptab01"})
        SetClipVisible(Find(name), false);
    m_selectedBagIndex = -1;
    m_buyAnimCell = -1;

    m_chPreview = Find("modelshow.displaycallback");
    m_chViewModelBtn = Find("btnviewmodel");
    m_chRecharge01 = Find("btnrecharge01");
    m_chInfo = Find("txtinfo");
    m_chInfoDate = Find("modelshow.txtinfodate");
    m_chIntroduce = Find("txtiintroduce");
    m_chVip = Find("txtvip");
    m_chVipInfo = Find("txviptinfo");
    m_chLevel = Find("txtlv");
    m_chPlayerName = Find("txtplayername");
    m_chReefgem = Find("txtshopplayerreefgem");
    m_chGold = Find("txtshopplayergold");
    m_chOpenRoom = Find("bgback.txtopenroom");
    m_chShop = Find("bgshop");
    m_chShopBtn = Find("bgshop.btn");
    m_chShopChest = Find("btnshopchest");
    m_chClear = Find("modelshow.btnclear");
    m_chChestTabs = Find("bgtabfive");
    m_chShopTabs = Find("bgtabseven");
    m_chPrevFish = Find("btnpage03");
    m_chNextFish = Find("btnpage04");
    m_chPageResp[0] = Find("btnpage01resp");
    m_chPageResp[1] = Find("btnpage02resp");
    m_chFishAttrHp = Find("bgfishattribute.txthp");
    m_chFishAttrSpeed = Find("bgfishattribute.txtspeed");
    m_chRechargeBtn = Find("btnrecharge");
    m_chBuyBtn = Find("modelshow.btn01");
    m_chGiftBtn = Find("modelshow.btn02");
    m_chRating = Find("bgstargroup");
    m_chVipPreview = Find("displaycallback_vip");
    m_ch2DPreview = Find("displaycallback_2D");
    m_chPaper[0] = Find("bgpaper01");
    m_chPaper[1] = Find("bgpaper02");
    m_chLine = Find("modelshow.bgline");
    m_chPropBall = Find("modelshow.bgpropball");
    m_chModelBg = Find("modelshow.bg");
    m_chScrollBar = Find("bgScrollbargroup.btnBar");

    RegisterChNewPos(Find("bgrecharge"), ADJUST_TOP_RIGHT);
    RegisterChNewPos(m_chRecharge01, ADJUST_TOP_RIGHT);
    for (fplayer::character* ch : {m_chShop, m_chShopChest, Find("bgback")})
        RegisterChNewPos(ch, ADJUST_TOP_LEFT);
    for (fplayer::character* ch : {m_chShop, m_chRecharge01, m_chShopChest, m_chClear, m_chRechargeBtn, m_chPrevFish,
                                   m_chNextFish})
        StopClipOnFrame(ch, 0);
    for (fplayer::character* resp : m_chPageResp)
        StopClipOnFrame(resp ? RoradeVO::Find("btnpage01", resp) : nullptr, 0);
    SetClipVisible(m_chRecharge01, false);
    SetClipVisible(Find("bgshop.bglight"), false);
    if (m_chPreview) {
        // The preview area is kept in screen coordinates as left, top, right, bottom.
        const eng::core::rect<int> r = ClipScreenRect(m_chPreview);
        m_previewRect[0] = r.UpperLeftCorner.X;
        m_previewRect[1] = r.UpperLeftCorner.Y;
        m_previewRect[2] = r.LowerRightCorner.X;
        m_previewRect[3] = r.LowerRightCorner.Y;
    }
    Put(Find("txttabnow"), "1");
    Put(Find("txttabtotal"), "9");
    Put(Find("txttabslash"), "/");
    m_chShopTabs = nullptr;
    // Binds the bag's buttons for a start. SetTabRes replaces this set whenever the face or the
    // layout is decided anew.
    m_tabs.assign(kChestTabs, _st_table());
    for (int n = 1; n <= kChestTabs; ++n) {
        _st_table& t = m_tabs[size_t(n - 1)];
        t.tab = t.click = Find(NumberedName("bgtabfive.btnshoptab%02d", n).c_str());
        t.text = t.tab ? RoradeVO::Find("text", t.tab) : nullptr;
        t.label = t.tab ? RoradeVO::Find("txtshoptab01", t.tab) : nullptr;
        t.menu = m_pMenu;
    }
    // The cells have to be bound before _InitText below, which resets them all.
    BindCells();

    m_curTab = m_prevTab = 0;
    // The notice exists just when its clip does, so m_purchaseSuccess may stay null and its users
    // must test it.
    if (Find("bgshow")) {
        m_purchaseSuccess = new SubDlgPurchaseSuccess(m_pMenu, "bgshow", this);
        m_purchaseSuccess->Init();
    }
    BindIntimacyHelp();
    ScaleSwfAndSetPos(Find("bgclose.background"), true, true);
    ScaleSwfAndSetPos(Find("bgclose.btn"), true, true);
    for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn}) {
        StopClipOnFrame(ch, 0);
        SetClipVisible(ch, false);
    }
    SetClipVisible(m_chRating, false);

    _InitText();
    if (fplayer::character* bar = Find("bgtianjia"); bar && m_pMenu) {
        m_menuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_menuBar->Init();
        m_menuBar->InitText();
    }
    m_chScroll = Find("btnscroll");
    m_couponInfo.panel = Find("bgcoupongroup");
    SetClipVisible(m_couponInfo.panel, false);
    StopClipOnFrame(Find("bgcoupongroup.btnSure.animSure"), 0);
    StopClipOnFrame(Find("bgcoupongroup.btnCancel.animSure"), 0);
    m_expressionMgr = std::make_unique<ExpressionStateManagerForDLG>(nullptr, nullptr, m_pMenu);
    if (ChestShopCarrierChannel()) {
        // The count is static, so the raised value also holds for dialogs created later.
        SHOP_TABLE_NUM = 8;
        SetClipVisible(m_chRechargeBtn, false);
    }
    SetClipVisible(Find("bgchuang"), false);
    for (const char* name : {"modelshow.btnpiliang", "modelshow.btnsuo", "bgchuang.btnWindowClose", "bgchuang.btnSure",
                             "bgchuang.btnCancel"})
        StopClipOnFrame(Find(name), 0);
    Put(Find("bgchuang.txt01"), "");
    Put(Find("bgchuang.txt02"), "");

    // This runs the whole closing branch of Show, which resets cells and empties the model pool,
    // so it stands after the bindings it relies on.
    Show(false);
    for (const char* name : {"bgtab5", "bgtab7", "bgtab8"})
        SetClipVisible(Find(name), false);
    // The list book needs the scroll area found above, and it fills and empties the cells through
    // the two methods given here.
    m_book.m_pTouchArea = m_chScroll;
    m_book.SetCommonInfo(m_pMenu, this, &DlgChestShop::SetGoodListItem, &DlgChestShop::ClearItemList, true);
    return true;
}

void DlgChestShop::BindCells()
{
    // The fish tab's check box too: only that tab shows it.
    static const char* const kHidden[] = {"bgbuy", "light", "bgdianjixuan", "bgdianji", "btn01", "btnduigou", "bgsuo"};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c) {
            char name[64];
            // Rows and columns are numbered from 1 in the clip names: r 0 and c 1 give
            // bgshopgroup.bgshopitem01.bgshop02.
            std::snprintf(name, sizeof name, "%s%02d.bgshop%02d", "bgshopgroup.bgshopitem", r + 1, c + 1);
            _st_article& a = m_cells[size_t(r)].items[c];
            a.reset();
            a.menu = m_pMenu;
            a.cell = Find(name);
            // A cell that was not found yields null for all of its children, so the bindings below
            // need no checks of their own.
            auto child = [&a](const char* n) { return a.cell ? RoradeVO::Find(n, a.cell) : nullptr; };
            a.displayCallback = child("displaycallback");
            a.txtName = child("txtname");
            a.blaze = child("blaze");
            a.btnShop = child("btnshop");
            a.animeBuy = child("animebuy");
            a.bgShop = child("bgshop");
            a.btnPrice = child("btnprice");
            // Both members point at the same clip here, so writing through one also changes what
            // the other shows. The attribute text below is bound the same way.
            a.txtPrice = a.txtPrice2 = child("txtprice");
            a.bgOttom01 = child("bgottom01");
            a.bgOttom02 = child("bgottom02");
            a.bgBuy = child("bgbuy");
            a.txtCostPrice = child("txtcostprice");
            a.bgV = child("bgv");
            a.bgMoney01 = child("bgmoney01");
            a.txtPriceVip = child("txtpricevip");
            a.bgMoney02 = child("bgmoney02");
            a.txtPrepaidBuy = child("txtprepaidbuy");
            // Indexed by the cell's state. The plain background fills the shop state and is shown
            // at the end of this loop, while the other three are hidden through kHidden, so a
            // fresh cell starts in the plain look.
            a.lights[ORDERCARD_LIGHT] = child("light");
            a.lights[ORDERCARD_SHOP] = a.bgShop;
            a.lights[ORDERCARD_SELECTED] = child("bgdianjixuan");
            a.lights[ORDERCARD_PRESSED] = child("bgdianji");
            a.bgLabel = child("bglabel");
            a.txtLabel = child("txtlabel");
            a.bgLvLimit = child("bglvlimit");
            a.txtLvLimit = child("txtlvlimit");
            a.txtAttribute = a.txtAttribute2 = child("txtattribute");
            a.displayCallbackModel = child("displaycallback_model");
            a.bgBloodGroup = child("bgbloodgroup");
            a.bloodText = a.bgBloodGroup ? RoradeVO::Find("text", a.bgBloodGroup) : nullptr;
            a.textDate = child("textdate");
            a.btn01 = child("btn01");
            a.btnDuigou = child("btnduigou");
            a.bgSuo = child("bgsuo");
            // The shop's cells buy through the panel: their own buy button stays hidden and unbound.
            SetClipVisible(child("btnshopbuy"), false);
            StopClipOnFrame(a.bgOttom01, 0);
            StopClipOnFrame(a.bgOttom02, 0);
            StopClipOnFrame(a.bgLabel, 0);
            for (const char* hidden : kHidden)
                SetClipVisible(child(hidden), false);
            SetClipVisible(a.bgShop, true);
        }
}

void DlgChestShop::BindIntimacyHelp()
{
    _st_intimacy_help& h = m_intimacyHelp;
    h.menu = m_pMenu;
    h.root = Find("bgclose");
    auto child = [&h](const char* n) { return h.root ? RoradeVO::Find(n, h.root) : nullptr; };
    h.title = child("txttitle");
    h.info[0] = child("txtinfo");
    h.info[1] = child("txtinfo01");
    h.info[2] = child("txtinfo02");
    h.info[3] = child("txtinfo03");
    h.close = child("btnWindowClose");
    StopClipOnFrame(h.close, 0);
    SetClipVisible(h.root, false);
}

// The texts are written on each showing rather than at binding, so they follow the current
// language. Hiding leaves them as they are.
void DlgChestShop::ShowIntimacyHelp(bool show)
{
    _st_intimacy_help& h = m_intimacyHelp;
    if (show) {
        Put(h.title, MenuText(1171));
        static const int kHelpTexts[4] = {1199, 1173, 1174, 1175};
        for (int k = 0; k < 4; ++k)
            Put(h.info[k], MenuText(kHelpTexts[k]));
    }
    SetClipVisible(h.root, show);
}

void DlgChestShop::ClearGoodsTexts()
{
    for (fplayer::character* ch :
         {m_chInfo, m_chInfoDate, m_chIntroduce, m_chVip, m_chVipInfo, m_chFishAttrHp, m_chFishAttrSpeed})
        Put(ch, "");
}

// Does more than set texts: it resets the cells, closes the buy list and lights button 0 whatever
// m_curTab says. A caller therefore has to select its tab afterwards, as SetupDisplayInfo does.
void DlgChestShop::_InitText()
{
    if (!m_pDlgChr)
        return;
    // The title depends on the face, and on the bag face also on m_openTab, so both must be set
    // before this runs.
    m_title = MenuText(m_isShopFace ? 214 : (m_openTab == kChestShopFishTab ? 1835 : 215));
    Put(m_pTitleText, m_title.c_str());
    static const struct {
        const char* path;
        int id;
    } kTexts[] = {{"bgback.txtopenroom", 84},
                  {"bgbag.text", 215},
                  {"bgshop.text", 1186},
                  {"btnrecharge01.text", 1239},
                  {"txtrollback", 226},
                  {"btnrecharge.txtrecharge", 142},
                  {"btnrecharge01.txtrecharge", 141},
                  {"bgshells.txtlottery", 661},
                  {"btnshopchest.txtDress", 215},
                  {"bgshop.txtDress", 167},
                  {"bgcoupongroup.btnSure.txtSure", 20},
                  {"bgcoupongroup.btnCancel.txtSure", 40},
                  {"txtPriceOrigin", 250},
                  {"txtPriceCurrent", 251},
                  {"modelshow.btn01.text", 209},
                  {"modelshow.btn02.text", 1154},
                  {"btnrecharge.text", 1319},
                  {"bgchuang.btnSure.txtSure", 20},
                  {"bgchuang.btnCancel.txtSure", 40}};
    for (const auto& t : kTexts)
        Put(Find(t.path), MenuText(t.id));
    for (const char* empty : {"txtadvertising", "txtPriceOrigin01", "txtPriceCurrent01"})
        Put(Find(empty), "");
    // Passing the present visibility refreshes the help texts when the help is open and otherwise
    // leaves it closed.
    ShowIntimacyHelp(m_intimacyHelp.root && m_intimacyHelp.root->m_visible);
    ClearGoodsTexts();
    ResetAllCells();
    CloseShopBuyList();
    SetTabTextAndFrame(0);
    Game* game = Game::getInstance();
    if (const GameRoomUser* user = game ? game->GetCurUser() : nullptr) {
        Put(m_chLevel, std::to_string(user->m_level).c_str());
        if (CGameSession* session = CGameSession::s_instance.get())
            Put(m_chPlayerName, session->GetUserNameByUid(user->m_userId));
    }
    Put(m_chInfoDate, "");
}

// m_hasFishTab matters for the shop face alone; the bag's order includes the fish type in either
// case.
const std::vector<DlgChestShop::STORE_TAB_TYPE>& DlgChestShop::CurTabOrder() const
{
    if (!m_isShopFace)
        return tabChestIndex;
    return m_hasFishTab ? tabIndex : tabIndex_NoFish;
}

void DlgChestShop::SetTabRes()
{
    const bool carrier = ChestShopCarrierChannel();
    const int count = !m_isShopFace ? kChestTabs : m_hasFishTab ? SHOP_TABLE_NUM : SHOP_TABLE_NUM - 1;
    const char* layout = "bgtabfive";
    int shift = 0;
    if (m_isShopFace) {
        // True when both hold or neither does. Carrier with fish needs eight buttons, and neither
        // means six buttons inside the eight-button layout. The two mixed cases come to seven: 7
        // with fish, or 8 - 1 without. Show picks the layout by the same rule, so the two must
        // stay in step.
        const bool eight = carrier == m_hasFishTab;
        layout = eight ? "bgtabeight" : "bgtabseven";
        if (!m_hasFishTab && !carrier) {
            // Six buttons centred in the eight-button layout.
            shift = 1;
            SetClipVisible(Find("bgtabeight.btnshoptab01"), false);
            SetClipVisible(Find("bgtabeight.btnshoptab08"), false);
        }
        m_chShopTabs = Find(layout);
    }
    // The entries are rebuilt from scratch, so a reference into m_tabs does not survive this call.
    m_tabs.assign(size_t(count), _st_table());
    for (int n = 1; n <= count; ++n) {
        _st_table& t = m_tabs[size_t(n - 1)];
        // With six buttons the shift of 1 binds btnshoptab02 to btnshoptab07, while their
        // positions in m_tabs still run from 0 to 5.
        t.tab = t.click = Find(NumberedName((std::string(layout) + ".btnshoptab%02d").c_str(), n + shift).c_str());
        t.text = t.tab ? RoradeVO::Find("text", t.tab) : nullptr;
        t.label = t.tab ? RoradeVO::Find("txtshoptab01", t.tab) : nullptr;
        t.menu = m_pMenu;
    }
    const bool eightInUse = m_isShopFace && std::string(layout) == "bgtabeight";
    SetClipVisible(Find("bgta8"), eightInUse);
    SetClipVisible(Find("bgtabeight"), eightInUse);
    SetClipVisible(Find("bgtabseven"), m_isShopFace && !eightInUse);
    SetClipVisible(m_chChestTabs, !m_isShopFace);
}

// The argument is a position in the row of buttons, not a tab type; SelectTab does the
// translation. The buttons are bound again first, because the face may have changed since the last
// call.
void DlgChestShop::SetTabTextAndFrame(int button)
{
    SetTabRes();
    const std::vector<const char*>& names = !m_isShopFace ? tabChestStr : m_hasFishTab ? tabStr : tabStr_NoFish;
    for (size_t n = 0; n < m_tabs.size(); ++n) {
        _st_table& t = m_tabs[n];
        if (int(n) == button)
            t.ClickTable();
        else
            t.ResetTable();
        const char* key = n < names.size() ? names[n] : "";
        const char* text = CStringManager::GetString(key);
        const eng::video::SColor colour = int(n) == button ? g_selected_tab_font_color : g_unselected_tab_font_color;
        for (fplayer::character* ch : {t.text, t.label})
            if (ch && m_pMenu)
                m_pMenu->SetSWFText(ch, text ? text : "", colour);
    }
}

void DlgChestShop::SelectTab(STORE_TAB_TYPE tab)
{
    // Stored before the early return below, so the parser learns the tab even when nothing has to
    // be redrawn.
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        (m_isShopFace ? parser->m_shopTab : parser->m_chestTab) = tab;
    // Selecting the current tab again stops here. To force a redraw, m_curTab must first be set to
    // something else, as RefreshCurPage and SetupDisplayInfo do.
    if (tab == m_curTab)
        return;
    if (!m_isShopFace)
        ResetAllCells();
    m_selectedFish.clear();
    const std::vector<STORE_TAB_TYPE>& order = CurTabOrder();
    // Type 8 is at position 5 with the fish tab and at 4 without it. A type missing from the order
    // lights button 0, yet m_curTab still takes that type.
    int button = 0;
    for (size_t n = 0; n < order.size(); ++n)
        if (order[n] == tab)
            button = int(n);
    SetTabTextAndFrame(button);
    // This has to run while m_curTab still names the tab being left, since the bag drops its fish
    // selection just when leaving the fish tab.
    if (m_isShopFace) {
        RecoverFishModel();
    } else if (m_curTab == kChestShopFishTab) {
        m_selectedFishCell = -1;
        m_selectedArticle = nullptr;
    }
    ClearGoodsTexts();
    SetClipVisible(m_chPageResp[0], false);
    SetClipVisible(m_chPageResp[1], false);
    m_prevTab = m_curTab;
    m_curTab = tab;
    // With nothing selected on the new tab there is nothing to buy or give, so both buttons leave
    // the screen and the control set.
    for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn}) {
        SetClipVisible(ch, false);
        RemoveCtlFromSet(ch);
    }
    SetClipVisible(m_chRating, false);
    m_refreshGoods = true;
    // m_curTab already names the new tab at this point; restarting the book before that assignment
    // would pair it with the old one.
    InitListBook();
    ClearBagSelection();
    // The cells are about to hold other goods, so a selection kept from the old tab would point at
    // the wrong article.
    m_selectedStorePtr = nullptr;
    m_selectedCell = m_selectedIndex = -1;
}

void DlgChestShop::RefreshCurPage()
{
    // The bag's entries may have gone: its lists are read again first.
    if (!m_isShopFace)
        ReceiveChestEquips();
    const STORE_TAB_TYPE tab = m_curTab;
    m_curTab = kRedrawTab;
    SelectTab(tab);
}

void DlgChestShop::DisplayShop()
{
    m_isShopFace = true;
    const int storeId = m_locateStoreId;
    m_openTab = storeId >= 1 ? m_locateStoreTab : 1;
    Show(true);
    // Must follow Show(true), which clears both locate flags. Here the search is armed; Update
    // carries it out when the goods have come.
    if (storeId >= 1)
        SetLocateInfo(true, 0, m_openTab, true, storeId);
    // The request is good for one opening: with the id back at 0, the next plain DisplayShop opens
    // on tab 1.
    m_locateStoreId = 0;
    m_locateStoreTab = 1;
}

void DlgChestShop::DisplayShop(STORE_TAB_TYPE tab)
{
    m_isShopFace = true;
    m_openTab = tab;
    Show(true);
}

void DlgChestShop::DisplayChest()
{
    m_isShopFace = false;
    const int protoId = m_locateItemId;
    // Ids below 1 and the id 3 are not searched for; the bag then opens on tab 2.
    const bool locate = protoId >= 1 && protoId != 3;
    m_openTab = locate ? m_locateItemTab : 2;
    Show(true);
    if (locate)
        SetLocateInfo(false, protoId, m_openTab, false, protoId);
    m_locateItemId = 0;
    m_locateItemTab = 2;
}

void DlgChestShop::DisplayChest(STORE_TAB_TYPE tab)
{
    m_isShopFace = false;
    m_openTab = tab;
    Show(true);
}

// The two flags are opposites, so one search is pending at a time and a new call replaces the old
// one.
void DlgChestShop::SetLocateInfo(bool store, int id, STORE_TAB_TYPE tab, bool byStoreId, int key)
{
    m_locateStore = store;
    m_locateItem = !store;
    m_locateId = id;
    m_locateTab = tab;
    m_locateByStoreId = byStoreId;
    m_locateKey = key;
}

void DlgChestShop::ShowDefaultPanels()
{
    for (fplayer::character* ch : {m_chBuyBtn, m_chGiftBtn, m_chVipPreview, m_chPaper[1], m_ch2DPreview, m_chPropBall})
        SetClipVisible(ch, false);
    for (fplayer::character* ch : {m_chModelBg, m_chPaper[0], m_chLine})
        SetClipVisible(ch, true);
    ClearGoodsTexts();
    SetClipVisible(m_chRating, false);
}

void DlgChestShop::Show(bool show)
{
    if (show) {
        Game* game = Game::getInstance();
        // Read anew at each opening, and before anything below, because the layout, the tab order
        // and the labels all depend on it.
        m_hasFishTab = game && game->m_bShopTab3HasGoods != 0;
        g_bToShopMenuDirectly = false;
        const bool carrier = ChestShopCarrierChannel();
        const bool eight = (carrier && m_hasFishTab) || (!carrier && !m_hasFishTab);
        m_chShopTabs = Find(eight ? "bgtabeight" : "bgtabseven");
        SetClipVisible(Find(eight ? "bgtabseven" : "bgtabeight"), false);
        SetClipVisible(m_chShopTabs, m_isShopFace);
        SetClipVisible(m_chChestTabs, !m_isShopFace);
        SetClipVisible(m_chShopChest, m_isShopFace);
        SetClipVisible(m_chShop, !m_isShopFace);
        SetTabTextAndFrame(0);
        m_previewSource = nullptr;
        m_previewSourceIsGoods = -1;
        m_deleteMode = false;
        // With no dialog recorded to go back to, the aquarium becomes the one behind this dialog.
        if (!m_pLastDlg)
            if (auto* lgm = dynamic_cast<LGM*>(m_pMenu))
                m_pLastDlg = lgm->GetDlg(LGM::DLG_AQUARIUM);
        m_couponUsed = false;
        m_itemName.clear();
        m_couponName.clear();
        ClearBagSelection();
        if (m_isShopFace)
            m_triedOnStore = nullptr;
        g_bForceRefreshGoodList = false;
        // One entry for each cell. Update indexes this list up to kCells, so it has to be sized
        // before the dialog counts as shown.
        m_buyAnimState.assign(kCells, 0);
        PickViewFish();
        m_locateStore = m_locateItem = false;
        m_previewReady = true;
        // Each opening shows the fish facing the same way, whatever turn the last visit left it in.
        m_previewRotation = m_pressRotation = eng::core::vector3d<float>(0, 0, 0);
        // Forgets the tab remembered for the other face; the entry for this face is written when
        // SelectTab runs.
        if (TuitionParser* parser = TuitionParser::s_instance.get())
            (m_isShopFace ? parser->m_chestTab : parser->m_shopTab) = 0;
        m_previewIsShopFish = false;
        ShowDefaultPanels();
        m_boughtStore = nullptr;
        SetClipVisible(m_chPageResp[0], false);
        SetClipVisible(m_chPageResp[1], false);
        // Totals, end marks and cached goods go together: totals kept beside an empty cache would
        // make the completeness test in Update compare two different visits.
        for (int& total : m_goodsTotal)
            total = 0;
        for (bool& ended : m_pagingEnded)
            ended = false;
        m_goodsCache.clear();
        m_bagItems.clear();
        SetTabRes();
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kChestShopActionOpen);
    } else {
        m_locateStore = m_locateItem = false;
        if (TuitionParser* parser = TuitionParser::s_instance.get())
            parser->m_shopTab = parser->m_chestTab = 0;
        m_viewFishGuid = 0;
        if (m_purchaseSuccess)
            m_purchaseSuccess->Show(false);
        m_viewModel.reset();
        ResetAllCells();
        CloseShopBuyList();
        // The pooled previews go first, so that their textures are unused when freed.
        if (ModelPool* pool = ModelPool::s_instance.get())
            pool->Clear();
        FreeTexture();
        // Remembers the tab being left, so a bare Show(true) opens on it again. A zero m_curTab
        // means that no tab was selected, and then m_openTab is kept.
        m_openTab = m_curTab ? m_curTab : m_openTab;
    }
    m_refreshGoods = true;
    DlgBase::Show(show);
    // Runs after the resets above; any earlier, and they would wipe the bag lists and the
    // selection it sets up.
    if (show)
        SetupDisplayInfo();
}

void DlgChestShop::SetupDisplayInfo()
{
    if (m_isShopFace) {
        if (Game* game = Game::getInstance())
            game->CheckBagCapacity();
        _InitText();
        if (m_menuBar)
            m_menuBar->ShowMoneyRes(true, true, false, false);
        m_buyAnimCell = -1;
    } else {
        _InitText();
        ClearBagSelection();
    }
    m_triedOnProtos.clear();
    m_busy = false;
    m_itemRequestPending = false;
    m_buyState = kBuyIdle;
    // Zero differs from the tab about to be opened, so SelectTab does its full work even when the
    // last visit ended on the same tab.
    m_curTab = 0;
    // The bag's lists must be filled before SelectTab restarts the book on them; the shop's goods
    // arrive in pages from the server instead.
    if (!m_isShopFace)
        ReceiveChestEquips();
    SelectTab(m_openTab);
    FillAmounts();
    if (m_isShopFace)
        return;
    // The bag's fish tab (breaking fish) is reached only by opening the bag on it.
    const bool fishTab = m_curTab == kChestShopFishTab;
    for (fplayer::character* ch : {m_chChestTabs, m_chShop, m_chShopBtn})
        SetClipVisible(ch, !fishTab);
    if (fishTab) {
        SetClipVisible(m_chShopChest, false);
        if (m_menuBar) {
            m_menuBar->ShowMoneyRes(false, false, false, true);
            m_menuBar->RefreshPearlCount(false);
        }
        // The tab opens on its first fish.
        if (m_selectedBagIndex < 0)
            ClickEquipments(0);
        // Frame 2 is the look that Update keeps on this button while no fish is selected.
        StopClipOnFrame(m_chBuyBtn, 2);
        SetClipVisible(m_chBuyBtn, true);
        SetClipVisible(m_chGiftBtn, true);
    } else {
        if (m_menuBar)
            m_menuBar->ShowMoneyRes(true, true, false, false);
        // The sixth button belongs to type 3 in tabChestIndex, the fish tab, so it is hidden when
        // the bag opens on another tab.
        SetClipVisible(Find("bgtabfive.btnshoptab06"), false);
    }
}

void DlgChestShop::FillAmounts()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    const vkrn::CurrentUser& me = session->m_client.GetCurUser();
    Put(m_chReefgem, std::to_string(int(me.m_currency1)).c_str());
    Put(m_chGold, std::to_string(int(me.m_currency2)).c_str());
}

// Keeps the fish already being viewed if it can still be found. Failing that it takes the tank's
// selected idle fish, then its first fish, and with an empty tank it changes nothing.
void DlgChestShop::PickViewFish()
{
    Aquarium* tank = Aquarium::s_instance.get();
    if (m_viewFishGuid && ViewUnit()) {
        m_previewSource = ViewUnit();
        m_previewSourceIsGoods = 0;
        return;
    }
    if (!tank)
        return;
    uint64_t guid = tank->GetSelectedIdleFish();
    if (!guid)
        guid = tank->GetFirstFish();
    if (!guid)
        return;
    SetViewFish(guid);
    m_viewFishIndex = tank->GetFishIndexByObjGuid(guid, false);
}

void DlgChestShop::Update(int ms)
{
    if (!IsShow())
        return;
    // One page request at a time: the next waits for the reply to the last.
    if (m_needMoreGoods && m_pageReceived) {
        // The flag is cleared on either face, but a request goes out for the shop alone.
        m_needMoreGoods = false;
        if (m_isShopFace)
            SendGetStoreGoods(m_curTab);
    }
    FillAmounts();
    if (m_menuBar)
        m_menuBar->Update(ms);
    for (int k = 0; k < kCells; ++k) {
        // Cells are counted across the two columns: k 5 is row 2, column 1.
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        if (m_buyAnimState[size_t(k)] != 1 || !a.animeBuy)
            continue;
        // Frames count from 0, so a clip of 12 frames has finished when it stands on frame 11. It
        // is then rewound and its state cleared.
        if (a.animeBuy->get_current_frame() + 1 >= a.animeBuy->get_frame_count()) {
            StopClipOnFrame(a.animeBuy, 0);
            m_buyAnimState[size_t(k)] = 0;
            // At most one finished animation is retired per update; another is picked up on a
            // following one.
            break;
        }
    }
    // The tank may have had no fish to offer when the dialog opened, so the choice is tried again
    // until one is found, and the goods are then redrawn with it. The shop waits for its page to
    // arrive first.
    if (!ViewUnit() && Aquarium::s_instance && (m_pageReceived || !m_isShopFace)) {
        PickViewFish();
        if (ViewUnit())
            m_refreshGoods = true;
    }
    SetClipVisible(Find("btnpack"), false);
    ChangeButtonLanguage(m_chShopChest);
    ChangeButtonLanguage(m_chShop);
    DlgBase::Update(ms);
    if (m_viewModel)
        m_viewModel->UpdateExModel();
    if (Game* game = Game::getInstance())
        game->CheckVIPValidity(m_menuBar.get());
    const int tab = m_curTab;
    if ((m_locateStore || m_locateItem) && tab > 0 && tab < kTabSlots && GetCurListNum() > 0) {
        const auto it = m_goodsCache.find(tab);
        const int received = it == m_goodsCache.end() ? 0 : int(it->second.size());
        // The shop waits until the cached goods match the announced total, because the wanted one
        // may be on a later page: with 20 of 45 received it holds off. The bag's list comes from
        // local data and can be searched at once.
        if (!m_isShopFace || received == m_goodsTotal[tab])
            LocateSpecialItem();
    }
    UpdateEquipItemName();
    fplayer::character* batch = Find("modelshow.btnpiliang");
    SetClipVisible(batch, false);
    // Both buttons go to frame 2 while no fish is chosen and return to 0 when one is. Testing for
    // frame 2 first leaves any other frame as it stands.
    if (!m_isShopFace && m_curTab == kChestShopFishTab && batch && m_chBuyBtn) {
        if (m_selectedFish.empty()) {
            StopClipOnFrame(batch, 2);
            StopClipOnFrame(m_chBuyBtn, 2);
        } else {
            for (fplayer::character* ch : {batch, m_chBuyBtn})
                if (ch->get_current_frame() == 2)
                    StopClipOnFrame(ch, 0);
        }
    }
}

int DlgChestShop::GetToCurrentDayInterval(long t)
{
    return GetToCurrentDayInterval(t, long(std::time(nullptr)));
}

// Gives the signed number of local calendar days from now to t, whatever the hour. With now at
// 23:50 and t at 00:10 the next day the answer is 1, and a past date is negative. A time that
// cannot be converted gives 0, the same as today.
int DlgChestShop::GetToCurrentDayInterval(long t, long nowTime)
{
    const time_t then = time_t(t);
    const time_t now = time_t(nowTime);
    struct tm a = {}, b = {};
    if (!localtime_r(&then, &a) || !localtime_r(&now, &b))
        return 0;
    // Whole calendar days: each local date taken at noon, so daylight-saving shifts round away.
    auto dayNumber = [](const struct tm& d) {
        struct tm noon = {};
        noon.tm_year = d.tm_year;
        noon.tm_mon = d.tm_mon;
        noon.tm_mday = d.tm_mday;
        noon.tm_hour = 12;
        // Minus one lets mktime work out for itself whether daylight saving applies on that date.
        noon.tm_isdst = -1;
        return double(std::mktime(&noon)) / 86400.0;
    };
    const double days = dayNumber(a) - dayNumber(b);
    // Two noons across a spring shift lie 23 hours apart, about 0.958 days. Adding 0.5 gives
    // 1.458, which the cast cuts to 1. Since the cast cuts toward zero, negative differences need
    // the 0.5 subtracted instead: -1.458 becomes -1.
    return int(days < 0 ? days - 0.5 : days + 0.5);
}

bool SubDlgPurchaseSuccess::Init()
{
    DlgBase::Init();
    m_btnClose = FindUnder("btnCancel");
    m_closeAnim = FindUnder("btnCancel.animSure");
    m_text = FindUnder("text");
    m_nameText = FindUnder("textname");
    m_descriptionText = FindUnder("text01");
    // Hidden once its clips are bound, so the notice stays out of sight until something shows it.
    Show(false);
    return true;
}

bool SubDlgPurchaseSuccess::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Rejects a null clip before comparing, as m_btnClose is itself null when its clip is missing.
    // Other clips return false here and in the two handlers below.
    if (!ch || ch != m_btnClose)
        return false;
    // The pressed look is on the inner animation clip, while the events arrive for the button
    // around it.
    StopClipOnFrame(m_closeAnim, 1);
    return true;
}

bool SubDlgPurchaseSuccess::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_btnClose)
        return false;
    StopClipOnFrame(m_closeAnim, 0);
    return true;
}

bool SubDlgPurchaseSuccess::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_btnClose)
        return false;
    // Hides the notice without deleting it, so the same object can be shown for the next purchase.
    Show(false);
    return true;
}
