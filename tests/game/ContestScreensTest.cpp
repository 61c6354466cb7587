// The contest screens through a lobby movie of their clips: the page's panels split their
// contests into running and coming ones and follow the clock, the current contest follows the
// selection window, entering runs the guild, level and pass checks before the waiting room; the
// week rewards' bands and own rank; the contest list's groups, order and player counts; the
// enrolment confirmation's timing notes and refused confirm; the contest game description.
#include "Game/menu/DlgContestEnroll.h"
#include "Game/menu/DlgContestList.h"
#include "Game/menu/DlgNewCompetition.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/data/GameMatch.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "support/BookDrag.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_ContestScreensTest {

// The one time source of these tests. The clock hooks take plain functions, so the value has to be
// a global; adding to it moves the game's clock and the rank manager's together. SetUp puts it
// back to 1000000 for each test.
long g_seconds = 1000000;
long ManualSeconds()
{
    return g_seconds;
}
time_t ManualRankSeconds()
{
    return time_t(g_seconds);
}

// Builds the clips of one panel with its top at y, under the paths the tests read back. The counts
// set the limits the tests probe: five reward rows, three contest cards and four dots.
void AddPanel(testkit::ClipTreeMovie& m, const std::string& p, int y)
{
    m.Box(p, 0, y, 900, y + 280).Text(p + ".txt01", 20, y).Text(p + ".txt02", 20, y + 24);
    m.Text(p + ".Reward.txt01", 600, y).Text(p + ".Reward.txt02", 600, y + 24);
    for (int n = 1; n <= 5; ++n) {
        const std::string row = p + ".Reward.Rewardnei0" + std::to_string(n);
        m.Box(row, 600, y + 40 * n, 890, y + 40 * n + 36).Box(row + ".callback", 600, y + 40 * n, 630, y + 40 * n + 30);
        m.Text(row + ".txt01", 640, y + 40 * n).Text(row + ".txt02", 780, y + 40 * n);
    }
    // Two clips share a name here. Tests click the outer one and read the state from the inner
    // one's three frames, where 0 is the enabled look and 2 the disabled one.
    m.Box(p + ".btnanniu", 20, y + 230, 140, y + 270).Box(p + ".btnanniu.btnanniu", 20, y + 230, 140, y + 270, 3);
    m.Text(p + ".btnanniu.txt", 30, y + 240);
    m.Box(p + ".huadongquyu", 100, y + 60, 300, y + 200).Box(p + ".huadongquyu.btnscroll", 100, y + 60, 300, y + 200);
    m.Box(p + ".huadongquyu.donghuazhuti", 0, 0, 1, 1);
    // Cards are drawn around their own origin and then placed. They are 200 wide and stand at x
    // 100, 300 and 500, while the drag area covers 100 to 300, so one card at a time lies in it.
    for (int n = 1; n <= 3; ++n) {
        const std::string s = p + ".huadongquyu.donghuazhuti.Project0" + std::to_string(n);
        m.Box(s, 0, 0, 200, 140).Place(s, 100 + 200 * (n - 1), y + 60);
        m.Box(s + ".callback", 10, 10, 60, 60).Text(s + ".txt01", 0, 70).Text(s + ".txt02", 0, 90).Text(s + ".txt03", 0, 110);
    }
    // A dot's two frames tell the current contest (0) from the others (1).
    for (int n = 1; n <= 4; ++n)
        m.Box(p + ".hechengdian0" + std::to_string(n), 150 + 12 * n, y + 205, 160 + 12 * n, y + 215, 2);
    m.Box(p + ".btn01", 60, y + 100, 90, y + 140).Box(p + ".btn02", 310, y + 100, 340, y + 140);
    m.Box(p + ".btnpaihang", 400, y + 230, 500, y + 270, 2);
}

// Holds the clips of the contest page, the contest list and the enrolment dialog, and bare boxes
// for the waiting room and the hall. The guild panel is match01 at y 60 and the personal one
// match02 at y 350; each is 280 high, so they do not overlap.
std::string ContestMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string page = "bisaicaidan";
    m.Box(page, 0, 0, 960, 640).Box(page + ".bgtop", 0, 0, 960, 40).Text(page + ".bgtop.text", 300, 10);
    m.Text(page + ".txt01", 20, 40).Text(page + ".txt02", 300, 40).Text(page + ".txt03", 600, 40);
    AddPanel(m, page + ".match01", 60);
    AddPanel(m, page + ".match02", 350);
    const std::string list = "modechooseteam";
    m.Box(list, 0, 0, 960, 640).Box(list + ".bgtop", 0, 0, 960, 40).Text(list + ".bgtop.text", 300, 10);
    m.Text(list + ".bgtop.text01", 600, 10);
    for (const char* t : {"txtroomID", "txtmoney", "txtreward", "txtnumber"})
        m.Text(list + "." + t, 0, 50);
    m.Box(list + ".btnscroll", 40, 100, 900, 400).Box(list + ".btnrank", 900, 0, 950, 40, 2);
    m.Box(list + ".bgScrollbargroup", 910, 100, 930, 400).Box(list + ".bgScrollbargroup.btnBar", 910, 100, 930, 140, 3);
    m.Box(list + ".animteam", 40, 100, 900, 101).Box(list + ".animteam.bgteam", 40, 100, 900, 101);
    // Row n stands at x 40, y 100 + 100 * (n - 1). Its join button therefore covers 800 to 890
    // across and, in the first row, 120 to 170 down. TapJoin's coordinates depend on these numbers
    // and must change with them.
    for (int n = 1; n <= 6; ++n) {
        const std::string row = list + ".animteam.bgteam.bgline0" + std::to_string(n);
        m.Box(row, 0, 0, 860, 96).Place(row, 40, 100 + 100 * (n - 1));
        for (const char* t : {"bgroom", "bgreward", "bgjoinmoney", "bgjoinmoney01", "bgplayer"})
            m.Text(row + "." + t, 0, 0);
        m.Box(row + ".btnJoin", 760, 20, 850, 70, 3).Box(row + ".displaycallback", 5, 5, 60, 60);
    }
    const std::string enrol = "modematch";
    m.Box(enrol, 200, 100, 760, 540).Box(enrol + ".bgtop", 200, 100, 760, 140).Text(enrol + ".bgtop.text", 300, 110);
    for (const char* t : {"txttitle", "txtreward", "txtrewardinfo01", "txtrewardinfo02", "txtrewardinfo03",
                          "txtrewardinfo04", "txttime", "txttimenow01", "txttimenow02", "txttimenow03",
                          "txtjoinmoney", "txtjoinmoney01"})
        m.Text(enrol + "." + t, 220, 150);
    m.Box(enrol + ".btnCancel", 300, 480, 420, 520).Box(enrol + ".btnCancel.animSure", 300, 480, 420, 520, 2);
    m.Text(enrol + ".btnCancel.animSure.txtSure", 310, 490);
    m.Box(enrol + ".btnWindowClose", 720, 100, 760, 140, 2);
    m.Box("waitgame", 0, 0, 960, 640);
    m.Box("bghallgroup", 0, 0, 960, 640);
    return m.Bytes();
}

// Makes a contest that stands alone: values[4] is the key by which the list groups contests, and
// the id keeps it unique until a test overwrites it. Kind 1 lands in the guild panel and kind 0 in
// the personal one. The winner gets 30 medals and the loser 10; "Cup" names the contest itself and
// "About" the group.
GameMatch Match(int id, int kind, int mode, int64_t start, int64_t end)
{
    GameMatch m;
    m.values[0] = id;
    m.values[2] = 10;
    m.values[3] = mode;
    m.values[4] = id;
    m.values[5] = id;
    m.value7 = kind;
    m.value8 = 1;
    m.time1 = start;
    m.time2 = end;
    m.round.values[GameMatchRound::kWonSet + 3] = 30;
    m.round.values[GameMatchRound::kLostSet + 3] = 10;
    m.first.texts[0] = "Cup " + std::to_string(id);
    m.second.texts[0] = "About " + std::to_string(id);
    return m;
}

// Gives each test the contest page with its two panels, the contest list, the enrolment dialog and
// the message box, all running on the test's clock. Page tests load contests through Matches,
// while list tests fill g_vecGameMatch themselves and then show the list.
class ContestScreensTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        g_seconds = 1000000;
        // Both clocks are replaced before the lobby is built, so the dialogs made there already
        // read the test's time.
        Game::SetSecondsClockForTesting(&ManualSeconds);
        savedRankClock = CRankMgr::s_clock;
        CRankMgr::s_clock = &ManualRankSeconds;
        SetUpLobby(ContestMovie());
        DataFromServer::newInstance();
        vkrn::GuildCacheManager::newInstance();
        page = dynamic_cast<DlgNewCompetition*>(lgm->GetDlg(LGM::DLG_NEW_COMPETITION));
        list = dynamic_cast<DlgContestList*>(lgm->GetDlg(LGM::DLG_CONTEST_LIST));
        enrol = dynamic_cast<DlgContestEnroll*>(lgm->GetDlg(kContestEnrollSlot));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        // A dialog of another type leaves a null after its cast. Stopping here keeps the GetPanel
        // calls below from going through one.
        ASSERT_TRUE(page && list && enrol && box);
        guild = page->GetPanel(DlgNewCompetition::PANEL_GUILD);
        personal = page->GetPanel(DlgNewCompetition::PANEL_PERSONAL);
        ASSERT_TRUE(guild && personal);
        // Level 30 lies between the levels the tests ask for: it passes a mode that needs 5 and
        // fails one that needs 40.
        SetLevel(30);
    }
    void TearDown() override
    {
        // The contest list and the debug switch are globals and would otherwise reach the next
        // test. The clocks are put back only after the lobby is gone, so its teardown still runs
        // on the test's time.
        g_vecGameMatch.clear();
        g_disable_judge_guild_member_days = false;
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<vkrn::GuildCacheManager>();
        LobbyScreenFixture::TearDown();
        Game::SetSecondsClockForTesting(nullptr);
        CRankMgr::s_clock = savedRankClock;
    }
    void Matches(std::vector<GameMatch> matches)
    {
        // The page reads the global list in SetData, so the list has to be replaced first.
        g_vecGameMatch = std::move(matches);
        page->SetData();
    }
    void Frame(int ms = 16) { lgm->Update(ms); }
    int FrameOf(const std::string& path)
    {
        // A missing clip gives -1, which no frame expectation here uses, so a wrong path fails
        // instead of passing as frame 0.
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    std::vector<std::string> Notices() const
    {
        // Refusals pile up in the message box's queue. A test that expects exactly one has to
        // clear the box after the one before.
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }
    bool Click(DlgBase* dlg, const std::string& path)
    {
        // Hands the clip straight to the dialog, without looking up what lies under a point. False
        // means that the clip is missing or that the dialog did not take the click.
        fplayer::character* clip = Clip(path);
        return clip && dlg->onClickedGeneral(nullptr, clip, 0, RoradeVO::Cursor());
    }
    void ShowPage()
    {
        page->Show(true);
        Frame();
    }
    void AddMode(uint32_t id, int level, uint32_t search)
    {
        // The search value comes back as entry 17 of a contest's game description and the 8 users
        // as its m_byte2, which the description test checks.
        _st_game_mode_data mode;
        mode.modeId = id;
        mode.requiredLevel = level;
        mode.searchValue = search;
        mode.maxUsers = 8;
        mode.minUsers = 2;
        mode.extraCount = 1;
        mode.nameKey = "mode_name";
        game->m_vecGameModes.push_back(mode);
    }
    // The current user in guild 55 since `days` days.
    void JoinGuild(int days)
    {
        // The join time is counted back from the test's clock: six days give 1000000 - 518400 =
        // 481600. The clock must therefore not be moved between joining and the check.
        GUILD g;
        g.id = 55;
        g.name = "Reef";
        vkrn::GuildCacheManager::instance()->UpdateGuild(g);
        vkrn::User& me = session->m_client.GetCurUser();
        me.SetGuildId(55);
        GUILD_MEMBER member;
        member.id = "10001";
        member.join_time = int32_t(g_seconds - days * 86400L);
        me.UpdateMemberInfo(member);
    }

    // The texts carry the placeholders that the dialogs fill: "Starts in %s" is read back as
    // "Starts in 00:01:40" and "Level %d" as "Level 40".
    testkit::UiStrings strings{2201,
                               {{2156, "Starts in %s"},
                                {2200, "Ends in %s"},
                                {2197, "No %s"},
                                {2162, "personal contest"},
                                {2168, "guild contest"},
                                {2152, "Win %s"},
                                {2153, "Lose %s"},
                                {2151, "Contest%s"},
                                {994, "No guild"},
                                {1480, "Wait %d days"},
                                {1126, "Level %d"},
                                {2155, "Rank %d"},
                                {2174, "Unranked"},
                                {1590, "Once"},
                                {1384, "Guild timing"},
                                {1387, "Personal timing"},
                                {1353, "Contests"},
                                {1349, "Win"},
                                {1350, "Lose"}}};
    CRankMgr::Clock savedRankClock = nullptr;
    DlgNewCompetition* page = nullptr;
    One_Competition_Type* guild = nullptr;
    One_Competition_Type* personal = nullptr;
    DlgContestList* list = nullptr;
    DlgContestEnroll* enrol = nullptr;
    DlgMsgBox* box = nullptr;
};

// Both prefixes end with a dot so that a child's path can be appended directly.
const std::string kPersonal = "bisaicaidan.match02.";
const std::string kGuild = "bisaicaidan.match01.";

// Running and coming contests part by the clock; one that starts while shown becomes the running
// list's, its countdown switches and the enter button wakes.
TEST_F(ContestScreensTest, AContestStartingWhileShownBecomesEnterable)
{
    ShowPage();
    // The guild contest has been running for 10 s; the personal one starts in 100 s and ends in
    // 900 s. Each must show up in its own panel only.
    Matches({Match(1, 1, 11, g_seconds - 10, g_seconds + 3600), Match(2, 0, 11, g_seconds + 100, g_seconds + 900)});
    EXPECT_EQ(1u, guild->GetRunning().size());
    EXPECT_TRUE(guild->GetUpcoming().empty());
    EXPECT_TRUE(personal->GetRunning().empty());
    ASSERT_EQ(1u, personal->GetUpcoming().size());
    Frame();
    EXPECT_EQ(0, personal->GetCurrentIndex());
    // The 100 s to the start read as 1 minute 40, while the guild panel already counts down to its
    // end.
    EXPECT_EQ("Starts in 00:01:40", Text(kPersonal + "txt02"));
    EXPECT_EQ(2, FrameOf(kPersonal + "btnanniu.btnanniu"));
    EXPECT_FALSE(personal->CanEnter());
    EXPECT_EQ("Ends in 01:00:00", Text(kGuild + "txt02"));
    EXPECT_EQ("Cup 2", Text(kPersonal + "huadongquyu.donghuazhuti.Project01.txt02"));

    // This lands exactly on the start, which already counts as running. 800 of the 900 s remain,
    // read as 13 minutes 20. No new SetData is needed, as a frame is enough to move the contest
    // over.
    g_seconds += 100;
    Frame();
    EXPECT_EQ(1u, personal->GetRunning().size());
    EXPECT_TRUE(personal->CanEnter());
    EXPECT_EQ("Ends in 00:13:20", Text(kPersonal + "txt02"));
    EXPECT_EQ(0, FrameOf(kPersonal + "btnanniu.btnanniu"));

    // Past its end the panel has nothing to enter.
    g_seconds += 800;
    // The clock now stands exactly on the end time, and the contest is already over.
    Frame();
    EXPECT_TRUE(personal->GetRunning().empty());
    EXPECT_FALSE(personal->CanEnter());
    EXPECT_EQ(2, FrameOf(kPersonal + "btnanniu.btnanniu"));
}

// No contest: nothing to enter and no dots; one: no dots; five: four dots. Every contest the
// window shows can become current, the fifth too, though only four have a dot.
TEST_F(ContestScreensTest, DotsAndTheCurrentContestFollowTheList)
{
    ShowPage();
    struct Case {
        int contests;
        int dots;
        int look;
    };
    // The looks are frames of the enter button: 2 with nothing to enter, 0 otherwise. A single
    // contest needs no dots since there is nothing to choose between.
    for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 0}, Case{5, 4, 0}}) {
        std::vector<GameMatch> matches;
        for (int i = 0; i < c.contests; ++i)
            matches.push_back(Match(i + 1, 0, 11, g_seconds - 5, g_seconds + 50));
        Matches(matches);
        int dots = 0;
        for (int n = 1; n <= 4; ++n)
            dots += Visible(kPersonal + "hechengdian0" + std::to_string(n)) ? 1 : 0;
        EXPECT_EQ(c.dots, dots) << c.contests;
        EXPECT_EQ(c.look, FrameOf(kPersonal + "btnanniu.btnanniu")) << c.contests;
    }
    // The five contests of the last case are still loaded. A frame makes the first one current, so
    // the first dot takes frame 0.
    Frame();
    EXPECT_EQ(0, personal->GetCurrentIndex());
    EXPECT_EQ(0, FrameOf(kPersonal + "hechengdian01"));
    // The first slot shows the fifth contest.
    personal->FillContestTypeSlot(0, 4, 1);
    // The frame takes the current contest from what the slot in the window shows, index 4. The
    // dots stand for indexes 0 to 3, so none of them is lit.
    Frame();
    EXPECT_EQ(4, personal->GetCurrentIndex());
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(1, FrameOf(kPersonal + "hechengdian0" + std::to_string(n))) << n;
    // Five contests: a drag moves their cards.
    EXPECT_NE(testkit::DragBook(personal->GetBook(), 40, [this] { Frame(); }), 0.0f);
}

TEST(ContestTimeTest, CountdownsKeepTheirHours)
{
    // Hours do not roll over into days, so 100 hours take three digits. 3661 s is one hour, one
    // minute and one second, and a time already past reads as zero instead of going negative.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {100 * 3600, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(text, One_Competition_Type::TimeText(seconds)) << seconds;
}

// The window [100, 300) against slots: apart, half over, containing, contained.
TEST(ContestCoverageTest, TheSlotMostInTheWindowWins)
{
    struct Case {
        int s0, s1;
        float coverage;
    };
    // The results fit the overlap divided by the shorter of the two spans. Slot 0 to 200 shares
    // 100 of 200, giving 0.5; slot 150 to 250 shares all of its own 100, giving 1; slot 250 to 450
    // shares 50 of 200, giving 0.25.
    for (const Case& c : {Case{400, 600, 0.0f}, Case{0, 200, 0.5f}, Case{150, 250, 1.0f}, Case{50, 350, 1.0f},
                          Case{250, 450, 0.25f}})
        EXPECT_FLOAT_EQ(c.coverage, One_Competition_Type::Coverage(100, 300, c.s0, c.s1)) << c.s0;
}

// Entering a running personal contest hands its game description to the game and opens the
// waiting room with the page to come back to.
TEST_F(ContestScreensTest, EnteringAPersonalContestReachesTheWaitingRoom)
{
    // The mode needs level 5 and the player has 30, so the level check runs and passes.
    AddMode(11, 5, 7);
    ShowPage();
    Matches({Match(3, 0, 11, g_seconds - 5, g_seconds + 500)});
    Frame();
    ASSERT_TRUE(personal->CanEnter());
    EXPECT_TRUE(Click(page, kPersonal + "btnanniu"));
    EXPECT_TRUE(Visible("waitgame"));
    EXPECT_FALSE(page->IsShow());
    // The waiting room remembers the page, which is hidden by now, as the dialog to return to.
    EXPECT_EQ(page, lgm->GetDlg(LGM::DLG_WAITING)->GetLastDlg());
    const GameInfo& info = game->m_gameInfo;
    // Attribute 2 carries the mode and 13 the contest's id. Attribute 12 is 2 for a personal
    // contest; the description test below gets 3 for a guild one.
    EXPECT_EQ(11, RoomIntAttr(info.m_attrs, 2));
    EXPECT_EQ(2, RoomIntAttr(info.m_attrs, 12));
    EXPECT_EQ(3, RoomIntAttr(info.m_attrs, 13));
    EXPECT_TRUE(game->IsForMatching());
    EXPECT_TRUE(Notices().empty());
}

// The guild panel's checks: no guild, a membership of six days against seven, the debug switch;
// then the mode's level. Each refusal keeps the page.
TEST_F(ContestScreensTest, TheGuildPanelChecksMembershipAndLevel)
{
    // The level is out of reach from the start, yet its refusal appears only at the end: the
    // checks run in the order guild, days, level and stop at the first that fails.
    AddMode(11, 40, 7);
    ShowPage();
    Matches({Match(4, 1, 11, g_seconds - 5, g_seconds + 500)});
    Frame();
    Click(page, kGuild + "btnanniu");
    EXPECT_EQ(std::vector<std::string>{"No guild"}, Notices());
    box->Clear();
    // Six days fall one short. The notice names the full seven days required, not the one that is
    // left.
    JoinGuild(6);
    Click(page, kGuild + "btnanniu");
    EXPECT_EQ(std::vector<std::string>{"Wait 7 days"}, Notices());
    box->Clear();
    // The switch lifts only the wait for new members; the level check behind it still refuses.
    g_disable_judge_guild_member_days = true;
    Click(page, kGuild + "btnanniu");
    EXPECT_EQ(std::vector<std::string>{"Level 40"}, Notices());
    EXPECT_TRUE(page->IsShow());
    EXPECT_FALSE(Visible("waitgame"));
}

TEST_F(ContestScreensTest, ThePersonalPanelSkipsTheGuildChecks)
{
    ShowPage();
    // The player has no guild and no record was added for mode 38, and still gets in: the guild
    // checks are skipped and no level is asked.
    Matches({Match(5, 0, 38, g_seconds - 5, g_seconds + 500)});
    Frame();
    Click(page, kPersonal + "btnanniu");
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(Visible("waitgame"));
}

// The description of a contest room: the match-kind byte by mode, and with a mode record its
// bytes and attribute 17 (without one the ordinary rooms' 1, never 0).
TEST_F(ContestScreensTest, AContestsGameDescriptionFollowsItsMode)
{
    // Only mode 3 gets a record here. Where the lookup finds none, entry 17 must read 1 and
    // m_byte2 0; with the record they are its search value 9 and its 8 users.
    AddMode(3, 1, 9);
    struct Case {
        int mode;
        uint8_t kind;
    };
    for (const Case& c : {Case{11, 4}, Case{8, 3}, Case{3, 2}, Case{38, 1}}) {
        Contest contest;
        contest.m_modeId = c.mode;
        contest.m_contestClass = Contest::CLASS_GUILD;
        // The numbers differ so that a mix-up shows: the id 77 returns in attribute 13, the extra
        // 2 in attribute 14 and the tie key 12 in entry 11.
        contest.m_matchId = 77;
        contest.m_extra = 2;
        contest.m_entryKind = Contest::ENTRY_GUILD;
        contest.m_tieKey = 12;
        const _st_game_mode_data* mode = game->GetGameModeInfoInMax(uint32_t(c.mode));
        const GameInfo info = ContestGameInfo(contest, mode, true);
        EXPECT_EQ(c.kind, info.m_kind) << c.mode;
        EXPECT_EQ(3, RoomIntAttr(info.m_attrs, 12));
        EXPECT_EQ(77, RoomIntAttr(info.m_attrs, 13));
        EXPECT_EQ(2, RoomIntAttr(info.m_attrs, 14));
        ASSERT_EQ(1u, info.m_search.m_attrs.size());
        EXPECT_EQ(1u, info.m_search.m_attrs[0].m_key);
        EXPECT_EQ(4, info.m_search.m_attrs[0].m_value.m_int);
        EXPECT_EQ(uint64_t(5), ObjAttrValueToU64(info.m_extra.at(10)));
        EXPECT_EQ(uint64_t(12), ObjAttrValueToU64(info.m_extra.at(11)));
        EXPECT_EQ(uint64_t(mode ? 9 : 1), ObjAttrValueToU64(info.m_extra.at(17))) << c.mode;
        EXPECT_EQ(mode ? 8 : 0, info.m_byte2) << c.mode;
        // The last argument decides whether entry 17 is written at all; with false it is absent
        // rather than 0.
        EXPECT_FALSE(ContestGameInfo(contest, mode, false).m_extra.count(17));
        // The game keeps the same kind when it takes the description for matching.
        game->SetGameInfoEx(info, true);
        EXPECT_EQ(c.kind, game->m_gameInfo.m_kind) << c.mode;
    }
}

// Makes one rule for each pair of lowest rank and amount. The limits must rise, because a band
// starts one past the limit before it.
LBReward WeekReward(std::vector<std::pair<int, int>> lines, uint32_t end)
{
    LBReward reward;
    reward.lb_ids = {42, 43};
    reward.lb_end_time = end;
    for (const auto& [limit, gold] : lines) {
        RewardRule rule;
        rule.type = 1;
        rule.value = limit;
        rule.rewards.push_back({2, 0, gold});
        reward.rules.push_back(rule);
    }
    return reward;
}

// Bands from the limits, hidden rows past the lines, the own rank or its absence; lines of one
// band share a row, so six lines fit.
TEST_F(ContestScreensTest, WeekRewardsShowTheirBands)
{
    CRankMgr* ranks = CRankMgr::newInstance();
    ShowPage();
    // Limits 1, 3 and 10 become the bands 1, 2-3 and 4-10; a band of a single rank shows one
    // number. The data names no rank for the player, so the own rank reads "Unranked".
    ranks->SetData({WeekReward({{1, 500}, {3, 300}, {10, 100}}, uint32_t(g_seconds + 7200))});
    EXPECT_EQ(g_seconds + 7200, page->GetWeekEndTime());
    EXPECT_EQ(3, personal->GetFilledRewardRows());
    EXPECT_EQ("1", Text(kPersonal + "Reward.Rewardnei01.txt02"));
    EXPECT_EQ("2-3", Text(kPersonal + "Reward.Rewardnei02.txt02"));
    EXPECT_EQ("4-10", Text(kPersonal + "Reward.Rewardnei03.txt02"));
    EXPECT_TRUE(Visible(kPersonal + "Reward.Rewardnei03"));
    EXPECT_FALSE(Visible(kPersonal + "Reward.Rewardnei04"));
    EXPECT_EQ("Unranked", Text(kPersonal + "Reward.txt02"));

    // The manager is dropped and made again so that the second set of rewards starts without
    // anything left from the first.
    testkit::DropSingleton<CRankMgr>();
    ranks = CRankMgr::newInstance();
    LBReward six = WeekReward({{1, 9}, {2, 8}, {3, 7}, {4, 6}, {5, 5}}, uint32_t(g_seconds + 7200));
    // The first rule now has two rewards, which makes six lines for five rows. They share the
    // first row, their names joined by a comma, and the fifth rule keeps its place.
    six.rules[0].rewards.push_back({1, 0, 50});
    ranks->SetData({six});
    EXPECT_EQ(5, personal->GetFilledRewardRows());
    EXPECT_TRUE(Visible(kPersonal + "Reward.Rewardnei05"));
    EXPECT_EQ("5", Text(kPersonal + "Reward.Rewardnei05.txt02"));
    ASSERT_EQ(5u, personal->GetRewards().size());
    EXPECT_NE(std::string::npos, personal->GetRewards()[0].name.find(", "));
}

// ---- the contest list ----

TEST_F(ContestScreensTest, AGroupRowShowsItsLastRewardsAndOpensToItsMembers)
{
    // Three contests share the key 9 and fold into one row, while contest 30 keeps its own. Fees
    // of 100, 200 and 300 and rewards that rise with them show which member each text of the group
    // comes from.
    std::vector<GameMatch> matches;
    for (int i = 0; i < 3; ++i) {
        GameMatch m = Match(20 + i, 0, 11, 0, 0);
        m.values[4] = 9;
        m.round.values[GameMatchRound::kFeeGold] = 100 * (i + 1);
        m.round.values[GameMatchRound::kWonSet + 3] = 10 * (i + 1);
        m.round.values[GameMatchRound::kLostSet + 3] = i + 1;
        matches.push_back(m);
    }
    matches.push_back(Match(30, 0, 11, 0, 0));
    g_vecGameMatch = matches;
    list->Show(true);
    ASSERT_EQ(2u, list->GetContests().size());
    const Contest* group = nullptr;
    for (const Contest& c : list->GetContests())
        if (c.m_isGroup)
            group = &c;
    ASSERT_NE(nullptr, group);
    // The name and the winner's reward come from the last member, 22 with its 30 medals. The cost
    // begins with the first member's 100, and the loser's reward is the first member's single
    // medal.
    EXPECT_EQ("About 22", group->m_name);
    EXPECT_EQ(std::string("30\x12img src='texture/2d/symbol/medal.png'/\x13"), group->m_reward);
    EXPECT_EQ(0u, group->m_cost.find("100"));
    EXPECT_EQ(std::string("1\x12img src='texture/2d/symbol/medal.png'/\x13"), group->m_loserReward);
    EXPECT_EQ("Contests", Text("modechooseteam.bgtop.text"));

    // Opening a group takes its key, not a row number. The heading moves to the second title clip,
    // named after the first member, and the usual title is emptied.
    list->SetContests(9);
    ASSERT_EQ(3u, list->GetContests().size());
    for (const Contest& c : list->GetContests())
        EXPECT_EQ(Contest::ENTRY_GROUP_MEMBER, c.m_entryKind);
    EXPECT_EQ("About 20", Text("modechooseteam.bgtop.text01"));
    EXPECT_EQ("", Text("modechooseteam.bgtop.text"));
    // Without gold for the fee a member's join button is disabled.
    EXPECT_EQ(2, FrameOf("modechooseteam.animteam.bgteam.bgline01.btnJoin"));
    // Back inside a group returns to the top level.
    list->OnClickCommonBack();
    // One step back leaves the group but not the list: the two rows from before are there again.
    EXPECT_EQ(DlgContestList::kTopLevel, list->GetGroupShown());
    EXPECT_EQ(2u, list->GetContests().size());
}

// A tap the list took as a tap on an item, on row `row`'s join button.
bool TapJoin(DlgContestList* list, fplayer::character* area, int row)
{
    // The state is set by hand because no finger went down and up on the list before. The point
    // lies in the row's join button: 845 is within 800 to 890, and 145 within 120 to 170 for row
    // 1. Rows count from 1, each 100 further down.
    list->GetBook().m_moveState = BookImpl::MOVE_CLICKED;
    RoradeVO::Cursor cursor;
    cursor.x = 845;
    cursor.y = float(145 + 100 * (row - 1));
    return list->onClicked(nullptr, area, 0, cursor);
}

// Joining from the list: a group row opens its members, a member goes straight to the waiting
// room, a single contest to its enrolment; a mode above the player's level refuses first.
TEST_F(ContestScreensTest, JoiningFromTheListFollowsTheRowsKind)
{
    std::vector<GameMatch> matches;
    for (int i = 0; i < 3; ++i) {
        GameMatch m = Match(20 + i, 0, 11, 0, 0);
        m.values[4] = 9;
        matches.push_back(m);
    }
    matches.push_back(Match(30, 0, 11, 0, 0));
    g_vecGameMatch = matches;
    fplayer::character* area = Clip("modechooseteam.btnscroll");
    list->Show(true);
    // The taps below count on this order, with the group in row 1 and contest 30 in row 2.
    ASSERT_TRUE(list->GetContests()[0].m_isGroup);
    TapJoin(list, area, 2);
    EXPECT_TRUE(enrol->IsShow());
    EXPECT_EQ("Cup 30", enrol->GetContest().m_name);
    // The enrolment opens over the list without hiding it, and the game already holds the
    // description of contest 30 before anything is confirmed.
    EXPECT_TRUE(list->IsShow());
    EXPECT_EQ(30, RoomIntAttr(game->m_gameInfo.m_attrs, 13));
    enrol->Show(false);

    // The same tap twice means two things: the first opens the group, and the second then meets a
    // member in row 1 and skips the enrolment.
    TapJoin(list, area, 1);
    EXPECT_EQ(9, list->GetGroupShown());
    ASSERT_EQ(3u, list->GetContests().size());
    TapJoin(list, area, 1);
    EXPECT_TRUE(Visible("waitgame"));
    EXPECT_FALSE(list->IsShow());
    EXPECT_EQ(list, lgm->GetDlg(LGM::DLG_WAITING)->GetLastDlg());

    // The mode's record is added only now, so the taps above went through without a level to meet.
    AddMode(11, 40, 7);
    lgm->GetDlg(LGM::DLG_WAITING)->Show(false);
    list->Show(true);
    TapJoin(list, area, 2);
    EXPECT_EQ(std::vector<std::string>{"Level 40"}, Notices());
    EXPECT_FALSE(enrol->IsShow());
}

TEST(ContestOrderTest, GreaterSortKeysFirstThenSmallerTieKeys)
{
    auto make = [](int sort, int tie) {
        Contest c;
        c.m_sortKey = sort;
        c.m_tieKey = tie;
        return c;
    };
    struct Case {
        Contest a, b;
        bool aFirst;
    };
    // A sort key of -1 comes before 5, as if it were the greatest. With equal sort keys the
    // smaller tie key goes first, and two equal contests are not before one another, as a sorting
    // comparison requires.
    const Case cases[] = {{make(7, 0), make(5, 0), true}, {make(5, 0), make(7, 0), false},
                          {make(5, 1), make(5, 2), true}, {make(5, 2), make(5, 1), false},
                          {make(-1, 0), make(5, 0), true}, {make(5, 3), make(5, 3), false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.aFirst, c.a > c.b) << c.a.m_sortKey << "/" << c.a.m_tieKey;
}

// The counts are asked for at once and every 30 s; new counts reach the rows that show them.
TEST_F(ContestScreensTest, PlayerCountsArePolledAndShown)
{
    g_vecGameMatch = {Match(40, 0, 11, 0, 0)};
    list->Show(true);
    // The timer starts at 0, so the first frame asks at once and sets it to the full interval. The
    // 29000 ms that follow only run it down and do not ask again.
    EXPECT_EQ(0, list->GetPollTimer());
    Frame(16);
    EXPECT_EQ(DlgContestList::kPollMs, list->GetPollTimer());
    Frame(29000);
    EXPECT_EQ(DlgContestList::kPollMs - 29000, list->GetPollTimer());
    GameModeUserCount count;
    // Counts are matched to rows by game description, so it is built from the row's own contest.
    count.m_game = ContestGameInfo(list->GetContests()[0], nullptr, false);
    count.m_userCount = 17;
    DataFromServer::instance()->SetModeCounts({count});
    // The list looks for new counts through this flag and clears it after taking them over, so
    // they are applied once.
    DataFromServer::instance()->m_modeCountsChanged = true;
    Frame(16);
    EXPECT_EQ("17", Text("modechooseteam.animteam.bgteam.bgline01.bgplayer"));
    EXPECT_FALSE(DataFromServer::instance()->m_modeCountsChanged);
}

// ---- the enrolment ----

TEST_F(ContestScreensTest, TheEnrolmentsTimingNoteFollowsTheContest)
{
    struct Case {
        int extra;
        int entry;
        const char* note;
    };
    // An extra of 0 reads "Once" for either entry kind. With another value, here 1 and 3, the
    // entry kind picks the note.
    for (const Case& c : {Case{0, Contest::ENTRY_GUILD, "Once"}, Case{0, Contest::ENTRY_PERSONAL, "Once"},
                          Case{1, Contest::ENTRY_GUILD, "Guild timing"},
                          Case{3, Contest::ENTRY_PERSONAL, "Personal timing"}}) {
        Contest contest;
        contest.m_extra = c.extra;
        contest.m_entryKind = c.entry;
        contest.m_reward = "R";
        contest.m_cost = "C";
        enrol->ShowRewardInfo(contest);
        enrol->Show(true);
        EXPECT_EQ(c.note, Text("modematch.txttimenow03")) << c.extra << "/" << c.entry;
        EXPECT_EQ("R", Text("modematch.txtrewardinfo02"));
        enrol->Show(false);
    }
}

// A confirm the checks pass puts the player into the waiting room with the list to come back to.
TEST_F(ContestScreensTest, AConfirmedEnrolmentOpensTheWaitingRoom)
{
    g_vecGameMatch = {Match(60, 0, 11, 0, 0)};
    list->Show(true);
    enrol->ShowRewardInfo(list->GetContests()[0]);
    enrol->Show(true);
    // Despite its name, btnCancel is the button that confirms the enrolment in this dialog.
    Click(enrol, "modematch.btnCancel");
    EXPECT_TRUE(Visible("waitgame"));
    EXPECT_FALSE(enrol->IsShow());
    EXPECT_FALSE(list->IsShow());
    EXPECT_EQ(list, lgm->GetDlg(LGM::DLG_WAITING)->GetLastDlg());
    EXPECT_TRUE(game->IsForMatching());
    EXPECT_TRUE(Notices().empty());
}

// A confirm the entry checks refuse (the fee's gold is missing) leaves both dialogs as they were.
TEST_F(ContestScreensTest, ARefusedConfirmChangesNothing)
{
    GameMatch m = Match(50, 0, 11, 0, 0);
    // The fee is far more gold than the test player has, so the entry checks refuse with a notice.
    // The enrolment stays open over the list and the waiting room does not appear.
    m.round.values[GameMatchRound::kFeeGold] = 1000000;
    g_vecGameMatch = {m};
    list->Show(true);
    enrol->ShowRewardInfo(list->GetContests()[0]);
    enrol->Show(true);
    const GameInfo before = game->m_gameInfo;
    Click(enrol, "modematch.btnCancel");
    EXPECT_TRUE(enrol->IsShow());
    EXPECT_TRUE(list->IsShow());
    EXPECT_FALSE(Visible("waitgame"));
    EXPECT_FALSE(Notices().empty());
}

} // namespace test_ContestScreensTest
} // namespace
