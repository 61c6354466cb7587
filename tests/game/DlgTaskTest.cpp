// The task screen through a lobby movie of its clips: which tab opens, which row the list shows
// first, claiming (the request, wait 111, refused touches, the reward panel or the avatar
// pop-up), task lists replaced while a claim is out, the newcomer panel's texts and the
// completion a stage end sends on sight.
#include "Game/menu/DlgTask.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/config/Config.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace test_DlgTaskTest {

// Prefix of the clip paths: TaskMovie builds the tree under this name and Clip() looks it up as
// "LGM.modeltask." plus the rest, so the two must agree.
const std::string kDlg = "modeltask";
constexpr int kPitch = 110;

// The coordinates matter: taps are aimed at clip centres and the list is tested by row position.
// The loops follow kRows and kTabs.
std::string TaskMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kDlg, 0, 0, 960, 640);
    m.Box(kDlg + ".bgtaskgroup", 100, 150, 860, 590);
    for (int i = 1; i <= DlgTask::kRows; ++i) {
        const std::string row = kDlg + ".bgtaskgroup.bggroup0" + std::to_string(i);
        // The row's children use coordinates local to the row, and Place then puts the row on the
        // screen: row 1 at y 150, row 2 at 260, row 3 at 370.
        m.Box(row, 0, 0, 760, 100).Place(row, 100, 150 + (i - 1) * kPitch);
        m.Text(row + ".txtTaskname", 20, 10).Text(row + ".txtTaskreward", 20, 40).Text(row + ".txtTaskInfo", 20, 70);
        m.Box(row + ".btnAccept", 600, 20, 740, 80, 5).Text(row + ".btnAccept.text", 610, 40);
        m.Box(row + ".btnmidtab01", 500, 20, 580, 80, 4);
        m.Box(row + ".displaycallback", 400, 10, 490, 90);
    }
    for (int i = 1; i <= DlgTask::kTabs; ++i) {
        const std::string tab = kDlg + ".btnToptab0" + std::to_string(i);
        const int x = 100 + (i - 1) * 190;
        m.Box(tab, x, 90, x + 180, 140).Box(tab + ".bg", x, 90, x + 180, 140, 2);
        m.Text(tab + ".text", x + 10, 100).Text(tab + ".text01", x + 10, 100);
    }
    const std::string sure = kDlg + ".bgSure";
    m.Box(sure, 200, 150, 760, 500);
    for (const char* t : {"txttip01", "txttip01_01", "txttip02", "txttip02_01", "txttip03", "txttip03_01", "txttitle"})
        m.Text(sure + "." + t, 220, 200);
    m.Box(sure + ".btnSure", 400, 420, 560, 480).Text(sure + ".btnSure.txtSure", 420, 440);
    m.Box(sure + ".animSure", 400, 420, 560, 480, 2).Box(sure + ".bgfinishtask", 220, 160, 740, 190, 3);
    const std::string newcomer = kDlg + ".bgnewcomertask";
    m.Box(newcomer, 100, 150, 860, 590);
    for (const char* t : {"txttaskname", "txttaskinfo", "txttaskreward"})
        m.Text(newcomer + "." + t, 120, 200);
    m.Box(newcomer + ".btnAccept", 600, 480, 840, 560, 5).Text(newcomer + ".btnAccept.text", 620, 500);
    m.Box(newcomer + ".btnmidtab", 500, 480, 580, 560, 4);
    const std::string preview = kDlg + ".bgnewteachreward";
    m.Box(preview, 100, 150, 860, 590).Text(preview + ".txttitle", 120, 170).Text(preview + ".txtinfo", 120, 210);
    m.Box(preview + ".btnAccept", 600, 480, 840, 560, 3).Text(preview + ".btnAccept.text", 620, 500);
    m.Box(preview + ".displaycallback", 300, 250, 660, 450);
    m.Box(kDlg + ".btnWindowClose", 880, 20, 940, 80, 2).Box(kDlg + ".btnscroll", 100, 150, 860, 480);
    m.Box(kDlg + ".bgScrollbargroup", 870, 150, 890, 590).Box(kDlg + ".bgScrollbargroup.btnBar", 870, 150, 890, 200);
    m.Box(kDlg + ".bgcamera", 20, 20, 80, 80).Box(kDlg + ".bgcamera.btncamera", 20, 20, 80, 80, 2);
    m.Box(kDlg + ".bgopen01", 20, 90, 200, 120).Text(kDlg + ".bgopen01.txtopenroom", 20, 90);
    m.Box(kDlg + ".scissor_mask", 100, 150, 860, 590);
    return m.Bytes();
}

// A task row of the achievement table: a currency reward (kind 3, amount) or an item (a store id).
Achievement Row(uint32_t id, bool item, uint32_t value)
{
    Achievement row;
    row.id = id;
    // Entry 0 tells the reward's form, entry 3 its store id or money kind, entry 6 the count or
    // amount. Row(301, false, 50) gives 2, 3 and 50; Row(202, true, 1101) gives 1, 1101 and 1.
    row.c50_59[0] = item ? 1 : 2;
    row.c50_59[3] = item ? value : 3;
    row.c50_59[6] = item ? 1 : value;
    row.c62 = 3;
    return row;
}

// A test fills the task lists with Newcomers or List, opens the screen, taps clips, feeds replies
// through ReceiveReward and calls Update, then reads the clips and the packets kept in sent.
class DlgTaskTest : public testkit::MenuPackFixture {
protected:
    // Strings, movies and table rows are in place before the game is built, and the game and its
    // user before the menus. A failed ASSERT here makes gtest skip the test body, yet TearDown
    // still runs.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        strings = std::make_unique<testkit::UiStrings>(
            1400, std::map<int, std::string>{{593, "claimed"},
                                             {600, "Reward: %s"},
                                             {608, "You got %s"},
                                             {1057, "%s done, on to %s"},
                                             {1064, "All of %s, %s, %s and %s done"},
                                             {1127, "Well done"}});
        Mount({{"ui/LGM.swf", TaskMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        DatabaseMgr::GetTable<Achievement>(false, true);
        DatabaseMgr::GetTable<String_Achievement>(false, true);
        for (auto [id, text] : {std::pair<uint32_t, const char*>{301, "First dive"}, {302, "Eat three fish"}}) {
            String_Achievement s;
            s.id = id;
            s.text = text;
            DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&s);
        }
        // Ids from 201 serve the random list, 301 to 303 the newcomer chain, 501 the challenge.
        // 202 is the one item reward, so claiming it leads to the avatar pop-up.
        for (Achievement row : {Row(301, false, 50), Row(302, false, 60), Row(303, false, 70), Row(201, false, 30),
                                Row(202, true, 1101), Row(501, false, 10)})
            DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
        game = new Game(nullptr, nullptr);
        user = new GameRoomUser();
        user->m_userId = "10001";
        game->SetCurUser(user);
        game->InitTaskInfo();
        session = CGameSession::newInstance();
        // Ids and Count read sent. Nothing empties it during a test, so the numbers add up from
        // SetUp on.
        testkit::KeepSentPackets(*session, sent);
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
        dlg = dynamic_cast<DlgTask*>(lgm->GetDlg(LGM::DLG_TASK));
        ASSERT_NE(nullptr, dlg);
    }
    // Each menu manager is released before its singleton is dropped, and both go before the game.
    // The newcomer groups are emptied while the game still exists, because they point into its
    // task list.
    void TearDown() override
    {
        lgm->Release();
        testkit::DropSingleton<LGM>();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<CGameSession>();
        ClearNewcomers();
        delete game;
        DatabaseMgr::GetTable<Achievement>(false, true);
        DatabaseMgr::GetTable<String_Achievement>(false, true);
        // Config is shared between tests, and the stage-end test sets this key to 302; without the
        // reset later tests would inherit that stage end.
        Config::instance()->UpdateConfig("[NewbieTask]\nNewbie_task_1_stage_end = 0\n");
        strings.reset();
        MenuPackFixture::TearDown();
    }

    // The groups hold pointers to records in the list of group 3, so they must be emptied before
    // that list is replaced. The count goes with them.
    void ClearNewcomers()
    {
        for (GameTask& group : game->m_newbieTaskGroup)
            group.clear();
        game->m_newbieTaskCount = 0;
    }
    // The newcomer chain in group 3, all in the first stage.
    void Newcomers(std::vector<AchievementRecord> tasks)
    {
        ClearNewcomers();
        std::vector<AchievementRecord>& list = *game->GetVecTask(3);
        // The list gets its final contents before addresses are taken. A later change to the
        // vector, such as a push_back that reallocates, would leave the group pointers dangling.
        list = std::move(tasks);
        for (const AchievementRecord& task : list) {
            game->m_newbieTaskGroup[0].push_back(&task);
            ++game->m_newbieTaskCount;
        }
    }
    // Two flags set a record's state: with neither the task is active, completed alone makes it
    // claimable, and both mean the reward has been taken.
    static AchievementRecord Task(uint32_t id, bool completed, bool rewarded = false)
    {
        AchievementRecord task = AchievementRecord::FromTable(id);
        // Set by hand because List also makes ids without a table row, such as 203 to 210 in a
        // list of ten.
        task.id = id;
        task.CompletedWord() = completed ? 1 : 0;
        task.RewardTakenWord() = rewarded ? 1 : 0;
        return task;
    }
    // count tasks in the list, the one at claimable completed without its reward taken.
    void List(int group, int count, int claimable, uint32_t firstId = 201)
    {
        std::vector<AchievementRecord>& list = *game->GetVecTask(group);
        list.clear();
        // A claimable of -1 matches no index and leaves every task active. List(2, 3, 1) gives
        // 201, 202 and 203 with 202 claimable.
        for (int i = 0; i < count; ++i)
            list.push_back(Task(firstId + uint32_t(i), i == claimable));
    }

    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + kDlg + "." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    bool Shown(const std::string& path)
    {
        const fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    int Frame(const std::string& path) { return Clip(path) ? Clip(path)->get_current_frame() : -1; }
    // Hands press, release and click straight to the dialog at the clip's centre, without hit
    // testing. A hidden or covered clip can be tapped too, so refusing a touch is up to the
    // dialog.
    void Tap(const std::string& path)
    {
        fplayer::character* ch = Clip(path);
        ASSERT_NE(nullptr, ch) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        dlg->onPressed(nullptr, ch, 0, at);
        dlg->onReleased(nullptr, ch, 0, at);
        dlg->onClicked(nullptr, ch, 0, at);
    }
    // A tap on the list over a row's button.
    void TapRowButton(int row)
    {
        // The touch names btnscroll as its clip and carries the button's centre as its position,
        // so the dialog has to work out the row from the coordinates. row counts from 0 and the
        // clips from 1: row 1 is bggroup02.
        fplayer::character* area = Clip("btnscroll");
        fplayer::character* button = Clip("bgtaskgroup.bggroup0" + std::to_string(row + 1) + ".btnAccept");
        ASSERT_TRUE(area && button);
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(button);
        at.y = DlgBase::GetChrCenterSwfY(button);
        dlg->onPressed(nullptr, area, 0, at);
        dlg->onReleased(nullptr, area, 0, at);
        dlg->onClicked(nullptr, area, 0, at);
    }
    // Plays the server's reply 111, four bytes of task id and one flag byte, as if it had just
    // arrived. The tests call Update before they look for the panel or the pop-up.
    void ReceiveReward(uint32_t id)
    {
        CNetPacket<16> p(111);
        const uint8_t flag = 0;
        p.Append(&id, 4);
        p.Append(&flag, 1);
        session->HandlePacket(&p);
    }
    std::vector<uint32_t> Ids(uint16_t code) const
    {
        return testkit::SentIds(sent, code);
    }
    int Count(uint16_t code) const
    {
        int n = 0;
        for (const testkit::SentPacket& p : sent)
            n += p.code == code;
        return n;
    }
    bool Waiting() const
    {
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        return waits && waits->IsWaiting(DlgTask::kClaimWait);
    }
    // Opens the screen on the newcomer tab with the stage preview dismissed.
    void OpenNewcomerPanel()
    {
        // Needs unfinished newcomer tasks set beforehand, or Show picks another tab. A failed
        // ASSERT in here returns from the helper alone, and the calling test runs on.
        dlg->Show(true);
        ASSERT_EQ(MY_TASK_NEWCOMER, dlg->m_curTaskType);
        ASSERT_TRUE(Shown("bgnewteachreward"));
        Tap("bgnewteachreward.btnAccept");
        ASSERT_TRUE(Shown("bgnewcomertask"));
    }

    std::unique_ptr<testkit::UiStrings> strings;
    Game* game = nullptr;
    GameRoomUser* user = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    // Belongs to lgm and must not be used once that manager has been dropped.
    DlgTask* dlg = nullptr;
    std::vector<testkit::SentPacket> sent;
};

TEST_F(DlgTaskTest, OpeningPicksTheFirstTabWithSomethingToDo)
{
    // The rows run on one dialog that is not closed in between, so each Show(true) has to choose
    // afresh, whatever tab the row before left selected.
    const struct {
        bool newcomer;
        int randomClaimable;    // -1: the random list has only active tasks
        int challengeClaimable; // -1: active only
        int challenges;
        MY_TASK_TYPE tab;
    } rows[] = {
        {true, 0, 0, 1, MY_TASK_NEWCOMER},          // an unfinished newcomer task wins over claims
        {false, 1, 0, 1, MY_TASK_RANDOM},           // then a claimable random task
        {false, -1, 0, 1, MY_TASK_DAILY_CHALLENGE}, // then a claimable challenge
        {false, -1, -1, 1, MY_TASK_RANDOM},         // nothing claimable: the first with active tasks
        {false, -1, -1, 0, MY_TASK_RANDOM},         //
    };
    for (const auto& r : rows) {
        if (r.newcomer)
            Newcomers({Task(301, false)});
        else
            Newcomers({});
        List(2, 3, r.randomClaimable);
        List(101, r.challenges, r.challengeClaimable, 501);
        dlg->Show(true);
        EXPECT_EQ(r.tab, dlg->m_curTaskType) << int(r.tab);
        // The enum value plus one is the clip number: the random tab has value 2 and is
        // btnToptab03. The selected tab's background stands on frame 0, the others on frame 1.
        for (int i = 0; i < DlgTask::kTabs; ++i)
            EXPECT_EQ(i == int(r.tab) ? 0 : 1, Frame("btnToptab0" + std::to_string(i + 1) + ".bg")) << i;
        EXPECT_EQ(int(dlg->m_curTaskType) != MY_TASK_NEWCOMER, Shown("bgtaskgroup"));
    }
    // A click on the selected tab changes nothing; another tab is shown.
    Tap("btnToptab03");
    EXPECT_EQ(MY_TASK_RANDOM, dlg->m_curTaskType);
    Tap("btnToptab04");
    EXPECT_EQ(MY_TASK_DAILY_CHALLENGE, dlg->m_curTaskType);
}

TEST_F(DlgTaskTest, TheListOpensWithTheClaimableTaskInView)
{
    Newcomers({});
    // The scroll area is 330 high and holds three rows of 110. The task before the claimable one
    // goes on top, so 5 gives 4 and 1 gives 0; for 9 that would be 8, but ten tasks end at 10 - 3
    // = 7. Three tasks fit without a bar, and an empty list leaves topRow at -1.
    const struct {
        int count, claimable, top; // top: the item on the first visible row
        bool bar;
    } rows[] = {{10, 5, 4, true}, {10, 9, 7, true}, {10, 1, 0, true}, {10, -1, 0, true}, {3, 2, 0, false},
                {0, -1, -1, false}};
    for (const auto& r : rows) {
        List(2, r.count, r.claimable);
        dlg->Show(true);
        ASSERT_EQ(MY_TASK_RANDOM, dlg->m_curTaskType);
        EXPECT_EQ(r.bar, Shown("bgScrollbargroup")) << r.count;
        int visibleRows = 0, topRow = -1;
        for (int i = 0; i < DlgTask::kRows; ++i) {
            // The kRows clips are reused for the items in view; index tells which item a clip
            // holds at the moment.
            const DlgTask::_st_task& row = dlg->GetRow(i);
            if (!row.row->m_visible)
                continue;
            ++visibleRows;
            const float y = DlgBase::GetChrSwfY(row.row);
            // The first row belongs at 150. The open interval from 140 to 250 allows a little
            // drift and leaves out the neighbour at 260 and a row scrolled up to 40.
            if (y > 140 && y < 140 + kPitch)
                topRow = row.index;
        }
        EXPECT_EQ(std::min(r.count, DlgTask::kRows), visibleRows) << r.count;
        EXPECT_EQ(r.top, topRow) << r.count << "/" << r.claimable;
    }
}

TEST_F(DlgTaskTest, ANewcomerClaimWaitsFor111AndShowsTheRewardPanel)
{
    Newcomers({Task(301, true), Task(302, false)});
    OpenNewcomerPanel();
    EXPECT_EQ("First dive (claimed)", Text("bgnewcomertask.txttaskname"));
    // A claimable task's button stands on frame kBtnDisabled, yet the tap below does send the
    // claim, as packet 107. Claims from the list go out as 104.
    EXPECT_EQ(DlgTask::kBtnDisabled, Frame("bgnewcomertask.btnAccept"));

    Tap("bgnewcomertask.btnAccept");
    EXPECT_EQ((std::vector<uint32_t>{301}), Ids(107));
    EXPECT_TRUE(Waiting());
    EXPECT_TRUE(dlg->IsBusy());
    // Touches wait for the reply.
    Tap("btnToptab03");
    EXPECT_EQ(MY_TASK_NEWCOMER, dlg->m_curTaskType);
    dlg->Update(16);
    EXPECT_FALSE(Shown("bgSure"));

    ReceiveReward(301);
    dlg->Update(16);
    EXPECT_FALSE(Waiting());
    EXPECT_FALSE(dlg->IsRewardPending());
    ASSERT_TRUE(Shown("bgSure"));
    EXPECT_EQ("Well done", Text("bgSure.txttip01"));
    EXPECT_EQ("You got " + std::string(GetMoneyTextOrAvatarName(3, 50).c_str()), Text("bgSure.txttip02_01"));
    EXPECT_EQ("", Text("bgSure.txttip03")); // still in the first stage

    Tap("bgSure.btnSure");
    EXPECT_FALSE(Shown("bgSure"));
    dlg->Update(16);
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_EQ("Eat three fish", Text("bgnewcomertask.txttaskname"));
}

TEST_F(DlgTaskTest, AnItemRewardGoesToTheAvatarPopUpInstead)
{
    Newcomers({});
    List(2, 2, 1);
    dlg->Show(true);
    ASSERT_EQ(MY_TASK_RANDOM, dlg->m_curTaskType);
    EXPECT_TRUE(Shown("bgtaskgroup.bggroup02.displaycallback")); // the item's model, no label
    EXPECT_EQ("", Text("bgtaskgroup.bggroup02.btnAccept.text"));

    TapRowButton(0); // an active task: nothing to claim
    EXPECT_EQ(0, Count(104));
    TapRowButton(1);
    EXPECT_EQ(1, Count(104));
    ReceiveReward(202);
    dlg->Update(16);
    EXPECT_TRUE(dlg->IsAvatarRewardShown());
    EXPECT_FALSE(Shown("bgSure"));
    // The row is stamped while the pop-up is still open; it does not wait for OK.
    EXPECT_EQ(DlgTask::kStampRewarded, Frame("bgtaskgroup.bggroup02.btnmidtab01"));
}

TEST_F(DlgTaskTest, TheAvatarPopUpsOkEndsTheScreensRewardFirstAndTheQueuedOneAfter)
{
    auto* queue = dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT));
    ASSERT_NE(nullptr, queue);
    // The queue gets an item reward with the same id, 202, that the screen is about to claim, so
    // the id cannot tell whose reward the pop-up is showing.
    Achievement row = Row(202, true, 1101);
    std::vector<Store> rewards;
    queue->AchieveAchievement(202, &row, rewards, false, false);
    queue->Update(16);
    ASSERT_TRUE(queue->IsShowingEntry());

    Newcomers({});
    List(2, 2, 1);
    dlg->Show(true);
    TapRowButton(1);
    ReceiveReward(202);
    dlg->Update(16);
    ASSERT_TRUE(dlg->IsAvatarRewardShown());

    // What the pop-up's OK does.
    auto* popup = dynamic_cast<DlgBase*>(cgm->GetDlg(CGM::DLG_OBTAIN_AVATAR));
    ASSERT_NE(nullptr, popup);
    const auto ok = [&] {
        queue->PopupOldAchievement();
        popup->Show(false);
    };
    ok();
    EXPECT_FALSE(dlg->IsAvatarRewardShown());
    // The first OK ends the screen's reward alone. If it also removed the queue's entry, that
    // reward would vanish unseen; instead the next Update shows it and the second OK removes it.
    EXPECT_EQ(1u, queue->GetQueue().size()) << "the queue's own item reward is still to be shown";
    queue->Update(16);
    EXPECT_TRUE(queue->IsShowingEntry());
    ok();
    EXPECT_TRUE(queue->GetQueue().empty());
}

TEST_F(DlgTaskTest, ALobbyFreedUnderAnOpenAvatarRewardLeavesThePopUpNoCallbackIntoIt)
{
    Newcomers({});
    List(2, 2, 1);
    dlg->Show(true);
    TapRowButton(1);
    ReceiveReward(202);
    dlg->Update(16);
    auto* popup = dynamic_cast<DlgObtainAvatar*>(cgm->GetDlg(CGM::DLG_OBTAIN_AVATAR));
    ASSERT_NE(nullptr, popup);
    ASSERT_NE(nullptr, popup->GetCallBack());

    // A match starts with the pop-up still open: the lobby's menus go, the overlay stays.
    lgm->Release();
    testkit::DropSingleton<LGM>();
    EXPECT_EQ(nullptr, popup->GetCallBack()) << "OK would run a callback into the freed task screen";
    // TearDown releases lgm, so a new lobby takes the place of the dropped one. dlg still points
    // at the old dialog and is not used again in this test.
    lgm = LGM::newInstance();
    lgm->Init(0);
}

TEST_F(DlgTaskTest, ListsReplacedWhileAClaimIsOutLeaveNothingDangling)
{
    Newcomers({Task(301, true), Task(302, false)});
    OpenNewcomerPanel();
    Tap("bgnewcomertask.btnAccept");
    ASSERT_TRUE(dlg->IsRewardPending());

    // A full task list arrives: the old records are gone, the new ones not yet completed.
    game->InitTaskInfo();
    ClearNewcomers();
    dlg->Update(16);
    EXPECT_TRUE(dlg->IsRewardPending());
    EXPECT_FALSE(Shown("bgSure"));
    game->GetVecTask(3)->clear();
    dlg->Update(16);
    // The record has to be looked up again, not kept as a pointer: it is null while the list is
    // empty, and the claim is completed once a record with the same id is back.
    EXPECT_EQ(nullptr, dlg->PendingTask());

    // The new list holds the claimed task with its reward taken.
    Newcomers({Task(301, true, true), Task(302, false)});
    dlg->Update(16);
    // No packet 111 arrives in this test; the record's reward flag is enough to end the claim and
    // open the panel.
    EXPECT_FALSE(dlg->IsRewardPending());
    EXPECT_TRUE(Shown("bgSure"));
}

TEST_F(DlgTaskTest, TheNewcomerPanelCutsLongNamesAndCompletesAStageEndOnSight)
{
    // A name of 254 bytes and a two-byte letter: cut before the letter, with nothing added.
    String_Achievement name;
    name.id = 303;
    // The name has 256 bytes. A cut at 255 would keep \xC3 without \xA9, half a UTF-8 letter, so
    // the text has to stop at 254.
    name.text = std::string(254, 'a') + "\xC3\xA9";
    DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&name);
    Config::instance()->UpdateConfig("[NewbieTask]\nNewbie_task_1_stage_end = 302\n");
    // 303 stands before 302: the order in the list, not the id, makes it the current task, and the
    // stage end waits behind it.
    Newcomers({Task(303, true), Task(302, false)});
    OpenNewcomerPanel();
    EXPECT_EQ(std::string(254, 'a'), Text("bgnewcomertask.txttaskname"));
    EXPECT_EQ(0, Count(103));

    // The claim done, the stage end is the current task: its completion goes out at once.
    Tap("bgnewcomertask.btnAccept");
    ReceiveReward(303);
    dlg->Update(16);
    Tap("bgSure.btnSure");
    dlg->Update(16);
    EXPECT_EQ((std::vector<uint32_t>{302}), Ids(103));
    dlg->RefreshCurTaskShow();
    EXPECT_EQ(1, Count(103)) << "a redraw sent the stage end again";

    // The screen closed with the stage end still active (the request lost, or another account
    // logged in at the same stage): the next opening sends it again.
    dlg->Show(false);
    OpenNewcomerPanel();
    // No reply to 103 is fed in, so 302 is still active at the second opening. sent keeps the
    // first packet as well, hence two ids.
    EXPECT_EQ((std::vector<uint32_t>{302, 302}), Ids(103));
}

} // namespace test_DlgTaskTest
} // namespace
