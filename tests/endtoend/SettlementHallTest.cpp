// The settlement's way to the hall, by taps: the home screen's hall button, Join on the game room
// of a mode that plays at once, the match to its time limit, then the settlement's hall button,
// which leaves the match for the hall, whose Join plays the room again.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace settlementhall_e2e {

using testkit::NoServerWait;
using testkit::ShownLobbyClip;
using testkit::ShownMatchClip;

// A mode whose settlement offers the hall.
constexpr int kSoloMode = 17;
const char* const kHallButton = "LGM.moduleaquarium.bghallbar.btnmmhall";
const char* const kJoin = "LGM.bghallgroup.bgteamgroup.bgteam.bgline01.btnJoin";
const char* const kToHall = "IGM.modulesettlement.result.bggroup.btnnextgame02";

bool AtHome()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    return home && home->IsShow() && g_bInAquariumRoom && NoServerWait() && ShownLobbyClip(kHallButton);
}

DlgHall* ShownHall()
{
    auto* hall = testkit::LobbyDlg<DlgHall>(LGM::DLG_HALL);
    return hall && hall->IsShow() ? hall : nullptr;
}

PlayGround* Ground()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

bool SettlementButtonsShown()
{
    IGM* igm = IGM::s_instance.get();
    auto* result = igm ? dynamic_cast<DlgGameResult*>(igm->GetDlg(IGM::DLG_GAME_RESULT)) : nullptr;
    return result && result->IsShow() && result->m_buttonsShown && ShownMatchClip(kToHall);
}

} // namespace settlementhall_e2e

TEST(EndToEnd, TheSettlementsHallButtonLandsInTheHall)
{
    using namespace settlementhall_e2e;
    EndToEndRun run;
    // The hall is entered twice, each time leaving the room while the next join is on its way;
    // each late leave reply is told.
    run.AllowRepeatedWarning("HandleLeaveRoomRet(), error state");
    ASSERT_TRUE(run.StartInEnglish("settlement_hall", "rooms.game_mode = " + std::to_string(kSoloMode) +
                                                          "\nrooms.difficulty = 2\nmatch.time_limit_ms = 2000\nmatch.countdown_ms = 1000\n"
                                                          "game.character_level = 12\n"));
    testkit::TapRoad road({
        {"login", [] { return testkit::OfferedQuickLogin() != nullptr; }, &testkit::OfferedQuickLogin, ""},
        {"home", &AtHome, [] { return ShownLobbyClip(kHallButton); }, ""},
        {"hall", [] { return ShownHall() && NoServerWait() && ShownHall()->RoomList(0).size() >= 1 && ShownLobbyClip(kJoin); },
         [] { return ShownLobbyClip(kJoin); }, ""},
        {"match", [] { PlayGround* ground = Ground(); return ground && ground->Playing(); }, nullptr, ""},
        {"game over", [] { PlayGround* ground = Ground(); return ground && ground->m_gameOver; }, nullptr, ""},
        {"settlement", &SettlementButtonsShown, [] { return ShownMatchClip(kToHall); }, ""},
        // The match is left and the lobby comes back on the hall, whose Join plays the room again.
        {"hall again", [] { return !IGM::s_instance && ShownHall() && NoServerWait() && ShownLobbyClip(kJoin); },
         [] { return ShownLobbyClip(kJoin); }, ""},
        {"match again", [] { PlayGround* ground = Ground(); return ground && ground->Playing(); }, nullptr, ""},
    });
    std::string screens;
    run.EachFrame(1, 5000, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    // The results stay up longer than the road takes to tap them.
    const int resultWait = _default_result_wait_time;
    _default_result_wait_time = 600000;
    const int status = run.WalkRoad(road, 5000, [&road] { return road.Done(); }, 30);
    _default_result_wait_time = resultWait;
    ASSERT_EQ(status, 0);
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nserver:\n"
                             << testing::PrintToString(lines);
    EXPECT_EQ(2, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("CL_JOIN_ROOM") != std::string::npos && line.find("room=80") != std::string::npos;
              })) << "the hall's Join, before the match and after it";
}
