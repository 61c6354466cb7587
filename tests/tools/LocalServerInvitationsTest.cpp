// The local server's scripted invitations and chat after a login, the room search by a user's
// name that an accepted invitation leads to, and the game service's relay of room chat.
#include "local_server/GameServerAnswers.h"
#include "local_server/LobbyAnswers.h"
#include "local_server/Scenario.h"

#include "authoring/LobbyBody.h"
#include "base/network/NetPacket.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace test_LocalServerInvitationsTest {

using namespace localserver;

// A directory that finds no user, so every other player counts as absent and an id can be known
// only through the scenario's own lines.
const LobbyDirectory kNobody = [](const std::string&) -> const LobbyUser* { return nullptr; };

// The body these tests send under 0x1213: nine empty strings, then the number 1. The scripted
// messages are expected in the same outcome as the answer to it.
std::vector<uint8_t> LoginSecondStep()
{
    authoring::LobbyBody b;
    for (int i = 0; i < 9; ++i)
        b.Str("");
    return b.I32(1).bytes();
}

// Sets one room inviter (10002), one team inviter (10003), a horn text and nine flowers. The lines
// are checked with EXPECT because gtest's ASSERT macros return without a value and so do not
// compile in a function that returns one.
Scenario ScriptedScenario()
{
    Scenario s;
    std::string error;
    for (const char* line : {"invite.room = 10002:Coral:80:5,4", "invite.team = 10003:Pearl:16:4",
                             "chat.world_horn = Pearls half price!", "chat.flowers = 9"})
        EXPECT_TRUE(s.SetLine(line, error)) << error;
    return s;
}

// Keeps the order of sending, so one comparison checks the order and also that nothing extra or
// missing was sent.
std::vector<uint16_t> Opcodes(const LobbyOutcome& o)
{
    std::vector<uint16_t> codes;
    for (const LobbyReply& r : o.replies)
        codes.push_back(r.opcode);
    return codes;
}

// Gives the first reply with the opcode, or null if there is none. The pointer goes into the
// outcome's own list, so it must not outlive the outcome; do not pass a temporary.
const LobbyReply* FindReply(const LobbyOutcome& o, uint16_t opcode)
{
    for (const LobbyReply& r : o.replies)
        if (r.opcode == opcode)
            return &r;
    return nullptr;
}

// After the login the player hears, in order, the world horn, the flowers, the room invitation
// and the team invitation, each read as the client reads it; by default none of them.
TEST(LocalServerInvitationsTest, TheScenariosHornFlowersAndInvitationsFollowTheLogin)
{
    // The id and the name start empty. The replies below still address 10001 and Diver, so the
    // answer to the login has to settle them.
    LobbyUser caller{"", 1001, "", ""};
    EXPECT_EQ(Opcodes(AnswerLobby(Scenario(), caller, kNobody, 0x1213, LoginSecondStep())),
              std::vector<uint16_t>{0x2113});

    const Scenario s = ScriptedScenario();
    LobbyUser player{"", 1001, "", ""};
    const LobbyOutcome o = AnswerLobby(s, player, kNobody, 0x1213, LoginSecondStep());
    ASSERT_EQ(Opcodes(o), (std::vector<uint16_t>{0x2113, 0x2121, 0x2182, 0x2122, 0x1431}));

    // The fields are read in the order of the body, and && stops at the first one that fails, so
    // the assertion guards every value checked below.
    authoring::LobbyBodyReader horn(o.replies[1].body);
    int32_t result = -1, type = 0;
    uint32_t channel = 0, game = 0;
    std::string sender, senderName, receiver, receiverName, text;
    ASSERT_TRUE(horn.I32(result) && horn.I32(type) && horn.U32(channel) && horn.U32(game) && horn.UserId(sender) &&
                horn.Str(senderName) && horn.UserId(receiver) && horn.Str(receiverName) && horn.Str(text));
    EXPECT_EQ(type, 208);
    EXPECT_EQ(channel, 13u);
    EXPECT_EQ(senderName + ": " + text, "Coral: Pearls half price!");

    authoring::LobbyBodyReader flowers(o.replies[2].body);
    std::string from, to;
    uint32_t count = 0, effect = 0;
    ASSERT_TRUE(flowers.UserId(from) && flowers.UserId(to) && flowers.U32(count) && flowers.U32(effect));
    // The scenario gives only the count of the flowers; the sender is expected to be 10002, the
    // receiver the player who has just logged in.
    EXPECT_EQ(from + ">" + to, "10002>10001");
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(effect, 1u);

    CNetPacket<1024> room(0x2122);
    room.Append(o.replies[3].body.data(), o.replies[3].body.size());
    uint32_t ggi = 0, unused = 0, joinKey = 0;
    _UserId invitee, inviter;
    std::string inviteeName, inviterName, message;
    uint8_t inviteType = 0;
    RoomProperty property;
    // The chain follows the body's field order and must not be rearranged. No failed read together
    // with nothing remaining shows that the body is neither shorter nor longer than these types
    // take.
    room >> result >> ggi >> unused >> invitee >> inviteeName >> inviter >> inviterName >> message >> inviteType >>
        joinKey >> property;
    ASSERT_FALSE(room.ReadFailed());
    EXPECT_EQ(room.Remaining(), 0u);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(invitee.c_str(), "10001");
    EXPECT_EQ(inviteeName, "Diver");
    EXPECT_STREQ(inviter.c_str(), "10002");
    // From "10002:Coral:80:5,4" the last field arrives twice: whole as the message "5,4", and its
    // first number, 5, as the room's attribute 2. The 80 becomes the room's id.
    EXPECT_EQ(inviterName + " " + message, "Coral 5,4");
    EXPECT_EQ(inviteType, 1);
    EXPECT_EQ(property.m_roomId, 80u);
    EXPECT_EQ(property.m_attrs[2].m_int, 5) << "the room's mode";

    CNetPacket<1024> team(0x1431);
    team.Append(o.replies[4].body.data(), o.replies[4].body.size());
    // Starts at 1 because the expected value is 0; a field that was never read would then show up.
    uint32_t teamId = 1;
    TeamMemberInfo member;
    _UserId teamInvitee;
    GameInfo info;
    team >> teamId >> member >> teamInvitee >> info;
    ASSERT_FALSE(team.ReadFailed());
    EXPECT_EQ(team.Remaining(), 0u);
    EXPECT_EQ(teamId, 0u);
    EXPECT_STREQ(member.m_userId.c_str(), "10003");
    EXPECT_STREQ(member.m_name.c_str(), "Pearl");
    EXPECT_STREQ(teamInvitee.c_str(), "10001");
    // From "10003:Pearl:16:4" the 16 lands in attribute 2 and the 4 in m_byte2.
    EXPECT_EQ(info.m_attrs[2].m_int, 16);
    EXPECT_EQ(info.m_byte2, 4);

    // The inviter itself is not invited by itself.
    LobbyUser coral{"coral", 1001, "", ""};
    // Logging in as "coral" makes the player 10002, the room's inviter, so that invitation is
    // dropped. The team's inviter is 10003, someone else, and its invitation still comes.
    const LobbyOutcome own = AnswerLobby(s, coral, kNobody, 0x1213, LoginSecondStep());
    EXPECT_EQ(FindReply(own, 0x2122), nullptr);
    EXPECT_NE(FindReply(own, 0x1431), nullptr);
}

// Malformed invitation keys send nothing.
TEST(LocalServerInvitationsTest, AMalformedInvitationKeySendsNothing)
{
    // In turn, the room lines lack a field, have no inviter id, have a room that is no number, and
    // have room 0. The team lines lack a field, hold 300, which is more than a byte takes, and
    // hold a negative number.
    for (const char* line : {"invite.room = 10002:Coral:80", "invite.room = :Coral:80:5,4",
                             "invite.room = 10002:Coral:room:5,4", "invite.room = 10002:Coral:0:5,4",
                             "invite.team = 10003:Pearl:16", "invite.team = 10003:Pearl:16:300",
                             "invite.team = 10003:Pearl:-1:4"}) {
        Scenario s;
        std::string error;
        // SetLine accepts even these values; they are judged only when the login is answered,
        // which itself goes on as usual.
        ASSERT_TRUE(s.SetLine(line, error)) << error;
        LobbyUser player{"", 1001, "", ""};
        EXPECT_EQ(Opcodes(AnswerLobby(s, player, kNobody, 0x1213, LoginSecondStep())),
                  std::vector<uint16_t>{0x2113})
            << line;
    }
}

// The scripted inviters hear the player's answers (result 0), where anyone else absent does not;
// the search by the room inviter's name finds its room, which the join then enters.
TEST(LocalServerInvitationsTest, AnAcceptedScriptedInvitationLeadsToItsRoom)
{
    const Scenario s = ScriptedScenario();
    // The id and name are filled in by hand, as no login runs in this test.
    LobbyUser player{"", 1001, "10001", "Diver"};
    // Answers an inviter with 1 and returns the result and the name sent back. at(0) throws if
    // there is no reply, which fails the test instead of reading past the list.
    const auto answerResult = [&](const char* inviter) {
        const LobbyOutcome o =
            AnswerLobby(s, player, kNobody, 0x1223, authoring::LobbyBody().UserId(inviter).U8(1).bytes());
        authoring::LobbyBodyReader r(o.replies.at(0).body);
        int32_t result = -1;
        uint32_t ggi = 0;
        std::string id, name;
        EXPECT_TRUE(r.I32(result) && r.U32(ggi) && r.UserId(id) && r.Str(name));
        return std::to_string(result) + " " + name;
    };
    // Both ids are missing from the directory; only the scenario sets them apart. 10002 is its
    // room inviter and gives 0 with a name, while 10009 is unknown and gives 2 with an empty one.
    EXPECT_EQ(answerResult("10002"), "0 Coral");
    EXPECT_EQ(answerResult("10009"), "2 ");

    // The same check for the team's answer. The body is written with the packet's own operators,
    // since it carries a whole TeamMemberInfo, and only the leading result is read back.
    const auto teamResult = [&](const char* inviter) {
        TeamMemberInfo replier;
        replier.m_userId = "10001";
        CNetPacket<256> p(0x1432);
        p << _UserId(inviter) << replier << uint8_t(1) << uint8_t(0) << uint8_t(0);
        const LobbyOutcome o =
            AnswerLobby(s, player, kNobody, 0x1432, std::vector<uint8_t>(p.Data(), p.Data() + p.Size()));
        authoring::LobbyBodyReader r(o.replies.at(0).body);
        int32_t result = -1;
        EXPECT_TRUE(r.I32(result));
        return result;
    };
    EXPECT_EQ(teamResult("10003"), 0);
    EXPECT_EQ(teamResult("10009"), 2);

    // The body is the number of names, the names, then a zero and a 1. The count has to match the
    // names that follow, as the last checks of this test show.
    const auto search = [&](std::vector<std::string> names) {
        authoring::LobbyBody b;
        b.U32(uint32_t(names.size()));
        for (const std::string& name : names)
            b.Str(name);
        return AnswerLobby(s, player, kNobody, 0x1237, b.U32(0).U8(1).bytes());
    };
    // A name without a room adds no entry: two names are asked for and one location comes back,
    // that of 10002 in room 80.
    LobbyOutcome o = search({"Nobody", "Coral"});
    EXPECT_EQ(o.name, "CL_SEARCH_ROOM_BY_FRIEND_NAME");
    ASSERT_EQ(Opcodes(o), std::vector<uint16_t>{0x2136});
    CNetPacket<1024> found(0x2136);
    found.Append(o.replies[0].body.data(), o.replies[0].body.size());
    int32_t result = -1;
    std::vector<UserLocation> locations;
    // Starts at 1 so that the 0 expected below must really have been read.
    uint32_t tag = 1;
    found >> result >> locations >> tag;
    ASSERT_FALSE(found.ReadFailed());
    EXPECT_EQ(found.Remaining(), 0u);
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_STREQ(locations[0].m_userId.c_str(), "10002");
    EXPECT_EQ(locations[0].m_room.m_roomId, 80u);
    EXPECT_EQ(tag, 0u);

    // A list longer than any search, or cut short, is not answered.
    EXPECT_TRUE(AnswerLobby(s, player, kNobody, 0x1237, authoring::LobbyBody().U32(100000).bytes()).malformed);
    // The count promises two names and the body ends after the first.
    EXPECT_TRUE(AnswerLobby(s, player, kNobody, 0x1237, authoring::LobbyBody().U32(2).Str("Coral").bytes()).malformed);
}

// Room chat comes back from the game service under the logged-in user's id and name; before
// the login, or cut short, it is not answered.
TEST(LocalServerInvitationsTest, TheGameServiceRelaysRoomChatToItsSender)
{
    Scenario s;
    GameClient client;
    // The line names no sender, so the id and name in the relayed chat must come from the server's
    // side.
    const std::vector<uint8_t> line = authoring::LobbyBody().I32(0).UserId("").I32(1).Str("Go left!").bytes();
    LobbyOutcome o = AnswerGame(s, client, 0x130B, line);
    // A complete line before the login is recognised and not malformed, yet gets no reply; a cut
    // one is reported as malformed instead.
    EXPECT_EQ(o.name, "CG_CHAT");
    EXPECT_FALSE(o.malformed);
    EXPECT_TRUE(o.replies.empty());

    // The login is set directly on the client's state; the same bytes are now answered.
    client.userId = "10001";
    client.loggedIn = true;
    o = AnswerGame(s, client, 0x130B, line);
    ASSERT_EQ(o.replies.size(), 1u);
    EXPECT_EQ(o.replies[0].opcode, 0x310E);
    authoring::LobbyBodyReader r(o.replies[0].body);
    int32_t result = -1, type = -1;
    uint32_t channel = 0;
    std::string sender, senderName, receiver, receiverName, text;
    ASSERT_TRUE(r.I32(result) && r.I32(type) && r.U32(channel) && r.UserId(sender) && r.Str(senderName) &&
                r.UserId(receiver) && r.Str(receiverName) && r.Str(text));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(channel, 1u);
    EXPECT_EQ(sender + " " + senderName + ": " + text, "10001 Diver: Go left!");
    // Tries every shorter length, from an empty body to one byte short of the full line. The full
    // length is left out because it is the valid line answered above.
    for (size_t n = 0; n < line.size(); ++n)
        EXPECT_TRUE(AnswerGame(s, client, 0x130B, std::vector<uint8_t>(line.begin(), line.begin() + long(n))).malformed)
            << n;
}

} // namespace test_LocalServerInvitationsTest
} // namespace
