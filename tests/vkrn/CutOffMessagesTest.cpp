// Every prefix of a valid body, per message family: only the whole body and
// the prefixes that end where the protocol makes the rest optional decode;
// every other prefix is refused, so no cut-off reply reaches a handler as a
// success.
#include "vkrn_client/Chat.h"
#include "vkrn_client/Friends.h"
#include "vkrn_client/GameModeMessages.h"
#include "vkrn_client/GameServerMessages.h"
#include "vkrn_client/GuildOperations.h"
#include "vkrn_client/LobbyMessages.h"
#include "vkrn_client/UserMessages.h"

#include "base/network/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {
namespace test_CutOffMessagesTest {

using namespace vkrn;

namespace {

// One message type with a sample body. The decoder is held as a std::function so that unrelated
// message types fit in one vector and go through one loop.
struct Family {
    std::string name;
    std::vector<uint8_t> body;
    std::function<bool(INetPacket&)> decode;
    // Shorter lengths at which the rest of the body is optional.
    std::set<size_t> optionalCuts;
};

template <class M>
std::vector<uint8_t> Wire(const M& message)
{
    CNetPacket<4096> p;
    message.toNetPack(p);
    return {p.Data(), p.Data() + p.Size()};
}

// Encodes a single value to learn how many bytes it takes, so that the optional tails below follow
// the sample values instead of being counted by hand.
template <class T>
size_t WireSize(const T& value)
{
    CBuffer<1024> b;
    b << value;
    return b.Size();
}

// Cuts are given as bytes missing from the end and stored as lengths: with a 40-byte body, a cut
// of 4 makes length 36 acceptable.
template <class M>
Family Make(const std::string& name, const M& message, std::set<size_t> cutsFromEnd = {})
{
    Family f{name, Wire(message), [](INetPacket& p) {
                 // A new message for every call, so fields read from one prefix cannot make a
                 // shorter one look complete.
                 M m;
                 return DecodeMessage(m, p);
             }, {}};
    for (size_t c : cutsFromEnd)
        f.optionalCuts.insert(f.body.size() - c);
    return f;
}

std::vector<Family> Families()
{
    std::vector<Family> out;

    CLLoginReply1 login;
    login.m_account = "player";
    login.m_userId = "10001";
    login.m_nickname = "Nick";
    login.m_value = 7;
    out.push_back(Make("login", login));

    CLRegisterReply reg;
    reg.m_userId = "77";
    reg.m_secret = "sec";
    reg.m_deviceSN = "SN-1";
    // The device number may be absent as a whole. A cut inside it is still refused, since only the
    // length just before it is listed.
    out.push_back(Make("register", reg, {WireSize(reg.m_deviceSN)}));

    CLJoinRoomReply join;
    join.m_gameServerDomain = "gs.example";
    join.m_gameServerPort = 9000;
    join.m_gameServerKey = "key";
    join.m_room.m_roomId = 42;
    join.m_room.m_lobbyAddr = "lobby";
    out.push_back(Make("room join", join));

    CLGetFriendListRespone friends;
    friends.m_friends.resize(2);
    friends.m_friends[0].m_user.m_userId = "2002";
    friends.m_friends[0].m_user.m_name = "Dory";
    friends.m_friends[0].m_intimacy = 5;
    friends.m_blackList.resize(1);
    out.push_back(Make("friend list", friends));

    TCGuildGetListRes guilds;
    guilds.m_total = 1;
    guilds.m_guilds.resize(1);
    guilds.m_guilds[0].name = "Reef";
    guilds.m_name = "Re";
    out.push_back(Make("guild list", guilds, {WireSize(guilds.m_name)}));

    CTEnterGameModeResponse mode;
    mode.m_game.m_gameId = 3;
    mode.m_attrs[1] = ObjAttrValue::Make<uint32_t>(ObjAttrValue::T_UINT32, 9);
    size_t attrs = WireSize(mode.m_attrs);
    // The attributes come last and the game record just before them. Either the attributes alone
    // or both together may be missing, which gives two accepted lengths.
    out.push_back(Make("game mode", mode, {attrs, attrs + WireSize(mode.m_game)}));

    // Older lobbies end the refresh reply after amount 4, or within its trailing gender, state
    // and flower count; the flower count is taken only whole.
    CLRefreshUserInfoRespone refresh;
    refresh.m_userId = "3003";
    refresh.m_mask = 0x1F;
    refresh.m_name = "Ghost";
    refresh.m_a4 = 4;
    refresh.m_gender = 1;
    refresh.m_state = 1;
    refresh.m_flowers = 9;
    // The tail is 1 byte of gender, 1 of state and 4 of flower count. Cuts of 1 to 4 lose the
    // count, 5 also the state, and 6 the gender too; a cut of 7 would reach into amount 4 and is
    // refused.
    out.push_back(Make("refresh reply", refresh, {1, 2, 3, 4, 5, 6}));

    TCUpdateUserInfo user;
    user.m_info.m_userId = "3003";
    user.m_info.m_name = "Ghost";
    user.m_mask = 1;
    // The trailing mask takes 4 bytes and is optional only as a whole, so cuts of 1 to 3 bytes are
    // refused.
    out.push_back(Make("user push", user, {4}));

    CLChatRespone chat;
    chat.m_sender = "2002";
    chat.m_senderName = "Dory";
    chat.m_text = "hello";
    out.push_back(Make("chat line", chat));

    CGLoginReply gs;
    gs.m_roomId = 5;
    gs.m_role = 1;
    out.push_back(Make("game-server login", gs));
    return out;
}

TEST(CutOffMessagesTest, EveryPrefixIsRefusedUnlessTheRestIsOptional)
{
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        // Runs from the empty body up to and including the full length, so the accepted whole body
        // is tested in the same loop as the refused prefixes.
        for (size_t len = 0; len <= f.body.size(); ++len) {
            CNetPacket<4096> p;
            p.Append(f.body.data(), len);
            bool whole = len == f.body.size() || f.optionalCuts.count(len) != 0;
            EXPECT_EQ(f.decode(p), whole) << "prefix of " << len << " of " << f.body.size() << " bytes";
        }
    }
}

// A body of just a non-zero result code is complete, because a refusal has no success fields to
// send. The login family above covers the other side: with a zero result the same 4 bytes are a
// cut-off message.
TEST(CutOffMessagesTest, RefusalWithoutTheSuccessFieldsStillDecodes)
{
    CNetPacket<64> p;
    p << int32_t(0x22);
    CLLoginReply1 m;
    EXPECT_TRUE(DecodeMessage(m, p));
    EXPECT_EQ(m.m_errCode, 0x22);
}

} // namespace

}  // namespace test_CutOffMessagesTest
}  // namespace
