/*
 * Answers honour lookups from the tables in the Game instance's m_honour, fetched anew on each
 * call, so without a Game each lookup gives 0. Levels, groups and ranks are reached by index, and
 * the two searches walk their table upwards.
 */
#include "Game/game/Honours.h"

#include "Game/game/Game.h"

#include <algorithm>

namespace {

const HonourTables* Tables()
{
    Game* game = Game::getInstance();
    return game ? &game->m_honour : nullptr;
}

} // namespace

int GetHonorGroup(int level)
{
    const HonourTables* t = Tables();
    if (!t || t->groups.empty())
        return 0;
    int group = 0;
    // The early stop relies on ascending first levels: with 1, 10, 20, level 12 gives group 1.
    for (size_t i = 0; i < t->groups.size(); ++i) {
        if (t->groups[i] > level)
            break;
        group = int(i);
    }
    return group;
}

int GetTopHonorGroupMinLevel()
{
    const HonourTables* t = Tables();
    uint32_t top = 0;
    if (t)
        for (int32_t first : t->groups)
            top = std::max(top, uint32_t(first));
    return int(top);
}

int GetHonorGroupFirstLevel(int group)
{
    const HonourTables* t = Tables();
    // As unsigned, a negative group becomes huge and fails the same bound check.
    return t && unsigned(group) < t->groups.size() ? t->groups[size_t(group)] : 0;
}

int GetHonorGroupCount()
{
    const HonourTables* t = Tables();
    return t ? int(t->groups.size()) : 0;
}

int GetHonorPoint(int index)
{
    const HonourTables* t = Tables();
    return t && unsigned(index) < t->levels.size() ? int(t->levels[size_t(index)].second) : 0;
}

int GetHonorId(int index)
{
    const HonourTables* t = Tables();
    return t && unsigned(index) < t->levels.size() ? t->levels[size_t(index)].first : 0;
}

int GetTopHonorRank(int index)
{
    const HonourTables* t = Tables();
    // Ranks count from the top group's first level: if that is 20, index 22 reads ranks[2].
    const long long d = (long long)index - GetTopHonorGroupMinLevel();
    if (!t || d < 0 || d >= (long long)t->ranks.size())
        return 0;
    return t->ranks[size_t(d)];
}

int GetHonorLevelOfPoints(int points)
{
    const HonourTables* t = Tables();
    if (!t)
        return 0;
    int level = 0;
    // The entries must ascend by points; a value below the second entry's start gives 0.
    for (size_t i = 0; i < t->levels.size(); ++i) {
        if (int32_t(t->levels[i].second) > points)
            break;
        level = int(i);
    }
    return level;
}
