/*
 * Finds, creates and refreshes user records by id, sending the current user's id to the record
 * held by the client object and others to a map. The UpdateUser() overloads get their record from
 * Target() and then write the part they were given. The overload with a mask also prunes the map
 * when it has grown large, so pointers kept from earlier calls may no longer be valid after it.
 */
#include "vkrn_client/UserCache.h"

#include "vkrn_client/GuildCache.h"
#include "vkrn_client/vkrn_client.h"

namespace vkrn {

const User* UserCacheManager::GetUser(const _UserId& id) const
{
    const CurrentUser& me = m_client.GetCurUser();
    if (id == me.m_userId)
        return &me;
    auto it = m_users.find(id);
    return it == m_users.end() ? nullptr : &it->second;
}

User* UserCacheManager::_GetUser(const _UserId& id) { return const_cast<User*>(GetUser(id)); }

User& UserCacheManager::Target(const _UserId& id)
{
    CurrentUser& me = m_client.GetCurUser();
    if (id == me.m_userId)
        return me;
    auto it = m_users.find(id);
    if (it == m_users.end()) {
        it = m_users.try_emplace(id).first;
        // A partial update names the user only through the key.
        it->second.m_userId = id;
    }
    return it->second;
}

User* UserCacheManager::UpdateUser(const UserInfo_V2& info, uint32_t mask)
{
    User& target = Target(info.m_userId);
    // A full update replaces the inherited record, attributes included, while currency, relation
    // and guild member data stay.
    if (mask == USER_MASK_ALL) {
        if (&info != static_cast<const UserInfo_V2*>(&target))
            static_cast<UserInfo_V2&>(target) = info;
    } else {
        target.UpdateInfo(info, mask);
    }
    uint32_t now = CacheNowMS();
    target.Touch(now);
    if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
        guilds->GetGuild(target.GetGuildId());
    if (m_users.size() > kPruneAbove)
        Prune(target, now);
    return &target;
}

void UserCacheManager::Prune(const User& keep, uint32_t now)
{
    uint32_t myGuild = m_client.GetCurUser().GetGuildId();
    for (auto it = m_users.begin(); it != m_users.end();) {
        const User& u = it->second;
        // Friends, blacklisted users, guild mates, room members and users updated within the last
        // hour stay. Guild id 0 means no guild and must not match other guildless users.
        bool stays = &u == &keep || u.m_relation < 2 || (myGuild != 0 && u.GetGuildId() == myGuild) ||
                     m_client.GetRoomUser(it->first) != nullptr ||
                     static_cast<uint32_t>(now - u.m_updateTime) < kKeepMs;
        // erase() returns the next valid iterator; advancing an erased one would be undefined.
        it = stays ? std::next(it) : m_users.erase(it);
    }
}

// Does not call Touch(), so a new entry still counts as stale and its full record can be
// requested.
User* UserCacheManager::UpdateUser(const _UserId& id, const UserInfoBasic& basic)
{
    User& target = Target(id);
    target.m_name = basic.m_name;
    target.m_portrait = basic.m_portrait;
    target.m_gender = basic.m_gender;
    return &target;
}

User* UserCacheManager::UpdateUser(const GuildMemberInfo& info)
{
    // Must come before Touch() below, after which the record looks fresh and no request would go
    // out.
    if (info.state & UserInfo_V2::STATE_ONLINE)
        m_client.GetUser(info.member.id, true);
    User& target = Target(info.member.id);
    target = info;
    target.Touch(CacheNowMS());
    return &target;
}

} // namespace vkrn
