// The home tank's decorations in the real client: the trophy podium carries the trophy of the
// player's honour level, which the server's user record brings, and a tap on the podium opens
// the trophy screen over the home screen; a tap on the ring bottle opens the friend list, which
// forgets the home screen once a match has freed it. The tank asks for its owner's leaderboard
// score when it is built.
#include "EndToEndRun.h"
#include "HomeDecorationSteps.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "eng/core/vector2d.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

using testkit::EndToEndRun;

TEST(EndToEnd, ThePodiumCarriesTheHonourTrophyAndATapOpensTheTrophyScreen)
{
    EndToEndRun run;
    // Fish without bodies (they roam at random); the player holds honour level 1 of three.
    ASSERT_TRUE(run.StartInEnglish("home_trophy",
                                   "game.character_display = 99\ngame.character_body = 99\n"
                                   "lobby.honours = 10001:7:1\nhonour.levels = 5101:0,5102:100,5103:200\n"
                                   "honour.groups = 0,2\n"));
    constexpr uint64_t kLastFrame = 6000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    using Clock = std::chrono::steady_clock;
    Clock::time_point trophyCame{};
    bool captured = false, trophyScreen = false;
    homedecorations::TankTap tap;
    int trophyKind = 0;
    bool trophyOnTop = false;
    const DlgBase* trophyFrom = nullptr;
    const DlgBase* homeDlg = nullptr;
    testkit::RgbaImage frame;
    eng::core::vector2d<float> podiumAt;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        const GameUnit* podium = tank ? tank->GetTrophyPodiumNpc3D() : nullptr;
        const GameUnit* trophy = tank ? tank->GetTrophyNpc3D() : nullptr;
        if (trophyCame == Clock::time_point{} && home && home->IsShow() && homedecorations::Shown(podium) && homedecorations::Shown(trophy) &&
            testkit::HomeTopUpOfferShown())
            trophyCame = Clock::now();
        // The podium's sparkle is over after a second; the picture is taken on a frame showing it.
        if (!captured && trophyCame != Clock::time_point{} && Clock::now() - trophyCame > std::chrono::seconds(2) &&
            home->IsShow() && homedecorations::Shown(podium) && homedecorations::Shown(trophy)) {
            float x = 0, y = 0;
            trophyKind = homedecorations::KindOf(trophy);
            trophyOnTop = trophy->GetModel()->GetAbsolutePosition().Y > podium->GetPosition().Y + 1;
            homeDlg = home;
            captured = homedecorations::ScreenPointOf(podium, 1.5f, podiumAt, x, y) && now.read(frame);
            return;
        }
        if (!captured)
            return;
        DlgBase* trophies = lgm->GetDlg(homedecorations::kTrophyScreenSlot);
        const bool mayPress = tap.Step(now.number);
        if (!trophyScreen && trophies && trophies->IsShow()) {
            trophyScreen = true;
            trophyFrom = trophies->GetLastDlg();
        }
        // The trophy's cup, clear of the home screen's bottom bar.
        eng::core::vector2d<float> at;
        float x = 0, y = 0;
        if (!trophyScreen && mayPress && home->IsShow() && homedecorations::ScreenPointOf(podium, 2.6f, at, x, y))
            tap.Press(now.number, x, y);
    });
    run.StopWhen([&] { return trophyScreen; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(captured) << "the podium never carried a trophy on the home screen; the server's log:\n"
                          << testing::PrintToString(run.ServerLines());
    EXPECT_EQ(5102, trophyKind) << "honour level 1's trophy";
    EXPECT_TRUE(trophyOnTop) << "the trophy stands on the podium's top";
    // The podium with its silver trophy on the tank's floor, above the home screen's bottom bar.
    const int cx = int(podiumAt.X), cy = int(podiumAt.Y);
    const testkit::RgbaImage podiumCrop = testkit::cropImage(frame, cx - 30, cy - 40, 60, 52);
    const std::string mismatch =
        testkit::matchReference(podiumCrop, testkit::ReferencePath("home_trophy.png"), "home_trophy", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_GT(tap.taps, 0);
    EXPECT_TRUE(trophyScreen) << "a tap on the podium did not open the trophy screen";
    EXPECT_EQ(homeDlg, trophyFrom);
}

TEST(EndToEnd, ATapOnTheOwnRingBottleOpensTheFriendListOnItsSecondTab)
{
    EndToEndRun run;
    // Fish without bodies, so nothing but the decorations can be touched.
    ASSERT_TRUE(run.StartInEnglish("home_bottle", "game.character_display = 99\ngame.character_body = 99\n"));
    constexpr uint64_t kLastFrame = 6000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    homedecorations::TankTap tap;
    bool bottleShown = false, friendsShown = false;
    int tapsBeforeFriends = 0, friendsTab = -1;
    const DlgBase* friendsFrom = nullptr;
    const DlgBase* homeDlg = nullptr;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        const bool mayPress = tap.Step(now.number);
        CGM* overlay = CGM::s_instance.get();
        auto* friends = overlay ? dynamic_cast<DlgFriendList*>(overlay->GetDlg(CGM::DLG_FRIEND_LIST)) : nullptr;
        if (!friendsShown && friends && friends->IsShow()) {
            friendsShown = true;
            tapsBeforeFriends = tap.taps;
            friendsTab = friends->GetCurPage();
            friendsFrom = friends->GetLastDlg();
        }
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        const GameUnit* bottle = tank ? tank->GetRingBottleNpc3D() : nullptr;
        if (friendsShown || !home || !home->IsShow() || !homedecorations::Shown(bottle) ||
            !testkit::HomeTopUpOfferShown())
            return;
        bottleShown = true;
        homeDlg = home;
        // The bottle's glass, halfway up.
        eng::core::vector2d<float> at;
        float x = 0, y = 0;
        if (mayPress && homedecorations::ScreenPointOf(bottle, 2.0f, at, x, y))
            tap.Press(now.number, x, y);
    });
    run.StopWhen([&] { return friendsShown; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(bottleShown) << "the home screen never showed the ring bottle; the server's log:\n"
                             << testing::PrintToString(run.ServerLines());
    ASSERT_TRUE(friendsShown) << "a tap on the bottle did not open the friend list (" << tap.taps << " taps)";
    EXPECT_GT(tapsBeforeFriends, 0) << "the friend list showed before any tap";
    EXPECT_EQ(1, friendsTab);
    // The tank, built from the own fish list, asked for the player's score on its leaderboard.
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_GET_USER_LB_SCORE board=42 users=1 user=\"10001\""}), "");
    EXPECT_EQ(homeDlg, friendsFrom);
}

// The friend list the bottle opened stays open while the player's search takes the game into a
// match, which frees the lobby's screens, the home screen among them: the overlay's friend list,
// which lives on, no longer leads back to that screen, and the player's back there is harmless.
TEST(EndToEnd, TheBottlesFriendListLeadsNowhereOnceTheMatchFreedTheHomeScreen)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_bottle_match", "game.character_display = 99\ngame.character_body = 99\n"));
    constexpr uint64_t kLastFrame = 6000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    homedecorations::TankTap tap;
    bool friendsShown = false, searched = false, lobbyGone = false;
    const DlgBase* friendsFrom = nullptr;
    const DlgBase* homeDlg = nullptr;
    const DlgBase* friendsFromInMatch = nullptr;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        CGM* overlay = CGM::s_instance.get();
        auto* friends = overlay ? dynamic_cast<DlgFriendList*>(overlay->GetDlg(CGM::DLG_FRIEND_LIST)) : nullptr;
        LGM* lgm = LGM::s_instance.get();
        CGameSession* session = CGameSession::s_instance.get();
        if (searched) {
            if (!lgm && !lobbyGone && friends && session && session->m_inMap) {
                lobbyGone = true;
                friendsFromInMatch = friends->GetLastDlg();
                friends->BackToLastDlg(); // the player's back on the list
            }
            return;
        }
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        const bool mayPress = tap.Step(now.number);
        if (!friendsShown && friends && friends->IsShow()) {
            friendsShown = true;
            friendsFrom = friends->GetLastDlg();
        }
        if (friendsShown && session) {
            // The game-mode screen's search: rooms of the game kind.
            RoomSearchAttributes search;
            search.m_attrs.resize(1);
            search.m_attrs[0].m_key = 1;
            search.m_attrs[0].m_value.m_int = 2;
            search.m_attrs[0].m_comparison = 1;
            searched = session->SearchRoom(search, 0, 30, 0) != 0;
            return;
        }
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        const GameUnit* bottle = tank ? tank->GetRingBottleNpc3D() : nullptr;
        if (friendsShown || !home || !home->IsShow() || !homedecorations::Shown(bottle) ||
            !testkit::HomeTopUpOfferShown())
            return;
        homeDlg = home;
        eng::core::vector2d<float> at;
        float x = 0, y = 0;
        if (mayPress && homedecorations::ScreenPointOf(bottle, 2.0f, at, x, y))
            tap.Press(now.number, x, y);
    });
    run.StopWhen([&] { return lobbyGone; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(friendsShown) << "a tap on the bottle did not open the friend list (" << tap.taps << " taps)";
    ASSERT_NE(nullptr, homeDlg);
    EXPECT_EQ(homeDlg, friendsFrom);
    ASSERT_TRUE(searched);
    ASSERT_TRUE(lobbyGone) << "the search did not take the game into a match; the server's log:\n"
                           << testing::PrintToString(run.ServerLines());
    EXPECT_EQ(nullptr, friendsFromInMatch) << "the friend list still led back to the freed home screen";
}
