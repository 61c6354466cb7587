// The guild contest's result on a match movie of its clips: each side named by the first of its
// players who is in a guild, the win and loss looks, the honour of the contest, the count-down and
// the button that leads on.
#include "Game/menu/DlgGuildMatchResult.h"

#include "Game/data/GameMatch.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>

namespace guild_result_test {

const std::string kRes = "moduleFamilysettlement";

std::string Side(int s)
{
    return kRes + ".bggroup0" + std::to_string(s);
}

std::string GuildResultMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kRes, 0, 0, 960, 640);
    m.Box(kRes + ".btnnextgame", 700, 560, 860, 620).Box(kRes + ".btnnextgame.bg", 700, 560, 860, 620, 2);
    m.Text(kRes + ".btnnextgame.txtnextgame", 720, 580).Text(kRes + ".bgtop.text", 400, 20);
    m.Text(kRes + ".bgtime.txtMatchResultCount", 800, 20);
    for (int s = 1; s <= 2; ++s) {
        const std::string g = Side(s);
        const int x = s == 1 ? 60 : 500;
        m.Box(g, x, 100, x + 400, 500);
        for (int h = 1; h <= 4; ++h)
            m.Box(g + ".bgheadgroup.displaycallback0" + std::to_string(h), x + h * 80, 300, x + h * 80 + 60, 360);
        m.Box(g + ".displaycallback01", x, 110, x + 60, 170);
        m.Text(g + ".txtfamilyname", x + 80, 120).Text(g + ".txtfamilyhonor", x + 80, 200);
        m.Box(g + ".bgfamilynumber", x + 70, 190, x + 200, 230).Box(g + ".bgwinlose", x, 400, x + 100, 450, 2);
    }
    // The screens it hands on to.
    m.Box("modulesettlement", 0, 0, 960, 640).Box("moudelobserveresult", 0, 0, 960, 640);
    return m.Bytes();
}

class DlgGuildMatchResultTest : public testkit::MatchEndFixture {
protected:
    DlgGuildMatchResultTest() : MatchEndFixture({{147, "Contest"}, {148, "Next"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(GuildResultMovie());
        savedMatches = g_vecGameMatch;
        g_vecGameMatch.clear();
        result = MatchDlg<DlgGuildMatchResult>(IGM::DLG_GUILD_MATCH_RESULT);
        ASSERT_NE(nullptr, result);
    }
    void TearDown() override
    {
        g_vecGameMatch = savedMatches;
        MatchEndFixture::TearDown();
    }
    // A player of that side on the board, known to the platform as a member of the guild (0: none).
    void Player(uint32_t id, int side, unsigned guild)
    {
        AddRow(id, side, 100, "p" + std::to_string(id));
        UserInfo_V2 info;
        info.m_userId = id;
        session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
        if (vkrn::User* user = session->m_client.GetUser(_UserId(std::to_string(id).c_str()), false))
            user->SetGuildId(guild);
    }
    static void Guild(unsigned id, const char* name)
    {
        GUILD guild;
        guild.id = id;
        guild.name = name;
        vkrn::GuildCacheManager::s_instance->UpdateGuild(guild);
    }
    // The room's contest: its type and the first values of its won and lost sets.
    void Contest(int type, int won, int lost)
    {
        GameMatch match;
        match.values[0] = 77;
        match.value7 = type;
        match.round.values[9] = won;
        match.round.values[19] = lost;
        g_vecGameMatch.push_back(match);
        game->m_gameInfo.m_attrs[13].m_type = 1;
        game->m_gameInfo.m_attrs[13].m_int = 77;
    }
    // The second team counters: 0 for a side that won.
    void Outcome(int side0, int side1)
    {
        Ground().m_seatRanks[0] = side0;
        Ground().m_seatRanks[1] = side1;
    }

    DlgGuildMatchResult* result = nullptr;
    std::vector<GameMatch> savedMatches;
};

// A side is named by the first of its rows whose player is in a guild (names lose their markup
// bytes); rows of neither side are skipped; the winner shows the win look.
TEST_F(DlgGuildMatchResultTest, EachSideIsNamedByItsFirstPlayerInAGuild)
{
    ASSERT_NE(nullptr, vkrn::GuildCacheManager::s_instance.get());
    Guild(5, "Ree\x12" "fers");
    Guild(6, "Kelp");
    Player(31, 0, 0);
    Player(32, 0, 5);
    Player(50, 7, 6);
    Player(41, 1, 6);
    Outcome(0, 1);
    result->Show(true);
    EXPECT_EQ("Reefers", Text(Side(1) + ".txtfamilyname"));
    EXPECT_EQ("Kelp", Text(Side(2) + ".txtfamilyname"));
    EXPECT_EQ(0, Frame(Side(1) + ".bgwinlose"));
    EXPECT_EQ(1, Frame(Side(2) + ".bgwinlose"));
    EXPECT_EQ("Next", Text(kRes + ".btnnextgame.txtnextgame"));
    EXPECT_EQ("Contest", Text(kRes + ".bgtop.text"));
}

// Each showing names the sides from its own board: the guilds of an earlier match do not stay.
TEST_F(DlgGuildMatchResultTest, AnotherMatchNamesItsOwnGuilds)
{
    Guild(5, "Reefers");
    Guild(6, "Kelp");
    Player(31, 0, 5);
    Player(41, 1, 6);
    Outcome(0, 1);
    Contest(2, 30, 5);
    result->Show(true);
    EXPECT_EQ("30", Text(Side(1) + ".txtfamilyhonor"));
    result->Show(false);
    // The lobby's contest list is read anew between the matches: the old records are gone.
    g_vecGameMatch.clear();
    g_vecGameMatch.shrink_to_fit();
    GameMatch other;
    other.values[0] = 78;
    other.value7 = 2;
    other.round.values[9] = 1;
    other.round.values[19] = 1;
    g_vecGameMatch.push_back(other);
    Contest(2, 40, 6);
    Ground().m_scoreBoard.clear();
    Guild(7, "Coral");
    Guild(8, "Wrasse");
    Player(51, 0, 7);
    Player(61, 1, 8);
    Outcome(1, 0);
    result->Show(true);
    EXPECT_EQ("Coral", Text(Side(1) + ".txtfamilyname"));
    EXPECT_EQ("Wrasse", Text(Side(2) + ".txtfamilyname"));
    EXPECT_EQ(1, Frame(Side(1) + ".bgwinlose"));
    EXPECT_EQ(0, Frame(Side(2) + ".bgwinlose"));
    EXPECT_EQ("6", Text(Side(1) + ".txtfamilyhonor")) << "this contest's honour, from its own record";
    EXPECT_EQ("40", Text(Side(2) + ".txtfamilyhonor"));
}

// A side without players shows the loss look even when its counter says it won.
TEST_F(DlgGuildMatchResultTest, ASideWithoutPlayersLosesAndHasNoName)
{
    Player(31, 0, 0);
    Outcome(0, 0);
    result->Show(true);
    EXPECT_EQ("", Text(Side(1) + ".txtfamilyname"));
    EXPECT_EQ(0, Frame(Side(1) + ".bgwinlose"));
    EXPECT_EQ(1, Frame(Side(2) + ".bgwinlose"));
}

// The honour is the won or the lost set's first value, shown only for a contest of type 2 and a
// value of at least 1.
TEST_F(DlgGuildMatchResultTest, HonourShowsForGuildContestsThatPayIt)
{
    const struct {
        int type, won, lost;
        bool shown0, shown1;
        const char* honour0;
        const char* honour1;
    } rows[] = {
        {2, 30, 5, true, true, "30", "5"},
        {2, 30, 0, true, false, "30", ""},
        {1, 30, 5, false, false, "", ""},
    };
    for (const auto& r : rows) {
        g_vecGameMatch.clear();
        Contest(r.type, r.won, r.lost);
        Outcome(0, 1);
        // A fresh screen, as at the first match of a run.
        DlgGuildMatchResult fresh(igm, kRes.c_str());
        fresh.Init();
        fresh.Show(true);
        EXPECT_EQ(r.shown0, Visible(Side(1) + ".bgfamilynumber")) << r.type << " " << r.won;
        EXPECT_EQ(r.shown1, Visible(Side(2) + ".bgfamilynumber")) << r.type << " " << r.lost;
        EXPECT_EQ(r.honour0, Text(Side(1) + ".txtfamilyhonor"));
        EXPECT_EQ(r.honour1, Text(Side(2) + ".txtfamilyhonor"));
    }
    g_vecGameMatch.clear();
    result->Show(true);
    EXPECT_FALSE(Visible(Side(1) + ".bgfamilynumber")) << "no contest record";
}

// The count-down shows the seconds left of the result wait down to -999 ms, then stops writing.
TEST_F(DlgGuildMatchResultTest, TheCountDownStopsAfterTheWait)
{
    result->Show(true);
    const struct {
        int since;
        const char* text;
    } rows[] = {{5400, "24"}, {30999, "0"}, {31000, "0"}, {29000, "1"}, {31000, "1"}};
    for (const auto& r : rows) {
        Ground().m_sinceGameOver = r.since;
        result->Update(16);
        EXPECT_EQ(r.text, Text(kRes + ".bgtime.txtMatchResultCount")) << r.since;
    }
}

// The button leads to the settlement, or to the observer result for a spectator.
TEST_F(DlgGuildMatchResultTest, TheButtonLeadsOnToTheSettlementOrTheObserverResult)
{
    for (bool observer : {false, true}) {
        if (observer)
            Observe();
        igm->CloseAllDlg(nullptr);
        result->Show(true);
        RoradeVO::Cursor cursor{};
        fplayer::character* button = Clip(kRes + ".btnnextgame");
        EXPECT_TRUE(result->onPressed(nullptr, button, 0, cursor));
        EXPECT_EQ(1, Frame(kRes + ".btnnextgame.bg"));
        EXPECT_TRUE(result->onReleased(nullptr, button, 0, cursor));
        EXPECT_EQ(0, Frame(kRes + ".btnnextgame.bg"));
        EXPECT_TRUE(result->onClicked(nullptr, button, 0, cursor));
        EXPECT_FALSE(result->IsShow());
        EXPECT_EQ(!observer, igm->GetDlg(IGM::DLG_GAME_RESULT)->IsShow()) << observer;
        EXPECT_EQ(observer, igm->GetDlg(IGM::DLG_OBSERVER_RESULT)->IsShow()) << observer;
    }
}

} // namespace guild_result_test
