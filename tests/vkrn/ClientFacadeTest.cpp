/*
 * Drives vkrn_client through its public calls and checks what its observers hear and what ends up
 * in the user, guild and static session state. Some tests call the OnLobby callbacks directly and
 * look at the result at once. Others let Start run against a closed port, a scripted lobby on its
 * own thread or a local web server, and pump the client until an event arrives. Start returning 1
 * only begins the login; the outcome comes later as OnLoginRet. The server configuration, handler
 * table and guild cache are static, so tests that point discovery at their own address put the
 * configuration back.
 */
#include "VkrnTestKit.h"

#include "base/md5/MD5.h"
#include "support/FakeLobby.h"
#include "support/HttpResponder.h"
#include "support/VkrnRecordingObserver.h"
#include "vkrn_client/UserMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

using testkit::VkrnRecordingObserver;
using vkrn::vkrn_client;
using vkrntest::ClientEnv;
using vkrntest::PumpUntil;

namespace {

std::string Md5Hex(const std::string& s)
{
    MD5 m;
    m.feed(s.data(), int(s.size()));
    return m.hex();
}

// A port nobody listens on.
uint16_t ClosedPort()
{
    // The peer is local, so it is destroyed on return and only its port number survives for the
    // caller.
    testkit::LoopbackPeer peer;
    return peer.Port();
}

} // namespace

// The handler table and the guild cache are static and shared: the first client builds them,
// further clients reuse them, and they go away with the last one, whichever order the clients die
// in.
TEST(ClientFacadeTest, HandlerTablesAndCacheLiveFromFirstToLastClient)
{
    {
        auto first = std::make_unique<vkrn_client>(false);
        ASSERT_FALSE(vkrn::LobbySession::_handlers.empty());
        // The pointer is kept so that the check after the second construction can tell reuse from
        // a rebuild: a rebuilt table would hold a different handler object under the same opcode.
        SessionHandler* userInfo = vkrn::LobbySession::_handlers.at(OP_LC_GET_USER_INFO_RET);
        auto second = std::make_unique<vkrn_client>(false);
        EXPECT_EQ(vkrn::LobbySession::_handlers.at(OP_LC_GET_USER_INFO_RET), userInfo);
        EXPECT_EQ(vkrn_client::GetInstanceCount(), 2);
        // The older client goes first on purpose. The cache was parented to a client, so it has to
        // move to the surviving one or its parent would dangle.
        first.reset();
        EXPECT_FALSE(vkrn::LobbySession::_handlers.empty());
        EXPECT_NE(vkrn::GuildCacheManager::s_instance.get(), nullptr);
        EXPECT_EQ(vkrn::GuildCacheManager::s_instance->GetParent(), second.get());
    }
    EXPECT_EQ(vkrn_client::GetInstanceCount(), 0);
    EXPECT_TRUE(vkrn::LobbySession::_handlers.empty());
    EXPECT_EQ(vkrn::GuildCacheManager::s_instance.get(), nullptr);
}

TEST(ClientFacadeTest, ObserversInOrderOnceEachAndOnlyWhileStarted)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    VkrnRecordingObserver a, b, c;
    client.AddObserver(&a);
    client.AddObserver(&b);
    // Adding an observer twice keeps its first position and does not make it hear events twice;
    // removing one that was never added leaves the list alone. Hence two entries, with a still in
    // front.
    client.AddObserver(&a);
    client.RemoveObserver(&c);
    ASSERT_EQ(client.GetObservers().size(), 2u);
    EXPECT_EQ(client.GetObservers()[0], &a);

    // The observers are registered but the client has not been started, so the event is dropped,
    // not queued: it does not turn up among the events checked after Start.
    client.OnLobbyConfigUpdate("stopped");
    EXPECT_TRUE(a.events.empty());

    ASSERT_EQ(client.Start("tok", "player", _UserId(), "pw", "", 0, true, false), 1);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_STARTED);
    client.OnLobbyConfigUpdate("cfg");
    // The callback takes no argument, yet the observers receive OnConnectionLost with -1, which
    // the client supplies itself.
    client.OnLobbyConnectionLost();
    EXPECT_EQ(a.events, (std::vector<std::string>{"OnConfigUpdate cfg", "OnConnectionLost -1"}));
    EXPECT_EQ(b.events, a.events);

    client.RemoveObserver(&a);
    client.OnLobbyKickout(3);
    EXPECT_EQ(a.Count("OnKickout 3"), 0u);
    EXPECT_EQ(b.Count("OnKickout 3"), 1u);

    client.Stop();
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_STOPPED);
    client.OnLobbyLogoutRet(0);
    EXPECT_EQ(b.Count("OnLogoutRet 0"), 0u);
}

// The last argument of Start says whether the password is already hashed. With false the secret
// becomes the MD5 of the text in lower-case hex; with true the text is stored as it is. Guild data
// belongs to the account name, so it survives a repeated start for one name and is cleared for
// another.
TEST(ClientFacadeTest, StartDerivesTheLoginSecretAndForgetsAnotherPlayersGuild)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    ASSERT_EQ(client.Start("", "player", _UserId(), "abc", "", 0, true, false), 1);
    // The well-known MD5 digest of "abc", written out so that the check does not depend on the MD5
    // class the helper above uses.
    EXPECT_EQ(client.GetCurUser().m_secret, "9098b617171e5464c43a69093fed6963");
    EXPECT_STREQ(client.GetCurAccountName(), "player");
    EXPECT_STREQ(vkrn::LobbySession::m_lobby_addr.c_str(), "127.0.0.1");

    // Three separate places hold guild-related state: the guild id, the attribute table and the
    // member set. Each is filled here so that the start as "other" can be seen to clear each of
    // them.
    client.GetCurUser().SetGuildId(9);
    client.GetCurUser().m_attrs[3] = ObjAttrValue::Make(ObjAttrValue::T_INT32, 3);
    client.GuildMembers().insert("55");
    // Same player again: nothing forgotten.
    ASSERT_EQ(client.Start("", "player", _UserId(), "HASHED", "", 0, true, true), 1);
    EXPECT_EQ(client.GetCurUser().m_secret, "HASHED");
    EXPECT_EQ(client.GetCurUser().GetGuildId(), 9u);

    ASSERT_EQ(client.Start("", "other", _UserId(), "", "", 0, true, false), 1);
    EXPECT_EQ(client.GetCurUser().GetGuildId(), 0u);
    EXPECT_FALSE(client.GetCurUser().ExistsGameUserAttr(3));
    EXPECT_TRUE(client.GuildMembers().empty());
    EXPECT_EQ(client.GetCurUser().m_secret, Md5Hex(""));
}

// With the seventh argument false, and an address and port given, Start needs no account or user
// id. It makes up an identity, saves it and reports success through its return value and state
// alone, without any observer event.
TEST(ClientFacadeTest, DirectModeInventsAndStoresAnIdentitySilently)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    VkrnRecordingObserver obs;
    client.AddObserver(&obs);
    ASSERT_EQ(client.Start("", "", _UserId(), "", "10.0.0.1", 7000, false, false), 1);
    EXPECT_EQ(client.GetClientState(), vkrn_client::CLIENT_STARTED);
    EXPECT_TRUE(obs.events.empty());

    std::string id = client.GetCurUser().m_userId.c_str();
    // The made-up id is eight decimal digits and the secret 128 characters. Both are also copied
    // to the process-wide _user_id and _token, next to the server address and port, and those
    // copies must match the current user.
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(client.GetCurUser().m_secret.size(), 128u);
    EXPECT_STREQ(_user_id.c_str(), id.c_str());
    EXPECT_EQ(_token, client.GetCurUser().m_secret);
    EXPECT_EQ(_server_address, "10.0.0.1");
    EXPECT_EQ(_server_port, 7000);
    EXPECT_STREQ(client.GetCurAccountName(), client.GetCurUserName());

    // The name starts with a value so that the later check proves the load overwrote it with the
    // stored empty name instead of leaving it alone.
    std::string uid, secret, name = "unchanged";
    ASSERT_TRUE(vkrn::LoadLoginData("reefdb", uid, secret, name));
    EXPECT_EQ(uid, id);
    EXPECT_EQ(secret, client.GetCurUser().m_secret);
    EXPECT_EQ(name, "");

    // A second start reuses the stored identity.
    vkrn_client again(false);
    ASSERT_EQ(again.Start("", "", _UserId(), "", "10.0.0.1", 7000, false, false), 1);
    EXPECT_STREQ(again.GetCurUser().m_userId.c_str(), id.c_str());
}

// The client's own start results reach the game unchanged.
TEST(ClientFacadeTest, LobbyStartFailuresReachTheObserverUnchanged)
{
    {
        ClientEnv env(ClosedPort());
        vkrn_client client(false);
        VkrnRecordingObserver obs;
        client.AddObserver(&obs);
        // The sleeper replaces the real pause between connection tries, so the test adds up the
        // waiting time without spending it: 3 tries x 3000 ms = 9000.
        unsigned slept = 0;
        client.GetLobbySession()->SetSleeper([&](unsigned ms) { slept += ms; });
        ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
        ASSERT_TRUE(PumpUntil(client, [&] { return !obs.events.empty(); }));
        EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 50"}));
        EXPECT_EQ(slept, 9000u); // three tries, 3 s after each
    }
    {
        // Port 0 leaves the lobby unconfigured so that Start has to go through discovery. The
        // configuration call must follow the ClientEnv, since both concern the same static
        // settings.
        ClientEnv env(0);
        // Discovery at an address where nobody answers.
        vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", ("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/d").c_str(),
                                            "", "", 0, "reefdb");
        vkrn_client client(false);
        VkrnRecordingObserver obs;
        client.AddObserver(&obs);
        client.GetLobbySession()->SetSleeper([](unsigned) {});
        ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
        ASSERT_TRUE(PumpUntil(client, [&] { return !obs.events.empty(); }));
        // A discovery that fails on every try ends in 49, while a known lobby that cannot be
        // reached ends in 50 as above, so the game can tell the two apart.
        EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet 49"}));
        vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", "", "", "", 0, "reefdb");
    }
    // Here the result is handed to the client directly and checked before any pump, so the failing
    // connection behind it cannot add an event of its own. Each code must come out as OnLoginRet
    // with the same number.
    for (int code : {49, 50, 51, 65, 8483}) {
        ClientEnv env(ClosedPort());
        vkrn_client client(false);
        VkrnRecordingObserver obs;
        client.AddObserver(&obs);
        client.Start("", "player", _UserId(), "pw", "", 0, true, false);
        client.OnLobbyStartRet(code);
        EXPECT_EQ(obs.events, (std::vector<std::string>{"OnLoginRet " + std::to_string(code)}));
    }
}

// Runs a whole exchange: login, a request for an unknown user, the reply, an unasked push, and the
// guild request that follows from the stored record. The server thread plays the lobby step by
// step while the main thread pumps the client.
TEST(ClientFacadeTest, UserInfoOverTheLobby)
{
    testkit::FakeLobby lobby;
    ClientEnv env(lobby.Port());
    vkrn_client client(false);
    VkrnRecordingObserver obs;
    client.AddObserver(&obs);

    // The flags are atomic because both threads use them while running. seenIds and seenGuild are
    // plain, which works because the main thread reads them only after join.
    std::atomic<bool> served{false};
    std::atomic<bool> done{false};
    std::string seenIds;
    uint32_t seenGuild = 0;
    testkit::LoginScript script;
    std::thread server([&] {
        if (!lobby.Accept() || !lobby.ServeLogin(script))
            return;
        testkit::wire::Packet p;
        // A login asks for the friend list and the game names first.
        if (!lobby.Expect(0x1243) || !lobby.Expect(0x1252))
            return;
        served = true;
        // One user-info request for 2002.
        if (lobby.Next(p) && p.opcode == OP_CL_GET_USER_INFO) {
            testkit::LobbyBodyReader r(p.body);
            std::string id;
            r.UserId(id);
            seenIds += id + ";";
        }
        // The reply: the result, two ignored words, then a user record with guild 77.
        testkit::LobbyBody rec;
        // Three 4-byte values come before the record, so endAt is 12. The record opens with its
        // own end offset, which is unknown until the rest is written; a 0 holds the place and is
        // overwritten below.
        rec.I32(0).U32(1).U32(2);
        size_t endAt = rec.bytes().size();
        rec.U32(0).UserId("2002").Str("Dory").Str("t3").Str("http://d").U8(2).U8(1).U32(4).Str("t4");
        // One attribute follows: count 1, id 21, type 6, value 77. The client reads it back as the
        // guild id.
        rec.U32(1).U32(21).U8(6).U32(77);
        std::vector<uint8_t> body = rec.bytes();
        // The end offset counts from the start of the body, not from the start of the record, so
        // the full body size is the right value here.
        uint32_t end = uint32_t(body.size());
        std::memcpy(&body[endAt], &end, 4);
        lobby.Peer().SendPacket(OP_LC_GET_USER_INFO_RET, body);
        // A push without the trailing mask creates the user with no field written.
        testkit::LobbyBody push;
        push.U32(0).UserId("3003").Str("Ghost").Str("").Str("").U8(0).U8(0).U32(0);
        std::vector<uint8_t> pb = push.bytes();
        uint32_t pend = uint32_t(pb.size());
        // This record is the first thing in the body, so its end offset sits at byte 0 instead of
        // byte 12.
        std::memcpy(&pb[0], &pend, 4);
        lobby.Peer().SendPacket(OP_TC_UPDATE_USER_INFO, pb);
        // Storing 2002 asks for its guild, once; nothing else follows.
        if (lobby.Next(p) && p.opcode == OP_CL_GET_GUILD_INFO) {
            testkit::LobbyBodyReader r(p.body);
            r.U32(seenGuild);
        }
        // Waits up to 300 ms for one more packet. A repeated request for 2002 or its guild would
        // show up in seenIds and fail the comparison at the end.
        if (lobby.Next(p, 300))
            seenIds += "extra " + std::to_string(p.opcode) + ";";
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });

    ASSERT_EQ(client.Start("tok", "player", _UserId(), "pw", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return obs.Count("OnLoginRet 0") == 1; }));
    // The true argument asks the lobby when the user is not cached. The call does not wait: it
    // returns null, marks the id as requested, and the record becomes available after
    // OnUserInfoUpdate. The mark keeps the second call from sending again and is lifted once the
    // reply is in.
    EXPECT_EQ(client.GetUser("2002", true), nullptr);
    EXPECT_TRUE(client.IsUserInfoRequested("2002"));
    EXPECT_EQ(client.GetUser("2002", true), nullptr); // pending: not asked again
    EXPECT_TRUE(PumpUntil(client, [&] { return obs.Count("OnUserInfoUpdate 2002") == 1; }));
    vkrn::User* dory = client.GetUser("2002", false);
    ASSERT_NE(dory, nullptr);
    EXPECT_EQ(dory->m_name, "Dory");
    EXPECT_EQ(dory->m_text4, "t4");
    EXPECT_EQ(dory->GetGuildId(), 77u);
    EXPECT_FALSE(client.IsUserInfoRequested("2002"));
    EXPECT_TRUE(PumpUntil(client, [&] { return client.GetUserCache().GetUser("3003") != nullptr; }));
    const vkrn::User* ghost = client.GetUserCache().GetUser("3003");
    EXPECT_EQ(ghost->m_name, ""); // mask 0: no field written
    EXPECT_FALSE(ghost->m_needUpdate);
    // The server thread loops until this flag is set, so it has to be set before join or the join
    // would never return.
    done = true;
    server.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(seenIds, "2002;");
    EXPECT_EQ(seenGuild, 77u);
}

// Refresh replies carry a mask that says which fields count, and each listed user must already be
// known. Currency changes and other changes are reported as separate events.
TEST(ClientFacadeTest, RefreshRepliesAndCurrencyUpdates)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    VkrnRecordingObserver obs;
    client.AddObserver(&obs);
    client.Start("", "player", _UserId(), "pw", "", 0, true, false);
    client.GetCurUser().m_userId = "1";
    UserInfo_V2 other;
    other.m_userId = "2";
    client.GetUserCache().UpdateUser(other, vkrn::USER_MASK_ALL);

    // Refused and unknown users change nothing.
    client.OnLobbyRefreshUserInfoRet(5, 0xFF, "2", 1, 2, 3, 4, "X", "", 0, 0, 0);
    client.OnLobbyRefreshUserInfoRet(0, 0xFF, "9", 1, 2, 3, 4, "X", "", 0, 0, 0);
    EXPECT_TRUE(obs.events.empty());
    EXPECT_EQ(client.GetUserCache().GetUser("9"), nullptr);

    // Mask 0x05 is 0x01 plus 0x04. The name is taken and the amounts are taken, but the portrait
    // text is not, as its bit is missing. The currency event carries the first three amounts and
    // the flower count, 10 20 30 8, and leaves out the fourth amount, 40.
    client.OnLobbyRefreshUserInfoRet(0, 0x05, "2", 10, 20, 30, 40, "Two", "ignored", 1, 1, 8);
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUpdateUserCurrency 2 10 20 30 8", "OnUserInfoUpdate 2"}));
    const vkrn::User* u = client.GetUserCache().GetUser("2");
    EXPECT_EQ(u->m_name, "Two");
    EXPECT_EQ(u->m_portrait, "");
    EXPECT_EQ(u->m_currency, 30u);
    EXPECT_EQ(u->m_flowers, 8u);

    obs.Clear();
    // With 0x04 alone the name and portrait may be null, because they are not looked at, and no
    // OnUserInfoUpdate follows. The current user is updated as well, including the fourth amount.
    client.OnLobbyRefreshUserInfoRet(0, 0x04, "1", 1, 2, 3, 4, nullptr, nullptr, 0, 0, 6);
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUpdateUserCurrency 1 1 2 3 6"}));
    EXPECT_EQ(client.GetCurUser().m_currency1, 1u);
    EXPECT_EQ(client.GetCurUser().m_currency4, 4u);

    obs.Clear();
    // This update brings three amounts but no flower count, so the events repeat the stored ones:
    // 6 for user 1 and 8 for user 2. User 9 is unknown and is skipped. The fourth amount stays at
    // 4.
    client.OnUpdateUserInfo("1", 7, 8, 9, "unused");
    client.OnUpdateUserInfo("2", 7, 8, 9, "unused");
    client.OnUpdateUserInfo("9", 7, 8, 9, "unused");
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnUpdateUserCurrency 1 7 8 9 6", "OnUpdateUserCurrency 2 7 8 9 8"}));
    EXPECT_EQ(client.GetCurUser().m_currency4, 4u);
    EXPECT_EQ(client.GetCurUser().m_currency, 9u);
}

// For a guild member a state push may change the playing flag but not the online flag, which stays
// as cached. For anyone else the pushed state replaces both.
TEST(ClientFacadeTest, GuildMemberPushKeepsTheCachedOnlineState)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    client.GetCurUser().m_userId = "1";
    UserInfo_V2 rec;
    rec.m_userId = "2";
    rec.m_state = UserInfo_V2::STATE_ONLINE;
    client.GetUserCache().UpdateUser(rec, vkrn::USER_MASK_ALL);
    client.GuildMembers().insert("2");

    rec.m_state = UserInfo_V2::STATE_PLAYING;
    client.OnLobbyUpdateUserInfo(rec, vkrn::USER_MASK_STATE);
    // The pointer is read again after the second push, so it relies on the cache updating the
    // entry in place and not replacing it.
    const vkrn::User* u = client.GetUserCache().GetUser("2");
    EXPECT_TRUE(u->IsOnline());
    EXPECT_TRUE(u->IsPlaying());

    // Not a guild member: the push decides.
    client.GuildMembers().clear();
    client.OnLobbyUpdateUserInfo(rec, vkrn::USER_MASK_STATE);
    EXPECT_FALSE(u->IsOnline());
}

// The first observer removes the second in the middle of a dispatch. The removed one must not be
// called in that same round, so the dispatch has to cope with its list changing under it.
TEST(ClientFacadeTest, ObserverRemovedInsideACallbackHearsNothingMore)
{
    ClientEnv env(ClosedPort());
    vkrn_client client(false);
    VkrnRecordingObserver first, second;
    first.onCall = [&](const testkit::ObserverCall& c) {
        first.events.push_back(c.name);
        client.RemoveObserver(&second);
    };
    client.AddObserver(&first);
    client.AddObserver(&second);
    client.Start("", "player", _UserId(), "pw", "", 0, true, false);
    client.OnLobbyKickout(1);
    EXPECT_EQ(first.events, (std::vector<std::string>{"OnKickout"}));
    EXPECT_TRUE(second.events.empty());
}

// Counts from the wire are bounded by the bytes that follow them.
TEST(ClientFacadeTest, HostileUserRecordsInMessages)
{
    CNetPacket<256> p(OP_LC_GET_USER_INFO_RET);
    p << int32_t(0) << uint32_t(1) << uint32_t(2);
    uint32_t endAt = p.Size();
    // The end offset points far beyond the packet, and the attribute count below claims over four
    // billion entries although just one, 4 + 1 + 4 = 9 bytes, follows. Loading must stop at the
    // real end: at most one attribute, and the read position exactly at the packet size.
    p << uint32_t(0x7FFFFFFF); // end offset far away
    _UserId("5").pack(p);
    p << uint16_t(4);
    p.Append("Nemo", 4);
    p << uint16_t(0) << uint16_t(0) << uint8_t(1) << uint8_t(1) << uint32_t(3) << uint16_t(0);
    p << uint32_t(0xFFFFFFFF); // attribute count
    p << uint32_t(21) << uint8_t(6) << uint32_t(77);
    (void)endAt;
    CLGetUserInfoRespone m;
    m.loadFromNetPack(p);
    EXPECT_STREQ(m.m_info.m_userId.c_str(), "5");
    EXPECT_EQ(m.m_info.m_name, "Nemo");
    EXPECT_LE(m.m_info.m_attrs.size(), 1u);
    EXPECT_EQ(p.PosRead(), p.Size());

    // A refresh reply cut after the name keeps the later fields at zero.
    CNetPacket<256> r(OP_LC_REFRESH_USER_INFO_RET);
    r << int32_t(0);
    _UserId("6").pack(r);
    // The mask announces five fields but the body ends after the name. The mask is kept as
    // received, so it can name fields that never came; those stay empty or zero.
    r << uint32_t(0x1F) << uint32_t(1) << uint32_t(2) << uint32_t(3) << uint16_t(2);
    r.Append("Al", 2);
    CLRefreshUserInfoRespone rr;
    rr.loadFromNetPack(r);
    EXPECT_EQ(rr.m_mask, 0x1Fu);
    EXPECT_EQ(rr.m_name, "Al");
    EXPECT_EQ(rr.m_portrait, "");
    EXPECT_EQ(rr.m_a4, 0u);
    EXPECT_EQ(rr.m_flowers, 0u);
}

// Discovery that lists no lobby gives 65; the portrait base address it names
// serves the portrait downloads, one started and one delivered per frame.
TEST(ClientFacadeTest, DiscoveryRefusalAndPortraitDownloads)
{
    testkit::HttpResponder web;
    // The lobby list is empty, so the login is refused with 65, yet the version, database name and
    // portrait address in the same reply are still taken over. The downloads below depend on that.
    web.Route("/d", testkit::HttpReply::Json("{\"result\":1,\"lobby_servers\":[],\"portrait_url\":\"" + web.url("/p/") +
                                             "\",\"new_version\":\"2.0\",\"dbserver\":\"db-from-discovery\"}"));
    web.Route("/p/a.png", testkit::HttpReply::Text(200, "PNGDATA", "image/png"));
    web.Route("/p/gone.png", testkit::HttpReply::Text(404, "no"));

    ClientEnv env(0);
    vkrn_client::SetServerConfig(1001, "1.2.3", "EN", web.url("/d").c_str(), "", "", 0, "reefdb");
    EXPECT_EQ(vkrn_client::s_ggi, 1001u);
    vkrn_client client(false);
    VkrnRecordingObserver obs;
    client.AddObserver(&obs);
    client.GetLobbySession()->SetSleeper([](unsigned) {});
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    ASSERT_TRUE(PumpUntil(client, [&] { return obs.Count("OnLoginRet 65") == 1; }));
    EXPECT_STREQ(client.GetNewVersion(), "2.0");
    EXPECT_STREQ(vkrn_client::GetDbIdentity(), "db-from-discovery");

    obs.Clear();
    client.RequestUserPortraitData("a.png");
    client.RequestUserPortraitData("a.png"); // waiting already: queued once
    client.RequestUserPortraitData("gone.png");
    // An empty name causes no web request. It is answered with an empty name and empty data, which
    // is why the event awaited below ends in two spaces.
    client.RequestUserPortraitData("");
    client.Update(); // starts a.png
    // The refused login may still report its end; only the portraits are this part's. One frame has
    // started only a.png: at most its own result (a loopback download may end within the frame).
    const std::string portraits = "OnUserPortraitLoaded";
    EXPECT_EQ(obs.Of(portraits).size(), obs.Count("OnUserPortraitLoaded a.png PNGDATA"))
        << ::testing::PrintToString(obs.events);
    ASSERT_TRUE(PumpUntil(client, [&] { return obs.Count("OnUserPortraitLoaded  ") == 1 && obs.Count("OnUserPortraitLoaded a.png PNGDATA") == 1; }));
    // The third download starts a frame later; a loaded machine may take a while to send it.
    ASSERT_TRUE(PumpUntil(client, [&] { return web.RequestCount() >= 3; }));
    // Pumps 20 more frames, about 100 ms, to give the 404 time to surface as an event if it were
    // wrongly delivered.
    for (int i = 0; i < 20; ++i) {
        client.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(obs.Of(portraits).size(), 2u); // the 404 delivers nothing
    EXPECT_EQ(web.RequestCount() , 3u); // discovery, a.png, gone.png

    // Results that arrive while the client is stopped are dropped.
    client.RequestUserPortraitData("a.png");
    client.Update();
    client.Stop();
    obs.Clear();
    // The condition is never true, so this pumps for the full 300 ms and the return value does not
    // matter.
    PumpUntil(client, [&] { return false; }, 300);
    EXPECT_TRUE(obs.Of(portraits).empty());
    vkrn_client::SetServerConfig(1001, "1.2.3", "EN", "", "", "", 0, "reefdb");
}
