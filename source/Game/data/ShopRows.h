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
    uint32_t id{};  // column 0
    int32_t c1_5[5]{};  // columns 1-5
    uint32_t c6{};  // column 6
    int32_t goods0[10]{};  // columns 7-16
    int32_t goodsItem[10]{};  // columns 17-26
    int32_t goods2[10]{};  // columns 27-36
    int32_t goods3[10]{};  // columns 37-46
    int32_t c47{};  // column 47
    uint32_t c48{};  // column 48
    std::string c49{};  // column 49
    uint32_t c50{};  // column 50
    uint32_t c51{};  // column 51
    uint32_t c52{};  // column 52
    uint32_t c53{};  // column 53
    int32_t c54{};  // column 54
    uint32_t c55_56[2]{};  // columns 55-56
    int32_t c57{};  // column 57
    uint32_t c58_59[2]{};  // columns 58-59
    int32_t c60{};  // column 60
    uint32_t c61_62[2]{};  // columns 61-62
    int32_t c63{};  // column 63
    uint32_t c64_65[2]{};  // columns 64-65
    int32_t c66{};  // column 66
    uint32_t c67_68[2]{};  // columns 67-68

    static constexpr uint32_t kMaxGoods = 10;
    static constexpr uint32_t kMaxPrices = 5;

    Store();

    // One offer as packets carry it: a presence flag, then the fields when it is positive. A
    // record that ends early keeps its defaults; goods or prices beyond the record are skipped.
    void Load(IStreamBuffer& in);

    static const ftable::RowSchema<Store>& Schema();
};
