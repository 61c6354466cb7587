// The bag side of the shop: equipping and taking off owned items on the viewed fish through the
// game server, with the wait that frees the shop when an answer is lost.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>

namespace {

// The answer a request's wait ends on: the fish's new look for an equip.
constexpr int kChestShopBagEquipWait = 92;
constexpr uint64_t kChestShopBagWaitMs = 30000;
constexpr int kChestShopBagEquipping = 1;

uint32_t ChestShopBagFishId(uint64_t guid)
{
    return uint32_t(guid & 0xFFFFFFFFu);
}

} // namespace

void DlgChestShop::StartItemRequestWait(int code)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!waits)
        return;
    waits->StartWait(code, kChestShopBagWaitMs, "", nullptr, nullptr,
                     new CallbackFuncMember<DlgChestShop>(&DlgChestShop::OnItemRequestOverTime, this), nullptr, true);
    m_itemRequestWaits.push_back(code);
}

void DlgChestShop::EndItemRequestWait(int code)
{
    const auto at = std::find(m_itemRequestWaits.begin(), m_itemRequestWaits.end(), code);
    if (at == m_itemRequestWaits.end())
        return;
    m_itemRequestWaits.erase(at);
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(code);
}

void DlgChestShop::OnItemRequestOverTime(void*)
{
    LOG_W("DlgChestShop: an item request was not answered; the shop takes touches again");
    m_itemRequestWaits.clear();
    m_itemRequestPending = false;
    if (m_buyState == kChestShopBagEquipping)
        m_buyState = kBuyIdle;
}

void DlgChestShop::EquipAvatarAfterBuy(Item* item, bool equip, bool fromPurchase)
{
    if (fromPurchase)
        m_buyState = kChestShopBagEquipping;
    RequestEquipEquipment(item, equip);
}

void DlgChestShop::RequestEquipEquipment(Item* item, bool equip)
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (item && game && game->GetCurUser() && session) {
        m_itemRequestPending = true;
        StartItemRequestWait(kChestShopBagEquipWait);
        session->SendEquipAccountItems(game->GetCurUser()->m_userId, ChestShopBagFishId(m_viewFishGuid), item, equip);
    } else if (m_buyState == kChestShopBagEquipping) {
        // Nothing was sent: nothing will answer.
        m_buyState = kBuyIdle;
    }
    m_pendingItem = nullptr;
    m_equipAfterUnload = false;
}

void DlgChestShop::SetItemEquipFailed(bool failed)
{
    if (!failed)
        return;
    EndItemRequestWait(kChestShopBagEquipWait);
    m_buyState = kBuyIdle;
    m_itemRequestPending = false;
}

void DlgChestShop::FinishEquip(unsigned long long guid)
{
    EndItemRequestWait(kChestShopBagEquipWait);
    m_itemRequestPending = false;
    Aquarium* tank = Aquarium::s_instance.get();
    if (!m_pendingItem && !m_equipAfterUnload && tank && tank->GetFishIndexByObjGuid(guid, false) >= 0 &&
        guid == m_viewFishGuid)
        RefreshViewFishModel(guid);
    if (m_buyState == kChestShopBagEquipping)
        m_buyState = kBuyIdle;
    // Tried-on goods stay on the preview, except what the fish now wears.
    Game* game = Game::getInstance();
    auto* player = dynamic_cast<Player*>(ViewUnit());
    if (game && game->GetCurUser() && player) {
        for (const GameRoomUserItem* entry : game->GetCurUser()->m_items)
            if (entry && entry->m_item && uint32_t(entry->m_count) == ChestShopBagFishId(m_viewFishGuid))
                m_triedOnProtos.erase(
                    std::remove(m_triedOnProtos.begin(), m_triedOnProtos.end(), uint32_t(entry->m_item->m_protoId)),
                    m_triedOnProtos.end());
        if (m_viewModel)
            for (uint32_t proto : m_triedOnProtos)
                player->EquipAvatar(proto, m_viewModel.get(), true);
    }
}
