#pragma once
#include "base/proto/UserRecords.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GuildRecords.h"

#include <cstdint>
#include <string>

namespace vkrn {

// Bits of a user-information update mask.
enum : uint32_t {
    USER_MASK_NAME = 0x00000001,
    USER_MASK_PORTRAIT = 0x00000002,
    USER_MASK_FLOWER = 0x00000004,
    USER_MASK_STATE = 0x00000008,
    USER_MASK_GENDER = 0x00000010,
    USER_MASK_GAME_ID = 0x00000020,
    USER_MASK_RELATION = 0x00010000,
    USER_MASK_INTIMACY = 0x00080000,
    USER_MASK_GAME_ATTRS = 0x00100000,
    USER_MASK_ALL = 0xFFFFFFFF,
};

// The game attribute that holds a user's guild id.
constexpr uint32_t kGuildIdAttr = 21;

// A platform user as the client knows it.
class User : public UserInfo_V2 {
public:
    static constexpr uint32_t kStaleMs = 300000;
    enum : uint8_t { RELATION_BLACK = 0, RELATION_FRIEND = 1, RELATION_NONE = 3 };

    User();
    User(const User& o);
    User& operator=(const User& o);
    User& operator=(const GuildMemberInfo& info);
    virtual ~User();

    // The name; an unnamed user with an id gets its default name, once.
    const char* GetName() const;
    static kqv::string_t<32> GetDefaultUserName(const _UserId& id);
    static bool IsDefaultUserName(const char* name);
    bool IsDefaultName() const { return IsDefaultUserName(m_name.c_str()); }

    bool IsOnline() const { return (m_state & STATE_ONLINE) != 0; }
    bool IsPlaying() const { return (m_state & STATE_PLAYING) != 0; }
    bool IsObserver() const { return (m_state & STATE_OBSERVER) != 0; }
    bool IsRealFriend() const { return m_relation == RELATION_FRIEND; }
    uint32_t GetFriendIntimacy() const { return m_intimacy; }
    bool ExistsGameUserAttr(const uint32_t& key) const { return m_attrs.count(key) != 0; }

    void UpdateCurrency(uint32_t amount) { m_currency = amount; }
    void UpdateFlower(uint32_t flowers) { m_flowers = flowers; }
    void SetPortraitUrl(const char* url);

    // Stale: flagged, or a stranger not updated for 5 minutes (clock `now`).
    bool NeedUpdate() const;
    bool NeedUpdate(uint32_t now) const;
    // Writes the fields the mask selects.
    void UpdateInfo(const UserInfo_V2& info, uint32_t mask);
    // Marks the record as just updated from the server.
    void Touch(uint32_t now)
    {
        m_updateTime = now;
        m_needUpdate = false;
    }

    // Guild part.
    uint32_t GetGuildId() const;
    void SetGuildId(uint32_t id);
    const char* GetGuildName() const;
    const char* GetGuildlogoFileName() const;
    uint32_t GetTitle() const;
    uint32_t SetTitle(uint32_t title);
    int32_t GetJoinTime() const;
    int32_t GetGuildMemberAttr(uint32_t index) const;
    int32_t SetValue(uint32_t index, int32_t value);
    const std::string& SetStr(uint32_t index, const std::string& text);
    void UpdateMemberInfo(const GUILD_MEMBER& member);
    const GUILD_MEMBER* GetMember() const { return m_member; }

    uint32_t m_currency = 0;
    uint32_t m_gameId = 0;
    uint32_t m_updateTime;
    bool m_needUpdate = true;
    std::string m_friendText;
    uint8_t m_relation = RELATION_NONE;
    uint32_t m_intimacy = 0;
    // Likes ("goods") the user was given in the current room.
    int32_t m_goodNum = 0;

private:
    GUILD_MEMBER* m_member = nullptr; // owned
};

// The logged-in player.
class CurrentUser : public User {
public:
    CurrentUser() = default;
    CurrentUser(const CurrentUser&) = default;
    CurrentUser& operator=(const CurrentUser&) = default;
    ~CurrentUser() override = default;

    void UpdateCurrency(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4)
    {
        m_currency1 = a1;
        m_currency2 = a2;
        m_currency = a3;
        m_currency4 = a4;
    }
    using User::UpdateCurrency;

    std::string m_secret; // login secret
    std::string m_text2;
    uint32_t m_value0 = 0;
    uint32_t m_currency1 = 0;
    uint32_t m_currency2 = 0;
    uint32_t m_currency4 = 0;
    kqv::string_t<32> m_account;
    uint32_t m_loginValue = 0;
};

} // namespace vkrn
