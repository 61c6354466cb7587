// The banner that ends a match, through a match movie of its clips: the outcome per mode, its
// timer (filled at 10 ms, the switch at 3,000 ms), the result screen it opens, the match screens
// it hides, and the modes a level rise unlocks.
#include "Game/menu/DlgGameOver.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SoundUIDefine.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MatchEndFixture.h"
#include "support/OverlayMovie.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace dlg_game_over_test {

constexpr int kAnimFrames = 12;
const std::string kOver = "modulegameover";

// The movie holds bare boxes for the screens these tests show or hide, since the dialogs look
// their clips up by name. Renaming a clip here must follow the names the dialogs ask for.
std::string MatchEndMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 80).Box("directpad", 0, 500, 140, 640).Box("buttonSwitch", 800, 500, 960, 640);
    m.Box(kOver, 0, 0, 960, 640).Box(kOver + ".animeresult", 200, 200, 760, 440);
    // The result animation gets a timeline of its own with 12 frames, while the language picture
    // in the end background has 3 frames, given as the last argument of its box.
    m.Timeline(kOver + ".animeresult", kAnimFrames);
    m.Box(kOver + ".bgtip", 200, 260, 760, 380).Text(kOver + ".bgtip.text", 300, 300);
    for (const char* bg : {"bgwin", "bglost", "bgend"})
        m.Box(kOver + ".bgtip." + bg, 200, 260, 760, 380);
    m.Box(kOver + ".bgtip.bgend.bglanguage", 200, 260, 760, 300, 3);
    for (const char* screen : {"modulesettlement", "dlgpodium", "moudelobserveresult", "modulebosssettle",
                               "moduleFamilysettlement", "moduleSinglesettle", "moduleoption"})
        m.Box(screen, 100, 100, 860, 540);
    return m.Bytes();
}

// Texts with values say which value went where; the others read "ui<id>".
const std::map<int, std::string> kOwnTexts = {
    {1600, "score %d"}, {1603, "points %d"}, {1768, "you lead to %d"}, {1769, "%s leads to %d"},
    {1783, "ahead %d"}, {1784, "behind %d"}};

// Public: the mode table's cases set the match up through it.
class DlgGameOverTest : public testkit::MatchEndFixture {
public:
    DlgGameOverTest() : MatchEndFixture(kOwnTexts) {}
    // The dialogs are fetched only after the movie is set up, because the menus that own them are
    // built from it. The kill target of 4 is the figure the eat race cases expect in their texts,
    // such as "Bob leads to 4" and "ahead 4".
    void SetUp() override
    {
        SetUpMatchEnd(MatchEndMovie());
        game->SetGameModeID(0);
        over = MatchDlg<DlgGameOver>(IGM::DLG_GAME_OVER);
        ASSERT_NE(nullptr, over);
        result = MatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT);
        ASSERT_NE(nullptr, result);
        _i_kill_fish_times_to_finish_game = 4;
    }
    void TearDown() override
    {
        // Two cases of the outcome table raise this global to 4; it outlives the fixture, so it
        // goes back to 0 for the next test.
        g_waitingroom_max_player_num = 0;
        MatchEndFixture::TearDown();
    }
    // The cases of the banner's table set up the match through these.
    using MatchEndFixture::Ground;
    using MatchEndFixture::game;
    // The slot must hold a dialog, as the result of GetDlg is used without a null test.
    bool Shown(unsigned slot) { return igm->GetDlg(slot)->IsShow(); }
    // A score-board row of a room member; the hero's own when its object id is the hero's.
    void AddRow(uint32_t id, uint64_t guid, int32_t second, int32_t score, const std::string& name = "")
    {
        // The base call returns the new row by reference, which lets the second figure go into its
        // kills; the base's own second argument stays 0.
        MatchEndFixture::AddRow(id, 0, score, name, guid).kills = second;
    }

    DlgGameOver* over = nullptr;
    DlgGameResult* result = nullptr;
};

TEST_F(DlgGameOverTest, TheBannerSaysHowTheMatchEndedPerMode)
{
    struct Case {
        const char* what;
        int mode;
        // The setup gets the running test as its argument, so a case can be written before the
        // match state it changes has been reset. It runs after the mode is set and before the
        // outcome is decided.
        std::function<void(DlgGameOverTest&)> setup;
        std::string text;
        bool win, lost, end;
    };
    // A row carrying this id is the hero's own, which decides between "you lead to" and the
    // leader's name. The cases that need it capture it by value.
    const uint64_t me = hero->GetGUID();
    const Case cases[] = {
        {"a tower defence tie is lost", 19, [](DlgGameOverTest& t) { t.Ground().ModifyTDModeInfo(5, 5, 0); },
         "ui1602", false, true, false},
        {"a tower defence lead wins", 19, [](DlgGameOverTest& t) { t.Ground().ModifyTDModeInfo(6, 5, 0); },
         "ui1601", true, false, false},
        {"equal egg scores win", 7,
         [](DlgGameOverTest& t) { t.Ground().m_seatValues[0] = t.Ground().m_seatValues[1] = 3; }, "ui1607", true,
         false, false},
        {"fewer eggs lose", 7,
         [](DlgGameOverTest& t) {
             t.Ground().m_seatValues[0] = 2;
             t.Ground().m_seatValues[1] = 3;
         },
         "ui1608", false, true, false},
        {"an egg match without the other team has no contest", 7,
         [](DlgGameOverTest& t) { t.Ground().m_seatValues[1] = -1; }, "ui1611", true, false, false},
        {"the eat race's leader without points is the first row", 35,
         [me](DlgGameOverTest& t) {
             // The literal is split after \x12 because B is a hex digit and would otherwise be
             // read as part of the escape. The expected text holds plain "Bob", so the two control
             // characters must be dropped from the name. Both rows have 0 kills, and row 21 leads
             // by coming first although row 22 has the higher score, 9 against 5.
             t.AddRow(21, 0x99, 0, 5, "\x12" "Bob\x13");
             t.AddRow(22, me, 0, 9);
         },
         "Bob leads to 4", false, false, true},
        {"the eat race's leader with most points", 35,
         [me](DlgGameOverTest& t) {
             // Here kills decide: 3 against 1 makes the hero the leader although his row is
             // second. The text still says 4, the kill target, and not the 3 kills of the row.
             t.AddRow(21, 0x99, 1, 5, "Bob");
             t.AddRow(22, me, 3, 9);
         },
         "you lead to 4", false, false, true},
        {"a matched free room with one side left has no contest", 2,
         [](DlgGameOverTest& t) {
             // With a room of four, seat 0 keeps 7 and seats 1 to 3 become -1, the value of a seat
             // without a player. The end of the fill is exclusive, so seats from 4 on stay 0. One
             // side is left, hence the no contest text.
             t.game->SetMatchState(true);
             g_waitingroom_max_player_num = 4;
             t.Ground().m_seatValues = {};
             t.Ground().m_seatValues[0] = 7;
             std::fill(t.Ground().m_seatValues.begin() + 1, t.Ground().m_seatValues.begin() + 4, -1);
         },
         "ui1611", false, false, true},
        {"a matched free room with two sides", 2,
         [](DlgGameOverTest& t) {
             // Seats 0 and 1 keep the 0 from the reset before each case. A value of 0 still counts
             // as a side present, only -1 does not, so two sides remain and the ordinary end text
             // is chosen.
             t.game->SetMatchState(true);
             g_waitingroom_max_player_num = 4;
             std::fill(t.Ground().m_seatValues.begin() + 2, t.Ground().m_seatValues.begin() + 4, -1);
         },
         "ui1606", false, false, true},
        {"the team eat race counts the kill target", 3, [](DlgGameOverTest& t) { t.Ground().m_seatScores[0] = 2; },
         "ahead 4", false, false, true},
        {"thunder strike: first row wins", 37, [me](DlgGameOverTest& t) { t.AddRow(22, me, 0, 12); }, "points 12",
         true, false, false},
        {"a beaten boss", 39, [](DlgGameOverTest& t) { t.Ground().m_bossWon = true; }, "ui1601", true, false, false},
        {"other modes show the player's score", 1, [me](DlgGameOverTest& t) { t.AddRow(22, me, 0, 31); },
         "score 31", false, false, true},
        {"without the player's row the score is 0", 1, [](DlgGameOverTest&) {}, "score 0", false, false, true},
        {"the mode tutorial always wins", 7,
         [](DlgGameOverTest& t) {
             // Eggs of 0 against 5 would lose in mode 7, as the case with 2 against 3 shows. The
             // tutorial flag has to be looked at before the scores for this to win.
             t.game->m_bTutorialLevel = true;
             t.Ground().m_seatValues[0] = 0;
             t.Ground().m_seatValues[1] = 5;
         },
         "ui1805", true, false, false},
    };
    // The board, seat arrays, match state and tutorial flag are reset before each setup, so a case
    // names just what differs from an empty match. The mode is set first as well, so that a setup
    // works on the match in its own mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ground().m_scoreBoard.clear();
        Ground().m_seatValues = {};
        Ground().m_seatScores = {};
        game->SetMatchState(false);
        game->m_bTutorialLevel = false;
        game->SetGameModeID(c.mode);
        c.setup(*this);
        // The outcome is decided from the play ground alone, without showing the banner or running
        // its timer. All three flags are compared, so a case also fails when a second flag is set
        // beside the right one.
        const DlgGameOver::Outcome out = DlgGameOver::DecideOutcome(&Ground());
        EXPECT_EQ(c.text, out.text);
        EXPECT_EQ(c.win, out.win);
        EXPECT_EQ(c.lost, out.lost);
        EXPECT_EQ(c.end, out.end);
    }
}

// Filled at 10 ms with its background and sound, switched at 3,000 ms to the podium (nobody
// shares a rank) with the settlement set to type 2.
TEST_F(DlgGameOverTest, TheBannerShowsForThreeSecondsThenThePodium)
{
    game->SetGameModeID(2);
    // Four different ranks lead to the podium; a repeated rank would open the settlement directly.
    Ground().m_seatRanks = {1, 2, 3, 4};
    over->Show(true);
    EXPECT_FALSE(Visible(kOver + ".bgtip"));
    over->Update(9);
    EXPECT_FALSE(over->m_bannerFilled);
    // Sounds queued up to now are thrown away, so the check below sees only what filling the
    // banner plays.
    testkit::UiSoundTable::TakeQueued();
    // This is the tenth millisecond, 9 + 1. The step of 9 before it must leave the banner
    // unfilled.
    over->Update(1);
    EXPECT_TRUE(Visible(kOver + ".bgtip"));
    EXPECT_TRUE(Visible(kOver + ".bgtip.bgend"));
    EXPECT_FALSE(Visible(kOver + ".bgtip.bgwin"));
    EXPECT_EQ("ui1606", std::string(RoradeVO::GetText(Clip(kOver + ".bgtip.text"))));
    EXPECT_EQ(std::vector<int>{83}, testkit::UiSoundTable::TakeQueued());
    // The time adds up to 10 + 2,989 = 2,999 ms, one short of the switch; the next step of 1
    // reaches it.
    over->Update(2989);
    EXPECT_TRUE(over->IsShow());
    EXPECT_FALSE(Shown(IGM::DLG_GAME_PODIUM));
    over->Update(1);
    EXPECT_FALSE(over->IsShow());
    EXPECT_TRUE(over->HasShowGameOverDlg());
    EXPECT_FALSE(Visible(kOver + ".bgtip"));
    EXPECT_TRUE(Shown(IGM::DLG_GAME_PODIUM));
    EXPECT_FALSE(Shown(IGM::DLG_GAME_RESULT));
    // The settlement is not shown yet, but its type is already set for when the podium gives way
    // to it.
    EXPECT_EQ(2, result->m_resultType);
}

// The in-match menus can outlive a match: the next match's showing fills its own banner and
// opens its own result screen, and the unlock popups wait for it again.
TEST_F(DlgGameOverTest, TheNextMatchRunsTheSequenceAgain)
{
    game->SetGameModeID(2);
    Ground().m_seatRanks = {1, 2, 3, 4};
    over->Show(true);
    // One large step passes both marks, so the banner is filled and switched within a single
    // update.
    over->Update(DlgGameOver::kSwitchAt);
    ASSERT_TRUE(Shown(IGM::DLG_GAME_PODIUM));
    igm->CloseAllDlg(nullptr);
    game->SetGameModeID(8);
    // The same dialog object is shown again. Showing must clear the elapsed time, the filled state
    // and the mark that the sequence has run, or the second match would keep the first one's
    // banner and never open its result.
    over->Show(true);
    EXPECT_FALSE(over->HasShowGameOverDlg()) << "the unlock popups wait for this match's banner";
    over->Update(10);
    // Mode 8 without a row for the player gives "score 0", while mode 2 gave "ui1606" before, so
    // text left over from the first match would be noticed.
    EXPECT_EQ("score 0", std::string(RoradeVO::GetText(Clip(kOver + ".bgtip.text")))) << "this match's banner";
    over->Update(DlgGameOver::kSwitchAt);
    EXPECT_FALSE(over->IsShow());
    EXPECT_TRUE(Shown(IGM::DLG_GAME_RESULT)) << "this match's result screen";
    EXPECT_EQ(1, result->m_resultType);
}

TEST_F(DlgGameOverTest, TowerDefenceBannersPlayNoSound)
{
    game->SetGameModeID(19);
    over->Show(true);
    testkit::UiSoundTable::TakeQueued();
    over->Update(10);
    // The banner must be filled first, since an empty sound queue would prove nothing about a
    // banner that never got that far.
    ASSERT_TRUE(over->m_bannerFilled);
    EXPECT_TRUE(testkit::UiSoundTable::TakeQueued().empty());
    // 10 + 2,990 ms reaches the switch exactly.
    over->Update(2990);
    EXPECT_TRUE(Shown(IGM::DLG_GAME_RESULT)) << "tower modes settle as type 1";
    EXPECT_EQ(1, result->m_resultType);
}

// The screen after the banner, by mode and case.
TEST_F(DlgGameOverTest, TheResultScreenFitsTheMatch)
{
    struct Case {
        const char* what;
        int mode;
        bool observer, sharedRank, family;
        unsigned shown;
        // A type of 0 means the settlement was left alone, as each round sets it to 0 before the
        // banner acts.
        int type;
    } cases[] = {
        {"a solo mode settles as type 1", 8, false, false, false, IGM::DLG_GAME_RESULT, 1},
        {"an observer of a pair mode", 12, true, false, false, IGM::DLG_OBSERVER_RESULT, 0},
        {"a shared rank skips the podium", 1, false, true, false, IGM::DLG_GAME_RESULT, 2},
        {"an observer of a shared rank", 1, true, true, false, IGM::DLG_OBSERVER_RESULT, 0},
        {"a free match ends on the podium", 1, false, false, false, IGM::DLG_GAME_PODIUM, 2},
        {"a guild contest", 1, false, false, true, IGM::DLG_GUILD_MATCH_RESULT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one set of menus, so the screen opened by the last case is closed
        // before the next is checked.
        igm->CloseAllDlg(nullptr);
        result->m_resultType = 0;
        session->m_client.GetCurUser().m_state = c.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        game->m_gameInfo.m_attrs.clear();
        // The attributes were cleared just above, so the guild contest does not carry over to
        // another case. The comma keeps both assignments under the condition.
        if (c.family)
            game->m_gameInfo.m_attrs[12].m_type = 1, game->m_gameInfo.m_attrs[12].m_int = 3;
        game->SetGameModeID(c.mode);
        // Both branches spell out the array type because a braced list cannot be an operand of the
        // conditional operator. Seats that are not listed get 0, and these do not count as sharing
        // a rank: 1, 2, 3 still ends on the podium.
        Ground().m_seatRanks = c.sharedRank ? std::array<int32_t, PlayGround::kSeats>{1, 1, 3}
                                            : std::array<int32_t, PlayGround::kSeats>{1, 2, 3};
        // Each case gets a fresh banner, so no progress through the sequence carries over. The
        // next screen is asked for directly, without the timer, and appears among the shared
        // menus.
        DlgGameOver banner(igm, kOver.c_str());
        banner.Init();
        banner.ShowNextDlg();
        EXPECT_TRUE(Shown(c.shown));
        EXPECT_EQ(c.type, result->m_resultType);
    }
}

// A boss match opens the boss result first; its own call opens the settlement of type 1.
TEST_F(DlgGameOverTest, BossResultsComeFirst)
{
    igm->CloseAllDlg(nullptr);
    game->SetGameModeID(39);
    // One default entry is enough, since it is having results at all that puts the boss screen
    // first.
    game->m_vecBossResult.resize(1);
    over->ShowNextDlg();
    EXPECT_TRUE(Shown(IGM::DLG_GAME_BOSS_RESULT));
    EXPECT_FALSE(Shown(IGM::DLG_GAME_RESULT));
    // The result list is still filled here, so the banner has to remember that the boss screen was
    // already opened; otherwise this call would open it again instead of the settlement.
    over->ShowNextDlg();
    EXPECT_TRUE(Shown(IGM::DLG_GAME_RESULT));
    EXPECT_EQ(1, result->m_resultType);
}

// Showing hides the match's screens but the joystick and the skill button, and the overlay's chat.
TEST_F(DlgGameOverTest, ShowingHidesTheMatchScreens)
{
    // The screens are shown beforehand so that finding them hidden later means something. Slots
    // without a dialog are passed over.
    for (unsigned slot : {IGM::DLG_HUD, IGM::DLG_TOUCH_STICK, IGM::DLG_BUTTON_SWITCH, IGM::DLG_IN_GAME_MENU})
        if (DlgBase* dlg = igm->GetDlg(slot))
            dlg->Show(true);
    // The chat belongs to the overlay's menus, not the match's, so closing the match screens alone
    // would not reach it.
    cgm->GetDlg(CGM::DLG_CHAT_CONTROL)->Show(true);
    over->Show(true);
    EXPECT_FALSE(Shown(IGM::DLG_HUD));
    EXPECT_FALSE(Shown(IGM::DLG_IN_GAME_MENU));
    EXPECT_TRUE(Shown(IGM::DLG_TOUCH_STICK));
    EXPECT_TRUE(Shown(IGM::DLG_BUTTON_SWITCH));
    EXPECT_FALSE(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)->IsShow());
    EXPECT_TRUE(over->IsShow());
}

// From level 4 to 6: the modes of required level 5 and 6 with a flag set, and no other.
TEST_F(DlgGameOverTest, ALevelRiseQueuesTheModesItUnlocked)
{
    auto* unlock = dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT));
    ASSERT_NE(nullptr, unlock);
    // The old level is kept with the user and the new one is read from the hero, so the rise
    // covers levels above 4 up to and including 6.
    game->GetCurUser()->m_lastExp[2] = 4;
    hero->SetU32Value(3, 6);
    const struct {
        int mode, level;
        uint8_t flagA, flagB;
    } modes[] = {{11, 4, 1, 1}, {12, 5, 1, 1}, {13, 6, 0, 1}, {14, 7, 1, 1}, {15, 6, 0, 0}};
    // Mode 11 needs level 4, which was reached before, and mode 14 needs 7, still out of reach.
    // Mode 15 is in range but has neither flag, while mode 13 shows that one flag is enough.
    for (const auto& m : modes) {
        _st_game_mode_data record;
        record.modeId = uint32_t(m.mode);
        record.requiredLevel = m.level;
        record.flag54 = m.flagA;
        record.flag55 = m.flagB;
        game->m_vecGameModes.push_back(record);
    }
    over->CheckUnlockNewMode();
    EXPECT_EQ((std::vector<int>{12, 13}), unlock->GetModeQueue());
    // The queue is emptied so that anything found after the second check could only come from that
    // check.
    unlock->ClearAchieve();
    Observe();
    over->CheckUnlockNewMode();
    EXPECT_TRUE(unlock->GetModeQueue().empty()) << "an observer unlocks nothing";
}

} // namespace dlg_game_over_test
