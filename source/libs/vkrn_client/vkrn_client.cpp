#include "vkrn_client/vkrn_client.h"

#include "base/thread/Logger.h"
#include "base/thread/OS.h"

namespace vkrn {

int vkrn_client::s_instance_count = 0;

vkrn_client::vkrn_client(bool multiThreaded)
    : m_multi_threaded(multiThreaded), m_user_cache(*this), m_last_update_time(OS::GetTimeMS())
{
    if (s_instance_count == 0)
        Singleton<GuildCacheManager>::newInstance();
    ++s_instance_count;
    GuildCacheManager::s_instance->SetParent(this);
}

vkrn_client::~vkrn_client()
{
    LOG_N("vkrn_client::~vkrn_client(): this[%p]\n", static_cast<void*>(this));
    m_client_state = CLIENT_STOPPED;
    GuildCacheManager* guilds = GuildCacheManager::s_instance.get();
    if (guilds && guilds->GetParent() == this)
        guilds->SetParent(nullptr);
    if (--s_instance_count == 0 && guilds) {
        GuildCacheManager::s_instance = nullptr;
        delete guilds;
    }
}

User* vkrn_client::GetUser(const _UserId& id, bool request)
{
    if (id.empty())
        return nullptr;
    if (id == m_cur_user.m_userId)
        return &m_cur_user;
    User* user = m_user_cache._GetUser(id);
    if (request && (!user || user->NeedUpdate()) && !m_user_info_requests.count(id) && m_lobby) {
        // sending lands with the lobby session
    }
    return user;
}

const User* vkrn_client::GetRoomUser(const _UserId&) const { return nullptr; }

CachedGuild* vkrn_client::GetGuild(unsigned id)
{
    GuildCacheManager* guilds = GuildCacheManager::s_instance.get();
    return guilds ? guilds->GetGuild(id) : nullptr;
}

GUILD* vkrn_client::GetCurUserGuild()
{
    // Handlers may write into what this returns; the shared stand-in keeps id 0.
    static GUILD s_no_guild;
    if (GUILD* g = GetGuild(m_cur_user.GetGuildId()))
        return g;
    s_no_guild.id = 0;
    return &s_no_guild;
}

User* vkrn_client::GetCurGuildMember(const _UserId& id)
{
    if (id.empty() || !guild_members.count(id))
        return nullptr;
    return GetUser(id, true);
}

void vkrn_client::ClearGuild()
{
    m_cur_user.SetGuildId(0);
    guild_members.clear();
}

void vkrn_client::SendUpdateGuildInfoReqest(unsigned) {}

} // namespace vkrn
