// The crawl of every screen a tap reaches from the home screen: each shown button tapped once, what
// it did written to crawl-<part>-<share>.txt in the test's output directory, a button without an effect a
// failure unless a table below names it, each screen's way back checked.
#include "EndToEndRun.h"
#include "QuietNetwork.h"
#include "ScreenCrawler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
namespace test_ScreenCrawl {

using testkit::EndToEndRun;
using testkit::ScreenCrawler;

// Buttons that do nothing on purpose, by a part of their path, with the rule that makes them inert.
const std::map<std::string, std::string> kInert = {
    {"btnscroll", "a list's touch area: it scrolls by drags, a tap selects nothing"},
    {"btnScroll", "a list's touch area: it scrolls by drags, a tap selects nothing"},
    {"btnBar", "a scroll bar's thumb: it moves by drags"},
    {"LGM.bghallgroup.btnrefresh",
     "hall: a room search runs at most once in ten seconds (the search timer the hall's own search started)"},
    {"LGM.bghallgroup.btntab01", "hall: the tab already shown; its search waits for the same search timer"},
    {"LGM.modelchoosemode01.btnhall", "mode choice: the hall button is registered with no action of its own"},
    {"LGM.moduleaquarium.bgmenugroup.btntian",
     "home: the fold-out's stage request is dropped unless its window rests on a stage frame (ignored while it moves)"},
    {"LGM.moduleshop.bgshopgroup.bgshopitem",
     "shop: a cell past the tab's goods is empty (a tap finds no goods at its index and stops)"},
    {"LGM.moduleshop.bgtabseven.btnshoptab01", "shop: the tab already shown"},
    {"LGM.moduleshop.bgtabfive.btnshoptab01", "shop: the tab already shown"},
    {"LGM.moduleshop.modelshow.btnviewmodel", "shop: the preview's touch area: it turns the fish by drags"},
    {"CGM.DlgFriendList.btnFriend0",
     "friends list: the two tab headers are pictures; no click names them (the lists switch by their tab buttons)"},
    {"LGM.moduleshop.modelshow.btnclear",
     "shop: clear undoes a try-on and restores the opening panels: with nothing tried on they already show"},
    {"LGM.bisaicaidan.match0",
     "contests: the enter button is drawn disabled and a tap on it is consumed while no contest of its panel's "
     "kind runs (the kit's contests are of neither kind)"},
    {"LGM.gerenpaihang.btnrank",
     "rankings: the tab button steps to the view's next board; a view of one board draws it disabled and has no "
     "other board"},
    {"CGM.moduleconsume.bgtabgroup01.bgtab01.btn",
     "rewards centre: the sign-in tab already shown; a tap only redraws the same calendar"},
    {"CGM.moduleconsume.btn$",
     "rewards centre: the centre's own touch area behind its window; no click of the centre acts on it"},
    {"CGM.DlgFriendList.btnsearch",
     "friends list: a search with no name typed sends nothing; its tip is on the add-player panel, hidden on the "
     "friends view"},
    {"LGM.modelcollection.btnToptab01", "gallery: the tab already shown (a tab button shows its tab unless it is "
                                        "the current one)"},
    {"LGM.modelcollection.tip.btntip02",
     "gallery: the exchange tab already shown (of two exchange tabs the second button is the first kept, and "
     "opening the bar selects it)"},
    {"LGM.moduleoption.bgoption01.animationgamesetsound0",
     "settings: a volume slider's knob works by drags; a click on it does nothing"},
    {"LGM.gerenpaihang.btnbenzhou0",
     "rankings: to-the-top scrolls to the first rank, where the list opens, and to-my-rank leads there too on a "
     "board where the player ranks fifth or above or not at all (on board 4, where the kit's player ranks "
     "fourteenth, both move the list)"},
    {"LGM.modelchoosemode01.bgchoosemode0",
     "mode choice: the tab bars' buttons carry labels only; a touch on them does nothing on this screen (the "
     "opener chooses the tab)"},
    {"LGM.moduleprepaidgold.bgreward.btnpage04",
     "recharge: the tiers' forward arrow stays shown while every tier title fits the two cells shown; its page "
     "move then has nowhere to go (the kit's portal has four tiers)"},
    {"CGM.DlgTeach.btnDrag", "teaching screen: the swipe area turns the pages by swipes; a tap does nothing"},
    {"CGM.DlgTeach.bgoperatetab01.btnoperatetab",
     "teaching screen: the tab of the control type in force, already shown on its first page"},
    {"LGM.bginformation.btntitle0",
     "player information: the two title plates hold the name and level texts; no click of the screen acts on them"},
    {"LGM.modeltask.btn$", "tasks: the screen's own touch area behind its window; no click of the screen acts on it"},
    {"LGM.moduleshop.btnpage0",
     "shop: previous and next fish step through the tank's fish; with the kit's one fish both show it again"},
    {"CGM.DlgChatControl.bginputlist.btnSend", "chat: the send button sends the input line; with nothing typed "
                                               "there is nothing to send"},
    {"CGM.DlgChatControl.bghorn.btnhorn",
     "chat: the horn banner's button opens the card of the last horn message's sender; no horn message came"},
    {"CGM.DlgChatControl.bg_expression.btndelete", "chat: the emoticon delete button removes the last typed "
                                                   "character or emoticon; nothing is typed"},
    {"CGM.DlgChatControl.bg_expression.bgexpression01.btn", "chat: the emoticon tab already shown"},
    {"CGM.DlgChatControl.panelCh.panelToolBar.group.item01",
     "chat: the tool bar's first item is the world channel, the one input is already on outside a match; the "
     "room and team items are hidden until a match"},
    {"LGM.moduleMail.btnsysxin",
     "mail: the system tab, the one the screen opens on while a system mail is unread and no private one is; a tap "
     "on the tab shown does nothing"},
    {"LGM.moduleMail.bgcontactgroup.bgchooserecipient.btnplayer01",
     "mail: the recent contacts' tab, the one the recipient picker opens on; a tap reselects it and refills the "
     "same list"},
    {"LGM.modeltask.btnToptab03",
     "tasks: the random tasks' tab, the one the screen opens on when no newcomer task is left unfinished; a tap on "
     "the tab shown does nothing"},
    {"LGM.modellottery.bgwindow.btn",
     "lottery: the reveal window's button skips a reveal that still plays by itself, where the crawl's frame "
     "comparison sees no change against the playing reveal; the next tap closes the window (the card reveal run "
     "taps both)"},
    {"CGM.modesendflower.btnsend0",
     "flowers: on the player's own page (the crawl opens it from his information) a send button does nothing; "
     "only another player's page sends"},
    {"CGM.modesendflower.bgplayer01.btnallplayerinfo",
     "flowers: the card of the page's own player; only the mate's card opens a player card"},
    {"CGM.modesendflower.tab01.btn", "flowers: the main givers' tab already shown (the page opens on it)"},
    {"CGM.modesendflower.btn$", "flowers: the page's own cover behind its window; no click of the page acts on it"},
};

// Ways back that lead elsewhere on purpose, by a part of the fault's text, with the rule that sends them.
const std::map<std::string, std::string> kBackElsewhere = {
    {"LGM:DlgRankHonor leads to CGM:DlgChatIcon CGM:DlgChatText LGM:DlgAquarium, not CGM:DlgChatIcon "
     "CGM:DlgChatText LGM:DlgNewCompetition",
     "contests: the leaderboard button hides the contest page and opens the ranking with the home screen as "
     "the screen to return to"},
    {"LGM:DlgAquarium (opened by LGM.bisaicaidan.match0",
     "contests: the home screen the contest's ranking returns to is not a screen the contests opened"},
    {"LGM:DlgHall leads to CGM:DlgChatIcon CGM:DlgChatText LGM:DlgAquarium, not",
     "hall: creating a room makes the home screen the hall's screen to return to, so after the create-room "
     "submenu its Back leads home, not to the screen whose bar opened it"},
    {"Escape on CGM:DlgChatIcon CGM:DlgChatText LGM:DlgMail leads to CGM:DlgChatIcon CGM:DlgChatText LGM:DlgSubmenu, "
     "not CGM:DlgChatIcon CGM:DlgChatText CGM:DlgFirstConsume LGM:DlgSubmenu",
     "first top-up: a claim hides the ladder and makes the submenu below it the mail's screen to return to"},
    {"the back or close control of CGM:DlgChatIcon CGM:DlgChatText LGM:DlgMail leads to CGM:DlgChatIcon "
     "CGM:DlgChatText LGM:DlgSubmenu, not CGM:DlgChatIcon CGM:DlgChatText CGM:DlgFirstConsume LGM:DlgSubmenu",
     "first top-up: a claim hides the ladder and makes the submenu below it the mail's screen to return to"},
    {"Escape on CGM:DlgChatIcon CGM:DlgChatText CGM:DlgChatControl LGM:DlgMyInformation leads to CGM:DlgChatIcon "
     "CGM:DlgChatText LGM:DlgMyInformation, not CGM:DlgChatIcon CGM:DlgChatText CGM:DlgPlayerLink",
     "player card: a whisper hides every overlay screen but the chat's and the friend screen, the card among "
     "them, so the chat leads back to the screen below"},
    {"(opened by CGM.dlgPlayerLink.allgroup.btn02)",
     "player card: joining a player whose room the server does not find shows \"The player's room was not "
     "found.\", and leaving that message leads home, as after every join that fails"},
    {"(opened by CGM.dlgPlayerLink.allgroup.btn05)",
     "player card: watching a player whose room the server does not find shows \"The player's room was not "
     "found.\", and leaving that message leads home, as after every join that fails"},
    {"Escape on CGM:DlgChatIcon CGM:DlgChatText LGM:DlgOtherAquarium leads to CGM:DlgChatIcon CGM:DlgChatText "
     "LGM:DlgAquarium",
     "player card: visiting a player's aquarium leaves the menus for his tank, and leaving his tank leads home"},
    {"(opened by CGM.dlgPlayerLink.allgroup.btn04)",
     "player card: visiting a player's aquarium leaves the menus for his tank, and leaving his tank leads home"},
};

// Faults mended on another branch (one line each, emptied when it is merged): a part of the button's
// path or of the fault's text.
const std::map<std::string, std::string> kMendedElsewhere = {};

// Found by the crawl and not mended yet, neither here nor on another branch, and no rule makes them
// inert: each is in the closing report, one line each, and leaves this table when mended.
const std::map<std::string, std::string> kOpenFaults = {};

// Panels and buttons left blank on purpose, by a part of their path, with why (a list with no rows
// yet, a panel filled only when a reply comes, a field or a handle).
const std::map<std::string, std::string> kBlankOnPurpose = {
    {"LGM.moduleshop.bgfishattribute",
     "shop: the attribute panel stays shown and its two texts are emptied for goods without attributes"},
    {".btnchatIcon$", "a name field: empty until the player types a name into it"},
    {".btngameset$", "settings: a volume slider's knob, dragged along its track"},
    {"LGM.bgMessageSystem.bgmsgboxgroup.btn$", "message board: the panel's pull tab, a handle beside the panel"},
};

// Buttons the crawl does not tap: they leave the lobby's screens, which other runs walk.
const std::map<std::string, std::string> kNotTapped = {
    {"bginformation.btngeren", "opens the web portal's home page (the portal runs walk it)"},
    {"bginformation.btnshezhi", "opens the web portal's settings page"},
    {"bginformation.btnfankui", "opens the web portal's feedback page"},
    {"bginformation.bgkuang03.btn", "opens the web portal's achievement page"},
    {"bghallgroup.bgplay.btn", "quick play enters a match (the match runs play it)"},
    {"bghallgroup.bgteamgroup.btn", "joins a room and enters a match"},
    {"modelchoosemode01.bgnormalmode.btnscroll", "searches a game and enters a match"},
    {"modulemenulanguage.btn", "changes the language of every text (the language runs walk it)"},
    {"modelgetreefgem.btnrecharge", "recharges on the web portal under the kit's pay channel"},
    {"bgshouchong.btnchongzhi", "recharges on the web portal under the kit's pay channel"},
    {"moduleshop.btnrecharge", "recharges on the web portal under the kit's pay channel"},
    {"bgchongzhi.btnSure", "recharges on the web portal under the kit's pay channel"},
    {"bggonggao.btnscroll", "a tap on the notice's picture opens the notice's page on the web portal"},
    {"modesendflower.btn_rank", "opens the flowers' ranking on the web portal"},
    {"dlgPlayerLink.allgroup.bgplayer01.btnallplayerinfo", "opens the player's page on the web portal"},
    {"moduleabout.btn0", "opens a web page outside the game"},
    {"DlgFriendList.btnAdd", "opens the web portal's player search page (the friend screen's search run opens it)"},
};

// A part ending in '$' names the end of the text only, so that a bare clip does not name its children.
bool Named(const std::map<std::string, std::string>& table, const std::string& text)
{
    for (const auto& [part, reason] : table) {
        if (!part.empty() && part.back() == '$') {
            const std::string tail = part.substr(0, part.size() - 1);
            if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        } else if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Part `part` of `parts` of the home screen's buttons, and share `subPart` of `subParts` of the buttons
// of the screens those open (the larger shares in more).
void Crawl(int part, int parts, int subPart = 0, int subParts = 1)
{
    EndToEndRun run;
    // The recharge store answers at once: a late answer by the wall clock would land on a frame
    // that differs from run to run.
    ASSERT_TRUE(run.StartInEnglish("crawl", "game.character_level = 30\nstore.late = 0:0\n"));
    ScreenCrawler::Options options;
    options.part = part;
    options.parts = parts;
    options.subPart = subPart;
    options.subParts = subParts;
    options.skipped = kNotTapped;
    // The keep-alives and the clock report after them go by the wall clock, not by a tap, and so
    // does the look-up of the player's own rank (asked again by the age of the last answer and
    // by the home tank's loading).
    options.quietServerLines = {"KEEPALIVE", "CG_SYNC_TIME", "CL_GET_USER_LB_SCORE"};
    ScreenCrawler crawler(run, options);
    const uint64_t kFrames = parts == 1 ? 40000 : 9000;
    // Each frame waits for the replies to what the frame before sent, so that a reply lands on the
    // same frame in every run.
    testkit::QuietNetwork network(run);
    run.EachFrame(1, kFrames, [&crawler, &network](EndToEndRun::Frame& now) {
        crawler.Step(now);
        network.Wait(std::chrono::milliseconds(crawler.AtHome() ? 1 : 10));
    });
    run.StopWhen([&crawler] { return crawler.Done(); });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run.RunClient(kFrames), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const char* dir = std::getenv("REEF_TEST_TMP");
    const std::string file =
        std::string(dir ? dir : ".") + "/crawl-" + std::to_string(part) + "-" + std::to_string(subPart) + ".txt";
    std::ofstream(file) << crawler.Report() << "wall " << seconds << " s\n";
    std::printf("crawl list: %s\n%s", file.c_str(), crawler.Report().c_str());

    EXPECT_TRUE(crawler.Done()) << "the crawl did not end in " << kFrames << " frames";
    for (const ScreenCrawler::Effect& e : crawler.Effects()) {
        if (e.effect == "none") {
            EXPECT_TRUE(Named(kInert, e.button) || Named(kMendedElsewhere, e.button) || Named(kOpenFaults, e.button) ||
                        Named(kOpenFaults, e.screen))
                << e.button << " on " << e.screen << " does nothing";
        }
    }
    for (const std::string& blank : crawler.Blanks())
        // By the panel's path: a screen named for another fault does not excuse its blank panels.
        EXPECT_TRUE(Named(kBlankOnPurpose, blank.substr(blank.rfind(": ") + 2)) ||
                    Named(kOpenFaults, blank.substr(blank.rfind(": ") + 2)))
            << "a blank panel: " << blank;
    for (const std::string& fault : crawler.Faults())
        EXPECT_TRUE(Named(kMendedElsewhere, fault) || Named(kOpenFaults, fault) || Named(kBackElsewhere, fault))
            << fault;
}

} // namespace test_ScreenCrawl
} // namespace

// The whole crawl in one client, by hand (--gtest_also_run_disabled_tests): its parts below walk the
// same screens in less time each.
TEST(EndToEnd, DISABLED_CrawlWhole)
{
    test_ScreenCrawl::Crawl(0, 1);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart0a)
{
    test_ScreenCrawl::Crawl(0, 8, 0, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart0b)
{
    test_ScreenCrawl::Crawl(0, 8, 1, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart0c)
{
    test_ScreenCrawl::Crawl(0, 8, 2, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart1)
{
    test_ScreenCrawl::Crawl(1, 8);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart2)
{
    test_ScreenCrawl::Crawl(2, 8);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart3a)
{
    test_ScreenCrawl::Crawl(3, 8, 0, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart3b)
{
    test_ScreenCrawl::Crawl(3, 8, 1, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart3c)
{
    test_ScreenCrawl::Crawl(3, 8, 2, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart3d)
{
    test_ScreenCrawl::Crawl(3, 8, 3, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart4)
{
    test_ScreenCrawl::Crawl(4, 8);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart5a)
{
    test_ScreenCrawl::Crawl(5, 8, 0, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart5b)
{
    test_ScreenCrawl::Crawl(5, 8, 1, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart5c)
{
    test_ScreenCrawl::Crawl(5, 8, 2, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart6a)
{
    test_ScreenCrawl::Crawl(6, 8, 0, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart6b)
{
    test_ScreenCrawl::Crawl(6, 8, 1, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart6c)
{
    test_ScreenCrawl::Crawl(6, 8, 2, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart6d)
{
    test_ScreenCrawl::Crawl(6, 8, 3, 4);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart7a)
{
    test_ScreenCrawl::Crawl(7, 8, 0, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart7b)
{
    test_ScreenCrawl::Crawl(7, 8, 1, 3);
}

TEST(EndToEnd, CrawlFromTheHomeScreenPart7c)
{
    test_ScreenCrawl::Crawl(7, 8, 2, 3);
}
