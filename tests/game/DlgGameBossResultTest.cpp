// The boss match's result on a match movie of its clips: the ranking rows with their names, scores,
// amounts in the result's colour and gold, the list scrolling over more results than slots, and the
// count-down that closes it 10 s before the match is left and hands on to the settlement.
#include "Game/menu/DlgGameBossResult.h"

#include "Game/menu/DlgGameOver.h"
#include "Game/menu/DlgGameResult.h"
#include "base/thread/System.h"
#include "fplayer/src/fplayer/root.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace boss_result_test {

const std::string kRes = "modulebosssettle";
const std::string kRows = kRes + ".bgplayerrank.group.anim";
constexpr int kBadgeFrames = 10;
constexpr int kPitch = 40;

uint32_t g_now = 1000;
uint32_t ManualClock()
{
    return g_now;
}

std::string Slot(int k)
{
    char name[16];
    std::snprintf(name, sizeof name, ".bgitem%02d", k);
    return kRows + name;
}

std::string BossResultMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kRes, 0, 0, 960, 640);
    m.Box(kRes + ".bgplayerrank", 100, 100, 860, 440);
    for (int k = 1; k <= 8; ++k) {
        const std::string s = Slot(k);
        m.Place(s, 0, 100 + (k - 1) * kPitch).Box(s, 100, 0, 860, kPitch - 4);
        m.Box(s + ".displayCallbackhead", 110, 2, 140, 32).Box(s + ".displayCallback01", 400, 2, 430, 32);
        m.Box(s + ".displayCallback02", 600, 2, 630, 32).Box(s + ".bgnumber", 102, 2, 108, 32, kBadgeFrames);
        for (int t = 1; t <= 6; ++t)
            m.Text(s + ".text0" + std::to_string(t), 100 + t * 100, 8);
    }
    m.Box(kRes + ".bgplayerrank.btnscroll", 100, 100, 860, 420);
    m.Box(kRes + ".bgplayerrank.bgScrollbargroup", 870, 100, 880, 420);
    m.Box(kRes + ".bgplayerrank.bgScrollbargroup.bgScrollbar", 870, 100, 880, 160);
    // The screens it hands on to.
    m.Box("modulesettlement", 0, 0, 960, 640).Box("moudelobserveresult", 0, 0, 960, 640);
    m.Box(kRes + ".btnanniu", 700, 560, 860, 620, 2).Text(kRes + ".btnanniu.text", 720, 580);
    return m.Bytes();
}

class DlgGameBossResultTest : public testkit::MatchEndFixture {
protected:
    DlgGameBossResultTest() : MatchEndFixture({{20, "Leave"}, {152, "Won"}, {1885, "Score"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(BossResultMovie());
        game->SetGameModeID(38);
        BookImpl::s_clock = &ManualClock;
        result = MatchDlg<DlgGameBossResult>(IGM::DLG_GAME_BOSS_RESULT);
        over = MatchDlg<DlgGameOver>(IGM::DLG_GAME_OVER);
        ASSERT_NE(nullptr, result);
        ASSERT_NE(nullptr, over);
    }
    void TearDown() override
    {
        BookImpl::s_clock = &System::GetAppTime;
        MatchEndFixture::TearDown();
    }
    // A result of player id: the item's amount in that colour, and the gold.
    void AddResult(uint32_t id, int amount, int colour, int gold)
    {
        Game::_st_boss_result r;
        r.player = id;
        r.goods.goodsCount = 1;
        r.goods.goodsAmount[0] = amount;
        r.valueB = colour;
        r.valueA = gold;
        game->m_vecBossResult.push_back(r);
    }
    static RoradeVO::Cursor At(float y)
    {
        RoradeVO::Cursor c;
        c.x = 300;
        c.y = y;
        c.state = 1;
        return c;
    }

    DlgGameBossResult* result = nullptr;
    DlgGameOver* over = nullptr;
};

// The button counts down the seconds to 10 s before the match is left; a millisecond later the
// result hands on to the settlement, once.
TEST_F(DlgGameBossResultTest, TheCountDownClosesTenSecondsBeforeTheLeave)
{
    AddResult(22, 1, 0, 5);
    const struct {
        int since;
        const char* text;
        bool shown;
    } rows[] = {{5400, "Leave(14)", true}, {20000, "Leave(0)", true}, {20001, nullptr, false}};
    over->ShowNextDlg();
    ASSERT_TRUE(result->IsShow()) << "a boss match with results opens the boss result first";
    for (const auto& r : rows) {
        Ground().m_sinceGameOver = r.since;
        result->UpdateGeneral(16);
        EXPECT_EQ(r.shown, result->IsShow()) << r.since;
        if (r.text) {
            EXPECT_EQ(r.text, Text(kRes + ".btnanniu.text")) << r.since;
        }
    }
    EXPECT_TRUE(igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow()) << "the settlement follows";
    EXPECT_EQ(1, MatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT)->m_resultType);
    EXPECT_TRUE(over->HasShowGameOverDlg());
}

// The button closes at once and hands on the same way.
TEST_F(DlgGameBossResultTest, TheButtonHandsOnToTheSettlement)
{
    AddResult(22, 1, 0, 5);
    over->ShowNextDlg();
    ASSERT_TRUE(result->IsShow());
    RoradeVO::Cursor cursor{};
    EXPECT_TRUE(result->onClickedGeneral(nullptr, Clip(kRes + ".btnanniu"), 0, cursor));
    EXPECT_FALSE(result->IsShow());
    EXPECT_TRUE(igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow());
}

// A row shows the player's score and name from the score board, the amount in the result's colour
// (white for an index the five colours do not hold) and the gold, none when the gold is 0; a
// player no longer on the board shows no score or name.
TEST_F(DlgGameBossResultTest, ARowShowsItsPlayerItsAmountAndItsGold)
{
    AddRow(22, 0, 12345, "Fi\x12nn\x13");
    AddResult(22, 3, 2, 1500);
    AddResult(23, 4, 9, 0);
    AddResult(24, 5, -1, 7);
    result->Show(true);
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".text03").find("12,345"));
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".text03").find("#19ee6"));
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".text04").find("'#ffffff'\x13" "Finn\x12"));
    const struct {
        int slot;
        const char* amount;
        const char* colour;
        const char* gold;
    } rows[] = {
        {1, "x3", "#f8bc23", "x1,500"},
        {2, "x4", "#ffffff", nullptr},
        {3, "x5", "#ffffff", "x7"},
    };
    for (const auto& r : rows) {
        const std::string amount = Text(Slot(r.slot) + ".text05");
        EXPECT_NE(std::string::npos, amount.find(r.amount)) << amount;
        EXPECT_NE(std::string::npos, amount.find(r.colour)) << amount;
        const std::string gold = Text(Slot(r.slot) + ".text06");
        if (r.gold) {
            EXPECT_NE(std::string::npos, gold.find(r.gold)) << gold;
        } else {
            EXPECT_EQ("", gold);
        }
    }
    EXPECT_EQ("", Text(Slot(2) + ".text03")) << "player 23 is not on the board";
    EXPECT_EQ("", Text(Slot(2) + ".text04"));
    EXPECT_NE(std::string::npos, Text(Slot(2) + ".text01").find("Score"));
    EXPECT_NE(std::string::npos, Text(Slot(2) + ".text02").find("Won"));
    EXPECT_FALSE(Visible(Slot(4))) << "past the results";
}

// Nine results: the eight slots show rows 0 to 7 with their badges and the bar shows; dragging up
// on the list brings the ninth into the last slot with its own badge.
TEST_F(DlgGameBossResultTest, NineResultsScrollThroughEightSlots)
{
    for (uint32_t i = 0; i < 9; ++i) {
        AddRow(30 + i, 0, int32_t(100 * i), "P" + std::to_string(i));
        AddResult(30 + i, 1, 0, 1);
    }
    result->Show(true);
    EXPECT_TRUE(Visible(kRes + ".bgplayerrank.bgScrollbargroup"));
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(Visible(Slot(k))) << k;
        EXPECT_EQ(k - 1, Frame(Slot(k) + ".bgnumber")) << k;
        EXPECT_NE(std::string::npos, Text(Slot(k) + ".text04").find("P" + std::to_string(k - 1))) << k;
    }
    fplayer::character* area = Clip(kRes + ".bgplayerrank.btnscroll");
    float y = 400;
    result->onPressedGeneral(nullptr, area, 0, At(y));
    for (int i = 0; i < 30; ++i) {
        g_now += 10;
        y -= 20;
        result->onDraggedGeneral(nullptr, area, 0, At(y));
        result->UpdateGeneral(10);
    }
    result->onReleasedGeneral(nullptr, area, 0, At(y));
    for (int i = 0; i < 100; ++i) {
        g_now += 16;
        result->UpdateGeneral(16);
    }
    EXPECT_EQ(1, result->GetBook().m_firstItemIdx);
    EXPECT_NE(std::string::npos, Text(Slot(8) + ".text04").find("P8"));
    EXPECT_EQ(8, Frame(Slot(8) + ".bgnumber"));
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".text04").find("P1"));
}

} // namespace boss_result_test
