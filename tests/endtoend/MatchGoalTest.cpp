// What the running client shows of a match's goal against the local server's scripted match: the
// target panel comes up with the match, and a tap on its rank button opens the live score table
// with the match's players; Escape (the table's back control) takes the player back to the HUD
// and the fish. The goal tip's own close button hides only the tip.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/DlgIGRank.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuLGM.h"

#include <SDL2/SDL_keycode.h>

#include <gtest/gtest.h>

#include <string>

namespace {

template <class Dlg>
Dlg* MatchDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<Dlg*>(igm->GetDlg(slot)) : nullptr;
}

struct GoalSeen {
    uint64_t panelFrame = 0; // the target panel came up with its rank button
    uint64_t barTapFrame = 0; // the menu bar had closed: its toggle was tapped
    uint64_t tapFrame = 0;
    uint64_t tableFrame = 0; // the score table opened
    std::string firstName;   // the table's first row
    size_t boardRows = 0;
    bool captured = false;
    uint64_t escapeFrame = 0; // Escape went down on the open table
    uint64_t backFrame = 0;   // the table closed with the HUD back
    bool heroSteers = false;  // the fish took the player's input again
    uint64_t lastFrame = 0;
};

} // namespace

TEST(EndToEnd, TheTargetPanelsRankButtonOpensTheScoreTable)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    GoalSeen seen;
    testkit::RgbaImage tableFrame;
    const char* const button = "IGM.bgmodetarget.rank.playerrank.btnplayerrank";
    float x = 0, y = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        auto* panel = MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET);
        auto* table = MatchDlg<DlgIGRank>(IGM::DLG_IG_RANK);
        seen.lastFrame = frame.number;
        if (!road.playFrame || !panel || !table)
            return;
        fplayer::character* rankButton = testkit::MatchClip(button);
        if (!seen.panelFrame && panel->IsShow() && rankButton && rankButton->m_visible &&
            panel->GetPlayerRankBtn() == rankButton)
            seen.panelFrame = frame.number;
        // The rank button opens the table only while the HUD's menu bar is open; the bar closes on
        // its own after a while, so a player opens it first with its toggle.
        auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
        const bool barOpen = hud && hud->IsMenuBarOpen();
        if (seen.panelFrame && !seen.barTapFrame && !seen.tapFrame && frame.number == seen.panelFrame + 30 &&
            !barOpen) {
            testkit::EndToEndRun::ScreenPointOf(testkit::MatchClip("IGM.dlgHud.btnshows"), x, y);
            testkit::EndToEndRun::Touch(true, x, y);
            seen.barTapFrame = frame.number;
        }
        if (seen.barTapFrame && frame.number == seen.barTapFrame + 2)
            testkit::EndToEndRun::Touch(false, x, y);
        const uint64_t ready = seen.barTapFrame ? seen.barTapFrame + 10 : seen.panelFrame + 30;
        if (seen.panelFrame && !seen.tapFrame && frame.number >= ready && barOpen && !seen.captured) {
            testkit::EndToEndRun::ScreenPointOf(rankButton, x, y);
            testkit::EndToEndRun::Touch(true, x, y);
            seen.tapFrame = frame.number;
        }
        if (seen.tapFrame && frame.number == seen.tapFrame + 2)
            testkit::EndToEndRun::Touch(false, x, y);
        if (seen.tapFrame && !seen.tableFrame && table->IsShow()) {
            seen.tableFrame = frame.number;
            seen.firstName = testkit::MatchFieldText(
                "IGM.modelrank.freegoldmodelrank.bggoldblue01.txtAPRaakSubPlayer");
            ObjectServer* server = ObjectServer::s_instance.get();
            PlayGround* ground = server ? server->GetPlayGround() : nullptr;
            seen.boardRows = ground ? ground->m_scoreBoard.size() : 0;
        }
        if (seen.tableFrame && frame.number == seen.tableFrame + 20)
            seen.captured = frame.read(tableFrame);
        if (seen.captured && !seen.escapeFrame) {
            testkit::EndToEndRun::Key(true, SDLK_ESCAPE);
            seen.escapeFrame = frame.number;
        }
        if (seen.escapeFrame && frame.number == seen.escapeFrame + 2)
            testkit::EndToEndRun::Key(false, SDLK_ESCAPE);
        if (seen.escapeFrame && !seen.backFrame && frame.number > seen.escapeFrame + 2 && !table->IsShow() &&
            hud && hud->IsShow()) {
            seen.backFrame = frame.number;
            const Hero* hero = ObjectMgr::FindHero();
            seen.heroSteers = hero && hero->HasControl();
        }
    });
    run.StopWhen([&] { return seen.backFrame != 0 || (seen.escapeFrame && seen.escapeFrame + 120 < seen.lastFrame); });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.panelFrame, 0u) << "the target panel never came up with its rank button";
    ASSERT_NE(seen.tapFrame, 0u) << "the HUD's menu bar never opened for the tap on the rank button";
    ASSERT_NE(seen.tableFrame, 0u) << "the tap on the rank button opened no score table";
    if (seen.boardRows > 0) {
        EXPECT_FALSE(seen.firstName.empty()) << "the score board's first player has no row";
    }
    ASSERT_TRUE(seen.captured);
    const std::string mismatch =
        testkit::matchReference(tableFrame, testkit::ReferencePath("score_table.png"), "score_table", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_NE(seen.escapeFrame, 0u);
    ASSERT_NE(seen.backFrame, 0u) << "Escape left the score table up, or closed it without the HUD";
    EXPECT_TRUE(seen.heroSteers) << "back from the table, the fish no longer takes the player's input";
}

// The goal tip that opens a match carries its own close button: a tap on it hides the tip (and
// keeps it hidden in later matches), the HUD and the fish stay as they were.
TEST(EndToEnd, TheGoalTipsCloseButtonHidesOnlyTheTip)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    struct {
        uint64_t tipFrame = 0, tapFrame = 0, goneFrame = 0, lastFrame = 0;
        bool hudShown = false, heroSteers = false;
        std::string saved;
    } seen;
    float x = 0, y = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        seen.lastFrame = frame.number;
        fplayer::character* tip = testkit::MatchClip("IGM.dlgHud.bgtarget");
        fplayer::character* close = testkit::MatchClip("IGM.dlgHud.bgtarget.btnclose");
        if (!road.playFrame || !tip || !close)
            return;
        if (!seen.tipFrame && testkit::ClipShown(tip) && testkit::ClipShown(close))
            seen.tipFrame = frame.number;
        if (seen.tipFrame && !seen.tapFrame && frame.number == seen.tipFrame + 5) {
            testkit::EndToEndRun::ScreenPointOf(close, x, y);
            testkit::EndToEndRun::Touch(true, x, y);
            seen.tapFrame = frame.number;
        }
        if (seen.tapFrame && frame.number == seen.tapFrame + 2)
            testkit::EndToEndRun::Touch(false, x, y);
        if (seen.tapFrame && !seen.goneFrame && frame.number > seen.tapFrame + 2 && !tip->m_visible) {
            seen.goneFrame = frame.number;
            auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
            seen.hudShown = hud && hud->IsShow();
            const Hero* hero = ObjectMgr::FindHero();
            seen.heroSteers = hero && hero->HasControl();
            char value[8] = {};
            if (LGM::GetLocalConfig("hide_game_target_tip", value))
                seen.saved = value;
        }
    });
    run.StopWhen([&] { return seen.goneFrame != 0 || (seen.tapFrame && seen.tapFrame + 60 < seen.lastFrame); });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.tipFrame, 0u) << "the goal tip never showed with its close button";
    ASSERT_NE(seen.goneFrame, 0u) << "the tap on the tip's close button left the tip up";
    EXPECT_TRUE(seen.hudShown) << "the tip's close button closed the HUD";
    EXPECT_TRUE(seen.heroSteers);
    EXPECT_EQ("1", seen.saved);
}
