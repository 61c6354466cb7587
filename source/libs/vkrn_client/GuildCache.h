#pragma once
#include "base/thread/Singleton.h"
#include "vkrn_client/GuildRecords.h"

#include <cstdint>
#include <map>
#include <set>

namespace vkrn {

class vkrn_client;

// The millisecond clock of the platform caches (OS::GetTimeMS unless a test
// puts its own clock in place; null restores it).
uint32_t CacheNowMS();
void SetCacheClock(uint32_t (*clock)());

// A guild kept by the cache; cached_at is the time of its last update.
class CachedGuild : public GUILD {
public:
    // Copies the record; true when its displayed identity changed.
    bool Update(const GUILD& guild);
};

// Process-wide cache of guild records, refreshed from the lobby when stale.
class GuildCacheManager : public Singleton<GuildCacheManager> {
public:
    static constexpr uint32_t kFreshMs = 1800000;

    GuildCacheManager() = default;
    ~GuildCacheManager() override = default;

    // The record (possibly stale) or null; a missing or stale record other
    // than the current user's own guild is requested once.
    CachedGuild* GetGuild(unsigned id);
    bool UpdateGuild(const GUILD& guild);
    void ClearRequestGuild() { requested.clear(); }
    void SetParent(vkrn_client* p) { parent = p; }
    vkrn_client* GetParent() const { return parent; }

    bool IsRequested(unsigned id) const { return requested.count(id) != 0; }
    size_t GuildCount() const { return guilds.size(); }

private:
    std::map<uint32_t, CachedGuild> guilds;
    std::set<uint32_t> requested;
    vkrn_client* parent = nullptr;
};

} // namespace vkrn
