#pragma once
// Steps of the runs through the item shop: from the login to the shop with its first tab's goods
// received, on to a goods tapped, its buy-options popup, the purchase confirmation, the gift form
// and the bag's entries.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace testkit {

// The frames a screen is given to settle after each step.
constexpr uint64_t kShopSettleFrames = 15;

// Notes in `since` the first frame on which `ready` holds; true once the screen has had its
// settling frames since then.
inline bool ShopSettled(uint64_t& since, bool ready, uint64_t frame)
{
    if (!since && ready)
        since = frame;
    return since && frame >= since + kShopSettleFrames;
}

// The tap button of the shop's cell `index` (two cells a row), a goods or a bag entry.
inline std::string ShopCell(int index)
{
    return "LGM.moduleshop.bgshopgroup.bgshopitem0" + std::to_string(index / 2 + 1) + ".bgshop0" +
           std::to_string(index % 2 + 1) + ".btnshop";
}

// The player's gold as the session holds it.
inline uint32_t ShopGold()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_currency2 : 0;
}

// A field of the buy-options popup's price row `row` (from 1), e.g. "txtprice".
inline std::string BuyListRow(int row, const char* field)
{
    return "LGM.modelshopbuy.list0" + std::to_string(row) + "." + field;
}

inline DlgShopBuyList* BuyListPopup()
{
    return LobbyDlg<DlgShopBuyList>(LGM::DLG_BUY_LIST);
}

// The quick login, the home screen, then the shop opened from it; the shop once its first tab's
// `goodsCount` goods are there and settled, else null.
struct ShopOpened {
    size_t goodsCount = 2;
    ClipTap quick;
    uint64_t homeFrame = 0, shopFrame = 0, pagedFrame = 0;
    bool asked = false;

    DlgChestShop* Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, OfferedQuickLogin());
        auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!ShopSettled(homeFrame, home && home->IsShow(), now.number))
            return nullptr;
        if (!asked) {
            g_bToShopMenuDirectly = true;
            asked = true;
        }
        auto* shop = LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!shop || !shop->IsShow())
            return nullptr;
        if (!shopFrame)
            shopFrame = now.number;
        return ShopSettled(pagedFrame, shop->m_goodsCache[1].size() == goodsCount, now.number) ? shop : nullptr;
    }
};

// On from the opened shop: the first goods tapped, the shop once it is tried on and the list redrawn.
struct ShopWithGoods {
    ShopOpened opened;
    ClipTap goods;
    uint64_t tappedFrame = 0;

    DlgChestShop* Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* chest = opened.Step(now);
        if (!chest || !goods.Step(now.number, LobbyClip(ShopCell(0))))
            return nullptr;
        // The tap reaches the shop a frame after its release, however many frames that took.
        const bool triedOn = chest->m_selectedCell == 0 && chest->m_triedOnStore != nullptr;
        return ShopSettled(tappedFrame, triedOn, now.number) ? chest : nullptr;
    }
};

// On from the tapped goods: the shop's buy button, then the buy-options popup once it shows and
// has settled, else null.
struct BuyListOpened {
    ShopWithGoods shop;
    ClipTap buy;
    uint64_t listFrame = 0;

    DlgShopBuyList* Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* chest = shop.Step(now);
        DlgShopBuyList* popup = BuyListPopup();
        if (!chest || !popup || !buy.Step(now.number, LobbyClip("LGM.moduleshop.modelshow.btn01")))
            return nullptr;
        return ShopSettled(listFrame, popup->IsShow(), now.number) ? popup : nullptr;
    }
};

// On the shop's face: the bag button, then the bag's entry `index` once the bag lists it and takes
// touches (a negative index: not listed yet), then that entry tapped; true once the shop has
// selected it and settled.
struct BagEntryChosen {
    ClipTap bagButton, entry;
    uint64_t bagFrame = 0, selectedFrame = 0;
    // The chosen entry's cell, once the bag listed it.
    std::string cell;

    bool Step(EndToEndRun::Frame& now, DlgChestShop& shop, int index)
    {
        if (!bagButton.Step(now.number, LobbyClip("LGM.moduleshop.btnshopchest")))
            return false;
        if (!bagFrame && !shop.m_isShopFace && !shop.InputBlocked() && index >= 0 && shop.BagEntry(index))
            cell = ShopCell(index);
        if (!ShopSettled(bagFrame, !cell.empty(), now.number) || !entry.Step(now.number, LobbyClip(cell)))
            return false;
        return ShopSettled(selectedFrame, shop.m_selectedBagItem != nullptr, now.number);
    }
};

// On from a selected goods or bag item: the give button (its frame noted when first shown: 0 is lit,
// a friend may receive it), the gift form once shown, then the first friend of its receiver panel;
// true once the popup holds that receiver and settled. Send() then taps the form's send button.
struct GiftFormChosen {
    ClipTap give, receiver, send;
    int giveFrame = -1;
    uint64_t formFrame = 0, chosenFrame = 0;

    bool Step(EndToEndRun::Frame& now)
    {
        fplayer::character* giveButton = LobbyClip("LGM.moduleshop.modelshow.btn02");
        if (giveFrame < 0 && giveButton && giveButton->m_visible)
            giveFrame = giveButton->get_current_frame();
        if (!give.Step(now.number, giveButton))
            return false;
        fplayer::character* form = LobbyClip("LGM.modelshopbuy.bgsendgroup");
        if (!ShopSettled(formFrame, form && form->m_visible, now.number))
            return false;
        if (!receiver.Step(now.number, LobbyClip("LGM.modelshopbuy.bgHallfriend.listfriend.bg01.bgItem")))
            return false;
        DlgShopBuyList* popup = BuyListPopup();
        return ShopSettled(chosenFrame, popup && !popup->m_receiver.empty(), now.number);
    }
    void Send(EndToEndRun::Frame& now) { send.Step(now.number, LobbyClip("LGM.modelshopbuy.bgsendgroup.btneditor")); }
    // The form has sent and closed.
    bool Sent() const
    {
        DlgShopBuyList* popup = BuyListPopup();
        return send.released && popup && !popup->IsShow();
    }
};

// The shop's purchase confirmation once the message box asks it: the question noted, its yes
// tapped once settled; true once the success panel shows, the gold has fallen to `goldAfter` and
// the shop is idle again with no item request pending. `state` says where the shop stands.
struct PurchaseConfirmed {
    ClipTap yes;
    uint64_t askedFrame = 0;
    std::string question, state;

    bool Step(EndToEndRun::Frame& now, uint32_t goldAfter)
    {
        auto* box = OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        fplayer::character* confirm =
            box && box->IsShow() && !box->GetQueue().empty() ? box->FindChildCharacter("btnYes") : nullptr;
        if (!askedFrame && confirm)
            question = box->GetQueue().back().text;
        if (!ShopSettled(askedFrame, confirm != nullptr, now.number) || !yes.Step(now.number, confirm))
            return false;
        auto* shop = LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!shop)
            return false;
        const bool panel = shop->m_purchaseSuccess && shop->m_purchaseSuccess->IsShow();
        state = "panel " + std::to_string(panel) + " gold " + std::to_string(ShopGold()) + " state " +
                std::to_string(shop->m_buyState) + " pending " + std::to_string(shop->m_itemRequestPending);
        return panel && ShopGold() == goldAfter && shop->m_buyState == DlgChestShop::kBuyIdle &&
               !shop->m_itemRequestPending;
    }
};

} // namespace testkit
