/*
 * Plain value records for game modes, their user counts and teams, each able to pack itself into a
 * stream buffer and unpack itself from one. Unpacking overwrites the fields in place.
 */
#pragma once
#include "base/network/Buffer.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <string>
#include <vector>

// A game mode.
struct GameInfo {
    uint32_t m_gameId = 0;
    RoomAttributes m_attrs;
    RoomSearchAttributes m_search;
    uint8_t m_kind = 0;
    // These three bytes travel with the record but do not affect equality.
    uint8_t m_byte2 = 0;
    uint8_t m_byte3 = 0;
    uint8_t m_byte4 = 0;
    ObjAttrs m_extra;

    // Game id, attributes, search text and conditions, kind; bytes 2 to 4
    // and the extra attributes take no part.
    bool operator==(const GameInfo& o) const;
    bool operator!=(const GameInfo& o) const { return !(*this == o); }
    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct GameUserInfo {
    _UserId m_userId;
    std::string m_text;
    uint8_t m_byte = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct GameModeUserCount {
    GameInfo m_game;
    int32_t m_count1 = 0;
    // Unpack into a fresh object to get 0 when the record leaves this out.
    int32_t m_userCount = 0; // optional

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct TeamMemberInfo {
    _UserId m_userId;
    kqv::string_t<32> m_name;
    ObjAttrs m_attrs;
    uint8_t m_status = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct TeamInfo {
    uint32_t m_teamId = 0;
    // Sent apart from the member list; nothing here checks that the leader is among m_members.
    _UserId m_leader;
    std::vector<TeamMemberInfo> m_members;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};
