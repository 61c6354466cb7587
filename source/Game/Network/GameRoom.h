#pragma once
// The client's picture of a room on the game server: its members in order of arrival. The
// local player's record belongs to the game and is shared by both rooms.
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <vector>

class Item;
namespace vkrn {
class User;
}

// One item shown for a member; also the ordering of item lists.
class GameRoomUserItem {
public:
    GameRoomUserItem() = default;
    ~GameRoomUserItem();
    GameRoomUserItem(const GameRoomUserItem&) = delete;
    GameRoomUserItem& operator=(const GameRoomUserItem&) = delete;

    // A strict total order: missing records and items last, then items that are not
    // equipment before equipment, then by the item rows, then the larger object id first.
    bool operator()(const GameRoomUserItem* a, const GameRoomUserItem* b) const;

    Item* m_item = nullptr;
    int32_t m_count = 0;
    uint64_t m_value64 = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    // Bit value 4: bound to the guild m_guildId.
    uint8_t m_flags = 0;
    uint32_t m_guildId = 0;
};

class GameRoomUser {
public:
    GameRoomUser() { ResetGameRoomUser(); }
    ~GameRoomUser();
    GameRoomUser(const GameRoomUser&) = delete;
    GameRoomUser& operator=(const GameRoomUser&) = delete;

    void ResetGameRoomUser();
    // The stack counts of the items of that prototype.
    int GetItemNumber(unsigned protoId) const;

    _UserId m_userId;
    uint64_t m_guid = 0;
    uint8_t m_attr5 = 0;
    uint8_t m_attr4 = 0;
    int32_t m_level = 0;
    int32_t m_accountValue2 = 0;
    uint8_t m_accountValue3 = 0;
    int32_t m_accountValue4 = -1;
    int32_t m_keys = 0;
    // Whether an account record has reached this member: the first one is no change of keys.
    bool m_hasAccountRecord = false;
    int32_t m_accountValue9 = 0;
    int32_t m_accountValue12 = 0;
    // The hero's update values 70, 72, 3 (its level) and 71 at the last game over.
    int32_t m_lastExp[4] = {};
    std::vector<GameRoomUserItem*> m_items;
    boost::intrusive_ptr<eng::video::ITexture> m_portrait;
    int32_t m_portraitValue = 0;
    uint8_t m_ready = 0;
    uint8_t m_moneyByte = 0;
    int32_t m_exp = 0;
    int32_t m_money = 0;
    int32_t m_counters[4] = {};
    int32_t m_vipLevel = -1;
    int32_t m_vipConfirmed = -1;
    // Rebirths the member may take for free in a match (no packet fills it yet).
    int32_t m_freeRebirths = 0;
    // The bonus figure the final ranking shows (no packet fills it yet).
    int32_t m_bonus = 0;
    std::map<int, bool> m_specialItems;
    int32_t m_selectedSpecialItem = 0;
    int32_t m_selectedSpecialItemCount = 0;
    int32_t m_selectedValue = 0;
    int32_t m_itemCount1 = 0;
    int32_t m_itemCount2 = 0;

private:
    void ReleaseItems();
    void ReleasePortrait();
};

// A room attribute as an integer: 0 for a missing or text attribute (`present` says which).
inline int RoomIntAttr(const RoomAttributes& attrs, unsigned key, bool* present = nullptr)
{
    auto it = attrs.find(key);
    const bool has = it != attrs.end() && it->second.m_type != 0;
    if (present)
        *present = has;
    return has ? it->second.m_int : 0;
}

class GameRoom {
public:
    GameRoom() = default;
    ~GameRoom() { Reset(); }
    GameRoom(const GameRoom&) = delete;
    GameRoom& operator=(const GameRoom&) = delete;

    GameRoomUser* GetGameRoomUser(const _UserId& id) const;
    GameRoomUser* GetGameRoomUser(unsigned long long guid) const;
    void AddUser(const vkrn::User& user);
    void RemoveUser(const vkrn::User& user);
    // Deletes every member but the local one; no room.
    void Reset();

    uint32_t m_roomId = 0;
    std::vector<GameRoomUser*> m_users;
    GameRoomUser* m_self = nullptr;
};
