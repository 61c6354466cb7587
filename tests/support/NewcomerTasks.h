#pragma once
// Newcomer tasks in the game's first task group, as the task rules read them: a test adds the
// tasks a check should find completed (or still active). The records live here; the group only
// points to them, so the helper outlives the game's use of them.
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"

#include <cstdint>
#include <deque>

namespace testkit {

class NewcomerTasks {
public:
    // Adds the task to group `group` of the game, completed or active.
    AchievementRecord& Add(Game& game, uint32_t id, bool completed, int group = 0)
    {
        AchievementRecord& task = m_tasks.emplace_back();
        task.id = id;
        task.Col(AchievementRecord::COL_KIND) = 3;
        task.CompletedWord() = completed ? 1 : 0;
        game.m_newbieTaskGroup[group].push_back(&task);
        ++game.m_newbieTaskCount;
        return task;
    }
    AchievementRecord& Complete(Game& game, uint32_t id) { return Add(game, id, true); }
    // Empties the game's groups before the records go.
    void Clear(Game* game)
    {
        if (game)
            for (GameTask& group : game->m_newbieTaskGroup)
                group.clear();
        if (game)
            game->m_newbieTaskCount = 0;
        m_tasks.clear();
    }

private:
    std::deque<AchievementRecord> m_tasks;
};

} // namespace testkit
