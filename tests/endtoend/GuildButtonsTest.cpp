// The guild list's and the guild home page's buttons, tapped as a person taps them: the list's
// search without a name shows its hint, a typed name is searched and the delete button returns to
// the whole list; on a guild's home page the two help buttons open their tips, whose OK closes them,
// and the members tab lists the members, one of whom a tap opens on his player card.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace guildbuttons {

constexpr int kFriendButton = 6;
// The friends' submenu's guild-list entry.
constexpr int kGuildListEntry = 3;
constexpr int kMembersTab = 2;
// Both prefixes end in a dot, so that a clip's own path can be appended as it is: "btnsearch"
// becomes "CGM.bgGuildgroup.bgguildsearch.btnsearch".
const std::string kSearch = "CGM.bgGuildgroup.bgguildsearch.";
const std::string kInfo = "CGM.bgmyguildgroup.bgmembersgroup.";

// Gives null while a server wait is on as well as when the list is hidden, so a stop that asks for
// the list also waits for the reply. The dialog is looked up anew on each call, and no pointer is
// kept from one frame to the next.
DlgGuildList* ShownList()
{
    auto* list = testkit::OverlayDlg<DlgGuildList>(CGM::DLG_GUILD_LIST);
    return list && list->IsShow() && testkit::NoServerWait() ? list : nullptr;
}

// A page with m_bState set counts as not shown, so the same dialog in that state cannot meet a
// stop of these roads. As with the list, a pending server wait also gives null.
DlgGuildHomepage* ShownPage()
{
    auto* page = testkit::OverlayDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE);
    return page && page->IsShow() && !page->m_bState && testkit::NoServerWait() ? page : nullptr;
}

// Null until the list is ready. The clip it finds may still be hidden, so conditions that need it
// on the screen pass the result through ClipShown.
fplayer::character* ListClip(const std::string& below)
{
    return ShownList() ? testkit::OverlayClip((kSearch + below).c_str()) : nullptr;
}

fplayer::character* PageClip(const std::string& below)
{
    return ShownPage() ? testkit::OverlayClip((kInfo + below).c_str()) : nullptr;
}

// Both help buttons' tips appear in the same clip. False can also mean that the page itself is not
// ready, so a stop that waits for a closed tip must ask for ShownPage() too.
bool TipShown()
{
    return ShownPage() && testkit::ClipShown(testkit::OverlayClip((kInfo + "bgtipgroup").c_str()));
}

fplayer::character* FriendsButton()
{
    return testkit::FeatureMenuButtonAtRest(size_t(kFriendButton));
}

// The road from the login to the guild list, then `rest`.
std::vector<testkit::RoadStop> WithRoadToGuilds(std::vector<testkit::RoadStop> rest)
{
    // A stop holds its name, the condition to wait for, the clip to tap, and the name of a
    // reference picture or "" for none; a fifth member, where given, is a function called with a
    // frame count.
    std::vector<testkit::RoadStop> road = {
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return FriendsButton() && testkit::ClipShown(FriendsButton()); }, &FriendsButton, ""},
        {"friends menu",
         [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(kGuildListEntry) != nullptr; },
         [] { return testkit::ShownSubmenuButton(kGuildListEntry); }, ""},
    };
    // `rest` was taken by value, so its stops can be moved out; they must follow the login stops,
    // because the road is walked in order.
    road.insert(road.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return road;
}

} // namespace guildbuttons

TEST(EndToEnd, TheGuildListSearchesByATypedName)
{
    using namespace guildbuttons;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    // The road's lambdas hold these by reference and fill them while the client runs, since the
    // screens they are read from are gone by the time the checks are made. They must outlive the
    // road.
    std::string hint, field, firstFound, firstAgain;
    size_t found = 0;
    testkit::TapRoad road(WithRoadToGuilds({
        {"list",
         [] { return ShownList() && ShownList()->GetGuildRows().size() >= size_t(DlgGuildList::kFirstPage); },
         [] { return ListClip("btnsearch"); }, ""},
        {"hint",
         [&] {
             if (!ShownList() || !testkit::ClipShown(ListClip("bgtip")))
                 return false;
             hint = testkit::OverlayFieldText((kSearch + "bgtip.text").c_str());
             return true;
         },
         [] { return ListClip("btnchatIcon"); }, ""},
        {"typing", [] { return ShownList() && CCustomControl::GetActiveControl(); }, nullptr, "",
         [](uint64_t) { return testkit::TypeAndReturn("Coral", 0); }},
        {"name typed",
         [&] {
             // Read before the check, so that a road stuck here reports what the field last held.
             // The control must also have let go of the keyboard before search is tapped.
             field = testkit::OverlayFieldText((kSearch + "txtsearchfamily").c_str());
             return ShownList() && !CCustomControl::GetActiveControl() && field == "Coral";
         },
         [] { return ListClip("btnsearch"); }, ""},
        {"found",
         [&] {
             DlgGuildList* list = ShownList();
             // Search mode alone is not enough: the rows stay empty until there is a result to
             // read.
             if (!list || !list->IsSearchMode() || list->GetSearchRows().empty())
                 return false;
             found = list->GetSearchRows().size();
             firstFound = testkit::OverlayFieldText((kSearch + "bg.group.animgroup.bgGuildinformation01.txtname").c_str());
             // The results' group must be visible for the name just read to count, and the delete
             // button because it is tapped next. If either is still hidden, the next try reads the
             // values again.
             return testkit::ClipShown(ListClip("bg.group")) && testkit::ClipShown(ListClip("btndelete"));
         },
         [] { return ListClip("btndelete"); }, ""},
        {"whole list",
         [&] {
             DlgGuildList* list = ShownList();
             // The whole list is drawn in bg.group01 and the search results in bg.group, so each
             // name has to be read from its own group.
             if (!list || list->IsSearchMode() || !testkit::ClipShown(ListClip("bg.group01")))
                 return false;
             firstAgain =
                 testkit::OverlayFieldText((kSearch + "bg.group01.animgroup.bgGuildinformation01.txtname").c_str());
             return true;
         },
         nullptr, ""},
    }));
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    // Expected rather than asserted, so a road that stopped midway still reports every value it
    // gathered.
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens() << "\nfield: " << field;
    EXPECT_EQ("Guild name", hint) << "an empty search shows the hint and sends nothing";
    // The typed name in the server's log shows that the search went out as a request and was not
    // just a filter over rows already loaded.
    EXPECT_NE("", testkit::LineWith(run.ServerLines(), {"TC_GUILD_GET_LIST", "name=\"Coral\""}));
    EXPECT_GT(found, 0u);
    // A match at the start is position 0, as "Coral" in "Coral Knights", so the result is compared
    // with npos and not taken as true or false.
    EXPECT_NE(std::string::npos, firstFound.find("Coral")) << firstFound;
    // This name contains "Coral" too, so the text alone could not tell the whole list from the
    // results; the stop's check that search mode is off does that.
    EXPECT_EQ("Coral Knights", firstAgain) << "the delete button shows the whole list again";
}

// The first row's button leads to the home page, and the road goes on only once the page's info
// carries guild 101, so data of another guild does not pass. The tips, the members tab and the
// card follow in that order.
TEST(EndToEnd, TheGuildHomePageOpensItsTipsAndAMembersCard)
{
    using namespace guildbuttons;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string title1, info1, title2, info2, cardUser, firstMember;
    testkit::TapRoad road(WithRoadToGuilds({
        {"list",
         [] { return ShownList() && ShownList()->GetGuildRows().size() >= size_t(DlgGuildList::kFirstPage); },
         [] { return ListClip("bg.group01.animgroup.bgGuildinformation01.btnjoin"); }, ""},
        {"home page", [] { return ShownPage() && ShownPage()->GetInfo().guildId == 101; },
         [] { return PageClip("btnhelp01"); }, ""},
        {"first tip",
         [&] {
             if (!TipShown())
                 return false;
             title1 = testkit::OverlayFieldText((kInfo + "bgtipgroup.txttitle").c_str());
             info1 = testkit::OverlayFieldText((kInfo + "bgtipgroup.txtinfo").c_str());
             return true;
         },
         [] { return PageClip("bgtipgroup.btnok"); }, ""},
        {"first tip closed", [] { return ShownPage() && !TipShown(); }, [] { return PageClip("btnhelp02"); }, ""},
        {"second tip",
         [&] {
             // The stop before this one saw the tip closed. Without it, the first tip still open
             // would pass for the second.
             if (!TipShown())
                 return false;
             title2 = testkit::OverlayFieldText((kInfo + "bgtipgroup.txttitle").c_str());
             info2 = testkit::OverlayFieldText((kInfo + "bgtipgroup.txtinfo").c_str());
             return true;
         },
         [] { return PageClip("bgtipgroup.btnok"); }, ""},
        {"second tip closed", [] { return ShownPage() && !TipShown(); },
         [] { return ShownPage() ? ShownPage()->GetTabArea(kMembersTab) : nullptr; }, ""},
        {"members",
         [] {
             // The current tab can change before its rows are drawn, so the first member's clip
             // must be visible as well before it is tapped.
             return ShownPage() && ShownPage()->GetCurTab() == kMembersTab &&
                    testkit::ClipShown(
                        testkit::OverlayClip("CGM.bgmyguildgroup.bgmenbersinfo.anim.bggroup01.bgmemberinfo01"));
         },
         // The member's own touch area (the item's bounds reach the manage button kept at the corner).
         [] { return testkit::OverlayClip("CGM.bgmyguildgroup.bgmenbersinfo.anim.bggroup01.bgmemberinfo01.btn"); },
         "guild_members"},
        {"card",
         [&] {
             auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
             if (!card || !card->IsShow())
                 return false;
             cardUser = card->GetUserId().c_str();
             // If the page is not ready at this moment, firstMember stays empty and the comparison
             // with the card's user fails at the end.
             if (DlgGuildHomepage* page = ShownPage(); page && !page->GetMembers().empty())
                 firstMember = page->GetMembers().front().m_userId.c_str();
             return true;
         },
         nullptr, ""},
    }));
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    // Covers the stops that name a picture, here the members tab alone; an empty result means that
    // it matched.
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_NE("", title1);
    EXPECT_NE("", info1);
    EXPECT_NE("", title2);
    EXPECT_NE(info1, info2) << "each help button opens its own tip";
    // Keeps the next check from passing on two empty ids.
    EXPECT_NE("", cardUser);
    EXPECT_EQ(firstMember, cardUser) << "the first member listed is the one the card shows";
}
