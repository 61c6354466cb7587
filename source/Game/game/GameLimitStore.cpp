// The mode-choice screen's limited offers, and the fish gallery's requests with their waits.
#include "Game/game/Game.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "Game/strings/TextFiller.h"
#include "Game/strings/MenuText.h"

namespace {

// Checks what an offer or gallery request needs before sending it through the session. Buying
// takes two steps: BuyLimitStore stores the chosen index, money type and price, then
// CallbackBuyLimitStore reads them back once the player answers the message. The exchange and
// gallery requests each start a wait under their own key after sending.
constexpr size_t kLimitTextBytes = 512;

void ServerWait(int key)
{
    ui::Lobby().StartWaitIfManaged(key, false);
}

} // namespace

void Game::BuyLimitStore(uint32_t storeId, const char* soldOutText)
{
    int found = -1;
    for (size_t i = 0; i < m_vecLimitStore.size() && found < 0; ++i)
        if (uint32_t(m_vecLimitStore[i].storeId) == storeId)
            found = int(i);
    // Kept even when no overlay is up and the call ends just below; an unknown store id leaves the
    // earlier choice in place.
    if (found >= 0)
        m_limitStoreIndex = found;
    if (!ui::Lobby().HasOverlay() || found < 0)
        return;
    st_limit_store& entry = m_vecLimitStore[size_t(found)];
    const bool privileged = IsPrivilegedUser();
    // Privileged users have their own daily limit. Reaching it is enough to stop: with a limit of
    // 3 and 3 bought, only the notice appears.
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
    // Below the required level, the surcharge replaces the discounted price and is worked out from
    // the full one: 1000 at 150 percent gives 1500. The product is taken in 64 bits because it can
    // pass the 32-bit range before the division. With no user the level is 0.
    if (!privileged && level < StoreRequiredLevel(store))
        price = int(int64_t(StorePrice(store)) * LevelSurchargePercent(StoreRequiredLevel(store) - level) / 100);
    // Stored before the message is shown because the callback checks the player's money against
    // this figure.
    entry.price = price;
    const std::string text = FillText(MenuText(1948),
                                      {limit - entry.boughtToday, GetMoneyTextOrAvatarName(textType, price).c_str()},
                                      kLimitTextBytes);
    ui::Common().ShowMessageWithCallback(30, text, new CallbackFuncMember<Game>(&Game::CallbackBuyLimitStore, this));
}

void Game::CallbackBuyLimitStore(void* button)
{
    if (!button || *static_cast<int*>(button) != 10)
        return;
    // The list may have changed while the message was open, so the stored index is checked again.
    if (m_limitStoreIndex < 0 || size_t(m_limitStoreIndex) >= m_vecLimitStore.size())
        return;
    const st_limit_store& entry = m_vecLimitStore[size_t(m_limitStoreIndex)];
    CGameSession* session = CGameSession::s_instance.get();
    // The price serves only the money check here; the request carries the store id and the
    // discount.
    if (session && IsMoneyEnough(entry.moneyType, entry.price, true, ui::Game().ModeChoiceScreen(), nullptr))
        session->SendBuyAccountItem(session->m_client.GetCurUser().m_userId, uint32_t(entry.storeId), 0,
                                    unsigned(StoreDiscount(entry.store)), 0);
}

void Game::CallbackGalExchange(void* button)
{
    const uint32_t skill = ui::World().ChosenExchangeSkill();
    CGameSession* session = CGameSession::s_instance.get();
    // Nothing is sent unless button value 10 was pressed and a skill is chosen, as skill 0 means
    // none.
    if (!button || *static_cast<int*>(button) != 10 || skill == 0 || !session)
        return;
    session->SendUseProductSkill(skill);
    ServerWait(166);
    ui::World().ExchangeSkillSent();
}

void Game::SendGetExchangeSkillInfo()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!ui::World().ExchangeListWanted() || !session)
        return;
    session->SendGetExchangeList();
    ServerWait(241);
}

void Game::SendGetGalleryInfo()
{
    GalleryManager* gallery = GalleryManager::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    // Asks only while the gallery manager says it still needs the data, so a needless call starts
    // no wait.
    if (!gallery || !gallery->GetNeedGetGallery() || !session)
        return;
    session->SendGetGallery(true);
    ServerWait(117);
}
