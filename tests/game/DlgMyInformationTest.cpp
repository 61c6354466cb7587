// The player's own profile through a lobby movie of its clips: its fixed texts and the "tw"
// variants, the partner and guild boxes, the money figures of its bar, the leaderboard score asked
// once, the medal counts and previews, the click table and the close on a user change.
#include "Game/menu/DlgMyInformation.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/OverlayMovie.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/Leaderboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace my_information_test {

// Runs the profile screen over a lobby movie generated in memory, with a started session and the
// menus created by the fixture. The tests put values straight into the game, session and marriage
// objects, call Show and Update, and read the resulting clip texts and dialog queues. Show fills
// the fixed texts, while later changes to the data are followed by an Update before they are
// checked. The region and the portal page are globals, so the fixture puts them back after each
// test.
const std::string kDlg = "bginformation";

// Only the names and the parent-child paths have to match what the dialog looks up; the positions
// merely keep the clips apart where that is convenient.
std::string InformationMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kDlg, 0, 0, 960, 640);
    // Fourteen texts 20 apart run from y 100 to 360, which starts them all above the button row at
    // 400.
    int y = 100;
    for (const char* text : {"btntitle01.text", "btntitle02.text", "bgkuang01.text01", "bgkuang01.text02",
                             "bgkuang02.text01", "bgkuang02.text02", "bgkuang03.text01", "bgkuang03.text02",
                             "bgkuang04.text01", "bgkuang04.text02", "btngeren.text", "btnshezhi.text",
                             "btnfankui.text", "btnfans.text"}) {
        m.Text(kDlg + "." + text, 20, y);
        y += 20;
    }
    // Eight buttons, 40 wide and 50 apart, start at x 300 and end at 690.
    int x = 300;
    for (const char* button : {"bgkuang01.btn", "bgkuang02.btn", "bgkuang03.btn", "bgkuang04.btn", "btngeren",
                               "btnshezhi", "btnfankui", "btnfans"}) {
        m.Box(kDlg + "." + button, x, 400, x + 40, 440);
        x += 50;
    }
    m.Box(kDlg + ".displaycallback01", 20, 20, 90, 90);
    m.Box(kDlg + ".bggender01", 100, 20, 120, 40, 2);
    m.Box(kDlg + ".btnvip", 130, 20, 170, 60).Box(kDlg + ".btnvip.bgvip", 130, 20, 170, 60, 2);
    // The four figures share one rectangle, since the tests read their texts and never tap them by
    // position.
    const std::string bar = kDlg + ".bghallbar";
    m.Box(bar, 0, 0, 960, 80);
    for (const char* group : {"bggold", "bgreefgem", "bgPearl", "bgfish"}) {
        m.Box(bar + "." + group, 500, 0, 700, 20).Text(bar + "." + group + ".text", 500, 0);
        m.Box(bar + "." + group + ".bgadd01", 680, 0, 700, 20, 2);
    }
    // Medal n starts at x 100 * n, so medal 3 covers 300 to 360. The callback clips are 60 by 60,
    // the size the medal test passes to displayCallback.
    for (int n = 1; n <= 5; ++n) {
        const std::string medal = kDlg + ".trophy.jiangbei0" + std::to_string(n);
        m.Box(medal + ".callback", 100 * n, 500, 100 * n + 60, 560);
        m.Text(medal + ".text01", 100 * n, 560).Text(medal + ".text02", 100 * n, 580);
    }
    m.Box("moduleshop", 0, 0, 960, 640).Box("moduleprepaidgold", 0, 0, 960, 640);
    return m.Bytes();
}

class DlgMyInformationTest : public testkit::LobbyScreenFixture {
protected:
    // The strings are installed before the lobby opens, and the level is set before the menus
    // start. The dialog is fetched last, since it exists only once the menus do.
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        // Home and settings each have two texts, the usual one (2075, 2074) and the "tw" one
        // (2082, 2081), so a wrong choice of region shows in the text.
        std::map<int, std::string> own{{1623, "Partner"}, {501, "Guild"},    {624, "Score"},     {1780, "Flowers"},
                                       {2075, "Home"},    {2074, "Settings"}, {2018, "Suggest"}, {2130, "Fans"},
                                       {2081, "TW settings"}, {2082, "TW home"}, {2023, "Name: "}, {2024, "Lv "},
                                       {1586, "VIP for %s"}, {1575, "Be a VIP"}};
        strings = std::make_unique<testkit::UiStrings>(2200, own);
        OpenLobby(InformationMovie());
        savedRegion = _app_release_region;
        SetLevel(12);
        StartSession();
        StartMenus();
        info = dynamic_cast<DlgMyInformation*>(lgm->GetDlg(73));
        ASSERT_NE(nullptr, info);
    }
    // The lobby closes while the strings are still installed. Clearing the page globals keeps a
    // page opened by one test from showing as open in the next.
    void TearDown() override
    {
        CloseLobby();
        _app_release_region = savedRegion;
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        strings.reset();
        LobbyScreenFixture::TearDown();
    }
    // Sends the click alone, without the press and release before it.
    void Click(fplayer::character* ch) { info->onClicked(nullptr, ch, 0, RoradeVO::Cursor()); }

    std::unique_ptr<testkit::UiStrings> strings;
    std::string savedRegion;
    DlgMyInformation* info = nullptr;
};

TEST_F(DlgMyInformationTest, FixedTextsFollowTheMaskAndTheTwRegion)
{
    struct Case {
        const char* region;
        const char *home, *settings;
        bool fans;
    };
    // "tw" comes second, so its texts must replace those already written for "cn".
    const Case cases[] = {{"cn", "Home", "Settings", false}, {"tw", "TW home", "TW settings", true}};
    for (const Case& c : cases) {
        _app_release_region = c.region;
        // Init runs again for each case because the region has changed since the fixture created
        // the dialog.
        info->Init();
        info->Show(true);
        EXPECT_EQ("Partner", Text(kDlg + ".bgkuang01.text01")) << c.region;
        EXPECT_EQ("Guild", Text(kDlg + ".bgkuang02.text01"));
        EXPECT_EQ("Score", Text(kDlg + ".bgkuang03.text01"));
        EXPECT_EQ("Flowers", Text(kDlg + ".bgkuang04.text01"));
        EXPECT_EQ(c.home, Text(kDlg + ".btngeren.text"));
        EXPECT_EQ(c.settings, Text(kDlg + ".btnshezhi.text"));
        EXPECT_EQ("Suggest", Text(kDlg + ".btnfankui.text"));
        EXPECT_EQ(c.fans, Clip(kDlg + ".btnfans")->m_visible) << c.region;
        EXPECT_EQ("Lv 12", Text(kDlg + ".btntitle02.text"));
    }
}

TEST_F(DlgMyInformationTest, ThePartnerIsNamedFromTheUserCacheOrUnknown)
{
    info->Show(true);
    info->Update(33);
    EXPECT_EQ("", Text(kDlg + ".bgkuang01.text02")) << "not married";
    CMarriageMgr* marriage = CMarriageMgr::newInstance();
    // The marriage is written directly into the manager. 10001 is the player's own id, so the name
    // to show is that of 20002, which no test data puts in the user cache.
    marriage->m_state = 0x10000;
    marriage->m_partners[0] = "10001";
    marriage->m_partners[1] = "20002";
    info->Update(33);
    EXPECT_EQ("unknown", Text(kDlg + ".bgkuang01.text02")) << "the partner is not cached";
}

TEST_F(DlgMyInformationTest, AFullTankShowsItsCountMarkedAndPearlsAreCapped)
{
    Aquarium::newInstance();
    // With no room at all, zero fish already count as a full tank: the text then carries the
    // ff0000 colour mark and ends its count with "/0". Raising the capacity to 5 gives the plain
    // "0/5".
    game->m_aquariumCapacity = 0;
    auto* entry = new GameRoomUserItem();
    entry->m_item = new Item();
    entry->m_item->m_protoId = g_pearl_item_id;
    // 1,234,567 pearls lie above the cap, so the bar shows "999,999+" instead of the number.
    entry->m_item->SetU32Value(3, 1234567);
    game->GetCurUser()->m_items.push_back(entry);
    // Both lists hold the same entry pointer, so the game's list is emptied at the end and only
    // the user's list keeps it.
    game->m_bagItems = game->GetCurUser()->m_items;
    info->Show(true);
    info->Update(33);
    EXPECT_EQ("999,999+", Text(kDlg + ".bghallbar.bgPearl.text"));
    const std::string fish = Text(kDlg + ".bghallbar.bgfish.text");
    EXPECT_NE(std::string::npos, fish.find("ff0000")) << fish;
    EXPECT_NE(std::string::npos, fish.find("/0")) << fish;
    game->m_aquariumCapacity = 5;
    info->Update(33);
    EXPECT_EQ("0/5", Text(kDlg + ".bghallbar.bgfish.text"));
    game->m_bagItems.clear();
}

TEST_F(DlgMyInformationTest, TheLeaderboardScoreIsAskedOnce)
{
    info->Show(true);
    info->Update(33);
    info->Update(33);
    // Updates without an answer leave the score at 0; the value for board 4 then arrives through
    // RefreshMyInfoVal and is written, with its thousands separator, by the next Update.
    EXPECT_EQ(0, info->GetLeaderboardScore());
    info->RefreshMyInfoVal(4, 1234);
    info->Update(33);
    EXPECT_EQ("1,234", Text(kDlg + ".bgkuang03.text02"));
}

// A board's records as the lobby sends them: one member each, with that score.
std::vector<USER_RANK_SCORE_INFO> Records(const std::vector<std::pair<const char*, int>>& members)
{
    std::vector<USER_RANK_SCORE_INFO> records;
    for (const auto& [id, score] : members) {
        USER_RANK_SCORE_INFO r;
        r.score = score;
        // A fixed rank that differs from the 0 and -2 of the other outcomes, so a stored 7 can
        // only come from one of these records.
        r.rank = 7;
        _UserId member;
        member.Assign(id);
        r.members.emplace_back(member, UserInfoBasic{});
        records.push_back(r);
    }
    // It goes first so that the scan meets it before any own record, even on a board where it
    // stops at the first match.
    records.insert(records.begin(), USER_RANK_SCORE_INFO{}); // a record without members is skipped
    return records;
}

TEST_F(DlgMyInformationTest, TheSessionPassesTheOwnScoreOfABoardToTheProfile)
{
    struct Case {
        const char* what;
        bool userBoard;
        int result;
        bool friendsOnly;
        std::vector<std::pair<const char*, int>> members;
        const char* shown;
        int storedRank; // the game's own rank of the board afterwards (-2 never asked)
    };
    // On the user board the first own record wins, 1234 and not the later 5, and its rank 7 is
    // stored. On the guild board the later 900 replaces 500 and no rank is stored. The remaining
    // rows must leave the shown score at 0, though only the failed answer changes the stored rank,
    // to 0.
    const Case cases[] = {
        {"a user board stops at the own record", true, 0, false, {{"20002", 9}, {"10001", 1234}, {"10001", 5}}, "1,234",
         7},
        {"a guild board scans on for the guild", false, 0, false, {{"10001", 500}, {"10001", 900}}, "900", -2},
        {"a failed answer", true, 1, false, {{"10001", 1234}}, "0", 0},
        {"the friends' ranking", true, 0, true, {{"10001", 1234}}, "0", -2},
        {"no own record", true, 0, false, {{"20002", 1234}}, "0", -2},
    };
    for (const Case& c : cases) {
        LEADERBOARD_VIEW view;
        // This number tells the session which kind of board it is, 1 for users and 2 for guilds,
        // so the list has to arrive before the scores.
        view.number2 = c.userBoard ? 1 : 2;
        SUB_LEADERBOARD sub;
        sub.leaderboard_id = 4;
        view.subs.push_back(sub);
        session->OnLeaderboardListRet(0, "Boards", {}, {view});
        // Clears the stored ranks and the shown score of the previous row; without this the rows
        // expecting "0" would still see an older score such as 900.
        game->m_vecRankDetail.clear();
        info->RefreshMyInfoVal(4, 0);
        info->Show(true);
        session->OnUserLeaderboardScoreRet(c.result, 4, 0, Records(c.members), "", c.friendsOnly);
        info->Update(33);
        EXPECT_EQ(c.shown, Text(kDlg + ".bgkuang03.text02")) << c.what;
        ASSERT_NE(nullptr, game->GetRankDetailInfo(4, 0));
        EXPECT_EQ(c.storedRank, game->GetRankDetailInfo(4, 0)->rank) << c.what;
    }
    EXPECT_EQ("Boards", std::string(game->m_leaderboardTitle.c_str()));
}

TEST_F(DlgMyInformationTest, MedalsShowTheirCountsAndDrawLargerAfterTheFirstFrame)
{
    info->Show(true);
    EXPECT_EQ("0", Text(kDlg + ".trophy.jiangbei01.text02"));
    // The bytes C3 97 are the times sign in UTF-8. The literal is split because a hex escape takes
    // every hex digit that follows, so an adjoining 0 would become part of it.
    EXPECT_EQ("\xC3\x97" "0", Text(kDlg + ".trophy.jiangbei02.text02")) << "the later medals count with a times sign";
    EXPECT_FLOAT_EQ(1.0f, info->GetMedalPreview(1).m_render.m_scale);
    // The fifth argument picks the medal: drawing medal 1 sets its scale to 3.5 while medal 2
    // stays at 1.
    info->displayCallback(0, 0, 60, 60, 1, nullptr);
    EXPECT_FLOAT_EQ(3.5f, info->GetMedalPreview(1).m_render.m_scale);
    EXPECT_FLOAT_EQ(1.0f, info->GetMedalPreview(2).m_render.m_scale) << "only the drawn medal grows";
}

TEST_F(DlgMyInformationTest, ButtonsOpenPortalPagesAndTheVipTipWaitsForItsArticle)
{
    info->Show(true);
    const std::pair<int, const char*> pages[] = {{2, "achievement"}, {4, "home"}, {5, "settings"}, {6, "suggest"}};
    for (const auto& [button, page] : pages) {
        // Reset on every round, so each button has to open the portal itself.
        g_showReefGemPlus = false;
        // Left by a notice's page that was closed without its exit command.
        g_strReefGemParams = "id=7";
        Click(info->GetButton(button));
        EXPECT_TRUE(g_showReefGemPlus) << page;
        EXPECT_EQ(page, g_strReefGemPage);
        EXPECT_EQ("", g_strReefGemParams) << page;
    }
    DlgMsgBox* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    // The article is not known yet, so this click queues a message with buttons value 2 and sends
    // one request 127. Once article 441 is added, the next Update clears the pending tip and
    // queues the buying message with buttons value 6.
    Click(info->GetVipButton());
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ(2, box->GetQueue().back().buttons);
    EXPECT_EQ(1, Sent(127));
    Store vip;
    vip.flags = 0x10;
    session->AddNewStoreInMap(441, vip);
    info->Update(33);
    EXPECT_FALSE(info->IsVipTipPending());
    EXPECT_EQ(6, box->GetQueue().back().buttons);
    // Position 0 means the text starts with "Be a VIP", not merely that it contains it.
    EXPECT_EQ(0u, box->GetQueue().back().vipText.find("Be a VIP"));
}

// The player taps the VIP mark before its article is known and leaves; the article arrives later.
TEST_F(DlgMyInformationTest, AVipTipAskedBeforeTheScreenWasLeftDoesNotComeUpWhenItOpensAgain)
{
    info->Show(true);
    DlgMsgBox* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    Click(info->GetVipButton());
    ASSERT_TRUE(info->IsVipTipPending());
    // Hiding the screen has to drop the pending tip, since the article added next would otherwise
    // bring it up on the first Update after reopening.
    info->Show(false);
    Store vip;
    vip.flags = 0x10;
    session->AddNewStoreInMap(441, vip);
    info->Show(true);
    info->Update(33);
    // The whole queue is searched, because the message from the first tap may still be in it and
    // the tip need not be the last entry.
    for (const DlgMsgBox::tag_MsgItem& item : box->GetQueue())
        EXPECT_NE(6, item.buttons) << "the buying tip came up unasked";
    EXPECT_FALSE(info->IsVipTipPending());
}

// A player without a guild is offered the guild creation, which first needs the guild stone's article.
TEST_F(DlgMyInformationTest, TheGuildBoxWithoutAGuildAsksForTheGuildStone)
{
    info->Show(true);
    // Counted beforehand so that only a request caused by this click matters, whatever showing the
    // screen has sent.
    const int before = Sent(127);
    Click(info->GetButton(1));
    EXPECT_TRUE(info->IsShow());
    EXPECT_TRUE(info->IsGuildStorePending());
    EXPECT_EQ(before + 1, Sent(127));
}

TEST_F(DlgMyInformationTest, AnotherUsersLoginClosesIt)
{
    info->Show(true);
    // This Update runs with the user unchanged and must keep the screen open, so the later close
    // can only come from the new id.
    info->Update(33);
    EXPECT_TRUE(info->IsShow());
    session->m_client.GetCurUser().m_userId = "10009";
    info->Update(33);
    EXPECT_FALSE(info->IsShow());
}

} // namespace my_information_test
