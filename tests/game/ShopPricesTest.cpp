// What goods cost the player: the discount, the surcharge below a goods' level (not for VIPs nor
// the guild stone), coupon options on option 0's price, and the cell's level limit and label.
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/menu/ShopPrices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/BagItems.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

namespace shopprices {

constexpr uint32_t kGoods = 500;
// Index into the game's m_auraOwned; owning this entry is what makes the player a VIP for the
// price and lock functions.
constexpr int kVipSlot = 5;

// Gives each test a new game with a level 10 player and a small item table. The price functions
// take no player, so their results follow whoever was last passed to SetCurUser, and tests change
// the level, bag or VIP state through the game.
class ShopPricesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        user = new GameRoomUser();
        user->m_userId = "10001";
        user->m_level = 10;
        game->SetCurUser(user);
        // The table is shared by the whole process, so rows added by another test are dropped
        // before these go in and again in TearDown.
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        // Coupons 901 (70 %) and 902, 903 (50 %) lower goods 500; 904 another goods; 905 is not a
        // coupon (a second word).
        Proto(901, 3, 0, 70, kGoods);
        Proto(902, 3, 0, 50, kGoods);
        Proto(903, 3, 0, 50, kGoods);
        Proto(904, 3, 0, 30, 777);
        Proto(905, 3, 1, 20, kGoods);
        // Another kind altogether, for checking that goods selling it are not read as a coupon.
        Proto(906, 9, 0, 0, 0);
    }
    void TearDown() override
    {
        // Has to run while the game still exists, since it works on that game's bag.
        testkit::EmptyBag(*game);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        delete game;
    }
    // Adds an item row. A coupon is kind 3 with subKind 0; the fifth and sixth words of c4_13 hold
    // its percent and the id of the goods it lowers.
    static void Proto(uint32_t id, uint32_t kind, uint32_t subKind, uint32_t percent, uint32_t target)
    {
        ItemPrototype proto;
        proto.id = id;
        proto.kind = kind;
        proto.subKind = subKind;
        // The percent is what the player still pays: 70 turns 200 into 140, not into 60.
        proto.c4_13[4] = percent;
        proto.c4_13[5] = target;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
    }
    // Builds goods 500. The discount is also the percent paid, so 100 means none, and the second
    // price is twice the first so that a mixed-up option shows in the result.
    static Store Goods(uint32_t price, uint32_t discount, uint32_t level, uint32_t options = 1)
    {
        Store s;
        s.id = kGoods;
        s.priceCount = options;
        s.pricePercent = discount;
        s.level = level;
        s.price1 = price;
        s.price2 = price * 2;
        return s;
    }
    void Vip(bool on) { game->m_auraOwned[kVipSlot] = on; }

    Game* game = nullptr;
    GameRoomUser* user = nullptr;
};

// The surcharge grows in bands by the level gap: 16 points a level up to 5, 12 up to 10, 10 up to
// 20, then 5. Gap 6 gives 100 + 80 + 12 = 192 %, so 200 becomes 384; gap 21 gives 100 + 80 + 60 +
// 100 + 5 = 345 %, so 690. The rows sit on both sides of each band's edge.
TEST_F(ShopPricesTest, APriceIsDiscountedOrSurchargedBelowTheGoodsLevel)
{
    struct Case {
        uint32_t price, discount, level;
        int expected;
    };
    // Player level 10. At or above the goods' level the discount applies (at least 1); below it the
    // surcharge by the gap replaces the discount.
    const Case cases[] = {
        {100, 80, 10, 80}, {1, 10, 1, 1},     {200, 50, 15, 360}, {200, 50, 16, 384}, {200, 50, 20, 480},
        {200, 50, 21, 500}, {200, 50, 30, 680}, {200, 50, 31, 690}, {200, 100, 11, 232},
    };
    for (const Case& c : cases) {
        const Store s = Goods(c.price, c.discount, c.level);
        EXPECT_EQ(c.expected, GetStorePrice(&s, 0)) << c.price << " at " << c.discount << " level " << c.level;
    }
    // A VIP, and anyone buying the guild stone, pay the discounted price.
    Store stone = Goods(200, 50, 31);
    // Without the exemption this gap of 21 would cost 690, as in the table above.
    stone.id = kShopGuildStoneStore;
    EXPECT_EQ(100, GetStorePrice(&stone, 0));
    Vip(true);
    const Store high = Goods(200, 50, 31);
    EXPECT_EQ(100, GetStorePrice(&high, 0));
}

TEST_F(ShopPricesTest, AHugeSurchargeIsHeldToTheLargestPrice)
{
    // The gap of 99999999 levels gives about 500 million percent, so price times percent is near 2
    // * 10^18 before the division by 100. That needs 64 bits, and the result must be held to
    // INT_MAX rather than wrap to a small or negative price.
    user->m_level = 1;
    const Store s = Goods(4000000000u, 100, 100000000u);
    EXPECT_EQ(INT_MAX, GetStorePrice(&s, 0));
    EXPECT_EQ(INT_MAX, GetBuyCheckPrice(s, 0, 0));
}

TEST_F(ShopPricesTest, CouponOptionsFollowThePriceOptionsInRisingPercent)
{
    // Two 50 % coupons count once; the other goods' coupon and the non-coupon item none.
    testkit::FillBag(*game, {{901, 1}, {902, 1}, {903, 1}, {904, 1}, {905, 1}});
    const Store s = Goods(200, 100, 1, 2);
    std::vector<unsigned> coupons;
    GetStoreCoupon(&s, coupons);
    EXPECT_EQ((std::vector<unsigned>{50, 70}), coupons);
    // With two price options, 0 and 1 are plain prices, and 2 and 3 are the coupons at 50 % and 70
    // % of option 0's 200. Option 4 is past the last coupon and -1 is below the first option, so
    // both give -1.
    const int prices[] = {GetStorePrice(&s, 0), GetStorePrice(&s, 1), GetStorePrice(&s, 2), GetStorePrice(&s, 3),
                          GetStorePrice(&s, 4), GetStorePrice(&s, -1)};
    EXPECT_EQ((std::vector<int>{200, 400, 100, 140, -1, -1}), std::vector<int>(std::begin(prices), std::end(prices)));
    // The purchase check applies the owned coupon's percent; an unowned one leaves the price.
    EXPECT_EQ(140, GetBuyCheckPrice(s, 0, 901));
    EXPECT_EQ(200, GetBuyCheckPrice(s, 0, 907));
    // 100 is the neutral answer for an unknown coupon: multiplying by it leaves the price alone.
    EXPECT_EQ(100, GetDiscountFromCoupon(907));
    EXPECT_EQ(50, GetDiscountFromCoupon(902));
}

TEST_F(ShopPricesTest, NoPriceWithoutOptionsOrAPlayer)
{
    const Store none = Goods(200, 100, 1, 0);
    EXPECT_EQ(-1, GetStorePrice(&none, 0));
    EXPECT_EQ(-1, GetStorePrice(nullptr, 0));
    // A count past the five price columns reads as five: option 5 is the first coupon, and the player has none.
    const Store many = Goods(200, 100, 1, 9);
    EXPECT_EQ(-1, GetStorePrice(&many, 5));
    game->SetCurUser(nullptr);
    // The fixture's pointer is cleared along with the game's player so that nothing later in the
    // test uses it.
    user = nullptr;
    const Store s = Goods(200, 100, 20);
    EXPECT_EQ(-1, GetStorePrice(&s, 0));
    // With no player there is no level to compare, so even level 20 goods count as unlocked.
    EXPECT_FALSE(IsStoreLocked(&s));
}

TEST_F(ShopPricesTest, GoodsSellingACouponNameItsPercentAndTarget)
{
    Store coupon = Goods(10, 100, 1);
    coupon.goodsCount = 1;
    coupon.goodsId[0] = 901;
    int percent = 0, target = 0;
    EXPECT_EQ(1, GetCouponInfoByStore(&coupon, percent, target));
    EXPECT_EQ(70, percent);
    EXPECT_EQ(int(kGoods), target);
    EXPECT_TRUE(IsCouponByStore(&coupon));
    // Three ways to fail: a second word other than 0, another kind, and an id with no row. The
    // outputs held 70 and 500 before this loop, so reading -1 shows that failure overwrites them.
    for (int32_t item : {905, 906, 999}) {
        coupon.goodsId[0] = item;
        EXPECT_EQ(0, GetCouponInfoByStore(&coupon, percent, target)) << item;
        EXPECT_EQ(-1, percent);
        EXPECT_EQ(-1, target);
    }
    // A count of 0 makes the first goods id irrelevant, even though 901 is a real coupon.
    coupon.goodsCount = 0;
    coupon.goodsId[0] = 901;
    EXPECT_FALSE(IsCouponByStore(&coupon));
}

TEST_F(ShopPricesTest, TheLevelLimitLocksAllButVipsAndTheStoneShowsItAlways)
{
    struct Case {
        uint32_t level;
        bool vip, stone, locked, limitShown;
    };
    // The lock and the shown limit are separate answers. For a VIP the stone is unlocked yet still
    // shows its limit; for others it is locked, although its price carries no surcharge.
    const Case cases[] = {
        {10, false, false, false, false}, {11, false, false, true, true}, {11, true, false, false, false},
        {11, true, true, false, true},    {11, false, true, true, true},
    };
    for (const Case& c : cases) {
        // Set on each row because the flag stays in the game from one row to the next.
        Vip(c.vip);
        Store s = Goods(100, 100, c.level);
        if (c.stone)
            s.id = kShopGuildStoneStore;
        EXPECT_EQ(c.locked, IsStoreLocked(&s)) << c.level << c.vip << c.stone;
        EXPECT_EQ(c.limitShown, ShowsStoreLevelLimit(s)) << c.level << c.vip << c.stone;
    }
}

TEST_F(ShopPricesTest, TheDiscountLabelReadsByLanguage)
{
    struct Case {
        uint32_t price, discount;
        int language;
        const char* label;
    };
    // Languages 8 and 9 read the part paid in tenths, 85 as "8.5" and 80 as "8", while language 1
    // reads the part taken off, 15%. The label is empty when the price does not change.
    const Case cases[] = {
        {100, 85, 8, "8.5"}, {100, 85, 1, "15%"}, {100, 80, 9, "8"}, {100, 80, 1, "20%"},
        {100, 100, 8, ""},   {1, 90, 1, ""}, // the rounded price is the base price
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.label, StoreDiscountLabelAmount(Goods(c.price, c.discount, 1), c.language))
            << c.discount << " in " << c.language;
}

TEST_F(ShopPricesTest, TheBuyListShowsOptionsThenCouponsAndSurchargesOnlyLockedOptions)
{
    // Three levels above the player: 148 %, without the goods' 50 %.
    Store s = Goods(200, 50, 13, 2);
    const std::vector<unsigned> coupons{80};
    const int locked[] = {BuyListRowPrice(s, 0, true, coupons), BuyListRowPrice(s, 1, true, coupons),
                          BuyListRowPrice(s, 2, true, coupons), BuyListRowPrice(s, 3, true, coupons)};
    EXPECT_EQ((std::vector<int>{296, 592, 80, -1}), std::vector<int>(std::begin(locked), std::end(locked)));
    // The caller's flag decides, not the level: the goods are still above the player, yet the
    // unlocked row gets the plain 50 %.
    EXPECT_EQ(100, BuyListRowPrice(s, 0, false, coupons));
    s.id = kShopGuildStoneStore;
    EXPECT_EQ(100, BuyListRowPrice(s, 0, true, coupons));
    EXPECT_EQ(-1, BuyListRowPrice(s, -1, true, coupons));
}

TEST_F(ShopPricesTest, ACouponOptionNamesThePlayersFirstCouponOfItsValue)
{
    testkit::FillBag(*game, {{901, 1}, {904, 1}, {903, 1}, {902, 1}});
    const Store s = Goods(200, 100, 1, 2);
    // Of the two 50 % coupons, 903 is ahead of 902 in the bag, so option 2 names 903. The 70 % one
    // is option 3, and 904 is passed over because it lowers other goods. A plain price option, an
    // option past the end and null goods give 0.
    const unsigned protos[] = {CouponProtoForOption(&s, 0), CouponProtoForOption(&s, 2), CouponProtoForOption(&s, 3),
                               CouponProtoForOption(&s, 4), CouponProtoForOption(nullptr, 2)};
    EXPECT_EQ((std::vector<unsigned>{0, 903, 901, 0, 0}), std::vector<unsigned>(std::begin(protos), std::end(protos)));
}

TEST_F(ShopPricesTest, CouponLabelsAndDayCounts)
{
    // Language 9 differs from the goods' label above: a coupon of 80 reads "20%" here, where goods
    // at 80 read "8".
    const std::tuple<unsigned, int, const char*> labels[] = {
        {85, 8, "8.5"}, {85, 1, "15%"}, {80, 8, "8"}, {80, 9, "20%"}, {80, 1, "20%"}};
    for (const auto& [value, language, label] : labels)
        EXPECT_EQ(label, CouponLabelAmount(value, language)) << value << " in " << language;
    // The interval is rounded up to whole days and ignores the order of the two times: 86401
    // seconds is one day and a second, so 2 either way, and equal times give 0.
    const std::tuple<long, long, long> days[] = {{0, 86400, 1}, {0, 86401, 2}, {86401, 0, 2}, {5, 5, 0}};
    for (const auto& [a, b, expected] : days)
        EXPECT_EQ(expected, GetTimeIntervalDays(a, b)) << a << " to " << b;
    // The difference between these ends does not fit in a long, so a plain signed subtraction
    // would overflow; the check asks just for a positive count.
    EXPECT_GT(GetTimeIntervalDays(LONG_MIN, LONG_MAX), 0);
}

} // namespace shopprices
