/*
 * Fills shop offers from packets, declares their table columns and answers questions about their
 * prices and goods. Load follows the wire order, which differs from the column order, and keeps at
 * most ten goods and five price options. Surplus entries are stepped over so that the fields
 * behind them are read from their own bytes. Price entries are stored by column number, which ties
 * Load to the order of the list in Schema().
 */
#include "Game/data/ShopRows.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>

// These defaults remain where Load returns early: one good of amount 1, and one price option at
// 100 percent.
Store::Store()
{
    for (auto& v : values1_5) v = -1;
    goodsCount = 1;
    for (auto& v : goodsAmount) v = 1;
    priceCount = 1;
    pricePercent = 100;
}

namespace {

// Reads a count and caps it; the caller skips the entries beyond the cap.
uint32_t ReadCappedCount(IStreamBuffer& in, uint32_t& field, uint32_t cap, uint32_t id, const char* what)
{
    // Without room for a count the field keeps its earlier value, and the 0 returned makes the
    // caller read no entries.
    if (in.Remaining() < 4)
        return 0;
    uint32_t n = 0;
    in >> n;
    // The field gets the capped count while the caller gets the full one, from which it works out
    // the surplus: 13 goods store 10 and return 13, so Load passes over 3 entries, 36 bytes.
    field = std::min(n, cap);
    if (n > cap)
        LOG_W("store %u: %u %s, the ones past %u are skipped", id, n, what, cap);
    return n;
}

// Passes over entries of `width` bytes, never past the end of the message; entries cut by its end
// mark the read as failed.
void SkipEntries(IStreamBuffer& in, uint64_t count, uint32_t width)
{
    // The product is taken in 64 bits because a 32-bit count times 12 can exceed 32 bits and would
    // wrap to a short skip.
    const uint64_t bytes = count * width;
    if (bytes > in.Remaining())
        in.MarkReadFailed();
    in.SetPosRead(uint32_t(std::min<uint64_t>(in.PosRead() + bytes, in.Size())));
}

} // namespace

void Store::Load(IStreamBuffer& in)
{
    using packrec::IntColumn;
    if (in.Remaining() < 4)
        return;
    int32_t present = 0;
    in >> present;
    if (present < 1)
        return;
    in >> id;
    const uint32_t goods = ReadCappedCount(in, goodsCount, kMaxGoods, id, "goods");
    in >> nameId;
    // Three 4-byte values make up one entry, hence the width of 12 given to SkipEntries.
    for (uint32_t i = 0; i < std::min(goods, kMaxGoods); ++i)
        in >> goodsKind[i] >> goodsId[i] >> goodsAmount[i];
    if (goods > kMaxGoods)
        SkipEntries(in, goods - kMaxGoods, 12);
    in >> descriptionId >> picture >> flags;
    // The price count comes before pricePercent and level but its entries come after them, so the
    // surplus can only be skipped once both have been read.
    const uint32_t prices = ReadCappedCount(in, priceCount, kMaxPrices, id, "prices");
    in >> pricePercent >> level;
    // Each option takes three consecutive columns from 54 on: j = 2 gives columns 60, 61 and 62,
    // which are moneyType3, price3 and priceValue3.
    for (uint32_t j = 0; j < std::min(prices, kMaxPrices); ++j)
        in >> IntColumn(*this, int(54 + 3 * j)) >> IntColumn(*this, int(55 + 3 * j)) >> IntColumn(*this, int(56 + 3 * j));
    if (prices > kMaxPrices)
        SkipEntries(in, prices - kMaxPrices, 12);
}

namespace {

// Each price option's money type, price and third value, option by option.
constexpr int32_t Store::*kStoreMoneyTypes[Store::kMaxPrices] = {&Store::moneyType1, &Store::moneyType2,
                                                                &Store::moneyType3, &Store::moneyType4,
                                                                &Store::moneyType5};
// Must list the options in the same order as kStoreMoneyTypes, because one index picks a price
// here and its money type there.
constexpr uint32_t Store::*kStorePrices[Store::kMaxPrices] = {&Store::price1, &Store::price2, &Store::price3,
                                                             &Store::price4, &Store::price5};

} // namespace

int32_t Store::MoneyType(uint32_t option) const
{
    // Options count from 0 while the field names count from 1, so option 1 reads moneyType2.
    return option < kMaxPrices ? this->*kStoreMoneyTypes[option] : 0;
}

uint32_t Store::Price(uint32_t option) const
{
    return option < kMaxPrices ? this->*kStorePrices[option] : 0;
}

uint32_t Store::GoodsInUse() const
{
    // A row read from the table has not been through the cap in Load, so the count is capped again
    // here to stay within the ten-element goods arrays.
    return std::min(goodsCount, kMaxGoods);
}

const ftable::RowSchema<Store>& Store::Schema()
{
    // Load addresses the price fields by their place in this list, so a column added or moved
    // before moneyType1 would send them to other fields unless its 54, 55 and 56 change too.
    static const ftable::RowSchema<Store> s_schema("store", false, {
        FT_COL(Store, id, 'u'),
        FT_COL(Store, values1_5, 'i'),
        FT_COL(Store, goodsCount, 'u'),
        FT_COL(Store, goodsKind, 'i'),
        FT_COL(Store, goodsId, 'i'),
        FT_COL(Store, goodsAmount, 'i'),
        FT_COL(Store, values37_46, 'i'),
        FT_COL(Store, nameId, 'i'),
        FT_COL(Store, descriptionId, 'u'),
        FT_COL(Store, picture, 's'),
        FT_COL(Store, flags, 'u'),
        FT_COL(Store, priceCount, 'u'),
        FT_COL(Store, pricePercent, 'u'),
        FT_COL(Store, level, 'u'),
        FT_COL(Store, moneyType1, 'i'),
        FT_COL(Store, price1, 'u'),
        FT_COL(Store, priceValue1, 'u'),
        FT_COL(Store, moneyType2, 'i'),
        FT_COL(Store, price2, 'u'),
        FT_COL(Store, priceValue2, 'u'),
        FT_COL(Store, moneyType3, 'i'),
        FT_COL(Store, price3, 'u'),
        FT_COL(Store, priceValue3, 'u'),
        FT_COL(Store, moneyType4, 'i'),
        FT_COL(Store, price4, 'u'),
        FT_COL(Store, priceValue4, 'u'),
        FT_COL(Store, moneyType5, 'i'),
        FT_COL(Store, price5, 'u'),
        FT_COL(Store, priceValue5, 'u')});
    return s_schema;
}
