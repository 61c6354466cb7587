#pragma once
// Shop entries.
// Columns are declared once in the row's Schema(); see base/data/ftable/Columns.h.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <string>
#include <vector>

class IStreamBuffer;

// Table "store"; also one offer of the game server's shop.
struct Store {
    // A shop tab: 1 hot, 2 suits (the bag: everything), 3 fish, 4 items, 5 heads, 7 bodies, 8 tails,
    // 14 carrier-billed goods.
    using STORE_TAB_TYPE = int;
    uint32_t id{};  // column 0: the id buy requests send and reward lists name
    int32_t values1_5[5]{};  // columns 1-5
    uint32_t goodsCount{};  // column 6: goods in the entry, 0 to 10
    int32_t goodsKind[10]{};  // columns 7-16: 0 an item, 1 a fish
    int32_t goodsId[10]{};  // columns 17-26: an item prototype (kind 0) or a race (kind 1)
    int32_t goodsAmount[10]{};  // columns 27-36
    int32_t values37_46[10]{};  // columns 37-46
    int32_t nameId{};  // column 47: a "String_Store" row
    uint32_t descriptionId{};  // column 48: a "String_Store" row
    std::string picture{};  // column 49
    uint32_t flags{};  // column 50
    uint32_t priceCount{};  // column 51: price options in use, 0 to 5
    uint32_t pricePercent{};  // column 52: applied to every option's price
    uint32_t level{};  // column 53: the level the entry is meant for
    int32_t moneyType1{};  // column 54: 0 gold, 1 reefgem, 2 keys
    uint32_t price1{};  // column 55
    uint32_t priceValue1{};  // column 56
    int32_t moneyType2{};  // column 57
    uint32_t price2{};  // column 58
    uint32_t priceValue2{};  // column 59
    int32_t moneyType3{};  // column 60
    uint32_t price3{};  // column 61
    uint32_t priceValue3{};  // column 62
    int32_t moneyType4{};  // column 63
    uint32_t price4{};  // column 64
    uint32_t priceValue4{};  // column 65
    int32_t moneyType5{};  // column 66
    uint32_t price5{};  // column 67
    uint32_t priceValue5{};  // column 68

    static constexpr uint32_t kMaxGoods = 10;
    static constexpr uint32_t kMaxPrices = 5;
    // Column 50: the entry cannot be given as a gift.
    static constexpr uint32_t kNoGift = 65536;

    Store();

    // One offer as packets carry it: a presence flag, then the fields when it is positive. A
    // record that ends early keeps its defaults; goods or prices beyond the record are skipped.
    void Load(IStreamBuffer& in);

    // Price option `option` (0 to 4); an option outside that range reads as gold at price 0.
    int32_t MoneyType(uint32_t option) const;
    uint32_t Price(uint32_t option) const;
    // The goods in use: column 6 capped at kMaxGoods.
    uint32_t GoodsInUse() const;

    static const ftable::RowSchema<Store>& Schema();
};
