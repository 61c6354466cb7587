/*
 * Keeps guild records in memory and asks the lobby for those that are absent or too old. GetGuild
 * returns at once with what it has, and the answer reaches UpdateGuild later. The set of requested
 * ids links the two: an id stays in it until its record arrives or the set is cleared, which
 * prevents repeated requests.
 */
#include "vkrn_client/GuildCache.h"

#include "base/thread/OS.h"
#include "vkrn_client/vkrn_client.h"

#include <atomic>

namespace vkrn {

namespace {
std::atomic<uint32_t (*)()> g_cacheClock{nullptr};
}

uint32_t CacheNowMS()
{
    uint32_t (*clock)() = g_cacheClock.load(std::memory_order_relaxed);
    return clock ? clock() : OS::GetTimeMS();
}

void SetCacheClock(uint32_t (*clock)()) { g_cacheClock.store(clock, std::memory_order_relaxed); }

bool CachedGuild::Update(const GUILD& guild)
{
    // The comparison must come before the copy below overwrites the old values. Other fields, such
    // as the member count, are stored without counting as a change.
    bool changed = name != guild.name || logo != guild.logo || label != guild.label ||
                   label_value != guild.label_value;
    static_cast<GUILD&>(*this) = guild;
    cached_at = CacheNowMS();
    return changed;
}

CachedGuild* GuildCacheManager::GetGuild(unsigned id)
{
    // Id 0 stands for no guild, so it is neither looked up nor requested.
    if (id == 0)
        return nullptr;
    CachedGuild* entry = nullptr;
    auto it = guilds.find(id);
    if (it != guilds.end()) {
        entry = &it->second;
        // Unsigned subtraction gives the right age across clock wrap. A record stays fresh up to
        // and including 1800000 ms, which is 30 minutes.
        if (static_cast<uint32_t>(CacheNowMS() - entry->cached_at) <= kFreshMs)
            return entry;
    }
    // The current user's own guild is pushed by the guild service.
    if (!requested.count(id) && parent && id != parent->GetCurUser().GetGuildId()) {
        parent->SendUpdateGuildInfoReqest(id);
        requested.insert(id);
    }
    return entry;
}

bool GuildCacheManager::UpdateGuild(const GUILD& guild)
{
    requested.erase(guild.id);
    // Creates the entry when the id is new. It is then compared with an empty record, so a guild
    // with a name reports a change.
    return guilds[guild.id].Update(guild);
}

} // namespace vkrn
