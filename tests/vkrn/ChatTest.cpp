/*
 * Checks the client's chat in both directions against fake servers. For outgoing lines a test
 * calls the client, takes the packet from the fake lobby or game server, and compares its fields
 * as one string. For incoming lines it sends a hand-built body, lets the client process it, and
 * compares the observer's recorded events. The lobby tests need just the logged-in client, while
 * the room tests first go through a whole room join, since room lines and guild creation travel
 * over the game-server session.
 */
#include "SocialTestKit.h"

#include "support/FakeGameServer.h"
#include "vkrn_client/Chat.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/GuildOperations.h"

using socialtest::Body;
using socialtest::LobbyBodyReader;
using vkrn::vkrn_client;

namespace {

class ChatTest : public socialtest::LoggedInTest {
protected:
    // Builds the body of a lobby chat line (0x2121). The order of the fields is the wire order,
    // with the game id after the channel; the game server's lines below have no such field.
    Body Line(int32_t result, int32_t type, uint32_t channel, uint32_t gameId, const std::string& sender,
              const std::string& senderName, const std::string& receiver, const std::string& receiverName,
              const std::string& text)
    {
        Body b;
        b.I32(result).I32(type).U32(channel).U32(gameId).Id(sender).Str(senderName).Id(receiver).Str(receiverName);
        b.Str(text);
        return b;
    }
    // Reads a chat request: type, receiver, channel and text.
    static std::string ChatFields(const std::vector<uint8_t>& body)
    {
        LobbyBodyReader rd(body);
        int32_t type = -1, channel = -1;
        std::string to, text;
        // A missing field and bytes left over both give "bad", so a request that gained or lost a
        // field fails the comparison. A good one reads like "0|2002|0|hi there".
        if (!(rd.I32(type) && rd.UserId(to) && rd.I32(channel) && rd.Str(text)) || rd.Remaining() != 0)
            return "bad";
        return std::to_string(type) + "|" + to + "|" + std::to_string(channel) + "|" + text;
    }
};

// A client that has joined room 12 on a fake game server.
class RoomChatTest : public ChatTest {
protected:
    testkit::FakeGameServer gs;

    // Walks the join in the order the client needs: the lobby's join reply names the fake game
    // server, the client connects and sends its login, the server answers it, and the observer
    // hears of the join.
    void SetUp() override
    {
        ChatTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so the failure has to be
        // checked before the client is used.
        if (HasFatalFailure())
            return;
        // The client's own game id is a static, so it outlives the test; TearDown sets it back to
        // 0. The tests below expect this 4321 in events and packets.
        vkrn_client::s_ggi = 4321;
        ASSERT_EQ(client.JoinRoom(12, USER_ROLE{}, false), 1);
        std::vector<uint8_t> join;
        ASSERT_TRUE(Request(0x1232, join));
        RoomProperty room;
        room.m_roomId = 12;
        Body reply;
        reply.I32(0).Str(gs.Host()).U16(gs.Port()).Str("key").Rec(room);
        ASSERT_TRUE(Send(0x2132, reply));
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] {
            auto* s = client.GetGameServerSession();
            return s && s->GetGSState() == vkrn::GameServerSession::GS_LOGIN_SENT;
        }));
        ASSERT_TRUE(gs.Accept());
        // The client runs on Update calls, so the fake server gets them as its pump and the client
        // can take its turn while the test is inside ServeLogin.
        gs.pump = [this] { client.Update(); };
        testkit::GameLoginScript script;
        ASSERT_TRUE(gs.ServeLogin(script));
        ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.Count("OnJoinRoomRet 0 12 0") == 1; }));
        // Drops the events of the join, since the tests below compare the whole list or wait for
        // its size.
        obs.Clear();
    }
    void TearDown() override { vkrn_client::s_ggi = 0; }
};


TEST_F(ChatTest, LinesGoOutOnTheirChannels)
{
    EXPECT_EQ(client.Chat("2002", "hi there"), 1);
    EXPECT_EQ(client.ChatInChannel(static_cast<MESSAGE_CHANNEL>(3), "world"), 1);
    // No game-server session: a room line is not sent anywhere.
    EXPECT_EQ(client.ChatInChannel(MESSAGE_CHANNEL_ROOM, "room"), 0);
    // A guild line is a guild operation, never a chat request.
    EXPECT_EQ(client.ChatInChannel(MESSAGE_CHANNEL_GUILD, "guild"), 1);
    EXPECT_EQ(client.ChatInChannel(static_cast<MESSAGE_CHANNEL>(8), "sys"), 1);

    std::vector<std::string> seen;
    // Five calls, four requests: the room line returned 0 and must not show up among them.
    for (int i = 0; i < 4; ++i) {
        testkit::wire::Packet p;
        ASSERT_TRUE(lobby.Next(p));
        if (p.opcode == 0x1221) {
            seen.push_back(ChatFields(p.body));
        } else if (p.opcode == 0x1271) {
            LobbyBodyReader rd(p.body);
            // The two numbers start at 9, so the zeros expected below must have come from the
            // packet.
            uint32_t kind = 0, p1 = 9, p2 = 9;
            std::string target, text;
            ASSERT_TRUE(rd.U32(kind) && rd.UserId(target) && rd.U32(p1) && rd.U32(p2) && rd.Str(text));
            seen.push_back("guild " + std::to_string(kind) + "|" + target + "|" + std::to_string(p1) + "|" +
                           std::to_string(p2) + "|" + text);
        } else {
            seen.push_back("op " + std::to_string(p.opcode));
        }
    }
    // The requests are expected in the order of the calls. A direct message goes out on channel 0
    // with its receiver, a channel line with an empty one, and the guild line as operation 8.
    EXPECT_EQ(seen, (std::vector<std::string>{"0|2002|0|hi there", "0||3|world", "guild 8||0|0|guild", "0||8|sys"}));
    EXPECT_TRUE(NoRequest());
}

TEST_F(ChatTest, LobbyLinesReachTheObserversWithNamesFilledIn)
{
    // Pairs one incoming line with the events it must cause; an empty list means it is swallowed.
    // For type 101 the text up to the first "|" is the tag: "iry|12|x" becomes an accepting reply
    // (true) and "irn" a declining one (false), with the line's result and game id passed along.
    // "zz|iry" causes nothing, because "iry" is not in first place.
    struct Row {
        Body line;
        std::vector<std::string> events;
    } rows[] = {
        {Line(0, 0, 1, 77, "2002", "Dory", "10001", "Me", "hello"),
         {"OnChatMsg 0 0 1 77 2002 Dory 10001 Me hello"}},
        // Empty names become the ids' default names.
        {Line(0, 0, 0, 77, "2002", "", "10001", "", "psst"), {"OnChatMsg 0 0 0 77 2002 KQV2002 10001 KQV10001 psst"}},
        // A failed line is delivered with its code.
        {Line(31, 0, 1, 0, "2002", "Dory", "", "", "x"), {"OnChatMsg 31 0 1 0 2002 Dory   x"}},
        // System channels: the receiver and the text only.
        {Line(0, 4, 10, 77, "2002", "Dory", "3003", "", "notice"), {"OnSysMsg 4 3003 KQV3003 notice"}},
        {Line(0, 0, 8, 77, "2002", "Dory", "3003", "Gil", "sys"), {"OnSysMsg 0 3003 Gil sys"}},
        // Command lines: invitation replies, logged tags and unknown tags.
        {Line(0, 101, 0, 77, "2002", "", "10001", "Me", "iry|12|x"), {"OnInviteReply 0 2002 KQV2002 10001 Me 77 true"}},
        {Line(6, 101, 0, 77, "2002", "Dory", "10001", "Me", "irn"), {"OnInviteReply 6 2002 Dory 10001 Me 77 false"}},
        {Line(0, 101, 0, 77, "2002", "Dory", "10001", "Me", "gsi|1|2"), {}},
        {Line(0, 101, 0, 77, "2002", "Dory", "10001", "Me", "zz|iry"), {}},
        {Line(0, 101, 0, 77, "2002", "Dory", "10001", "Me", ""), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.events.empty() ? std::string("nothing") : r.events[0]);
        obs.Clear();
        ASSERT_TRUE(Send(0x2121, r.line));
        // Lets the client finish with the line before comparing; without it, the rows that expect
        // no event would pass too early.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(obs.events, r.events);
    }
}

TEST_F(ChatTest, StoppedClientPassesNoLinesOn)
{
    // The handlers are called directly after the stop, one call each for an ordinary lobby line, a
    // system channel and a game-server line, so each path has to check the stopped state.
    client.Stop();
    client.OnLobbyChatMsg(0, MESSAGE_TYPE_NORMAL, 1, 0, "2002", "Dory", "", "", "x");
    client.OnLobbyChatMsg(0, MESSAGE_TYPE_NORMAL, 10, 0, "2002", "Dory", "", "", "x");
    client.OnGSChatMsg(0, MESSAGE_TYPE_NORMAL, 5, "2002", "Dory", "", "", "x");
    EXPECT_TRUE(obs.events.empty());
}

TEST_F(ChatTest, CutOffLineIsDropped)
{
    Body b;
    b.I32(0).I32(0).U32(1).U32(9).Id("2002"); // ends after the sender
    // The body ends before the sender's name, so the line must be dropped whole rather than
    // reported with empty fields.
    ASSERT_TRUE(Send(0x2121, b));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(obs.events.empty());
}

TEST_F(RoomChatTest, RoomLinesTravelOnTheGameServer)
{
    // The same call returned 0 without a session; here it gives 1, and the request arrives at the
    // game server with the same layout as a lobby chat request.
    EXPECT_EQ(client.ChatInChannel(MESSAGE_CHANNEL_ROOM, "in room"), 1);
    testkit::wire::Packet p;
    ASSERT_TRUE(gs.Expect(0x130B, p));
    EXPECT_EQ(ChatFields(p.body), "0||5|in room");

    // Lines from the game server carry the client's own game id; type 101 is not a command there.
    Body line;
    // This layout has no game id, so the 4321 in the event comes from the client. The sender's
    // empty name is filled in from the id, while the empty receiver stays empty.
    line.I32(0).I32(101).U32(5).Id("2002").Str("").Id("").Str("").Str("iry");
    ASSERT_TRUE(gs.Send(0x310E, line.bytes));
    Body sys;
    // Channel 8 makes this a system message here as well: the sender is left out, and the
    // receiver's empty name becomes KQV3003.
    sys.I32(0).I32(2).U32(8).Id("2002").Str("Dory").Id("3003").Str("").Str("boom");
    ASSERT_TRUE(gs.Send(0x310E, sys.bytes));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return obs.events.size() == 2; }));
    EXPECT_EQ(obs.events,
              (std::vector<std::string>{"OnChatMsg 0 101 5 4321 2002 KQV2002   iry", "OnSysMsg 2 3003 KQV3003 boom"}));
}

TEST_F(RoomChatTest, GuildCreationGoesToTheGameServerWithOurGameId)
{
    GUILD g;
    g.name = "Kelp";
    g.game_id = 77;
    EXPECT_EQ(client.CreateGuild(g), 1);
    // The caller's structure keeps its 77; the client's own id, 4321, appears in the packet alone.
    EXPECT_EQ(g.game_id, 77u);
    testkit::wire::Packet p;
    ASSERT_TRUE(gs.Expect(0x130C, p));
    // The body is put back into a packet so that GUILD's own stream operator decodes it, instead
    // of the test repeating the layout.
    CNetPacket<512> in(0x130C);
    in.Append(p.body.data(), p.body.size());
    GUILD sent;
    in >> sent;
    EXPECT_EQ(sent.name, "Kelp");
    EXPECT_EQ(sent.game_id, 4321u);

    // The game server's answer holds one result code, which reaches the observer unchanged, here
    // the non-zero 3.
    ASSERT_TRUE(gs.Send(0x310F, Body().I32(3).bytes));
    ASSERT_TRUE(vkrntest::PumpUntil(client, [&] { return !obs.events.empty(); }));
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnCreateGuildRet 3"}));
}

} // namespace
