/*
 * Checks the leaderboard requests byte by byte and the decoding of the replies, including bodies
 * that end early or carry more than the reader knows. Replies are sent through the logged-in
 * client and reach Capture, which keeps the decoded records and also lets the event line be
 * recorded. Ranked users additionally have to turn up in the client's user cache. The last test
 * needs no client and feeds a packet straight to the response class.
 */
#include "SocialTestKit.h"

#include "vkrn_client/Leaderboard.h"

using socialtest::Body;
using socialtest::LobbyBody;
using socialtest::LobbyBodyReader;

namespace {

class LeaderboardTest : public socialtest::LoggedInTest {
protected:
    // The recorded event lines show lists as {}, so the records themselves are copied here for
    // field checks. Each override then calls the base, without which cap.events and cap.Count
    // would miss the call.
    struct Capture : socialtest::SocialObserver {
        std::vector<LEADERBOARD_VIEW> views;
        std::vector<LEADERBOARD_CLASS> classes;
        std::string text;
        std::vector<USER_RANK_SCORE_INFO> entries;
        void OnLeaderboardListRet(int r, const std::string& t, const std::vector<LEADERBOARD_CLASS>& c,
                                  const std::vector<LEADERBOARD_VIEW>& v) override
        {
            text = t;
            classes = c;
            views = v;
            VkrnRecordingObserver::OnLeaderboardListRet(r, t, c, v);
        }
        void OnLeaderboardRankRet(int r, uint32_t id, uint32_t type, uint32_t first, uint32_t count,
                                  const std::vector<USER_RANK_SCORE_INFO>& e) override
        {
            entries = e;
            VkrnRecordingObserver::OnLeaderboardRankRet(r, id, type, first, count, e);
        }
    } cap;

    void SetUp() override
    {
        LoggedInTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the client is used.
        if (HasFatalFailure())
            return;
        // The login ran with obs registered. It is swapped for cap afterwards, so each reply is
        // recorded by one observer and the login events stay out of cap.
        client.RemoveObserver(&obs);
        client.AddObserver(&cap);
        watched = &cap;
    }

    // One ranked entry held by the given members (id, name, gender).
    static void Entry(Body& b, const std::string& id, int32_t score, int32_t rank,
                      const std::vector<std::tuple<std::string, std::string, uint8_t>>& members)
    {
        // The member count goes ahead of the members, which are written inside the entry's Begin
        // and End without a bracket of their own.
        b.Begin().Id(id).I32(score).I32(rank).U32(static_cast<uint32_t>(members.size()));
        for (const auto& [mid, name, gender] : members)
            b.Id(mid).Str(name).Str("p").U8(gender);
        b.End();
    }
};


TEST_F(LeaderboardTest, RequestsOnTheWire)
{
    EXPECT_EQ(client.RequestLeaderboardRank(7, 1, 1, 3), 1);
    EXPECT_EQ(client.RequestLeaderboarList(), 1);
    EXPECT_EQ(client.RequestUserLeaderboardScore(5, "2002", 2), 1);
    EXPECT_EQ(client.RequestCurUserLeaderboardScore(6, 0), 1);
    EXPECT_EQ(client.RequestFriendLeaderboardScore(9), 1);

    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1442, body));
    std::vector<uint8_t> expected = LobbyBody().UserId("10001").I32(7).I32(1).I32(1).I32(3).bytes();
    // Comparing whole bodies also catches a missing or extra byte, which reading field by field
    // could miss.
    EXPECT_EQ(body, expected);
    ASSERT_TRUE(Request(0x1441, body));
    EXPECT_EQ(body, LobbyBody().UserId("10001").bytes());
    ASSERT_TRUE(Request(0x1261, body));
    EXPECT_EQ(body, LobbyBody().I32(5).U32(1).UserId("2002").U8(2).bytes());
    // Both score calls use 0x1261 and are read in the order sent. The current-user variant has the
    // same layout, with the client filling in 10001 itself.
    ASSERT_TRUE(Request(0x1261, body));
    EXPECT_EQ(body, LobbyBody().I32(6).U32(1).UserId("10001").U8(0).bytes());
    ASSERT_TRUE(Request(0x1262, body));
    EXPECT_EQ(body, LobbyBody().I32(9).bytes());
}

TEST_F(LeaderboardTest, CatalogueViewsWithOldAndNewLayouts)
{
    Body b;
    b.I32(0).U32(2);
    // An old view: ends right after its sub-leaderboards.
    b.Begin().Str("v1").Str("w1").I32(1).I32(2).I32(3).U32(1);
    // The view's bracket closes right after this nested one, so the reader has to notice the end
    // of the record and leave the later fields at their defaults.
    b.Begin().Str("a").Str("b").Str("c").I32(40).I32(2).End();
    b.End();
    // A newer view: all optional fields and ten unknown bytes.
    b.Begin().Str("v2").Str("w2").I32(4).I32(5).I32(6).U32(0).Str("t3").Str("t4").I32(7).I32(8).I32(9).I32(10);
    for (int i = 0; i < 10; ++i)
        b.U8(0xEE);
    b.End();
    // This text is read correctly only if the reader jumps to the end of the second view and over
    // its ten unknown bytes; otherwise "cat" and the class after it would be garbled.
    b.Str("cat").U32(1);
    b.Begin().I32(12).Str("x").Str("y").Str("z").I32(99).End();
    ASSERT_TRUE(Send(0x4151, b));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cap.Count("OnLeaderboardListRet 0 cat {} {}"), 1u);
    ASSERT_EQ(cap.views.size(), 2u);
    const LEADERBOARD_VIEW& v1 = cap.views[0];
    EXPECT_EQ(v1.text1, "v1");
    EXPECT_EQ(v1.number3, 3);
    ASSERT_EQ(v1.subs.size(), 1u);
    EXPECT_EQ(v1.subs[0].leaderboard_id, 40);
    EXPECT_EQ(v1.subs[0].score_type, 2);
    EXPECT_EQ(v1.text3, "");
    EXPECT_EQ(v1.text4, "");
    EXPECT_EQ(v1.number4 + v1.number5 + v1.number6 + v1.number7, 0);
    const LEADERBOARD_VIEW& v2 = cap.views[1];
    EXPECT_EQ(v2.text1, "v2");
    EXPECT_EQ(v2.text4, "t4");
    EXPECT_EQ(v2.number7, 10);
    ASSERT_EQ(cap.classes.size(), 1u);
    EXPECT_EQ(cap.classes[0].class_id, 12u);
    EXPECT_EQ(cap.classes[0].text3, "z");
    EXPECT_EQ(cap.classes[0].last, 99u);
    // The class record sent here has no place for number2, number3 and text4, so they come out as
    // zero and empty.
    EXPECT_EQ(cap.classes[0].number2, 0u);
    EXPECT_EQ(cap.classes[0].number3, 0u);
    EXPECT_EQ(cap.classes[0].text4, "");

    // A reply that ends after the views has no text and no classes.
    cap.Clear();
    Body shortReply;
    shortReply.I32(0).U32(0);
    ASSERT_TRUE(Send(0x4151, shortReply));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cap.events, (std::vector<std::string>{"OnLeaderboardListRet 0  {} {}"}));
    EXPECT_TRUE(cap.classes.empty());
}

TEST_F(LeaderboardTest, RankReplyCachesTheRankedUsers)
{
    Body b;
    // The result comes first, then the request echoed as id 7, type 1, first 1 and count 3, then
    // the number of entries, which may be lower than the count asked for.
    b.I32(0).I32(7).I32(1).I32(1).I32(3).U32(2);
    Entry(b, "2002", 900, 1, {{"2002", "Dory", 2}, {"", "Nobody", 1}});
    Entry(b, "3003", 800, 2, {{"3003", "Hidden", 254}, {"4004", "Gill", 1}});
    ASSERT_TRUE(Send(0x4152, b));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cap.events, (std::vector<std::string>{"OnLeaderboardRankRet 0 7 1 1 3 {}"}));
    ASSERT_EQ(cap.entries.size(), 2u);
    EXPECT_EQ(cap.entries[1].score, 800);
    EXPECT_EQ(cap.entries[1].rank, 2);
    ASSERT_EQ(cap.entries[1].members.size(), 2u); // the whole list is delivered
    const auto& cache = client.GetUserCache();
    ASSERT_NE(cache.GetUser("2002"), nullptr);
    EXPECT_EQ(cache.GetUser("2002")->m_name, "Dory");
    EXPECT_EQ(cache.GetUser("2002")->m_gender, 2);
    EXPECT_NE(cache.GetUser("4004"), nullptr);
    EXPECT_EQ(cache.GetUser("3003"), nullptr); // gender 254
    // Four members are listed; the empty id and gender 254 are passed over, which leaves 2002 and
    // 4004.
    EXPECT_EQ(cache.Count(), 2u);

    // A refused reply caches nobody.
    Body refused;
    refused.I32(5).I32(7).I32(1).I32(1).I32(3).U32(1);
    // The entry is well formed, so it is the result 5 that keeps 5005 out of the cache; the
    // observer still hears the reply.
    Entry(refused, "5005", 1, 1, {{"5005", "Five", 1}});
    ASSERT_TRUE(Send(0x4152, refused));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cap.Count("OnLeaderboardRankRet 5 7 1 1 3 {}"), 1u);
    EXPECT_EQ(cache.GetUser("5005"), nullptr);
}

TEST_F(LeaderboardTest, ScoreRepliesAndRankChanges)
{
    Body oldScore;
    // The body stops after the entry count, so the event shows type 0, an empty text and false.
    oldScore.I32(0).I32(5).U32(0); // without the trailing fields
    ASSERT_TRUE(Send(0x2171, oldScore));
    Body friends;
    friends.I32(2).I32(5).U32(0).Str("fr").U8(3).U8(1);
    ASSERT_TRUE(Send(0x2171, friends));
    // The byte after the three numbers picks the callback: 1 gives the team one, 0 the user one.
    // The second body ends at that byte, so its event has an empty name.
    ASSERT_TRUE(Send(0x2172, Body().I32(5).I32(10).I32(4).U8(1).Str("Team board")));
    ASSERT_TRUE(Send(0x2172, Body().I32(6).I32(3).I32(9).U8(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(cap.events, (std::vector<std::string>{"OnUserLeaderboardScoreRet 0 5 0 {}  false",
                                                    "OnUserLeaderboardScoreRet 2 5 3 {} fr true",
                                                    "OnTeamLeaderboardScoreRankChanged 5 10 4 Team board",
                                                    "OnUserLeaderboardScoreRankChanged 6 3 9 "}));
}

TEST(LeaderboardRecordsTest, HostileCountsAndOffsetsStayInsideTheBody)
{
    // An entry announcing a million members with a few bytes left, and a
    // record end far past the body.
    CNetPacket<64> p(0x4152);
    p << int32_t(0) << int32_t(1) << int32_t(1) << int32_t(1) << int32_t(1) << uint32_t(3);
    // The first of three announced entries: its end lies at 0xFFFFFF, and it claims 1000000
    // members although two bytes follow.
    p << uint32_t(0xFFFFFF) << _UserId("7") << int32_t(1) << int32_t(1) << uint32_t(1000000);
    p << uint8_t(1) << uint8_t(2);
    TCGetLeaderboardRankResponse msg;
    msg.loadFromNetPack(p);
    // Reading stops where the body runs out, so at most the first entry is kept, and the packet is
    // left fully consumed with its position inside the body.
    EXPECT_LE(msg.m_entries.size(), 1u);
    EXPECT_EQ(p.Remaining(), 0u);
}

} // namespace
