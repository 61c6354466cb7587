/*
 * Plays the lobby's side of a logged-in session and checks two things: the table of game names and
 * icons, and the notices about flowers and mail. A test builds a message body, passes it to Send,
 * calls Settle so the client handles it, and then compares the recorded observer events and the
 * client's state. Requests travel the other way and are read back from the lobby by opcode. The
 * last test logs the same client in twice, with a thread serving the second login.
 */
#include "SocialTestKit.h"

#include "vkrn_client/GameNames.h"

using socialtest::Body;
using socialtest::LobbyBodyReader;

namespace {

class FlowersTest : public socialtest::LoggedInTest {
protected:
    // The extra bytes go in before End, so they belong to this record and do not run into the next
    // one.
    static void Product(Body& b, uint32_t id, const std::string& icon, const std::string& name, int extra = 0)
    {
        b.Begin().U32(id).Str(icon).Str(name);
        for (int i = 0; i < extra; ++i)
            b.U8(0xAB);
        b.End();
    }
    // A null effect leaves the last field off the wire, while an empty string writes the field
    // with no text. Both must give the same empty effect in the event.
    Body Flower(const std::string& u1, const std::string& u2, uint32_t count, uint32_t effectFlag, uint32_t total,
                const char* effect)
    {
        Body b;
        b.Id(u1).Id(u2).U32(count).U32(effectFlag).Str("N1").Str("N2").U32(total);
        if (effect)
            b.Str(effect);
        return b;
    }
};


TEST_F(FlowersTest, GameNamesComeFromTheProductList)
{
    EXPECT_STREQ(client.GetGameName(5), "unknown game");
    EXPECT_STREQ(client.GetGameIcon(5), "");

    // A refused list leaves the table empty.
    Body refused;
    // The result is nonzero but three complete products follow, so the table stays empty because
    // of the refusal and not for lack of data.
    refused.I32(1).U32(3);
    Product(refused, 5, "i5", "Five");
    Product(refused, 6, "i6", "Six");
    Product(refused, 7, "i7", "Seven");
    ASSERT_TRUE(Send(0x2162, refused));
    ASSERT_TRUE(Settle());
    EXPECT_STREQ(client.GetGameName(5), "unknown game");

    // The later entry of a repeated id wins; records may carry unknown trailing bytes.
    Body list;
    list.I32(0).U32(3);
    // Six unknown bytes end the first record. If the reader did not skip them, the entry for 9
    // would be misread.
    Product(list, 5, "i5", "Five", 6);
    Product(list, 9, "i9", "Nine");
    Product(list, 5, "i5b", "Five B");
    ASSERT_TRUE(Send(0x2162, list));
    ASSERT_TRUE(Settle());
    EXPECT_STREQ(client.GetGameName(5), "Five B");
    EXPECT_STREQ(client.GetGameIcon(5), "i5b");
    EXPECT_STREQ(client.GetGameName(9), "Nine");
    EXPECT_STREQ(client.GetGameName(10), "unknown game");
    EXPECT_TRUE(obs.events.empty());

    // The request carries the client's language.
    vkrn::vkrn_client::s_language = "FR";
    EXPECT_EQ(client.RequestGameNames(), 1);
    std::vector<uint8_t> body;
    ASSERT_TRUE(Request(0x1252, body));
    std::string lang;
    LobbyBodyReader(body).Str(lang);
    EXPECT_EQ(lang, "FR");
    // The language is static and outlives this client, so it is cleared before other tests run.
    vkrn::vkrn_client::s_language.clear();
}

TEST_F(FlowersTest, FlowerNoticesUpdateTheFlowerCount)
{
    // 2002 is cached by a friend list; 3003 is a stranger.
    Body friends;
    friends.I32(0).U32(1).Friend("2002", "Dory", 1, 1).U32(0);
    ASSERT_TRUE(Send(0x2153, friends));
    ASSERT_TRUE(Settle());
    obs.Clear();
    // Taken before the notices, so the check against 12 further down shows that the count really
    // changed.
    uint32_t myFlowers = client.GetCurUser().m_flowers;

    // The total belongs to the first user named: 40 goes to 2002 here, and 12 goes to the current
    // user in the third notice.
    ASSERT_TRUE(Send(0x2182, Flower("2002", "10001", 3, 1, 40, "rose.beff")));
    ASSERT_TRUE(Send(0x2182, Flower("2002", "10001", 2, 0, 0, nullptr))); // no total: count kept; no effect
    ASSERT_TRUE(Send(0x2182, Flower("10001", "2002", 1, 0, 12, "")));
    // A stranger's notice is still reported, but it must not create a cache entry.
    ASSERT_TRUE(Send(0x2182, Flower("3003", "10001", 1, 0, 99, nullptr)));
    ASSERT_TRUE(Send(0x2145, Body().I32(77))); // a push message: read and dropped
    ASSERT_TRUE(Settle());
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnSendFlowerMessage 2002 N1 10001 N2 3 40 1 rose.beff",
                                                    "OnSendFlowerMessage 2002 N1 10001 N2 2 0 0 ",
                                                    "OnSendFlowerMessage 10001 N1 2002 N2 1 12 0 ",
                                                    "OnSendFlowerMessage 3003 N1 10001 N2 1 99 0 "}));
    EXPECT_EQ(client.GetUserCache().GetUser("2002")->m_flowers, 40u);
    EXPECT_EQ(client.GetCurUser().m_flowers, 12u);
    EXPECT_NE(myFlowers, 12u);
    EXPECT_EQ(client.GetUserCache().GetUser("3003"), nullptr);
}

TEST_F(FlowersTest, FacadeOnlyNoticesReachTheObservers)
{
    client.OnLobbySendFlowerRet(4);
    client.OnLobbyNewMailNotify("2002", 3);
    EXPECT_EQ(obs.events, (std::vector<std::string>{"OnSendFlowerRet 4", "OnNewMailNotify 2002 3"}));
    client.Stop();
    client.OnLobbyNewMailNotify("2002", 1);
    // After Stop the notice no longer reaches the observers, so the count stays at two.
    EXPECT_EQ(obs.events.size(), 2u);
}

TEST_F(FlowersTest, GameNamesAreAskedForOnlyWhileTheTableIsEmpty)
{
    Body list;
    list.I32(0).U32(1);
    Product(list, 5, "i5", "Five");
    ASSERT_TRUE(Send(0x2162, list));
    ASSERT_TRUE(Settle());

    // Start again on the same client: it drops the connection, logs in anew and
    // asks for the friend list, not for the names.
    std::atomic<bool> ok{false};
    std::atomic<bool> finished{false};
    std::string after;
    // The lobby's side runs on its own thread because the main thread is busy pumping the client
    // through the login.
    std::thread server([&] {
        testkit::wire::Packet p;
        testkit::LoginScript script;
        script.userId = "10001";
        if (lobby.WaitClientClosed() && lobby.Accept() &&
            lobby.ServeLogin(script) && lobby.Expect(0x1243)) {
            ok = true;
            if (lobby.Next(p, 300))
                after = std::to_string(p.opcode);
        }
        // Set on failure as well, so the pump loop ends without waiting out its limit.
        finished = true;
    });
    obs.Clear();
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    bool done = vkrntest::PumpUntil(client, [&] { return finished.load(); }, 8000);
    // Joined before the assertion: a failed ASSERT returns at once, and destroying a joinable
    // std::thread terminates the process. The join also makes the plain string after readable
    // here.
    server.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    EXPECT_EQ(after, "");
    EXPECT_STREQ(client.GetGameName(5), "Five");
}

} // namespace
