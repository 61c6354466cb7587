#pragma once
// The rewards of a story level as its card and its result show them: the figures of the level's
// reward columns, each with its icon, a shop item with its 3D preview.
#include "Game/menu/ModelInfo.h"

#include <string>
#include <vector>

struct GameLevelRecord;

struct _st_game_level_reward_data {
    int32_t amount = 0;
    // A `GL_LEVEL_REWARD_TYPE`.
    int32_t kind = 0;
    // The store row of a shop item (kind 6); 0 otherwise.
    int32_t storeId = 0;
    ModelInfo model;
    std::string icon;
};

// Appends the level's rewards of the first (or the second) reward set: gold, the premium currency,
// keys, medals, experience and a shop item, each with a figure above 0. Nothing for a null level.
void GetGameLevelRewardData(GameLevelRecord* level, std::vector<_st_game_level_reward_data>& out, bool first);
// The reward's icon by its kind (the highlighted one when `highlighted`; the preview draws it while
// it has no model); a shop item's store row is asked for when it is not cached.
void SetGameLevelRewardInfo(_st_game_level_reward_data& reward, int kind, bool highlighted);
