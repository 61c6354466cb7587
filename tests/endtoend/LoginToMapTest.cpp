// The real client from the lobby login to the match map over the local server: registration
// and login, the home aquarium's search and join, the fish list, the game room's search and
// join, the fish's login, the map load and the enter-map answer. The script taps the language
// and the quick login of a first start and asks the session for the game-room search, as the
// mode screen does; everything else runs on the client's own frames.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/LobbySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using testkit::BottomRows;
using testkit::TopRows;
using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::MatchState;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace {

constexpr uint64_t kServedFish = 0x480A00000005ULL;

} // namespace

TEST(EndToEnd, LoginToMap)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 1500;
    // The match's frame is taken a fixed number of frames after play began.
    constexpr uint64_t kFramesIntoPlay = 20;
    RoadSeen seen;
    testkit::RgbaImage matchFrame;
    bool captured = false, loadingPicture = false;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        if (GS_GamePlay* match = MatchState(&game); match && match->HasLoadingTexture())
            loadingPicture = true;
        if (seen.playFrame && !captured && frame.number == seen.playFrame + kFramesIntoPlay)
            captured = frame.read(matchFrame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    EXPECT_TRUE(seen.guestLogin) << "the first start did not stop at the choice of login mode";
    EXPECT_NE(seen.fishFrame, 0u) << "the aquarium never held the served fish";
    EXPECT_TRUE(seen.lobbyWorldDrawn) << "the lobby hid the aquarium's world";
    EXPECT_EQ(seen.aquariumRoom, 70u);
    EXPECT_TRUE(seen.searched);
    ASSERT_NE(seen.inMapFrame, 0u) << "the client never entered the map; the server's log:\n" << log;
    EXPECT_EQ(seen.gameRoom, 80u);
    EXPECT_EQ(seen.characterGuid, kServedFish);
    EXPECT_EQ(seen.heroGuid, kServedFish);
    EXPECT_EQ(seen.loadedMap, 1);
    EXPECT_EQ(seen.worldName, "reef") << "the kit's map table does not name map 1's world";
    EXPECT_NE(seen.playFrame, 0u) << "the match never started to play";
    EXPECT_NE(seen.heroDrawnFrame, 0u) << "the hero's create packet did not make the hero a drawn object";
    // The arena, 400 wide, is centred on the server's start at x = 70.
    EXPECT_EQ(seen.arenaMaxX, 270.0f) << "the match configuration did not reach the play ground";
    EXPECT_EQ(seen.interrupts, 0u);
    EXPECT_TRUE(loadingPicture) << "the match loaded without its loading picture";

    EXPECT_NE(LineWith(lines, {"CL_LOGIN_1"}), "");
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", "key=1", "value=1"}), "");
    EXPECT_NE(LineWith(lines, {"CL_JOIN_ROOM", "room=70"}), "");
    EXPECT_NE(LineWith(lines, {"CG_LOGIN", "key=\"local-room-key\"", "room=70"}), "");
    EXPECT_NE(LineWith(lines, {"0x0025 CHARACTER_LIST"}), "");
    // The first character list takes the account's data over: its tasks and marriage are asked for.
    EXPECT_NE(LineWith(lines, {"0x0068 GET_DAILY_QUEST", "full=1"}), "");
    EXPECT_NE(LineWith(lines, {"0x00C8 GET_MARRIAGE_INFO"}), "");
    EXPECT_NE(LineWith(lines, {"0x00D8 GET_MARRIAGE_CONFIG"}), "");
    EXPECT_NE(LineWith(lines, {"0x0056 GET_ACCOUNT_ITEMS", "user=\"10001\""}), "");
    EXPECT_NE(LineWith(lines, {"0x00C4 ENHANCE_CHARACTER_ATTR", "all=1"}), "");
    EXPECT_NE(LineWith(lines, {"0x00F6 GET_MODE_ACH_LOCK_LIST"}), "");
    EXPECT_NE(LineWith(lines, {"0x00EF QUERY_CHARACTER_STATE", "flag=1"}), "");
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM", "key=1", "value=2"}), "");
    EXPECT_NE(LineWith(lines, {"CL_JOIN_ROOM", "room=80"}), "");
    EXPECT_NE(LineWith(lines, {"CG_LOGIN", "room=80"}), "");
    EXPECT_NE(LineWith(lines, {"0x0027 CHARACTER_LOGIN", "guid=" + std::to_string(kServedFish)}), "");
    EXPECT_NE(LineWith(lines, {"0x002C LOAD_MAP_FINISH", "map=1 flag_a=0 flag_b=0"}), "");
    EXPECT_NE(LineWith(lines, {"-> 0x002D"}), "");
    EXPECT_NE(LineWith(lines, {"-> 0x0102"}), "");

    ASSERT_TRUE(captured) << "no frame " << kFramesIntoPlay << " frames into play";
    // The world's strip below the menus: which of the kit's unbound screens shows above it varies.
    const std::string mismatch = testkit::matchReference(BottomRows(matchFrame, 48),
                                                         testkit::ReferencePath("login_to_map.png"), "login_to_map", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The game's two states over the real road: the menu state with the home aquarium, a match
// walked to play, and a return to the room that leaves the match state after its wait and
// brings the menu state back with the aquarium's world. The return stays in the game room, as
// the match's own end does, so the room page seats the player again.
TEST(EndToEnd, MenuAndMatchStates)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    const std::string discovery = run.DiscoveryUrl();
    // A device with a language of the client's: no language choice covers the aquarium's world.
    run.SetDeviceLanguage("en");

    constexpr uint64_t kLastFrame = 1500;
    RoadSeen seen;
    bool firstChecked = false, menuFirst = false, aquariumFirst = false;
    uint64_t exitFrame = 0, menuAgainFrame = 0;
    int exitSubstate = -1;
    bool aquariumAgain = false, matchGone = false, musicLoaded = false;
    uint32_t mapAgain = 0;
    // The menu's frame is taken a fixed number of frames after the menu state came back.
    constexpr uint64_t kFramesIntoMenu = 10;
    testkit::RgbaImage menuFrame;
    bool menuCaptured = false;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        CStateMachine* machine = game.GetStateMachine();
        GameState* current = machine ? machine->GetCurrentState() : nullptr;
        // The first frame after the login began: the start-up's menu state is up.
        if (!firstChecked) {
            firstChecked = true;
            menuFirst = dynamic_cast<GS_Menu*>(current) != nullptr;
            aquariumFirst = Game::IsWorldLoaded("world/aquarium.wld") && Game::m_curMapId == 3;
            if (VurSoundManager* sound = VurSoundManager::s_instance.get())
                for (int i = 0; i < VurSoundManager::kCacheSize; ++i)
                    if (const VurDataHandle* data = sound->CachedData(i))
                        musicLoaded = musicLoaded || data->Name() == "sound/musictitle.wav";
        }
        if (menuAgainFrame && !menuCaptured && frame.number == menuAgainFrame + kFramesIntoMenu)
            menuCaptured = frame.read(menuFrame);
        if (seen.playFrame && !exitFrame && frame.number >= seen.playFrame + 5) {
            game.SetReturnToRoom(false);
            exitFrame = frame.number;
            if (GS_GamePlay* match = MatchState(&game))
                exitSubstate = match->GetSubstate();
        }
        if (exitFrame && !menuAgainFrame && dynamic_cast<GS_Menu*>(current)) {
            menuAgainFrame = frame.number;
            aquariumAgain = Game::IsWorldLoaded("world/aquarium.wld");
            mapAgain = uint32_t(Game::m_curMapId);
            matchGone = machine->GetTop() == 0;
        }
    });
    run.StopWhen([&] { return menuCaptured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    EXPECT_TRUE(menuFirst) << "the start-up did not make the menu state current";
    EXPECT_TRUE(aquariumFirst) << "the menu state did not load the home aquarium as map 3";
    EXPECT_TRUE(musicLoaded) << "the menu state's title music was not read from the sound pack";
    ASSERT_NE(seen.playFrame, 0u) << "the match never started to play";
    ASSERT_NE(exitFrame, 0u);
    EXPECT_EQ(exitSubstate, int(GS_GamePlay::SUB_LEAVING));
    ASSERT_NE(menuAgainFrame, 0u) << "the match state never gave way to the menu state";
    // The exit waits 1,000 ms of frame time: about 34 frames of the run's clock (33 ms, smoothed to 30).
    EXPECT_GE(menuAgainFrame - exitFrame, 34u);
    EXPECT_LE(menuAgainFrame - exitFrame, 40u);
    EXPECT_TRUE(aquariumAgain);
    EXPECT_EQ(mapAgain, 3u);
    EXPECT_TRUE(matchGone);
    ASSERT_TRUE(menuCaptured) << "no frame " << kFramesIntoMenu << " frames into the menu state";
    // Back in the menu state: the lobby's screen over the aquarium's floor again.
    const std::string mismatch = testkit::matchReference(menuFrame, testkit::ReferencePath("menu_aquarium.png"),
                                                         "menu_aquarium", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The server's scripted kick right after the map load names another device: the overlay's box
// shows the notice for another device, and once the player answers it the client has left the
// map and logs out.
TEST(EndToEnd, KickedFromTheMapByAnotherDevice)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("kick", "game.kick_after = 44\ngame.kick_code = 0x3103\n", error)) << error;
    const std::string discovery = run.DiscoveryUrl();

    RoadSeen seen;
    uint64_t kickedFrame = 0;
    bool inMapAfterKick = true;
    std::vector<std::string> notices;
    ScriptRoadToMap(run, discovery, 1500, &seen, [&](EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        CGM* cgm = CGM::s_instance.get();
        auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
        if (box && !box->GetQueue().empty()) {
            const char* elsewhere = CStringManager::GetString(26);
            notices.push_back(box->GetQueue().back().text == (elsewhere ? elsewhere : "") ? "elsewhere"
                                                                                         : box->GetQueue().back().text);
            box->BackToLastDlg(); // the player confirms
        }
        if (!kickedFrame && game.m_bLogout) {
            kickedFrame = frame.number;
            inMapAfterKick = session.m_inMap;
        }
    });
    // A while after the log-out, for a notice that should not come.
    run.StopWhen([&] { return kickedFrame != 0; }, 100);
    ASSERT_EQ(run.RunClient(1500), 0);

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(LineWith(lines, {"0x002C LOAD_MAP_FINISH"}), "");
    EXPECT_NE(LineWith(lines, {"-> 0x0005"}), "");
    ASSERT_NE(kickedFrame, 0u) << "the kick did not log the player out";
    EXPECT_FALSE(inMapAfterKick);
    EXPECT_EQ(notices, std::vector<std::string>{"elsewhere"}) << "the notice is not the one for another device";
}

// The server goes away while the player is in the home aquarium: the client sees both its
// connections drop (the lobby's and the aquarium's game service) and each loss is reported once,
// however many frames follow.
TEST(EndToEnd, TheLostServerIsReportedOncePerConnection)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 900;
    RoadSeen seen;
    uint64_t stoppedFrame = 0, lostFrame = 0;
    int serverStatus = -1;
    bool onlineBeforeStop = false;
    size_t lostReports = 0;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        if (!stoppedFrame && seen.fishFrame) {
            onlineBeforeStop = session.m_online;
            serverStatus = run.StopServer();
            stoppedFrame = frame.number;
        }
        InterruptMgr* interrupts = InterruptMgr::s_instance.get();
        if (!stoppedFrame || !interrupts)
            return;
        // Each report shows the lost-connection message; taking it down at once lets the next
        // report show again, so every report is counted.
        if (interrupts->m_lastState == 6) {
            ++lostReports;
            interrupts->m_lastState = -1;
        }
        if (!lostFrame && lostReports)
            lostFrame = frame.number;
    });
    // The frames that follow the first report are where a second one would show.
    run.StopWhen([&] { return lostFrame != 0; }, 301);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(stoppedFrame, 0u) << "the client never reached the home aquarium";
    EXPECT_TRUE(onlineBeforeStop);
    EXPECT_EQ(serverStatus, 0) << "the server did not stop cleanly on SIGTERM";
    EXPECT_NE(LineWith(run.ServerLines(), {"stopped"}), "");
    ASSERT_NE(lostFrame, 0u) << "the lost connection was never reported";
    EXPECT_LT(lostFrame - stoppedFrame, 150u) << "the lost connection was reported late";
    EXPECT_LT(lostFrame + 300, kLastFrame) << "too few frames followed to see a second report";
    EXPECT_NE(LineWith(run.ServerLines(), {"CG_LOGIN", "room=70"}), "");
    // One report per connection at most: both losses may come in one frame, where the second
    // finds the first's message still up and shows nothing more.
    EXPECT_GE(lostReports, 1u);
    EXPECT_LE(lostReports, 2u);
}

// The server's notice of an item sent (packet 152) while the player is in the home aquarium:
// the session puts its text on the overlay's top tip, and the banner plays its timeline with one
// stop in its middle (the frame drawn there is compared), then hides with its queue empty.
TEST(EndToEnd, AServerNoticeRunsTheTopTipOverTheAquarium)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The fish wears a display without a model: the tank places it at random, under the strip.
    ASSERT_TRUE(run.StartServerWithScenario(
        "notice", "game.notice_after = 37\ngame.character_display = 99\ngame.character_body = 99\n", error))
        << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 900;
    RoadSeen seen;
    seen.searched = true; // the player stays in the aquarium: no game-room search
    std::string tipText, sentText;
    uint64_t tipFrame = 0, heldFrame = 0, hiddenFrame = 0;
    int stops = 0;
    bool wasHeld = false, captured = false;
    testkit::RgbaImage banner;
    // The plays of the banner's sound (UI sound 70), told apart by their play sequence.
    std::set<uint32_t> bannerSounds;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get())
            for (int slot = 0; slot < VurSoundManager::kSlots; ++slot) {
                const VurSoundManager::SoundItem& item = sound->Item(slot);
                const VurDataHandle* data = item.dataIndex >= 0 ? sound->CachedData(item.dataIndex) : nullptr;
                if (data && data->Name() == "sound/sfxachievementunlocked.wav")
                    bannerSounds.insert(item.sequence);
            }
        CGM* cgm = CGM::s_instance.get();
        auto* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr;
        fplayer::character* clip = tip ? tip->GetDlgCharacter() : nullptr;
        if (!clip)
            return;
        if (!tipFrame && tip->GetTopTipMsgNum() > 0) {
            tipFrame = frame.number;
            tipText = tip->GetMsgs().front().text;
            // The client's texts, read while its language is loaded.
            const char* sent = CStringManager::GetString(1158);
            sentText = sent ? sent : "";
        }
        // Held: stopped away from its first frame while a tip is queued.
        const bool held = tip->GetTopTipMsgNum() > 0 && clip->get_play_state() == fplayer::character::STOP &&
                          clip->get_current_frame() != 0;
        stops += held && !wasHeld;
        if (held && !wasHeld)
            heldFrame = frame.number;
        wasHeld = held;
        // A few frames into the stop, the banner at its middle frame with the notice's text.
        if (heldFrame && !captured && frame.number == heldFrame + 5)
            captured = frame.read(banner);
        if (tipFrame && !hiddenFrame && tip->GetTopTipMsgNum() == 0 && !tip->IsShow())
            hiddenFrame = frame.number;
    });
    run.StopWhen([&] { return hiddenFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    EXPECT_NE(seen.fishFrame, 0u) << "the client never reached the home aquarium";
    EXPECT_NE(LineWith(run.ServerLines(), {"-> 0x0098"}), "") << "the server sent no notice";
    ASSERT_NE(tipFrame, 0u) << "the notice never reached the top tip";
    EXPECT_EQ(tipText, sentText);
    EXPECT_EQ(tipText, "Your gift is on its way.");
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(bannerSounds.size(), 1u) << "the banner's sound did not play exactly once";
    ASSERT_NE(hiddenFrame, 0u) << "the banner never finished";
    // 1.5 s of stop at 33 ms a frame, and the timeline around it.
    EXPECT_GE(hiddenFrame - tipFrame, 45u);
    ASSERT_TRUE(captured) << "no frame drawn during the stop";
    // The banner's strip at the top of the screen (the aquarium below it moves, and the first
    // top-up offer under the portrait shows whenever the portal's tiers come).
    const std::string mismatch = testkit::matchReference(TopRows(banner, 46), testkit::ReferencePath("top_tip_banner.png"),
                                                         "top_tip_banner", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
