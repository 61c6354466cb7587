// Before a match, over the local server: the account's modes arrive after the login; a mode that
// costs more power than the player has brings up the power offer, whose confirmation buys the
// power goods; a mode search, a room creation and a one-player level then reach the lobby with
// their exact conditions. The mode-choice and level screens are not built: the script asks the
// game for what they ask it.
#include "EndToEndRun.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "vkrn_client/LobbySession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

DlgMsgBox* OverlayBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

// The script's road: login, the modes, the power offer and its confirmation, then the three
// room requests on consecutive frames.
struct ModeRoad {
    std::string discovery;
    uint64_t loginFrame = 0;
    bool guestLogin = false;
    uint64_t modesFrame = 0;
    uint64_t offerFrame = 0;
    uint64_t pressFrame = 0;
    uint64_t requestsFrame = 0;
    size_t modeCount = 0;
    std::string offerText;
    bool offerRead = false;
    testkit::RgbaImage offer;
    float yesX = 0, yesY = 0;

    void Step(EndToEndRun::Frame& frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::getInstance();
        if (!session || !game)
            return;
        if (!loginFrame) {
            LGM* lgm = LGM::s_instance.get();
            if (!lgm || !lgm->GetMovie())
                return;
            vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", discovery.c_str(), "", "", 0, "reefdb");
            session->StartSession("", _UserId(), "", false);
            loginFrame = frame.number;
            return;
        }
        if (!guestLogin && g_bShowHasChooseLoginMode) {
            guestLogin = true;
            session->StartSession("", _UserId(), "", false);
        }
        Aquarium* aquarium = Aquarium::s_instance.get();
        if (!modesFrame) {
            if (aquarium && aquarium->GetFishNum(false) > 0 && !game->m_vecGameModes.empty()) {
                modesFrame = frame.number;
                modeCount = game->m_vecGameModes.size();
            }
            return;
        }
        DlgMsgBox* box = OverlayBox();
        if (!offerFrame) {
            // The mode-choice screen's power check on a tap of mode 16; the first asks the server
            // for the power goods, a later one finds them.
            if (!game->CheckHasEnoughPower(16, true, nullptr) && box && !box->GetQueue().empty()) {
                offerFrame = frame.number;
                offerText = box->GetQueue().back().text;
            }
            return;
        }
        if (!offerRead && frame.number == offerFrame + 20) {
            offerRead = frame.read(offer);
            if (fplayer::character* yes = box ? box->FindChildCharacter("btnYes") : nullptr)
                EndToEndRun::ScreenPointOf(yes, yesX, yesY);
            EndToEndRun::Touch(true, yesX, yesY);
            pressFrame = frame.number;
            return;
        }
        if (pressFrame && frame.number == pressFrame + 2) {
            EndToEndRun::Touch(false, yesX, yesY);
            return;
        }
        if (!pressFrame || frame.number < pressFrame + 30 || requestsFrame)
            return;
        // A search of mode 5, a room of mode 16 on map 1, the first level of chapter 1.
        if (!requestsFrame)
            requestsFrame = frame.number;
        for (const auto& [mode, create] : {std::pair{5u, false}, std::pair{16u, true}}) {
            GameInfo info;
            game->PrepareGameInfo(info, game->GetGameModeInfoInMax(mode), nullptr);
            game->SetGameInfoEx(info, false);
            game->SearchOrCreateGameRoom(nullptr, create, int(mode), 1, nullptr, 1);
        }
        if (GameLevelMgr* levels = game->GetGameLevelMgr())
            game->StartGameLevel(levels->GetGameLevel(1, 1));
    }
};

} // namespace

TEST(EndToEnd, ModeSearchCreateAndLevelStart)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../modes.scenario";
    {
        std::ofstream out(scenario);
        out << "modes.power_current = 2\nstore.power_price = 40\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 900;
    ModeRoad road;
    road.discovery = "http://127.0.0.1:" + std::to_string(run.HttpPort()) + "/lobby";
    for (uint64_t f = 1; f < kLastFrame; ++f)
        run.At(f, [&road](EndToEndRun::Frame& frame) { road.Step(frame); });
    // The level's search is the last request, sent with the others on one connection.
    run.StopWhen([&] { return road.requestsFrame && LineWith(run.ServerLines(), {"CL_SEARCH_ROOM", "key=15 "}) != ""; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(road.modesFrame, 0u) << "the account's modes never arrived; the server's log:\n" << log;
    EXPECT_EQ(road.modeCount, 3u);
    EXPECT_NE(LineWith(lines, {"SYNC_ACCOUNT_SPECIAL_CONFIG", "full=1"}), "");
    ASSERT_NE(road.offerFrame, 0u) << "the power offer was never shown";
    // The account's level (0) is one below the goods' level: 116 % of the price.
    EXPECT_EQ(road.offerText, "Pay 46 pearls for 5 power?");
    EXPECT_NE(LineWith(lines, {"GET_SPECIFIC_STORE", "store=1073"}), "");
    ASSERT_TRUE(road.offerRead);
    const std::string mismatch =
        testkit::matchReference(road.offer, testkit::ReferencePath("power_offer.png"), "power_offer", 8, 0.01);
    EXPECT_EQ(mismatch, "");
    EXPECT_NE(LineWith(lines, {"BUY_ACCOUNT_ITEM", "buyer=\"10001\" store=1073 option=0 discount=100 extra=0"}), "")
        << log;

    // Conditions in order: game rooms, the newcomer grade (the account's level 0 is within it),
    // no tutorial, players, then the mode's own.
    ASSERT_NE(road.requestsFrame, 0u);
    const std::string common = "key=1 compare=1 type=1 value=2 key=7 compare=1 type=1 value=1 key=9 compare=1 type=1 "
                               "value=2 key=5 compare=1 type=1 value=";
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "4 key=2 compare=1 type=1 value=5 search=\"\""}), "") << log;
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "4 key=2 compare=1 type=1 value=16 key=17 compare=1 type=1 "
                                                          "value=0 key=3 compare=1 type=1 value=1 key=6 compare=1 "
                                                          "type=0 text=\"Diver\""}),
              "")
        << log;
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", common + "1 key=15 compare=1 type=1 value=1 key=16 compare=1 type=1 "
                                                          "value=1 key=18 compare=1 type=1 value=2 key=2 compare=1 "
                                                          "type=1 value=12 key=3"}),
              "")
        << log;
}
