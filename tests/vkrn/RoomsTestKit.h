#pragma once
// Shared set-up of the room, game-server, team and game-mode tests: a client
// logged in as 10001 to the fake lobby (the test thread plays the lobby and
// the game server), bodies built and read with the protocol records, and an
// observer that keeps the ids of the users it is told about.
#include "VkrnTestKit.h"

#include "support/FakeGameServer.h"
#include "support/FakeLobby.h"
#include "support/VkrnRecordingObserver.h"

#include "base/network/Buffer.h"
#include "vkrn_client/GameServerSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace roomstest {

using testkit::FakeGameServer;
using testkit::FakeLobby;
using testkit::LobbyBody;
using testkit::LobbyBodyReader;

// A body written with the protocol's own writers (records with end offsets
// count from the body's start).
class Body {
public:
    template <class T>
    Body& operator<<(const T& v)
    {
        m_buf << v;
        return *this;
    }
    Body& Id(const char* id) { return *this << _UserId(id); }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(m_buf.Data(), m_buf.Data() + m_buf.Size()); }

private:
    CBuffer<256> m_buf;
};

// A request body read back with the protocol's own readers.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& body)
    {
        if (!body.empty())
            m_buf.Append(body.data(), body.size());
    }
    template <class T>
    Reader& operator>>(T& v)
    {
        m_buf >> v;
        return *this;
    }
    uint32_t Remaining() const { return m_buf.Remaining(); }

private:
    CBuffer<256> m_buf;
};

// The recorder; callbacks that name users record the user's id.
class RoomsObserver : public testkit::VkrnRecordingObserver {
public:
    std::vector<std::vector<uint8_t>> playBodies;
    std::vector<RoomProperty> rooms;

    // Calls of that name, whatever their arguments.
    size_t Calls(const std::string& name) const { return CallLog::Count(name); }

    void OnUserJoinRoom(const vkrn::User& u, USER_ROLE r) override { Record("OnUserJoinRoom", u.m_userId, r); }
    void OnUserLeaveRoom(const vkrn::User& u, USER_ROLE r) override { Record("OnUserLeaveRoom", u.m_userId, r); }
    void OnSearchRoomRet(int r, const std::vector<RoomProperty>& list, uint32_t tag) override
    {
        rooms = list;
        Record("OnSearchRoomRet", r, static_cast<uint32_t>(list.size()), tag);
    }
    void OnSearchRoomByUserRet(int r, const std::vector<UserLocation>& list, uint32_t tag) override
    {
        Record("OnSearchRoomByUserRet", r, static_cast<uint32_t>(list.size()), tag);
    }
    int OnHandlePlayPacket(INetPacket& p) override
    {
        playBodies.emplace_back(p.ReadPtr(), p.ReadPtr() + p.Remaining());
        Record("OnHandlePlayPacket", static_cast<uint32_t>(p.GetOpcode()));
        return 0;
    }
    void OnTeamInviteRet(int r, const vkrn::User& u) override { Record("OnTeamInviteRet", r, u.m_userId); }
    void OnTeamInviteReply(const vkrn::User& u, bool a, TEAM_INVITE_REPLY_REASON why) override
    {
        Record("OnTeamInviteReply", u.m_userId, a, why);
    }
    void OnTeamInviteReplyRet(int r, const vkrn::User& u, bool a, const GameInfo& g) override
    {
        Record("OnTeamInviteReplyRet", r, u.m_userId, a, g.m_gameId);
    }
    void OnUserLeaveTeam(const vkrn::User& u, MEMBER_LEAVE_REASON why) override
    {
        Record("OnUserLeaveTeam", u.m_userId, why);
    }
    void OnTeamLeaderChanged(const vkrn::User& u) override { Record("OnTeamLeaderChanged", u.m_userId); }
    void OnTeamMemberStatusChanged(const vkrn::User& u, TEAM_MEMBER_STATUS s) override
    {
        Record("OnTeamMemberStatusChanged", u.m_userId, s);
    }
    void OnTeamUpdate(const TeamInfo& t) override
    {
        Record("OnTeamUpdate", t.m_teamId, static_cast<uint32_t>(t.m_members.size()));
    }
    void OnTeamMatchResult(int r, const std::vector<TeamInfo>& t) override
    {
        Record("OnTeamMatchResult", r, static_cast<uint32_t>(t.size()));
    }
    void OnTeamCreateRoomResult(int r, const RoomProperty& room) override
    {
        Record("OnTeamCreateRoomResult", r, room.m_roomId);
    }
    void OnExistsUnfinishedGame(int r, const GameInfo& g, const std::vector<TeamInfo>& t,
                                const RoomProperty& room) override
    {
        Record("OnExistsUnfinishedGame", r, g.m_gameId, static_cast<uint32_t>(t.size()), room.m_roomId);
    }
    void OnUserAttrUpdate(const _UserId& id, const uint32_t& key, const ObjAttrValue& o,
                          const ObjAttrValue& n) override
    {
        Record("OnUserAttrUpdate", id, key, o.ToUInt(), n.ToUInt());
    }
    void OnNotification(uint32_t type, const ObjAttrs& attrs) override
    {
        Record("OnNotification", type, static_cast<uint32_t>(attrs.size()));
    }
    void OnUpdateCharacterData(const _UserId& id, const ObjAttrs& attrs, IStreamBuffer& data) override
    {
        Record("OnUpdateCharacterData", id, static_cast<uint32_t>(attrs.size()),
               std::string(reinterpret_cast<const char*>(data.ReadPtr()), data.Remaining()));
    }
};

// A client logged in as 10001 ("Me") to the fake lobby.
class LoggedIn : public ::testing::Test {
protected:
    FakeLobby lobby;
    vkrntest::ClientEnv env{lobby.Port()};
    vkrn::vkrn_client client{false};
    RoomsObserver obs;
    // The text a search with an empty text carries instead.
    static constexpr const char* kServerText = "search-fallback";

    void SetUp() override
    {
        vkrn::vkrn_client::SetServerConfig(1001, "1.2.3", "EN", "", "", lobby.Host(), lobby.Port(), "reefdb");
        client.AddObserver(&obs);
        testkit::LoginScript script;
        script.userId = "10001";
        script.nickname = "Me";
        std::atomic<bool> ok{false};
        std::atomic<bool> finished{false};
        std::thread server([&] {
            ok = lobby.Accept() && lobby.ServeLogin(script);
            finished = true;
        });
        ASSERT_EQ(client.Start("", "player", _UserId(), "pw", kServerText, 0, true, false), 1);
        bool logged = vkrntest::PumpUntil(client, [&] { return obs.Count("OnLoginRet 0") == 1 && finished; });
        server.join();
        ASSERT_TRUE(logged);
        ASSERT_TRUE(ok);
        obs.Clear();
    }

    bool Send(uint16_t op, const Body& b) { return lobby.Peer().SendPacket(op, b.bytes()); }
    bool Send(uint16_t op, const LobbyBody& b) { return lobby.Peer().SendPacket(op, b.bytes()); }

    // Pumps until every packet the lobby sent before has been handled: a
    // search reply with a marker tag is sent last and forgotten once heard.
    bool Settle()
    {
        static constexpr uint32_t kMarker = 0xFEEDF00D;
        if (!Send(0x2135, Body() << int32_t(0) << uint32_t(0) << kMarker))
            return false;
        const std::string line = "OnSearchRoomRet 0 0 " + std::to_string(kMarker);
        bool ok = vkrntest::PumpUntil(client, [&] { return obs.Count(line) > 0; });
        for (size_t i = 0; i < obs.events.size();) {
            if (obs.events[i] == line) {
                obs.events.erase(obs.events.begin() + static_cast<long>(i));
                obs.calls.erase(obs.calls.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        return ok;
    }

    // The next request of that code the lobby reads (others are skipped).
    bool Request(uint16_t op, std::vector<uint8_t>& body, int timeoutMs = 3000)
    {
        testkit::wire::Packet p;
        while (lobby.Next(p, timeoutMs)) {
            if (p.opcode == op) {
                body = p.body;
                return true;
            }
        }
        return false;
    }
    bool Request(uint16_t op)
    {
        std::vector<uint8_t> body;
        return Request(op, body);
    }
    // True when no request of that code arrives within a short while.
    bool NoRequest(uint16_t op)
    {
        std::vector<uint8_t> body;
        return !Request(op, body, 200);
    }

    // Puts a user into the client's cache through a full user-info push.
    bool CacheUser(const char* id, const char* name, uint8_t state = 0)
    {
        UserInfo_V2 info;
        info.m_userId = id;
        info.m_name = name;
        info.m_state = state;
        if (!Send(0x4121, Body() << info << uint32_t(0xFFFFFFFF)))
            return false;
        return Settle() && client.GetUserCache().GetUser(id) != nullptr;
    }

    // Joins room `roomId` through the lobby and logs in to `gs`; the room's owner is `owner`.
    bool JoinAndLogin(FakeGameServer& gs, uint32_t roomId, const char* owner = "10001", uint8_t role = 1,
                      uint32_t flags = 0)
    {
        if (client.JoinRoom(roomId, static_cast<USER_ROLE>(role), true) != 1 || !Request(0x1232))
            return false;
        RoomProperty room;
        room.m_roomId = roomId;
        room.m_owner = owner;
        room.m_flags = flags;
        if (!Send(0x2132, Body() << int32_t(0) << std::string(gs.Host()) << gs.Port() << std::string("gs-key")
                                 << room))
            return false;
        auto session = [&] { return client.GetGameServerSession(); };
        if (!vkrntest::PumpUntil(client, [&] {
                return session() && session()->GetGSState() == vkrn::GameServerSession::GS_LOGIN_SENT;
            }))
            return false;
        if (!gs.Accept())
            return false;
        gs.pump = [this] { client.Update(); };
        testkit::GameLoginScript script;
        script.role = role;
        if (!gs.ServeLogin(script))
            return false;
        if (!vkrntest::PumpUntil(client, [&] { return obs.Calls("OnJoinRoomRet") == 1; }))
            return false;
        obs.Clear();
        return client.GetClientState() == vkrn::vkrn_client::CLIENT_IN_ROOM;
    }
};

} // namespace roomstest
