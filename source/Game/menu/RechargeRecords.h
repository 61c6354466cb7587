#pragma once
// The portal's shop, guild and ranking records: the recharge guide, the guild logo catalogue and
// the leaderboard rewards. Plain values.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The currency of the guild logo price, as the portal sends it.
typedef int32_t CURRENCY_TYPE;

struct GuildLogo {
    std::string name;
    std::string url;
};

struct RechargeItem {
    std::string type;
    bool enabled = false;
    int32_t quantity = 0;
    bool islink = false;
    bool external = false;
    std::string url;
    std::string page;
    std::string params;
};

struct Reward {
    int32_t type = 0;
    int32_t id = 0;
    int32_t quantity = 0;
};

struct RewardRule {
    int32_t type = 0;
    int32_t value = 0;
    std::vector<Reward> rewards;
};

struct LBReward {
    std::set<int32_t> lb_ids;
    bool is_last_week = false;
    uint32_t lb_end_time = 0;
    std::vector<RewardRule> rules;
    std::vector<RewardRule> rules2;
};
