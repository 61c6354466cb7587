#pragma once
// Steps of the runs through the item shop: from the login to the shop with its first tab's goods
// received, and on to a goods tapped.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuLGM.h"

#include <cstddef>
#include <cstdint>

namespace testkit {

// The frames a screen is given to settle after each step.
constexpr uint64_t kShopSettleFrames = 15;

// The quick login, the home screen, then the shop opened from it; the shop once its first tab's
// `goodsCount` goods are there and settled, else null.
struct ShopOpened {
    size_t goodsCount = 2;
    ClipTap quick;
    uint64_t homeFrame = 0, pagedFrame = 0;
    bool asked = false;

    DlgChestShop* Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, OfferedQuickLogin());
        auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kShopSettleFrames)
            return nullptr;
        if (!asked) {
            g_bToShopMenuDirectly = true;
            asked = true;
        }
        auto* shop = LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!shop || !shop->IsShow())
            return nullptr;
        if (!pagedFrame && shop->m_goodsCache[1].size() == goodsCount)
            pagedFrame = now.number;
        return pagedFrame && now.number >= pagedFrame + kShopSettleFrames ? shop : nullptr;
    }
};

// On from the opened shop: the first goods tapped, the shop once it is tried on and the list redrawn.
struct ShopWithGoods {
    ShopOpened opened;
    ClipTap goods;
    uint64_t tappedFrame = 0;

    DlgChestShop* Step(EndToEndRun::Frame& now)
    {
        if (!opened.Step(now))
            return nullptr;
        if (!goods.Step(now.number, LobbyClip("LGM.moduleshop.bgshopgroup.bgshopitem01.bgshop01.btnshop")))
            return nullptr;
        if (!tappedFrame)
            tappedFrame = now.number;
        return now.number >= tappedFrame + kShopSettleFrames ? LobbyDlg<DlgChestShop>(LGM::DLG_SHOP) : nullptr;
    }
};

} // namespace testkit
