// The task rules: the finish latch and when it turns into a completion request, the tasks a mode
// or a level latches, what the task screen detects on opening, where a task's go button leads,
// and the lists a tab reads.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/game/Game.h"
#include "Game/game/NewbieTasks.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TaskRules.h"
#include "base/config/Config.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/NewcomerTasks.h"
#include "support/PortalResponder.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
namespace test_TaskRulesTest {

// Each test gets a new game, current user and session. Tests arrange tasks and state, call a rule,
// then read what it did from two places: the latch map g_mapTaskFinish and the packets collected
// in sent.
class TaskRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        user = new GameRoomUser();
        user->m_userId = "10001";
        game->SetCurUser(user);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        // The latch map is global and outlives the fixture, so a latch left by another test would
        // show up in Latched().
        g_mapTaskFinish.clear();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        // The newcomer tasks are cleared while the game they were added to still exists, so this
        // has to stay ahead of the delete.
        tasks.Clear(game);
        delete game;
        g_mapTaskFinish.clear();
        // Config is shared by the whole test program. The stage ends go back to 0 so that 880 and
        // 881 do not stay stage ends for later tests.
        Config::instance()->UpdateConfig("[NewbieTask]\nNewbie_task_1_stage_end = 0\nNewbie_task_2_stage_end = 0\n");
    }
    // The ids of the completion requests (103) and of the reward requests (107) sent.
    std::vector<uint32_t> Ids(uint16_t code) const
    {
        return testkit::SentIds(sent, code);
    }
    // Only entries whose flag is true count: an id may stay in the map with false after its latch
    // is dropped or spent, and it must not be listed.
    std::vector<int> Latched() const
    {
        std::vector<int> ids;
        for (const auto& [id, on] : g_mapTaskFinish)
            if (on)
                ids.push_back(id);
        return ids;
    }
    // Sets the attribute that CheckModeTask reads the mode from. The type tag is written together
    // with the integer, so the slot is complete even in a new game.
    void SetMode(int mode)
    {
        game->m_gameInfo.m_attrs[2].m_type = 1;
        game->m_gameInfo.m_attrs[2].m_int = mode;
    }

    Game* game = nullptr;
    GameRoomUser* user = nullptr;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
    testkit::NewcomerTasks tasks;
};

TEST_F(TaskRulesTest, AModeLatchesItsTasksAndSomeModesNone)
{
    // Several modes may share a task: 24 and 2 both latch 190. The empty rows are modes that must
    // latch nothing.
    const struct {
        int mode;
        std::vector<int> latched;
    } rows[] = {{5, {187, 955}},  {34, {839, 968}}, {11, {620, 963}}, {24, {190}}, {2, {190}}, {35, {843}},
                {8, {}},          {9, {}},          {10, {}},         {12, {}},    {30, {}},    {0, {}}};
    for (const auto& r : rows) {
        // Latches add up between calls. Without this, the row for mode 34 would still show 187 and
        // 955 from mode 5.
        g_mapTaskFinish.clear();
        SetMode(r.mode);
        CheckModeTask();
        EXPECT_EQ(r.latched, Latched()) << r.mode;
    }
}

TEST_F(TaskRulesTest, TheTutorialModeLatchesByTheCurrentTask)
{
    SetMode(16);
    // In mode 16 the result depends on the current task and on the tutorial flag together: 286 is
    // latched outside a tutorial level and not inside one, while 700 is never latched here.
    const struct {
        uint32_t current;
        bool tutorialLevel;
        std::vector<int> latched;
    } rows[] = {{878, true, {878}}, {756, true, {756}}, {834, false, {834}}, {286, false, {286}}, {700, false, {}},
                {286, true, {}}}; // a tutorial level marks by the tutorials loaded, none here
    for (const auto& r : rows) {
        g_mapTaskFinish.clear();
        tasks.Clear(game);
        // Added as not completed into an empty chain, so this task is the current one when
        // CheckModeTask looks.
        tasks.Add(*game, r.current, false);
        game->m_bTutorialLevel = r.tutorialLevel;
        CheckModeTask();
        EXPECT_EQ(r.latched, Latched()) << r.current;
    }
}

TEST_F(TaskRulesTest, ALevelCheckSendsTheFirstReachedLevelTaskNotCompleted)
{
    // Each row gives the player's level, the tasks already completed, the current task and the
    // requests expected. At level 7 the answer moves from 956 to 964 once 956 is completed, so
    // both are within reach there and the earlier one goes first.
    const struct {
        int level;
        std::vector<uint32_t> completed;
        uint32_t current;
        std::vector<uint32_t> sentIds;
    } rows[] = {
        {4, {}, 954, {}},              // not reached
        {5, {}, 954, {954}},           // reached and current
        {7, {954}, 956, {956}},        // the first not completed
        {7, {954, 956}, 964, {964}},   //
        {35, {}, 956, {}},             // 954 latched, but the current task is another: latch dropped
        {9, {954, 956, 964, 965, 967}, 969, {}}, // 969 needs level 10
    };
    for (const auto& r : rows) {
        sent.clear();
        tasks.Clear(game);
        // The completed tasks also have their rewards taken, because a completed task with an
        // unclaimed reward holds back the requests of the tasks after it.
        for (uint32_t id : r.completed)
            tasks.Add(*game, id, true).RewardTakenWord() = 1;
        tasks.Add(*game, r.current, false);
        // The reward flags were written straight into the records after Add, so the group
        // evaluates its tasks again before the level check relies on the current one.
        game->m_newbieTaskGroup[0].CheckTaskCondition();
        user->m_level = r.level;
        CheckCurUserLevelTask();
        EXPECT_EQ(r.sentIds, Ids(103)) << r.level << " " << r.current;
        EXPECT_TRUE(Latched().empty()) << "the latch is spent";
    }
}

TEST_F(TaskRulesTest, ALatchedTaskIsSentOnceAndWaitsWhileAnEarlierRewardIsUnclaimed)
{
    // Completed but with its reward not taken: this is the state that blocks 302, although 302 is
    // latched.
    AchievementRecord& claimable = tasks.Add(*game, 301, true);
    tasks.Add(*game, 302, false);
    g_mapTaskFinish[302] = true;
    CheckCurrentNewComerTaskCompelted();
    EXPECT_TRUE(Ids(103).empty());
    EXPECT_EQ(std::vector<int>{302}, Latched()) << "kept until the reward of 301 is taken";

    claimable.RewardTakenWord() = 1;
    CheckCurrentNewComerTaskCompelted();
    // The second call must add nothing. The first one sent 302 and cleared its latch, so the list
    // below holds the id once and not twice.
    CheckCurrentNewComerTaskCompelted();
    EXPECT_EQ(std::vector<uint32_t>{302}, Ids(103));
    EXPECT_TRUE(Latched().empty());
}

TEST_F(TaskRulesTest, TheSynchronisedTaskGoesOutBeforeTheCurrentOneUnlessDone)
{
    // The expected order is not id order: 500 goes ahead of 301 because it is the gate task,
    // although its id is higher.
    game->m_gateTaskId = 500;
    tasks.Add(*game, 301, false);
    g_mapTaskFinish[500] = true;
    g_mapTaskFinish[301] = true;
    CheckCurrentNewComerTaskCompelted();
    EXPECT_EQ((std::vector<uint32_t>{500, 301}), Ids(103));

    sent.clear();
    tasks.Add(*game, 500, true);
    // The latch is set again after the first call spent it, so the empty result below comes from
    // 500 being completed and not from a missing latch.
    g_mapTaskFinish[500] = true;
    CheckCurrentNewComerTaskCompelted();
    EXPECT_TRUE(Ids(103).empty());
}

TEST_F(TaskRulesTest, APortalShareCompletesTheShareTaskWhenItIsCurrent)
{
    AchievementRecord& other = tasks.Add(*game, 611, false);
    FinishPortalShareTask();
    EXPECT_TRUE(Ids(103).empty()) << "another task is current";
    // Completing 611 and taking its reward moves the chain on, which lets 624 become the current
    // task once it is added.
    other.CompletedWord() = 1;
    other.RewardTakenWord() = 1;
    game->m_newbieTaskGroup[0].CheckTaskCondition();
    AchievementRecord& share = tasks.Add(*game, 624, false);
    FinishPortalShareTask();
    EXPECT_EQ(std::vector<uint32_t>{624}, Ids(103));
    share.CompletedWord() = 1; // the server's answer
    FinishPortalShareTask();
    // The sent packets are not cleared in between, so a single 624 here shows that the call after
    // the server's answer sent nothing more.
    EXPECT_EQ(std::vector<uint32_t>{624}, Ids(103));
}

TEST_F(TaskRulesTest, OpeningTheTaskScreenDetectsWhatThePlayerAlreadyDid)
{
    const struct {
        const char* what;
        // The arrangements are stored and run only after the loop has reset everything, so the
        // singletons they create are new ones and the state they set belongs to their row alone.
        std::function<void()> arrange;
        std::vector<uint32_t> sentIds;
    } rows[] = {
        {"nothing", [] {}, {}},
        {"married", [] { CMarriageMgr::newInstance()->m_state = CMarriageMgr::kMarried; }, {877, 970}},
        {"shared", [] { ReefgemPlusWebService::instance()->m_shareTaskCompleted = true; }, {867, 624}},
        {"flowers and feedback",
         [] {
             ReefgemPlusWebService::instance()->m_sendFlowerTaskCompleted = true;
             ReefgemPlusWebService::instance()->m_feedbackCompleted = true;
         },
         {869, 872}},
        {"enhanced",
         [this] {
             st_strengthen_info info;
             info.values = {0, 2};
             info.attributes.resize(1);
             info.attributes[0].detail3 = 4;
             game->m_vecStrengthenInfo.push_back(info);
         },
         {864, 875}},
        {"a mode unlocked",
         [this] {
             _st_game_mode_data mode;
             mode.modeId = 29;
             mode.requiredLevel = 0;
             game->m_vecGameModes.push_back(mode);
         },
         {835}},
        {"bound to a social network",
         [this] { session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_ONLINE | UserInfo_V2::STATE_SNS_BOUND; },
         {191}},
        {"married, 877 already completed",
         [this] {
             CMarriageMgr::newInstance()->m_state = CMarriageMgr::kMarried;
             tasks.Complete(*game, 877);
         },
         {970}},
    };
    // One screen serves all rows. Its check has to read the state anew on each call, since a
    // result remembered from an earlier row would give the wrong ids.
    DlgTask screen(nullptr, "modeltask");
    for (const auto& r : rows) {
        sent.clear();
        tasks.Clear(game);
        game->m_vecStrengthenInfo.clear();
        game->m_vecGameModes.clear();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        // Drops the bound bit set by the social network row. Otherwise the row after it, married
        // with 877 completed, would send 191 as well as 970.
        session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_ONLINE;
        r.arrange();
        screen.CheckNewComerTaskAlreadyCompleted();
        EXPECT_EQ(r.sentIds, Ids(103)) << r.what;
    }
}

TEST_F(TaskRulesTest, TheGoButtonOfAStageEndAsksForItsRewardAndAnUnknownTaskDoesNothing)
{
    // Which tasks end a stage is read from the configuration and not fixed by id: with these two
    // keys 880 and 881 are stage ends and 882 is not.
    Config::instance()->UpdateConfig("[NewbieTask]\nNewbie_task_1_stage_end = 880\nNewbie_task_2_stage_end = 881\n");
    DlgTask screen(nullptr, "modeltask");
    g_showReefGemPlus = false;
    // The stage ends must produce reward requests (107) in the order pressed. The two ids that
    // follow match no task and must neither send a request nor open the portal.
    for (int id : {881, 880, 12345, 4242})
        screen.JumpToDoTaskPage(id);
    EXPECT_EQ((std::vector<uint32_t>{881, 880}), Ids(107));
    EXPECT_TRUE(Ids(103).empty());
    EXPECT_FALSE(g_showReefGemPlus.load());
    EXPECT_TRUE(IsStageTask(881));
    EXPECT_FALSE(IsStageTask(882));
}

TEST_F(TaskRulesTest, PortalTasksRequestTheirPageWithoutParameters)
{
    DlgTask screen(nullptr, "modeltask");
    for (auto [id, page] : {std::pair<int, const char*>{191, "bind_sns"}, {872, "suggest"}, {185, "settings"}}) {
        g_showReefGemPlus = false;
        // Filled in beforehand so that the empty check below proves that the jump clears old
        // parameters and does not merely leave them alone.
        g_strReefGemParams = "left over";
        screen.JumpToDoTaskPage(id);
        EXPECT_TRUE(g_showReefGemPlus.load()) << id;
        EXPECT_EQ(page, g_strReefGemPage) << id;
        EXPECT_TRUE(g_strReefGemParams.empty()) << id;
    }
    // The page request lives in globals, so it is withdrawn here and no later test finds the
    // portal asked for.
    g_showReefGemPlus = false;
    g_strReefGemPage.clear();
}

// The share task's go button shares the portal's daily text; when the portal gives none, the
// message box says the share cannot be made (confirm and cancel, no callback).
TEST_F(TaskRulesTest, TheShareTaskSharesTheDailyTextOrSaysItCannot)
{
    // String 55 gets a text of its own, which lets the test recognise the message by its wording.
    testkit::UiStrings strings{64, {{55, "cannot share"}}};
    testkit::ClientEnv env{1};
    testkit::PortalResponder portal;
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgMsgBox(cgm, "msgbox");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);
    const std::string savedRegion = _app_lobby_region;
    _app_lobby_region = "us"; // shares go to the network that posts nothing here
    DlgTask screen(nullptr, "modeltask");

    screen.JumpToDoTaskPage(867);
    ASSERT_EQ(1u, box->GetQueue().size()) << "no portal, no text";
    EXPECT_EQ("cannot share", box->GetQueue().back().text);
    EXPECT_EQ(nullptr, box->GetQueue().back().callback);

    // The refusal from the first jump is removed, so an empty queue after the second jump means
    // that no new message was added.
    box->Clear();
    // The checks follow the jump directly, so the text must be fetched within the call. The
    // timeout gives the local responder up to five seconds to answer.
    ReefgemPlusWebService::newInstance()->SetSyncTimeoutMS(5000);
    portal.Answer("api/get_config.php", R"({"result":0,"data":{"daily_share_text":"My reef today"}})");
    screen.JumpToDoTaskPage(867);
    const std::vector<testkit::HttpRequestSeen> asked = portal.RequestsTo("api/get_config.php");
    ASSERT_EQ(1u, asked.size());
    EXPECT_NE(std::string::npos, asked[0].query.find("name=daily_share_text"));
    EXPECT_TRUE(box->GetQueue().empty()) << "the share went out";

    _app_lobby_region = savedRegion;
    testkit::DropSingleton<CGM>();
}

TEST_F(TaskRulesTest, TabsReadTheirListsAndTheNewcomerTabOnlyTheChain)
{
    // The tab numbers are not the list kinds, and -1 stands for a tab without a list.
    // GetFirstUnFinishedTaskIdx also returns -1 for such a tab, for an empty list and for a list
    // with no match.
    EXPECT_EQ(3, TaskTypeToAchType(MY_TASK_NEWCOMER));
    EXPECT_EQ(2, TaskTypeToAchType(MY_TASK_RANDOM));
    EXPECT_EQ(101, TaskTypeToAchType(MY_TASK_DAILY_CHALLENGE));
    EXPECT_EQ(-1, TaskTypeToAchType(MY_TASK_TUITION));
    EXPECT_EQ(-1, TaskTypeToAchType(7));
    EXPECT_EQ(-1, GetFirstUnFinishedTaskIdx(MY_TASK_TUITION));

    game->InitTaskInfo();
    std::vector<AchievementRecord>& normal = *game->GetVecTask(3);
    std::vector<AchievementRecord>& random = *game->GetVecTask(2);
    EXPECT_EQ(-1, GetFirstUnFinishedTaskIdx(MY_TASK_RANDOM)) << "an empty list";
    for (uint32_t id : {401u, 402u, 403u}) {
        AchievementRecord r;
        r.id = id;
        normal.push_back(r);
        random.push_back(r);
    }
    random[0].CompletedWord() = 1;
    random[0].RewardTakenWord() = 1;
    // Entry 0 is completed with its reward taken, so the search passes over it and stops at index
    // 1.
    EXPECT_EQ(1, GetFirstUnFinishedTaskIdx(MY_TASK_RANDOM));
    EXPECT_EQ(-1, GetFirstUnFinishedTaskIdx(MY_TASK_NEWCOMER)) << "none in the chain";
    // The group keeps a pointer into the vector, so it is taken after the last push_back: a later
    // one could move the records and leave the pointer dangling.
    game->m_newbieTaskGroup[1].push_back(&normal[2]);
    // The result is an index into the normal list, not into the group: 403 is the group's only
    // task, yet the answer is 2. The tasks 401 and 402 are unfinished too but skipped, because
    // they are not in the chain.
    EXPECT_EQ(2, GetFirstUnFinishedTaskIdx(MY_TASK_NEWCOMER));
    EXPECT_TRUE(IsNewbieTask(403));
    EXPECT_FALSE(IsFirstTask(403));
    EXPECT_EQ(1, NewcomerGroupOf(403));
}

TEST_F(TaskRulesTest, LevelTasksAreThoseFromLevelSixOn)
{
    // The level check does send 954, at level 5, yet IsLevelTask leaves it out. The ids are no
    // plain range either: 955, between 954 and 956, is one of the tasks latched by mode 5.
    EXPECT_FALSE(IsLevelTask(954));
    for (int id : {956, 964, 965, 967, 969, 974, 975, 976})
        EXPECT_TRUE(IsLevelTask(id)) << id;
    EXPECT_FALSE(IsLevelTask(955));
}

} // namespace test_TaskRulesTest
} // namespace
