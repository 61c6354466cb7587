// Single-player levels around the level manager: the next level to play, counts, starting a
// level, and the achievements of levels, PvE targets and modes.
#include "Game/game/Game.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <algorithm>

// Picks the next level a player can play, starts it, and marks achievements done as they are
// reached. Level lists, stars and chapter locks stay in the level manager; without one, looking
// for the next level gives null or -1. A level started directly puts its mode into room attribute
// 2 of m_gameInfo, and the level and PvE achievement checks read that same attribute to decide
// what an id may complete. Star counts are copied into the manager, which then refreshes its
// levels.
int PveTargetMode[13] = {26, 16, 11, 12, 13, 14, 15, 23, 20, 25, 27, 28, 32};
// The bound is inclusive: with 10 here, a level 10 user still counts as a beginner and a level 11
// user does not.
int g_check_survive_single_mode_level_user_level = 10;

namespace {

// Modes above this one keep their level achievements as they are.
constexpr int kLastLevelAchievementMode = 41;
// The survival mode's levels of chapter 0 are offered only to beginners or after tutorial 30.
constexpr int kSurvivalMode = 16;

// A filter of -1 accepts every mode. Null entries never match, so callers may use a matched level
// without checking it again.
bool LevelMatches(const GameLevelRecord* level, int modeFilter)
{
    return level && (modeFilter == -1 || level->Col(GameLevelRecord::COL_GAME_MODE) == modeFilter);
}

bool SurvivalLevelsOffered(const Game& game)
{
    const GameRoomUser* user = game.GetCurUser();
    // The unsigned comparison turns a negative level into a huge number, so -1 is not a beginner;
    // neither is a missing user.
    const bool beginner = user && unsigned(user->m_level) <= unsigned(g_check_survive_single_mode_level_user_level);
    // Tuition 5 closes the beginner's way in, while tuition 30 opens the levels at any user level,
    // even when tuition 5 is loaded.
    return (beginner && !TuitionParser::HasTuitionLoad(5)) || TuitionParser::HasTuitionLoad(30);
}

// An attribute of type 0 holds no value and reads as mode 0, which still falls in the range
// CheckGameLevelAchievementComplete accepts.
int CurrentRoomMode(GameInfo& info)
{
    const RoomAttributeValue& mode = info.m_attrs[2];
    return mode.m_type != 0 ? mode.m_int : 0;
}

} // namespace

// Chapter 0 and the other chapters follow different rules. Elsewhere the first uncompleted
// mainline level in play order wins, so side branches are never returned and a locked chapter
// gives null. Null therefore has several meanings: locked, not offered, no match or all done.
GameLevelRecord* Game::GetUnlockGameLevel(int chapter, int modeFilter)
{
    if (!m_pGameLevelMgr)
        return nullptr;
    const GameLevelMgr::LevelList levels = m_pGameLevelMgr->GetVecGameLevel(chapter);
    if (chapter != 0) {
        if (m_pGameLevelMgr->IsChapterLocked(chapter))
            return nullptr;
        for (GameLevelRecord* level : levels)
            if (LevelMatches(level, modeFilter) && !level->IsCompleted() && level->IsMainline())
                return level;
        return nullptr;
    }
    if (modeFilter == kSurvivalMode && !SurvivalLevelsOffered(*this))
        return nullptr;
    GameLevelRecord* next = nullptr;
    // Walks back from the end to the last completed level and returns the matching one just after
    // it. With levels 1 to 5 and only 1 and 3 completed, it passes 5 and 4, stops at 3 and returns
    // 4; the gap at 2 is not offered again.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!LevelMatches(*it, modeFilter))
            continue;
        if ((*it)->IsCompleted())
            break;
        next = *it;
    }
    return next;
}

int Game::GetUnlockGameLevelIndex(int chapter, int modeFilter)
{
    GameLevelRecord* level = GetUnlockGameLevel(chapter, modeFilter);
    return level ? m_pGameLevelMgr->GetGameLevelIndex(level, modeFilter) : -1;
}

AchievementRecord* Game::GetUnlockGameLevelAchievement(int chapter, int modeFilter)
{
    GameLevelRecord* level = GetUnlockGameLevel(chapter, modeFilter);
    return level ? m_pGameLevelMgr->GetGameLevelAch(chapter, level->SequenceIdx()) : nullptr;
}

// The lock is tested apart because GetUnlockGameLevel also returns null for a locked chapter,
// which must not count as finished. A chapter with no matching levels does count as finished.
bool Game::IsFinishAllGameLevel(int chapter, int modeFilter)
{
    if (!m_pGameLevelMgr)
        return true;
    return !m_pGameLevelMgr->IsChapterLocked(chapter) && !GetUnlockGameLevel(chapter, modeFilter);
}

int Game::GetGameLevelTotalNum(int chapter, int modeId, bool flag)
{
    if (!m_pGameLevelMgr)
        return 0;
    // The flag matters only for the whole-chapter count; with a mode given, every level of that
    // mode is counted.
    if (modeId == -1)
        return m_pGameLevelMgr->GetGameLevelTotalNum(chapter, flag);
    const GameLevelMgr::LevelList& levels = m_pGameLevelMgr->GetVecGameLevel(chapter);
    return int(std::count_if(levels.begin(), levels.end(), [modeId](const GameLevelRecord* level) {
        return level && level->Col(GameLevelRecord::COL_GAME_MODE) == modeId;
    }));
}

void Game::StartGameLevel(GameLevelRecord* level)
{
    if (!level)
        return;
    // From 2 up, c58 sends the level through a prepared room; below that, the game info is filled
    // here and a room is searched for or created at once.
    if (level->c58 >= 2) {
        GameInfo record;
        PrepareGameInfo(record, nullptr, level);
        SetGameInfoEx(record, true);
        ui::World().LevelRoomPending();
    } else {
        GameInfo record;
        record.m_attrs[2].m_type = 1;
        record.m_attrs[2].m_int = level->Col(GameLevelRecord::COL_GAME_MODE);
        record.m_byte2 = static_cast<uint8_t>(level->c58);
        record.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_BYTE, uint8_t(0));
        m_bGameInfoChanged = true;
        // The game info must be in place before the search below, and it replaces whatever the
        // previous room left, including its mode.
        m_gameInfo = record;
        m_bForMatching = false;
        m_bTutorialLevel = level->HasTuition();
        if (m_bTutorialLevel)
            ui::World().StartTuition(level->Col(GameLevelRecord::COL_TUITION), false);
        SearchOrCreateGameRoom(nullptr, true, 0, 0, level, 1);
    }
    // Both ways of starting clear the last result, so an earlier win is not taken for this
    // level's.
    if (m_pGameLevelMgr)
        m_pGameLevelMgr->m_bLastLevelWon = false;
}

void Game::ResetGameLevelData()
{
    if (m_pGameLevelMgr)
        m_pGameLevelMgr->SetGameLevelStoryTypeAndIdx(-1, -1);
}

// The progress goes into the level stars, the map the manager's level update reads (level id ->
// stars); a negative id or count is no progress a level can have.
void Game::UpdateGameLevelState()
{
    if (!m_pGameLevelMgr)
        return;
    std::map<uint32_t, uint32_t>& stars = m_pGameLevelMgr->GetLevelStars();
    // Emptied first so that a level gone from m_mapLevelState does not keep its old stars.
    stars.clear();
    for (const auto& [level, count] : m_mapLevelState) {
        // Both values become unsigned below, where -1 would turn into 4294967295.
        if (level < 0 || count < 0) {
            LOG_E("level state %d: %d stars, not kept", level, count);
            continue;
        }
        stars[uint32_t(level)] = uint32_t(count);
    }
    m_pGameLevelMgr->UpdateLevel();
}

// The records are owned here, so they are deleted before the list is emptied, and that happens
// even when no request can be sent. Pointers taken from the list earlier are dead after this call.
void Game::GetGameLevelAch()
{
    for (AchievementRecord* ach : m_vecGameLevelAch)
        delete ach;
    m_vecGameLevelAch.clear();
    CGameSession* session = CGameSession::s_instance.get();
    if (!m_pGameLevelMgr || !session)
        return;
    for (int chapter : m_pGameLevelMgr->GetChapters())
        session->SendGetGameLevelAchievements(chapter);
}

void Game::CheckGameLevelAchievementComplete(int achievementId)
{
    const int mode = CurrentRoomMode(m_gameInfo);
    if (mode <= kLastLevelAchievementMode) {
        const auto it = std::find_if(m_vecGameLevelAch.begin(), m_vecGameLevelAch.end(),
                                     [achievementId](const AchievementRecord* a) { return a && int(a->id) == achievementId; });
        // An achievement already completed is passed over, so mode 32 does not send its finish
        // command again for it.
        if (it != m_vecGameLevelAch.end() && !(*it)->Completed()) {
            (*it)->status[0] = 1;
            if (mode == 32 && MatchPlayGround())
                MatchPlayGround()->SendFinishGameCmdToServer();
        }
    }
    // Runs for every mode and also when no record matched, since the manager's levels are
    // refreshed either way.
    if (m_pGameLevelMgr)
        m_pGameLevelMgr->UpdateLevel();
}

int Game::GetStPveAchieveIdx(int modeId) const
{
    for (int i = 0; i < 13; ++i)
        if (m_pveTargets[i].mode == modeId)
            return i;
    return -1;
}

void Game::SendGetPveAchieve()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        for (const st_pve_target& slot : m_pveTargets)
            session->SendGetModeSpecificAchievements(slot.mode);
}

// Only the slot of the current room's mode is searched, so an id belonging to another mode's
// targets changes nothing. A target already completed does not notify the screen again.
void Game::CheckPveTargetAchievementComplete(int achievementId)
{
    const int slot = GetStPveAchieveIdx(CurrentRoomMode(m_gameInfo));
    if (slot < 0)
        return;
    std::vector<AchievementRecord>& targets = m_pveTargets[slot].achievements;
    const auto it = std::find_if(targets.begin(), targets.end(),
                                 [achievementId](const AchievementRecord& a) { return int(a.id) == achievementId; });
    if (it == targets.end() || it->Completed())
        return;
    it->status[0] = 1;
    m_bPveTargetDone = true;
    ui::World().PveTargetReached();
}

// Returns the first uncompleted target in list order. The pointer leads into the slot's own
// vector, so it must not be kept across a change to that list.
AchievementRecord* Game::GetCurUnlockPveTargetAchievement(int modeId)
{
    const int slot = GetStPveAchieveIdx(modeId);
    if (slot < 0)
        return nullptr;
    for (AchievementRecord& target : m_pveTargets[slot].achievements)
        if (!target.Completed())
            return &target;
    return nullptr;
}

void Game::CheckModeAchieveCompleted(int achievementId)
{
    // Several keys may wait on one achievement: each of them unlocks.
    for (auto& [mode, ach] : m_mapModeAchievement)
        if (int(ach.id) == achievementId)
            ach.CompletedWord() = 1;
}
