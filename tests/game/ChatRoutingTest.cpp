// The chat bar's sends as the lobby receives them: a whisper goes with its target, a channel
// line with its channel, a guild line as guild chat, and a room line never reaches the lobby
// (it travels on the game server).
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/DropSingleton.h"
#include "support/FakeLobby.h"
#include "support/LobbyThread.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace chat_routing_test {

using testkit::LobbyBodyReader;

// A chat request (0x1221): type, receiver, channel and text; a guild operation (0x1271): kind,
// target, two numbers and text.
std::string Describe(const testkit::wire::Packet& p)
{
    // The reads run left to right and stop at the first one that fails, so a body with a missing
    // field becomes "bad chat" or "bad guild" and fails the final comparison instead of passing as
    // a half-filled line.
    LobbyBodyReader rd(p.body);
    if (p.opcode == 0x1221) {
        int32_t type = -1, channel = -1;
        std::string to, text;
        if (!(rd.I32(type) && rd.UserId(to) && rd.I32(channel) && rd.Str(text)))
            return "bad chat";
        return "chat " + std::to_string(type) + "|" + to + "|" + std::to_string(channel) + "|" + text;
    }
    // Whatever is not 0x1221 is read as a guild operation, so callers must filter the opcodes
    // first. The two numbers are read only to reach the text behind them and are left out of the
    // result.
    uint32_t kind = 0, a = 9, b = 9;
    std::string target, text;
    if (!(rd.U32(kind) && rd.UserId(target) && rd.U32(a) && rd.U32(b) && rd.Str(text)))
        return "bad guild";
    return "guild " + std::to_string(kind) + "|" + target + "|" + text;
}

class ChatRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        InterruptMgr::newInstance();
        cgm = CGM::newInstance();
        bar = new DlgChatText(cgm, "bar");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, bar);
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, new DlgChatControl(cgm, "panel"));
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        delete game;
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgChatText* bar = nullptr;
};

TEST_F(ChatRoutingTest, EachChannelTakesItsWayToTheServer)
{
    testkit::FakeLobby lobby;
    testkit::ClientEnv env{lobby.Port()};
    std::mutex lock;
    std::vector<std::string> seen;
    // The lock guards seen, which this callback fills while the test's wait condition reads it.
    // Packets of other opcodes are passed over with true; the third recorded line answers false.
    testkit::LobbyThread server(lobby, [&](const testkit::wire::Packet& p) {
        if (p.opcode != 0x1221 && p.opcode != 0x1271)
            return true;
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(Describe(p));
        return seen.size() < 3;
    });
    session->StartSession("player", _UserId(), "pw", false);
    auto pump = [&](const std::function<bool()>& until) {
        return testkit::PumpUntil([&] { game->FrameUpdate(16); }, until, 6000);
    };
    ASSERT_TRUE(pump([&] { return server.LoggedIn(); }));

    const struct {
        int channel;
        const char* target;
        const char* text;
    } lines[] = {{0, "2002", "psst"}, {3, "", "world"}, {5, "", "room"}, {6, "", "guild"}};
    // The room line goes out before the guild line. If it did reach the lobby, it would take the
    // third place in seen and the comparison below would fail.
    for (const auto& line : lines) {
        // BeginInput sets the target and channel that the following send uses, so it comes first
        // for each line.
        bar->BeginInput(0, _UserId(line.target), "", line.channel);
        bar->SetInputText(line.text);
        bar->SendChatMsg(false);
    }
    const bool all = pump([&] {
        std::lock_guard<std::mutex> guard(lock);
        return seen.size() >= 3;
    });
    // A failing ASSERT leaves the function at once, so the result is kept in a variable and the
    // server stopped before it is judged. After that seen can be read without the lock.
    server.Stop();
    ASSERT_TRUE(all);
    EXPECT_EQ(seen, (std::vector<std::string>{"chat 0|2002|0|psst", "chat 0||3|world", "guild 8||guild"}));
}

} // namespace chat_routing_test
