// The ranking home page through a lobby movie of its clips: the leaderboards grouped by class into
// four carousels whose cards show a board's top three, asked once per board until the rank
// screens close or 50 minutes pass; the carousels move on every 15 seconds and wrap; a tap on
// a card (not a drag) opens its board in the honour screen.
#include "Game/menu/DlgRankHomepage.h"

#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/Leaderboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace test_RankHomepageTest {

const char* const kGroups[4] = {"Rankingtz", "Ranking01", "Ranking02", "Rankingrongyu"};
constexpr int kPitch = 500;

std::string Numbered(const char* stem, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d", stem, n);
    return name;
}

// Four groups side by side in two rows; a group's cards stand kPitch apart in its list clip.
std::string HomeMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("paihangbang", 0, 0, 960, 640).Box("paihangbang.bgtop", 0, 0, 960, 60).Text("paihangbang.bgtop.text", 300, 10);
    for (int g = 0; g < 4; ++g) {
        const int x = 20 + (g % 2) * 470, y = 70 + (g / 2) * 280;
        const std::string group = std::string("paihangbang.") + kGroups[g];
        m.Box(group, x, y, x + 450, y + 270).Box(group + ".anim", x, y, x + 4, y + 4);
        m.Box(group + ".animgroup", x, y, x + 450, y + 240);
        for (int s = 1; s <= 3; ++s) {
            const std::string card = group + ".animgroup." + Numbered("item", s);
            m.Box(card, x + 10, y + 10, x + 440, y + 230).Place(card, (s - 1) * kPitch, 0);
            m.Text(card + ".txttitle", x + 20, y + 12).Text(card + ".txt", x + 20, y + 36);
            m.Box(card + ".rongyutubiao", x + 20, y + 70, x + 100, y + 150);
            m.Box(card + ".rongyutubiao.callback", x + 20, y + 70, x + 100, y + 150);
            for (int r = 1; r <= 3; ++r) {
                const std::string row = card + "." + Numbered("paihangrwt", r);
                m.Box(row, x + 120, y + 60 + 50 * r, x + 430, y + 100 + 50 * r);
                m.Box(row + ".paibingsz", x + 120, y + 60 + 50 * r, x + 140, y + 80 + 50 * r, 3);
                m.Box(row + ".callback", x + 150, y + 60 + 50 * r, x + 190, y + 100 + 50 * r);
                m.Text(row + ".txt", x + 200, y + 70 + 50 * r);
            }
        }
        m.Box(group + ".btn", x + 10, y + 10, x + 440, y + 230);
        for (int j = 1; j <= 10; ++j)
            m.Box(group + "." + Numbered("hechengdian", j), x + 20 * j, y + 244, x + 20 * j + 12, y + 256, 2);
    }
    m.Box("gerenpaihang", 0, 0, 960, 640).Box("gerenpaihang.group", 40, 140, 900, 620);
    return m.Bytes();
}

LEADERBOARD_VIEW View(const std::string& name, int32_t classId, int32_t board, int32_t kind = 1)
{
    LEADERBOARD_VIEW view;
    view.text1 = name;
    view.text3 = "ui/icons/rank/board.png";
    view.number1 = classId;
    view.number2 = kind;
    SUB_LEADERBOARD sub;
    sub.leaderboard_id = board;
    view.subs.push_back(sub);
    return view;
}

USER_RANK_SCORE_INFO Entry(int32_t rank, const std::string& id)
{
    USER_RANK_SCORE_INFO entry;
    entry.rank = rank;
    entry.score = 1000 - rank;
    UserInfoBasic info;
    info.m_name = ("N" + id).c_str();
    entry.members.push_back({_UserId(id.c_str()), info});
    return entry;
}

class RankHomepageTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(HomeMovie());
        ranks = CRankMgr::newInstance();
        home = dynamic_cast<DlgRankHomepage*>(lgm->GetDlg(LGM::DLG_RANK_HOMEPAGE));
        honour = dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR));
        ASSERT_NE(nullptr, home);
        ASSERT_NE(nullptr, honour);
        Game::SetClock([this] { return now; });
    }
    void TearDown() override
    {
        Game::SetClock({});
        testkit::DropSingleton<CRankMgr>();
        LobbyScreenFixture::TearDown();
    }
    // Class 1: boards 101 to 100 + challenge; class 3: boards 301 to 300 + overall; class 4:
    // the guild board 43.
    void Views(int challenge, int overall)
    {
        std::vector<LEADERBOARD_VIEW>& views = game->m_vecLeaderboardViews;
        for (int i = 1; i <= challenge; ++i)
            views.push_back(View("Challenge " + std::to_string(i), 1, 100 + i));
        for (int i = 1; i <= overall; ++i)
            views.push_back(View("Overall " + std::to_string(i), 3, 300 + i));
        views.push_back(View("Guilds", 4, 43, 2));
        LEADERBOARD_CLASS first;
        first.text1 = "Challenge";
        game->m_vecLeaderboardClasses = {first};
        game->m_leaderboardLanguage = CStringManager::m_nLanguage;
        game->InitRankDetail();
    }
    void Top(uint32_t board, std::vector<USER_RANK_SCORE_INFO> entries)
    {
        ranks->PushBackRankDetail(board, 0, 3, 1, entries);
    }
    void Frames(int n, int ms = 16)
    {
        for (int i = 0; i < n; ++i) {
            now += uint32_t(ms);
            lgm->Update(ms);
        }
    }
    std::string Card(int g, int s, const std::string& field)
    {
        return "paihangbang." + std::string(kGroups[g]) + ".animgroup." + Numbered("item", s) + "." + field;
    }
    // The dots of a group shown at their lit frame, by index.
    std::vector<int> LitDots(int g)
    {
        std::vector<int> lit;
        for (int j = 1; j <= 10; ++j) {
            fplayer::character* dot = Clip("paihangbang." + std::string(kGroups[g]) + "." + Numbered("hechengdian", j));
            if (dot && dot->m_visible && dot->get_current_frame() == 0)
                lit.push_back(j - 1);
        }
        return lit;
    }
    int ShownDots(int g)
    {
        int shown = 0;
        for (int j = 1; j <= 10; ++j)
            shown += Visible("paihangbang." + std::string(kGroups[g]) + "." + Numbered("hechengdian", j)) ? 1 : 0;
        return shown;
    }
    static RoradeVO::Cursor At(float x, float y)
    {
        RoradeVO::Cursor c;
        c.x = x;
        c.y = y;
        return c;
    }

    testkit::UiStrings strings{2200, {{950, "Rankings"}}};
    CRankMgr* ranks = nullptr;
    DlgRankHomepage* home = nullptr;
    DlgRankHonor* honour = nullptr;
    uint32_t now = 1000;
};

// Views go to the group of their class; a card shows its board's name, its class's title and
// the top rows there are; missing rows are asked for once per board.
TEST_F(RankHomepageTest, CardsShowTheTopRowsAndAskForTheMissingOnce)
{
    Views(3, 12);
    Top(101, {Entry(1, "20001"), Entry(2, "20002")});
    home->Show(true);
    EXPECT_EQ("Rankings", Text("paihangbang.bgtop.text"));
    EXPECT_EQ(3, home->GetBook(0).m_itemCount);
    EXPECT_EQ(0, home->GetBook(1).m_itemCount);
    EXPECT_EQ(12, home->GetBook(2).m_itemCount);
    EXPECT_EQ("Challenge 1", Text(Card(0, 1, "txt")));
    EXPECT_EQ("Challenge", Text(Card(0, 1, "txttitle")));
    EXPECT_EQ("N20001", Text(Card(0, 1, "paihangrwt01.txt")));
    EXPECT_EQ("N20002", Text(Card(0, 1, "paihangrwt02.txt")));
    EXPECT_FALSE(Visible(Card(0, 1, "paihangrwt03.txt"))) << "rank 3 did not come";
    EXPECT_EQ((std::vector<int32_t>{101, 102, 103, 301, 302, 303, 43}), home->GetRequestedBoards());

    // A reply of fewer than three rows leaves the rest hidden without asking again.
    Top(102, {Entry(1, "20005")});
    home->RefreshDetailBook();
    EXPECT_EQ("N20005", Text(Card(0, 2, "paihangrwt01.txt")));
    EXPECT_FALSE(Visible(Card(0, 2, "paihangrwt02.txt")));
    EXPECT_EQ(7u, home->GetRequestedBoards().size());

    Frames(1);
    EXPECT_EQ(3, ShownDots(0));
    EXPECT_EQ(10, ShownDots(2)) << "twelve boards show the ten dots there are";
    EXPECT_EQ(0, ShownDots(1)) << "a group without boards shows none";
    EXPECT_EQ((std::vector<int>{0}), LitDots(0));
}

// The asked boards are kept until a rank screen closes or the page opens 50 minutes after the
// list was started; a board with all three rows is not asked again.
TEST_F(RankHomepageTest, BoardsAreAskedAgainAfterTheRankScreensCloseOrFiftyMinutes)
{
    Views(2, 0);
    home->Show(true);
    ASSERT_EQ((std::vector<int32_t>{101, 102, 43}), home->GetRequestedBoards());
    Top(101, {Entry(1, "20001"), Entry(2, "20002"), Entry(3, "20003")});
    home->Show(false);

    now += 49 * 60 * 1000;
    home->Show(true);
    EXPECT_EQ((std::vector<int32_t>{101, 102, 43}), home->GetRequestedBoards()) << "within 50 minutes";
    home->Show(false);
    now += 2 * 60 * 1000;
    home->Show(true);
    EXPECT_EQ((std::vector<int32_t>{102, 43}), home->GetRequestedBoards()) << "after 50 minutes";

    honour->Show(true);
    honour->Show(false);
    EXPECT_TRUE(home->GetRequestedBoards().empty()) << "the honour screen closed";
    home->RefreshDetailBook();
    EXPECT_EQ((std::vector<int32_t>{101, 102, 43}), home->GetRequestedBoards())
        << "closing forgot every board's rows: each is asked again";
}

// A device up for weeks has a clock past half its range, and it wraps: the 50 minutes still count.
TEST_F(RankHomepageTest, TheFiftyMinutesCountOnAClockPastHalfItsRange)
{
    for (const uint32_t start : {0x90000000u, 0xFFFFF000u}) {
        game->m_vecLeaderboardViews.clear();
        Views(2, 0);
        home->ForceUpdateDetail();
        now = start;
        home->Show(true);
        home->Show(false);
        ASSERT_EQ((std::vector<int32_t>{101, 102, 43}), home->GetRequestedBoards());
        Top(101, {Entry(1, "20001"), Entry(2, "20002"), Entry(3, "20003")});
        now += 51 * 60 * 1000;
        home->Show(true);
        EXPECT_EQ((std::vector<int32_t>{102, 43}), home->GetRequestedBoards()) << std::hex << start;
        home->Show(false);
    }
}

// After 15 idle seconds a carousel moves to its next card, from its last back to its first; one
// card stays; a touch holds every carousel.
TEST_F(RankHomepageTest, CarouselsMoveOnEveryFifteenSecondsAndWrap)
{
    Views(3, 1);
    home->Show(true);
    Frames(1);
    const struct {
        int seconds;
        std::vector<int> challenge;
        std::vector<int> overall;
    } steps[] = {{14, {0}, {0}}, {3, {1}, {0}}, {15, {2}, {0}}, {15, {0}, {0}}};
    for (const auto& step : steps) {
        Frames(step.seconds * 1000 / 16);
        EXPECT_EQ(step.challenge, LitDots(0)) << "after " << step.seconds << " s more";
        EXPECT_EQ(step.overall, LitDots(2)) << "after " << step.seconds << " s more";
        EXPECT_EQ("Overall 1", Text(Card(2, 1, "txt")));
    }
    Frames(10 * 1000 / 16);
    home->onReleased(nullptr, Clip("paihangbang.Ranking02.btn"), 0, At(300, 300));
    Frames(10 * 1000 / 16);
    EXPECT_EQ((std::vector<int>{0}), LitDots(0)) << "a touch on another carousel holds this one too";
}

// A press and release less than 10 units apart on a card opens its board in the honour screen;
// farther apart it was a drag.
TEST_F(RankHomepageTest, ATapOnACardOpensItsBoardButADragDoesNot)
{
    Views(2, 0);
    home->Show(true);
    fplayer::character* touch = Clip("paihangbang.Rankingtz.btn");
    ASSERT_NE(nullptr, touch);
    const struct {
        float from, to;
        bool opens;
    } cases[] = {{200, 209.5f, true}, {200, 210, false}, {200, 188, false}};
    for (const auto& c : cases) {
        honour->Show(false);
        home->Show(true);
        home->onPressed(nullptr, touch, 0, At(c.from, 150));
        home->onClicked(nullptr, touch, 0, At(c.to, 150));
        EXPECT_EQ(c.opens, honour->IsShow()) << c.from << " to " << c.to;
        if (c.opens) {
            EXPECT_EQ(101u, honour->GetDetail()->GetBoardId());
            EXPECT_FALSE(home->IsShow());
            EXPECT_EQ(home, honour->GetLastDlg());
        }
    }
}

} // namespace test_RankHomepageTest
} // namespace
