/*
 * Keeps a private copy of the level table, sorted into one list per story type, and answers
 * questions about order, progress, locks, stars and rewards from it. Reset frees the old copies,
 * builds the lists through InitGameLevel and sizes the spawn list; lookups find nothing before
 * that. The lists own the records, so a pointer handed out by a lookup ends with the next Reset.
 * Choosing a story type and index selects the current level, which is cached and also decides
 * which spawn values apply. UpdateLevel carries saved stars and achievements into the records, and
 * the star totals and chapter locks read the result.
 */
#include "Game/game/GameLevelMgr.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/PacketRecordUtil.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// A number as atoi reads it (leading blanks, a sign, digits), saturated instead of overflowing.
int AtoiText(const char* s)
{
    // Null text reads as 0, as does text that has no number at its start.
    if (!s)
        return 0;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    // The value is held at one above INT_MAX, the size of INT_MIN, so both ends stay reachable:
    // 99999999999 gives 2147483647 and -99999999999 gives -2147483648.
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;
    }
    if (neg)
        v = -v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// ---- GameLevelRecord ----

GameLevelRecord::GameLevelRecord()
{
    for (int c = 3; c <= 8; ++c)
        Col(c) = -1;
    Col(12) = -1;
    Col(13) = -1;
    Col(15) = -1;
    Col(17) = 1;
    Col(18) = 1;
    Col(26) = -1;
    Col(52) = -1;
    Col(58) = 1;
    Col(59) = -1;
}

int32_t& GameLevelRecord::Col(int col) { return packrec::IntColumn<GameLevel>(*this, col); }
int32_t GameLevelRecord::Col(int col) const { return packrec::IntColumn<GameLevel>(*this, col); }
const std::string& GameLevelRecord::Text(int col) const { return packrec::TextColumn<GameLevel>(*this, col); }
std::string& GameLevelRecord::Text(int col) { return packrec::TextColumn<GameLevel>(*this, col); }

// Refuses a row with another id, so the caller sets id first, as InitGameLevel does. Just the
// table's part is assigned; what the record adds to it is kept.
void GameLevelRecord::LoadFromGameLevel(const GameLevel* other)
{
    if (!other || other->id != id || other == this)
        return;
    static_cast<GameLevel&>(*this) = *other;
}

// Copies the whole record, including what it adds to the table row, under the same id rule.
void GameLevelRecord::LoadFromGameLevel(const GameLevelRecord* other)
{
    if (!other || other->id != id || other == this)
        return;
    *this = *other;
}

// ---- GameLevelMgr ----

GameLevelMgr::GameLevelMgr()
{
    // The achievements and saved stars are set up here and not in Reset, so a later Reset leaves
    // them in place for the new copies.
    Reset();
    m_achievements = nullptr;
    m_levelStars.clear();
}

GameLevelMgr::~GameLevelMgr() { ReleaseLevels(); }

// Deletes the copies made by InitGameLevel and drops the current level, which points at one of
// them.
void GameLevelMgr::ReleaseLevels()
{
    // Every story type, not only 0 to 7: copies of other story types would leak otherwise.
    for (auto& [type, list] : m_levels) {
        for (GameLevelRecord*& level : list) {
            delete level;
            level = nullptr;
        }
    }
    m_levels.clear();
    m_curLevel = nullptr;
}

// Uses find and not the index operator, so asking for an unknown story type does not add an empty
// list that GetChapters would then report.
GameLevelMgr::LevelList* GameLevelMgr::ListOf(int storyType)
{
    auto it = m_levels.find(storyType);
    return it == m_levels.end() ? nullptr : &it->second;
}

// The release has to come before InitGameLevel, which clears the lists without deleting what they
// point to. No level is selected afterwards.
void GameLevelMgr::Reset()
{
    ReleaseLevels();
    m_list17.clear();
    m_curStoryType = -1;
    m_curIdx = -1;

    m_bytes13[1] = 0;
    m_value6 = 0;
    m_value6b = 0;
    for (auto& m : m_maps14)
        m.clear();
    m_values15[0] = 0;
    m_values15[1] = -1;
    m_values15[2] = -1;
    for (int i = 0; i < 10; ++i) {
        m_arrays16[0][i] = i == 6 ? 0 : -1;
        m_arrays16[1][i] = 0;
        m_arrays16[2][i] = -1;
        m_arrays16[3][i] = -1;
        m_arrays16[4][i] = -1;
    }
    m_value3 = -1;

    m_typeValues.clear();
    m_map7.clear();
    m_curLevel = nullptr;
    m_chapterLimits.clear();

    m_itemSpawn.clear();
    InitGameLevel();
    m_itemSpawn.clear();
    // Adds one zero slot for each creature row that has neither flag 0x0002 nor 0x2000. The number
    // of slots bounds the positions a level's spawn text may name.
    if (auto* npcs = DatabaseMgr::GetTable<NPCPrototype>()) {
        for (const auto& [id, row] : npcs->Rows()) {
            uint16_t flags = uint16_t(row.flags & 0xFFFF);
            if ((flags & 0x0002) == 0 && (flags & 0x2000) == 0)
                m_itemSpawn.push_back(0);
        }
    }
}

void GameLevelMgr::InitGameLevel()
{
    // The copies themselves are released by Reset.
    m_levels.clear();
    m_curLevel = nullptr;
    if (auto* table = DatabaseMgr::GetTable<GameLevel>()) {
        for (const auto& [id, row] : table->Rows()) {
            // The id is copied by hand first, since LoadFromGameLevel refuses a row whose id
            // differs. Rows with a negative sequence index are dropped before anything is
            // allocated.
            GameLevelRecord probe;
            probe.id = row.id;
            probe.LoadFromGameLevel(&row);
            if (probe.SequenceIdx() < 0)
                continue;
            auto* copy = new GameLevelRecord(probe);
            m_levels[copy->StoryType()].push_back(copy);
        }
    }
    // A default record serves as the comparison object. The walks to the next, previous and last
    // level depend on this order.
    for (auto& [type, list] : m_levels)
        std::sort(list.begin(), list.end(), GameLevelRecord());

    m_typeValues.clear();
    if (auto* types = DatabaseMgr::GetTable<GameLevel_Type>()) {
        for (const auto& [id, row] : types->Rows())
            m_typeValues[row.id] = row.c3;
    }
}

GameLevelRecord* GameLevelMgr::GetGameLevel(int storyType, int sequenceIdx)
{
    LevelList* list = ListOf(storyType);
    if (!list)
        return nullptr;
    for (GameLevelRecord* level : *list)
        if (level && level->SequenceIdx() == sequenceIdx)
            return level;
    return nullptr;
}

// The shared empty list gives an unknown story type something to refer to; a reference to a real
// list ends when the levels are rebuilt.
const GameLevelMgr::LevelList& GameLevelMgr::GetVecGameLevel(int storyType)
{
    static const LevelList s_empty;
    LevelList* list = ListOf(storyType);
    return list ? *list : s_empty;
}

// Both numbers must be stored before the spawn values are refreshed, because that step looks up
// the current level through them.
void GameLevelMgr::SetGameLevelStoryTypeAndIdx(int storyType, int sequenceIdx)
{
    m_curStoryType = storyType;
    m_curIdx = sequenceIdx;
    SetCurGameLevelItemSpawnPossibility();
}

// Reuses the cached record while both its story type and index still match, and searches again
// otherwise. If either number is -1, no level is selected and the cache is cleared.
GameLevelRecord* GameLevelMgr::GetCurGameLevel()
{
    if (m_curStoryType == -1 || m_curIdx == -1) {
        m_curLevel = nullptr;
        return nullptr;
    }
    if (m_curLevel && m_curLevel->StoryType() == m_curStoryType && m_curLevel->SequenceIdx() == m_curIdx)
        return m_curLevel;
    m_curLevel = GetGameLevel(m_curStoryType, m_curIdx);
    return m_curLevel;
}

// Clears all values, then reads pairs of position and value: the text 3,50,7,20 puts 50 in slot 3
// and 20 in slot 7. A last piece without a partner is ignored, and a repeated position takes the
// later value.
void GameLevelMgr::SetCurGameLevelItemSpawnPossibility()
{
    std::fill(m_itemSpawn.begin(), m_itemSpawn.end(), 0);
    GameLevelRecord* level = GetCurGameLevel();
    if (!level)
        return;
    auto pieces = SplitString(level->Text(GameLevelRecord::COL_SPAWN).c_str(), ',');
    if (pieces.size() < 2)
        return;
    for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
        int key = AtoiText(pieces[k].c_str());
        int value = AtoiText(pieces[k + 1].c_str());
        // A position outside the list names no creature; it is ignored.
        if (key >= 0 && size_t(key) < m_itemSpawn.size())
            m_itemSpawn[size_t(key)] = value;
    }
}

// Stars are refreshed even for a completed level, so a better result still arrives. Completion is
// set here but not taken back; a finished achievement or a saved star entry is enough for it.
void GameLevelMgr::UpdateLevelState(GameLevelRecord* level)
{
    if (!level)
        return;
    auto stars = m_levelStars.find(level->id);
    if (stars != m_levelStars.end())
        level->starsObtained = stars->second;
    if (level->IsCompleted())
        return;
    if (m_achievements) {
        for (AchievementRecord* ach : *m_achievements) {
            // The first record with the level's achievement id settles the matter, finished or
            // not.
            if (ach && ach->id == uint32_t(level->Col(GameLevelRecord::COL_ACHIEVEMENT))) {
                if (ach->Completed())
                    level->completed = 1;
                break;
            }
        }
    }
    if (stars != m_levelStars.end())
        level->completed = 1;
}

std::vector<int> GameLevelMgr::GetChapters() const
{
    std::vector<int> chapters;
    for (const auto& entry : m_levels)
        chapters.push_back(entry.first);
    return chapters;
}

// With a current level cached, that one alone is refreshed; otherwise the whole set is.
void GameLevelMgr::UpdateLevel()
{
    if (m_curLevel) {
        UpdateLevelState(m_curLevel);
        return;
    }
    for (auto& [type, list] : m_levels)
        for (GameLevelRecord* level : list)
            UpdateLevelState(level);
}

// Main-line levels lead to the next main-line one in sorted order, passing over branches between
// them. A branch, a level that has branches and the last main-line level give null.
GameLevelRecord* GameLevelMgr::GetNextGameLevel(GameLevelRecord* level)
{
    if (!level)
        return nullptr;
    LevelList* list = ListOf(level->StoryType());
    if (!list)
        return nullptr;
    for (GameLevelRecord* other : *list)
        if (other && other->Parent() == level->SequenceIdx())
            return nullptr;  // a level with branches has no next level
    if (!level->IsMainline())
        return nullptr;
    auto it = std::find_if(list->begin(), list->end(),
                           [&](GameLevelRecord* l) { return l && l->SequenceIdx() == level->SequenceIdx(); });
    if (it == list->end())
        return nullptr;
    for (++it; it != list->end(); ++it)
        if (*it && (*it)->IsMainline())
            return *it;
    return nullptr;
}

// A branch goes back to its parent, whatever stands before it in the list; a main-line level goes
// back to the nearest earlier main-line one, or null at the start.
GameLevelRecord* GameLevelMgr::GetLastGameLevel(GameLevelRecord* level)
{
    if (!level)
        return nullptr;
    LevelList* list = ListOf(level->StoryType());
    if (!list)
        return nullptr;
    if (!level->IsMainline())
        return GetGameLevel(level->StoryType(), level->Parent());
    auto it = std::find_if(list->rbegin(), list->rend(),
                           [&](GameLevelRecord* l) { return l && l->SequenceIdx() == level->SequenceIdx(); });
    if (it == list->rend())
        return nullptr;
    for (++it; it != list->rend(); ++it)
        if (*it && (*it)->IsMainline())
            return *it;
    return nullptr;
}

GameLevelRecord* GameLevelMgr::GetLastMainlineGameLevel(GameLevelRecord* level)
{
    // Each step moves to a parent or to an earlier main-line level, so the walk is bounded by
    // the number of levels; the bound also guards against parents that form a loop.
    size_t steps = 0;
    for (auto& [type, list] : m_levels)
        steps += list.size();
    // For a branch of a branch of main-line level 5, the first step reaches the middle branch and
    // the second returns 5. Starting on the main line, the first step already returns the level
    // before it.
    GameLevelRecord* cur = level;
    for (size_t i = 0; i <= steps; ++i) {
        cur = GetLastGameLevel(cur);
        if (!cur || cur->IsMainline())
            return cur;
    }
    return nullptr;
}

// Counts from 0 among levels of one sort: in the order main, branch, main, asking for 1 with
// branch false gives the third level.
GameLevelRecord* GameLevelMgr::GetGameLevelBySequenceIdx(int storyType, int n, bool branch)
{
    LevelList* list = ListOf(storyType);
    if (!list || n < 0)
        return nullptr;
    int counted = 0;
    for (GameLevelRecord* level : *list) {
        if (!level || level->IsMainline() == branch)
            continue;
        if (counted++ == n)
            return level;
    }
    return nullptr;
}

int GameLevelMgr::GetGameLevelIndex(GameLevelRecord* level, int gameMode)
{
    // Parents are followed at most once per level held, so a loop of parents cannot recurse forever.
    size_t steps = 0;
    for (auto& [type, list] : m_levels)
        steps += list.size();
    // Each step from a branch to its parent adds one, and the main-line level reached adds its
    // position counted from 0. A branch directly under the second main-line level therefore gets 1
    // + 1 = 2.
    int offset = 0;
    for (size_t i = 0; level && !level->IsMainline(); ++i) {
        if (i > steps)
            return -1;
        ++offset;
        level = GetGameLevel(level->StoryType(), level->Parent());
    }
    // Reached when the level was null, which gives -1, or when a parent could not be found.
    if (!level)
        return offset - 1;
    LevelList* list = ListOf(level->StoryType());
    int count = 0;
    if (list) {
        for (GameLevelRecord* l : *list) {
            // A game mode of -1 counts the whole main line; any other value leaves levels of
            // different modes out of the position.
            if (!l || !l->IsMainline() || (gameMode != -1 && l->Col(GameLevelRecord::COL_GAME_MODE) != gameMode))
                continue;
            if (l->id == level->id)
                return count + offset;
            ++count;
        }
    }
    return count + offset;
}

// Branches are included when all is set; otherwise the main line alone is counted.
int GameLevelMgr::GetGameLevelTotalNum(int storyType, bool all)
{
    LevelList* list = ListOf(storyType);
    if (!list)
        return 0;
    if (all)
        return int(list->size());
    return int(std::count_if(list->begin(), list->end(), [](GameLevelRecord* l) { return l && l->IsMainline(); }));
}

// A completed level adds at most 3 stars, even if more are recorded. Story types of 0 and below
// are left out, as in GetGameLevelTotalStar.
int GameLevelMgr::GetGameLevelTotalObtainedStar()
{
    int total = 0;
    for (auto& [type, list] : m_levels) {
        if (type <= 0)
            continue;
        for (GameLevelRecord* level : list)
            if (level && level->IsCompleted())
                total += int(std::min<uint32_t>(level->starsObtained, 3));
    }
    return total;
}

int GameLevelMgr::GetGameLevelTotalStar()
{
    int total = 0;
    for (auto& [type, list] : m_levels) {
        if (type <= 0)
            continue;
        // A chapter counts when it has a limit entry whose lock is 0. Branches count too, so 10
        // levels add 30.
        auto limit = m_chapterLimits.find(type);
        if (limit != m_chapterLimits.end() && limit->second.lock == 0)
            total += 3 * int(list.size());
    }
    return total;
}

// Searches from the back of the sorted list, skipping branches that sort after the last main-line
// level.
GameLevelRecord* GameLevelMgr::GetChapterEndLevel(int chapter)
{
    if (chapter <= 0)
        return nullptr;
    LevelList* list = ListOf(chapter);
    if (!list)
        return nullptr;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (*it && (*it)->IsMainline())
            return *it;
    return nullptr;
}

// Chapters 0 and 1 and those without a limit entry are open. Others are locked by their own entry,
// or until the end level of the chapter before them is completed.
bool GameLevelMgr::IsChapterLocked(int chapter)
{
    if (chapter == 0 || chapter == 1)
        return false;
    auto it = m_chapterLimits.find(chapter);
    if (it == m_chapterLimits.end())
        return false;
    if (it->second.lock != 0)
        return true;
    if (it == m_chapterLimits.begin())
        return false;
    // The chapter before is the previous key in the limits, not the number minus one: with entries
    // 2, 3 and 5, chapter 5 waits for 3.
    int previous = std::prev(it)->first;
    if (previous < 0)
        return false;
    // A previous chapter without an end level locks nothing.
    GameLevelRecord* end = GetChapterEndLevel(previous);
    return end && !end->IsCompleted();
}

// The reward types take consecutive columns from the start of each set, so the range check keeps
// the sum inside the chosen set. Text that holds no number is a reward of 0.
int GameLevelMgr::GetGameLevelReward(GameLevelRecord* level, bool firstSet, GL_LEVEL_REWARD_TYPE type)
{
    if (!level || type < 0 || type >= GL_LEVEL_REWARD_TYPE_NUM)
        return 0;
    int col = (firstSet ? GameLevelRecord::COL_REWARD_FIRST : GameLevelRecord::COL_REWARD_SECOND) + int(type);
    return AtoiText(level->Text(col).c_str());
}

bool GameLevelMgr::IsCurGameLevelTargetSurviveTime()
{
    GameLevelRecord* level = GetCurGameLevel();
    if (!level)
        return false;
    int goals = level->Col(GameLevelRecord::COL_GOAL_COUNT);
    // At most three goal columns are read, even if the level claims more goals; one of kind 1 is
    // enough.
    for (int g = 0; g < 3 && g < goals; ++g)
        if (level->Col(GameLevelRecord::COL_GOAL_KIND + g) == 1)
            return true;
    return false;
}

AchievementRecord* GameLevelMgr::GetGameLevelAch(int storyType, int sequenceIdx)
{
    GameLevelRecord* level = GetGameLevel(storyType, sequenceIdx);
    // An achievement column of 0 means the level has none, so the list is not searched for id 0.
    if (!level || level->Col(GameLevelRecord::COL_ACHIEVEMENT) == 0 || !m_achievements)
        return nullptr;
    for (AchievementRecord* ach : *m_achievements)
        if (ach && ach->id == uint32_t(level->Col(GameLevelRecord::COL_ACHIEVEMENT)))
            return ach;
    return nullptr;
}
