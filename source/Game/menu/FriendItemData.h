#pragma once
// One row of a social network's friend list, as the friend picker lists it.
#include "Game/menu/ListDataBase.h"
#include "base/utils/kqvString.h"

#include <cstdint>

class FriendItemData : public ListDataBase {
public:
    // Bits of m_flags.
    static constexpr uint32_t kMemberCountMask = 0xFFFF;
    static constexpr uint32_t kGroupHeader = 0x10000;
    static constexpr uint32_t kGroupOpen = 0x20000;
    static constexpr uint32_t kSelected = 0x40000;

    // The friend's id at the network.
    kqv::string_t<32> m_id;
    // The account name a mention uses.
    kqv::string_t<32> m_name;
    // The name lists show.
    kqv::string_t<32> m_nick;
    // The picture address.
    kqv::string_t<32> m_head;
    // The group the row heads or belongs to; empty for plain rows.
    kqv::string_t<32> m_groupKey;
    uint32_t m_flags = 0;
};
