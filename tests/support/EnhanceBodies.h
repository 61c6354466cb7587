#pragma once
// The enhancement reply's records as the server writes them, for tests that hand the session
// full lists and updates.
#include "support/PacketRecordWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// An attribute on the wire: id, flags and, with details, seven values and the cost pairs; a new
// record's attribute ends with its maxima.
struct EnhanceAttr {
    uint32_t id = 0;
    uint8_t flagA = 0, flagB = 0;
    bool detail = false;
    uint32_t d[7] = {};
    std::vector<std::pair<uint32_t, uint32_t>> costs, maxima;
};

inline EnhanceAttr MakeEnhanceAttr(uint32_t id, uint8_t flagA, std::vector<uint32_t> details = {})
{
    EnhanceAttr a;
    a.id = id;
    a.flagA = flagA;
    a.detail = !details.empty();
    for (size_t k = 0; k < details.size() && k < 7; ++k)
        a.d[k] = details[k];
    return a;
}

inline std::string EnhanceAttrBody(const EnhanceAttr& a, bool isNew)
{
    BodyWriter w;
    w.u32(a.id).u8(a.flagA).u8(a.flagB).u8(a.detail ? 1 : 0);
    if (a.detail) {
        for (uint32_t v : a.d)
            w.u32(v);
        w.u32(uint32_t(a.costs.size()));
        for (auto [x, y] : a.costs)
            w.u32(x).u32(y);
    }
    if (isNew) {
        w.u32(uint32_t(a.maxima.size()));
        for (auto [x, y] : a.maxima)
            w.u32(x).u32(y);
    }
    return w.str();
}

// One fish's record: its attributes, the notice flag w, the four bonuses from firstValue (then 2, 3,
// 4) and the limit flag.
inline std::string EnhanceRecordBody(uint32_t id, bool isNew, const std::vector<EnhanceAttr>& attrs, uint8_t w,
                                     uint32_t firstValue, uint8_t limit)
{
    BodyWriter b;
    b.u32(id).u8(isNew ? 1 : 0).u32(uint32_t(attrs.size()));
    for (const EnhanceAttr& a : attrs)
        b.raw(EnhanceAttrBody(a, isNew));
    b.u8(w);
    if (w)
        b.u32(0);
    b.u32(firstValue).u32(2).u32(3).u32(4).u8(limit);
    return b.str();
}

} // namespace testkit
