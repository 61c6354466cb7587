#pragma once
// The web portal's records that the home screens pass around: message-board entries, the
// new-year greeting state, top-up reward tiers and the first top-up offer. Plain values.
#include <cstdint>
#include <string>
#include <vector>

struct VisitInfo {
    uint32_t type = 0;
    std::string id;
    std::string uid;
    std::string nickname;
    // Seconds since 1970, as decimal digits.
    std::string timestamp;
    // Empty for a plain visit.
    std::string content;
};

struct NewYearGreetingInfo {
    bool enabled = false;
    bool greeted = false;
    int32_t remain = 0;
};

struct RechargeRewardItem {
    std::string type;
    int32_t id = 0;
    int32_t count = 0;
};

struct RechargeInfo {
    int32_t status = 0;
    int32_t level = 0;
    std::string name;
    std::string amount_rmb;
    std::string amount_dollar;
    int32_t quantity = 0;
    std::vector<RechargeRewardItem> awards;
    int32_t user_total_reefgem = 0;
};

struct FirstRechargeInfo {
    int32_t status = 0;
    std::string amount;
    std::string amount_dollar;
    int32_t reefgem_quantity = 0;
    std::vector<RechargeRewardItem> awards;
};
