#pragma once
#include "base/network/Buffer.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A room attribute: type 0 means the text, any other type the integer.
struct RoomAttributeValue {
    uint8_t m_type = 1;
    int32_t m_int = 0;
    kqv::string_t<32> m_text;

    bool operator==(const RoomAttributeValue& o) const;
    bool operator!=(const RoomAttributeValue& o) const { return !(*this == o); }
    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

class RoomAttributes : public std::map<unsigned int, RoomAttributeValue> {
public:
    using std::map<unsigned int, RoomAttributeValue>::map;
    // Same size, and every left entry equals the right entry of its key (a
    // missing key compares against a default value).
    bool operator==(const RoomAttributes& o) const;
    bool operator!=(const RoomAttributes& o) const { return !(*this == o); }
};

// One condition of a room search.
struct _RoomSearchAttribute {
    uint32_t m_key = 0;
    RoomAttributeValue m_value;
    int32_t m_comparison = 0; // one byte on the wire, before the value

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// A text and the conditions of a room search.
struct RoomSearchAttributes {
    std::string m_text;
    std::vector<_RoomSearchAttribute> m_attrs;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct RoomProperty {
    uint32_t m_roomId = 0;
    _UserId m_owner;
    std::string m_lobbyAddr;
    uint16_t m_lobbyPort = 0;
    int32_t m_num5 = 0;
    int32_t m_num2 = 0;
    int32_t m_num3 = 0;
    int32_t m_num4 = 0;
    int32_t m_num1 = 0;
    RoomAttributes m_attrs;
    uint32_t m_flags = 0;
    uint8_t m_clientByte = 1; // never on the wire

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct UserLocation {
    _UserId m_userId;
    std::string m_text;
    int32_t m_value = 0;
    RoomProperty m_room;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};
