// The mode choice in the real client: after login the home screen's play opens it on tab 3, where
// the balls show the account's modes with the lobby's user counts and their locks.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCreatRoom.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace modechoice_e2e {

// The lobby's slots of the room creation screen and of the submenu.
constexpr unsigned kCreatRoomDlg = 41;
constexpr unsigned kSubmenuDlg = 70;

// What one ball showed when the frame was taken.
struct BallSeen {
    bool shown = false;
    bool locked = false;
    bool badge = false;
    int badgeFrame = -1;
    std::string count;
};

BallSeen SeeBall(const _st_new_mode& ball)
{
    BallSeen seen;
    seen.shown = ball.root && ball.root->m_visible;
    seen.locked = ball.locked;
    seen.badge = ball.countBadge && ball.countBadge->m_visible;
    if (seen.badge) {
        seen.badgeFrame = ball.countBadge->get_current_frame();
        const char* text = RoradeVO::GetText(ball.countText);
        seen.count = text ? text : "";
    }
    return seen;
}

} // namespace modechoice_e2e

// Play opens the mode choice on tab 3: the three modes of the account's group 8, the one above
// the player's level locked, the two the lobby counts with their badges (70 players: the top
// bucket; 12 players: the second); the frame is compared with mode_choice.png. A tap on the
// first ball, a room mode, then shows the search tip and the lobby sees the mode's search.
TEST(EndToEnd, PlayOpensTheModeChoiceWithCountsAndLocks)
{
    using modechoice_e2e::BallSeen;
    EndToEndRun run;
    // Modes ("id/required level/players/players to start/group"): two open room modes and a team
    // mode that needs level 30; the player is level 12 (the server's account record); the lobby
    // counts the first two.
    ASSERT_TRUE(run.StartInEnglish("modes",
                                   "modes.records = 9/0/1/1/8,16/0/4/2/8,3/30/8/2/8\n"
                                   "modes.user_counts = 9:3:1:70,16:3:4:12\n"
                                   "modes.power_costs = 16:5\n"));

    constexpr uint64_t kLastFrame = 900;
    // The screen's open effect has ended this many frames after play.
    constexpr uint64_t kFramesAfterPlay = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t playFrame = 0, tapFrame = 0, tipFrame = 0;
    float tapX = 0, tapY = 0;
    bool captured = false;
    int tab = -1;
    BallSeen balls[3];
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        Game* game = Game::getInstance();
        const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
        Aquarium* tank = Aquarium::s_instance.get();
        // Play, the home screen's road into the mode choice, once the account is in.
        if (!playFrame && home && home->IsShow() && modes && me && me->m_level == 12 && tank &&
            tank->GetFishNum(false) == 1 && game->m_vecGameModes.size() == 3) {
            home->EnterGameModePage(nullptr, true, false, 3);
            playFrame = now.number;
        }
        // A tap on the first ball, a room mode: the search tip shows while the lobby searches.
        if (captured && !tapFrame) {
            EndToEndRun::ScreenPointOf(modes->GetBall(0).btnMode, tapX, tapY);
            EndToEndRun::Touch(true, tapX, tapY);
            tapFrame = now.number;
        }
        if (tapFrame && now.number == tapFrame + 2)
            EndToEndRun::Touch(false, tapX, tapY);
        if (DlgBase* tip = lgm->GetDlg(LGM::DLG_SEARCH_ROOM); tapFrame && !tipFrame && tip && tip->IsShow())
            tipFrame = now.number;
        if (!playFrame || captured || !modes || now.number < playFrame + kFramesAfterPlay)
            return;
        // The counts come from the lobby after the screen asked for them.
        if (!modes->GetBall(0).countBadge || !modes->GetBall(0).countBadge->m_visible)
            return;
        tab = modes->GetCurTab();
        for (int i = 0; i < 3; ++i)
            balls[i] = modechoice_e2e::SeeBall(modes->GetBall(i));
        captured = now.read(frame);
    });
    const std::string modeSearch = "key=2 compare=1 type=1 value=9";
    run.StopWhen(
        [&] { return tipFrame && testkit::LineWith(run.ServerLines(), {"CL_SEARCH_ROOM", modeSearch}) != ""; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(playFrame, 0u) << "the home screen never came up with the account's modes; the server's log:\n"
                             << testing::PrintToString(run.ServerLines());
    ASSERT_TRUE(captured) << "the lobby's counts never reached the balls";
    EXPECT_EQ(tab, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(balls[i].shown) << i;
    EXPECT_FALSE(balls[0].locked);
    EXPECT_FALSE(balls[1].locked);
    EXPECT_TRUE(balls[2].locked) << "the mode above the player's level";
    EXPECT_EQ(balls[0].badgeFrame, 0) << "70 players";
    EXPECT_EQ(balls[1].badgeFrame, 2) << "12 players";
    EXPECT_NE(balls[0].count, balls[1].count);
    EXPECT_FALSE(balls[2].badge) << "a mode the lobby does not count";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_GE(testkit::LinesWith(lines, "CT_QUERY_GAME_MODE_USER_COUNT user=\"10001\""), 1u);
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG code=105"}), "") << "the play button's action log";
    EXPECT_NE(tipFrame, 0u) << "no search tip after the tap on a room mode";
    EXPECT_NE(testkit::LineWith(lines, {"CL_SEARCH_ROOM", modeSearch}), "") << testing::PrintToString(lines);
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("mode_choice.png"), "mode_choice", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A mode that an unfinished achievement locks: its ball shows the lock with the achievement's
// name, the text the achievement's row names (the kit names achievement 601 by text 6010).
TEST(EndToEnd, AnAchievementLockedBallNamesTheAchievement)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("modes", "modes.records = 9/0/1/1/8,16/0/4/2/8\n"
                                            "account.mode_locks = 9:601:0\n"));
    constexpr uint64_t kLastFrame = 900;
    constexpr uint64_t kFramesAfterPlay = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t playFrame = 0;
    bool seen = false, locked = false, lockShown = false;
    std::string lockText;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login || seen)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        Game* game = Game::getInstance();
        const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
        if (!playFrame && home && home->IsShow() && modes && me && game->m_vecGameModes.size() == 2 &&
            game->m_mapModeAchievement.count(9)) {
            home->EnterGameModePage(nullptr, true, false, 3);
            playFrame = now.number;
        }
        if (!playFrame || !modes || now.number < playFrame + kFramesAfterPlay || !modes->IsShow())
            return;
        const _st_new_mode& ball = modes->GetBall(0);
        locked = ball.locked;
        lockShown = ball.lock && ball.lock->m_visible;
        const char* text = ball.lockText ? RoradeVO::GetText(ball.lockText) : nullptr;
        lockText = text ? text : "";
        seen = true;
    });
    run.StopWhen([&] { return seen; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_NE(playFrame, 0u) << "the home screen never came up with the account's modes and locks";
    ASSERT_TRUE(seen) << "the mode choice never showed";
    EXPECT_TRUE(locked);
    EXPECT_TRUE(lockShown);
    EXPECT_EQ(lockText, "Open the deep reef");
}

// Room creation as a person reaches it: the menu bar's hall button, the hall's create-room panel,
// the creation menu's third entry (the mode choice's tab 3) and a tap on mode 16 open the map
// screen over the maps the game server offered, compared with room_creation.png; a tap on the
// second map creates a room of mode 16 on that map.
TEST(EndToEnd, ARoomCreatedThroughTheMapScreenSendsTheTappedMap)
{
    using testkit::LobbyDlg;
    using testkit::NoServerWait;
    using testkit::ShownLobbyClip;
    EndToEndRun run;
    // The maps: the sea map (1) and the aquarium's (3); the screen repeats them to four slots.
    ASSERT_TRUE(run.StartInEnglish("creation", "modes.records = 16/0/4/2/8\ngame.map_list = 1,3\n"));

    constexpr uint64_t kLastFrame = 1800;
    constexpr int kCreationEntry = 2;
    const auto hall = [] { return LobbyDlg<DlgHall>(LGM::DLG_HALL); };
    const auto menu = [] { return LobbyDlg<DlgSubmenu>(modechoice_e2e::kSubmenuDlg); };
    const auto modes = [] { return LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE); };
    const auto maps = [] { return LobbyDlg<DlgCreatRoom>(modechoice_e2e::kCreatRoomDlg); };
    int slots = 0;
    bool grey = true;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home",
         [] {
             Game* game = Game::getInstance();
             return testkit::HomeAtRest() && game && game->m_vecMapInfo.size() == 4;
         },
         [] { return ShownLobbyClip("LGM.moduleaquarium.bghallbar.btnmmhall"); }, ""},
        {"hall", [&] { return hall() && hall()->IsShow() && NoServerWait(); },
         [] { return ShownLobbyClip("LGM.bghallgroup.bgaddroom.btn"); }, ""},
        {"creation menu", [&] { return menu() && menu()->IsShow() && menu()->GetMenuType() == 5; },
         [&] { return menu()->GetSlot(kCreationEntry).btn; }, ""},
        {"modes", [&] { return modes() && modes()->IsShow() && NoServerWait() && modes()->GetBall(0).btnMode; },
         [&] { return modes()->GetBall(0).btnMode; }, ""},
        {"maps",
         [&] {
             if (!maps() || !maps()->IsShow() || maps()->GetSlotCount() < 4)
                 return false;
             slots = maps()->GetSlotCount();
             grey = maps()->GetSlot(1).gray && maps()->GetSlot(1).gray->m_visible;
             return true;
         },
         [&] { return maps()->GetSlot(1).btnMode; }, "room_creation"},
    });
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) { road.Step(now); });
    const std::string creation = "key=2 compare=1 type=1 value=16 key=17 compare=1 type=1 value=0 key=3 compare=1 "
                                 "type=1 value=3 key=6 compare=1 type=0";
    run.StopWhen([&] { return road.Done() && testkit::LineWith(run.ServerLines(), {"CL_SEARCH_ROOM", creation}) != ""; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.Done()) << road.Walked() << " on " << testkit::ShownScreens() << "; the log:\n"
                             << testing::PrintToString(lines);
    EXPECT_GE(slots, 4);
    EXPECT_FALSE(grey) << "mode 16 allows the aquarium's map";
    EXPECT_NE(testkit::LineWith(lines, {"CL_SEARCH_ROOM", creation}), "") << testing::PrintToString(lines);
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
