#pragma once
// The leaderboard state the rank, contest, trophy and aquarium screens share: friends' scores
// per board, the pages of a board's rank list (written into the game's detail records), the
// week-trophy models and switch, the shown user's week-trophy ranks, and the portal's rewards
// with the reward lines derived from them.
#include "Game/data/ShopRows.h"
#include "Game/menu/RechargeRecords.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "vkrn_client/Leaderboard.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <vector>

class BaseMenu;
struct GUILD_BRIEF_INFO;
struct _st_model_info;
struct rank_detail_info;
enum KQP_ERROR_CODE : int32_t;
namespace fplayer {
class character;
}

// Boards the manager knows by id.
constexpr unsigned rank_board_total_trophy = 41;
constexpr unsigned rank_board_week_trophy = 42;
constexpr unsigned rank_board_guild_week_trophy = 43;
// The page length that asks for the ranks around the user's own rank.
constexpr int rank_data_num_close_to_me = 11;
constexpr int default_week_trophy_npc_id = 1735;
constexpr int default_guild_honor_icon_idx = 5;

// One line of a reward list: ranks up to the limit not covered by an earlier line get it.
struct st_rank_reward {
    int32_t type = 0;
    int32_t rankLimit = 0;
    int32_t id = 0;
    Store goods;
    int32_t quantity = 0;
};

// Ranks ascending (unsigned: rank 0 would sort last).
bool SequenceFriendRank(const USER_RANK_SCORE_INFO& a, const USER_RANK_SCORE_INFO& b);

class CRankMgr : public Singleton<CRankMgr> {
public:
    // The clock of the end-of-period checks; tests put a fixed one here.
    typedef time_t (*Clock)();
    static Clock s_clock;

    CRankMgr() = default;
    virtual ~CRankMgr() = default;

    void Update(int) {}
    // Empties the week-trophy ids (an account synchronisation refills them).
    void ClearRankInfo() { m_weekTrophyIds.clear(); }
    std::map<uint32_t, std::vector<USER_RANK_SCORE_INFO>>& GetFriendRank() { return m_friendRank; }
    rank_detail_info* GetRankDetailInfo(unsigned board, unsigned period);
    // Keeps the ranked friends (rank 0 dropped), by rank.
    void PushbackFriendRank(unsigned board, const std::vector<USER_RANK_SCORE_INFO>& records);
    // One page of a board's rank list: entries by rank, then the board's total.
    void PushBackRankDetail(unsigned board, unsigned period, unsigned requested, unsigned start,
                            const std::vector<USER_RANK_SCORE_INFO>& records);
    // A page that never came: its ranks are asked again when they scroll in.
    void FailRankDetail(unsigned board, unsigned period, unsigned requested, unsigned start);
    void SetDetailCount(unsigned board, unsigned period, unsigned start, unsigned requested, size_t received);
    // The view holding the board, and that view's class; -1 when none.
    int GetRankListIdxBy(int board) const;
    int GetRankType(int board) const;
    // Records the shown user's rank on the week-trophy board.
    void RefreshTrophyRank(unsigned board, unsigned period, const std::vector<USER_RANK_SCORE_INFO>& records);
    // The reward-rule index of the user's week trophy, or -1; its model id, or 1735.
    int GetWeekTrophyIdx(const _UserId& user, bool lastWeek) const;
    int GetWeekTrophyId(const _UserId& user, bool lastWeek) const;
    int GetAquaTrophyId(int honour, int week) const;
    bool IsShowWeekTrophyInAquarium(int honour, int week) const;
    // The guild's week trophy: its icon in the record (model 1735 without a rule), index out.
    void GetGuildTrophyIcon(const GUILD_BRIEF_INFO& guild, _st_model_info& record, int& index, bool lastWeek) const;
    // The portal's rewards; a failed reply keeps the stored ones.
    void SetData(const std::vector<LBReward>& rewards);
    void InitPlayerReward();
    void InitGuildReward();
    std::vector<st_rank_reward>& GetPlayerReward() { return m_playerReward; }
    std::vector<st_rank_reward>& GetGuildReward() { return m_guildReward; }
    const std::vector<LBReward>& GetRewards() const { return m_rewards; }
    bool IsRewardsLoaded() const { return m_bRewardsLoaded; }
    // Writes the time left until endTime into the text field ("" when none).
    void SetRankEndTime(long endTime, fplayer::character* text, BaseMenu* menu);
    // The remaining-time text of SetRankEndTime.
    static std::string RankEndTimeText(long remaining);
    // Some stored reward's period has ended.
    bool IsRankReachedEndTime() const;
    // The portal's answer to a rewards request: a list that failed, or that ends no later than
    // the one held, holds the next end-of-period request back for a minute.
    void OnRewardsReply(bool ok, const std::vector<LBReward>& rewards);
    // No end-of-period request is held back.
    bool MayAskRewardsAgain() const;
    // The portal client's callback of a rewards request: hands the reply to the manager.
    static void CallbackGetRankReward(KQP_ERROR_CODE code, const std::vector<LBReward>& rewards, void* user);
    // Asks the portal for the rewards unless a request is held back; true when asked.
    bool AskRewards();
    static constexpr time_t kRewardRetrySeconds = 60;
    // The first stored reward of the board for that week; null when none.
    const LBReward* FindReward(int board, bool lastWeek) const;

    // The week-trophy models by rule index and their switch, from the account synchronisation.
    std::vector<uint32_t> m_weekTrophyIds;
    bool m_bShowWeekTrophy = false;
    int32_t m_myTrophyRank = -1;
    _UserId m_myTrophyUser;
    int32_t m_myLastTrophyRank = -1;
    _UserId m_myLastTrophyUser;

private:
    void InitReward(int board, std::vector<st_rank_reward>& out);

    std::vector<st_rank_reward> m_playerReward;
    std::vector<st_rank_reward> m_guildReward;
    std::vector<LBReward> m_rewards;
    bool m_bRewardsLoaded = false;
    time_t m_rewardRetryAt = 0;
    std::map<uint32_t, std::vector<USER_RANK_SCORE_INFO>> m_friendRank;
};
