/*
 * Collects a level's rewards as a list of kinds with amounts, then gives a reward its picture. A
 * shop item takes another path in both steps: its figure is a store row, and that row is requested
 * from the session instead of an icon being set.
 */
#include "Game/menu/GameLevelRewards.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"

#include <iterator>

namespace {

struct RewardIcon {
    const char* highlighted;
    const char* plain;
};

// By `GL_LEVEL_REWARD_TYPE`; a shop item has none.
constexpr RewardIcon kRewardIcons[] = {
    {"gold01.png", "gold.png"},   {"reefgem01.png", "reefgem.png"}, {"item_key.png", "item_key.png"},
    {"medal.png", "medal.png"},   {"exp01.png", "exp.png"},         {"exp01.png", "exp.png"},
};

} // namespace

void GetGameLevelRewardData(GameLevelRecord* level, std::vector<_st_game_level_reward_data>& out, bool first)
{
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    if (!level || !levels)
        return;
    // Kind 5 is not gathered, although the icon table has an entry for it.
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        const int value = levels->GetGameLevelReward(level, first, GL_LEVEL_REWARD_TYPE(kind));
        _st_game_level_reward_data reward;
        reward.kind = kind;
        // The figure is a store row here, not a quantity: 1203 becomes storeId 1203 with amount 1,
        // while 0 gives amount 0 and is not appended.
        if (kind == GL_LEVEL_REWARD_TYPE_6) {
            reward.storeId = value;
            reward.amount = value > 0 ? 1 : 0;
        } else {
            reward.amount = value;
        }
        if (reward.amount > 0)
            out.push_back(reward);
    }
}

void SetGameLevelRewardInfo(_st_game_level_reward_data& reward, int kind, bool highlighted)
{
    // The table ends at kind 5, so a shop item falls through to the store request.
    if (kind >= 0 && kind < int(std::size(kRewardIcons))) {
        reward.icon = highlighted ? kRewardIcons[kind].highlighted : kRewardIcons[kind].plain;
        reward.model.m_picture = reward.icon;
        return;
    }
    CGameSession* session = CGameSession::s_instance.get();
    if (kind == GL_LEVEL_REWARD_TYPE_6 && session && !session->GetStoreInMap(reward.storeId))
        session->SendGetSpecificStore(unsigned(reward.storeId));
}
