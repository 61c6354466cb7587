// The local server's run clock: with a clock file the put-off replies fall due on the time the
// file holds (a harness's simulated time), not on the wall clock; a file that cannot be read is
// a logged error and the wall clock takes over. Its clock report holds a time only once what was
// sent before it is answered and what fell due by it is with the client.
#include "local_server/LocalServer.h"
#include "local_server/Scenario.h"
#include "local_server/ServerLog.h"

#include "authoring/LobbyBody.h"
#include "support/ScriptedLobbyUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
namespace test_LocalServerClockTest {

using namespace localserver;

// The game service's requests of a room's member: its login, then ready; the room's count-down
// puts the map (43) off by the scenario's milliseconds.
constexpr uint16_t kGameLogin = 39, kGameLoginReply = 40, kReady = 2410, kCountDown = 100, kMap = 43;

bool WriteClock(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    if (fd >= 0)
        ::close(fd);
    return ok;
}

std::string ClockBytes(uint64_t ms)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += char(ms >> (8 * i) & 0xFF);
    return bytes;
}

// A server on a thread of its own, on the wall clock, stopped when it goes.
class ServingThread {
public:
    ServingThread(const std::string& clockFile, const std::string& logPath, const std::string& report = "")
    {
        std::string error;
        EXPECT_TRUE(m_scenario.SetLine("room.ready_ms = 300", error)) << error;
        EXPECT_TRUE(m_scenario.SetLine("match.other_in_room = 1", error)) << error;
        EXPECT_TRUE(m_log.Open(logPath));
        ServerOptions options;
        options.clockFile = clockFile;
        options.clockReport = report;
        m_server = std::make_unique<LocalServer>(options, m_scenario, m_log);
        m_open = m_server->Open(error);
        EXPECT_TRUE(m_open) << error;
        if (m_open)
            Resume();
    }
    ~ServingThread() { Pause(); }
    // Stops serving (the connections stay open) and goes on.
    void Pause()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void Resume()
    {
        m_stop = false;
        m_thread = std::thread([this] { m_server->Run(m_stop); });
    }
    bool Open() const { return m_open; }
    uint16_t GamePort() const { return m_server->Address().gamePort; }

private:
    Scenario m_scenario;
    ServerLog m_log;
    std::unique_ptr<LocalServer> m_server;
    bool m_open = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Logs in to the game service and says ready; the count-down's answer comes at once.
void LogInAndReady(testkit::ScriptedLobbyUser& user)
{
    std::vector<uint8_t> body;
    ASSERT_TRUE(user.Send(kGameLogin, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes()));
    ASSERT_TRUE(user.Receive(kGameLoginReply, body));
    // The server has read the clock after that answer before this goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void SayReady(testkit::ScriptedLobbyUser& user)
{
    std::vector<uint8_t> body;
    ASSERT_TRUE(user.Send(kReady, authoring::LobbyBody().U8(1).bytes()));
    ASSERT_TRUE(user.Receive(kCountDown, body));
}

TEST(LocalServerClockTest, APutOffReplyFallsDueOnTheClockFileNotOnTheWallClock)
{
    testkit::TempDir dir;
    const std::string clock = dir.file("clock");
    ASSERT_TRUE(WriteClock(clock, ClockBytes(250)));
    ServingThread server(clock, dir.file("server.log"));
    ASSERT_TRUE(server.Open());
    testkit::ScriptedLobbyUser user(2);
    ASSERT_TRUE(user.Connect(server.GamePort()));
    ASSERT_NO_FATAL_FAILURE(LogInAndReady(user));
    // The file's time goes back: the server's does not, so the map is due at 250 + 300.
    ASSERT_TRUE(WriteClock(clock, ClockBytes(100)));
    ASSERT_NO_FATAL_FAILURE(SayReady(user));
    std::vector<uint8_t> body;
    EXPECT_FALSE(user.Receive(kMap, body, 500)) << "the wall clock's 300 ms are over, the file's are not";
    ASSERT_TRUE(WriteClock(clock, ClockBytes(549)));
    EXPECT_FALSE(user.Receive(kMap, body, 200)) << "due at 550";
    ASSERT_TRUE(WriteClock(clock, ClockBytes(550)));
    EXPECT_TRUE(user.Receive(kMap, body, 2000));
    EXPECT_EQ(testkit::ReadFileBytes(dir.file("server.log")).find("clock file"), std::string::npos);
}

// The time of the server's last settled step, as its report holds it.
uint64_t Reported(const std::string& path)
{
    const std::string bytes = testkit::ReadFileBytes(path);
    uint64_t ms = 0;
    for (size_t i = bytes.size() == 16 ? 8 : 0; i > 0; --i)
        ms = ms << 8 | uint8_t(bytes[i - 1]);
    return ms;
}

// The report once it holds at least `ms` (bounded), as it is then.
uint64_t ReportedOnce(const std::string& path, uint64_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Reported(path) < ms && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Reported(path);
}

// What a harness waits on before its client's next frame: once the report holds a time, the
// answer to what was sent before and the reply due by then are in the client's socket already,
// however late the server's thread ran.
TEST(LocalServerClockTest, TheClockReportHoldsATimeOnceEverythingDueByItIsWithTheClient)
{
    testkit::TempDir dir;
    const std::string clock = dir.file("clock"), report = dir.file("clock.report");
    ASSERT_TRUE(WriteClock(clock, ClockBytes(1000)));
    ServingThread server(clock, dir.file("server.log"), report);
    ASSERT_TRUE(server.Open());
    EXPECT_EQ(ReportedOnce(report, 1000), 1000u);
    testkit::ScriptedLobbyUser user(2);
    ASSERT_TRUE(user.Connect(server.GamePort()));
    std::vector<uint8_t> body;
    ASSERT_TRUE(user.Send(kGameLogin, authoring::LobbyBody().I64(int64_t(0x480A00000005LL)).bytes()));
    // Once the report holds the time the server stops: what the client receives after was sent before.
    const auto reachedThenPaused = [&](uint64_t ms) {
        server.Resume();
        ASSERT_TRUE(WriteClock(clock, ClockBytes(ms)));
        const uint64_t reported = ReportedOnce(report, ms);
        server.Pause();
        ASSERT_EQ(reported, ms);
    };
    server.Pause();
    ASSERT_NO_FATAL_FAILURE(reachedThenPaused(1033));
    EXPECT_TRUE(user.Receive(kGameLoginReply, body, 500)) << "the login sent before 1033 is answered by then";
    // Ready on 1033: the count-down puts the map off until 1333.
    server.Resume();
    ASSERT_TRUE(user.Send(kReady, authoring::LobbyBody().U8(1).bytes()));
    ASSERT_TRUE(user.Receive(kCountDown, body));
    server.Pause();
    ASSERT_NO_FATAL_FAILURE(reachedThenPaused(1332));
    EXPECT_FALSE(user.Receive(kMap, body, 200)) << "due at 1333";
    ASSERT_NO_FATAL_FAILURE(reachedThenPaused(1333));
    EXPECT_TRUE(user.Receive(kMap, body, 500)) << "the map due at 1333 is with the client once the report holds it";
}

// A clock file that cannot be read stops no run: the error is logged once and the reply is sent on
// the wall clock's time.
TEST(LocalServerClockTest, AnUnreadableClockFileIsLoggedAndTheWallClockTakesOver)
{
    struct Case {
        const char* name;
        bool write;
        std::string bytes;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"missing", false, "", "No such file or directory; the run's time follows the wall clock"},
        {"short", true, std::string("\x10\x00\x00", 3), "holds 3 of its 8 bytes"},
        {"damaged", true, std::string(8, '\xFF'), "more than a run lasts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        const std::string clock = dir.file("clock");
        if (c.write)
            ASSERT_TRUE(WriteClock(clock, c.bytes));
        {
            ServingThread server(clock, dir.file("server.log"));
            ASSERT_TRUE(server.Open());
            testkit::ScriptedLobbyUser user(2);
            ASSERT_TRUE(user.Connect(server.GamePort()));
            ASSERT_NO_FATAL_FAILURE(LogInAndReady(user));
            const auto asked = std::chrono::steady_clock::now();
            ASSERT_NO_FATAL_FAILURE(SayReady(user));
            std::vector<uint8_t> body;
            EXPECT_TRUE(user.Receive(kMap, body, 3000));
            EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(290));
        }
        const std::string log = testkit::ReadFileBytes(dir.file("server.log"));
        const std::string line = "clock file " + clock + ": ";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once: " << log;
    }
}

} // namespace test_LocalServerClockTest
} // namespace
