// The match HUD through a match movie of its clips: the map banner and the start count-down in
// step with the server's start, the timer's digits, the end count-down's sounds, overtime, the
// goal tip's fade and its close button across matches, goal texts, combo and the can't-eat icon;
// the action buttons: the speed and stop layout, the energy gauge and the auto-use buttons.
#include "Game/menu/DlgHUD.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ButtonSwitch.h"
#include "Game/engine/CTouchPad.h"
#include "Game/menu/BaseMenu.h"
#include "Game/app/ConsoleFlags.h"

#include "Game/Network/GameSessionGlobals.h"
#include "base/network/NetPacket.h"
#include "Game/game/GameModes.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/MatchTuning.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ServerSignal.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/ScopedMetrics.h"
#include "support/TempDir.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"

#include "Game/menu/DlgChatControl.h"
#include "support/ChatPanelLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace dlg_hud_test {

// Ten frames numbered 0 to 9; the tests jump to frame 9, the last, to stand for a banner that has
// played out.
constexpr int kBannerFrames = 10;
// The expected frames are worked out from this length, so a change here moves them. With 100
// frames the last is 99, and at 41.66 ms a frame the whole clip covers about 4.2 seconds.
constexpr int kCountDownFrames = 100;
// Frames 0 to 20. At 30 ms a frame the icon reaches its last frame after 600 ms and is hidden one
// step later, at 630 ms.
constexpr int kCanNotEatFrames = 21;
// An empty gauge stands on frame 9 and a full one on frame 0, so the expected numbers in the
// energy test hang on this length.
constexpr int kGaugeFrames = 11;
// The cool-down's progress is scaled by this length and held at the last frame: 0.5 gives frame 5,
// and 1.0 gives 9 rather than 10.
constexpr int kCoolDownFrames = 10;

// Builds the movie the HUD is bound to, as bytes to be mounted as ui/IGM.swf. Paths here leave out
// the "IGM." root, which Clip() puts in front when a test looks a clip up. Where a box takes a
// number after its corners, that is its frame count, and it must cover the highest frame the tests
// expect: a button with a disabled look needs three frames, since disabled is frame 2.
std::string HudMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string h = "dlgHud";
    m.Box(h, 0, 0, 960, 640);
    m.Timeline(h + ".animetgamemap", kBannerFrames).Text(h + ".animetgamemap.txtgamemap");
    // Given its length by the shared constant because both the start's count-down and the
    // overtime's are checked by frame number, counted back from the end.
    m.Timeline(h + ".animationtime", kCountDownFrames);
    for (const char* t : {"txt3", "txt2", "txt1", "txtstart"})
        m.Text(h + ".animationtime." + t);
    m.Box(h + ".bggametime", 800, 0, 960, 40).Box(h + ".bggametime.bgtime", 800, 0, 820, 40, 2);
    m.Box(h + ".bggametime.bgEndless", 800, 0, 820, 40);
    // Six places for the timer's digits, which is why the largest value it can show is 999999.
    for (int i = 1; i <= 6; ++i)
        m.Box(h + ".bggametime.displayCallback0" + std::to_string(i), 820 + i * 20, 0, 840 + i * 20, 40);
    m.Box(h + ".bggametime02", 400, 0, 560, 40);
    m.Box(h + ".bgtarget", 300, 200, 660, 300).Box(h + ".bgtarget.btnclose", 620, 200, 660, 240, 2);
    for (const char* t : {"txttarget", "txttarget01", "txtinfo", "txtinfo01"})
        m.Text(h + ".bgtarget." + t);
    m.Box(h + ".bgcombo01", 800, 100, 960, 140).Text(h + ".bgcombo01.text_score");
    m.Box(h + ".CanNotEat", 440, 300, 520, 380, kCanNotEatFrames);
    m.Text(h + ".txttip").Text(h + ".texttip");
    // The two frames of the outer clip are its two layouts, checked as frame 0 and frame 1; on the
    // stop button inside it they are released and pressed.
    m.Box(h + ".bgspeedstop", 820, 500, 940, 620, 2).Box(h + ".bgspeedstop.btnstop", 880, 560, 940, 620, 2);
    // Three frames each: frame 0 is ready and frame 2 disabled, the states the heal test reads
    // back.
    m.Box(h + ".bgspeedstop.btnchange", 820, 560, 870, 620, 3).Box(h + ".bgspeedstop.btnhp", 820, 500, 870, 550, 3);
    m.Text(h + ".bgspeedstop.btnchange.bgitemnumber.text", 820, 600);
    m.Timeline(h + ".bgspeedstop.btnchange.anim", kCoolDownFrames).Timeline(h + ".bgspeedstop.btnhp.anim", kCoolDownFrames);
    m.Box(h + ".bggroup", 880, 440, 940, 500).Box(h + ".bggroup.btnspeedup", 880, 440, 940, 490, 2);
    m.Timeline(h + ".bggroup.animespeedup", kGaugeFrames).Timeline(h + ".animetlight", 8);
    m.Box(h + ".btnskills", 820, 440, 870, 490, 2);
    m.Box(h + ".bgprops", 760, 440, 820, 500);
    m.Box(h + ".bgprops.btnskill01", 760, 440, 820, 500, 3).Box(h + ".bgprops.btnskill02", 760, 440, 820, 500, 3);
    // The stop button has a child of the same name. Presses arrive on this inner clip, while the
    // pressed look is a frame of the outer one.
    m.Box(h + ".bgspeedstop.btnstop.btnstop", 880, 560, 940, 620);
    // Ten frames make the middle of the menu bar's animation frame 10 / 2 - 1 = 4, where the menu
    // bar test stops it to stand for a bar that has finished opening.
    m.Box(h + ".setting_hide", 900, 0, 960, 60, 10).Box(h + ".setting_hide.btnIgm", 900, 0, 960, 60, 2);
    // One frame for each answer of ServerSignalFrame: 0, 1 and 2.
    m.Box(h + ".setting_hide.btnIgm.bgsignal", 900, 0, 920, 20, 3);
    // The x of 820 is the right-handed position that the mirroring test first asserts and then
    // computes from, so the two must change together.
    m.Place(h + ".bgspeedstop", 820, 0).Text(h + ".bgspeedstop.btnhp.text01");
    // The skill bar's three slots, 100 pixels apart.
    for (int i = 1; i <= 3; ++i) {
        const std::string slot = "buttonSwitch.skill0" + std::to_string(i);
        // Slots at x 100, 200 and 300: the skill bar measures its spacing from these places, and
        // its test expects exactly 100.
        m.Box(slot, -20, -20, 20, 20).Place(slot, 100 * i, 50);
        for (const char* inner : {".btn", ".bgImg", ".highlight", ".displayCallback", ".lock"})
            m.Box(slot + inner, -18, -18, 18, 18);
    }
    m.Box(h + ".btnshows", 860, 0, 900, 40, 2);
    m.Box("moduleoption", 100, 100, 860, 540);
    m.Box("modetarget", 200, 90, 760, 560);
    const std::string o = "moduleovertimegroup";
    m.Box(o, 0, 0, 960, 640);
    // Both language versions of the result clip are there, so the overtime code finds its clip
    // whichever one it picks.
    m.Timeline(o + ".animeresult_cn", 40).Timeline(o + ".animeresult_en", 40);
    m.Timeline(o + ".animationtime", kCountDownFrames).Timeline(o + ".animeresultinfo", 20);
    m.Text(o + ".animeresultinfo.text");
    return m.Bytes();
}

// Runs the real HUD inside a real menu, game and play ground over the movie above. Tests set the
// ground, the game or the hero directly, drive the HUD by Update or by one of its methods, and
// read the result back from the clips, the queued sounds or the chat lines. Much of the state
// involved is global, so SetUp and TearDown clear what would otherwise leak from one test to the
// next.
class DlgHUDTest : public testkit::MenuPackFixture {
protected:
    // The order matters: the document folder and the movies must be in place before the menu is
    // built, and the game and the actors' server must exist before the HUD can ask them anything.
    // A failed assertion at the end skips the test's body, but TearDown still runs.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Game::SetDocumentDirectory(documents.path());
        // The local configuration is kept in memory between tests. Dropping it makes the next
        // reader load it from this test's own folder, so a goal tip closed for good in one test
        // does not stay hidden in another.
        LGM::ReleaseLocalConfig();
        Mount({{"ui/IGM.swf", HudMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        game = new Game(nullptr, nullptr);
        ObjectServer::newInstance();
        ground = ObjectServer::s_instance->GetPlayGround();
        igm = new IGM();
        igm->InitIGM();
        hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD));
        ASSERT_NE(nullptr, hud);
        g_bHasMatchTimeLimitMode = false;
        _emergency_sound_time = 0;
        // Takes away what building the menu may have queued, so that a test's first look at the
        // sounds shows its own alone.
        testkit::UiSoundTable::TakeQueued();
    }
    // Undoes SetUp roughly backwards: the menu goes first, while the game and the actors its
    // dialogs refer to still exist, then the overlay and the registries, and the game after them.
    void TearDown() override
    {
        delete igm;
        // The overlay exists in just some tests, such as those that call ChatLines(), hence the
        // check before it is released and its singleton dropped.
        if (CGM* cgm = CGM::s_instance.get())
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CHudTargetMgr>();
        testkit::DropActorRegistries();
        delete game;
        g_bHasMatchTimeLimitMode = false;
        RestoreMatchTuning();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuPackFixture::TearDown();
    }
    // Writes the mode straight into attribute 2 of the game's information, tag and value together.
    // The HUD is not told, so a test has to call whatever reads the mode afterwards, such as
    // Update or Show.
    void SetMode(int mode)
    {
        game->m_gameInfo.m_attrs[2].m_type = 1;
        game->m_gameInfo.m_attrs[2].m_int = mode;
    }
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + path).c_str()); }
    fplayer::character* Hud(const std::string& path) { return Clip("dlgHud." + path); }
    // A clip without text yields a null pointer, from which a std::string must not be built; it
    // reads as empty here.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Hud(path));
        return t ? t : "";
    }
    // Signed, so that a test can place an end before or after the present by plain arithmetic and
    // cast the sum back. The clock runs on between this call and the HUD's own reading, so frames
    // derived from it are compared with a tolerance.
    static int64_t Now() { return int64_t(MatchClockNow()); }
    // The chat lines the overlay's panel composed from here on ("type channel text").
    struct PostedLines {
        testkit::ChatLines lines;
        void clear() { lines.Clear(); }
        bool empty() const { return lines.empty(); }
        // Flattens a line to one string so a whole step can be compared at once: type 200 on
        // channel 8 with the body ui454 becomes "200 8 ui454".
        std::vector<std::string> Got() const
        {
            std::vector<std::string> got;
            for (const testkit::ChatLine& l : lines.Lines())
                got.push_back(std::to_string(l.type) + " " + std::to_string(l.channel) + " " + l.body);
            return got;
        }
    };
    // Creates the overlay on first use and starts it if its chat panel is not there yet, so a
    // second call does not initialise it again. The result refers to a member of the fixture: it
    // stays valid through the test, and lines add up in it until the test clears it.
    PostedLines& ChatLines()
    {
        CGM* cgm = CGM::s_instance.get() ? CGM::s_instance.get() : CGM::newInstance();
        if (!cgm->GetDlg(CGM::DLG_CHAT_TEXT))
            cgm->Init(0);
        // The panel exists only after the overlay's Init, so this has to come last. Lines count
        // from here on, which is why a test calls ChatLines() before the step that should announce
        // something.
        m_posted.lines.SetPanel(testkit::ChatLines::Panel());
        return m_posted;
    }
    PostedLines m_posted;
    // Replaces the whole score board, keeping the order given. The first entry is the leader by
    // its place and not by its score: one test puts "13" with 0 points above "14" with 1.
    void Leads(std::initializer_list<std::pair<const char*, int>> board)
    {
        ground->m_scoreBoard.clear();
        for (const auto& [id, score] : board) {
            ScoreBoardMember member;
            member.userId = id;
            member.score = score;
            ground->m_scoreBoard.push_back(member);
        }
    }
    // Reads the digit kept beside each slot's clip, from left to right, with -1 for a blank place.
    std::vector<int> DigitsShown() const
    {
        std::vector<int> digits;
        for (const auto& slot : hud->m_digits)
            digits.push_back(slot.second);
        return digits;
    }

    testkit::TempDir documents;
    // An id without a text of its own reads as "ui" and its number, so a test can name the
    // expected string by id, as in ui397. The two listed here have placeholders because the code
    // under test fills them in.
    testkit::UiStrings strings{2100, {{1202, "%s for %s"}, {1580, "moving in %d s"}}};
    testkit::UiSoundTable sounds;
    Game* game = nullptr;
    // Borrowed from the ObjectServer, as hud is from igm; the fixture itself deletes just game and
    // igm.
    PlayGround* ground = nullptr;
    IGM* igm = nullptr;
    DlgHUD* hud = nullptr;
};

// Mode 2 has to play the banner to its end before the count-down is enabled, while mode 9 counts
// the banner as done in the first Update. Several later tests use mode 9 for exactly this
// shortcut.
TEST_F(DlgHUDTest, TheMapBannerPlaysBeforeTheCountDownExceptInTheTeachingMode)
{
    for (int mode : {2, 9}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        // A new HUD over the same clips, so its banner and count-down flags start from their
        // initial values in both passes and not from what the fixture's HUD has already seen.
        DlgHUD fresh(igm, "dlgHud");
        fresh.Init();
        fresh.Update(16);
        if (mode == 9) {
            EXPECT_TRUE(fresh.m_mapNameDone);
            EXPECT_TRUE(fresh.m_countDownEnabled) << "enabled at the first frame";
            EXPECT_FALSE(Hud("animetgamemap")->m_visible);
            continue;
        }
        EXPECT_TRUE(Hud("animetgamemap")->m_visible);
        EXPECT_FALSE(fresh.m_countDownEnabled);
        // Jumps to the last frame rather than playing the clip; the next Update takes that as the
        // banner's end.
        Hud("animetgamemap")->goto_frame(kBannerFrames - 1);
        fresh.Update(16);
        EXPECT_FALSE(Hud("animetgamemap")->m_visible);
        EXPECT_TRUE(fresh.m_countDownEnabled) << "the tip follows the banner in the same frame";
    }
}

// Walks the count-down through its life: too early to arm, armed and started part way in, the
// closing sound, and the end. Mode 9 leaves the banner out, so the first Update already enables
// it.
TEST_F(DlgHUDTest, TheCountDownIsArmedAt4000MsAndStartsWhereTheServersStartFalls)
{
    SetMode(9);
    hud->Update(16);
    ground->m_countDownEnd = uint64_t(Now() + 5000);
    hud->StartGame();
    // The flag reads true once the count-down is armed, whatever its name suggests. With 5000 ms
    // to go StartGame is past the 4000 ms limit and leaves it false, so the next Update keeps the
    // clip on frame 0.
    EXPECT_FALSE(hud->m_countDownNotArmed) << "5000 ms away";
    hud->Update(16);
    EXPECT_EQ(0, Hud("animationtime")->get_current_frame());
    // 3000 ms is within the 4000 ms limit, so this StartGame arms. The clip then has to start part
    // way in, at about frame 16, for its end to fall in step with the server's start.
    ground->m_countDownEnd = uint64_t(Now() + 3000);
    hud->StartGame();
    ASSERT_TRUE(hud->m_countDownNotArmed);
    hud->Update(16);
    // 3500 / 41.66 is 84 frames before the end.
    EXPECT_NEAR(kCountDownFrames - 84, Hud("animationtime")->get_current_frame(), 1);
    // Starting the clip queues sound 62 once; taking it here leaves the queue empty for the check
    // of sound 63.
    EXPECT_EQ(std::vector<int>{62}, testkit::UiSoundTable::TakeQueued());
    // Far from the start the clip starts on frame 0; the last 24 frames sound 63.
    ground->m_countDownEnd = uint64_t(Now() + 60000);
    // Frame 90 lies within the last 24 frames of 100, which is what sets off sound 63.
    Hud("animationtime")->goto_frame(kCountDownFrames - 10);
    hud->Update(16);
    EXPECT_EQ(std::vector<int>{63}, testkit::UiSoundTable::TakeQueued());
    // On its last frame the count-down finishes: it is disabled and its clip goes back to frame 0,
    // ready for another start.
    Hud("animationtime")->goto_frame(kCountDownFrames - 1);
    hud->Update(16);
    EXPECT_FALSE(hud->m_countDownEnabled);
    EXPECT_EQ(0, Hud("animationtime")->get_current_frame());
}

// The server's start can pass while the banner still plays. The count-down must then be armed all
// the same, or it would stay enabled without ever reaching its end.
TEST_F(DlgHUDTest, ACountDownAlreadyOverWhenTheBannerEndsStillPlaysItsLastFramesAndEnds)
{
    SetMode(2);
    // The start lies two seconds back and the match has begun, so nothing but the banner's end is
    // left to arm the count-down.
    ground->m_countDownEnd = uint64_t(Now() - 2000);
    ground->m_matchBegun = true;
    DlgHUD fresh(igm, "dlgHud");
    fresh.Init();
    fresh.Update(16);
    Hud("animetgamemap")->goto_frame(kBannerFrames - 1);
    fresh.Update(16);
    ASSERT_TRUE(fresh.m_countDownNotArmed) << "armed though the ground no longer asks";
    fresh.Update(16);
    // However late it is, the clip keeps its closing part: frame 75 leaves 24 steps to the last
    // frame, 99, which is about one second at 41.66 ms a frame.
    EXPECT_EQ(75, Hud("animationtime")->get_current_frame());
    Hud("animationtime")->goto_frame(kCountDownFrames - 1);
    fresh.Update(16);
    EXPECT_FALSE(fresh.m_countDownEnabled);
}

// The number is written from its first digit, so a shorter one leaves blanks (-1) on the right.
// Zero still shows one digit, and a value too long for six places is held at 999999, as 1234567
// shows.
TEST_F(DlgHUDTest, DigitsFillFromTheLeftWithBlanksAfter)
{
    const struct {
        int value;
        std::vector<int> digits;
    } cases[] = {
        {0, {0, -1, -1, -1, -1, -1}},
        {59, {5, 9, -1, -1, -1, -1}},
        {120, {1, 2, 0, -1, -1, -1}},
        {999999, {9, 9, 9, 9, 9, 9}},
        {1234567, {9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        DlgHUD::SetTimeNum(hud->m_digits, c.value);
        EXPECT_EQ(c.digits, DigitsShown()) << c.value;
    }
    // The flag picks between two sets of digit pictures whose names differ in the zeros before the
    // digit.
    EXPECT_EQ("texture/2d/number/shuzi07.png", DlgHUD::DigitImage(7, false));
    EXPECT_EQ("texture/2d/number/shuzi0007.png", DlgHUD::DigitImage(7, true));
}

// The time left is the limit less the time played, rounded to whole seconds: 499 ms shows 0 and
// 59000 ms shows 59. A match played past its limit, here by 1400 ms, shows 0 and no negative
// number.
TEST_F(DlgHUDTest, TheMatchTimerShowsTheRemainingSecondsRounded)
{
    // SetUp switches the time limit off, so a test of the timer has to ask for it.
    g_bHasMatchTimeLimitMode = true;
    const struct {
        int left;
        std::vector<int> digits;
    } cases[] = {
        {-1400, {0, -1, -1, -1, -1, -1}},
        {499, {0, -1, -1, -1, -1, -1}},
        {59000, {5, 9, -1, -1, -1, -1}},
        {120000, {1, 2, 0, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        ground->m_timeLimit = 200000;
        ground->m_playTime = 200000 - c.left;
        hud->ShowMatchTimer();
        EXPECT_EQ(c.digits, DigitsShown()) << c.left;
        EXPECT_TRUE(Hud("bggametime")->m_visible);
    }
    // The limit is still set here; overtime alone is enough to hide the timer.
    ground->m_inOverTime = true;
    hud->ShowMatchTimer();
    EXPECT_FALSE(Hud("bggametime")->m_visible) << "hidden in overtime";
}

// The steps build on each other and must stay in order, as the HUD remembers the emergency and the
// last second it sounded. With the threshold at 10 seconds, 9000 ms sets the emergency off. 5400
// and 5300 ms both round to 5, so the second of them makes no tick.
TEST_F(DlgHUDTest, TheEndCountDownTicksAndTheEmergencySoundsOnce)
{
    g_bHasMatchTimeLimitMode = true;
    _emergency_sound_time = 10;
    ground->m_timeLimit = 60000;
    const struct {
        int left;
        std::vector<int> sounds;
    } steps[] = {
        {20000, {}},
        {9000, {69}},       // the emergency, once
        {5400, {62}},       // a tick
        {5300, {}},         // the same second
        {400, {69}},        // the final second
    };
    for (const auto& s : steps) {
        ground->m_playTime = 60000 - s.left;
        hud->UpdateGameOverTimer();
        EXPECT_EQ(s.sounds, testkit::UiSoundTable::TakeQueued()) << s.left;
    }
    EXPECT_TRUE(hud->m_emergency);
}

// With 3000 ms left there is no time for the result's own animation, so the first Update moves
// straight to state 2, the final count-down, and places its clip by the time that remains.
TEST_F(DlgHUDTest, AnOvertimeEnteredWith3000MsGoesStraightToItsFinalCountDown)
{
    hud->EnterIntervalBeforeOverTime(3000);
    EXPECT_TRUE(Clip("moduleovertimegroup")->m_visible);
    EXPECT_TRUE(Clip("moduleovertimegroup.animeresult_en")->m_visible);
    // A step of 0 ms lets the state advance without using up any of the 3000 ms, so the expected
    // frame can be exact: 99 - 75 = 24.
    hud->Update(0);
    EXPECT_EQ(2, hud->m_overTimeState);
    // n - 1 - round(n * 3000 / 4000): about a quarter into the clip.
    EXPECT_EQ(kCountDownFrames - 1 - 75, Clip("moduleovertimegroup.animationtime")->get_current_frame());
    hud->EnterOverTimeState();
    EXPECT_EQ(3, hud->m_overTimeState);
    EXPECT_FALSE(Clip("moduleovertimegroup.animationtime")->m_visible);
}

// The start's end takes the PvE targets down, except in a tutorial match, whose lessons keep
// them up even while no lesson page shows.
TEST_F(DlgHUDTest, TheStartsEndTakesThePveTargetsDownOutsideATutorialMatch)
{
    SetMode(17);
    DlgBase* targets = igm->GetDlg(IGM::DLG_PVE_TARGET);
    ASSERT_NE(nullptr, targets);
    for (bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial);
        game->m_bTutorialLevel = tutorial;
        // Set on the clip directly, so the targets are up without going through their dialog's
        // Show; TimerCountDownFinish then either leaves them or takes them down.
        Clip("modetarget")->m_visible = true;
        hud->TimerCountDownFinish();
        EXPECT_EQ(tutorial, targets->IsShow());
    }
    game->m_bTutorialLevel = false;
}

// The tip is whole for 3000 ms and then fades over another 3000. A slow frame counts for at most
// 600 ms of the fade, so a stutter cannot make the tip vanish at once.
TEST_F(DlgHUDTest, TheGoalTipHoldsThreeSecondsThenFadesAtMost600MsAFrame)
{
    SetMode(2);
    // Counting the banner as done and the tip as pending lets the next Update enable and show the
    // tip without playing the banner.
    hud->m_mapNameDone = true;
    hud->m_tipPending = true;
    hud->Update(16); // the tip is enabled and shown
    ASSERT_TRUE(Hud("bgtarget")->m_visible);
    EXPECT_EQ("ui394", Text("bgtarget.txttarget"));
    EXPECT_EQ("ui397", Text("bgtarget.txtinfo"));
    // The 16 ms of the frame that showed the tip count as well, so this brings the total to 2999
    // ms, one short of the fade.
    hud->Update(2999 - 16);
    EXPECT_FLOAT_EQ(100.0f, GetClipMember(Hud("bgtarget"), "_alpha"));
    hud->Update(1);   // 3000
    // Of these 2000 ms 600 count: 600 of 3000 is a fifth, which leaves an alpha of 80. The four
    // steps of 600 that follow add 2400 and reach the end at 6000 ms.
    hud->Update(2000); // fades by 600 only
    EXPECT_NEAR(80.0f, GetClipMember(Hud("bgtarget"), "_alpha"), 0.01f);
    for (int i = 0; i < 4; ++i)
        hud->Update(600);
    EXPECT_FALSE(Hud("bgtarget")->m_visible) << "gone at 6000 ms";
    EXPECT_FALSE(hud->m_goalTipEnabled);
}

// The wish to hide the tip has to survive the HUD that took the click, so it is kept in the local
// configuration and read again by the next HUD.
TEST_F(DlgHUDTest, TheCloseButtonHidesTheGoalTipInLaterMatchesToo)
{
    SetMode(2);
    hud->m_goalTipEnabled = true;
    hud->Update(16);
    ASSERT_TRUE(Hud("bgtarget")->m_visible);
    hud->onClicked(nullptr, Hud("bgtarget.btnclose"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(Hud("bgtarget")->m_visible);
    // Without dropping the copy in memory the test would pass even if nothing had been written to
    // the file.
    LGM::ReleaseLocalConfig(); // read back from the saved file
    LGM::_LoadLocalConfig();
    DlgHUD next(igm, "dlgHud");
    next.Init();
    // Enabled just as in the first match, so the saved choice is the one thing left that can keep
    // the tip hidden.
    next.m_goalTipEnabled = true;
    next.Update(16);
    EXPECT_FALSE(Hud("bgtarget")->m_visible);
}

// The tip's close button is the tip's, not the HUD's: a person sees it with the tip, and a tap
// through the menu's dispatch hides the tip for good and leaves the HUD and the fish as they were.
TEST_F(DlgHUDTest, ATapOnTheGoalTipsCloseButtonClosesOnlyTheTip)
{
    SetMode(2);
    // The HUD has to be showing first, or the later check that the tap did not close it would
    // prove nothing.
    hud->Show(true);
    hud->m_goalTipEnabled = true;
    hud->Update(16);
    ASSERT_TRUE(Hud("bgtarget")->m_visible);
    EXPECT_TRUE(Hud("bgtarget.btnclose")->m_visible) << "the tip shows without its close button";
    // Goes in by the menu's general entry, which could treat a button of this name as the dialog's
    // own close; the test above calls onClicked directly and would miss that.
    hud->onClickedGeneral(nullptr, Hud("bgtarget.btnclose"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(Hud("bgtarget")->m_visible);
    EXPECT_TRUE(hud->IsShow()) << "the tip's close closed the HUD";
    EXPECT_TRUE(hud->m_goalTipHiddenForGood);
}

// On a screen wider or taller than the movie the tip's close button stays where the movie put it
// on the tip, not at the screen's corner like a screen's own close.
TEST_F(DlgHUDTest, TheGoalTipsCloseButtonStaysOnTheTipOnAnyScreen)
{
    // Read before any other screen size applies, so these are the places the movie itself gave the
    // button.
    const float x = GetClipMember(Hud("bgtarget.btnclose"), "_x");
    const float y = GetClipMember(Hud("bgtarget.btnclose"), "_y");
    for (const auto& [w, h] : {std::pair{1136, 640}, std::pair{960, 720}}) {
        SCOPED_TRACE(w);
        // Lasts for one pass, so the second size does not build on the first. The HUD is
        // constructed while it is in force because that is when buttons are laid out for the
        // screen.
        testkit::ScopedMetrics screen(w, h);
        DlgHUD again(igm, "dlgHud");
        EXPECT_FLOAT_EQ(x, GetClipMember(Hud("bgtarget.btnclose"), "_x"));
        EXPECT_FLOAT_EQ(y, GetClipMember(Hud("bgtarget.btnclose"), "_y"));
    }
}

// The text depends on the mode alone, and modes 2 and 24 share one. A mode that has no goal text
// gets "error-error" rather than an empty tip.
TEST_F(DlgHUDTest, GoalTexts)
{
    _i_kill_fish_times_to_finish_game = 7;
    const struct {
        int mode;
        std::string text;
    } cases[] = {
        {2, "ui397"}, {24, "ui397"}, {3, "ui400"}, {9, "ui790"}, {36, "ui1144"}, {39, "ui2038"},
        {37, "error-error"}, {1, "error-error"}, {42, "error-error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, DlgHUD::GoalText(c.mode)) << c.mode;
}

// A combo shows from 2 on, so a single catch stays silent. In modes 5 and 6 even a combo of 4
// keeps the clip hidden.
TEST_F(DlgHUDTest, ACombleOfTwoShowsAndGoldModesShowNone)
{
    const struct {
        int mode, combo;
        bool shown;
    } cases[] = {{2, 1, false}, {2, 2, true}, {5, 4, false}, {6, 4, false}};
    for (const auto& c : cases) {
        SetMode(c.mode);
        hud->SetComboScore(c.combo);
        EXPECT_EQ(c.shown, Hud("bgcombo01")->m_visible) << c.mode << " " << c.combo;
        if (c.shown) {
            // The blank after the number is part of the text the HUD writes.
            EXPECT_EQ(std::to_string(c.combo) + " ", Text("bgcombo01.text_score"));
        }
    }
}

// The clip is stepped by elapsed time at 30 ms a frame. The loop covers frames 1 to 19; after it
// come the last frame, which must still be seen, and then the step that hides the icon.
TEST_F(DlgHUDTest, TheCanNotEatIconRunsTwentyFramesThenHides)
{
    hud->ShowCanNotEatIcon();
    for (int t = 30; t < 600; t += 30) {
        hud->Update(30);
        EXPECT_EQ(t / 30, Hud("CanNotEat")->get_current_frame()) << t;
    }
    hud->Update(30);
    EXPECT_EQ(20, Hud("CanNotEat")->get_current_frame());
    EXPECT_TRUE(Hud("CanNotEat")->m_visible);
    hud->Update(30);
    EXPECT_FALSE(Hud("CanNotEat")->m_visible);
}

// The HUD compares the board's first player with the one it noted before. The first it ever sees
// is noted in silence, and the same leader with a higher score is no news. "13" leads with 0
// points and is not announced, yet is still noted: otherwise the return of "12" in the last step
// would not count as a change.
TEST_F(DlgHUDTest, TheFirstNumberOneIsNotAnnouncedTheNextIsWhileItScores)
{
    SetMode(2);
    PostedLines& lines = ChatLines();
    const struct {
        const char* leader;
        int score;
        bool announced;
    } steps[] = {{"11", 5, false}, {"11", 6, false}, {"12", 7, true}, {"13", 0, false}, {"12", 8, true}};
    for (const auto& s : steps) {
        lines.clear();
        Leads({{s.leader, s.score}, {"14", 1}});
        hud->UpdateNumberOnerInfo(16);
        EXPECT_EQ(s.announced ? std::vector<std::string>{"200 8 ui454"} : std::vector<std::string>{}, lines.Got())
            << s.leader;
    }
}

// A tie names no new leader: from 5:5 to 5:9 the lead passes to team 1 and is announced, while 6:9
// changes nothing. The first half of the line depends on the hero's side, ui158 when it falls
// behind and ui157 when it takes the lead back.
TEST_F(DlgHUDTest, EachChangeOfTheLeadingTeamIsAnnouncedOnce)
{
    SetMode(3);
    PostedLines& lines = ChatLines();
    Leads({{"11", 1}});
    const struct {
        int team0, team1;
        std::vector<std::string> posted;
    } steps[] = {
        {5, 2, {}},                    // team 0's first lead is not announced
        {5, 5, {}},
        {5, 9, {"200 8 ui158 ui455"}}, // the hero (team 0) is behind
        {6, 9, {}},
        {10, 9, {"200 8 ui157 ui455"}},
    };
    for (const auto& s : steps) {
        lines.clear();
        ground->m_seatValues[0] = s.team0;
        ground->m_seatValues[1] = s.team1;
        hud->UpdateNumberOnerInfo(16);
        EXPECT_EQ(s.posted, lines.Got()) << s.team0 << ":" << s.team1;
    }
}

// The line is put together from two strings, the lead and its tail. Other languages have a blank
// between them, as in "ui158 ui455" above; language 8 must not.
TEST_F(DlgHUDTest, TheChineseUiJoinsTheLeadAndItsTailWithoutABlank)
{
    SetMode(3);
    PostedLines& lines = ChatLines();
    Leads({{"11", 1}});
    const int kept = CStringManager::m_nLanguage;
    CStringManager::m_nLanguage = 8;
    // Looked up while language 8 is set, so the expected text comes from the same strings the HUD
    // will use.
    const std::string lead = CStringManager::GetString(158) ? CStringManager::GetString(158) : "";
    const std::string tail = CStringManager::GetString(455) ? CStringManager::GetString(455) : "";
    ground->m_seatValues[0] = 2;
    ground->m_seatValues[1] = 5;
    hud->UpdateNumberOnerInfo(16);
    // The language is global to the program and is put back before the check.
    CStringManager::m_nLanguage = kept;
    EXPECT_EQ(lines.Got(), std::vector<std::string>{"200 8 " + lead + tail});
}

// Reaching the top level raises a flag on the player, and the HUD clears it when it announces the
// event; that is what keeps a second call silent.
TEST_F(DlgHUDTest, AnEnemyReachingTheTopLevelIsAnnouncedOnce)
{
    SetMode(3);
    PostedLines& lines = ChatLines();
    // The hero's team decides who counts as an enemy, so a hero on team 0 has to be there before
    // the HUD looks.
    testkit::PlaceTestHero({0, 0, 0})->m_team = 0;
    Player enemy(KIND_PLAYER), mate(KIND_PLAYER);
    enemy.m_team = 1;
    mate.m_team = 0;
    // Both players live on this test's stack, so the ground's list must be emptied again before
    // the test returns, or it would keep pointers to dead objects.
    ground->m_unitList = {&enemy, &mate};
    for (Player* p : {&enemy, &mate}) {
        // One level below the top, so that a single LevelUp crosses the line and raises the notice
        // in the ordinary way.
        p->m_level = GameUnit::kTopLevel - 1;
        p->LevelUp();
    }
    ASSERT_TRUE(enemy.m_maxLevelNotice);
    hud->UpdateMaxLevelInfo();
    EXPECT_EQ(lines.Got(), std::vector<std::string>{"200 8 ui278"}) << "the team mate is not announced";
    EXPECT_FALSE(enemy.m_maxLevelNotice);
    lines.clear();
    hud->UpdateMaxLevelInfo();
    EXPECT_TRUE(lines.empty());
    ground->m_unitList.clear();
}

// Just the last match is replaced; earlier ones stay for another value to fill. A text without the
// placeholder comes back unchanged.
TEST_F(DlgHUDTest, TheLastPlaceholderTakesTheAchievementsName)
{
    EXPECT_EQ("a %s b X", DlgHUD::GetReplacedLastStr("a %s b %s", "%s", "X"));
    EXPECT_EQ("none", DlgHUD::GetReplacedLastStr("none", "%s", "X"));
}

// Pressing does two things: it stops the fish, and it takes control from the hero so that steering
// cannot set it off again while the button is held. The release gives control back, but does not
// start the fish.
TEST_F(DlgHUDTest, TheStopButtonStopsTheHeroAndHoldsItsControlWhilePressed)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->SetMovingStatus(true);
    fplayer::character* inner = Hud("bgspeedstop.btnstop.btnstop");
    hud->onPressed(nullptr, inner, 0, RoradeVO::Cursor());
    EXPECT_EQ(1, Hud("bgspeedstop.btnstop")->get_current_frame());
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_FALSE(hero->HasControl());
    hud->onReleased(nullptr, inner, 0, RoradeVO::Cursor());
    EXPECT_EQ(0, Hud("bgspeedstop.btnstop")->get_current_frame());
    EXPECT_TRUE(hero->HasControl());
}

// In the dash modes a fish left idle is told how long until it is sent on; moving hides it.
TEST_F(DlgHUDTest, TheForcedMoveTipCountsDownWhileTheDashFishIdles)
{
    // Mode 31 is one of the dash modes, and 5000 ms is the idle time allowed before the fish is
    // sent on.
    SetMode(31);
    _i_max_idle_time = 5000;
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // The number shown is one above the whole seconds left: after 1000 ms 4000 remain and the tip
    // says 5, and after 3000 ms in all 2000 remain and it says 3.
    hero->UpdateGamePad(1000);
    EXPECT_TRUE(Hud("txttip")->m_visible);
    EXPECT_EQ("moving in 5 s", Text("txttip"));
    hero->UpdateGamePad(2000);
    EXPECT_EQ("moving in 3 s", Text("txttip"));
    hero->SetMovingStatus(true);
    hero->UpdateGamePad(16);
    EXPECT_FALSE(Hud("txttip")->m_visible);
}

// The options remember the HUD as the dialog they were opened from. The second click uses the
// toggle on a bar that starts out open, and so closes it.
TEST_F(DlgHUDTest, TheMenuButtonOpensTheOptionsOverTheHud)
{
    DlgBase* options = igm->GetDlg(IGM::DLG_IN_GAME_MENU);
    ASSERT_FALSE(options->IsShow());
    hud->onClicked(nullptr, Hud("setting_hide.btnIgm"), 0, RoradeVO::Cursor());
    EXPECT_TRUE(options->IsShow());
    EXPECT_EQ(hud, options->GetLastDlg());
    hud->onClicked(nullptr, Hud("btnshows"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(hud->m_menuBarOpen);
}

// Layout 1 is for a fish that moves by itself, either through the automatic setting or through the
// device's motion. In modes 31 and 33 the layout stays 0 even with one of these on.
TEST_F(DlgHUDTest, TheSpeedAndStopLayoutFollowsAutomaticMovementExceptInTheLineModes)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    const bool autoMove = _g_auto_move;
    struct Case {
        int mode;
        bool autoMove;
        int ctrlType;
        int layout;
    } cases[] = {
        {2, true, Hero::MOVE_CLICK_TARGET_POS, 1},
        {2, false, Hero::MOVE_CLICK_TARGET_POS, 0},
        {2, false, Hero::MOVE_DEVICE_MOTION, 1},
        {31, true, Hero::MOVE_CLICK_TARGET_POS, 0},
        {33, false, Hero::MOVE_DEVICE_MOTION, 0},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        _g_auto_move = c.autoMove;
        hero->SetMoveCtrlSolution(c.ctrlType);
        hud->RefreshSpeedStopMode();
        EXPECT_EQ(c.layout, Hud("bgspeedstop")->get_current_frame()) << c.mode << " " << c.ctrlType;
    }
    _g_auto_move = autoMove;
}

TEST_F(DlgHUDTest, TheEnergyGaugeEmptiesDownwardAndTheFullLightSoundsOnceEachRefill)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // A reference into the tuning table at the hero's level, so writing to it changes the maximum
    // this hero's energy is measured against. The table is shared by the whole program, hence the
    // value saved below.
    int& tableMax = _fishEnergyMax[GameUnit::TuningLevel(hero->GetLevel())];
    const int savedMax = tableMax;
    tableMax = 100;
    const float max = 100;
    struct Step {
        float energy;
        int frame;
        bool light;
        std::vector<int> sounds;
    } steps[] = {
        // Full from the start: the sound is armed only once the energy was spent.
        {max, 0, true, {}},
        {max / 2, 4, false, {}},
        {0, 9, false, {}},
        {max, 0, true, {79}},
        {max, 0, true, {}},
    };
    testkit::UiSoundTable::TakeQueued();
    // The steps run in order, because the sound depends on what came before: energy spent arms it,
    // the refill plays it once, and staying full keeps it quiet.
    for (const Step& s : steps) {
        hero->m_energy = s.energy;
        hud->UpdateEnergy();
        EXPECT_EQ(s.frame, Hud("bggroup.animespeedup")->get_current_frame()) << s.energy;
        EXPECT_EQ(s.light, Hud("animetlight")->m_visible) << s.energy;
        EXPECT_EQ(s.sounds, testkit::UiSoundTable::TakeQueued()) << s.energy;
    }
    // Without a maximum for the fish the gauge shows full rather than dividing by it.
    tableMax = 0;
    hero->m_energy = 10;
    hud->UpdateEnergy();
    EXPECT_EQ(0, Hud("bggroup.animespeedup")->get_current_frame());
    tableMax = savedMax;
}

// Two conditions must hold for the item buttons: the match has game items, and the mode allows
// them, which 32 does not. The speed-up group beside them shows in all three cases.
TEST_F(DlgHUDTest, TheAutoUseButtonsShowWithGameItemsAndAreDisabledWithoutOne)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    const bool hasItems = _b_has_game_item;
    struct Case {
        int mode;
        bool hasItems;
        bool shown;
    } cases[] = {{2, true, true}, {2, false, false}, {32, true, false}};
    for (const Case& c : cases) {
        SetMode(c.mode);
        _b_has_game_item = c.hasItems;
        hud->SetSpeedUpAndAutoUseItemBtnVisible(true);
        EXPECT_EQ(c.shown, Hud("bgprops")->m_visible) << c.mode << " " << c.hasItems;
        EXPECT_TRUE(Hud("bggroup")->m_visible) << c.mode;
    }
    EXPECT_FALSE(Hud("bgprops.btnskill01")->m_visible);
    EXPECT_TRUE(Hud("bgprops.btnskill02")->m_visible);
    hud->SetSpeedUpAndAutoUseItemBtnVisible(false);
    EXPECT_FALSE(Hud("bggroup")->m_visible);
    EXPECT_FALSE(Hud("bgprops")->m_visible);
    _b_has_game_item = hasItems;

    // An index of -1 stands for an empty slot. The button has to come out disabled for it and
    // equally for 95, which lies past the item table, so the state must be checked against the
    // table's bounds before any row is read.
    hero->m_items[0] = -1;
    hud->UpdateAutoUseGameItemBtnState();
    EXPECT_EQ(2, Hud("bgprops.btnskill02")->get_current_frame()) << "no game item";
    hero->m_items[0] = 3;
    hud->UpdateAutoUseGameItemBtnState();
    EXPECT_EQ(0, Hud("bgprops.btnskill02")->get_current_frame());
    hero->m_items[0] = 95;
    hud->UpdateAutoUseGameItemBtnState();
    EXPECT_EQ(2, Hud("bgprops.btnskill02")->get_current_frame()) << "an index past the table";
}

// A match has to grant these controls, so a HUD that has just been built must not show them. The
// speed-up button's two frames follow the call and not a touch.
TEST_F(DlgHUDTest, TheSpecialItemAndHealButtonsWaitHiddenUntilTheMatchAllowsThem)
{
    EXPECT_FALSE(Hud("bgspeedstop.btnchange")->m_visible);
    EXPECT_FALSE(Hud("bgspeedstop.btnhp")->m_visible);
    EXPECT_FALSE(Hud("btnskills")->m_visible);
    EXPECT_FALSE(Hud("animetlight")->m_visible);
    hud->StartHUDSpeedUp(true);
    EXPECT_EQ(1, Hud("bggroup.btnspeedup")->get_current_frame());
    hud->StartHUDSpeedUp(false);
    EXPECT_EQ(0, Hud("bggroup.btnspeedup")->get_current_frame());
}


TEST_F(DlgHUDTest, TheLastSpecialItemSendsOneUseThenItsButtonHidesAndCoolsTheHealToo)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<uint16_t> sent;
    // Notes the opcode of each packet handed to the session. The lambda refers to the local list,
    // so the session must be dropped before this test returns.
    session->m_sendTap = [&](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    testkit::PlaceTestHero({0, 0, 0});
    SetMode(2);
    // The item button needs several things to agree: the mode's special item is enabled, the item
    // is in the mode's list, and the user has selected that same item with a count above 0.
    game->m_mapSpecialItemEnabled[2] = true;
    const int kept = _special_item_list[2][0];
    _special_item_list[2][0] = 5001;
    auto* user = new GameRoomUser();
    user->m_selectedSpecialItem = 5001;
    user->m_selectedSpecialItemCount = 1;
    game->SetCurUser(user);
    hud->Show(true);
    ASSERT_TRUE(Hud("bgspeedstop.btnchange")->m_visible);
    EXPECT_EQ("1", Text("bgspeedstop.btnchange.bgitemnumber.text"));
    EXPECT_FALSE(Hud("bgspeedstop.btnhp")->m_visible) << "the special item takes the heal's place";

    // One click sends opcode 141, takes the count from 1 to 0, hides the button and starts the
    // cool-down. The count falls here at once, without waiting for an answer from the server.
    EXPECT_TRUE(hud->onClicked(nullptr, Hud("bgspeedstop.btnchange"), 0, RoradeVO::Cursor()));
    EXPECT_EQ(sent, std::vector<uint16_t>{141});
    EXPECT_EQ(user->m_selectedSpecialItemCount, 0);
    EXPECT_FALSE(Hud("bgspeedstop.btnchange")->m_visible);
    EXPECT_TRUE(game->m_specialItem.isDuringCD());
    EXPECT_TRUE(game->m_specialItem.hasRequestedUse());
    // Nothing is left to use: a second click sends nothing.
    game->m_specialItem.endCD();
    // The cool-down has just been ended by hand, so the count of 0 is what must stop this click.
    hud->onClicked(nullptr, Hud("bgspeedstop.btnchange"), 0, RoradeVO::Cursor());
    EXPECT_EQ(sent.size(), 1u);
    _special_item_list[2][0] = kept;
    testkit::DropSingleton<CGameSession>();
}

// Covers the heal's conditions one after another: the hero is hurt, no cool-down is running, and
// the money covers the price. The first two show as the button's frame, 2 for disabled and 0 for
// ready; the last shows when it is clicked.
TEST_F(DlgHUDTest, TheHealIsPricedChecksItsMoneyAndCoolsDownWhileTheHeroIsWhole)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<uint16_t> sent;
    session->m_sendTap = [&](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    ground->m_matchBegun = true;
    SetMode(12);
    // A price of 5 coins against the 10 held below; later the user is left with 4, one too few.
    _call_func_cost_num = 5;
    _b_call_func_use_coin = true;
    session->m_client.GetCurUser().m_currency2 = 10; // coins
    game->SetCurUser(new GameRoomUser());
    hud->Show(true);
    ASSERT_TRUE(Hud("bgspeedstop.btnhp")->m_visible);
    EXPECT_FALSE(Hud("bgspeedstop.btnchange")->m_visible);
    // A whole hero leaves the heal disabled, a hurt one makes it ready.
    hero->SetU32Value(UNIT_HEALTH, 100);
    hero->SetU32Value(UNIT_MAX_HEALTH, 100);
    hud->Update(16);
    EXPECT_EQ(2, Hud("bgspeedstop.btnhp")->get_current_frame());
    hero->SetU32Value(UNIT_HEALTH, 40);
    hud->Update(16);
    EXPECT_EQ(0, Hud("bgspeedstop.btnhp")->get_current_frame());

    EXPECT_TRUE(hud->onClicked(nullptr, Hud("bgspeedstop.btnhp"), 0, RoradeVO::Cursor()));
    EXPECT_EQ(sent, std::vector<uint16_t>{153});
    // The heal runs on the same m_specialItem cool-down as the special item, so using one holds up
    // the other.
    EXPECT_TRUE(game->m_specialItem.isDuringCD());
    hud->Update(16);
    EXPECT_EQ(2, Hud("bgspeedstop.btnhp")->get_current_frame()) << "cooling down";
    // The cool-down's progress runs the button's animation, never past its last frame.
    hud->SetSpecialItemAnimFrame(0.5f);
    EXPECT_EQ(5, Hud("bgspeedstop.btnhp.anim")->get_current_frame());
    hud->SetSpecialItemAnimFrame(1.0f);
    EXPECT_EQ(9, Hud("bgspeedstop.btnhp.anim")->get_current_frame());
    game->m_specialItem.endCD();
    hud->Update(16);
    EXPECT_EQ(0, Hud("bgspeedstop.btnhp")->get_current_frame());

    // Short of money: nothing is sent.
    session->m_client.GetCurUser().m_currency2 = 4;
    sent.clear();
    // A click that cannot be paid for returns false and leaves the server alone.
    EXPECT_FALSE(hud->onClicked(nullptr, Hud("bgspeedstop.btnhp"), 0, RoradeVO::Cursor()));
    EXPECT_TRUE(sent.empty());
    _call_func_cost_num = 1;
    _b_call_func_use_coin = false;
    testkit::DropSingleton<CGameSession>();
}

// The limits belong to the better grade: 200 ms is still frame 0 and 500 ms still frame 1. Without
// a connection the answer is the worst frame, even with a round trip of 0, which would otherwise
// look like the best.
TEST_F(DlgHUDTest, TheSignalShowsHowLongTheGameServerTakesToAnswer)
{
    const struct {
        bool connected;
        uint32_t roundTrip;
        int frame;
    } kCases[] = {{true, 0, 0}, {true, 200, 0}, {true, 201, 1}, {true, 500, 1}, {true, 501, 2}, {false, 0, 2}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.frame, ServerSignalFrame(c.connected, c.roundTrip)) << c.connected << " " << c.roundTrip;
    // No session was made in this test, so the HUD has to show frame 2.
    hud->Update(16);
    EXPECT_EQ(2, Hud("setting_hide.btnIgm.bgsignal")->get_current_frame()) << "no connection";
}

TEST_F(DlgHUDTest, TheMenuBarClosesItself8000MsAfterItsOpeningAnimationStopped)
{
    SetMode(2);
    fplayer::character* bar = Hud("setting_hide");
    ASSERT_TRUE(hud->m_menuBarOpen);
    // Opening from its first frame the bar plays: no time counts while it does.
    StopClipOnFrame(bar, 0);
    // Longer than the whole 8000 ms wait, yet the bar stays open, because time begins to count
    // only when the opening has stopped.
    hud->UpdateIGMBtnVisible(9000);
    EXPECT_TRUE(hud->m_menuBarOpen);
    EXPECT_FALSE(Hud("btnshows")->m_visible);
    // The opening takes the first half of the clip, so with 10 frames it rests on frame 4. From
    // there 4000 + 3999 leaves the bar open at 7999 ms, and one more millisecond closes it.
    StopClipOnFrame(bar, bar->get_frame_count() / 2 - 1);
    hud->UpdateIGMBtnVisible(4000);
    hud->UpdateIGMBtnVisible(3999);
    EXPECT_TRUE(hud->m_menuBarOpen);
    hud->UpdateIGMBtnVisible(1);
    EXPECT_FALSE(hud->m_menuBarOpen);
    // The toggle is brought back by a later update than the one that closes the bar.
    hud->UpdateIGMBtnVisible(16);
    EXPECT_TRUE(Hud("btnshows")->m_visible) << "the toggle comes back with the bar closed";
    hud->onClicked(nullptr, Hud("btnshows"), 0, RoradeVO::Cursor());
    EXPECT_TRUE(hud->m_menuBarOpen);

    // The teaching mode has no menu bar.
    SetMode(9);
    hud->UpdateIGMBtnVisible(16);
    EXPECT_FALSE(hud->m_menuBarOpen);
}

// The map's watch flag: the HUD hands a watcher's hero no control and leaves the menu bar as it
// stands; a player's hero takes control with the HUD, and the open bar hides its toggle.
TEST_F(DlgHUDTest, TheMapsWatchFlagKeepsTheHeroAndTheMenuBarOutOfTheHudsHands)
{
    SetMode(2);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    for (const bool watching : {false, true}) {
        SCOPED_TRACE(watching);
        game->m_mapFlagB = watching;
        // Set to the opposite of what a player's Show should bring about, so the check sees the
        // HUD's doing and not a leftover; the same is done before hiding.
        hero->SetControl(false);
        hud->Show(true);
        EXPECT_EQ(!watching, hero->HasControl());
        ASSERT_TRUE(hud->m_menuBarOpen);
        // An open bar hides its toggle at the next update. Showing it first tells the two cases
        // apart: it vanishes for a player and stays for a watcher.
        SetClipVisible(Hud("btnshows"), true);
        hud->UpdateIGMBtnVisible(16);
        EXPECT_EQ(watching, Hud("btnshows")->m_visible);
        hero->SetControl(true);
        hud->Show(false);
        EXPECT_EQ(watching, hero->HasControl()) << "hiding takes a player's control back";
    }
    game->m_mapFlagB = 0;
}

// The count restarts after each flip: the third release switches the information over and the
// sixth switches it back, so the test leaves the global flag as it found it.
TEST_F(DlgHUDTest, EveryThirdReleaseBesideTheMenuButtonFlipsTheDebugInformation)
{
    fplayer::character* button = Hud("setting_hide.btnIgm");
    const bool before = g_show_debug_info;
    for (int release = 1; release <= 6; ++release) {
        EXPECT_TRUE(hud->onButtonReleasedOutside(nullptr, button, 0, RoradeVO::Cursor()));
        EXPECT_EQ(release >= 3 && release < 6 ? !before : before, g_show_debug_info) << release;
    }
    // Three releases would be enough for a flip if this button were counted.
    hud->onButtonReleasedOutside(nullptr, Hud("btnshows"), 0, RoradeVO::Cursor());
    hud->onButtonReleasedOutside(nullptr, Hud("btnshows"), 0, RoradeVO::Cursor());
    hud->onButtonReleasedOutside(nullptr, Hud("btnshows"), 0, RoradeVO::Cursor());
    EXPECT_EQ(before, g_show_debug_info) << "other buttons do not count";
}

TEST_F(DlgHUDTest, ALeftHandedPlayerSeesTheActionControlsMirrored)
{
    // The screen's metrics are the whole program's: the test puts them back.
    struct KeptMetrics {
        // The initialisers copy the metrics when the object is made and the destructor writes them
        // back, so they are restored even when an assertion leaves the test early.
        float scale = Screen_Scale, sx = scaling_X, sy = scaling_Y, swfX = scaling_X_swf, swfY = scaling_Y_swf;
        float ox = res_2_screen_offset_X_swf, oy = res_2_screen_offset_Y_swf;
        float fx = res_2_fullscreenres_offset_X_swf, fy = res_2_fullscreenres_offset_Y_swf;
        int w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
        ~KeptMetrics()
        {
            Screen_Scale = scale, scaling_X = sx, scaling_Y = sy, scaling_X_swf = swfX, scaling_Y_swf = swfY;
            res_2_screen_offset_X_swf = ox, res_2_screen_offset_Y_swf = oy;
            res_2_fullscreenres_offset_X_swf = fx, res_2_fullscreenres_offset_Y_swf = fy;
            SCREEN_WIDTH = w, SCREEN_HEIGHT = h;
        }
    } kept;
    const float placed = GetClipMember(Hud("bgspeedstop"), "_x");
    ASSERT_EQ(820.0f, placed);
    for (const int width : {960, 1136}) {
        SCOPED_TRACE(width);
        SetScreenMetrics(width, 640, 1.0f);
        const float offset = res_2_fullscreenres_offset_X_swf;
        g_bLeftHandedness = true;
        // Notes the controls' right-handed places, which the mirroring starts from. It runs while
        // they stand where the movie put them; in the second pass this holds because the first
        // ended by returning them.
        hud->BackUpCtrlChPos();
        hud->Show(true);
        // The movie is 960 wide, so without an offset the control at 820 goes to 960 - 820 = 140.
        // On a wider screen the offset is taken off twice, once for each side.
        EXPECT_FLOAT_EQ(960.0f - placed - 2 * offset, GetClipMember(Hud("bgspeedstop"), "_x"));
        EXPECT_FALSE(g_bHandednessChanged);
        // Back to the right hand: the controls return where the movie put them.
        g_bLeftHandedness = false;
        // Show moves the controls back only when told that the hand has changed, and it clears
        // this flag once it has done so.
        g_bHandednessChanged = true;
        hud->Show(true);
        EXPECT_FLOAT_EQ(placed, GetClipMember(Hud("bgspeedstop"), "_x"));
    }
}

// The HUD can outlive a match: after a match that offered the heal, one with a special item
// uses only the item and shows its icon, not the heal's.
TEST_F(DlgHUDTest, TheNextMatchOffersOnlyItsOwnSpecialButton)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<uint16_t> sent;
    session->m_sendTap = [&](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    testkit::PlaceTestHero({0, 0, 0});
    DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
    ItemDisplayInfo display;
    display.id = 5001;
    display.icon = "shell.png";
    DatabaseMgr::GetTable<ItemDisplayInfo>(false)->AddEntry(&display);
    auto* user = new GameRoomUser();
    game->SetCurUser(user);
    SetMode(12);
    _call_func_cost_num = 5;
    _b_call_func_use_coin = true;
    session->m_client.GetCurUser().m_currency2 = 10; // coins
    hud->Show(true);
    ASSERT_TRUE(hud->m_modeFunctionUsable);
    // Stands for the icon left over from the heal, so the later check for shell.png proves that it
    // was replaced.
    hud->m_specialItemIcon = "heal.png";
    hud->Show(false);

    SetMode(2);
    game->m_mapSpecialItemEnabled[2] = true;
    const int kept = _special_item_list[2][0];
    _special_item_list[2][0] = 5001;
    user->m_selectedSpecialItem = 5001;
    user->m_selectedSpecialItemCount = 2;
    hud->Show(true);
    EXPECT_FALSE(hud->m_modeFunctionUsable) << "this match has no heal";
    EXPECT_EQ("shell.png", hud->m_specialItemIcon);
    EXPECT_TRUE(hud->onClicked(nullptr, Hud("bgspeedstop.btnchange"), 0, RoradeVO::Cursor()));
    EXPECT_EQ(sent, std::vector<uint16_t>{141}) << "the item alone, no paid heal";
    _special_item_list[2][0] = kept;
    _call_func_cost_num = 1;
    _b_call_func_use_coin = false;
    DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
    testkit::DropSingleton<CGameSession>();
}

// In mode 19 the heal is for the tower, so its readiness follows the tower's health. The label is
// built from the gain of the heal's item and the price in coins.
TEST_F(DlgHUDTest, TheHealNamesItsGainAndPriceAndInTowerModesWaitsForAHurtTower)
{
    SetMode(19);
    _call_func_cost_num = 5;
    _b_call_func_use_coin = true;
    const int keptItem = _call_func_use_item;
    _call_func_use_item = 3;
    NPCPrototype plain, heal;
    heal.c41 = 50;
    // The setting above, 3, picks the fourth entry of this list, whose c41 of 50 becomes the "+50"
    // of the label. The list points to locals of this test and is therefore emptied at its end.
    ground->m_itemList = {&plain, &plain, &plain, &heal};
    ground->m_matchBegun = true;
    Hero* tower = testkit::PlaceTestHero({0, 0, 0}, MakeGuid(KIND_UNIT, 7));
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // The HUD finds the tower by this guid, so the tower must be placed under it before the
    // button's state is worked out.
    hud->m_towerGuid = tower->GetGUID();
    game->SetCurUser(new GameRoomUser());
    hud->Show(true);
    const std::string price = GetMoneyTextOrAvatarName(2, 5).c_str();
    EXPECT_EQ("+50\x12img src='texture/2d/symbol/hp.png'/\x13 for " + price, Text("bgspeedstop.btnhp.text01"));

    // A hurt hero does not make the heal ready while the tower is whole.
    hero->SetU32Value(UNIT_HEALTH, 10);
    hero->SetU32Value(UNIT_MAX_HEALTH, 100);
    tower->SetU32Value(UNIT_HEALTH, 100);
    tower->SetU32Value(UNIT_MAX_HEALTH, 100);
    hud->Update(16);
    EXPECT_EQ(2, Hud("bgspeedstop.btnhp")->get_current_frame());
    // One point below the maximum is enough to count as hurt.
    tower->SetU32Value(UNIT_HEALTH, 99);
    hud->Update(16);
    EXPECT_EQ(0, Hud("bgspeedstop.btnhp")->get_current_frame());
    _call_func_use_item = keptItem;
    _call_func_cost_num = 1;
    _b_call_func_use_coin = false;
    ground->m_itemList.clear();
}

// ---- the skill bar beside the HUD ----

TEST_F(DlgHUDTest, TheSkillBarTakesItsSpacingFromTheMovieAndHidesUnderCoveringScreens)
{
    auto* bar = dynamic_cast<ButtonSwitch*>(igm->GetDlg(IGM::DLG_BUTTON_SWITCH));
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(100.0f, bar->SlotSpacing());
    EXPECT_FLOAT_EQ(1.0f, bar->SlotScale());
    EXPECT_FALSE(Clip("buttonSwitch.skill01.lock")->m_visible);
    fplayer::character* root = Clip("buttonSwitch");
    bar->Show(true);
    EXPECT_TRUE(root->m_visible);
    igm->GetDlg(IGM::DLG_IN_GAME_MENU)->Show(true);
    bar->Show(true);
    EXPECT_FALSE(root->m_visible) << "the options cover the bar";
    igm->GetDlg(IGM::DLG_IN_GAME_MENU)->Show(false);
    g_showDlgButtonSwitch = false;
    bar->Show(true);
    EXPECT_FALSE(root->m_visible) << "switched off";
    g_showDlgButtonSwitch = true;

    // A hero without items shows empty slots.
    testkit::PlaceTestHero({0, 0, 0});
    bar->RefreshSpell();
    EXPECT_FALSE(Clip("buttonSwitch.skill01.bgImg")->m_visible);
    EXPECT_FALSE(Clip("buttonSwitch.skill01.highlight")->m_visible);
    EXPECT_FALSE(isHandIndicatorVisible);
    EXPECT_TRUE(bar->IconName(0).empty());
}

// The share of the turn grows with the elapsed time, so the tail moves alike at different frame
// rates. For the first slot it is one hundredth per millisecond, compounded: 1 - 0.99^33 is
// 0.2822. Later slots take smaller shares and so lag behind, and no time gives no turn.
TEST_F(DlgHUDTest, TheSkillSlotsFollowTheFishLikeATailTheFirstFastest)
{
    const struct {
        int slot, dt;
        float share;
    } kShares[] = {{0, 33, 0.2822f}, {1, 33, 0.1522f}, {2, 33, 0.1044f}, {0, 0, 0.0f}, {2, 0, 0.0f}, {0, 1, 0.01f}};
    for (const auto& c : kShares)
        EXPECT_NEAR(c.share, ButtonSwitch::TurnShare(c.slot, c.dt), 0.0005f) << c.slot << " " << c.dt;

    using vec2 = ButtonSwitch::vec2;
    // Turns a direction back into an angle from -180 to 180. Both ends mean the same direction,
    // which is why the last check below compares the absolute value.
    const auto degrees = [](const vec2& v) { return std::atan2(v.Y, v.X) * 180.0f / 3.14159265f; };
    const auto unit = [](float deg) {
        const float r = deg * 3.14159265f / 180.0f;
        return vec2(std::cos(r), std::sin(r));
    };
    // A quarter turn at half share turns by 45 degrees.
    EXPECT_NEAR(45.0f, degrees(ButtonSwitch::TurnTowards(unit(0), unit(90), 0.5f)), 0.01f);
    // Under one degree is taken whole.
    EXPECT_NEAR(0.5f, degrees(ButtonSwitch::TurnTowards(unit(0), unit(0.5f), 0.1f)), 0.01f);
    // Across the back the short way round: 170 to -170 is 20 degrees, not 340.
    EXPECT_NEAR(180.0f, std::fabs(degrees(ButtonSwitch::TurnTowards(unit(170), unit(-170), 0.5f))), 0.01f);
}


// The skill bar's slots trail right behind the fish, where a player puts the finger to swipe; at
// an edge the fish rests against, they lie between it and the screen's middle. A swipe begun on
// an (empty, unseen) slot steers the fish under the tap scheme; one begun on a button of the HUD
// that answers touches is the button's.
TEST_F(DlgHUDTest, ASwipeBegunOnASkillSlotSteersTheFishOneOnAHudButtonDoesNot)
{
    // The slots' clips hold no skill here, so a press on them must not be captured as a button's.
    // The toggle of the HUD answers touches and keeps the press for itself.
    const struct {
        const char* clip;
        bool steers;
    } cases[] = {{"buttonSwitch.skill03.btn", true}, {"buttonSwitch.skill01.btn", true}, {"dlgHud.btnshows", false}};
    CTouchPad::Init();
    CTouchPad::Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Hero* hero = testkit::PlaceTestHero({0, 0, 0});
        ASSERT_EQ(Hero::MOVE_CLICK_TARGET_POS, hero->GetMoveCtrlSolution());
        // Touches and captures are global. Clearing them at the start of each pass keeps the press
        // of one clip from deciding the outcome of the next.
        CTouchPad::ResetForInterrupt();
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        RoradeVO::Event press;
        press.m_type = RoradeVO::EVENT_PRESS;
        press.m_target = Clip(c.clip);
        press.m_controller = 0;
        ASSERT_NE(nullptr, press.m_target);
        // Lets the menu decide, as with a real press, whether the touched clip keeps the touch.
        // This must come before the touch begins, because the hero's steering looks at that
        // decision.
        BaseMenu::ApplyCapture(press);
        // Down in the middle, then 120 pixels up, held past the tap's 99 ms.
        CTouchPad::TouchBegin(480, 320, false, 1);
        CTouchPad::Update(16);
        hero->UpdateGamePad(16);
        CTouchPad::MovePoint(0, 480, 200);
        // Two frames of 100 ms hold the finger longer than a tap lasts, so the movement is read as
        // a swipe.
        for (int frame = 0; frame < 2; ++frame) {
            CTouchPad::Update(100);
            hero->UpdateGamePad(100);
        }
        EXPECT_EQ(c.steers, hero->GetMovingStatus());
        if (c.steers) {
            EXPECT_NEAR(0.0f, hero->m_moveDir.X, 1e-4f);
            EXPECT_NEAR(-1.0f, hero->m_moveDir.Z, 1e-4f) << "up the screen is -z";
        }
        // The next pass places a hero of its own, so this one must not remain in the registries.
        testkit::DropActorRegistries();
    }
    // The last case leaves its press captured; cleared here, it cannot block the touches of a
    // later test.
    BaseMenu::ResetCaptured();
    BaseMenu::ResetReleaseCaptured();
    CTouchPad::ResetForInterrupt();
    CTouchPad::Stop();
}

} // namespace dlg_hud_test
