// The developer console in a match: the game server's configuration turns it on, the player opens
// the chat, types "/effect" with an effect file and a node of the hero's model, and sends. The line
// does not go out as chat; the effect plays on that node of the hero, in sight once the chat closes.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "eng/scene/ISceneNode.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace consoleeffect {

constexpr uint64_t kSettleFrames = 30;
const char* const kEffect = "effect/spell/spark.beff";
// The part of the lag line that reads "NetLag:" with its shadow, from the line's place (the left
// end of its text's baseline).
constexpr int kLagLabelLeft = -2, kLagLabelTop = -18;
constexpr int kLagLabelWidth = 104, kLagLabelHeight = 26;

// The live effect made from `file` whose parent is `node`; -1 when there is none.
int EffectOn(const EffectManager& effects, const char* file, eng::scene::ISceneNode* node)
{
    for (int slot = 0; slot < k_maxEffectInstances; ++slot)
        for (int serial = 1; serial <= 0xFFFF; ++serial) {
            const int handle = (slot << 16) | serial;
            if (!effects.IsAlive(handle))
                continue;
            const char* name = effects.GetEffectName(handle);
            if (name && std::string(name).find(file) != std::string::npos && effects.GetParentNode(handle) == node)
                return handle;
        }
    return -1;
}

fplayer::character* ShownChatButton()
{
    fplayer::character* button = testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon");
    return testkit::ClipShown(button) ? button : nullptr;
}

bool HudBarOpen()
{
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    return hud && hud->IsMenuBarOpen();
}

struct Road {
    testkit::ClipTap bar, chatButton, inputLine, send, close;
    uint64_t barOpenFrame = 0, chatTapFrame = 0, closedFrame = 0;
    uint64_t playFrame = 0, panelFrame = 0, typedFrame = 0, sentFrame = 0;
    std::string line;
    eng::scene::ISceneNode* node = nullptr;
};

// The player opens the chat in a match, types `road.line`, sends it and closes the chat again;
// true once the chat has been closed a while.
bool SendChatLine(Road& road, uint64_t frame)
{
    auto* panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
    auto* bar = testkit::OverlayDlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
    // In a match the chat button shows while the HUD's bar is open: the player opens the bar
    // first, and taps again what a moving bar took.
    if (!road.panelFrame) {
        if (panel && panel->IsShow()) {
            road.panelFrame = frame;
            return false;
        }
        if (!HudBarOpen()) {
            road.barOpenFrame = 0;
            if (road.bar.Step(frame, testkit::ShownMatchClip("IGM.dlgHud.btnshows")))
                road.bar = testkit::ClipTap();
            return false;
        }
        if (!road.barOpenFrame)
            road.barOpenFrame = frame;
        if (frame < road.barOpenFrame + 10)
            return false;
        if (road.chatButton.Step(frame, ShownChatButton()) && !road.chatTapFrame)
            road.chatTapFrame = frame;
        if (road.chatTapFrame && frame > road.chatTapFrame + 20) {
            road.chatButton = testkit::ClipTap();
            road.chatTapFrame = 0;
        }
        return false;
    }
    if (frame < road.panelFrame + kSettleFrames)
        return false;
    if (!road.typedFrame) {
        if (road.inputLine.Step(frame, testkit::OverlayClip("CGM.DlgChatControl.bginputlist.btninput")) &&
            bar && bar->IsEditInputActive() && testkit::TypeAndReturn(road.line.c_str(), 0))
            road.typedFrame = frame;
        return false;
    }
    if (frame < road.typedFrame + kSettleFrames)
        return false;
    if (!road.sentFrame) {
        if (road.send.Step(frame, testkit::OverlayClip("CGM.DlgChatControl.bginputlist.btnSend")))
            road.sentFrame = frame;
        return false;
    }
    // The player closes the chat to watch the hero.
    if (!road.closedFrame) {
        if (frame >= road.sentFrame + kSettleFrames &&
            road.close.Step(frame, testkit::OverlayClip("CGM.DlgChatControl.btnClose")) && panel &&
            !panel->IsShow())
            road.closedFrame = frame;
        return false;
    }
    return frame >= road.closedFrame + kSettleFrames;
}

// A run whose local server lets the match take console commands; `name` names its scenario file.
bool StartWithConsole(testkit::EndToEndRun& run, const char* name, std::string& error)
{
    if (!run.Ok()) {
        error = "the content kit could not write its data directory";
        return false;
    }
    const std::string scenario = run.DataDir() + "/../" + name + ".scenario";
    {
        std::ofstream out(scenario);
        out << "match.console = 1\n";
    }
    return run.StartServer(error, {"--scenario", scenario});
}

} // namespace consoleeffect

TEST(EndToEnd, TheConsoleEffectCommandPlaysOnTheHeroInsteadOfGoingOutAsChat)
{
    using namespace consoleeffect;
    testkit::EndToEndRun run;
    std::string error;
    ASSERT_TRUE(StartWithConsole(run, "console", error)) << error;

    constexpr uint64_t kLastFrame = 5000;
    testkit::RoadSeen seen;
    Road road;
    int handle = -1;
    testkit::RgbaImage shot;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &seen,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (!shot.pixels.empty())
            return;
        if (!road.playFrame) {
            if (testkit::MatchHasBegun())
                road.playFrame = frame.number;
            return;
        }
        if (frame.number < road.playFrame + kSettleFrames)
            return;
        if (!road.node) {
            Hero* hero = ObjectMgr::FindHero();
            Model* model = hero ? hero->GetModel() : nullptr;
            eng::scene::ISceneNode* root = model ? model->GetRootNode() : nullptr;
            if (!root || root->getChildren().empty())
                return;
            road.node = root->getChildren().front();
            road.line = std::string("/effect ") + kEffect + " " + road.node->getName();
        }
        if (!SendChatLine(road, frame.number))
            return;
        if (EffectManager* effects = EffectManager::s_instance.get())
            handle = EffectOn(*effects, kEffect, road.node);
        frame.read(shot);
    });
    run.StopWhen([&] { return !shot.pixels.empty(); });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> server = run.ServerLines();
    ASSERT_NE(road.playFrame, 0u) << "the match never played";
    ASSERT_NE(road.panelFrame, 0u) << "the chat panel never opened";
    ASSERT_NE(road.typedFrame, 0u) << "the input line never took the keyboard";
    ASSERT_NE(road.sentFrame, 0u) << "send was never tapped";
    ASSERT_NE(road.closedFrame, 0u) << "the chat panel never closed";
    EXPECT_EQ(testkit::LineWith(server, {"CL_CHAT"}), "") << "the command went out as chat";
    ASSERT_GE(handle, 0) << "no " << kEffect << " on the hero's node " << road.line;
    ASSERT_FALSE(shot.pixels.empty());
    const std::string mismatch = testkit::matchReference(shot, testkit::ReferencePath("console_effect_on_hero.png"),
                                                         "console_effect_on_hero", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The "/lag" command shows the connection's round trip over the match: "NetLag:" and the
// milliseconds the platform client last measured, in green at the top of the screen.
TEST(EndToEnd, TheConsoleLagCommandShowsTheRoundTripOverTheMatch)
{
    using namespace consoleeffect;
    testkit::EndToEndRun run;
    std::string error;
    ASSERT_TRUE(StartWithConsole(run, "console_lag", error)) << error;

    constexpr uint64_t kLastFrame = 5000;
    testkit::RoadSeen seen;
    Road road;
    road.line = "/lag";
    testkit::RgbaImage shot;
    int lineX = 0, lineY = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &seen,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (!shot.pixels.empty())
            return;
        if (!road.playFrame) {
            if (testkit::MatchHasBegun())
                road.playFrame = frame.number;
            return;
        }
        if (frame.number < road.playFrame + kSettleFrames || !SendChatLine(road, frame.number))
            return;
        lineX = int(240 * scaling_X);
        lineY = int(30 * scaling_Y);
        frame.read(shot);
    });
    run.StopWhen([&] { return !shot.pixels.empty(); });
    const bool lagShown = Game::s_enable_net_lag;
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    if (Game::s_enable_net_lag)
        Game::EnableLag();
    ASSERT_NE(road.sentFrame, 0u) << "send was never tapped";
    ASSERT_NE(road.closedFrame, 0u) << "the chat panel never closed";
    EXPECT_FALSE(lagShown) << "the overlay was on before the command";
    EXPECT_EQ(testkit::LineWith(run.ServerLines(), {"CL_CHAT"}), "") << "the command went out as chat";
    ASSERT_FALSE(shot.pixels.empty());
    // The label only: the milliseconds after it are the loopback's and vary from run to run.
    const std::string mismatch =
        testkit::matchReference(testkit::cropImage(shot, lineX + kLagLabelLeft, lineY + kLagLabelTop, kLagLabelWidth, kLagLabelHeight),
                                testkit::ReferencePath("console_lag_label.png"), "console_lag_label", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
