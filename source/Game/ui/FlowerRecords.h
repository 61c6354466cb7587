#pragma once
// The portal's flower records: the kinds on sale, a player's givers and flower record.
#include <cstdint>
#include <string>
#include <vector>

struct FlowerItem {
    std::string id;
    int32_t count = 0;
    int32_t money_type = 0;
    int32_t price = 0;
};

struct GiverInfo {
    std::string uid;
    std::string nickname;
    std::string timestamp;
    int32_t count = 0;
};

struct FlowerInfo {
    int32_t count = 0;
    int32_t count_in_this_week = 0;
    std::vector<GiverInfo> main_givers;
    std::vector<GiverInfo> recent_givers;
    std::string leaderboard_id;
    int32_t rank = 0;
};
