// The home's trophy tip in the real client: beside the podium it turns, every ten seconds, from
// the count-down to the next personal contest to the next guild contest's and to the player's
// rank on the board the tank asked for. Its line is read from the movie (the count-down moves,
// so no picture is taken).
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace hometrophytip {

constexpr const char* kTipClip = "LGM.moduleaquarium.dialogue";
constexpr const char* kTipText = "LGM.moduleaquarium.dialogue.txt";

bool PodiumShown()
{
    Aquarium* tank = Aquarium::s_instance.get();
    const GameUnit* podium = tank ? tank->GetTrophyPodiumNpc3D() : nullptr;
    return podium && podium->GetModel() && podium->GetModel()->IsVisible();
}

} // namespace hometrophytip

TEST(EndToEnd, TheTrophyTipTurnsFromTheContestCountDownsToTheRank)
{
    EndToEndRun run;
    // A personal contest and a guild contest, both starting an hour after the list comes; the
    // player is third on the tip's board.
    ASSERT_TRUE(run.StartInEnglish("home_trophy_tip", "account.contests = 2\naccount.contest_kind = 0,1\n"
                                                      "lobby.leaderboard_boards = 4:1,42:1\n"
                                                      "lobby.leaderboard_scores = 4:1234:5,42:900:3\n"));
    constexpr uint64_t kLastFrame = 40000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    // Every line the tip showed, in order, each once.
    std::vector<std::string> lines;
    std::string firstCountDown;
    bool tipMoved = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        fplayer::character* tip = testkit::LobbyClip(hometrophytip::kTipClip);
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        if (!tip || !tip->m_visible || !home || !home->IsShow() || !hometrophytip::PodiumShown())
            return;
        // The tip stands beside the podium, away from the movie's corner where the kit drew it.
        tipMoved = tipMoved || GetClipMember(tip, "_x") != 0 || GetClipMember(tip, "_y") != 0;
        std::string line = testkit::LobbyFieldText(hometrophytip::kTipText);
        if (firstCountDown.empty() && !line.empty())
            firstCountDown = line;
        // A count-down is one line whatever second it shows.
        line = std::regex_replace(line, std::regex("[0-9]+:[0-9]{2}:[0-9]{2}"), "H:MM:SS");
        if (!line.empty() && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    });
    run.StopWhen([&] { return lines.size() >= 3; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_FALSE(lines.empty()) << "the trophy tip never showed; the server's log:\n"
                                << testing::PrintToString(run.ServerLines());
    EXPECT_TRUE(tipMoved);
    const std::vector<std::string> expected = {"Next contest in H:MM:SS", "Next special contest in H:MM:SS",
                                               "Your rank: 3"};
    EXPECT_EQ(expected, lines);
    // The contest starts an hour after the list came: the count-down begins at most at that hour.
    EXPECT_TRUE(std::regex_match(firstCountDown, std::regex("Next contest in (1:00:00|0:5[0-9]:[0-9]{2})")))
        << firstCountDown;
}
