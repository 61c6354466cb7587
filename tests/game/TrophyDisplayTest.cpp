// Trophies as pictures: a guild's trophy record by the week's reward rules, the honour frame and
// week star over a portrait, a reward's picture and text, and the trophy explanation panel's
// slots through a movie of its clips.
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/TrophyHelp.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DrawnIcons.h"
#include "support/DropSingleton.h"
#include "support/GameDisplayFixture.h"
#include "support/TempDir.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_TrophyDisplayTest {

// A model that counts the live instances, to see what a record deletes.
class CountedModel : public Model {
public:
    // The counter moves only here and in the destructor, so it equals the number of models created
    // and not yet deleted.
    CountedModel() { ++s_live; }
    // Overriding the base destructor means a delete through a plain Model pointer, which is how a
    // record holds it, still lowers the count.
    ~CountedModel() override { --s_live; }
    // One counter serves the whole process. The checks compare absolute values, so a test has to
    // bring it back to zero before it ends.
    static int s_live;
};
int CountedModel::s_live = 0;

// Type 1 is a rank rule, met when the rank is no worse than value: rank 8 meets 10 but not 1. Type
// 2 is a score rule, met by 6000 against 5000. A score rule of -1 matches nothing in these tests.
RewardRule Rule(int type, int value)
{
    RewardRule rule;
    rule.type = type;
    rule.value = value;
    return rule;
}

// The order of rules matters, because the position of the first match becomes the trophy index.
// Guild tests pass board 43 and the week trophy test passes board 42; the flag separates this
// week's rules from last week's on the same board.
LBReward Reward(int board, bool lastWeek, std::vector<RewardRule> rules)
{
    LBReward reward;
    reward.lb_ids = {board};
    reward.is_last_week = lastWeek;
    reward.rules = std::move(rules);
    return reward;
}

class TrophyDisplayTest : public ::testing::Test {
protected:
    // The game is created before the two singletons, and TearDown releases everything in reverse
    // order, so neither singleton outlives the game it was set up with.
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        ranks = CRankMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // The _b fields hold this week's rank and score, the _a fields last week's. Rank 0 means
    // unranked and id 0 means no guild, so the defaults describe a guild that had no rank last
    // week.
    GUILD_BRIEF_INFO Guild(uint32_t id, int rank, int score, int lastRank = 0, int lastScore = 0)
    {
        GUILD_BRIEF_INFO guild;
        guild.id = id;
        guild.trophy_rank_b = rank;
        guild.trophy_score_b = score;
        guild.trophy_rank_a = lastRank;
        guild.trophy_score_a = lastScore;
        return guild;
    }
    testkit::UiStrings strings{2200};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CRankMgr* ranks = nullptr;
};

// Rank rules count only for a ranked guild; score rules always; the first match is the icon.
TEST_F(TrophyDisplayTest, AGuildsTrophyIsItsFirstMatchingRuleElseTheDefault)
{
    // With rank 8 and score 6000, rule 0 fails (8 is worse than 1) and rule 1 passes, giving index
    // 1 although rule 2 would pass as well. With score 10 rule 1 fails too, and rule 2 gives index
    // 2. If nothing matches, the default is index 5, one past the four rules only by the choice of
    // this list.
    ranks->SetData({Reward(43, false, {Rule(1, 1), Rule(2, 5000), Rule(1, 10), Rule(2, -1)}),
                    Reward(43, true, {Rule(1, 3)})});
    const struct {
        const char* what;
        GUILD_BRIEF_INFO guild;
        // This flag switches both the rule list and the guild's pair of numbers. In the last week
        // case rank 50 is ignored and the older rank 2 meets the limit of 3, so the index is 0.
        bool lastWeek;
        int index;
        const char* icon;
    } cases[] = {
        {"first", Guild(7, 1, 0), false, 0, "ui/icons/guild/Diamondfamily.png"},
        {"score before rank", Guild(7, 8, 6000), false, 1, "ui/icons/guild/Platinumfamily.png"},
        {"rank", Guild(7, 8, 10), false, 2, "ui/icons/guild/Goldfamily.png"},
        {"unranked tries scores only", Guild(7, 0, 10), false, 5, "ui/icons/guild/Coralfamily.png"},
        {"no match", Guild(7, 50, 10), false, 5, "ui/icons/guild/Coralfamily.png"},
        {"last week's pair", Guild(7, 50, 10, 2, 0), true, 0, "ui/icons/guild/Diamondfamily.png"},
        {"no guild", Guild(0, 1, 9000), false, -1, ""},
    };
    for (const auto& c : cases) {
        _st_model_info record;
        // A leftover name shows whether the call clears the record: without a guild the name has
        // to end up empty, not "old".
        record.iconName = "old";
        int index = -1;
        ranks->GetGuildTrophyIcon(c.guild, record, index, c.lastWeek);
        EXPECT_EQ(c.index, index) << c.what;
        EXPECT_EQ(c.icon, record.iconName) << c.what;
    }
    // An empty list replaces the earlier rewards. Had they stayed, a guild of rank 1 would get
    // index 0 again.
    ranks->SetData({});
    _st_model_info record;
    // No trophy has index 9, so finding it afterwards proves that the call left the caller's
    // variable alone instead of writing a default.
    int index = 9;
    ranks->GetGuildTrophyIcon(Guild(7, 1, 0), record, index, false);
    EXPECT_EQ(9, index) << "no rewards: nothing chosen";
    EXPECT_EQ("", record.iconName);
}

// A record owns its model: a new trophy, a guild's trophy and every reset delete what it held.
TEST_F(TrophyDisplayTest, ARecordDeletesTheModelItHeldWhenRefilledOrCleared)
{
    ranks->SetData({Reward(43, false, {Rule(1, 1)})});
    _st_model_info record;
    for (int round = 0; round < 3; ++round) {
        // Both places where a record can hold a model are filled, as releasing just one of them
        // would leave the count at 1.
        record.setModel(new CountedModel);
        record.second.reset(new CountedModel);
        EXPECT_EQ(2, CountedModel::s_live);
        int index = -1;
        // Round 0 uses guild id 0, so the record must be emptied even though no trophy follows.
        // Rounds 1 and 2 refill it for guild 7, the last time over a record that already went
        // through a refill.
        ranks->GetGuildTrophyIcon(Guild(round == 0 ? 0u : 7u, 1, 0), record, index, false);
        EXPECT_EQ(0, CountedModel::s_live) << round;
    }
    record.setModel(new CountedModel);
    // The held model is deleted even though the id yields no replacement. The pointer must then be
    // null, since keeping the old address would lead to a second delete later.
    SetTrophyModel(record, 123456, -1, 0.2f);
    EXPECT_EQ(0, CountedModel::s_live);
    EXPECT_EQ(nullptr, record.model) << "no such prototype";
    {
        // The inner scope tests two ways of release: clearModel() for slot 2, and the destructor
        // of help for slot 4.
        st_trophy_help help;
        help.models[2].setModel(new CountedModel);
        help.clearModel();
        EXPECT_EQ(0, CountedModel::s_live);
        // Nothing clears this slot explicitly, so the count after the closing brace reaches zero
        // only if destroying help deletes the model.
        help.models[4].setModel(new CountedModel);
    }
    EXPECT_EQ(0, CountedModel::s_live);
}

// The portraits' frames and stars on a recording display, their pictures served.
class TrophyIconTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the device used below to serve the pictures belongs
        // to it.
        GameDisplayFixture::SetUp();
        std::vector<std::string> names;
        for (const char* frame : g_strUserHeadBorderAddr)
            names.push_back(frame);
        for (const char* star : g_userHeardTrophyAddr)
            names.push_back(star);
        // The same list is used again in Drawn(), where recorded draws are turned back into
        // picture names.
        icons = names;
        // A failure here leaves SetUp at once, but TearDown still runs. The pointers start as
        // null, so deleting the game is harmless in that case.
        ASSERT_TRUE(testkit::ServeIcons(*device, dir, icons));
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        ranks = CRankMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<IconMgr>(); // its atlas belongs to this test's driver
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        GameDisplayFixture::TearDown();
    }
    // The pictures ShowUserTrophyIcon draws, in order, each over the whole portrait.
    std::vector<std::string> Drawn(const _UserId& user, bool star)
    {
        // Draws recorded by an earlier call are dropped, so the result holds this call's pictures
        // alone.
        driver->Rects2D.clear();
        ShowUserTrophyIcon(user, 10, 20, 40, 40, nullptr, star);
        // The call takes a position and a size, the recorded rectangle two corners: 10 + 40 = 50
        // and 20 + 40 = 60.
        for (const auto& r : driver->Rects2D)
            EXPECT_EQ(eng::core::rect<int>(10, 20, 50, 60), r.destination);
        return testkit::DrawnIcons(*driver, icons);
    }

    testkit::TempDir dir;
    std::vector<std::string> icons;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CRankMgr* ranks = nullptr;
};

// The frame of the user's honour group (group 0 without a record or level), and the star of the
// week trophy for the first five rules only.
TEST_F(TrophyIconTest, APortraitGetsItsHonourFrameAndAStarForTheFirstFiveRules)
{
    // Each entry is the first level of its group. Level 25 is past 20, so it falls into group 2,
    // whose frame is head03.
    game->m_honour.groups = {0, 10, 20};
    UserInfo_V2 info;
    info.m_userId = "20002";
    // The user has to be in the cache before GetUser() can return a record for the honour level to
    // be written to.
    session->m_client.GetUserCache().UpdateUser(info, vkrn::USER_MASK_ALL);
    vkrn::User* known = session->m_client.GetUser(_UserId("20002"), false);
    ASSERT_NE(nullptr, known);
    // Attribute 34 carries the honour level as a 32-bit integer. It is set on the client's own
    // record, which the drawing code then reads.
    known->m_attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(25));
    // User 30003 was never cached, so the frame falls back to group 0. Asking for a star adds
    // nothing, as no week trophy is known for that user.
    EXPECT_EQ((std::vector<std::string>{"ui/icons/portrait/head01.png"}), Drawn(_UserId("30003"), true));
    EXPECT_EQ((std::vector<std::string>{"ui/icons/portrait/head03.png"}), Drawn(_UserId("20002"), false));

    std::vector<RewardRule> rules;
    // Rule i accepts ranks up to i, so rank r first matches at index r - 1. Rank 5 gives index 4
    // and the fifth star; rank 6 gives index 5, which has no star.
    for (int i = 1; i <= 6; ++i)
        rules.push_back(Rule(1, i));
    ranks->SetData({Reward(42, false, rules)});
    ranks->m_myTrophyUser = _UserId("10001");
    const struct {
        int rank;
        const char* star;
    } cases[] = {{1, "ui/icons/portrait/star01.png"}, {5, "ui/icons/portrait/star05.png"}, {6, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        // Only the rank changes between cases. Rank 0 is unranked and draws the frame alone,
        // although 0 is numerically below every limit.
        ranks->m_myTrophyRank = c.rank;
        std::vector<std::string> expected = {"ui/icons/portrait/head01.png"};
        if (c.star)
            expected.push_back(c.star);
        EXPECT_EQ(expected, Drawn(_UserId("10001"), true)) << c.rank;
    }
}

TEST_F(TrophyDisplayTest, ARewardShowsItsCurrencyOrTheGoodsCurrencyItem)
{
    // The expected texts come from the game's own formatter, so the test doesn't depend on its
    // wording. Reward types and money kinds are numbered differently: reward type 1 is reefgems,
    // which the formatter knows as kind 3, while gold is 2 in both. The temporary's text is copied
    // at once.
    const std::string gold = GetMoneyTextOrAvatarName(2, 300).c_str();
    const std::string gems = GetMoneyTextOrAvatarName(3, 7).c_str();
    // The reefgems sit in the second place on purpose. The text must show their 7, not the 300
    // that comes first, so the position in the goods list doesn't decide.
    Store goodsWithGems;
    goodsWithGems.goodsCount = 2;
    goodsWithGems.goodsKind[0] = 3;
    goodsWithGems.goodsAmount[0] = 300;
    goodsWithGems.goodsKind[1] = 5;
    goodsWithGems.goodsAmount[1] = 7;
    Store plainGoods;
    plainGoods.goodsCount = 1;
    const struct {
        const char* what;
        const Store* goods;
        int type, quantity;
        const char* picture;
        std::string text;
    } cases[] = {
        {"gold", nullptr, 2, 300, "ui/icons/money/gold.png", gold},
        {"reefgems", nullptr, 1, 7, "ui/icons/money/reefgem.png", gems},
        {"goods: reefgems first", &goodsWithGems, 3, 1, "", gems},
        {"goods without currency", &plainGoods, 3, 1, "", ""},
        {"another type", nullptr, 9, 1, "", "kept"},
    };
    for (const auto& c : cases) {
        ModelInfo preview;
        preview.m_picture = "old";
        // The starting text separates two outcomes: goods without currency clear it, while an
        // unknown reward type leaves it as it was.
        kqv::string_t<512> text("kept");
        SetModelForRankReward(c.goods, c.type, c.quantity, preview, text);
        // For goods only the text is compared, so the empty picture given in those rows is not an
        // expectation.
        if (c.type != 3) {
            EXPECT_EQ(c.picture, preview.m_picture) << c.what;
        }
        EXPECT_EQ(c.text, text.c_str()) << c.what;
    }
}

// Builds the clips that the panel and the tests look up by path. The trailing 3 gives a button
// three frames.
std::string TrophyPanelMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string p = "help.bgtrophyexplain";
    m.Box(p, 100, 100, 860, 540).Box(p + ".btnWindowClose", 800, 100, 850, 150, 3).Text(p + ".txttitle", 300, 110);
    m.Box(p + ".btnplaygame", 400, 480, 560, 530, 3).Text(p + ".btnplaygame.text", 410, 490);
    // The columns are 120 apart and 100 wide: the first spans 220 to 320 and the fifth 700 to 800,
    // which keeps them all inside the panel.
    for (int n = 1; n <= 5; ++n) {
        const std::string q = p + ".quyu0" + std::to_string(n);
        m.Box(q, 100 + n * 120, 200, 200 + n * 120, 400).Text(q + ".text01", 100 + n * 120, 380);
        m.Text(q + ".txtsh01", 100 + n * 120, 400).Box(q + ".displaycallback01", 100 + n * 120, 200, 200 + n * 120, 300);
    }
    // Only column 5 has a description text, because the guild panel shows its first rule there.
    m.Text(p + ".quyu05.textdes", 100, 440);
    return m.Bytes();
}

class TrophyPanelTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(TrophyPanelMovie());
        ranks = CRankMgr::newInstance();
        // The panel clip is assigned before init(), and the check in between stops the setup if
        // the movie lacks it.
        help.panel = Clip("help.bgtrophyexplain");
        ASSERT_NE(nullptr, help.panel);
        help.init(lgm);
    }
    void TearDown() override
    {
        // The help object is a fixture member and is destroyed only after TearDown, so its models
        // are released here while the lobby still exists.
        help.clearModel();
        testkit::DropSingleton<CRankMgr>();
        LobbyScreenFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        // A null text is read as empty, so the checks can compare strings directly.
        const char* t = RoradeVO::GetText(Clip("help.bgtrophyexplain." + path));
        return t ? t : "";
    }

    // An id without an entry here reads as "ui" followed by its number, which is why the titles
    // below are expected as "ui2168" and "ui2163".
    testkit::UiStrings strings{2200, {{2177, "rank %d"}, {2176, "ranks %d-%d"}, {1211, "score %d"},
                                      {2167, "[%s|%s]"}, {2173, "Diamond"}, {2172, "Platinum"}, {2171, "Gold"}}};
    CRankMgr* ranks = nullptr;
    st_trophy_help help;
};

// Rule i goes to clip 5, 1, 2, 3, 4 in turn with its rank band; the slots past the rules empty.
TEST_F(TrophyPanelTest, TheGuildPanelShowsEachRulesNameAndBand)
{
    EXPECT_FALSE(help.IsVisible());
    // A band starts one past the previous rank limit: limits 1 and 3 give "rank 1", then "ranks
    // 2-3". A score rule shows its value without a band.
    ranks->SetData({Reward(43, false, {Rule(1, 1), Rule(1, 3), Rule(2, 100)})});
    // Text is planted in every column first, so an empty column later proves that it was cleared
    // and not merely never filled.
    for (int n = 1; n <= 5; ++n)
        RoradeVO::SetText(Clip("help.bgtrophyexplain.quyu0" + std::to_string(n) + ".txtsh01"), "stale", false);
    // The second argument picks the kind of trophies: 0 for the guild's, 2 for honour.
    help.show(true, 0);
    EXPECT_TRUE(help.IsVisible());
    EXPECT_EQ("ui2168", Text("txttitle"));
    EXPECT_EQ("rank 1", Text("quyu05.txtsh01"));
    EXPECT_EQ("Diamond", Text("quyu05.text01"));
    EXPECT_EQ("[|Diamond]", Text("quyu05.textdes"));
    EXPECT_EQ("ranks 2-3", Text("quyu01.txtsh01"));
    EXPECT_EQ("Platinum", Text("quyu01.text01"));
    EXPECT_EQ("score 100", Text("quyu02.txtsh01"));
    EXPECT_EQ("", Text("quyu03.txtsh01"));
    EXPECT_EQ("", Text("quyu04.txtsh01"));
    // Models are indexed by rule, not by clip: index 2 is the third rule, hence the third guild
    // picture.
    EXPECT_EQ("ui/icons/guild/Goldfamily.png", help.models[2].iconName);

    help.onClicked(help.closeButton);
    EXPECT_FALSE(help.IsVisible());
    EXPECT_EQ("", help.models[4].iconName) << "closing empties the slots";
}

// Honour slots past the configured groups are emptied, not left from an earlier showing.
TEST_F(TrophyPanelTest, TheHonourPanelEmptiesTheSlotsWithoutAGroup)
{
    // The honour panel has its own clip order: its slot 0 is column 4, whereas the guild panel
    // puts its first rule in column 5.
    game->m_honour.groups = {0, 10, 20};
    for (int n = 1; n <= 5; ++n)
        RoradeVO::SetText(Clip("help.bgtrophyexplain.quyu0" + std::to_string(n) + ".txtsh01"), "stale", false);
    help.show(true, 2);
    EXPECT_EQ("ui2163", Text("txttitle"));
    EXPECT_EQ("stale", Text("quyu04.txtsh01")) << "slot 0 has a group but no trophy name: kept";
    EXPECT_EQ("", Text("quyu02.txtsh01"));
    EXPECT_EQ("", Text("quyu01.txtsh01"));
    EXPECT_EQ("", Text("quyu05.txtsh01"));
}

} // namespace test_TrophyDisplayTest
} // namespace
