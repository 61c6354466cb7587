/*
 * Finds the achievement tied to the level in play and turns it into a name for display.
 */
#include "Game/menu/LevelGoal.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "base/data/ftable/DatabaseMgr.h"

const AchievementRecord* ChapterLevelAchievement(Game& game, int mode)
{
    // Once a current level exists its answer is returned, whatever it is; chapter and mode matter
    // only without a manager or a current level.
    if (GameLevelMgr* levels = game.GetGameLevelMgr())
        if (GameLevelRecord* current = levels->GetCurGameLevel())
            return levels->GetGameLevelAch(current->StoryType(), current->SequenceIdx());
    return game.GetUnlockGameLevelAchievement(game.m_selectedChapter, mode);
}

std::string AchievementTitle(const AchievementRecord* ach)
{
    std::string name;
    if (ach)
        CDbStringMgr<String_Achievement>::GetUtf8String(int(ach->id), name, DatabaseMgr::m_curLang, false);
    return name;
}
