#pragma once
// Stand-ins for what the rich-text message list uses of services not built yet: the guild
// trophies of the ranking manager, the user trophy drawn over a portrait and the names of
// marriage rings. Each keeps its callers' contract with the least behaviour
// (nothing configured, nothing drawn, but calls are recorded); their own code replaces them.
#include "Game/menu/RechargeRecords.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"

#include "vkrn_client/Leaderboard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fplayer {
class character;
}

// Display name of a marriage ring type; empty for an unknown type.

// The guild-trophy part of the ranking manager: absent until the rankings exist.
class CRankMgr : public Singleton<CRankMgr> {
public:
    void Update(int) {}
    // The trophy image file and index of a guild; false (file empty, index -1) when none.
    bool GetGuildTrophyIcon(unsigned guildId, std::string& file, int& index, bool) const;
    // The rank-reward ids and value of the mode synchronisation.
    void ClearRankInfo()
    {
        m_rankIds.clear();
        m_rankValue = 0;
    }
    std::vector<uint32_t> m_rankIds;
    uint8_t m_rankValue = 0;
    // The leaderboard pages handed over (recorded: what and how many records).
    struct Handed {
        std::string what;
        std::vector<uint32_t> numbers;
        size_t records = 0;
    };
    void RefreshTrophyRank(unsigned board, unsigned scoreType, const std::vector<USER_RANK_SCORE_INFO>& records)
    {
        m_handed.push_back({"trophy", {board, scoreType}, records.size()});
    }
    void PushbackFriendRank(unsigned board, const std::vector<USER_RANK_SCORE_INFO>& records)
    {
        m_handed.push_back({"friends", {board}, records.size()});
    }
    void PushBackRankDetail(unsigned a, unsigned b, unsigned c, unsigned d,
                            const std::vector<USER_RANK_SCORE_INFO>& records)
    {
        m_handed.push_back({"detail", {a, b, c, d}, records.size()});
    }
    std::vector<Handed> m_handed;
    // The leaderboard rewards the portal last listed (empty until then). Without the rankings
    // no rank period is known to end.
    void SetData(const std::vector<LBReward>& rewards) { m_rewards = rewards; }
    bool IsRankReachedEndTime() const { return false; }
    std::vector<LBReward> m_rewards;
    // The aquarium's trophy. No week-trophy rule is configured without the rankings, so no user
    // holds a week trophy and a tank shows the honour trophy of its owner's honour index.
    int GetWeekTrophyIdx(const _UserId&, bool) const { return -1; }
    bool IsShowWeekTrophyInAquarium(int, int) const { return false; }
    int GetAquaTrophyId(int honour, int) const;
};
// The default guild honour icon index: such a trophy is not shown.
constexpr int default_guild_honor_icon_idx = 5;

// Draws the user's rank trophy over a screen rectangle (recorded here).
struct TrophyCall {
    std::string user;
    int x, y, w, h;
    const fplayer::character* clipTo;
};
void ShowUserTrophyIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo, bool);
// The trophy calls since the last take, oldest first.
std::vector<TrophyCall> TakeTrophyCalls();

struct SnsLoginData;
// A social network's login component reports here: success, network, its data (owned by the
// component), an error text, and the caller's user data.
typedef void (*SnsLoginCallback)(bool ok, int network, SnsLoginData* data, const std::string* error, void* user);
// Starts a social network's own login; no network offers one here, so it never starts (false)
// and the caller falls back to the portal's page.
bool TryToLoginSns(int network, SnsLoginCallback callback, void* user);
// The portrait address a social network's login data holds; none is known here.
inline std::string SnsPortraitAddress(int, const SnsLoginData*) { return std::string(); }
// Logs in to the portal with a social network's credentials: nothing to do without one.
void LoginGameWithSns(int network, SnsLoginData* data);
