// Power, challenge times and the currency check: whether the player may start a match or buy
// something, the offers shown when not, and the purchases sent on confirmation.
#include "Game/game/Game.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/NumberText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <string>

// The screen that raised the last shortage or challenge-times offer. IsMoneyEnough and
// TipChalngTimesNotEnough set it, and CallbackBuyChalngTime hands it on when the player confirms,
// so it must still be the right screen at that moment.
DlgBase* g_pCallbackBaseDlg = nullptr;
int g_power_store_id = 1073;
int g_gold_store_id = 266;
int g_key_store_id = 1065;

namespace {

// Aura slot whose item makes a user privileged.
constexpr int kPrivilegeAuraSlot = 5;
constexpr size_t kOfferTextBytes = 512;
constexpr size_t kChallengeTextBytes = 256;

// The level's entry in the level manager's power costs (key story type x 1000 + level number).
const _st_gamemode_cost_power* LevelPowerCost(GameLevelMgr& levels, const GameLevelRecord& level)
{
    // The key packs two numbers into one: story type 2 with level 15 is looked up as 2015. Two
    // levels stay distinct only while level numbers are below 1000.
    const auto& costs = levels.GetLevelPowerCosts();
    const auto it = costs.find(level.StoryType() * 1000 + level.SequenceIdx());
    return it == costs.end() ? nullptr : &it->second;
}

} // namespace

// The discount is the percentage still paid, not the part taken off: 200 at 80 costs 160. The
// result is at least 1, so even a price of 0 is charged as 1.
int GetPrice(int price, int discount)
{
    // Adding 0.4 before the cut to int rounds a half down: 99 at 50 gives 49.9 and so 49, while 89
    // at 30 gives 27.1 and so 27.
    const float discounted = float(price) * float(discount) / 100.0f + 0.4f;
    return std::max(1, int(discounted));
}

// Percentage of the list price paid by a user who is d levels below the store's required level.
// The bands join without a drop: 5 levels give 180, 6 give 192, 10 give 240, 11 give 250, 20 give
// 340 and 21 give 345.
int LevelSurchargePercent(uint32_t d)
{
    if (d == 0)
        return 100;
    if (d <= 5)
        return 100 + 16 * int(d);
    if (d <= 10)
        return 120 + 12 * int(d);
    if (d <= 20)
        return 140 + 10 * int(d);
    // The cap keeps the product inside an int: 5 times 2^24 is about 84 million, whereas an
    // unbounded d could overflow.
    return 240 + 5 * int(std::min<uint32_t>(d, 1u << 24));
}

int StoreNameId(const Store& store) { return store.nameId; }
std::string StoreName(const Store& store)
{
    std::string name;
    CDbStringMgr<String_Store>::GetUtf8String(StoreNameId(store), name, MULTILANG(CStringManager::m_nLanguage), false);
    return name;
}
int StoreGoodsAmount(const Store& store) { return store.goodsAmount[0]; }
int StoreDiscount(const Store& store) { return int(store.pricePercent); }
uint32_t StoreRequiredLevel(const Store& store) { return store.level; }
// Decides the purse: GetPowerGoods turns it into money type 3 or 2, and CallbackBuyPower turns
// that into balance type 1 or 0 for MoneyBalance.
bool StoreCostsPremium(const Store& store) { return store.moneyType1 != 0; }
int StorePrice(const Store& store) { return int(store.price1); }

// The type numbers run against the field names: 0 reads m_currency2 and 1 reads m_currency1. With
// no session or no user the balance reads as 0, so a positive amount then counts as not
// affordable.
int MoneyBalance(int type)
{
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    switch (type) {
    case 0: return session ? int(session->m_client.GetCurUser().m_currency2) : 0;
    case 1: return session ? int(session->m_client.GetCurUser().m_currency1) : 0;
    case 2: return game && game->GetCurUser() ? game->GetCurUser()->m_keys : 0;
    default: return 0;
    }
}

// Takes over the callback in both outcomes: it is deleted when the money suffices and handed to
// the shortage screen when it does not, so the caller must not use it afterwards.
bool IsMoneyEnough(int type, int amount, bool offer, DlgBase* from, CallbackFuncBase* callback)
{
    // A type outside 0 to 2 passes as affordable. Without that test MoneyBalance would report 0
    // for it and each positive amount would raise a shortage.
    if ((type < 0 || type > 2) || MoneyBalance(type) >= amount) {
        delete callback;
        return true;
    }
    g_pCallbackBaseDlg = from;
    ui::World().ShowMoneyShortage(type, offer, callback);
    return false;
}

// Refuses only when a cost is known, applies and exceeds the current power. A mode without an
// entry is free, unlike a level without an entry, which CheckHasEnoughPower refuses.
bool _st_user_power::IsPowerEnough(int modeId)
{
    if (!costsPower || !checkEnabled)
        return true;
    lastMode = modeId;
    const auto it = modeCosts.find(modeId);
    if (it == modeCosts.end() || !it->second.costs)
        return true;
    return curPower >= uint32_t(it->second.cost);
}

bool Game::IsPrivilegedUser() const
{
    return m_auraOwned[kPrivilegeAuraSlot];
}

// A level, given or current, is judged by its own cost and the mode's cost is not looked at. The
// offer flag works only on the mode path, so a caller that wants an offer for a level has to call
// GetPowerGoods itself, as AcceptUserInvite does.
bool Game::CheckHasEnoughPower(int modeId, bool offer, GameLevelRecord* level)
{
    if (g_bObserverMode)
        return true;
    if (!level && m_pGameLevelMgr)
        level = m_pGameLevelMgr->GetCurGameLevel();
    if (level) {
        const _st_gamemode_cost_power* cost = m_pGameLevelMgr ? LevelPowerCost(*m_pGameLevelMgr, *level) : nullptr;
        // A level that has no cost entry cannot be started, and neither can one when there is no
        // level manager to ask.
        if (!cost)
            return false;
        return !cost->costs || int64_t(m_userPower.curPower) >= int64_t(cost->cost);
    }
    const bool enough = m_userPower.IsPowerEnough(modeId);
    if (!enough && offer)
        GetPowerGoods(false);
    return enough;
}

// Shows the power offer if the session already holds the store's record. Otherwise it asks for the
// record and returns without showing anything, so the offer appears on a later call, once the
// record is there.
void Game::GetPowerGoods(bool shortage)
{
    CGameSession* session = CGameSession::s_instance.get();
    Store* store = session ? session->GetStoreInMap(g_power_store_id) : nullptr;
    if (!store) {
        // The last offer was for a different store, so the request flag belongs to that one.
        // Without this reset the new store would not be asked for.
        if (m_powerStoreId != 0 && m_powerStoreId != g_power_store_id) {
            m_powerStoreId = 0;
            m_bPowerStoreRequested = false;
        }
        // The flag keeps repeated calls from sending the same request again while the answer is
        // outstanding.
        if (!m_bPowerStoreRequested && session) {
            m_bPowerStoreRequested = true;
            session->SendGetSpecificStore(unsigned(g_power_store_id));
        }
        return;
    }
    m_powerStoreId = int(store->id);
    m_powerMoneyType = StoreCostsPremium(*store) ? 3 : 2;
    int price = GetPrice(StorePrice(*store), StoreDiscount(*store));
    const GameRoomUser* user = GetCurUser();
    const uint32_t userLevel = user ? uint32_t(user->m_level) : 0;
    // The surcharge replaces the discount instead of adding to it, as it starts from the list
    // price: price 100, required level 10 and user level 7 give 3 missing levels, 148 percent and
    // so 148. The comparison before it keeps the unsigned subtraction from wrapping, and the
    // 64-bit product avoids overflow for large prices.
    if (!IsPrivilegedUser() && userLevel < StoreRequiredLevel(*store))
        price = int(int64_t(StorePrice(*store)) * LevelSurchargePercent(StoreRequiredLevel(*store) - userLevel) / 100);
    // Kept so that CallbackBuyPower tests the player's money against the same amount that the
    // offer displayed.
    m_powerPrice = price;
    const std::string priceText =
        FillText(MenuText(StoreCostsPremium(*store) ? 873 : 874), {price}, kOfferTextBytes);
    const std::string name = StoreName(*store);
    if (!ui::World().HasMessageBox())
        return;
    const std::string offer =
        FillText(MenuText(875), {priceText, name, StoreGoodsAmount(*store)}, kOfferTextBytes);
    const std::string text = shortage ? FillText("%s%s", {MenuText(876), offer}, kOfferTextBytes) : offer;
    ui::Common().ShowMessageWithCallback(30, text, new CallbackFuncMember<Game>(&Game::CallbackBuyPower, this));
}

// The button argument points to an int code, and only 10 counts as confirmation. Price and money
// type come from the fields that GetPowerGoods filled when it built the offer.
void Game::CallbackBuyPower(void* button)
{
    if (!button || *static_cast<int*>(button) != 10)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    // Looked up again because the session or its store map may have changed while the message was
    // open. A store that was found also proves that the session is not null, which the send below
    // relies on.
    Store* store = session ? session->GetStoreInMap(m_powerStoreId) : nullptr;
    if (!store)
        return;
    const int type = m_powerMoneyType == 3 ? 1 : 0;
    // When the money is short, IsMoneyEnough has already put up the shortage screen and nothing is
    // sent. The request carries the store id and the percentage, not the price computed here.
    if (IsMoneyEnough(type, m_powerPrice, true, ui::Game().ModeChoiceScreen(), nullptr))
        session->SendBuyAccountItem(session->m_client.GetCurUser().m_userId, store->id, 0,
                                    unsigned(StoreDiscount(*store)), 0);
}

// Levels are not limited by challenge times, and a mode without an entry is unlimited. With a
// limit of 3 the third start still passes (used is 2) and the fourth does not.
bool Game::CheckHasChalngTimes(int modeId, GameLevelRecord* level) const
{
    if (level)
        return true;
    const auto it = m_mapChalngTimes.find(unsigned(modeId));
    return it == m_mapChalngTimes.end() || it->second.used < it->second.limit;
}

// Explains that the mode's tries are used up and, where more can be bought, offers one. The price
// and mode are stored first because CallbackBuyChalngTime reads them when the player answers.
void Game::TipChalngTimesNotEnough(int modeId, DlgBase* from)
{
    const auto it = m_mapChalngTimes.find(unsigned(modeId));
    if (it == m_mapChalngTimes.end())
        return;
    const st_challenge_times& times = it->second;
    m_chalngPrice = IsPrivilegedUser() ? times.priceSpecial : times.priceNormal;
    m_chalngMode = unsigned(modeId);
    g_pCallbackBaseDlg = from;
    CGameSession* session = CGameSession::s_instance.get();
    const GameRoomUser* user = GetCurUser();
    // A VIP level of -1 means no VIP, so level 0 already counts as one.
    const bool vip = user && user->m_vipLevel != -1;
    // Buying is possible outside a running game, from a known screen, and while the user's ceiling
    // is above the present limit. With a limit of 3, maxNormal 3 and maxVip 5, only a VIP gets the
    // offer.
    const bool canBuy = !(session && session->IsCurUserInGame()) && from &&
                        (vip ? times.maxVip : times.maxNormal) > times.limit;
    const auto record = std::find_if(m_vecGameModes.begin(), m_vecGameModes.end(),
                                     [modeId](const _st_game_mode_data& r) { return r.modeId == unsigned(modeId); });
    if (!ui::World().HasMessageBox() || record == m_vecGameModes.end())
        return;
    const std::string name = MenuText(record->shortNameKey.c_str());
    const std::string text =
        canBuy ? FillText(MenuText(2040), {name, GetMoneyTextOrAvatarName(3, int(m_chalngPrice)).c_str(), 1}, kChallengeTextBytes)
               : FillText(MenuText(2041), {name}, kChallengeTextBytes);
    // The test guards the unsigned subtraction: a ceiling of 5 with 7 used gives 0 instead of a
    // huge number.
    const auto left = [&times](uint32_t max) { return max > times.used ? int(max - times.used) : 0; };
    const std::string vipText = FillText(MenuText(2042), {left(times.maxNormal), left(times.maxVip)}, kChallengeTextBytes);
    ui::World().ShowChallengeTimesOut(text, vipText,
                                      canBuy ? new CallbackFuncMember<Game>(&Game::CallbackBuyChalngTime, this) : nullptr);
}

// Only button code 10 buys. The price and mode are those stored by TipChalngTimesNotEnough, and
// the amount is tested against balance type 1.
void Game::CallbackBuyChalngTime(void* button)
{
    if (!button || *static_cast<int*>(button) != 10)
        return;
    if (!IsMoneyEnough(1, int(m_chalngPrice), ui::Game().LobbyMenusUp(), g_pCallbackBaseDlg, nullptr))
        return;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendBuyGameModeChallengeTimes(m_chalngMode);
    ui::Account().ShowChallengeTimesWait();
}

// ---- texts of amounts and rewards ----

namespace {

// The picture after an amount of money types 1 to 6 (5 has a character instead).
const char* const kMoneyMarks[] = {
    "img src='texture/2d/symbol/EXP.png'/",
    "img src='texture/2d/symbol/gold.png'/",
    "img src='texture/2d/symbol/reefgem.png' width='133'/",
    "img src='texture/2d/symbol/keys.png'/",
    nullptr,
    "img src='texture/2d/symbol/medal.png'/",
};

// These two bytes stand around a picture mark in the finished text. The marks in the table are
// stored without them, and GetMoneyTextOrAvatarName adds them.
constexpr char kMarkupOpen = 0x12;
constexpr char kMarkupClose = 0x13;

// The three reward slots of an achievement: type, sub-type and amount of slot i.
struct AchieveRewardSlots {
    uint32_t type[3] = {};
    uint32_t sub[3] = {};
    int32_t amount[3] = {};
};

// Copies the reward columns into slots. Without a table or row the slots stay zero, which matches
// neither reward type, so both callers then return their defaults.
AchieveRewardSlots AchieveRewardsOf(int achievementId)
{
    AchieveRewardSlots slots;
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    const Achievement* row = table ? table->GetEntry(achievementId) : nullptr;
    if (!row)
        return slots;
    // The nine columns are grouped by meaning and not by slot: three types, three sub-types, three
    // amounts. Slot 1 therefore takes columns 1, 4 and 7.
    for (int i = 0; i < 3; ++i) {
        slots.type[i] = row->c50_59[i];
        slots.sub[i] = row->c50_59[3 + i];
        slots.amount[i] = static_cast<int32_t>(row->c50_59[6 + i]);
    }
    return slots;
}

std::string StoreEntryName(int storeId)
{
    CTableCache<Store>* table = DatabaseMgr::GetTable<Store>();
    const Store* row = table ? table->GetEntry(storeId) : nullptr;
    return row ? StoreName(*row) : std::string();
}

} // namespace

// Types 1 to 6 are money and give the number followed by its mark. Any other type is taken as a
// store id: the result is that entry's name, the amount is ignored, and an unknown id gives an
// empty text.
kqv::string_t<256> GetMoneyTextOrAvatarName(int type, int amount)
{
    if (type < 1 || type > 6)
        return kqv::string_t<256>(StoreEntryName(type));
    std::string text = GetNumTxtWest(amount);
    // Type 5 must branch off here, because its place in the mark table is null and must not be
    // appended.
    if (type == 5) {
        text += "\xE7\x82\xB9"; // 点
    } else {
        text += kMarkupOpen;
        text += kMoneyMarks[type - 1];
        text += kMarkupClose;
    }
    return kqv::string_t<256>(text);
}

// A type 1 slot sets the result, and a later one overwrites it. A type 2 slot with sub-type 2 to 4
// counts only while the result is still 0, and a non-zero amount there ends the search: amounts 5
// (type 2, sub-type 3) and then 100 (type 1) give 5, while the reverse order gives 100.
int GetAchieveRewardNum(int achievementId)
{
    const AchieveRewardSlots slots = AchieveRewardsOf(achievementId);
    int result = 0;
    for (int i = 0; i < 3; ++i) {
        if (slots.type[i] == 1) {
            result = slots.amount[i];
        } else if (slots.type[i] == 2 && slots.sub[i] >= 2 && slots.sub[i] <= 4 && result == 0) {
            result = slots.amount[i];
            if (result != 0)
                break;
        }
    }
    return result;
}

// Runs through all three slots, so the last match wins. The default of 2 is also the answer for an
// achievement without a row, and a type 2 slot with amount 0 is passed over.
int GetAchieveRewardTypeOrAvatarId(int achievementId)
{
    const AchieveRewardSlots slots = AchieveRewardsOf(achievementId);
    int result = 2;
    for (int i = 0; i < 3; ++i) {
        if (slots.type[i] == 1)
            result = static_cast<int>(slots.sub[i]);
        else if (slots.type[i] == 2 && (slots.sub[i] == 3 || slots.sub[i] == 4) && slots.amount[i] != 0)
            result = static_cast<int>(slots.sub[i]);
    }
    return result;
}
