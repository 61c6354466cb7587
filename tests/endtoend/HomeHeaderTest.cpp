// The home screen's header names its figures: once the player is home, each figure of the head
// bar (keys, gold, gems, pearls, the tank's fish) shows with a word before it on its row.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgBase.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using testkit::EndToEndRun;

namespace home_header {

const std::string kBar = "LGM.moduleaquarium.bghallbar.";

struct Figure {
    const char* figure;
    const char* label;
    const char* word;
};

constexpr Figure kFigures[] = {
    {"textkey", "txtlabelkey", "Keys"},
    {"bghead.textgold", "bghead.txtlabelgold", "Gold"},
    {"bghead.textreefgem", "bghead.txtlabelgem", "Gems"},
    {"bghead.textPear", "bghead.txtlabelpearl", "Pearls"},
    {"bghead.bgnumber.txtnumber", "bghead.bgnumber.txtlabelfish", "Fish"},
};

} // namespace home_header

// What is amiss with the header's figures and their words, one line each.
std::string HeaderFaults()
{
    using namespace home_header;
    std::string faults;
    for (const Figure& f : kFigures) {
        fplayer::character* figure = testkit::ShownLobbyClip(kBar + f.figure);
        fplayer::character* label = testkit::ShownLobbyClip(kBar + f.label);
        if (!figure || testkit::LobbyClipText(kBar + f.figure).empty()) {
            faults += std::string(f.figure) + ": no figure shown\n";
            continue;
        }
        if (!label || testkit::LobbyClipText(kBar + f.label) != f.word) {
            faults += std::string(f.figure) + ": not named \"" + f.word + "\"\n";
            continue;
        }
        if (DlgBase::GetChrCenterSwfX(label) >= DlgBase::GetChrCenterSwfX(figure) ||
            std::fabs(DlgBase::GetChrCenterSwfY(label) - DlgBase::GetChrCenterSwfY(figure)) > 4.0f)
            faults += std::string(f.word) + ": not before its figure on its row\n";
    }
    return faults;
}

TEST(EndToEnd, TheHomeHeaderNamesEachOfItsFigures)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string faults = "not checked";
    testkit::TapRoad road({testkit::QuickLoginStop(), {"home", &testkit::HomeAtRest, nullptr, ""}});
    run.EachFrame(1, 1200, [&](EndToEndRun::Frame&) {
        if (road.Done() && faults == "not checked")
            faults = HeaderFaults();
    });
    ASSERT_EQ(run.WalkRoad(road, 1200, [&faults] { return faults != "not checked"; }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked();
    EXPECT_EQ(faults, "");
}
