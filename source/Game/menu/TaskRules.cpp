/*
 * Decides which newcomer tasks are done, reports them to the server, and leads the player to the
 * screen where a task can be done. Game events latch task ids in g_mapTaskFinish;
 * CheckCurrentNewComerTaskCompelted turns a matching latch into a completion message and then
 * clears the map, so latches have to be set before it runs. The task screen also has a second
 * route that ignores the latches: a list of conditions on the present state, each tied to a task
 * id. Jumps are driven by tables from task ids to screens or game modes. The game, session and
 * dialogs are looked up at each use and may be absent.
 */
#include "Game/menu/TaskRules.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/app/GameThread.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/PacketRecordUtil.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgTeach.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Runs in parallel with g_unlockModeTask: the same index ties a mode to its task, so index 0 pairs
// mode 33 with task 715 and index 4 pairs mode 5 with task 837. Change both arrays together; an
// entry left out at the end would silently become 0.
const int g_unlockMode[kUnlockModeTaskCount] = {33, 31, 16, 29, 5, 34, 32, 11, 35, 26, 7,
                                                15, 13, 27, 28, 23, 19, 25, 20, 21, 22};
const int g_unlockModeTask[kUnlockModeTaskCount] = {715, 739, 757, 835, 837, 838, 840, 841, 842, 844, 846,
                                                    847, 848, 849, 851, 853, 854, 856, 857, 859, 860};

namespace {

// Number of newcomer groups. The loops below walk the game's group array from 0 to 3 with it, so
// it must not exceed that array's length.
constexpr int kStages = 4;

struct LevelTask {
    unsigned level;
    int task;
};
// Ascending by level: CheckCurUserLevelTask takes the first row that is still open, so a row out
// of order would change which task is reported.
constexpr LevelTask kLevelTasks[] = {{5, 954},  {6, 956},  {7, 964},  {8, 965},  {9, 967},
                                     {10, 969}, {15, 974}, {20, 975}, {35, 976}};

struct ModeTasks {
    int mode;
    // The list only points at its elements. They live as long as the table because they are
    // initialised together with it; a row filled in later from a temporary list would dangle.
    std::initializer_list<int> tasks;
};
// Mode 16 is decided by the current task and the tutorial (CheckTutorialModeTask).
const ModeTasks kModeTasks[] = {
    {2, {190}},       {24, {190}}, {3, {623}}, {4, {617}}, {5, {187, 955}}, {6, {622}},        {7, {614}},
    {11, {620, 963}}, {13, {626}}, {14, {625}}, {15, {615}}, {17, {610}},    {18, {189}},       {19, {855}},
    {20, {858}},      {21, {618}}, {22, {630}}, {23, {616}}, {25, {627}},    {26, {845}},       {27, {850}},
    {28, {852}},      {29, {641}}, {31, {717}}, {32, {714}}, {33, {716}},    {34, {839, 968}},  {35, {843}},
};
constexpr int kTutorialMode = 16;

Game* TheGame()
{
    return Game::getInstance();
}

const GameTask* NewcomerGroups()
{
    Game* game = TheGame();
    return game ? game->m_newbieTaskGroup : nullptr;
}

// Sends a completion with the current user's identifier; false when there is nobody to send it.
bool SendCompletion(int id)
{
    Game* game = TheGame();
    CGameSession* session = CGameSession::s_instance.get();
    if (!game || !game->GetCurUser() || !session)
        return false;
    session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, unsigned(id));
    return true;
}

// The group index is not checked, so callers must stay within 0 to kStages - 1. Without a game no
// group contains anything.
bool GroupContains(int group, int id)
{
    const GameTask* groups = NewcomerGroups();
    return groups && groups[group].IsContainTask(unsigned(id));
}

bool AnyGroupReportsDone(unsigned id)
{
    const GameTask* groups = NewcomerGroups();
    if (!groups)
        return false;
    return std::any_of(groups, groups + kStages, [id](const GameTask& g) { return g.TaskDone(id); });
}

void CheckTutorialModeTask(Game& game)
{
    // The first active task is looked at before the level: 878 and 756 are latched at once,
    // whether or not this is the tutorial level.
    const int first = int(GetFirstUnCompletedNewComerTaskId());
    if (first == 878 || first == 756) {
        g_mapTaskFinish[first] = true;
        return;
    }
    // In the tutorial level the loaded tuition decides, not the active task: 31 latches 286 and
    // 829, 32 latches 834 and 830, and both may apply. Outside it, one of these four is latched
    // only while it is the first active task.
    if (game.m_bTutorialLevel) {
        if (TuitionParser::HasTuitionLoad(31)) {
            g_mapTaskFinish[286] = true;
            g_mapTaskFinish[829] = true;
        }
        if (TuitionParser::HasTuitionLoad(32)) {
            g_mapTaskFinish[834] = true;
            g_mapTaskFinish[830] = true;
        }
        return;
    }
    if (first == 286 || first == 834 || first == 829 || first == 830)
        g_mapTaskFinish[first] = true;
}

// The quest of a raised flag goes out while the user has newcomer tasks; the flag stays raised
// until the quest was sent or is already completed, so nothing is lost while the game or the user
// are still missing.
void CompleteFlaggedNewbieQuest(bool& flag, int quest)
{
    if (!flag)
        return;
    // Asked before sending, so a completed quest lowers its flag without another message. Without
    // a game the answer is false and the flag survives.
    if (IsNewComerTaskCompleted(quest)) {
        flag = false;
        return;
    }
    Game* game = TheGame();
    if (!game || !game->GetCurUser() || game->m_newbieTaskCount < 1)
        return;
    if (SendCompletion(quest))
        flag = false;
}

} // namespace

// The result is the list number that Game::GetVecTask expects; -1 means the type has no such list,
// and GetFirstUnFinishedTaskIdx then stops before asking.
int TaskTypeToAchType(int type)
{
    switch (type) {
    case MY_TASK_NEWCOMER:
        return 3;
    case MY_TASK_RANDOM:
        return 2;
    case MY_TASK_DAILY_CHALLENGE:
        return 101;
    default:
        return -1;
    }
}

// Returns a position in the type's task list, not a task id, and -1 when there is no list or
// nothing is left.
int GetFirstUnFinishedTaskIdx(MY_TASK_TYPE type)
{
    Game* game = TheGame();
    const int listType = TaskTypeToAchType(type);
    std::vector<AchievementRecord>* tasks = game && listType >= 0 ? game->GetVecTask(listType) : nullptr;
    if (!tasks)
        return -1;
    for (size_t i = 0; i < tasks->size(); ++i) {
        const AchievementRecord& task = (*tasks)[i];
        // A row is passed over only when both hold, so a completed task whose reward is still
        // waiting counts as unfinished.
        if (task.Completed() && task.RewardTaken())
            continue;
        // The newcomer list may hold ids that belong to none of the groups; those are not offered
        // as the next task.
        if (type == MY_TASK_NEWCOMER && NewcomerGroupOf(task.id) < 0)
            continue;
        return int(i);
    }
    return -1;
}

// Goes through the groups in order, so an active task in group 0 hides one in group 1. The pointer
// belongs to the group's own data and is not the caller's to free.
const AchievementRecord* GetFirstUnCompletedNewComerTask()
{
    const GameTask* groups = NewcomerGroups();
    for (int i = 0; groups && i < kStages; ++i)
        if (const AchievementRecord* task = groups[i].GetFirstActiveTask())
            return task;
    return nullptr;
}

// This one asks the game instead of the groups, and its answer can differ from
// GetFirstUnCompletedNewComerTask; CheckCurrentNewComerTaskCompelted relies on comparing the two.
const AchievementRecord* GetFirstUnFinishedNewcomerTask()
{
    Game* game = TheGame();
    return game ? game->GetFirstUnFinishedNewcomerTask() : nullptr;
}

// 0 stands for no active task, so 0 cannot be used as a real task id here.
unsigned GetFirstUnCompletedNewComerTaskId()
{
    const AchievementRecord* task = GetFirstUnCompletedNewComerTask();
    return task ? task->id : 0;
}

unsigned GetFirstUnFinishedNewComerTaskId()
{
    const AchievementRecord* task = GetFirstUnFinishedNewcomerTask();
    return task ? task->id : 0;
}

// The lowest group wins if an id is in several. -1 means no group has it, or there is no game to
// ask.
int NewcomerGroupOf(unsigned id)
{
    for (int i = 0; i < kStages; ++i)
        if (GroupContains(i, int(id)))
            return i;
    return -1;
}

bool IsFirstTask(int id)
{
    return GroupContains(0, id);
}

bool IsNewbieTask(int id)
{
    return GroupContains(1, id);
}

bool IsAdvancedTask(int id)
{
    return GroupContains(2, id);
}

bool VoDereTask(int id)
{
    return GroupContains(3, id);
}

bool IsStageTask(int id)
{
    for (int stage = 0; stage < kStages; ++stage)
        if (GetNewbieTaskEndTaskId(stage) == id)
            return true;
    return false;
}

bool IsStageFirstTask(int id)
{
    for (int stage = 0; stage < kStages; ++stage)
        if (GetNewbieTaskStartTaskId(stage) == id)
            return true;
    return false;
}

// Either state in one group is enough. False also covers a missing game, so it means "not known to
// be completed" and must not be read as proof that the task is open.
bool IsNewComerTaskCompleted(int id)
{
    const GameTask* groups = NewcomerGroups();
    if (!groups)
        return false;
    return std::any_of(groups, groups + kStages, [id](const GameTask& g) {
        return g.TaskCompleted(unsigned(id)) || g.TaskFinished(unsigned(id));
    });
}

// The search starts at the second row: 956 is a level task here, but 954 is not, although
// CheckCurUserLevelTask does latch 954.
bool IsLevelTask(int id)
{
    return std::any_of(std::begin(kLevelTasks) + 1, std::end(kLevelTasks),
                       [id](const LevelTask& t) { return t.task == id; });
}

// Only latches; nothing is sent from here. Mode 5, for example, latches both 187 and 955 without
// asking which is active, and CheckCurrentNewComerTaskCompelted later picks out the one that
// matters.
void CheckModeTask()
{
    Game* game = TheGame();
    if (!game)
        return;
    const int mode = game->GetGameModeID();
    if (mode == kTutorialMode) {
        CheckTutorialModeTask(*game);
        return;
    }
    for (const ModeTasks& row : kModeTasks)
        if (row.mode == mode)
            for (int task : row.tasks)
                g_mapTaskFinish[task] = true;
}

void CheckCurUserLevelTask()
{
    Game* game = TheGame();
    const GameTask* groups = NewcomerGroups();
    if (game && groups && game->GetCurUser()) {
        const unsigned level = unsigned(game->GetCurUser()->m_level);
        // Latches at most one task per call, the lowest one still open. At level 8 with 954 and
        // 956 done, the row for level 7 latches 964 and the loop ends, leaving 965 for a later
        // call.
        for (const LevelTask& pair : kLevelTasks) {
            if (pair.level > level)
                continue;
            const unsigned id = unsigned(pair.task);
            if (std::any_of(groups, groups + kStages,
                            [id](const GameTask& g) { return g.TaskCompleted(id) || g.TaskFinished(id); }))
                continue;
            g_mapTaskFinish[pair.task] = true;
            break;
        }
    }
    // Runs even when no level task was latched or the user is missing, so latches set elsewhere
    // are handled by this call too.
    CheckCurrentNewComerTaskCompelted();
}

void CheckCurrentNewComerTaskCompelted()
{
    Game* game = TheGame();
    if (!game)
        return;
    if (game->GetCurUser()) {
        // The gate task is reported apart from the active one, and only if no group already
        // reports it done. Indexing the map adds a lowered entry for an id it has not seen, which
        // does no more than read as false.
        const int synced = game->m_gateTaskId;
        if (g_mapTaskFinish[synced] && !AnyGroupReportsDone(unsigned(synced)))
            SendCompletion(synced);
    }
    // If the two ids differ, an earlier task still has its reward to collect. The function then
    // leaves before the clearing loop, so the latches stay up for a later call.
    const unsigned active = GetFirstUnCompletedNewComerTaskId();
    // A completed task still waits for its reward before the current one.
    if (active != GetFirstUnFinishedNewComerTaskId())
        return;
    if (active != 0) {
        bool& latched = g_mapTaskFinish[int(active)];
        if (latched) {
            latched = false;
            SendCompletion(int(active));
        }
    }
    // Every latch goes down, also those of tasks that are not current. Otherwise something done
    // earlier would complete a later task the moment it became active.
    for (auto& entry : g_mapTaskFinish)
        entry.second = false;
}

// Can be called again and again: a lowered flag costs one test, and a raised one is tried anew
// until its quest is sent or found completed.
void RefreshCompleteNewbieQuest()
{
    CompleteFlaggedNewbieQuest(_need_commit_change_name_quest, 185);
    CompleteFlaggedNewbieQuest(_need_commit_bindSns, 191);
}

bool IsGetAvatarTask(const Achievement* row)
{
    if (!row)
        return false;
    // Kinds 2, 3 and 4 qualify; any other is refused without a look at the reward slots.
    const int kind = packrec::IntColumn(*row, AchievementRecord::COL_KIND);
    if (kind < 2 || kind > 4)
        return false;
    // The slots' columns lie side by side from column 50, so slot 2 is column 52. One slot holding
    // 1 is enough.
    for (int slot = 0; slot < AchievementRecord::kRewardSlots; ++slot)
        if (packrec::IntColumn(*row, 50 + slot) == 1)
            return true;
    return false;
}

void FinishPortalShareTask()
{
    // The latch has to come first, since the check below both reads and clears the map. Task 624
    // is sent only if it is the active task or the gate task at that moment.
    g_mapTaskFinish[624] = true;
    CheckCurrentNewComerTaskCompelted();
}

void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge)
{
    if (!badge)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    const uint32_t count = session ? session->m_client.GetOnlineFriendCount() : 0;
    // Set before the menu is tested, so the badge shows or hides correctly even when there is no
    // menu to write the number.
    badge->m_visible = count > 0;
    if (count == 0 || !menu)
        return;
    // The count is capped while still unsigned, so the cast to int cannot turn it negative: 120000
    // friends show as 99999.
    if (fplayer::character* text = RoradeVO::Find("txtnews", badge))
        menu->SetSWFText(text, FillText("%d", {int(std::min<uint32_t>(count, 99999))}).c_str(), eng::video::SColor(0));
}

// ---- the task screen's rule operations ----

namespace {

using Condition = std::function<bool()>;

// Pairs a task with a test of the present state. The test runs only while the task is not yet
// completed, and it must cope with missing singletons itself.
struct DetectionRule {
    int task;
    Condition holds;
};

bool StrengthenedAboveZero(const Game& game)
{
    for (const st_strengthen_info& info : game.m_vecStrengthenInfo) {
        // Summed in 64 bits: two values of 2147483648 would wrap to 0 in 32 bits and look like no
        // strengthening at all.
        uint64_t sum = 0;
        for (uint32_t v : info.values)
            sum += v;
        if (sum > 0)
            return true;
    }
    return false;
}

// One attribute with detail3 of 4 or more, on any entry, is enough; exactly 3 is not.
bool StrengthenedAttributeAboveThree(const Game& game)
{
    for (const st_strengthen_info& info : game.m_vecStrengthenInfo)
        for (const st_strengthen_attri& attr : info.attributes)
            if (attr.detail3 > 3u)
                return true;
    return false;
}

bool MoveControlIsThree()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return false;
    // The key starts with the user's id, so each account on the device has its own setting.
    const std::string key = FillText("%s_move_ctrl_type", {session->m_client.GetCurUser().m_userId.m_id});
    char value[32];
    // The buffer is not initialised, so it may be read only after GetLocalConfig succeeds. Text
    // that is not a number gives 0 and does not match.
    return LGM::GetLocalConfig(key.c_str(), value) && std::atoi(value) == 3;
}

bool InAGuild()
{
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    // A guild record with id 0 counts as no guild.
    return guild && guild->id != 0;
}

bool SnsBound()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && (session->m_client.GetCurUser().m_state & UserInfo_V2::STATE_SNS_BOUND) != 0;
}

bool Married()
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    return marriage && (marriage->m_state & CMarriageMgr::kMarried) != 0;
}

bool HasTrophy()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return false;
    const vkrn::User& user = session->m_client.GetCurUser();
    constexpr uint32_t kTrophyAttr = 34;
    // Presence is tested before the value is fetched; an attribute that exists but holds 0 still
    // means no trophy.
    return user.ExistsGameUserAttr(kTrophyAttr) && user.m_attrs.Get(kTrophyAttr).ToUInt() != 0;
}

// Takes the question as a member function pointer, so a single null test of the service covers
// every portal rule; without the service the answer is false.
bool PortalFlag(bool (ReefgemPlusWebService::*flag)() const)
{
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    return portal && (portal->*flag)();
}

// A single task of the group that is completed and has its reward taken is enough.
bool OnlineTimeTaskRewarded(Game& game)
{
    for (const AchievementRecord* task : game.m_conditionTaskGroup.GetAllTask())
        if (task->Completed() && task->RewardTaken())
            return true;
    return false;
}

std::vector<DetectionRule> DetectionRules(Game& game)
{
    std::vector<DetectionRule> rules;
    // The game is captured by reference and the index by value: the index must be copied because
    // it changes with the loop, and the finished rules must not outlive the game. For i = 0 the
    // rule reports task 715 once mode 33 is unlocked and a user is present.
    for (int i = 0; i < kUnlockModeTaskCount; ++i)
        rules.push_back({g_unlockModeTask[i], [&game, i] { return !VoDereModeLocked(g_unlockMode[i]) && game.GetCurUser(); }});
    rules.push_back({862, [&game] { return OnlineTimeTaskRewarded(game); }});
    rules.push_back({864, [&game] { return StrengthenedAboveZero(game); }});
    rules.push_back({875, [&game] { return StrengthenedAttributeAboveThree(game); }});
    rules.push_back({868, MoveControlIsThree});
    rules.push_back({871, InAGuild});
    // Several tasks may share a condition: 877 and 970 both ask for marriage, 867 and 624 both ask
    // for the share. Each is still checked and sent on its own.
    rules.push_back({877, Married});
    rules.push_back({970, Married});
    rules.push_back({873, HasTrophy});
    rules.push_back({867, [] { return PortalFlag(&ReefgemPlusWebService::shareTaskCompleted); }});
    rules.push_back({624, [] { return PortalFlag(&ReefgemPlusWebService::shareTaskCompleted); }});
    rules.push_back({869, [] { return PortalFlag(&ReefgemPlusWebService::sendFlowerTaskCompleted); }});
    rules.push_back({870, [] { return PortalFlag(&ReefgemPlusWebService::leaveMessageTaskCompleted); }});
    rules.push_back({872, [] { return PortalFlag(&ReefgemPlusWebService::feedbackCompleted); }});
    rules.push_back({191, SnsBound});
    return rules;
}

// Null when the manager is missing, the slot is empty or the slot holds another type of dialog, so
// callers need one null test only.
template <class T>
T* LobbyDlgAt(int slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<T*>(lgm->GetDlg(slot)) : nullptr;
}

// The same lookup in the other manager. Slot numbers belong to their manager, so an LGM slot must
// not be passed here.
template <class T>
T* OverlayDlgAt(int slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<T*>(cgm->GetDlg(slot)) : nullptr;
}

// Opens nothing itself; it leaves a request in globals. The parameters are cleared so that those
// of an earlier request do not go along with this page.
void RequestPortalPage(const char* page)
{
    g_strReefGemPage = page;
    g_strReefGemParams.clear();
    g_showReefGemPlus = true;
}

// Where a task of a mode is played: the mode screen's tab and mode (mode 0: the tab only).
struct ModeJump {
    std::initializer_list<int> tasks;
    int tab;
    int mode;
};
// Task 837 leads to tab 3 and mode 5, while 188 has mode 0 and leads to tab 1 alone. Each id
// should stand in one row, as the search stops at the first match.
const ModeJump kModeJumps[] = {
    {{187, 837, 955}, 3, 5},   {{188, 718, 753}, 1, 0},   {{189}, 1, 18},      {{190}, 3, 2},
    {{286, 756, 757, 829, 830, 834, 878}, 1, 16},         {{610}, 1, 17},      {{614, 846}, 3, 7},
    {{615, 847}, 1, 15},       {{616, 853}, 1, 23},       {{617}, 3, 4},       {{618, 859}, 3, 21},
    {{620, 841, 963}, 2, 11},  {{621, 623, 628}, 3, 0},   {{622}, 3, 6},       {{625}, 1, 14},
    {{626, 848}, 2, 13},       {{627, 856}, 2, 25},       {{630, 860}, 3, 22}, {{641, 835}, 2, 29},
    {{714, 840}, 1, 32},       {{715, 716}, 2, 33},       {{717, 739}, 3, 31}, {{838, 839, 968}, 3, 34},
    {{842, 843}, 3, 35},       {{844, 845}, 2, 26},       {{849, 850}, 1, 27}, {{851, 852}, 2, 28},
    {{854, 855}, 1, 19},       {{857, 858}, 2, 20},
};

// The screen a task opens, hiding the task screen (and the home screen where it says so).
enum class Jump {
    TEACH, PORTAL_SETTINGS, PORTAL_BIND, PORTAL_SUGGEST, SHOP, TUITION, LOTTERY, FRIENDS, MARRIAGE, REWARDS,
    STRENGTHEN, SHARE, FLEXIBLE_MENU, CHAT, HIDE, LEVEL,
};
struct JumpRow {
    std::initializer_list<int> tasks;
    Jump jump;
};
// Searched before kModeJumps, so an id added here takes precedence over a mode row with the same
// id.
const JumpRow kJumps[] = {
    {{113}, Jump::TEACH},
    {{185}, Jump::PORTAL_SETTINGS},
    {{191}, Jump::PORTAL_BIND},
    {{872}, Jump::PORTAL_SUGGEST},
    {{322, 611, 613, 629, 863}, Jump::SHOP},
    {{609}, Jump::TUITION},
    {{612, 865}, Jump::LOTTERY},
    {{619, 869, 870}, Jump::FRIENDS},
    {{877}, Jump::MARRIAGE},
    {{754, 862}, Jump::REWARDS},
    {{864, 875}, Jump::STRENGTHEN},
    {{867}, Jump::SHARE},
    {{868, 871}, Jump::FLEXIBLE_MENU},
    {{876}, Jump::CHAT},
    {{624, 861, 866, 873, 874, 966}, Jump::HIDE},
    {{954, 956, 964, 965, 967, 969, 970, 971, 974, 975, 976}, Jump::LEVEL},
};

bool Lists(std::initializer_list<int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void HideHome()
{
    if (auto* home = LobbyDlgAt<DlgAquarium>(LGM::DLG_AQUARIUM))
        home->Show(false);
}

// The task screen gives way to the dialog, which goes back to it, and the home screen hides.
void OpenInstead(DlgTask& tasks, DlgBase* dlg)
{
    tasks.Show(false);
    if (dlg) {
        // The way back is set before the dialog is shown, so it is already in place when the
        // dialog opens.
        dlg->SetLastDlg(&tasks);
        dlg->Show(true);
    }
    HideHome();
}

void OpenShop(DlgTask& tasks, int taskId)
{
    // Looked up before anything is hidden: without a shop the task screen stays as it was.
    auto* shop = LobbyDlgAt<DlgChestShop>(LGM::DLG_SHOP);
    if (!shop)
        return;
    tasks.Show(false);
    shop->SetLastDlg(&tasks);
    // 322, 611 and 629 name a shop page directly. 613 and, through the default, 863 set a target
    // first and then open the shop without a page, so the target call has to precede DisplayShop.
    switch (taskId) {
    case 322:
        shop->DisplayShop(3);
        break;
    case 611:
    case 629:
        shop->DisplayShop(5);
        break;
    case 613:
        shop->SetTarLocateStore(55, 3);
        shop->DisplayShop();
        break;
    default:
        shop->SetTarLocateStore(1544, 4);
        shop->DisplayShop();
        break;
    }
    HideHome();
}

void OpenModeScreen(DlgTask& tasks, const ModeJump& row)
{
    tasks.Show(false);
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->AutoSelectFish();
    if (auto* modes = LobbyDlgAt<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE)) {
        modes->SetLastDlg(&tasks);
        // Cleared before Show, so a tutorial state left from an earlier visit does not carry over
        // into this one.
        modes->m_tutorial = false;
        modes->Show(true);
        // Task 714 gives ShowTarMode tab 1 and mode 32; task 621, whose mode is 0, gives ShowMode
        // tab 3. Both calls come after Show, and position is not used afterwards.
        if (row.mode != 0) {
            int position = 0;
            modes->ShowTarMode(row.tab, row.mode, position);
        } else {
            modes->ShowMode(row.tab, 0);
        }
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(110);
    HideHome();
}

// Each case decides for itself whether the task screen and the home screen hide. The task id is
// needed only where several tasks share a jump but want different tabs or pages.
void RunJump(DlgTask& tasks, Jump jump, int taskId)
{
    switch (jump) {
    case Jump::TEACH:
        OpenInstead(tasks, OverlayDlgAt<DlgTeach>(CGM::DLG_TEACH));
        break;
    case Jump::PORTAL_SETTINGS:
        // Only the settings page asks for access first; the bind and suggest pages are requested
        // without it. In all three cases the task screen is left showing.
        if (IsCanAccessReefgem())
            RequestPortalPage("settings");
        break;
    case Jump::PORTAL_BIND:
        RequestPortalPage("bind_sns");
        break;
    case Jump::PORTAL_SUGGEST:
        RequestPortalPage("suggest");
        break;
    case Jump::SHOP:
        OpenShop(tasks, taskId);
        break;
    case Jump::TUITION:
        tasks.ShowTuition(0);
        break;
    case Jump::LOTTERY:
        OpenInstead(tasks, LobbyDlgAt<DlgLottery>(LGM::DLG_LOTTERY));
        break;
    case Jump::FRIENDS:
    case Jump::MARRIAGE:
        tasks.Show(false);
        if (auto* friends = OverlayDlgAt<DlgFriendList>(CGM::DLG_FRIEND_LIST)) {
            friends->SetLastDlg(&tasks);
            // The friends tab is chosen before Show, 0 for task 619 and 2 for 869 and 870, whereas
            // the marriage page is switched to after it.
            if (jump == Jump::FRIENDS)
                friends->SetTargetTabType(taskId == 619 ? 0 : 2);
            friends->Show(true);
            if (jump == Jump::MARRIAGE)
                friends->ShowUI(1);
        }
        HideHome();
        break;
    case Jump::REWARDS:
        // Here everything depends on the dialog: if it is missing, neither the task screen nor the
        // home screen hides. Task 754 opens the daily login part, 862 the online part.
        if (auto* centre = OverlayDlgAt<DlgReward>(CGM::DLG_REWARD)) {
            tasks.Show(false);
            centre->SetLastDlg(&tasks);
            centre->ShowDlgReward(true, taskId == 754 ? REWARD_DAILY_LOGIN : REWARD_ONLINE);
            HideHome();
        }
        break;
    case Jump::STRENGTHEN:
        OpenInstead(tasks, LobbyDlgAt<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN));
        break;
    case Jump::SHARE:
        // The message box appears only when the game exists and the share call returns false. The
        // task screen stays open either way.
        if (Game* game = TheGame(); game && !game->ClientSnsShareMsg())
            sessionui::ShowBoxForm(30, MenuText(55), nullptr);
        break;
    case Jump::FLEXIBLE_MENU:
        tasks.Show(false);
        // Unlike most jumps this one shows the home screen, with its flexible menu opened first,
        // and then closes the message board if it is up.
        if (auto* home = LobbyDlgAt<DlgAquarium>(LGM::DLG_AQUARIUM)) {
            home->SetLastDlg(&tasks);
            home->SetFlexibleMenuVisible(true, 2);
            home->Show(true);
        }
        if (auto* board = LobbyDlgAt<DlgMessageBoard>(LGM::DLG_MESSAGE_BOARD); board && board->IsShow())
            board->Show(false);
        break;
    case Jump::CHAT:
        if (auto* chat = OverlayDlgAt<DlgChatControl>(CGM::DLG_CHAT_CONTROL))
            chat->Show(true);
        break;
    case Jump::HIDE:
        tasks.Show(false);
        break;
    case Jump::LEVEL:
        tasks.Show(false);
        // Of the level tasks only 954 and 971 go on to the game mode page; the others just close
        // the task screen.
        if (taskId == 954 || taskId == 971)
            if (auto* home = LobbyDlgAt<DlgAquarium>(LGM::DLG_AQUARIUM))
                home->EnterGameModePage(nullptr, false, false, 0);
        break;
    }
}

} // namespace

void DlgTask::CheckNewComerTaskAlreadyCompleted()
{
    Game* game = TheGame();
    if (!game)
        return;
    // Sends directly, without touching g_mapTaskFinish or asking which task is active. The
    // completed test comes first, so finished tasks are not sent again and their conditions are
    // not evaluated.
    for (const DetectionRule& rule : DetectionRules(*game))
        if (!IsNewComerTaskCompleted(rule.task) && rule.holds())
            SendCompletion(rule.task);
}

void DlgTask::JumpToDoTaskPage(int taskId)
{
    // The order is fixed: screen jumps, then mode jumps, then the stage test. The first hit ends
    // the search.
    for (const JumpRow& row : kJumps)
        if (Lists(row.tasks, taskId)) {
            RunJump(*this, row.jump, taskId);
            return;
        }
    for (const ModeJump& row : kModeJumps)
        if (Lists(row.tasks, taskId)) {
            OpenModeScreen(*this, row);
            return;
        }
    // The last task of a stage has no screen of its own, so its reward is requested from the
    // server instead. An id that matches nothing does nothing.
    if (IsStageTask(taskId))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendGetNormalQuestReward(unsigned(taskId));
}

void DlgTask::ShowTuition(int entry)
{
    // The range is tested before the array is indexed, so a bad entry is ignored, as is a locked
    // one. The jump for task 609 passes entry 0.
    if (entry < 0 || entry >= int(std::size(_tuition_Array)) || _tuition_Array[entry].locked)
        return;
    if (auto* tuition = OverlayDlgAt<DlgTuition>(CGM::DLG_TUITION))
        tuition->ShowNewTuitionOnDlgTask(_tuition_Array[entry].type);
}
