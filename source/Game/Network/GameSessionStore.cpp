// Requests of the lobby's pre-match checks: the power goods, purchases, the special item taken
// into a match, challenge times and the achievements of levels and modes.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "Game/strings/MenuText.h"

#include <algorithm>

namespace {
}

Store* CGameSession::GetStoreInMap(int id)
{
    const auto it = m_stores.find(id);
    return it == m_stores.end() ? nullptr : &it->second;
}

void CGameSession::HandleGetSpecificStore(INetPacket& p)
{
    int32_t id = 0;
    p >> id;
    if (id == 0) {
        ui::Account().LotteryPickReset();
        return;
    }
    Store store;
    store.Load(p);
    AddNewStoreInMap(id, store);
    ui::Account().StoreArrived(id, store);
}

// A page of one shop tab. The shop keeps what it shows; the map gets only what it hands back.
void CGameSession::HandleGetStoreGoods(INetPacket& p)
{
    sessionui::EndWait(84);
    int32_t dropped = 0, tab = 0, total = 0, count = 0;
    p >> dropped >> tab >> total >> count;
    std::vector<Store> goods;
    // A store takes at least its presence flag: the bytes left bound the count.
    const int32_t fits = int32_t(std::min<uint32_t>(p.Remaining() / 4, uint32_t(std::max(count, 0))));
    if (fits < count)
        LOG_W("CGameSession::HandleGetStoreGoods: %d stores announced, room for %d", count, fits);
    for (int32_t i = 0; i < fits && p.Remaining() >= 4; ++i) {
        goods.emplace_back();
        goods.back().Load(p);
    }
    if (tab == 3)
        if (Game* game = Game::getInstance())
            game->m_bShopTab3HasGoods = total != 0;
    sessionui::EndWait(85);
    ui::Account().ShopGoodsArrived(tab, goods, total);
}

void CGameSession::SendGetStoreGoods(int tab, int first, int last, int filter)
{
    Send(84, int32_t(tab), int32_t(first), int32_t(last), int32_t(filter));
}

// The result of an item given to another player, as a notice on the overlay's top tip.
void CGameSession::HandleAccountSendItem(INetPacket& p)
{
    if (p.Remaining() < 1) {
        LOG_E("CGameSession::HandleAccountSendItem: the packet holds no result");
        return;
    }
    uint8_t success = 0;
    p >> success;
    // On success the receiver and the item follow; the notice names neither.
    ui::Common().ShowTopTip(MenuText(success ? 1158 : 1159), ui::kTipNotice);
}

void CGameSession::SendGetSpecificStore(unsigned storeId)
{
    Send(127, uint32_t(storeId));
}

void CGameSession::SendBuyAccountItem(const _UserId& buyer, unsigned storeId, int option, unsigned discount,
                                      unsigned extra)
{
    ui::Account().ShowPurchaseWait();
    Send(88, buyer, uint32_t(storeId), int32_t(option), uint32_t(discount), uint32_t(extra));
}

void CGameSession::SendSelectAccountItems(const _UserId& user, unsigned protoId)
{
    Send(143, user, uint32_t(protoId));
}

void CGameSession::SendBuyGameModeChallengeTimes(unsigned modeId)
{
    Send(243, uint32_t(modeId));
}

void CGameSession::SendGetGameLevelAchievements(int storyType)
{
    Send(191, int32_t(storyType));
}

void CGameSession::SendGetModeSpecificAchievements(int mode)
{
    Send(132, int32_t(mode));
}
