#pragma once
#include "base/network/Buffer.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>

// Name, portrait URL and gender (1 male, 2 female).
struct UserInfoBasic {
    kqv::string_t<32> m_name;
    kqv::string_t<32> m_portrait;
    uint8_t m_gender = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// A user record, versioned: fields after the flower count are optional.
struct UserInfo_V2 : UserInfoBasic {
    // The bit of value 4, kept as received, says a social network is bound to the account.
    enum : uint8_t { STATE_ONLINE = 0x01, STATE_PLAYING = 0x02, STATE_SNS_BOUND = 0x04, STATE_OBSERVER = 0x20 };

    _UserId m_userId;
    uint8_t m_state = 0;
    uint32_t m_flowers = 0;
    kqv::string_t<32> m_text3;
    kqv::string_t<32> m_text4;
    ObjAttrs m_attrs;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct FriendInfo_V3 {
    UserInfo_V2 m_user;
    uint8_t m_realFriend = 0;
    int32_t m_gameId = 0;
    kqv::string_t<32> m_text;
    int32_t m_intimacy = 0; // optional on the wire

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct FriendGuildInfo {
    _UserId m_userId;
    kqv::string_t<32> m_text1;
    kqv::string_t<32> m_text2; // optional
    int32_t m_guildId = 0;     // optional

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct IgnoreInfo {
    _UserId m_userId;
    kqv::string_t<32> m_text;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};
