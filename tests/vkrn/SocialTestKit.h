#pragma once
// Shared set-up of the social feature tests: a client logged in to the fake
// lobby, a body writer with record end offsets, and a way to wait until every
// packet sent so far has been handled.
#include "VkrnTestKit.h"

#include "support/FakeLobby.h"
#include "support/VkrnRecordingObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace socialtest {

using testkit::FakeLobby;
using testkit::LobbyBody;
using testkit::LobbyBodyReader;

// Body bytes written field by field, with records that begin with their end
// offset (the body offset just past the record).
class Body {
public:
    Body& U8(uint8_t v) { return Raw(&v, 1); }
    Body& U16(uint16_t v) { return Raw(&v, 2); }
    Body& U32(uint32_t v) { return Raw(&v, 4); }
    Body& I32(int32_t v) { return Raw(&v, 4); }
    Body& I64(int64_t v) { return Raw(&v, 8); }
    Body& Str(const std::string& s)
    {
        U16(static_cast<uint16_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    Body& Id(const std::string& id)
    {
        std::vector<uint8_t> b = LobbyBody().UserId(id).bytes();
        return Raw(b.data(), b.size());
    }
    Body& Raw(const void* p, size_t n)
    {
        const auto* c = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), c, c + n);
        return *this;
    }
    Body& Begin()
    {
        m_open.push_back(bytes.size());
        return U32(0);
    }
    Body& End()
    {
        uint32_t end = static_cast<uint32_t>(bytes.size());
        std::memcpy(&bytes[m_open.back()], &end, 4);
        m_open.pop_back();
        return *this;
    }
    // A user record (UserInfo_V2); guild > 0 adds attribute 21.
    Body& User(const std::string& id, const std::string& name, uint8_t state = 0, uint32_t guild = 0)
    {
        Begin().Id(id).Str(name).Str("").Str("http://p/" + id).U8(1).U8(state).U32(5).Str("");
        if (guild)
            U32(1).U32(21).U8(6).U32(guild);
        else
            U32(0);
        return End();
    }
    // A friend record (FriendInfo_V3).
    Body& Friend(const std::string& id, const std::string& name, uint8_t state, uint8_t real, int32_t gameId = 0,
                 const std::string& text = "", int32_t intimacy = 0)
    {
        Begin();
        User(id, name, state);
        U8(real).I32(gameId).Str(text).I32(intimacy);
        return End();
    }
    // A guild member as the guild service reports it (GuildMemberInfo).
    Body& Member(const std::string& id, const std::string& name, uint32_t title, uint8_t state = 0)
    {
        Begin();
        Begin().Id(id).U32(title).I64(1000).I32(0).I32(0).I32(0).I32(0).Str("").Str("").I64(0).End();
        Str(name).Str("").U8(1).U8(state);
        return End();
    }
    // A record written by its own writer, its end offset counted in this body.
    template <class T>
    Body& Rec(const T& record)
    {
        CBuffer<64> b;
        if (!bytes.empty())
            b.Append(bytes.data(), bytes.size());
        b << record;
        bytes.assign(b.Data(), b.Data() + b.Size());
        return *this;
    }

    std::vector<uint8_t> bytes;

private:
    std::vector<size_t> m_open;
};

// The game-side recorder; the calls that carry records keep copies of them.
class SocialObserver : public testkit::VkrnRecordingObserver {
public:
    std::vector<vkrn::User> addFriendUsers;
    std::vector<std::map<_UserId, vkrn::User>> detailMembers;
    std::vector<GUILD> detailGuilds;
    std::vector<vkrn::User> addedMembers;

    void OnAddFriendRet(int r, const vkrn::User& u, bool b) override
    {
        addFriendUsers.push_back(u);
        VkrnRecordingObserver::OnAddFriendRet(r, u, b);
    }
    void OnGetGuildDetailRet(int r, const GUILD& g, const std::map<_UserId, vkrn::User>& m) override
    {
        detailGuilds.push_back(g);
        detailMembers.push_back(m);
        VkrnRecordingObserver::OnGetGuildDetailRet(r, g, m);
    }
    void OnGuildAddMember(const vkrn::User& u) override
    {
        addedMembers.push_back(u);
        VkrnRecordingObserver::OnGuildAddMember(u);
    }
};

// A client logged in as 10001 to the fake lobby; the test thread plays the lobby.
class LoggedInTest : public ::testing::Test {
protected:
    static constexpr const char* kSettleText = "--settle--";

    FakeLobby lobby;
    vkrntest::ClientEnv env{lobby.Port()};
    vkrn::vkrn_client client{false};
    SocialObserver obs;
    // The recorder Settle watches (a test may register its own in place of obs).
    testkit::VkrnRecordingObserver* watched = &obs;

    void SetUp() override
    {
        client.AddObserver(&obs);
        testkit::LoginScript script;
        script.userId = "10001";
        std::atomic<bool> ok{false};
        std::atomic<bool> finished{false};
        std::thread server([&] {
            // A login asks for the friend list and the game names.
            ok = lobby.Accept() && lobby.ServeLogin(script) && lobby.Expect(0x1243) && lobby.Expect(0x1252);
            finished = true;
        });
        ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
        bool logged = vkrntest::PumpUntil(client, [&] { return obs.Count("OnLoginRet 0") == 1 && finished; });
        server.join();
        ASSERT_TRUE(logged);
        ASSERT_TRUE(ok);
        obs.Clear();
    }

    bool Send(uint16_t op, const Body& b) { return lobby.Peer().SendPacket(op, b.bytes); }

    // Pumps the client until every packet sent before has been handled (a
    // chat line sent last has reached the observers); that line is forgotten.
    bool Settle()
    {
        Body line;
        line.I32(0).I32(0).U32(3).U32(0).Id("1").Str("s").Id("2").Str("r").Str(kSettleText);
        if (!Send(0x2121, line))
            return false;
        auto& rec = *watched;
        auto settled = [&] {
            for (const auto& c : rec.calls)
                if (c.name == "OnChatMsg" && c.args.back() == kSettleText)
                    return true;
            return false;
        };
        bool ok = vkrntest::PumpUntil(client, settled);
        for (size_t i = 0; i < rec.calls.size();) {
            if (rec.calls[i].name == "OnChatMsg" && rec.calls[i].args.back() == kSettleText) {
                rec.calls.erase(rec.calls.begin() + static_cast<long>(i));
                rec.events.erase(rec.events.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        return ok;
    }

    // The next request of that code the lobby reads (others are skipped).
    bool Request(uint16_t op, std::vector<uint8_t>& body)
    {
        testkit::wire::Packet p;
        while (lobby.Next(p)) {
            if (p.opcode == op) {
                body = p.body;
                return true;
            }
        }
        return false;
    }
    // True when no request arrives within a short while.
    bool NoRequest()
    {
        testkit::wire::Packet p;
        return !lobby.Next(p, 150);
    }
};

} // namespace socialtest
