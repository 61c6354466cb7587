// The demo played as a person plays it, by taps on what the screens show (each at the centre of
// the clip's own bounds): login, the home screen's Play, the story chapter's first stage, its
// card's enter, the match to its time limit, the results and home again; Games, Team, the room's
// matching, the team match, its podium, the room and home again; and the way back from each screen
// the home screen's menu opens.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "content_kit/KitFiles.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::RoadStop;

namespace playroad_e2e {

using testkit::ClipShown;
using testkit::HomeAtRest;
using testkit::NoServerWait;
using testkit::ShownGamesButton;
using testkit::ShownLobbyClip;
using testkit::ShownMatchClip;
using testkit::ShownSubmenuButton;

DlgAquarium* Home()
{
    return testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
}

fplayer::character* PlayButton()
{
    DlgAquarium* home = Home();
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->GetButtons().empty())
        return nullptr;
    fplayer::character* play = menu->GetButtons()[0].btn;
    return ClipShown(play) ? play : nullptr;
}

PlayGround* Ground()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

bool PodiumShown()
{
    IGM* igm = IGM::s_instance.get();
    DlgBase* podium = igm ? igm->GetDlg(IGM::DLG_GAME_PODIUM) : nullptr;
    return podium && podium->IsShow();
}

const char* const kRoomBack = "LGM.waitgame.btnback";
// The lobby's slot of the settings screen.
constexpr unsigned kSettingsSlot = 23;

bool RoomShown()
{
    auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
    return waiting && waiting->IsShow() && NoServerWait();
}

const char* const kModesBack = "LGM.modelchoosemode01.btnback";

bool ModesShown()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    return modes && modes->IsShow() && NoServerWait();
}

std::string AllLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Where a road stalled: the stops it reached, the screens shown last and what the server saw.
std::string Stalled(const testkit::TapRoad& road, const std::string& screens, const std::vector<std::string>& server)
{
    return road.Walked() + "\nshown: " + screens + "\nserver:\n" + AllLines(server);
}

// Sets the run up to walk the road over its first FRAMES frames, keeping the screens shown in
// SCREENS for the failure message; the run stops MARGIN frames after the road's last stop.
void WalkRoadEachFrame(EndToEndRun& run, testkit::TapRoad& road, int frames, std::string& screens, uint64_t margin)
{
    run.PaceFrames(1, frames);
    run.EachFrame(1, frames, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.EachFrame(1, frames, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    run.StopWhen([&road] { return road.Done(); }, margin);
}

// The match's coin, a little to the right of where the hero comes in (the local server's first
// further pickup).
constexpr uint64_t kCoin = 0x180A00000020ULL;
// It lies on the sea floor, where the fish swim here, and may be eaten a moment after it came.
const std::string kCoinScenario = "match.pickups = " + std::to_string(kit::kKitCoinEntry) +
                                  ":10:8:0\ngame.map_y = -2\nmatch.ground_y = -2\nmatch.npc_immortal_ms = 500\n";
// The roads' matches: the coin, and the room's records that tie the player to his fish, as a game
// server's do, so that the results and the podium name him and show his fish.
const std::string kRoadScenario = kCoinScenario + "match.member_records = 1\n";

bool CoinTaken()
{
    auto* coin = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(kCoin));
    return !coin || coin->IsInFakeDeath();
}

// What a person does in the match: holds the right arrow until the fish has swum into the coin,
// then the up arrow a moment; the keys pass the window's key path.
std::function<bool(uint64_t)> SteerToTheCoin()
{
    return [taken = uint64_t(0)](uint64_t since) mutable {
        constexpr uint64_t kGiveUp = 240, kUpFrames = 15;
        if (since == 0) {
            EndToEndRun::Key(true, SDLK_RIGHT);
            return false;
        }
        if (!taken && (CoinTaken() || since >= kGiveUp)) {
            taken = since;
            EndToEndRun::Key(false, SDLK_RIGHT);
            EndToEndRun::Key(true, SDLK_UP);
        }
        if (taken && since >= taken + kUpFrames) {
            EndToEndRun::Key(false, SDLK_UP);
            return true;
        }
        return false;
    };
}

// The match keeps a body of the player's fish for its results.
bool OwnFishKept()
{
    PlayGround* ground = Ground();
    Game* game = Game::getInstance();
    const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    return ground && me && ground->GetFishModel(me->m_userId) != nullptr;
}

bool Playing()
{
    PlayGround* ground = Ground();
    return ground && ground->Playing();
}

// The server heard the hero eat the coin.
void ExpectCoinTaken(const std::vector<std::string>& server)
{
    EXPECT_NE(testkit::LineWith(server, {"CLIENT_HIT", "eaten=" + std::to_string(kCoin)}), "")
        << "the fish never took the coin";
    EXPECT_NE(testkit::LineWith(server, {"0x0947 UNIT_MOVE", "moving=1"}), "") << "the keys never moved the fish";
}

} // namespace playroad_e2e

TEST(EndToEnd, PlayLeadsThroughAStoryLevelToItsResultsAndHome)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    constexpr int kLastFrame = 6000;
    // The server's replies and the match's moves reach the game on the frame they are due, so the
    // road's stops and pictures come alike however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    // At level 12 the results lead back to the mode choice, as the level's tip needs.
    ASSERT_TRUE(run.StartInEnglish("play_road", "match.time_limit_ms = 8000\nmatch.countdown_ms = 1000\n"
                                                "game.character_level = 12\n" + kRoadScenario));
    const std::string stage = "LGM.modelchoosemode01.bgsinglemode.group.bg01.bgphase01.btn";
    // What the results showed: the player's name, and whether his fish was there to draw.
    std::string resultName;
    bool resultFish = false;
    testkit::RoadStop results(
        "results",
        [&] {
            if (!ShownMatchClip("IGM.moduleSinglesettle.btnnext"))
                return false;
            resultName = testkit::MatchFieldText("IGM.moduleSinglesettle.bgplayer02.txtname");
            resultFish = OwnFishKept();
            return true;
        },
        [] { return ShownMatchClip("IGM.moduleSinglesettle.btnnext"); }, "road_story_results");
    // The panel alone: the level behind it is not yet drawn alike from run to run.
    results.crop = {44, 22, 392, 274};
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &PlayButton, ""},
        {"story tab",
         [&] {
             auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
             return modes && modes->IsShow() && NoServerWait() && ShownLobbyClip(stage);
         },
         [&] { return ShownLobbyClip(stage); }, "road_story_tab"},
        {"level card",
         [] {
             auto* card = testkit::LobbyDlg<DlgGameLevel>(LGM::DLG_GAME_LEVEL);
             return card && card->IsShow() && NoServerWait();
         },
         [] { return ShownLobbyClip("LGM.modelcheckpoint.btnenter"); }, "road_level_card"},
        {"match", &Playing, nullptr, "road_story_match", SteerToTheCoin()},
        {"game over", [] { PlayGround* ground = Ground(); return ground && ground->m_gameOver; }, nullptr, ""},
        results,
        // Back in the lobby on the mode choice, with the tip a lost level brings.
        {"tip", [] { return testkit::ShownMessageButton() != nullptr; }, &testkit::ShownMessageButton, ""},
        {"modes again", [] { return ModesShown() && ShownLobbyClip(kModesBack); },
         [] { return ShownLobbyClip(kModesBack); }, ""},
        {"home again", &HomeAtRest, nullptr, ""},
    });
    // The client's count-down and the server's time limit run on the run's clock.
    std::string screens;
    WalkRoadEachFrame(run, road, kLastFrame, screens, 60);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    ExpectCoinTaken(run.ServerLines());
    EXPECT_EQ(resultName, "Diver") << "the results named no player";
    EXPECT_TRUE(resultFish) << "the results had no fish of the player to show";
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}

namespace playroad_e2e {

fplayer::character* ModeBall(int slot)
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes || !modes->IsShow())
        return nullptr;
    fplayer::character* ball = modes->GetBall(slot).btnMode;
    return ClipShown(ball) ? ball : nullptr;
}

// Whether the room's seat of the player shows a fish: the seat is taken and the room holds a body
// for the fish it names.
bool OwnSeatShowsAFish()
{
    auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
    Game* game = Game::getInstance();
    const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    for (int i = 0; waiting && me && view && waiting->GetSeat(i); ++i) {
        const PlayerSeat* seat = waiting->GetSeat(i);
        if (seat->m_seatState == PlayerSeat::SEAT_OCCUPIED && seat->m_userId == me->m_userId)
            return seat->m_fishGuid != 0 && view->GetViewModel(seat->m_fishGuid) != nullptr;
    }
    return false;
}

// Whether the shown clip at `path` is in sight: no shown clip its parent draws after it covers its
// centre.
bool InSight(const char* path)
{
    fplayer::character* clip = testkit::LobbyClip(path);
    auto* parent = clip ? dynamic_cast<fplayer::sprite_instance*>(clip->get_parent()) : nullptr;
    if (!testkit::ClipShown(clip) || !parent)
        return false;
    fplayer::rect box;
    clip->get_bound(&box);
    const float x = (box.m_x_min + box.m_x_max) / 2, y = (box.m_y_min + box.m_y_max) / 2;
    fplayer::display_list& list = parent->get_display_list();
    bool above = false;
    for (int i = 0; i < list.size(); ++i) {
        fplayer::character* sibling = list.get_character(i);
        if (sibling == clip) {
            above = true;
            continue;
        }
        fplayer::rect r;
        sibling->get_bound(&r);
        if (above && sibling->m_visible && sibling->m_clip_depth == 0 && r.point_test(x, y))
            return false;
    }
    return true;
}

// The settlement once it has counted the match's earnings up and shows its buttons.
bool SettlementCounted()
{
    IGM* igm = IGM::s_instance.get();
    auto* settlement = igm ? dynamic_cast<DlgGameResult*>(igm->GetDlg(IGM::DLG_GAME_RESULT)) : nullptr;
    return settlement && settlement->IsShow() && settlement->m_buttonsShown;
}

// From the login through the Games submenu and the Team tab to the team room's Ready, then `rest`.
std::vector<testkit::RoadStop> ThroughTheTeamRoom(std::vector<testkit::RoadStop> rest)
{
    std::vector<testkit::RoadStop> stops = {
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &ShownGamesButton, ""},
        {"games", [] { return NoServerWait() && ShownSubmenuButton(4) != nullptr; },
         [] { return ShownSubmenuButton(4); }, ""},
        {"team tab", [] { return NoServerWait() && ModeBall(0) != nullptr; }, [] { return ModeBall(0); }, ""},
        {"room", [] { return RoomShown() && ShownLobbyClip("LGM.waitgame.btnready01"); },
         [] { return ShownLobbyClip("LGM.waitgame.btnready01"); }, ""},
    };
    stops.insert(stops.end(), rest.begin(), rest.end());
    return stops;
}

} // namespace playroad_e2e

TEST(EndToEnd, GamesTeamLeadsThroughMatchingToATeamMatchAndHome)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    // The match pays three pearls, which the settlement shows beside the gold.
    ASSERT_TRUE(run.StartInEnglish("team_road", "match.time_limit_ms = 8000\nmatch.countdown_ms = 1000\n"
                                                "game.character_level = 12\nmatch.item_count = 3\n" + kRoadScenario));
    // Whether the player's seat showed a fish in the room, before the match and after it; whether
    // the account pages' step indicator (no step here) showed in the room after it.
    bool fishBefore = false, fishAfter = false, stepShown = true, podiumFish = false;
    // Whether the team tab's rank button, which its tabs show, was in sight.
    bool rankInSight = false;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &ShownGamesButton, ""},
        {"games", [] { return NoServerWait() && ShownSubmenuButton(4) != nullptr; },
         [] { return ShownSubmenuButton(4); },
         "road_games"},
        {"team tab",
         [&rankInSight] {
             rankInSight = InSight("LGM.modelchoosemode01.btnrank");
             return NoServerWait() && ModeBall(0) != nullptr;
         },
         [] { return ModeBall(0); }, "road_team_tab"},
        {"room",
         [&fishBefore] {
             auto* waiting = testkit::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
             if (!waiting || !waiting->IsShow() || !NoServerWait() || !ShownLobbyClip("LGM.waitgame.btnready01"))
                 return false;
             fishBefore = OwnSeatShowsAFish();
             return true;
         },
         [] { return ShownLobbyClip("LGM.waitgame.btnready01"); }, "road_team_room"},
        // No frame here: the team match's opening banner stays up for a time on the clock, so how many
        // frames still show it depends on the machine's speed.
        {"match", &Playing, nullptr, "", SteerToTheCoin()},
        {"game over", [] { PlayGround* ground = Ground(); return ground && ground->m_gameOver; }, nullptr, ""},
        // The team's podium, which offers to share its picture: the box's other button declines.
        {"podium", [] { return PodiumShown() && testkit::ShownMessageButton() != nullptr; },
         &testkit::ShownMessageButton, ""},
        {"podium's next",
         [&podiumFish] {
             podiumFish = OwnFishKept();
             return PodiumShown() && ShownMatchClip("IGM.dlgpodium.btnnextgame01");
         },
         [] { return ShownMatchClip("IGM.dlgpodium.btnnextgame01"); }, "road_team_podium"},
        // The settlement with what the server says the match earned; its count-down leads to the
        // room, whose back leads home.
        {"settlement", &SettlementCounted, nullptr, "road_team_settlement"},
        {"room again",
         [&] {
             if (!RoomShown() || !ShownLobbyClip(kRoomBack))
                 return false;
             fishAfter = OwnSeatShowsAFish();
             stepShown = ShownLobbyClip("LGM.animStep") != nullptr;
             return true;
         },
         [] { return ShownLobbyClip(kRoomBack); }, ""},
        {"home again", &HomeAtRest, nullptr, ""},
    });
    // The client's count-down and the results' wait run on the run's clock, a frame's time at a time.
    std::string screens;
    WalkRoadEachFrame(run, road, 9000, screens, 60);
    const int status = run.RunClient(9000);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    ExpectCoinTaken(run.ServerLines());
    EXPECT_TRUE(fishBefore) << "the player's seat showed no fish before the match";
    EXPECT_TRUE(fishAfter) << "the player's seat showed no fish back from the match";
    EXPECT_FALSE(stepShown) << "the step indicator showed in the room";
    EXPECT_TRUE(podiumFish) << "the podium had no fish of the player to show";
    EXPECT_TRUE(rankInSight) << "the team tab's rank button lay under another panel";
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}

// A matched team match whose map the server marks to send the player home: after the settlement
// the client goes back to the aquarium, and the team room is not shown again.
TEST(EndToEnd, AMatchMarkedToSendThePlayerHomeEndsAtHomeNotInTheRoom)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("home_road", "match.time_limit_ms = 8000\nmatch.countdown_ms = 1000\n"
                                                "game.character_level = 12\ngame.map_home_after_match = 1\n" +
                                                    kRoadScenario));
    bool roomAfter = false, settled = false;
    testkit::TapRoad road(ThroughTheTeamRoom({
        {"match", &Playing, nullptr, "", SteerToTheCoin()},
        {"game over", [] { PlayGround* ground = Ground(); return ground && ground->m_gameOver; }, nullptr, ""},
        {"podium", [] { return PodiumShown() && testkit::ShownMessageButton() != nullptr; },
         &testkit::ShownMessageButton, ""},
        {"podium's next", [] { return PodiumShown() && ShownMatchClip("IGM.dlgpodium.btnnextgame01"); },
         [] { return ShownMatchClip("IGM.dlgpodium.btnnextgame01"); }, ""},
        {"settlement",
         [&settled] {
             settled = SettlementCounted();
             return settled;
         },
         nullptr, ""},
        {"home again",
         [&roomAfter] {
             roomAfter = roomAfter || RoomShown();
             return HomeAtRest();
         },
         nullptr, ""},
    }));
    std::string screens;
    WalkRoadEachFrame(run, road, 9000, screens, 60);
    const int resultWait = _default_result_wait_time;
    _default_result_wait_time = 12000;
    const int status = run.RunClient(9000);
    _default_result_wait_time = resultWait;
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    EXPECT_TRUE(settled);
    EXPECT_FALSE(roomAfter) << "the team room showed again after the match";
}

// A team match left without a touch or a key: the client signs the player out of it and goes home,
// and the team room it came from stays closed, under home and after it.
TEST(EndToEnd, AnIdleSignOutFromATeamMatchLeadsHomeWithoutTheRoom)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("idle_road", "match.time_limit_ms = 4000\nmatch.countdown_ms = 1000\n"
                                                "game.character_level = 12\n"));
    testkit::TapRoad road(ThroughTheTeamRoom({
        // The player's minute without input, shortened: the count-down is the state a minute leaves.
        {"match", &Playing, nullptr, "",
         [](uint64_t) {
             Game::getInstance()->m_touchIdleCountDown = 200;
             return true;
         }},
        {"signed out", [] { return testkit::ShownMessageButton() != nullptr && HomeAtRest(); },
         &testkit::ShownMessageButton,
         ""},
        {"home", [] { return HomeAtRest() && testkit::ShownMessageButton() == nullptr; }, nullptr, "road_idle_home"},
    }));
    std::string screens;
    bool roomAfterMatch = false;
    std::string roomScreens;
    WalkRoadEachFrame(run, road, 3000, screens, 900);
    run.EachFrame(1, 3000, [&](EndToEndRun::Frame&) {
        if (road.Reached()[6] && (RoomShown() || ShownLobbyClip(kRoomBack)) && !roomAfterMatch) {
            roomAfterMatch = true;
            roomScreens = testkit::ShownScreens();
        }
    });
    ASSERT_EQ(run.RunClient(3000), 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    EXPECT_FALSE(roomAfterMatch) << "the team room showed after the sign-out: " << roomScreens << AllLines(run.ServerLines());
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}

// A story level left without a touch or a key: the sign-out leads home and the level is no longer
// the one played, so a later match takes no story goal or rule from it.
TEST(EndToEnd, AnIdleSignOutFromAStoryLevelForgetsTheLevel)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("idle_story", "match.time_limit_ms = 60000\nmatch.countdown_ms = 1000\n"));
    const std::string stage = "LGM.modelchoosemode01.bgsinglemode.group.bg01.bgphase01.btn";
    bool storyInMatch = false;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &PlayButton, ""},
        {"story tab", [&] { return ModesShown() && NoServerWait() && ShownLobbyClip(stage); },
         [&] { return ShownLobbyClip(stage); }, ""},
        {"level card",
         [] {
             auto* card = testkit::LobbyDlg<DlgGameLevel>(LGM::DLG_GAME_LEVEL);
             return card && card->IsShow() && NoServerWait();
         },
         [] { return ShownLobbyClip("LGM.modelcheckpoint.btnenter"); }, ""},
        // The player's minute without input, shortened: the count-down is the state a minute leaves.
        {"match", &Playing, nullptr, "",
         [&](uint64_t) {
             storyInMatch = IsStoryMode();
             Game::getInstance()->m_touchIdleCountDown = 200;
             return true;
         }},
        {"signed out", [] { return testkit::ShownMessageButton() != nullptr && HomeAtRest(); },
         &testkit::ShownMessageButton,
         ""},
        {"home", [] { return HomeAtRest() && testkit::ShownMessageButton() == nullptr; }, nullptr, ""},
    });
    std::string screens;
    WalkRoadEachFrame(run, road, 3000, screens, 900);
    ASSERT_EQ(run.RunClient(3000), 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    EXPECT_TRUE(storyInMatch) << "the level was not the one played";
    EXPECT_FALSE(IsStoryMode()) << "the signed-out level is still the one played";
}

namespace playroad_e2e {

fplayer::character* MenuButton(size_t index)
{
    DlgAquarium* home = Home();
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->GetButtons().size() <= index)
        return nullptr;
    fplayer::character* button = menu->GetButtons()[index].btn;
    return ClipShown(button) ? button : nullptr;
}

// A screen the home screen's menu opens, and the way back its screen offers.
struct WayBack {
    const char* name;
    size_t menuButton;
    unsigned slot;
    const char* back;
};

const WayBack kWaysBack[] = {
    {"mode choice", 0, LGM::DLG_NEW_GAME_MODE, "LGM.modelchoosemode01.btnback"},
    {"tasks", 4, DlgAquarium::kTaskSlot, "LGM.modeltask.btnWindowClose"},
    {"shop", 2, 35, "LGM.moduleshop.btnback"},
    {"bag", 7, 35, "LGM.moduleshop.btnback"},
};

bool ScreenShown(unsigned slot)
{
    DlgBase* screen = testkit::LobbyDlg<DlgBase>(slot);
    return screen && screen->IsShow();
}

} // namespace playroad_e2e

// Every screen the home screen's menu opens on the road has its way back, and it leads home: the
// road stalls at the first screen whose back does not.
TEST(EndToEnd, EachScreenOfTheRoadLeadsBackHome)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("ways_back", "game.character_level = 12\n"));
    std::vector<RoadStop> stops = {testkit::QuickLoginStop()};
    for (const WayBack& w : kWaysBack) {
        const auto homeAgain = [] {
            for (const WayBack& other : kWaysBack)
                if (ScreenShown(other.slot))
                    return false;
            return HomeAtRest();
        };
        stops.push_back({std::string("home before ") + w.name, homeAgain, [&w] { return MenuButton(w.menuButton); }, ""});
        stops.push_back({w.name, [&w] { return ScreenShown(w.slot) && NoServerWait() && ShownLobbyClip(w.back); },
                         [&w] { return ShownLobbyClip(w.back); }, ""});
    }
    stops.push_back({"home at last", &HomeAtRest, nullptr, ""});
    testkit::TapRoad road(std::move(stops));
    std::string screens;
    WalkRoadEachFrame(run, road, 1500, screens, 0);
    ASSERT_EQ(run.RunClient(1500), 0);
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, run.ServerLines());
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}

namespace playroad_e2e {

// The message box's text while it shows one, else empty.
std::string ShownMessage()
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    return box && box->IsShow() && !box->GetQueue().empty() ? box->GetQueue().front().text : "";
}

bool LoginShown()
{
    auto* login = testkit::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN);
    return login && login->IsShow();
}

} // namespace playroad_e2e

// The local server goes away mid-match: the loss is told, and once confirmed the client goes to the
// login screen, every text it shows filled; with the server back, confirming the unreachable lobby
// logs the kept account in again and leads home.
TEST(EndToEnd, ALostServerMidMatchLeadsToTheLoginAndTheServerBackLetsTheUserIn)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    // The stopped server's region service is asked again until it is back, each failure told.
    run.AllowRepeatedWarning("client.Request error, url[");
    ASSERT_TRUE(run.StartInEnglish("lost_road", "match.countdown_ms = 1000\n"));
    const std::string httpPort = std::to_string(run.HttpPort());
    const std::string stage = "LGM.modelchoosemode01.bgsinglemode.group.bg01.bgphase01.btn";
    std::vector<std::string> messages;
    bool stopped = false, restarted = false, loginWhileDown = false;
    std::string restartError;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, &PlayButton, ""},
        {"story tab", [&] { return ModesShown() && ShownLobbyClip(stage); }, [&] { return ShownLobbyClip(stage); }, ""},
        {"level card",
         [] {
             auto* card = testkit::LobbyDlg<DlgGameLevel>(LGM::DLG_GAME_LEVEL);
             return card && card->IsShow() && NoServerWait();
         },
         [] { return ShownLobbyClip("LGM.modelcheckpoint.btnenter"); }, ""},
        {"match", [] { PlayGround* ground = Ground(); return ground && ground->Playing(); }, nullptr, ""},
        {"lost", [&] { return stopped && testkit::ShownMessageButton() != nullptr; }, &testkit::ShownMessageButton,
         ""},
        // The client's own request on the lost session was refused too.
        {"refused", [&] { return ShownMessage() == "The server did not take the request."; },
         &testkit::ShownMessageButton,
         ""},
        // On the login screen, the lobby it tries is not there yet.
        {"unreachable", [&] { return LoginShown() && ShownMessage() == "The lobby cannot be reached."; },
         &testkit::ShownMessageButton, ""},
        {"home again", &HomeAtRest, nullptr, ""},
    });
    run.PaceFrames(1, 3000);
    run.EachFrame(1, 3000, [&](EndToEndRun::Frame& now) { road.Step(now); });
    std::string screens;
    run.EachFrame(1, 3000, [&](EndToEndRun::Frame&) {
        screens = testkit::ShownScreens();
        const std::string message = ShownMessage();
        if (!message.empty() && (messages.empty() || messages.back() != message))
            messages.push_back(message);
        // The server goes once the match plays; it is back once the loss has been confirmed.
        if (!stopped && road.Reached()[4]) {
            run.StopServer();
            stopped = true;
        }
        if (stopped && !restarted && road.Reached()[5] && LoginShown()) {
            loginWhileDown = true;
            restarted = run.StartServer(restartError, {"--http-port", httpPort});
        }
    });
    run.StopWhen([&] { return road.Done(); });
    ASSERT_EQ(run.RunClient(3000), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nmessages: "
                             << testing::PrintToString(messages) << "\nrestart: " << restartError;
    for (const std::string& message : messages)
        EXPECT_EQ(message.rfind("Text ", 0), std::string::npos) << "a missing text: " << message;
    EXPECT_EQ(messages.front(), "The connection to the server was lost.");
    EXPECT_TRUE(loginWhileDown) << "the login screen came only with the server back";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_LOGIN_0", "user=\"10001\""}), "")
        << "the server back saw no login";
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}

namespace playroad_e2e {

DlgChestShop* Shop()
{
    auto* shop = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    return shop && shop->IsShow() ? shop : nullptr;
}

// The shop's face with its first tab's goods listed and taking touches.
bool ShopFaceReady()
{
    DlgChestShop* shop = Shop();
    return shop && NoServerWait() && shop->m_isShopFace && !shop->InputBlocked() && !shop->m_goodsCache[1].empty() &&
           ShownLobbyClip(testkit::ShopCell(0));
}

fplayer::character* ShownConfirmation()
{
    auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
    fplayer::character* yes =
        box && box->IsShow() && !box->GetQueue().empty() ? box->FindChildCharacter("btnYes") : nullptr;
    return ClipShown(yes) ? yes : nullptr;
}

bool Bought()
{
    DlgChestShop* shop = Shop();
    return shop && shop->m_purchaseSuccess && shop->m_purchaseSuccess->IsShow() &&
           shop->m_buyState == DlgChestShop::kBuyIdle && !shop->m_itemRequestPending &&
           ShownLobbyClip("LGM.moduleshop.bgshow.btnCancel");
}

// The bag's first listed cells that show a shop price or no name; empty when none does.
std::string BagCellFaults()
{
    DlgChestShop* shop = Shop();
    std::string faults;
    for (int i = 0; shop && i < 4 && shop->BagEntry(i); ++i) {
        std::string cell = testkit::ShopCell(i);
        cell.resize(cell.size() - std::string(".btnshop").size());
        if (testkit::LobbyFieldText((cell + ".txtname").c_str()).empty())
            faults += "cell " + std::to_string(i) + " has no name; ";
        for (const char* text : {".txtprice", ".txtcostprice"})
            if (ShownLobbyClip(cell + text) && !testkit::LobbyFieldText((cell + text).c_str()).empty())
                faults += "cell " + std::to_string(i) + " shows " + text + "; ";
        for (const char* mark : {".bgmoney01", ".bgmoney02"})
            if (ShownLobbyClip(cell + mark))
                faults += "cell " + std::to_string(i) + " shows " + mark + "; ";
    }
    return faults;
}

bool BagListed()
{
    DlgChestShop* shop = Shop();
    return shop && NoServerWait() && !shop->m_isShopFace && !shop->InputBlocked() && shop->BagEntry(0) &&
           ShownLobbyClip(kWaysBack[2].back);
}

DlgSetting* Settings()
{
    auto* settings = testkit::LobbyDlg<DlgSetting>(kSettingsSlot);
    return settings && settings->IsShow() ? settings : nullptr;
}

const char* const kMusicKnob = "LGM.moduleoption.bgoption01.animationgamesetsound02.btngameset";
// A point just past the right end of the music knob's track (the slider's channel mark, hidden,
// stands there).
const char* const kMusicTrackEnd = "LGM.moduleoption.bgoption01.animationgamesetsound02.bgvoice";
const char* const kSettingsBack = "LGM.moduleoption.btnback";
const char* const kMenuBack = "LGM.modulemore.btnback";

float MusicVolume()
{
    VurSoundManager* sound = VurSoundManager::s_instance.get();
    return sound ? sound->GetGroupVolume(1) : -1;
}

// The music knob held, dragged along its track past its end (to the screen's back button, which
// lies beyond it) and let go.
std::function<bool(uint64_t)> DragTheMusicUp()
{
    return [](uint64_t since) {
        float x = 0, y = 0, endX = 0, endY = 0;
        EndToEndRun::ScreenPointOf(testkit::LobbyClip(kMusicKnob), x, y);
        EndToEndRun::ScreenPointOf(testkit::LobbyClip(kMusicTrackEnd), endX, endY);
        if (since == 0)
            EndToEndRun::Touch(true, x, y);
        else if (since == 2)
            EndToEndRun::TouchMoved(endX, y);
        else if (since == 4)
            EndToEndRun::Touch(false, endX, y);
        return since >= 4;
    };
}

// The tank's fish whose bodies are hidden or out of the scene, by id; empty when every fish shows.
std::string TankFishNotDrawn()
{
    Aquarium* tank = Aquarium::s_instance.get();
    std::string missing;
    for (int i = 0; tank && i < tank->GetFishNum(false); ++i) {
        const uint64_t id = tank->GetFishByIndex(i, false);
        const Unit* fish = ObjectMgr::FindUnit(id);
        const Model* body = fish ? fish->GetModel() : nullptr;
        if (!body || !body->GetParentNode() || !body->IsVisible())
            missing += std::to_string(id) + " ";
    }
    return missing;
}

// The saved client settings hold the music at its full volume.
bool MusicSavedFull(const std::string& userDir)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(userDir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("sound_bgm") != std::string::npos && text.find("100.0") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace playroad_e2e

// From the home screen a person buys in the shop and looks at the bag, turns the music up in the
// settings, and quits: the purchase, the saved volume and the logout reach where they belong.
TEST(EndToEnd, FromHomeAPersonBuysLooksInTheBagTurnsTheMusicUpAndQuits)
{
    using namespace playroad_e2e;
    EndToEndRun run;
    // The shop's first tab sells a crown for 40 gold.
    ASSERT_TRUE(run.StartInEnglish("errand_road", "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"));
    // Which fish the tank no longer drew once home after the purchase; what the bag's cells
    // showed that a bag should not.
    std::string notDrawn = "(home not reached)", bagFaults = "(bag not reached)";
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &HomeAtRest, [] { return MenuButton(kWaysBack[2].menuButton); }, ""},
        {"shop", &ShopFaceReady, [] { return ShownLobbyClip(testkit::ShopCell(0)); }, "road_shop"},
        {"goods", [] { return Shop() && NoServerWait() && ShownLobbyClip("LGM.moduleshop.modelshow.btn01"); },
         [] { return ShownLobbyClip("LGM.moduleshop.modelshow.btn01"); }, ""},
        // One price: the shop asks at once whether to buy at it.
        {"confirmation", [] { return ShownConfirmation() != nullptr; }, &ShownConfirmation, "road_shop_buy"},
        {"bought", &Bought, [] { return ShownLobbyClip("LGM.moduleshop.bgshow.btnCancel"); }, "road_shop_bought"},
        {"shop again",
         [] {
             DlgChestShop* shop = Shop();
             return shop && NoServerWait() && !shop->m_purchaseSuccess->IsShow() && !shop->InputBlocked() &&
                    ShownLobbyClip("LGM.moduleshop.btnshopchest");
         },
         [] { return ShownLobbyClip("LGM.moduleshop.btnshopchest"); }, ""},
        {"bag",
         [&bagFaults] {
             if (!BagListed())
                 return false;
             bagFaults = BagCellFaults();
             return true;
         },
         [] { return ShownLobbyClip(kWaysBack[2].back); }, "road_bag"},
        {"home for the settings",
         [&notDrawn] {
             if (Shop() || !HomeAtRest())
                 return false;
             notDrawn = TankFishNotDrawn();
             return true;
         },
         [] { return ShownLobbyClip("LGM.moduleaquarium.bg_main.btnset"); }, ""},
        {"settings menu", [] { return NoServerWait() && ShownSubmenuButton(0) != nullptr; },
         [] { return ShownSubmenuButton(0); }, ""},
        {"settings", [] { return Settings() && ShownLobbyClip(kMusicKnob); }, nullptr, "", DragTheMusicUp()},
        {"music up", [] { return Settings() && MusicVolume() > 99.99f; },
         [] { return ShownLobbyClip(kSettingsBack); }, "road_settings_music"},
        // The settings lead back to their menu, whose back leads home.
        {"settings menu again",
         [] { return !Settings() && NoServerWait() && ShownSubmenuButton(0) && ShownLobbyClip(kMenuBack); },
         [] { return ShownLobbyClip(kMenuBack); }, ""},
        {"home at last", [] { return !Settings() && !ShownSubmenuButton(0) && HomeAtRest(); }, nullptr, ""},
    });
    std::string screens;
    // The road's end closes the client as the window's close does.
    WalkRoadEachFrame(run, road, 3000, screens, 0);
    ASSERT_EQ(run.RunClient(3000), 0);
    // The quit's logout and the game connection's close reach the server's log a little after the client ends.
    run.ServerLinesOnceOneHolds({"CL_LOGOUT"});
    const std::vector<std::string> server = run.ServerLinesOnceOneHolds({"game", "closed: by the client"});
    ASSERT_TRUE(road.Done()) << Stalled(road, screens, server);
    EXPECT_EQ(testkit::LinesWith(server, "BUY_ACCOUNT_ITEM"), 1u) << "one purchase, by the confirmation";
    EXPECT_EQ(notDrawn, "") << "the tank's fish no longer drawn after the purchase";
    EXPECT_EQ(bagFaults, "") << "the bag lists what the player owns, named and without prices";

    EXPECT_NE(testkit::LineWith(server, {"BUY_ACCOUNT_ITEM", "store=1201"}), "") << "not the crown tapped";
    EXPECT_TRUE(MusicSavedFull(run.UserDir())) << "the music's volume was not saved";
    EXPECT_NE(testkit::LineWith(server, {"CL_LOGOUT"}), "") << "quitting did not log out";
    EXPECT_NE(testkit::LineWith(server, {"game", "closed: by the client"}), "");
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}
