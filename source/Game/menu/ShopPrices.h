#pragma once
// What the shop's goods cost the current player: the goods' discount, the surcharge while the
// player is below a goods' level, and the player's coupons for a goods. Every screen that shows or
// checks a price asks here.
#include <string>
#include <vector>

struct ItemPrototype;
struct Store;

// The guild stone, never surcharged.
inline constexpr unsigned kShopGuildStoneStore = 1123;

// An item of type 3 with a zero second word: its word 8 is its percent, word 9 the goods it lowers.
bool IsCouponProto(const ItemPrototype& proto);

// The final price of a price option, or of a coupon option (an index at or past the goods' option
// count: option 0 with that entry of the sorted coupon percents); -1 when it cannot be computed
// (no goods, no game or user, no options, an index below 0 or past the coupons).
int GetStorePrice(const Store* row, int option);
// The price a purchase is checked against: the option's price, then the coupon of that prototype
// (0: none) applied.
int GetBuyCheckPrice(const Store& row, int option, unsigned couponProto);
// The distinct percents of the player's coupons for the goods, ascending.
void GetStoreCoupon(const Store* row, std::vector<unsigned>& out);
// The goods sells a coupon: its first entry is a coupon prototype.
bool IsCouponByStore(const Store* row);
// 1 with the coupon's percent and target goods when the goods sells one; else 0 with both -1.
int GetCouponInfoByStore(const Store* row, int& percent, int& targetStore);
// The percent of the last owned coupon of that prototype; 100 when the player owns none.
int GetDiscountFromCoupon(unsigned proto);
// The player is below the goods' level and not VIP (false without a game, a user or a goods).
bool IsStoreLocked(const Store* row);
// The level limit a cell shows: the player is below the goods' level and not VIP, or the goods is
// the guild stone.
bool ShowsStoreLevelLimit(const Store& row);
// The price a row of the buy-options popup shows: rows below the option count are the options
// (surcharged without the discount when locked, except the guild stone), the next ones the coupon
// values on the discounted option 0 (never surcharged); -1 for a row past both.
int BuyListRowPrice(const Store& row, int listRow, bool locked, const std::vector<unsigned>& coupons);
// The prototype of the player's first coupon that gives the coupon option's value to the goods; 0
// for a price option, an option past the coupons, or no such coupon.
unsigned CouponProtoForOption(const Store* row, int option);
// The amount a coupon row's label shows: "8.5" in the Chinese pack (language 8), "15%" elsewhere.
std::string CouponLabelAmount(unsigned value, int language);
// Whole days between two times in seconds, a started day counting whole.
long GetTimeIntervalDays(long a, long b);
// The amount a cell's discount label shows ("8.5" in the Chinese packs, "15%" elsewhere); empty
// when the goods has no label (no discount, or one the rounding loses).
std::string StoreDiscountLabelAmount(const Store& row, int language);
