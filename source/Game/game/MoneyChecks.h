#pragma once
// The currency check every purchase makes, with its notice or offer, the prices of goods, and
// the texts of amounts and rewards.
#include "base/utils/kqvString.h"

#include <cstdint>
#include <string>

class CallbackFuncBase;
class DlgBase;
struct Store;

// The dialog a purchase returns to (read by the recharge, coin and key screens).
extern DlgBase* g_pCallbackBaseDlg;
// The store entry of the power goods.
extern int g_power_store_id;
// The store entries of the gold and key goods the purchase prompts point the shop at.
extern int g_gold_store_id;
extern int g_key_store_id;

// Money types: 0 gold, 1 premium currency, 2 keys; any other type is always enough. A shortage
// shows the notice (or, with offer, the purchase offer) while the overlay's message box exists.
// The callback is the message box's once handed to it, else deleted here.
bool IsMoneyEnough(int type, int amount, bool offer, DlgBase* from, CallbackFuncBase* callback);
// The player's balance of a money type (0 for types without one).
int MoneyBalance(int type);

// A discounted price in single precision: max(1, int(price * discount / 100 + 0.4)).
int GetPrice(int price, int discount);
// The surcharge percent for a user levelsBelow levels below the goods' level (100 at 0).
int LevelSurchargePercent(uint32_t levelsBelow);

// The fields of a store entry that the offers read.
int StoreNameId(const Store& store);
// The entry's name in the current language (empty when the string table lacks it).
std::string StoreName(const Store& store);
int StoreGoodsAmount(const Store& store);
int StoreDiscount(const Store& store);
uint32_t StoreRequiredLevel(const Store& store);
bool StoreCostsPremium(const Store& store);
int StorePrice(const Store& store);

// An amount with its currency mark for types 1 (experience) to 6 (medals), digits grouped as the
// menus group them; any other type names a store entry, whose name is given without the amount.
kqv::string_t<256> GetMoneyTextOrAvatarName(int type, int amount);
// An achievement's reward as the menus show it: the amount, and the money type or avatar id the
// amount is of (a missing achievement reads as one without rewards).
int GetAchieveRewardNum(int achievementId);
int GetAchieveRewardTypeOrAvatarId(int achievementId);
