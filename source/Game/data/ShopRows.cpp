#include "Game/data/ShopRows.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>

Store::Store()
{
    for (auto& v : c1_5) v = -1;
    c6 = 1;
    for (auto& v : goods2) v = 1;
    c51 = ~0u;  // no price count given
    c52 = 100;
}

namespace {

// Reads a count and caps it; the caller skips the entries beyond the cap.
uint32_t ReadCappedCount(IStreamBuffer& in, uint32_t& field, uint32_t cap, uint32_t id, const char* what)
{
    if (in.Remaining() < 4)
        return 0;
    uint32_t n = 0;
    in >> n;
    field = std::min(n, cap);
    if (n > cap)
        LOG_W("store %u: %u %s, the ones past %u are skipped", id, n, what, cap);
    return n;
}

// Passes over entries of `width` bytes, never past the end of the record.
void SkipEntries(IStreamBuffer& in, uint64_t count, uint32_t width)
{
    const uint64_t bytes = count * width;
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
    const uint32_t goods = ReadCappedCount(in, c6, kMaxGoods, id, "goods");
    in >> c47;
    for (uint32_t i = 0; i < std::min(goods, kMaxGoods); ++i)
        in >> goods0[i] >> goodsItem[i] >> goods2[i];
    if (goods > kMaxGoods)
        SkipEntries(in, goods - kMaxGoods, 12);
    in >> c48 >> c49 >> c50;
    const uint32_t prices = ReadCappedCount(in, c51, kMaxPrices, id, "prices");
    in >> c52 >> c53;
    for (uint32_t j = 0; j < std::min(prices, kMaxPrices); ++j)
        in >> IntColumn(*this, int(54 + 3 * j)) >> IntColumn(*this, int(55 + 3 * j)) >> IntColumn(*this, int(56 + 3 * j));
    if (prices > kMaxPrices)
        SkipEntries(in, prices - kMaxPrices, 12);
}

const ftable::RowSchema<Store>& Store::Schema()
{
    static const ftable::RowSchema<Store> s_schema("store", false, {
        FT_COL(Store, id, 'u'),
        FT_COL(Store, c1_5, 'i'),
        FT_COL(Store, c6, 'u'),
        FT_COL(Store, goods0, 'i'),
        FT_COL(Store, goodsItem, 'i'),
        FT_COL(Store, goods2, 'i'),
        FT_COL(Store, goods3, 'i'),
        FT_COL(Store, c47, 'i'),
        FT_COL(Store, c48, 'u'),
        FT_COL(Store, c49, 's'),
        FT_COL(Store, c50, 'u'),
        FT_COL(Store, c51, 'u'),
        FT_COL(Store, c52, 'u'),
        FT_COL(Store, c53, 'u'),
        FT_COL(Store, c54, 'i'),
        FT_COL(Store, c55_56, 'u'),
        FT_COL(Store, c57, 'i'),
        FT_COL(Store, c58_59, 'u'),
        FT_COL(Store, c60, 'i'),
        FT_COL(Store, c61_62, 'u'),
        FT_COL(Store, c63, 'i'),
        FT_COL(Store, c64_65, 'u'),
        FT_COL(Store, c66, 'i'),
        FT_COL(Store, c67_68, 'u')});
    return s_schema;
}
