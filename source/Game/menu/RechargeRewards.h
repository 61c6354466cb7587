#pragma once
// What the top-up screens share about a portal reward: the picture of a reward that is no goods,
// and the store row behind an "item" reward.
#include <string>

struct Store;

// "coin", "cash", "speaker" and "key" rewards' pictures; null for any other type.
const char* RechargeRewardPicture(const std::string& type);
// The row from the store table, else from the rows the game session received; null when neither
// has it, and then the row is asked of the game server.
const Store* RechargeRewardStore(int id);
