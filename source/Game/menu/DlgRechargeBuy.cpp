// The recharge screen's purchase, its results, its drawing and its input.
#include "Game/menu/DlgRecharge.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdio>

namespace recharge_buy {

// The touched character is the clip or lies in it.
bool RechargeIsOn(const fplayer::character* ch, const fplayer::character* clip)
{
    // A null touch or a clip the menu art lacks matches nothing, so callers can pass looked-up
    // clips without testing them first.
    return clip && ch && (ch == clip || BaseMenu::IsChildOf(clip, ch));
}

// These ids share one number space with the tier cells, and displayCallback picks what to draw by
// the id alone. A new id must therefore not fall into a range that is already taken.
constexpr int kFreeCurrencyId = 100;
constexpr int kPortraitId = 0;
constexpr int kMenuBarId = 30;
// Slot i is drawn under id 4 + i, so the third slot has id 6. RegisterDisplayCallback adds this
// offset and DrawnProduct takes it off again; both must use the same constant.
constexpr int kFirstSlotId = 4;
// The purchase could not be written to the user directory and lives in memory only.
constexpr int kUnsavedPurchaseText = 4100;
// Channels whose own payment screens stand in for the purchase wait.
const char* const kOwnScreenPayChannels[] = {"android_amazonen", "android_kqv", "android_tom",
                                             "android_appChina", "android_huawei", "android_xiaomi",
                                             "android_nibiru",   "android_RAZaza"};

void ShowMessage(const std::string& text)
{
    // The text is kept before the box is looked up, so it is recorded even when there is no box to
    // show it.
    DlgRecharge::s_lastMessage = text;
    CGM* cgm = CGM::s_instance.get();
    // The cast gives null when the dialog is missing or of another class, and then nothing pops
    // up.
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
        box->ShowMsg(text.c_str(), nullptr, 10, 2, 3, false, false, true, false, false, "", "", false, false);
}

void PlaySound(int index)
{
    SfxUI::Play2DSfx(static_cast<SfxUI::UI_SOUND_INDEX>(index), nullptr, 0);
}

CStoreFacade* RechargeStore()
{
    // Null before the game exists, so callers test the result before using it.
    Game* game = Game::getInstance();
    return game ? game->GetStore() : nullptr;
}

bool PaysOnItsOwnScreen()
{
    // This test reads the sale channel, while the list below is compared with the pay channel; the
    // two are separate settings. The result decides whether NetCheckCallback starts a wait.
    if (_app_sale_channel == "android_google")
        return true;
    return std::any_of(std::begin(kOwnScreenPayChannels), std::end(kOwnScreenPayChannels),
                       [](const char* channel) { return _iap_pay_channel == channel; });
}

// The icon drawn over the rectangle, its source part stretched to it.
void DrawIcon(const std::string& path, const eng::core::rect<int>& dest, const eng::video::SColor* colour)
{
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(path.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // An icon that is missing or has no texture yet draws nothing in this call; the next draw asks
    // for it again.
    if (!icon || !icon->texture || !driver)
        return;
    // The driver takes an array of four colours, so the single colour is repeated to tint the
    // whole picture evenly. Without a colour the array is left out of the call altogether.
    eng::video::SColor colours[4];
    if (colour)
        std::fill(std::begin(colours), std::end(colours), *colour);
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, nullptr,
                                       colour ? colours : nullptr, true);
}

} // namespace recharge_buy

using namespace recharge_buy;

void DlgRecharge::BuyGold(void*)
{
    // With nothing selected, or a selection past the end of the product list, no purchase starts.
    // The size is cast to int so that the comparison with the signed selection stays signed.
    if (RechargeStore() && m_selected >= 0 && m_selected < int(m_vecReefgem.size()))
        BuyItem(m_vecReefgem[size_t(m_selected)].pid, 0, "");
}

// Runs the network check's answer with the purchase it was started for.
class RechargeNetCheck : public CallbackFuncBase {
public:
    // The purchase is held by value, because the strings passed to BuyItem may be gone by the time
    // the check answers. The screen is a plain pointer and must still exist when Execute runs.
    RechargeNetCheck(DlgRecharge* screen, DlgRecharge::BuyItemParam param) : m_screen(screen), m_param(std::move(param)) {}
    void Execute(void* result) override { m_screen->NetCheckCallback(result, &m_param); }
    void* GetCallbackClass() override { return m_screen; }

private:
    DlgRecharge* m_screen;
    DlgRecharge::BuyItemParam m_param;
};

void DlgRecharge::BuyItem(const std::string& pid, unsigned long long value, const std::string& text)
{
    // Nothing is bought here. The purchase goes on in NetCheckCallback once the network check has
    // answered.
    UINetCheck::instance()->CheckNetWork(nullptr, new RechargeNetCheck(this, {pid, value, text}), true, false);
}

void DlgRecharge::NetCheckCallback(void* result, BuyItemParam* param)
{
    // A missing result reads as 0, which neither test below accepts, so the purchase is dropped
    // quietly. Code 4 reports a lost connection to the game, and code 3 lets the purchase go on.
    const int code = result ? *static_cast<int*>(result) : 0;
    if (code == 4) {
        if (Game* game = Game::getInstance())
            game->OnLostConnect();
        return;
    }
    if (code != 3 || !param)
        return;
    LOG_N("==== DlgRecharge::NetCheckCallback====_iap_pay_channel===%s===============================================",
          _iap_pay_channel.c_str());
    if (!PaysOnItsOwnScreen()) {
        CGM* cgm = CGM::s_instance.get();
        DlgBase* cover = cgm ? cgm->GetDlg(CGM::DLG_STORE_COVER) : nullptr;
        // The wait starts before the store is called, so that a reply arriving during buy already
        // finds it. CallBackInAppBuy ends it by the same BuyWaitId, so the two calls must keep
        // using one id.
        UIWaitMgr::instance()->StartWait(
            BuyWaitId(), kWaitMS, "", cover ? cover->GetDlgCharacter() : nullptr,
            new CallbackFuncMember<DlgRecharge>(&DlgRecharge::CallbackOnCancel, this),
            new RechargeOver(this, 1),
            new CallbackFuncMember<DlgRecharge>(&DlgRecharge::CallbackOnTerminate, this), true);
    }
    // Set before buy, because the reply clears it. Setting it afterwards would leave the flag on
    // if the store answered within the call.
    m_bBuying = true;
    if (CStoreFacade* store = RechargeStore())
        store->buy(param->pid, &DlgRecharge::CallBackInAppBuy, param->value, param->text);
}

void DlgRecharge::CallbackOnOver(void*, int kind)
{
    // Kind 1 shows text 4098 and other kinds text 4099. The store is then told that its current
    // transaction has timed out, so the purchase is closed on its side as well as on the screen.
    m_bBuying = false;
    ShowMessage(MenuText(kind == 1 ? 4098 : 4099));
    if (CStoreFacade* store = RechargeStore())
        store->SetCurrentTransactionTimeout();
}

void DlgRecharge::CallBackInAppBuy(bool first, InAppPurchaseBuyError error, const PURCHASE_INFO& info,
                                   unsigned long long, const std::string&)
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm)
        return;
    // The callback is static and looks the screen up anew, since the reply may come when there is
    // none. Sounds and messages still go out then; just the wait, the flag and the tiers need the
    // screen.
    DlgRecharge* screen = Screen();
    if (screen) {
        UIWaitMgr::instance()->CancelWait(screen->BuyWaitId());
        // Channels that pay on their own screens start no wait whose cancel would end the purchase.
        screen->m_bBuying = false;
    }
    CStoreFacade* store = RechargeStore();
    if (error == IAP_BUY_FAILED) {
        PlaySound(45);
        std::string description;
        bool network = false;
        int networkCode = 0, lastError = 0;
        if (store) {
            // The error details are read from the store before the message is chosen. Without a
            // store they keep their zero values, and the choice below rests on info.error alone.
            store->getLastErrorDescription(description);
            network = store->isNetworkError();
            networkCode = store->getNetworkErrorCode();
            lastError = store->getLastError();
        }
        // The cases run from the most specific to the most general. An unsaved purchase also
        // counts as a network error here, so it has to be tested before the plain network text. At
        // the end, an info.error of 7 gives text 256 with "7" appended, while 0 gives the sound
        // but no message.
        if (network && store && store->IsPurchaseUnsaved())
            ShowMessage(MenuText(kUnsavedPurchaseText));
        else if (network)
            ShowMessage(FillText(MenuText(24), {networkCode}, 1023));
        else if (lastError == 999)
            ShowMessage(MenuText(21));
        else if (info.error == 20303)
            ShowMessage(MenuText(257));
        else if (info.error != 0)
            ShowMessage(MenuText(256) + std::to_string(info.error));
    } else if (error == IAP_BUY_SUCCEEDED) {
        // The tiers are refreshed before the message is put up, and they are told whether the
        // product was of type 1.
        if (screen)
            screen->RefreshTiersAfterPurchase(info.ptype == 1);
        PlaySound(44);
        const bool reefgem = info.ptype == 1 && screen && screen->IsShow();
        const std::string currency = MenuText(reefgem ? 144 : 143);
        // Text 115 is for a first purchase and 117 for later ones. Both are filled with the amount
        // added and then the currency name, so their placeholders must keep that order.
        ShowMessage(FillText(MenuText(first ? 115 : 117), {info.increment, currency}));
    }
}

int DlgRecharge::DrawnProduct(int id) const
{
    // Ids 1 to 3 are the large pictures and follow the selection; the rest count from the first
    // slot. Id 6 gives product 2, while id 0 gives -4 and ends as -1.
    const int index = id >= 1 && id <= 3 ? m_selected : id - kFirstSlotId;
    // Both limits matter: the list may hold fewer products than there are slots, or more. With
    // nothing selected, a negative m_selected is caught here too.
    if (index < 0 || index > kSlots - 1 || index >= int(m_vecReefgem.size()))
        return -1;
    return index;
}

void DlgRecharge::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The menu bar is asked first because its ids are its own affair. Passed further down, they
    // would be read as slot numbers.
    if (m_menuBar && m_menuBar->isCallbackInThis(id)) {
        m_menuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    // The range is half open, so the last tier cell is kModelCellId + kTierCellIds - 1.
    if (id >= kModelCellId && id < kModelCellId + kTierCellIds) {
        DrawTierCell(id, x, y, w, h, colour);
        return;
    }
    if (id == kFreeCurrencyId) {
        // The picture spills over its clip by a fifth on each side. With x = 50 and w = 100 it
        // runs from 30 to 170, which is 140 wide.
        const eng::core::rect<int> dest(int(x - 0.2f * w), int(y - 0.2f * h), int(x + 1.2f * w), int(y + 1.2f * h));
        DrawIcon("texture/2d/reefgems/reefgemfree.png", dest, nullptr);
        return;
    }
    if (id == kPortraitId) {
        if (CGameSession* session = CGameSession::s_instance.get())
            ShowUserIcon(session->m_client.GetCurUser().m_userId, x, y, w, h, nullptr, false, colour);
        return;
    }
    const int index = DrawnProduct(id);
    if (index < 0)
        return;
    const CSTORE_ITEM& p = m_vecReefgem[size_t(index)];
    eng::core::rect<int> dest(x, y, x + w, y + h);
    // Square, centred on the longer side.
    const int side = std::min(w, h);
    // A clip of 120 by 80 gives a side of 80: the picture starts 20 to the right of x, ends at x +
    // 100 and fills the full height.
    dest = eng::core::rect<int>(x + (w - side) / 2, y + (h - side) / 2, x + (w - side) / 2 + side,
                                y + (h - side) / 2 + side);
    std::string picture = p.image;
    // Id 2 shows a second picture, named after an amount instead of taken from the product's
    // image. A product whose quantity2 is below 1 has none, and the clip stays empty.
    if (id == 2) {
        if (p.quantity2 < 1)
            return;
        kqv::string_t<32> name;
        // With flag 1 the amount also counts thirty times quantity3: 100 and 10 give 100 + 30 * 10
        // = 400, and the picture is chosen for 400.
        GetReefgemPicName(p.flag == 1 ? p.quantity2 + 30 * p.quantity3 : p.quantity2, name);
        picture = name.c_str();
    }
    DrawIcon("texture/2d/reefgems/" + picture, dest, colour);
}

void DlgRecharge::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Clips missing from the art are skipped. The others are also made visible, since a clip has
    // to be shown to be drawn through its callback.
    auto attach = [&](fplayer::character* clip, int id) {
        if (!clip || !callback)
            return;
        AddDisplayCallback(callback, clip, id);
        clip->m_visible = true;
    };
    attach(FindChildCharacter("displaycallback"), kPortraitId);
    attach(FindChildCharacter("bgreefgemshow02.displaycallback01"), 1);
    attach(FindChildCharacter("bgreefgemshow02.displaycallback02"), 2);
    attach(FindChildCharacter("bgreefgemshow01.displaycallback01"), 3);
    for (int i = 0; i < int(m_items.size()); ++i)
        attach(m_items[size_t(i)].picture, kFirstSlotId + i);
    attach(m_freeSlot.picture, kFreeCurrencyId);
    if (callback)
        RegisterTierCallbacks(callback);
    // The menu bar adds its entries to this screen's own callback list, numbered from 30. It is
    // called even with a null callback, unlike the clips above.
    if (m_menuBar)
        m_menuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kMenuBarId);
}

int DlgRecharge::SlotUnder(const fplayer::character* ch) const
{
    // Hidden slots are passed over, so a slot without a product on show cannot be picked. The
    // first match wins, and -1 means that no slot was touched.
    for (int i = 0; i < int(m_items.size()); ++i) {
        const _st_rechargeItem& slot = m_items[size_t(i)];
        if (slot.clip && slot.clip->m_visible && RechargeIsOn(ch, slot.clip))
            return i;
    }
    return -1;
}

bool DlgRecharge::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // While a wait is up, the four input handlers refuse the touch, so a second purchase cannot be
    // started over the first.
    if (UIWaitMgr::instance()->IsWaiting())
        return false;
    if (m_menuBar && m_menuBar->onPressed(path, ch, controller, cursor))
        return true;
    for (fplayer::character* button : {m_btnBack, m_btnIntroduce, m_btnRecharge})
        if (RechargeIsOn(ch, button))
            setAnimFrame(button, 1);
    // A tab's look is not on the tab clip itself but on its btnpage01 child, so the frame is set
    // there.
    for (fplayer::character* tab : m_tabs)
        if (RechargeIsOn(ch, tab))
            setAnimFrame(RoradeVO::Find("btnpage01", tab), 1);
    if (RechargeIsOn(ch, m_freeSlot.clip)) {
        if (m_freeSlot.light)
            m_freeSlot.light->m_visible = true;
        setAnimFrame(m_freeSlot.state, 3);
    }
    TierPanelPressed(ch, controller, cursor);
    return true;
}

bool DlgRecharge::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (UIWaitMgr::instance()->IsWaiting())
        return false;
    if (m_menuBar && m_menuBar->onReleased(path, ch, controller, cursor))
        return true;
    // The buttons and tabs are reset wherever the finger is lifted. One that was pressed and then
    // slid off would otherwise keep its pressed look.
    for (fplayer::character* button : {m_btnBack, m_btnIntroduce, m_btnRecharge})
        setAnimFrame(button, 0);
    for (fplayer::character* tab : m_tabs)
        setAnimFrame(RoradeVO::Find("btnpage01", tab), 0);
    if (m_freeSlot.light)
        m_freeSlot.light->m_visible = false;
    setAnimFrame(m_freeSlot.state, 0);
    TierPanelReleased(ch);
    return true;
}

bool DlgRecharge::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (UIWaitMgr::instance()->IsWaiting())
        return false;
    // A drag counts as a press at the new place, so a button the finger slides onto lights up.
    // Those it has left stay lit until the release.
    return onPressed(path, ch, controller, cursor);
}

bool DlgRecharge::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (UIWaitMgr::instance()->IsWaiting())
        return false;
    LGM* lgm = LGM::s_instance.get();
    if (RechargeIsOn(ch, m_btnRecharge) || RechargeIsOn(ch, m_freeSlot.clip)) {
        Show(false);
        if (DlgBase* guide = lgm ? lgm->GetDlg(LGM::DLG_REEFGEM_GUIDE) : nullptr) {
            // If the guide opened this screen, the link back to it is dropped. Pointing each at
            // the other would send the back button round between the two for ever.
            if (m_pLastDlg == guide)
                m_pLastDlg = nullptr;
            else
                guide->SetLastDlg(this);
            guide->Show(true);
        }
        return true;
    }
    if (RechargeIsOn(ch, m_btnBack)) {
        BackToLastDlg();
        return true;
    }
    if (RechargeIsOn(ch, m_btnSure)) {
        BuyGold();
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(100);
        return true;
    }
    if (RechargeIsOn(ch, m_btnIntroduce)) {
        CGM* cgm = CGM::s_instance.get();
        if (DlgBase* ladder = cgm ? cgm->GetDlg(CGM::DLG_FIRST_CONSUME) : nullptr) {
            // This screen is not hidden first, as it is for the guide; the opened dialog just gets
            // it as the place to go back to.
            ladder->SetLastDlg(this);
            ladder->Show(true);
        }
        return true;
    }
    // The return value of TierPanelClicked says whether the click ends here; handled is what the
    // caller is then told, true unless the panel changes it.
    bool handled = true;
    if (TierPanelClicked(ch, controller, cursor, handled))
        return handled;
    const int slot = SlotUnder(ch);
    if (slot >= 0) {
        // The slot must be selected first, because BuyGold reads m_selected. In the other order
        // the click would buy the product chosen before.
        SetSelectedItem(slot);
        BuyGold();
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(100);
        return true;
    }
    // The menu bar comes last for clicks, though it comes first for presses and releases. Its
    // answer is not used: a click that gets this far is reported as handled.
    if (m_menuBar)
        m_menuBar->onClicked(path, ch, controller, cursor, this);
    return true;
}

void DlgRecharge::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // Uses the same hit tests as onClicked, so the free slot and the visible product slots share
    // one sound and other clips keep the common one.
    if (RechargeIsOn(ch, m_freeSlot.clip) || SlotUnder(ch) >= 0)
        PlayClickNormalSound(ch);
    else
        DlgBase::PlayClickSfx(ch, controller, cursor);
}
