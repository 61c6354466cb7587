// The mode-choice screen's limited offers, and the fish gallery's requests with their waits.
#include "Game/game/Game.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/TextFiller.h"
#include "Game/strings/MenuText.h"

namespace {

constexpr size_t kLimitTextBytes = 512;

void ServerWait(int key)
{
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(key, false);
}

} // namespace

void Game::BuyLimitStore(uint32_t storeId, const char* soldOutText)
{
    int found = -1;
    for (size_t i = 0; i < m_vecLimitStore.size() && found < 0; ++i)
        if (uint32_t(m_vecLimitStore[i].storeId) == storeId)
            found = int(i);
    if (found >= 0)
        m_limitStoreIndex = found;
    if (!CGM::s_instance || found < 0)
        return;
    st_limit_store& entry = m_vecLimitStore[size_t(found)];
    const bool privileged = IsPrivilegedUser();
    const int32_t limit = privileged ? entry.perDayVip : entry.perDay;
    if (limit <= entry.boughtToday) {
        sessionui::ShowNotice(soldOutText ? soldOutText : "");
        return;
    }
    const Store& store = entry.store;
    entry.moneyType = StoreCostsPremium(store) ? 1 : 0;
    const int textType = StoreCostsPremium(store) ? 3 : 2;
    const GameRoomUser* user = GetCurUser();
    const uint32_t level = user ? uint32_t(user->m_level) : 0;
    int price = GetPrice(StorePrice(store), StoreDiscount(store));
    if (!privileged && level < StoreRequiredLevel(store))
        price = int(int64_t(StorePrice(store)) * LevelSurchargePercent(StoreRequiredLevel(store) - level) / 100);
    entry.price = price;
    const std::string text = FillText(MenuText(1948),
                                      {limit - entry.boughtToday, GetMoneyTextOrAvatarName(textType, price).c_str()},
                                      kLimitTextBytes);
    sessionui::ShowOffer(text, new CallbackFuncMember<Game>(&Game::CallbackBuyLimitStore, this));
}

void Game::CallbackBuyLimitStore(void* button)
{
    if (!button || *static_cast<int*>(button) != 10)
        return;
    if (m_limitStoreIndex < 0 || size_t(m_limitStoreIndex) >= m_vecLimitStore.size())
        return;
    const st_limit_store& entry = m_vecLimitStore[size_t(m_limitStoreIndex)];
    CGameSession* session = CGameSession::s_instance.get();
    DlgBase* modeChoice = sessionui::LobbyDlg<DlgBase>(LGM::DLG_NEW_GAME_MODE);
    if (session && IsMoneyEnough(entry.moneyType, entry.price, true, modeChoice, nullptr))
        session->SendBuyAccountItem(session->m_client.GetCurUser().m_userId, uint32_t(entry.storeId), 0,
                                    unsigned(StoreDiscount(entry.store)), 0);
}

void Game::CallbackGalExchange(void* button)
{
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!button || *static_cast<int*>(button) != 10 || !exchange || exchange->m_curSkillId == 0 || !session)
        return;
    session->SendUseProductSkill(exchange->m_curSkillId);
    ServerWait(166);
    exchange->m_needRefresh = true;
    exchange->m_curSkillId = uint32_t(-1);
}

void Game::SendGetExchangeSkillInfo()
{
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!exchange || exchange->m_listReceived || !session)
        return;
    session->SendGetExchangeList();
    ServerWait(241);
}

void Game::SendGetGalleryInfo()
{
    GalleryManager* gallery = GalleryManager::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!gallery || !gallery->GetNeedGetGallery() || !session)
        return;
    session->SendGetGallery(true);
    ServerWait(117);
}
