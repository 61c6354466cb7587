// What the game core's rules tell the screens through the world's interface, with no menu
// manager: a recording implementation stands in for the screens.
#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingWorld final : public IWorldScreens {
public:
    void MyRankChanged() override { calls.push_back("MyRankChanged"); }
    bool IsResultOfBoard(uint32_t boardId) override
    {
        calls.push_back("IsResultOfBoard " + std::to_string(boardId));
        return boardId == resultBoard;
    }
    bool HasMessageBox() override { return hasBox; }
    void OfferContestFee(int moneyType, const std::string& text) override
    {
        calls.push_back("OfferContestFee " + std::to_string(moneyType) + " " + text);
    }
    int ShownModePages() override { return modePages; }
    void NewcomerTaskShowChanged() override { calls.push_back("NewcomerTaskShowChanged"); }
    void TaskStateChanged() override { calls.push_back("TaskStateChanged"); }

    std::vector<std::string> calls;
    uint32_t resultBoard = 0;
    bool hasBox = true;
    int modePages = -1;
};

class WorldScreensNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->SetCurUser(new GameRoomUser());
        session = CGameSession::newInstance();
        ui::ScreenSet set;
        set.world = &world;
        ui::RegisterScreens(set);
    }
    void TearDown() override
    {
        // The screens go first, since the registered pointer leads to a member of this fixture;
        // the game is deleted last.
        ui::ResetScreens();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // A contest whose gold fee the player is one coin short of.
    GameMatch GoldShortContest()
    {
        GameMatch match;
        match.round.values[GameMatchRound::kFeeGold] = 100;
        // 99 held against a fee of 100 is the smallest shortfall, so the comparison is tested
        // right at its edge.
        session->m_client.GetCurUser().m_currency2 = 99;
        return match;
    }

    // String 1356 is the offer's template; its four places take the icon, the fee, and the icon
    // twice more.
    testkit::UiStrings strings{2000, {{1356, "%s %d %s %s"}}};
    RecordingWorld world;
    Game* game = nullptr;
    CGameSession* session = nullptr;
};

// The icon's markup stands between the characters 0x12 and 0x13. A hex escape runs on over every
// hex digit after it, so the text behind \x12 must not begin with one; the i ends it here.
const char kGoldIcon[] = "\x12img src='texture/2d/symbol/gold.png'/\x13";

TEST_F(WorldScreensNotifyTest, ARankReportRefreshesTheRankScreensAndTheResultsBoardDecidesTheImprovement)
{
    world.resultBoard = 4;
    game->m_bRankImproved = false;
    game->PushBackMyRankAndScore(4, 1, 12, 0, false, 0, nullptr);
    // The screens are told of the change before the board question is asked.
    EXPECT_EQ((std::vector<std::string>{"MyRankChanged", "IsResultOfBoard 4"}), world.calls);
    EXPECT_TRUE(game->m_bRankImproved) << "a first rank on the result's board";
    world.calls.clear();
    // Board 9 is not the result's board, so the flag keeps the true from the first report and is
    // not cleared.
    game->PushBackMyRankAndScore(9, 0, 30, 0, false, 5, nullptr);
    EXPECT_EQ((std::vector<std::string>{"MyRankChanged", "IsResultOfBoard 9"}), world.calls);
    EXPECT_TRUE(game->m_bRankImproved) << "another board leaves the flag";
}

TEST_F(WorldScreensNotifyTest, AContestFeeShortIsOfferedOnlyWhenAskedAndABoxExists)
{
    // The offer needs both the caller's wish and a message box; the other two cases each lack one
    // of them.
    const struct {
        bool show, hasBox, offered;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        world.calls.clear();
        world.hasBox = c.hasBox;
        GameMatch match = GoldShortContest();
        // The enrolment is refused in every case, whether or not the fee is offered.
        EXPECT_FALSE(game->ContestEnrollResult(&match, c.show, nullptr));
        // Money type 0 comes first, then the filled template: icon, 100, icon, icon.
        const std::string offer = "OfferContestFee 0 " + std::string(kGoldIcon) + " 100 " + kGoldIcon + " " + kGoldIcon;
        EXPECT_EQ(c.offered ? std::vector<std::string>{offer} : std::vector<std::string>{}, world.calls)
            << c.show << c.hasBox;
    }
}

TEST_F(WorldScreensNotifyTest, TheModeListFollowsThePagesTheModeChoiceShows)
{
    // The three lists have different lengths, so the size alone tells which was returned: -1 pages
    // gives the plain list of 1, page 0 the list of 2, page 1 the list of 3.
    game->m_vecGameModes.assign(1, {});
    game->m_mapGameModes[0].assign(2, {});
    game->m_mapGameModes[1].assign(3, {});
    const struct {
        int pages;
        size_t size;
    } cases[] = {{-1, 1}, {0, 2}, {1, 3}};
    for (const auto& c : cases) {
        world.modePages = c.pages;
        EXPECT_EQ(c.size, game->GetGameModeInfo().size()) << c.pages;
    }
}

TEST_F(WorldScreensNotifyTest, TaskChangesReachTheTaskScreens)
{
    // Each call sends exactly one notice, even though no task was set up here.
    game->RefreshCurTaskShow();
    game->RemoveFinishedNormalTask();
    EXPECT_EQ((std::vector<std::string>{"NewcomerTaskShowChanged", "TaskStateChanged"}), world.calls);
}

TEST_F(WorldScreensNotifyTest, WithoutScreensTheRulesRunAndShowNothing)
{
    ui::ResetScreens();
    game->m_bRankImproved = false;
    // The same report raised the flag in the rank test, where a screen confirmed the board.
    game->PushBackMyRankAndScore(4, 1, 12, 0, false, 0, nullptr);
    EXPECT_FALSE(game->m_bRankImproved) << "no result screen, no improvement";
    GameMatch match = GoldShortContest();
    // Asking for the offer is not enough without screens; the refusal itself stays the same.
    EXPECT_FALSE(game->ContestEnrollResult(&match, true, nullptr));
    game->m_vecGameModes.assign(1, {});
    game->m_mapGameModes[1].assign(3, {});
    // Having no screens counts like -1 pages: the plain list of 1 is used, not the 3 entries of
    // page 1.
    EXPECT_EQ(1u, game->GetGameModeInfo().size());
    game->RefreshCurTaskShow();
    game->RemoveFinishedNormalTask();
    game->m_bTutorialLevel = true;
    EXPECT_FALSE(IsModeHideSettingAndChat());
    EXPECT_TRUE(world.calls.empty());
}

} // namespace
