#pragma once
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "vkrn_client/User.h"

#include <cstddef>
#include <cstdint>
#include <map>

struct RoomUserInfo;

namespace vkrn {

class vkrn_client;

// Every platform user the client has heard of, except the current user, who
// lives in the facade; lookups and updates of that id go to the facade's record.
class UserCacheManager {
public:
    static constexpr size_t kPruneAbove = 1000;
    static constexpr uint32_t kKeepMs = 3600000;

    explicit UserCacheManager(vkrn_client& client) : m_client(client) {}
    UserCacheManager(const UserCacheManager&) = delete;
    UserCacheManager& operator=(const UserCacheManager&) = delete;

    const User* GetUser(const _UserId& id) const;
    User* _GetUser(const _UserId& id);

    User* UpdateUser(const UserInfo_V2& info, uint32_t mask);
    User* UpdateUser(const _UserId& id, const UserInfoBasic& basic);
    User* UpdateUser(const GuildMemberInfo& info);
    // A friend record: whole, or the fields the mask selects.
    User* UpdateUser(const FriendInfo_V3& info);
    User* UpdateUser(const FriendInfo_V3& info, uint32_t mask);
    // A room member as the game server describes it; the full record is asked
    // of the lobby when the user is missing or stale.
    User* UpdateUser(const RoomUserInfo& info);

    size_t Count() const { return m_users.size(); }
    const std::map<_UserId, User>& Users() const { return m_users; }

private:
    // The current user or the entry of the id, created when missing.
    User& Target(const _UserId& id);
    void Prune(const User& keep, uint32_t now);

    vkrn_client& m_client;
    std::map<_UserId, User> m_users;
};

} // namespace vkrn
