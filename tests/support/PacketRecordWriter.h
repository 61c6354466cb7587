#pragma once
// Writers of the packet bodies of account and world records (the client only reads them).
#include "Game/data/AccountInfo.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/MarriageInfo.h"
#include "Game/data/PlayerItems.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

// Little-endian body bytes, field by field.
class BodyWriter {
public:
    template <class T>
    BodyWriter& put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        m_bytes.append(b, sizeof(T));
        return *this;
    }
    BodyWriter& u8(uint8_t v) { return put(v); }
    BodyWriter& u16(uint16_t v) { return put(v); }
    BodyWriter& i32(int32_t v) { return put(v); }
    BodyWriter& u32(uint32_t v) { return put(v); }
    BodyWriter& i64(int64_t v) { return put(v); }
    BodyWriter& f32(float v) { return put(v); }
    // An object id.
    BodyWriter& guid(uint64_t v) { return put(v); }
    // A platform user id: a 16-bit count of at most 11 and the id's bytes with its terminator.
    BodyWriter& userId(const std::string& id)
    {
        const std::string bytes = (id + '\0').substr(0, 11);
        u16(uint16_t(bytes.size()));
        return raw(bytes);
    }
    BodyWriter& raw(const std::string& s)
    {
        m_bytes += s;
        return *this;
    }
    // A 16-bit length and the bytes.
    BodyWriter& text(const std::string& s)
    {
        u16(uint16_t(s.size()));
        return raw(s);
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

std::string WritePlayerItemsBody(const PlayerItems& item, int32_t version);
std::string WriteAccountInfoBody(const AccountInfo& info);
// `pairs` pairs from the lists (at most 42 are taken from them; more are written as zeros).
std::string WriteAccountProfileBody(const AccountProfile& profile, uint32_t pairs);
std::string WriteMarriageInfoBody(const MarriageInfo& info);
// `lost` is the first of the six trailing values, which the reader overwrites.
std::string WriteMarriageRequestBody(const MarriageRequest& request, int32_t lost);
// A shop row as carried in a body (flag 1 and the row).
std::string WriteStoreBody(const Store& row);

// A whole achievement body.
struct AchievementBody {
    AchievementRecord ach;
    std::vector<int32_t> extra;           // one value per condition
    std::vector<AchievementBody> nested;  // for conditions of kind 13 whose value is 1, in order
    struct Slot {
        int32_t f = 0;  // 0: the three columns of the slot follow; otherwise a shop row
        Store row;
    } slots[3];
};
std::string WriteAchievementBody(const AchievementBody& body);

} // namespace testkit
