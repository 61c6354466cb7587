/*
 * Checks how the client keeps its friend list and black list in step with the lobby, and what it
 * tells a game server about friends in a room. Most tests begin with ServeList, which loads a
 * known set of users, then send further replies or pushes and compare events, both sets and the
 * user cache. The cache is separate from the sets: a user can leave a set and stay cached. The
 * report tests go on to join a room on a fake game server, where the order of messages matters.
 */
#include "SocialTestKit.h"

#include "base/network/NetPacket.h"
#include "support/FakeGameServer.h"
#include "vkrn_client/Friends.h"
#include "vkrn_client/GameServerSession.h"

using socialtest::Body;
using socialtest::LobbyBodyReader;
using vkrn::LobbySession;

namespace {

class FriendsTest : public socialtest::LoggedInTest {
protected:
    // Friend list reply: 101 online, 102 offline, 103 online (102 and 103 mutual), black list 201.
    void ServeList()
    {
        // Sent as 103, 101, 102 while the tests expect 101, 103, 102, so the order seen is the
        // client's own and not that of the wire.
        Body b;
        b.I32(0).U32(3);
        b.Friend("103", "Cora", 1, 1, 7, "hi", 30);
        b.Friend("101", "Abe", 1, 0);
        b.Friend("102", "Bea", 0, 1, 0, "", 20);
        b.U32(1).Id("201").Str("Grim");
        ASSERT_TRUE(Send(0x2153, b));
        ASSERT_TRUE(Settle());
    }
    // Gives the text null for a missing entry, so an index past the end can be compared like any
    // other.
    std::string FriendAt(uint32_t i)
    {
        const vkrn::User* u = client.GetFriendByIndex(i);
        return u ? u->m_userId.c_str() : "null";
    }
};

// Opens up the protected state so that a session can be put in a chosen state without a
// connection.
class StateSession : public LobbySession {
public:
    StateSession() : LobbySession(nullptr) {}
    void ForceState(int s) { m_state = s; }
};


TEST_F(FriendsTest, RequestsOnTheWire)
{
    EXPECT_EQ(client.AddFriend("555", false), 1);
    EXPECT_EQ(client.AddFriend("556", true), 1);
    EXPECT_EQ(client.AddFriendByName("Nemo", true), 1);
    EXPECT_EQ(client.DelFriend("557", false), 1);
    EXPECT_EQ(client.RequestRecommendedFriends(6), 1);
    // Called on the session itself, and answered by the check for 0x1243 at the end.
    EXPECT_EQ(client.GetLobbySession()->GetFriendList(), 1);

    // The rows follow the order of the first four calls above; the other two requests have
    // different bodies and are read after the loop.
    struct Row {
        uint16_t op;
        std::string id;
        uint8_t flag;
    } rows[] = {{0x1241, "555", 0}, {0x1241, "556", 1}, {0x1244, "Nemo", 1}, {0x1242, "557", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        std::vector<uint8_t> body;
        ASSERT_TRUE(Request(r.op, body));
        LobbyBodyReader rd(body);
        std::string text;
        // Starts at 9, which is neither flag value, so a read that stores nothing cannot pass for
        // a match.
        uint8_t flag = 9;
        // Adding by name sends a plain string, while the other requests send a user id, which is
        // encoded differently and needs its own reader.
        ASSERT_TRUE(r.op == 0x1244 ? rd.Str(text) : rd.UserId(text));
        ASSERT_TRUE(rd.U8(flag));
        EXPECT_EQ(text, r.id);
        EXPECT_EQ(flag, r.flag);
        // Nothing may follow the flag.
        EXPECT_EQ(rd.Remaining(), 0u);
    }
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1411, body));
    LobbyBodyReader rd(body);
    std::string me;
    uint32_t count = 0;
    ASSERT_TRUE(rd.UserId(me) && rd.U32(count));
    EXPECT_EQ(me, "10001");
    EXPECT_EQ(count, 6u);
    ASSERT_TRUE(Request(0x1243, body));
    // The list request has no fields; the lobby knows the user from the login.
    EXPECT_TRUE(body.empty());
}

TEST(FriendRequestsTest, RefusedBelowTheLoggedInState)
{
    // Covers each state from 0 up to, but not including, logged in. Every pass uses a new session,
    // so no state carries over.
    for (int state = 0; state < LobbySession::LS_LOGGED_IN; ++state) {
        SCOPED_TRACE(state);
        StateSession s;
        s.ForceState(state);
        EXPECT_EQ(s.AddFriend("5", false), 0);
        EXPECT_EQ(s.AddFriendByName("x", false), 0);
        EXPECT_EQ(s.DelFriend("5", true), 0);
        EXPECT_EQ(s.GetFriendList(), 0);
    }
}

TEST_F(FriendsTest, ListReplyFillsBothSetsAndOrdersOnlineFirst)
{
    ServeList();
    // One event stands for the whole list, not one per friend.
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUserFriendsInfoUpdate"}));
    EXPECT_EQ(client.GetFriendCount(), 3u);
    EXPECT_EQ(client.GetOnlineFriendCount(), 2u);
    EXPECT_EQ(FriendAt(0), "101");
    EXPECT_EQ(FriendAt(1), "103");
    EXPECT_EQ(FriendAt(2), "102");
    // Index 3 is one past the last of three friends and gives a null pointer.
    EXPECT_EQ(FriendAt(3), "null");
    const vkrn::User* cora = client.GetFriend("103");
    ASSERT_NE(cora, nullptr);
    EXPECT_EQ(cora->m_name, "Cora");
    EXPECT_EQ(cora->m_gameId, 7u);
    EXPECT_EQ(cora->m_friendText, "hi");
    EXPECT_EQ(cora->GetFriendIntimacy(), 30u);
    EXPECT_TRUE(cora->IsRealFriend());
    EXPECT_FALSE(cora->NeedUpdate());

    EXPECT_TRUE(client.IsInBlackList("201"));
    EXPECT_EQ(client.GetBlackListCount(), 1u);
    ASSERT_NE(client.GetBlackListByIndex(0), nullptr);
    EXPECT_EQ(client.GetBlackListByIndex(0)->m_name, "Grim");
    EXPECT_EQ(client.GetBlackListByIndex(1), nullptr);
    // The sets do not mix: 201 is found only through the black list, 103 only through the friends.
    EXPECT_EQ(client.GetFriend("201"), nullptr);
    EXPECT_EQ(client.GetBlackList("103"), nullptr);

    // A refused list changes nothing and raises nothing.
    obs.Clear();
    // The counts are zero on purpose. A client that ignored the result 4 would empty its sets, and
    // the count of 3 below would fail.
    ASSERT_TRUE(Send(0x2153, Body().I32(4).U32(0).U32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(obs.events.empty());
    EXPECT_EQ(client.GetFriendCount(), 3u);

    // An empty list empties both sets; the cached users stay.
    ASSERT_TRUE(Send(0x2153, Body().I32(0).U32(0).U32(0)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.Count("OnUserFriendsInfoUpdate"), 1u);
    EXPECT_EQ(client.GetFriendCount(), 0u);
    EXPECT_EQ(client.GetBlackListCount(), 0u);
    EXPECT_EQ(client.GetFriendByIndex(0), nullptr);
    EXPECT_NE(client.GetUserCache().GetUser("103"), nullptr);
}

TEST_F(FriendsTest, BlackListEntryOverwritesTheCachedFriend)
{
    ServeList();
    // A black-list entry for friend 102 overwrites the cached record with its name alone.
    Body b;
    // 102 appears in both parts. The friends are read first and the black list after them, so the
    // black-list record is the one that remains.
    b.I32(0).U32(2);
    b.Friend("101", "Abe", 1, 0);
    b.Friend("102", "Bea", 0, 1, 0, "", 20);
    b.U32(1).Id("102").Str("Bea2");
    ASSERT_TRUE(Send(0x2153, b));
    ASSERT_TRUE(Settle());
    const vkrn::User* bea = client.GetUserCache().GetUser("102");
    ASSERT_NE(bea, nullptr);
    EXPECT_EQ(bea->m_name, "Bea2");
    // The friend record gave relation 1 and intimacy 20 a moment earlier; both are back to zero
    // because the whole record was replaced and not merged.
    EXPECT_EQ(bea->m_relation, 0);
    EXPECT_EQ(bea->GetFriendIntimacy(), 0u);
    EXPECT_EQ(bea->m_portrait, "");
}

TEST_F(FriendsTest, AddAndDeleteReplies)
{
    ServeList();
    obs.Clear();
    Body refused;
    // After the result comes a flag that picks the set, 0 for friends and 1 for the black list. It
    // returns as the last word of the event.
    refused.I32(17).U8(0).Friend("300", "Zed", 1, 1);
    ASSERT_TRUE(Send(0x2151, refused));
    // 103 moves from the friends to the black list.
    Body moved;
    moved.I32(0).U8(1).Friend("103", "Cora", 1, 1);
    ASSERT_TRUE(Send(0x2151, moved));
    Body added;
    added.I32(0).U8(0).Friend("104", "Dan", 0, 1);
    ASSERT_TRUE(Send(0x2151, added));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnAddFriendRet 17 {} false", "OnAddFriendRet 0 {} true",
                                                    "OnAddFriendRet 0 {} false"}));
    ASSERT_EQ(obs.addFriendUsers.size(), 3u);
    EXPECT_STREQ(obs.addFriendUsers[0].m_userId.c_str(), "300");
    EXPECT_EQ(obs.addFriendUsers[0].m_name, "Zed");
    EXPECT_EQ(obs.addFriendUsers[0].m_state, 0); // only id and name
    // A refused add reaches the observer with the user's id and name, but touches neither the
    // cache nor the sets.
    EXPECT_EQ(client.GetUserCache().GetUser("300"), nullptr);
    EXPECT_FALSE(client.IsInBlackList("300"));
    EXPECT_TRUE(client.IsInBlackList("103"));
    EXPECT_EQ(client.GetFriend("103"), nullptr);
    EXPECT_NE(client.GetFriend("104"), nullptr);

    obs.Clear();
    // The reply holds only result, id and flag, so the client looks up the name: Abe for 101 and
    // Grim for 201. It is empty for the unknown 999, and also for 104, whose deletion was refused
    // although Dan is still a friend.
    ASSERT_TRUE(Send(0x2152, Body().I32(0).Id("101").U8(0)));
    ASSERT_TRUE(Send(0x2152, Body().I32(0).Id("999").U8(0)));
    ASSERT_TRUE(Send(0x2152, Body().I32(5).Id("104").U8(0)));
    ASSERT_TRUE(Send(0x2152, Body().I32(0).Id("201").U8(1)));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnDelFriendRet 0 101 Abe false", "OnDelFriendRet 0 999  false",
                                                    "OnDelFriendRet 5 104  false", "OnDelFriendRet 0 201 Grim true"}));
    EXPECT_EQ(client.GetFriend("101"), nullptr);
    // Result 5 leaves 104 in place.
    EXPECT_NE(client.GetFriend("104"), nullptr);
    EXPECT_FALSE(client.IsInBlackList("201"));
    // The cache entry keeps its relation.
    ASSERT_NE(client.GetUserCache().GetUser("101"), nullptr);
}

TEST_F(FriendsTest, UpdatePushesReportOnlineChanges)
{
    ServeList();
    obs.Clear();
    Body off;
    // The leading word is a mask of the fields to take over: 0x08 brings the online state and 0x01
    // the name. The record is always complete, so fields outside the mask must be ignored.
    off.U32(0x08).Friend("101", "Abe", 0, 0);
    ASSERT_TRUE(Send(0x2154, off));
    ASSERT_TRUE(Send(0x2154, off)); // again: no change, nothing raised
    Body on;
    on.U32(0x08).Friend("102", "Bea", 1, 1);
    ASSERT_TRUE(Send(0x2154, on));
    Body rename;
    // The record also says offline and relation 0. With only the name bit set, neither may be
    // applied, and the event is the general update instead of an offline notice.
    rename.U32(0x01).Friend("103", "Cory", 0, 0);
    ASSERT_TRUE(Send(0x2154, rename));
    Body stranger;
    // 777 is not a known user, so its push raises no event and adds nothing to the cache.
    stranger.U32(0x01).Friend("777", "Who", 1, 1);
    ASSERT_TRUE(Send(0x2154, stranger));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events,
              (std::vector<std::string>{"OnFriendOffline 101 Abe", "OnFriendOnline 102 Bea", "OnUserFriendsInfoUpdate"}));
    const vkrn::User* cory = client.GetFriend("103");
    ASSERT_NE(cory, nullptr);
    EXPECT_EQ(cory->m_name, "Cory");
    EXPECT_TRUE(cory->IsOnline()); // the state bit was not in the mask
    EXPECT_TRUE(cory->IsRealFriend()); // nor the relation bit
    EXPECT_EQ(cory->m_friendText, "hi"); // an empty text keeps the old one
    EXPECT_EQ(client.GetUserCache().GetUser("777"), nullptr);
}

TEST_F(FriendsTest, FollowersRecommendationsAndFriendsGuilds)
{
    ServeList();
    obs.Clear();
    Body follower;
    // The leading byte becomes the true in the event. The follower is reported but not cached.
    follower.U8(1).Friend("888", "Fan", 1, 0);
    ASSERT_TRUE(Send(0x2155, follower));
    Body rec;
    // Recommended users are handed to the observer only; they do not enter the cache either.
    rec.U32(2).User("901", "R1").User("902", "R2");
    ASSERT_TRUE(Send(0x4111, rec));
    // Friends' guilds: 101 cached, 999 not.
    Body guilds;
    guilds.U32(2);
    // The guild id is the last field of each record, after two strings. Only the cached 101 takes
    // it, and the reply raises no event of its own.
    guilds.Begin().Id("101").Str("a").Str("b").I32(44).End();
    guilds.Begin().Id("999").Str("a").Str("b").I32(45).End();
    ASSERT_TRUE(Send(0x4122, guilds));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnAddFollowerNotify {} true", "OnRecommendedFriends {}"}));
    EXPECT_EQ(client.GetUserCache().GetUser("888"), nullptr);
    EXPECT_EQ(client.GetUserCache().GetUser("901"), nullptr);
    EXPECT_EQ(client.GetUserCache().GetUser("101")->GetGuildId(), 44u);
    EXPECT_EQ(client.GetUserCache().GetUser("999"), nullptr);
    // The friend's guild record is asked for.
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1282, body));
    uint32_t gid = 0;
    LobbyBodyReader(body).U32(gid);
    EXPECT_EQ(gid, 44u);
}

TEST_F(FriendsTest, ReportHoldsTheMutualFriendsOfTheRoom)
{
    ServeList();
    // 101 is a friend of relation 0, 102 and 103 mutual, 555 a stranger.
    std::set<_UserId> room{"101", "102", "103", "555"};
    // 101 drops out because its relation is 0, and 555 because it is no friend, which leaves 102
    // and 103.
    std::vector<GCFriend> report = client.BuildFriendReport(room);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_STREQ(report[0].m_userId.c_str(), "102");
    EXPECT_EQ(report[0].m_relation, 1);
    EXPECT_EQ(report[0].m_intimacy, 20u);
    EXPECT_STREQ(report[1].m_userId.c_str(), "103");
    EXPECT_EQ(report[1].m_intimacy, 30u);
    // Without a game-server session, or in a room with flag 8, nothing is sent.
    EXPECT_EQ(client.SendFriendReport(room, 0), 0);
    EXPECT_EQ(client.SendFriendReport(room, 8), 0);

    // The message's bytes: count, then id, relation and intimacy per friend.
    CGReportFriends msg;
    msg.m_friends = report;
    // Built with 0, so the opcode 0x130D checked below comes from toNetPack.
    CNetPacket<256> packet(0);
    msg.toNetPack(packet);
    EXPECT_EQ(packet.GetOpcode(), 0x130D);
    std::vector<uint8_t> body(packet.Data(), packet.Data() + packet.Size());
    LobbyBodyReader rd(body);
    uint32_t n = 0;
    std::string id;
    uint8_t relation = 0;
    uint32_t intimacy = 0;
    // Reads the count and the first friend; the test after a real join walks through all entries.
    ASSERT_TRUE(rd.U32(n) && rd.UserId(id) && rd.U8(relation) && rd.U32(intimacy));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(id, "102");
    EXPECT_EQ(relation, 1);
    EXPECT_EQ(intimacy, 20u);
}

// Adds a fake game server to the friend list fixture, so a report can be followed through a
// complete room join.
class FriendReportTest : public FriendsTest {
protected:
    testkit::FakeGameServer gs;

    // Joins room 12 whose flag word is `flags`; the game server names the
    // room's users before it answers the login.
    void JoinWithUsers(uint32_t flags, std::vector<uint8_t>& report, bool& reported)
    {
        ServeList();
        // A join takes two steps: the lobby is asked first, and its reply names the game server to
        // connect to.
        ASSERT_EQ(client.JoinRoom(12, USER_ROLE{}, false), 1);
        std::vector<uint8_t> join;
        ASSERT_TRUE(Request(0x1232, join));
        RoomProperty room;
        room.m_roomId = 12;
        room.m_flags = flags;
        Body reply;
        // Host and port point the client at the fake server; the room record carries the flags
        // that decide whether a report is sent.
        reply.I32(0).Str(gs.Host()).U16(gs.Port()).Str("key").Rec(room);
        ASSERT_TRUE(Send(0x2132, reply));
        // By the time the login has been sent the connection exists, so the Accept below finds it
        // waiting.
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
            auto* s = client.GetGameServerSession();
            return s && s->GetGSState() == vkrn::GameServerSession::GS_LOGIN_SENT;
        }));
        ASSERT_TRUE(gs.Accept());
        // Client and fake server share this thread. The server calls pump while it waits,
        // otherwise the client would stand still and its messages would never arrive.
        gs.pump = [this] { client.Update(); };
        ASSERT_TRUE(gs.Expect(testkit::FakeGameServer::LOGIN));
        // The users must be known before the login reply, since the report is built from them once
        // the login succeeds.
        ASSERT_TRUE(gs.SendUserJoinRoom(12, {{"101", 0, "Abe", "", 0, ""},
                                             {"102", 0, "Bea", "", 0, ""},
                                             {"103", 0, "Cora", "", 0, ""},
                                             {"555", 0, "Stranger", "", 0, ""}}));
        ASSERT_TRUE(gs.Send(testkit::FakeGameServer::LOGIN_RET, Body().I32(0).U32(12).U32(1).U32(2).U32(3).U8(0).bytes));
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 0 12 0") == 1; }));
        testkit::wire::Packet p;
        // The result is stored and not asserted, because one of the tests expects no report. It
        // goes out through a parameter, as ASSERT macros can only be used in functions returning
        // void.
        reported = gs.Expect(testkit::FakeGameServer::REPORT_FRIENDS, p, 300);
        report = p.body;
    }
};


TEST_F(FriendReportTest, MutualFriendsInTheRoomAreReportedAfterTheLogin)
{
    std::vector<uint8_t> body;
    // An ASSERT that fails inside the helper returns from the helper alone. Starting at false
    // makes the check after the call fail in that case.
    bool reported = false;
    JoinWithUsers(0, body, reported);
    ASSERT_TRUE(reported);
    LobbyBodyReader rd(body);
    uint32_t n = 0;
    ASSERT_TRUE(rd.U32(n));
    ASSERT_EQ(n, 2u);
    std::vector<std::string> seen;
    for (uint32_t i = 0; i < n; ++i) {
        std::string id;
        uint8_t relation = 0;
        uint32_t intimacy = 0;
        ASSERT_TRUE(rd.UserId(id) && rd.U8(relation) && rd.U32(intimacy));
        seen.push_back(id + "/" + std::to_string(relation) + "/" + std::to_string(intimacy));
    }
    // Relation 1 with intimacy 20 and 30 are the values ServeList gave to 102 and 103.
    EXPECT_EQ(seen, (std::vector<std::string>{"102/1/20", "103/1/30"}));
    EXPECT_EQ(rd.Remaining(), 0u);
}

TEST_F(FriendReportTest, RoomWithFlagEightGetsNoReport)
{
    std::vector<uint8_t> body;
    // Starts at true, the opposite of the expected result, so a helper that gives up early is not
    // mistaken for a missing report.
    bool reported = true;
    JoinWithUsers(8, body, reported);
    EXPECT_FALSE(reported);
}

} // namespace
