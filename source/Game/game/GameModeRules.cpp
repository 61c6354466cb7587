/*
 * Answers whether a mode is locked for the current user, which team mode a mode has, and which
 * creatures a tower-defence wave shows. The lock tests read the user and the mode list from Game
 * at each call and treat missing data as unlocked, except the lookup by mode id, which then
 * answers locked. The wave display goes through the shared mapProtoId: it is cleared, then elites
 * and normal creatures add their counts to it.
 */
#include "Game/game/GameModeRules.h"

#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>

int g_newbie_protect_level = 10;

std::map<int, int> mapProtoId;

namespace {

const GameRoomUser* CurrentRuleUser()
{
    Game* game = Game::getInstance();
    return game ? game->GetCurUser() : nullptr;
}

// The record at index of the current list, or null.
const _st_game_mode_data* CurrentModeRecord(int index)
{
    Game* game = Game::getInstance();
    if (!game || index < 0)
        return nullptr;
    // The index counts within the list GetGameModeInfo picks at this moment and the pointer leads
    // into it, so keep neither across a change of list.
    const std::vector<_st_game_mode_data>& list = game->GetGameModeInfo();
    return size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

template <size_t N>
bool ModeListHas(const int (&modes)[N], int mode)
{
    return std::find(std::begin(modes), std::end(modes), mode) != std::end(modes);
}

} // namespace

bool IsEasyRoom(const RoomAttributeValue& value)
{
    return value.m_type == 0 || value.m_int != 2;
}

bool IsUserMatchFFAMode(int matchType)
{
    return matchType != 24;
}

bool IsUserLevelLimited()
{
    const GameRoomUser* user = CurrentRuleUser();
    // Compared as unsigned, a negative level becomes a huge number and does not count as limited.
    return user && unsigned(user->m_level) <= unsigned(g_gameroomDifficultGrade);
}

bool IsUserLevelProtected()
{
    const GameRoomUser* user = CurrentRuleUser();
    return user && unsigned(user->m_level) <= unsigned(g_newbie_protect_level);
}

bool IsLevelLocked(int index)
{
    const GameRoomUser* user = CurrentRuleUser();
    const _st_game_mode_data* record = CurrentModeRecord(index);
    if (!user || !record)
        return false;
    // Reaching the requirement is enough: 10 locks level 9 and opens at 10. The -1 needs its own
    // test, as it would otherwise pass for a very low requirement.
    return record->requiredLevel == -1 || record->requiredLevel > user->m_level;
}

bool IsPassportLocked(int modeId)
{
    Game* game = Game::getInstance();
    const GameRoomUser* user = CurrentRuleUser();
    // A found user implies a game, so game is not null once the lookup is reached.
    if (!user || !game->m_mapPassport[modeId].needsPassport)
        return false;
    const auto owned = user->m_specialItems.find(modeId);
    return owned == user->m_specialItems.end() || !owned->second;
}

bool IsAchieveLocked(int modeId)
{
    Game* game = Game::getInstance();
    if (!game || modeId < 0)
        return false;
    const auto it = game->m_mapModeAchievement.find(unsigned(modeId));
    return it != game->m_mapModeAchievement.end() && !it->second.Completed();
}

bool IsTuitionLocked(int modeId)
{
    Game* game = Game::getInstance();
    const GameRoomUser* user = CurrentRuleUser();
    if (!user)
        return false;
    const bool gated = std::find(game->m_vecGateModes.begin(), game->m_vecGateModes.end(), modeId) !=
                       game->m_vecGateModes.end();
    return gated && unsigned(user->m_level) <= 14u && IsTaskDone(game->m_gateTaskId) != 1;
}

bool IsModeLocked(int index)
{
    const _st_game_mode_data* record = CurrentModeRecord(index);
    if (!record)
        return false;
    const int modeId = int(record->modeId);
    // The level lock takes the index because each player-count variant has its own required level;
    // the other locks go by mode id.
    if (IsTuitionLocked(modeId) || IsLevelLocked(index) || IsPassportLocked(modeId))
        return true;
    return modeId >= 0 && IsAchieveLocked(modeId);
}

bool VoDereModeLocked(int modeId)
{
    Game* game = Game::getInstance();
    if (!game)
        return true;
    const std::vector<_st_game_mode_data>& list = game->GetGameModeInfo();
    // The first record with this id decides, whatever later variants require.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].modeId == unsigned(modeId))
            return IsModeLocked(int(i));
    return true;
}

int GetBossModeUnlockedLevel()
{
    Game* game = Game::getInstance();
    int result = -1;
    if (game)
        for (const _st_game_mode_data& record : game->GetGameModeInfo())
            if (record.modeId >= 38 && record.modeId <= 41 && (result < 0 || record.requiredLevel < result))
                result = record.requiredLevel;
    return result < 0 ? 1 : result;
}

bool IsStoryMode()
{
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    return levels && levels->IsCurGameLevelStoryMode();
}

bool IsModeHideSettingAndChat()
{
    Game* game = Game::getInstance();
    if (!game || !game->m_bTutorialLevel)
        return false;
    if (ui::World().IsTuitionOfType(708))
        return false;
    return IsStoryMode();
}

uint8_t TeamModeOfMode(int modeId)
{
    static const int kTwoTeams[] = {3, 6, 7, 10, 22};
    static const int kSolo[] = {8, 9, 14, 15, 16, 19, 23, 27, 32};
    static const int kOneTeam[] = {11, 12, 13, 20, 25, 26, 28, 29, 30, 33, 39, 40, 41};
    if (ModeListHas(kTwoTeams, modeId))
        return 2;
    if (ModeListHas(kSolo, modeId))
        return 3;
    if (ModeListHas(kOneTeam, modeId))
        return 4;
    return 1;
}

uint8_t TeamModeOfPlayerCount(uint32_t playerCount)
{
    return playerCount > 1 ? 4 : 3;
}

bool IsSoloSearchMode(int modeId)
{
    // TeamModeOfMode gives 17 and 18 the default 1, so they are named here.
    return modeId == 17 || modeId == 18 || TeamModeOfMode(modeId) == 3;
}

void GetTowerAIDisplayInfo(int wave, int cycle)
{
    ObjectServer* server = ObjectServer::s_instance.get();
    // Leaving here keeps the counts of the previous computation in mapProtoId.
    if (!server || !server->GetPlayGround())
        return;
    ComputeTowerAIDisplayInfo(wave, cycle);
}

namespace {

void AddTowerElites(int wave, int w)
{
    // The delta test must stand before the modulo, which would otherwise divide by zero.
    if ((wave == _i_ai_max_waves && _i_td_boss_proto > 0) || wave < 1 || _i_elite_wave_delta < 1 ||
        w % _i_elite_wave_delta != 0)
        return;
    // With a delta of 5, running wave 15 is the third elite wave and takes count 2. The clamp lets
    // waves past the 32nd reuse the last count, while the type below keeps cycling: with two
    // types, wave 15 shows type 0.
    const int k = std::clamp(w / _i_elite_wave_delta - 1, 0, 31);
    if (_i_elite_num[k] < 1)
        return;
    int j = w / _i_elite_wave_delta - 1;
    if (_i_elite_type_num >= 1)
        j %= _i_elite_type_num;
    // The elite lists hold 32 entries whatever the type count says.
    if (j >= 0 && j < _i_elite_type_num && j < 32)
        mapProtoId[_i_elite_list[j]] += _i_elite_num[k];
}

int TowerProto(int x, int towerCount)
{
    // The cycle has one slot more than there are towers, and that slot shows the first again:
    // three towers run 0, 1, 2, 0, then start over.
    const int i = x % (towerCount + 1);
    return (i >= 0 && i < towerCount) ? _i_ai_tower_proto_id[i] : _i_ai_tower_proto_id[0];
}

void AddTowerNormals(int w)
{
    // A batch size of 0 or less has no batches: no normal creatures are shown.
    const int m = _i_ai_max_num;
    if (m < 1)
        return;
    // The display covers the last b creatures up to number n, spread over at most two batches of
    // m. For n = 25 and m = 10, f is 2, g is 5 and b is 10: five come from batch 2 and five from
    // batch 1.
    const int n = int(float(w) * _i_ai_tolerance);
    const int f = (n - 1) / m;
    const int g = n % m == 0 ? m : n % m;
    const int b = std::min(n, m);
    const int c = int(std::count_if(std::begin(_i_ai_tower_proto_id), std::end(_i_ai_tower_proto_id),
                                    [](int id) { return id != 0; }));
    // This catches n = 0, where g is a full batch but b is 0.
    if (b < g)
        return;
    int last = TowerProto(f, c);
    if (f + 1 == _i_ai_max_waves && _i_td_boss_proto > 0)
        last = _i_td_boss_proto;
    mapProtoId[last] += g;
    if (b > g) {
        // Here n is above m, so f is at least 1 and the batch before it exists.
        int rest = TowerProto(f - 1, c);
        if (f == _i_ai_max_waves && _i_td_boss_proto > 0)
            rest = _i_td_boss_proto;
        mapProtoId[rest] += b - g;
    }
}

} // namespace

void ComputeTowerAIDisplayInfo(int wave, int cycle)
{
    mapProtoId.clear();
    // The running wave goes on through the cycles: wave 3 of cycle 2 with 20 waves is 43. Elites
    // also get the plain wave, since their boss test is made per cycle.
    const int w = cycle >= 1 ? wave + cycle * _i_ai_max_waves : wave;
    AddTowerElites(wave, w);
    AddTowerNormals(w);
}
