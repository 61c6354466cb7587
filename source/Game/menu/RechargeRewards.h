#pragma once
// What the top-up screens share about a portal reward: the picture of a reward that is no goods,
// the store row behind an "item" reward, the previews their reward slots show, and the first
// top-up's gift as the tier they list first.
#include <string>

class ModelInfo;
struct FirstRechargeInfo;
struct RechargeInfo;
struct RechargeRewardItem;
struct Store;

// "coin", "cash", "speaker" and "key" rewards' pictures; null for any other type.
const char* RechargeRewardPicture(const std::string& type);
// The row from the store table, else from the rows the game session received; null when neither
// has it, and then the row is asked of the game server.
const Store* RechargeRewardStore(int id);
// A small reward slot's preview: the reward's picture, or the goods dressed on the aquarium's first
// fish once its row is known; otherwise the preview stays as it was.
void RechargeRewardSmallPreview(const RechargeRewardItem& reward, ModelInfo& preview);
// A large reward slot's preview of the goods' row, dressed for the target's race; a model of type
// 2 is not centred.
void RechargeRewardLargeModel(const Store* row, ModelInfo& preview);
// The first top-up's gift as a tier: its status, amounts, reefgems and rewards.
RechargeInfo FirstRechargeTier(const FirstRechargeInfo& first);
