#pragma once
// The settings keys of a player past the first start of a version: the version's world
// introduction seen and the user's six mode cards read (each holds "1"). Runs and fixtures that
// are not about the introduction or the cards start with them, as a returning player does.
#include "Game/menu/MenuLGM.h"
#include "vkrn_client/vkrn_client.h"

#include <string>
#include <vector>

namespace testkit {

inline std::vector<std::string> FirstStartKeys(const std::string& version, const std::string& userId)
{
    std::vector<std::string> keys = {version + "_first_show_world_view"};
    for (const char* card : {"_catch_ghost_instruc", "_steal_egg_instruc", "_eat_fish_instruc", "_team_eat_instruc",
                             "_team_gold_instruc", "_collect_gold_instruc"})
        keys.push_back(userId + card);
    return keys;
}

// The same keys in the settings in memory, for the running version and user "10001".
inline void SetFirstStartKeys(const std::string& userId = "10001")
{
    for (const std::string& key : FirstStartKeys(g_version.c_str(), userId))
        LGM::SetLocalConfig(key.c_str(), "1");
}

} // namespace testkit
