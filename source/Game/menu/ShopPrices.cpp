/*
 * Works out what goods cost the current user and which coupons and labels go with them. An option
 * number covers two ranges: first the goods' own price options, then one entry for each distinct
 * coupon percent the user owns for those goods. GetStoreCoupon sets the order of that second
 * range, and GetStorePrice, BuyListRowPrice and CouponProtoForOption all index by it, so they must
 * keep agreeing on it. Prices come out as ints, with -1 for an option that doesn't exist.
 */
#include "Game/menu/ShopPrices.h"

#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Item.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

constexpr uint32_t kShopCouponType = 3;
constexpr int kShopNoCouponPercent = 100;
constexpr uint32_t kShopNoDiscount = 100;

const GameRoomUser* ShopPriceUser()
{
    Game* game = Game::getInstance();
    return game ? game->GetCurUser() : nullptr;
}

bool ShopPlayerIsVip()
{
    const Game* game = Game::getInstance();
    return game && game->IsPrivilegedUser();
}

// The player's level is below the goods' (compared unsigned, as the goods' column is).
bool ShopBelowLevel(const Store& row, const GameRoomUser& user)
{
    return uint32_t(user.m_level) < row.level;
}

const ItemPrototype* ShopOwnedProto(const GameRoomUserItem* entry)
{
    return entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
}

// The price of a real option (0 to the option count - 1) for that user: surcharged below the
// goods' level unless VIP or the guild stone, else discounted. The surcharge is figured in 64 bits
// and held to an int.
int ShopOptionPrice(const Store& row, uint32_t option, const GameRoomUser& user)
{
    const uint32_t base = row.Price(option);
    if (ShopBelowLevel(row, user) && !ShopPlayerIsVip() && row.id != kShopGuildStoneStore) {
        // The unsigned subtraction can't wrap, because this branch is reached only when the user's
        // level is lower. Goods of level 10 and a user of level 7 give a gap of 3; if that meant
        // 150 percent, a base of 200 would cost 300.
        const uint32_t gap = row.level - uint32_t(user.m_level);
        const int64_t price = int64_t(base) * LevelSurchargePercent(gap) / 100;
        return int(std::min<int64_t>(price, INT_MAX));
    }
    // Both columns are unsigned, so they are capped before the cast; a huge value would otherwise
    // turn negative.
    return GetPrice(int(std::min<uint32_t>(base, INT_MAX)), int(std::min<uint32_t>(row.pricePercent, INT_MAX)));
}

// The stored count is capped at the row's price slots, so an option below the result can be handed
// to Price.
uint32_t ShopOptionCount(const Store& row)
{
    return std::min(row.priceCount, Store::kMaxPrices);
}

// A percent as the Chinese packs write it (tenths: 85 is "8.5", 80 is "8"), else as what it takes
// off ("15%").
std::string ShopPercentLabel(unsigned percent, bool tenths)
{
    char amount[32];
    if (!tenths)
        std::snprintf(amount, sizeof amount, "%d%%", int(kShopNoDiscount) - int(std::min<unsigned>(percent, INT_MAX)));
    else if (percent % 10 == 0)
        std::snprintf(amount, sizeof amount, "%u", percent / 10);
    else
        std::snprintf(amount, sizeof amount, "%1.1f", double(percent) / 10.0);
    return amount;
}

} // namespace

bool IsCouponProto(const ItemPrototype& proto)
{
    return proto.kind == kShopCouponType && proto.subKind == 0;
}

int GetStorePrice(const Store* row, int option)
{
    if (!row || !Game::getInstance())
        return -1;
    // The list is built afresh from the bag, so a coupon gained or used up since the last call can
    // shift the options behind the real ones.
    std::vector<unsigned> coupons;
    GetStoreCoupon(row, coupons);
    const GameRoomUser* user = ShopPriceUser();
    const uint32_t count = ShopOptionCount(*row);
    if (!user || option < 0 || count == 0)
        return -1;
    if (uint32_t(option) < count)
        return ShopOptionPrice(*row, uint32_t(option), *user);
    // With 3 price options and coupons {80, 90}, option 4 is coupon 1, that is 90 percent. It
    // applies to the price of option 0, after that option's own surcharge or discount.
    const uint32_t coupon = uint32_t(option) - count;
    if (coupon >= coupons.size())
        return -1;
    return GetPrice(ShopOptionPrice(*row, 0, *user), int(coupons[coupon]));
}

// Unlike GetStorePrice, this takes real options only, and the coupon comes as a prototype id
// beside the option. 0 means no coupon.
int GetBuyCheckPrice(const Store& row, int option, unsigned couponProto)
{
    const GameRoomUser* user = ShopPriceUser();
    if (!user || option < 0 || uint32_t(option) >= ShopOptionCount(row))
        return -1;
    const int price = ShopOptionPrice(row, uint32_t(option), *user);
    return couponProto != 0 ? GetPrice(price, GetDiscountFromCoupon(couponProto)) : price;
}

void GetStoreCoupon(const Store* row, std::vector<unsigned>& out)
{
    out.clear();
    const Game* game = Game::getInstance();
    if (!row || !game)
        return;
    for (const GameRoomUserItem* entry : game->m_bagItems) {
        const ItemPrototype* proto = ShopOwnedProto(entry);
        // On a coupon, word 5 names the goods it is for and word 4 holds the percent.
        if (!proto || !IsCouponProto(*proto) || proto->c4_13[5] != row->id)
            continue;
        const unsigned percent = proto->c4_13[4];
        // The insertion keeps the list ascending and free of duplicates: coupons of 90, 80 and 90
        // give {80, 90}. Two coupons of the same percent therefore share one option.
        const auto at = std::lower_bound(out.begin(), out.end(), percent);
        if (at == out.end() || *at != percent)
            out.insert(at, percent);
    }
}

bool IsCouponByStore(const Store* row)
{
    int percent = 0, target = 0;
    return GetCouponInfoByStore(row, percent, target) == 1;
}

int GetCouponInfoByStore(const Store* row, int& percent, int& targetStore)
{
    // Both outputs are -1 unless the goods turn out to be a coupon, so callers never see values
    // from an earlier call.
    percent = targetStore = -1;
    if (!row || row->GoodsInUse() == 0)
        return 0;
    CTableCache<ItemPrototype>* protos = DatabaseMgr::GetTable<ItemPrototype>();
    // Here the goods themselves are the coupon being sold; the user's bag plays no part. Only the
    // first goods slot is looked at.
    const ItemPrototype* proto = protos ? protos->GetEntry(row->goodsId[0]) : nullptr;
    if (!proto || !IsCouponProto(*proto))
        return 0;
    percent = int(proto->c4_13[4]);
    targetStore = int(proto->c4_13[5]);
    return 1;
}

int GetDiscountFromCoupon(unsigned proto)
{
    // A coupon that isn't in the bag gives 100. The prototype's kind isn't checked, so the caller
    // must pass a coupon's id: word 4 is read as a percent whatever the item is.
    int percent = kShopNoCouponPercent;
    if (const Game* game = Game::getInstance())
        for (const GameRoomUserItem* entry : game->m_bagItems)
            if (const ItemPrototype* owned = ShopOwnedProto(entry); owned && owned->id == proto)
                percent = int(owned->c4_13[4]);
    return percent;
}

// A VIP is never locked out, whatever the goods, and without a user nothing counts as locked.
bool IsStoreLocked(const Store* row)
{
    const GameRoomUser* user = ShopPriceUser();
    return row && user && ShopBelowLevel(*row, *user) && !ShopPlayerIsVip();
}

bool ShowsStoreLevelLimit(const Store& row)
{
    const GameRoomUser* user = ShopPriceUser();
    // The guild stone is the exception to the VIP rule: its level limit is shown to a VIP below
    // the level too, though ShopOptionPrice never surcharges it.
    return user && ShopBelowLevel(row, *user) && (!ShopPlayerIsVip() || row.id == kShopGuildStoneStore);
}

int BuyListRowPrice(const Store& row, int listRow, bool locked, const std::vector<unsigned>& coupons)
{
    const uint32_t count = ShopOptionCount(row);
    if (listRow < 0)
        return -1;
    const int percent = int(std::min<uint32_t>(row.pricePercent, INT_MAX));
    if (uint32_t(listRow) < count) {
        const uint32_t base = row.Price(uint32_t(listRow));
        const GameRoomUser* user = ShopPriceUser();
        // The caller's locked flag stands in for the VIP check of ShopOptionPrice. Without a user
        // the row falls through to the discounted price instead of giving -1.
        if (locked && user && row.id != kShopGuildStoneStore && ShopBelowLevel(row, *user)) {
            const int64_t price = int64_t(base) * LevelSurchargePercent(row.level - uint32_t(user->m_level)) / 100;
            return int(std::min<int64_t>(price, INT_MAX));
        }
        return GetPrice(int(std::min<uint32_t>(base, INT_MAX)), percent);
    }
    // The coupon list comes from the caller and must be in GetStoreCoupon's order, or the row
    // shows another coupon's price. These rows start from the discounted price of option 0, with
    // no level surcharge.
    const size_t coupon = size_t(uint32_t(listRow) - count);
    if (coupon >= coupons.size())
        return -1;
    return GetPrice(GetPrice(int(std::min<uint32_t>(row.Price(0), INT_MAX)), percent), int(coupons[coupon]));
}

// Turns a coupon option back into an item. With 3 price options and coupons {80, 90}, option 3
// gives the first bag item worth 80 percent for these goods. Real options give 0, which
// GetBuyCheckPrice takes as no coupon.
unsigned CouponProtoForOption(const Store* row, int option)
{
    const Game* game = Game::getInstance();
    if (!row || !game || option < 0)
        return 0;
    std::vector<unsigned> coupons;
    GetStoreCoupon(row, coupons);
    const uint32_t count = ShopOptionCount(*row);
    if (uint32_t(option) < count || uint32_t(option) - count >= coupons.size())
        return 0;
    const unsigned value = coupons[uint32_t(option) - count];
    for (const GameRoomUserItem* entry : game->m_bagItems) {
        const ItemPrototype* proto = ShopOwnedProto(entry);
        if (proto && IsCouponProto(*proto) && proto->c4_13[4] == value && proto->c4_13[5] == row->id)
            return proto->id;
    }
    return 0;
}

std::string CouponLabelAmount(unsigned value, int language)
{
    // Only language 8 gets tenths here, while the label of a goods discount uses them for 9 as
    // well.
    return ShopPercentLabel(value, language == 8);
}

long GetTimeIntervalDays(long a, long b)
{
    constexpr long kSecondsPerDay = 86400;
    // The difference of two longs may not fit one: figured unsigned.
    const unsigned long span = a > b ? (unsigned long)a - (unsigned long)b : (unsigned long)b - (unsigned long)a;
    // Days are rounded up and the order of the arguments doesn't matter: 0 seconds is 0 days,
    // 86400 is 1 and 86401 is 2.
    return long(span / kSecondsPerDay + (span % kSecondsPerDay != 0 ? 1 : 0));
}

std::string StoreDiscountLabelAmount(const Store& row, int language)
{
    const uint32_t discount = row.pricePercent;
    const int base = int(std::min<uint32_t>(row.Price(0), INT_MAX));
    // No label when the percent takes nothing off, or when the discounted price of option 0 comes
    // out equal to the base price. A percent of 80 otherwise reads "8" in languages 8 and 9 and
    // "20%" elsewhere.
    if (discount >= kShopNoDiscount || GetPrice(base, int(discount)) == base)
        return {};
    return ShopPercentLabel(discount, language == 8 || language == 9);
}
