// The story level rules the card, the invitation popup and the in-match target panel share: when
// a level may be entered, and the text of its success conditions.
#include "Game/menu/DlgGameLevel.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/DlgBase.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <cstdlib>
#include <string>

bool _b_use_lock = true;

namespace {

// Goal kinds of a level.
enum { kGoalSurvive = 1, kGoalDefeat = 2, kGoalAchievement = 3, kGoalScore = 4, kGoalFifth = 5 };
// Caps how many consecutive kind and text columns GetGameLevelSuccConStr reads from a record,
// whatever its goal count says.
constexpr int kGoals = 3;
// A creature goal's line is cut to fit this many bytes.
constexpr size_t kGoalLineBytes = 127;

// Returns null until the game exists; VoDereLevelUnlocked then reports the level as locked.
GameLevelMgr* LevelRuleLevels()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameLevelMgr() : nullptr;
}

// Zero and negative ids are turned away before the cast to unsigned, so an unknown creature gives
// an empty name.
std::string CreatureName(int id)
{
    auto* table = DatabaseMgr::GetTable<NPCPrototype>(true, false, false);
    const NPCPrototype* row = table && id > 0 ? table->GetEntry(uint32_t(id)) : nullptr;
    std::string name;
    if (row)
        CDbStringMgr<String_Creature>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang, false);
    return name;
}

// The string is looked up by the achievement's own id, whereas a creature row carries a separate
// name id.
std::string AchievementName(int id)
{
    auto* table = DatabaseMgr::GetTable<Achievement>(true, false, false);
    const Achievement* row = table && id > 0 ? table->GetEntry(uint32_t(id)) : nullptr;
    std::string name;
    if (row)
        CDbStringMgr<String_Achievement>::GetUtf8String(int(row->id), name, DatabaseMgr::m_curLang, false);
    return name;
}

// One goal's line; empty for a kind without one.
std::string GoalLine(int kind, const std::string& value)
{
    switch (kind) {
    case kGoalSurvive:
        return FillText(MenuText(1988), {std::atoi(value.c_str())});
    case kGoalDefeat: {
        // "creature,count"; a missing count counts 0.
        const size_t comma = value.find(',');
        // For "12,5" the creature is 12 and the count 5; for "12" there is no comma, so substr
        // takes the whole text and the count stays 0.
        const int creature = std::atoi(value.substr(0, comma).c_str());
        const int count = comma == std::string::npos ? 0 : std::atoi(value.c_str() + comma + 1);
        // Without a creature, as in ",5", the line that takes only a count is used.
        if (value.empty() || creature == 0)
            return FillText(MenuText(1990), {count});
        return FillText(MenuText(1989), {count, CreatureName(creature)}, kGoalLineBytes);
    }
    case kGoalAchievement:
        return FillText(MenuText(1991), {AchievementName(std::atoi(value.c_str()))});
    case kGoalScore: {
        // The score is filled in as text, so the number placeholder has to become a string one
        // first.
        const std::string format = DlgBase::GetReplacedStr(MenuText(1992), "%d", "%s");
        return FillText(format.c_str(), {DlgBase::GetNumTxtWest(value.c_str())});
    }
    case kGoalFifth:
        return FillText(MenuText(2009), {std::atoi(value.c_str())});
    default:
        return std::string();
    }
}

} // namespace

bool VoDereLevelUnlocked(GameLevelRecord* level)
{
    GameLevelMgr* levels = LevelRuleLevels();
    if (!level || !levels)
        return false;
    const auto& limits = levels->GetChapterLimits();
    const auto limit = limits.find(level->StoryType());
    if (limit == limits.end())
        return false;
    // An open chapter or a finished level needs no look at the player's progress.
    if (limit->second.lock == 0 || level->IsCompleted())
        return true;
    Game* game = Game::getInstance();
    if (!game)
        return false;
    // A mainline level opens only when it is exactly the next one. Other levels open once progress
    // has passed their parent: with parent 4, a next index of 5 opens them and 4 does not, unless
    // the whole story type is finished.
    const int next = game->GetUnlockGameLevelIndex(level->StoryType(), -1);
    if (level->IsMainline())
        return next == levels->GetGameLevelIndex(level, -1);
    return game->IsFinishAllGameLevel(level->StoryType(), -1) || next > level->Parent();
}

void GetGameLevelSuccConStr(GameLevelRecord* level, std::string& out)
{
    // A null level leaves the caller's string as it was; the other paths overwrite or clear it.
    if (!level)
        return;
    const int textId = int(level->Col(GameLevelRecord::COL_SUCCESS_TEXT));
    if (textId != 0) {
        CDbStringMgr<String_GameLevel>::GetUtf8String(textId, out, DatabaseMgr::m_curLang, false);
        return;
    }
    out.clear();
    // A count of 5 is cut to 3, and a count of 0 leaves the text empty.
    const int goals = std::min(level->Col(GameLevelRecord::COL_GOAL_COUNT), kGoals);
    for (int g = 0; g < goals; ++g) {
        const std::string line =
            GoalLine(level->Col(GameLevelRecord::COL_GOAL_KIND + g), level->Text(GameLevelRecord::COL_GOAL_TEXT + g));
        // Skipped before the separator is added, so a goal without a line leaves no blank row.
        if (line.empty())
            continue;
        if (!out.empty())
            out += "\n";
        out += line;
    }
}
