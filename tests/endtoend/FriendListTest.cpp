// The friend screen in the real client: the home screen's feature menu opens the friends'
// submenu, whose first entry opens the friend screen on the player's three friends (online
// first); a tap on a friend opens his card; the empty "add" entry leads to the recommended
// players, and "add" on the first of them sends the add-friend request. The name search at its foot
// sends a typed name, and "Find players" opens the portal's search page.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Common/web/LocalWebView.h"
#include "Game/app/GameThread.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace friendlist {

constexpr int kFriendButton = 6;
const char* const kList = "CGM.DlgFriendList";

std::string Path(const std::string& below)
{
    return std::string(kList) + "." + below;
}

} // namespace friendlist

TEST(EndToEnd, TheFriendScreenListsFriendsAndOpensACard)
{
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 3000;
    constexpr uint64_t kSettleFrames = 30;
    // The server's log is cut mid-run around the recommended view's asks: on each frame it has
    // read all the client sent until then.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.StartInEnglish(
        "friend_list", "social.friends = 20002:Coral:30,20003:Finn:0:offline,20004:Pearl:5:playing:oneway\n"
                       "gifts.intimacy_levels = 10,20,40,80,160,320\n"));

    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, friendTap, close, addEntry, add, invitations, mail;
    uint64_t listFrame = 0, cardFrame = 0, recommendFrame = 0;
    // The server's log lines when the add-player view was asked for and when its players came.
    size_t addAsked = 0, addShown = 0;
    int view = -1;
    bool listCaptured = false, cardCaptured = false, added = false, mailed = false;
    std::string cardUser, online;
    int hearts[3] = {-1, -1, -1};
    testkit::RgbaImage listImage, cardImage;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (mailed || !toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
        if (!menu || !submenu || !list || !card || !toHome.AtHome(now.number, kSettleFrames))
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        // The feature menu, its friends' button, the submenu's first entry.
        if (!list->IsShow() && !listFrame) {
            if (submenu->IsShow()) {
                if (!(waits && waits->IsWaiting()))
                    entry.Step(now.number, submenu->GetSlot(0).btn);
                return;
            }
            features.Step(now.number, *menu, friendlist::kFriendButton);
            return;
        }
        if (!listFrame) {
            listFrame = now.number;
            view = list->GetCurPage();
        }
        if (now.number < listFrame + kSettleFrames)
            return;
        if (!listCaptured) {
            online = testkit::OverlayFieldText(friendlist::Path("bgonlinefriend.text").c_str());
            listCaptured = now.read(listImage);
            return;
        }
        // The online friend of the second entry of the first column.
        if (!cardFrame) {
            if (card->IsShow()) {
                cardFrame = now.number;
                cardUser = card->GetUserId().c_str();
                return;
            }
            friendTap.Step(now.number,
                           testkit::OverlayClip(friendlist::Path("group.animegroup.Item01.bg02.bgItem").c_str()));
            return;
        }
        if (now.number < cardFrame + kSettleFrames)
            return;
        if (!cardCaptured) {
            for (int k = 0; k < 3; ++k)
                if (const fplayer::character* heart =
                        testkit::OverlayClip(("CGM.dlgPlayerLink.allgroup.bgclose0" + std::to_string(k + 1)).c_str()))
                    hearts[k] = heart->get_current_frame();
            cardCaptured = now.read(cardImage);
            return;
        }
        if (card->IsShow()) {
            close.Step(now.number, testkit::OverlayClip("CGM.dlgPlayerLink.allgroup.btnWindowClose"));
            return;
        }
        // The empty "add" entry, then the first recommended player's add button.
        if (list->GetCurPage() != DlgFriendList::VIEW_ADD_PLAYER) {
            if (!addEntry.pressed)
                addAsked = run.ServerLines().size();
            addEntry.Step(now.number,
                          testkit::OverlayClip(friendlist::Path("group.animegroup.Item01.bg01.bgItem").c_str()));
            return;
        }
        if (!recommendFrame) {
            const auto& rows = list->GetRecommendRows();
            if (list->GetRecommended().size() == 10 && !rows.empty() && rows[0].m_itemA.m_pClip &&
                rows[0].m_itemA.m_pClip->m_visible)
                recommendFrame = now.number;
            return;
        }
        if (now.number < recommendFrame + kSettleFrames)
            return;
        if (!addShown)
            addShown = run.ServerLines().size();
        // Then the invitations and their mail, which carries the portal's download address.
        if (added) {
            if (list->IsRecommendTab()) {
                invitations.Step(now.number, testkit::OverlayClip(friendlist::Path("modeaddplayer.btntab02").c_str()));
                return;
            }
            mailed = mail.Step(now.number, testkit::OverlayClip(friendlist::Path("modeaddplayer.btnmail").c_str()));
            return;
        }
        added = add.Step(now.number, testkit::OverlayClip(
                                         friendlist::Path("modeaddplayer.bginvitation.bgItemgroup01.Item01.btninvite")
                                             .c_str()));
    });
    run.StopWhen([&] { return mailed; }, 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(listFrame, 0u) << "the friend screen never opened (" << features.toggleTaps << " toggle taps)";
    EXPECT_EQ(DlgFriendList::VIEW_FRIENDS, view) << "three friends open the friends view";
    EXPECT_EQ("2/3", online) << "a friend who plays is online too";
    ASSERT_TRUE(listCaptured);
    ASSERT_NE(cardFrame, 0u) << "a tap on a friend opened no card";
    EXPECT_EQ("20002", cardUser) << "online friends come first";
    // Intimacy 30 reaches the second of the server's thresholds: the first heart is full.
    EXPECT_EQ(1, hearts[0]);
    EXPECT_EQ(2, hearts[1]);
    EXPECT_EQ(2, hearts[2]);
    ASSERT_TRUE(added) << "the recommended players never came; the server saw: "
                       << testkit::LineWith(run.ServerLines(), {"TC_GET_RECOMMENDED_FRIEND"});
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_ADD_FRIEND", "30001"}), "");
    ASSERT_TRUE(mailed) << "the invitations' mail button was not tapped";
    const std::string body = g_emailBody;
    EXPECT_EQ(0u, body.find("Join me in the reef! My name is ")) << body;
    const std::string link = "\nhttp://127.0.0.1/reef/download";
    EXPECT_TRUE(body.size() > link.size() && body.compare(body.size() - link.size(), link.size(), link) == 0)
        << "the mail ends with the portal's download address: " << body;
    const std::vector<std::string> lines = run.ServerLines();
    size_t asked = 0;
    for (size_t i = addAsked; i < addShown && i < lines.size(); ++i)
        asked += lines[i].find("TC_GET_RECOMMENDED_FRIEND") != std::string::npos ? 1 : 0;
    EXPECT_EQ(2u, asked) << "the recommended view asks twice";
    const std::string listMismatch = testkit::matchReference(
        listImage, testkit::ReferencePath("friend_list.png"), "friend_list", 8, 0.01);
    EXPECT_TRUE(listMismatch.empty()) << listMismatch;
    const std::string cardMismatch = testkit::matchReference(
        cardImage, testkit::ReferencePath("player_card.png"), "player_card", 8, 0.01);
    EXPECT_TRUE(cardMismatch.empty()) << cardMismatch;
}

namespace friendlist {

DlgFriendList* ShownList()
{
    auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
    return list && list->IsShow() && testkit::NoServerWait() ? list : nullptr;
}

fplayer::character* FriendsButton()
{
    return testkit::FeatureMenuButtonAtRest(size_t(kFriendButton));
}

// The road from the login to the friends submenu's first entry, then `rest`.
std::vector<testkit::RoadStop> WithRoadToFriends(std::vector<testkit::RoadStop> rest)
{
    std::vector<testkit::RoadStop> road = {
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return FriendsButton() && testkit::ClipShown(FriendsButton()); }, &FriendsButton, ""},
        {"friends menu", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(0) != nullptr; },
         [] { return testkit::ShownSubmenuButton(0); }, ""},
    };
    road.insert(road.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return road;
}

} // namespace friendlist

// On the server as it starts by default the friend screen lists the player's friends by name, with
// their count, in place of nameless cards and "0/0".
TEST(EndToEnd, TheFriendScreenListsTheDefaultServersFriends)
{
    using namespace friendlist;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string online, names;
    testkit::TapRoad road(WithRoadToFriends({
        {"friends",
         [&] {
             if (!ShownList())
                 return false;
             online = testkit::OverlayFieldText(Path("bgonlinefriend.text").c_str());
             names = ",";
             for (const char* item : {"Item01.bg02", "Item02.bg01", "Item02.bg02"})
                 names += testkit::OverlayFieldText(Path(std::string("group.animegroup.") + item + ".txtname").c_str()) +
                          ",";
             return online == "2/3";
         },
         nullptr, ""},
    }));
    std::string screens;
    run.EachFrame(1, 2400, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 30), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nonline: " << online;
    EXPECT_EQ(online, "2/3") << "two of the three friends online";
    EXPECT_EQ(names.find(",,"), std::string::npos) << names;
}

namespace friendlist {

fplayer::character* ListClip(const char* below)
{
    return ShownList() ? testkit::OverlayClip(Path(below).c_str()) : nullptr;
}

} // namespace friendlist

// The name search along the friend screen's foot, as a person uses it: a tap on the name field
// takes the keyboard and clears the hint under it, the typed name shows in the field, "Search"
// asks the lobby to add that name; then "Find players" opens the portal's player search page.
TEST(EndToEnd, TheFriendScreenSearchesATypedNameAndOpensThePlayerSearchPage)
{
    using namespace friendlist;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string hintBefore = "?", hintTyping = "?", field, portalUrl;
    testkit::TapRoad road(WithRoadToFriends({
        {"friends",
         [&] {
             if (!ShownList() || ShownList()->GetCurPage() != DlgFriendList::VIEW_FRIENDS)
                 return false;
             hintBefore = testkit::OverlayFieldText(Path("txtaddfriend").c_str());
             return true;
         },
         [] { return ListClip("btnchatIcon"); }, ""},
        {"typing",
         [&] {
             if (!CCustomControl::GetActiveControl())
                 return false;
             hintTyping = testkit::OverlayFieldText(Path("txtaddfriend").c_str());
             return true;
         },
         nullptr, "", [](uint64_t) { return testkit::TypeAndReturn("Marlin", 0); }},
        {"name typed",
         [&] {
             field = testkit::OverlayFieldText(Path("btnchatIcon.text").c_str());
             return ShownList() && field == "Marlin";
         },
         [] { return ListClip("btnsearch"); }, ""},
        {"searched",
         [&run] {
             return ShownList() && testkit::LineWith(run.ServerLines(), {"CL_ADD_FRIEND_BY_NAME", "Marlin"}) != "";
         },
         [] { return ListClip("btnAdd"); }, ""},
        {"portal",
         [&] {
             portalUrl = testkit::PortalPageLoaded();
             return !portalUrl.empty();
         },
         nullptr, ""},
    }));
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nfield: " << field << "\nserver: "
                             << testkit::LineWith(run.ServerLines(), {"FRIEND"});
    EXPECT_EQ("Type a name", hintBefore) << "the hint under the empty field";
    EXPECT_EQ("", hintTyping) << "the hint goes while the field takes the keyboard";
    EXPECT_EQ("Marlin", field);
    EXPECT_NE(std::string::npos, portalUrl.find("page=search_player&")) << portalUrl;
}

// While a name is typed into the friend screen's name field, before Return, the field shows what
// has been typed so far.
TEST(EndToEnd, TheFriendScreenNameFieldShowsTheNameWhileItIsTyped)
{
    using namespace friendlist;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string field;
    testkit::TapRoad road(WithRoadToFriends({
        {"friends", [] { return ShownList() && ShownList()->GetCurPage() == DlgFriendList::VIEW_FRIENDS; },
         [] { return ListClip("btnchatIcon"); }, ""},
        {"typing", [] { return CCustomControl::GetActiveControl() != nullptr; }, nullptr, "",
         [](uint64_t) { return testkit::TypeOnly("Mar"); }},
        {"name showing",
         [&field] {
             field = testkit::OverlayFieldText(Path("btnchatIcon.text").c_str());
             return field == "Mar" && CCustomControl::GetActiveControl() != nullptr;
         },
         nullptr, ""},
    }));
    ASSERT_EQ(run.WalkRoad(road, 2000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nfield: \"" << field << "\"";
}
