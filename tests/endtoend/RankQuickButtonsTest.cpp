// The honour screen's quick buttons in the real client, on the local server as it starts: the
// player ranks fourteenth of board 4's forty. The board opens at its top; "my rank" scrolls the
// list towards the player's own row (as far as the ranks loaded reach) and "top" back to the first.
#include "EndToEndRun.h"
#include "RankRows.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Game.h"
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
namespace test_RankQuickButtons {

using testkit::EndToEndRun;

CRankDetail* HonourPage()
{
    auto* honour = testkit::LobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR);
    return honour && honour->IsShow() ? honour->GetDetail() : nullptr;
}

// A text without its markup (tags between the movie's marks 0x12 and 0x13: the own rank is red).
std::string PlainText(const char* text)
{
    std::string plain;
    bool inTag = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '\x12')
            inTag = true;
        else if (*c == '\x13')
            inTag = false;
        else if (!inTag)
            plain += *c;
    }
    return plain;
}

// The ranks the page's shown lines read, in line order ("4 5 6 ..."), once its list settled.
std::string ShownRanks()
{
    CRankDetail* page = HonourPage();
    if (!page || !page->GetCurBook() || !testkit::NoServerWait())
        return "";
    std::string ranks;
    for (const CRankDetail::st_detail_item* line : page->GetCurLines()) {
        const char* text = line && testkit::ClipShown(line->root) ? RoradeVO::GetText(line->rank) : nullptr;
        if (text && *text)
            ranks += (ranks.empty() ? "" : " ") + PlainText(text);
    }
    return ranks;
}

int FirstItem()
{
    CRankDetail* page = HonourPage();
    return page && page->GetCurBook() ? page->GetCurBook()->m_firstItemIdx : -2;
}

// The board's lines are filled and the list rests.
bool BoardFilled()
{
    CRankDetail* page = HonourPage();
    return page && page->GetBoardId() == 4 && !ShownRanks().empty() &&
           page->GetCurBook()->m_moveState == BookImpl::MOVE_IDLE;
}

bool HasRank(const std::string& ranks, const std::string& rank)
{
    return (" " + ranks + " ").find(" " + rank + " ") != std::string::npos;
}

} // namespace test_RankQuickButtons
} // namespace

TEST(EndToEnd, TheHonourQuickButtonsScrollToTheOwnRankAndBackToTheTop)
{
    using namespace test_RankQuickButtons;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("rank_quick", "game.character_level = 30\n"));
    constexpr uint64_t kLastFrame = 3000;
    std::string opened, towards, atOwn, atTop;
    const auto honourButton = [](const char* name) {
        return [name] { return testkit::ShownLobbyClip(std::string("LGM.gerenpaihang.") + name); };
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.btnrank01"); }, ""},
        {"rankings",
         [] {
             auto* page = testkit::LobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE);
             // The cards take taps once the lobby's answers filled them.
             return page && page->IsShow() && testkit::NoServerWait() &&
                    !testkit::LobbyClipText("LGM.paihangbang.Ranking01.animgroup.item01.paihangrwt01.txt").empty();
         },
         [] { return testkit::ShownLobbyClip("LGM.paihangbang.Ranking01.btn"); }, ""},
        {"board 4 at its top",
         [&] {
             if (!BoardFilled() || FirstItem() > 0)
                 return false;
             opened = ShownRanks();
             return true;
         },
         honourButton("btnbenzhou03"), ""},
        // The list holds the ranks loaded so far: the first jump stops at their end, and the page
        // the move asked for lets the next one reach the player's row.
        {"towards the own rank",
         [&] {
             if (!BoardFilled() || FirstItem() <= 0 || testkit::LastLoadedRank(4) < 14)
                 return false;
             towards = ShownRanks();
             return true;
         },
         honourButton("btnbenzhou03"), ""},
        {"own rank",
         [&] {
             if (!BoardFilled() || !HasRank(ShownRanks(), "14"))
                 return false;
             atOwn = ShownRanks();
             return true;
         },
         honourButton("btnbenzhou02"), ""},
        {"top again",
         [&] {
             if (!BoardFilled() || FirstItem() > 0)
                 return false;
             atTop = ShownRanks();
             return true;
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "; shown " << testkit::ShownScreens() << ", first item "
                             << FirstItem() << ", ranks " << ShownRanks();
    // The first three ranks show medals, no number.
    EXPECT_TRUE(HasRank(opened, "4")) << opened;
    EXPECT_FALSE(HasRank(opened, "11")) << opened;
    EXPECT_TRUE(HasRank(towards, "11")) << towards;
    EXPECT_FALSE(HasRank(atOwn, "4")) << atOwn;
    EXPECT_TRUE(HasRank(atTop, "4")) << atTop;
    EXPECT_FALSE(HasRank(atTop, "11")) << atTop;
}
