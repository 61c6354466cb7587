// Contest entry checks (currencies, fee items, guild and guild-bound items), the player's rank
// per leaderboard (asked once, stored from a report, the improvement the result screen reads) and
// the limited offers of the mode-choice screen.
#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildCache.h"

#include <gtest/gtest.h>

#include <string>

namespace contests {

// Fixture that builds a user, a session and a message box around a fresh Game, then watches the
// game from outside. Tests set fees, balances, stacks or ranks directly on these objects, call a
// Game method, and judge it by its return value, by the text queued in the box and by the opcodes
// collected in sent. The game, session and box pointers are valid only between SetUp and TearDown.
class ContestsAndRanksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->SetCurUser(new GameRoomUser());
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        // The tap stores opcodes alone, in sending order, so tests can compare which requests went
        // out but not their contents.
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        // Messages reach the queue that LastText reads because this box is registered in the
        // message box slot.
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        // The contest list is a global that outlives the Game, so it is emptied before and after
        // each test; a leftover record could otherwise be found by its id in a later test.
        g_vecGameMatch.clear();
    }
    void TearDown() override
    {
        g_vecGameMatch.clear();
        // The bag holds the same entry pointers as the user's m_items, so clearing it drops
        // pointers and frees nothing.
        game->m_bagItems.clear();
        testkit::DropSingleton<vkrn::GuildCacheManager>();
        testkit::DropSingleton<CGalExchangeMgr>();
        testkit::DropSingleton<GalleryManager>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // A bag stack of that prototype, bound to a guild when guildId is not 0.
    void AddStack(int protoId, uint32_t count, uint32_t guildId = 0)
    {
        auto* entry = new GameRoomUserItem();
        entry->m_item = new Item();
        entry->m_item->m_protoId = protoId;
        entry->m_item->SetU32Value(3, count);
        // A guild id of 0 leaves the flag and the guild unset, which is how a row describes an
        // unbound stack.
        if (guildId) {
            entry->m_flags = 4;
            entry->m_guildId = guildId;
        }
        game->GetCurUser()->m_items.push_back(entry);
        // The whole list is copied again after each addition, so the bag keeps the insertion order
        // on which the "first stack" rows rely.
        game->m_bagItems = game->GetCurUser()->m_items;
    }
    void JoinGuild(uint32_t id)
    {
        GUILD guild;
        guild.id = id;
        guild.name = "Reef";
        vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
        session->m_client.GetCurUser().SetGuildId(id);
    }
    // An empty result stands for an empty queue as well as for an empty message; rows that expect
    // no message compare with "".
    std::string LastText() const { return box->GetQueue().empty() ? "" : box->GetQueue().back().text; }

    // Only the two fee texts get real formats. Other ids come out as "ui" plus the number, which
    // is why tests expect "ui994" or "ui1948".
    testkit::UiStrings strings{2000, {{1356, "%s %d %s %s"}, {1358, "%s x%d %s"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    std::vector<uint16_t> sent;
};

// The hex escape ends at the 'i' because that is not a hex digit; a letter from a to f in its
// place would be read as part of the character code.
const char kGoldIcon[] = "\x12img src='texture/2d/symbol/gold.png'/\x13";

TEST_F(ContestsAndRanksTest, AContestsFeesAreCheckedInOrderAndShownOnlyWhenAsked)
{
    GameMatch match;
    match.round.values[GameMatchRound::kFeeGold] = 100;
    // One short of the fee of 100, so this and the later balance of 100 test both sides of the
    // limit: 99 is refused, 100 is enough.
    session->m_client.GetCurUser().m_currency2 = 99;
    EXPECT_FALSE(game->ContestEnrollResult(&match, false, nullptr));
    EXPECT_TRUE(box->GetQueue().empty());
    EXPECT_FALSE(game->ContestEnrollResult(&match, true, nullptr));
    // Format 1356 takes icon, amount, icon, icon, so the fee of 100 appears between the first two
    // icons.
    EXPECT_EQ(std::string(kGoldIcon) + " 100 " + kGoldIcon + " " + kGoldIcon, LastText());
    EXPECT_NE(nullptr, box->GetQueue().back().callback) << "the offer leads to buying gold";
    session->m_client.GetCurUser().m_currency2 = 100;
    EXPECT_TRUE(game->ContestEnrollResult(&match, true, nullptr));
    // Keys: the user's own count.
    match.round.values[GameMatchRound::kFeeKeys] = 3;
    // The gold fee is still covered at 100, so the refusal can only come from holding 2 keys where
    // 3 are asked.
    game->GetCurUser()->m_keys = 2;
    EXPECT_FALSE(game->ContestEnrollResult(&match, false, nullptr));
}

// The first stack of a prototype counts; a repeated requirement keeps its first count; a guild
// contest needs a guild and, for kind 2, fee items bound to that guild.
TEST_F(ContestsAndRanksTest, FeeItemsAndGuildsDecideAContest)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> fees; // (id, count), in the record's order
        std::vector<std::pair<int, uint32_t>> stacks; // (count, bound guild)
        int kind;
        bool member;
        bool allowed;
        // The expected text has no item name: format 1358 with a count of 5 and empty strings on
        // both sides gives " x5 ".
        std::string text;
    };
    // In the first row the stacks hold 3 + 4 = 7, yet a fee of 5 is refused because only the first
    // stack's 3 counts. In the third, 500 is asked for 3 and then 9, and a stack of 3 passes
    // because the 9 is ignored. Members always join guild 7, so a stack bound to 8 fails.
    const Row rows[] = {
        {"first stack counts", {{500, 5}}, {{3, 0}, {4, 0}}, 0, false, false, " x5 "},
        {"enough in the first", {{500, 3}}, {{3, 0}, {1, 0}}, 0, false, true, ""},
        {"repeated id keeps the first count", {{500, 3}, {500, 9}}, {{3, 0}}, 0, false, true, ""},
        {"guild contest without a guild", {}, {}, 1, false, false, "ui994"},
        {"guild contest with one", {}, {}, 1, true, true, ""},
        {"bound to another guild", {{500, 1}}, {{1, 8}}, 2, true, false, " x1 "},
        {"bound to this guild", {{500, 1}}, {{1, 7}}, 2, true, true, ""},
        {"not bound", {{500, 1}}, {{1, 0}}, 2, true, false, " x1 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Entries are freed through m_items before both lists are cleared, since the bag shares
        // the pointers; freeing through both would delete each entry twice.
        for (GameRoomUserItem* entry : game->GetCurUser()->m_items)
            delete entry;
        game->GetCurUser()->m_items.clear();
        game->m_bagItems.clear();
        for (const auto& [count, guild] : row.stacks)
            AddStack(500, uint32_t(count), guild);
        // Membership carries over between rows on the shared session, so it is reset before a row
        // may join again.
        session->m_client.GetCurUser().SetGuildId(0);
        if (row.member)
            JoinGuild(7);
        GameMatch match;
        match.value7 = row.kind;
        for (size_t i = 0; i < row.fees.size(); ++i) {
            // Id and count lie in two separate runs of the same array and belong together by equal
            // offset i.
            match.round.values[GameMatchRound::kFeeItemIds + int(i)] = row.fees[i].first;
            match.round.values[GameMatchRound::kFeeItemCounts + int(i)] = row.fees[i].second;
        }
        // Without this, an allowed row would read the refusal text of the row before it.
        box->Clear();
        EXPECT_EQ(row.allowed, game->ContestEnrollResult(&match, true, nullptr));
        EXPECT_EQ(row.text, LastText());
    }
}

// Without a record the room's contest is looked up by attribute 13; a room that names none or an
// unknown one is no obstacle.
TEST_F(ContestsAndRanksTest, TheRoomsContestIsFoundByItsId)
{
    EXPECT_TRUE(game->ContestEnrollResult(nullptr, false, nullptr));
    GameMatch costly;
    costly.values[0] = 12;
    // The user is given no premium currency here, so a refusal shows that this record was found
    // and its fee checked.
    costly.round.values[GameMatchRound::kFeePremium] = 5;
    g_vecGameMatch.push_back(costly);
    game->m_gameInfo.m_attrs[13].m_type = 1;
    game->m_gameInfo.m_attrs[13].m_int = 11;
    EXPECT_TRUE(game->ContestEnrollResult(nullptr, false, nullptr));
    game->m_gameInfo.m_attrs[13].m_int = 12;
    // The lookup returns the address of the element in the global vector, not a copy, so adding
    // contests may invalidate it.
    EXPECT_EQ(&g_vecGameMatch[0], Game::GameMatchCost(12));
    EXPECT_FALSE(game->ContestEnrollResult(nullptr, false, nullptr));
}

// Adds two boards to the base fixture: board 4 with score type 1, and board 9 with score type 0,
// which is treated as a guild board. Rank calls name a board by this pair of id and score type.
class RankTest : public ContestsAndRanksTest {
protected:
    void SetUp() override
    {
        ContestsAndRanksTest::SetUp();
        LEADERBOARD_VIEW players, guilds;
        players.number2 = 1;
        players.subs.resize(1);
        players.subs[0].leaderboard_id = 4;
        players.subs[0].score_type = 1;
        guilds.number2 = 2;
        guilds.subs.resize(1);
        guilds.subs[0].leaderboard_id = 9;
        guilds.subs[0].score_type = 0;
        game->m_vecLeaderboardViews = {players, guilds};
    }
};

TEST_F(RankTest, ARankIsAskedOnceAndStoredFromTheReport)
{
    EXPECT_EQ(-1, game->GetMyRank(5, 1)) << "no such board";
    // The board exists but no report has arrived, so the answer is -1, the same value as for an
    // unknown board.
    EXPECT_EQ(-1, game->GetMyRank(4, 1));
    EXPECT_EQ(-1, game->GetRankDetailInfo(4, 1)->rank);
    game->PushBackMyRankAndScore(4, 1, 12, 300, true, 0, nullptr);
    EXPECT_EQ(12, game->GetMyRank(4, 1));
    EXPECT_EQ(300, game->GetRankDetailInfo(4, 1)->score);
    // A guild board without a guild is answered at once.
    EXPECT_EQ(0, game->GetMyRank(9, 0));
    EXPECT_EQ(0, game->GetRankDetailInfo(9, 0)->rank);
    // A mark for refresh on a fresh answer is only cleared.
    game->GetRankDetailInfo(4, 1)->needRefresh = 1;
    EXPECT_EQ(12, game->GetMyRank(4, 1));
    game->GetRankDetailInfo(4, 1)->needRefresh = 1;
    // The mark was cleared by the previous call and is set again; together with an answer aged by
    // 300 it makes the stored 12 give way to -1.
    game->GetRankDetailInfo(4, 1)->updateTime -= 300;
    EXPECT_EQ(-1, game->GetMyRank(4, 1));
}

TEST_F(RankTest, TheResultScreensBoardTellsWhetherTheRankImproved)
{
    IGM* igm = IGM::newInstance();
    auto* result = new DlgGameResult(igm, "result");
    igm->SetDlg(86, result);
    // Ties the result screen to board 4, so reports for that board decide m_bRankImproved.
    result->m_group.leaderBoardId = 4;
    game->PushBackMyRankAndScore(4, 1, 12, 0, false, 0, nullptr);
    EXPECT_TRUE(game->m_bRankImproved) << "a first rank";
    // A smaller number is the better rank: 12 to 8 counts as improved, and the later step from 8
    // back to 12 does not.
    game->PushBackMyRankAndScore(4, 1, 8, 0, false, 0, nullptr);
    EXPECT_TRUE(game->m_bRankImproved);
    game->PushBackMyRankAndScore(4, 1, 12, 0, false, 0, nullptr);
    EXPECT_FALSE(game->m_bRankImproved);
    // Another board leaves the flag as it is.
    game->m_bRankImproved = true;
    game->PushBackMyRankAndScore(9, 0, 30, 0, false, 0, nullptr);
    EXPECT_TRUE(game->m_bRankImproved);
    igm->Release();
    // The shared TearDown does not drop IGM, so this test has to do it.
    testkit::DropSingleton<IGM>();
}

TEST_F(ContestsAndRanksTest, ALimitedOfferIsSoldOutAtItsLimit)
{
    st_limit_store entry;
    entry.storeId = 31;
    entry.perDay = 2;
    // Bought equals the daily limit, 2 of 2, so the caller's text is shown and no offer index is
    // chosen.
    entry.boughtToday = 2;
    game->m_vecLimitStore = {entry};
    game->BuyLimitStore(31, "sold out");
    EXPECT_EQ("sold out", LastText());
    EXPECT_EQ(0, game->m_limitStoreIndex);
    // The vector holds its own copy of the entry, so the change is made there; 1 of 2 leaves one
    // purchase and brings up the offer with a callback.
    game->m_vecLimitStore[0].boughtToday = 1;
    game->BuyLimitStore(31, "sold out");
    EXPECT_EQ("ui1948", LastText());
    EXPECT_NE(nullptr, box->GetQueue().back().callback);
}

// The gallery's requests go out only while there is something to fetch, each with its wait; a
// confirmed exchange is sent once and marked pending.
TEST_F(ContestsAndRanksTest, GalleryRequestsGoOutOnlyWhenNeeded)
{
    // The wait and interrupt managers exist from the start, while the gallery ones are created
    // later, so the first two calls show that their absence alone stops the requests.
    InterruptMgr::newInstance();
    UIWaitMgr::newInstance();
    game->SendGetGalleryInfo();
    game->SendGetExchangeSkillInfo();
    EXPECT_TRUE(sent.empty()) << "no gallery managers";
    GalleryManager* gallery = GalleryManager::newInstance();
    CGalExchangeMgr* exchange = CGalExchangeMgr::newInstance();
    game->SendGetGalleryInfo();
    game->SendGetExchangeSkillInfo();
    EXPECT_EQ((std::vector<uint16_t>{116, 241}), sent);
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting());
    sent.clear();
    // Each request has its own stop condition: the gallery's need flag is off, and the exchange
    // list counts as received.
    gallery->SetNeedGetGallery(false);
    exchange->m_listReceived = true;
    game->SendGetGalleryInfo();
    game->SendGetExchangeSkillInfo();
    EXPECT_TRUE(sent.empty());

    // The callback reads the pressed button through a pointer: 10 confirms and 20 declines.
    int no = 20, yes = 10;
    game->CallbackGalExchange(&yes);
    EXPECT_TRUE(sent.empty()) << "no skill chosen";
    exchange->m_curSkillId = 33;
    game->CallbackGalExchange(&no);
    EXPECT_TRUE(sent.empty());
    game->CallbackGalExchange(&yes);
    EXPECT_EQ((std::vector<uint16_t>{166}), sent);
    EXPECT_TRUE(exchange->m_needRefresh);
    // The chosen skill 33 is reset to the largest uint32_t value once the request is out, so the
    // choice is used up.
    EXPECT_EQ(uint32_t(-1), exchange->m_curSkillId);
}

} // namespace contests
