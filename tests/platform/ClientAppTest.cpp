#include "Game/platform/linux/ClientApp.h"

#include "Game/platform/linux/NotificationBridge.h"
#include "base/thread/System.h"
#include "eng/os/Timer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

using platform::ClientApp;
using platform::ClientOptions;
using platform::GLApi;

TEST(ClientAppTest, HeadlessRunStopsAfterItsFramesAndLeavesNothingOpen)
{
    testkit::TempDir tmp;
    for (GLApi api : {GLApi::Auto, GLApi::ES1}) {
        ClientOptions o;
        o.headless = true;
        o.frames = 3;
        o.width = 32;
        o.height = 24;
        o.api = api;
        o.dataDir = tmp.file("data");
        o.userDir = tmp.file("user");
        ClientApp app(o);
        int frames = 0;
        app.Loop().SetTimeSource([&] { return static_cast<uint32_t>(frames); }, [&](uint32_t) { ++frames; });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(frames, 2) << "slept between the three frames";
        EXPECT_EQ(app.Paths().UserDir(), tmp.file("user") + "/");
        EXPECT_TRUE(std::filesystem::is_directory(tmp.file("user")));
        EXPECT_FALSE(app.Context().IsCreated());
    }
}

// The client works in its resource directory; the process is back in its own when the run ends
// (a later test would otherwise stand in a directory that has since been removed).
TEST(ClientAppTest, ARunLeavesTheWorkingDirectoryAsItFoundIt)
{
    const std::filesystem::path before = std::filesystem::current_path();
    testkit::TempDir tmp;
    std::filesystem::create_directories(tmp.file("data"));
    ClientOptions o;
    o.headless = true;
    o.frames = 2;
    o.width = 32;
    o.height = 24;
    o.dataDir = tmp.file("data");
    o.userDir = tmp.file("user");
    ClientApp app(o);
    int frames = 0;
    app.Loop().SetTimeSource([&] { return static_cast<uint32_t>(frames); }, [&](uint32_t) { ++frames; });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(before, std::filesystem::current_path());
}

TEST(ClientAppTest, FailsWithoutAUserDirectory)
{
    testkit::TempDir tmp;
    ASSERT_TRUE(authoring::WriteFileBytes(tmp.file("file"), "x"));
    ClientOptions o;
    o.headless = true;
    o.frames = 1;
    o.userDir = tmp.file("file/user");
    ClientApp app(o);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_FALSE(app.Context().IsCreated());
}

namespace {
// What the game thread found after each frame of a run on simulated time.
struct ClocksSeen {
    std::vector<uint32_t> engineTime, appTime;
    std::vector<int> draws;
};

// A short headless run whose frames each take `stallMs` of wall time.
ClocksSeen RunStalled(int stallMs)
{
    testkit::TempDir tmp;
    ClientOptions o;
    o.headless = true;
    o.frames = 5;
    o.width = 32;
    o.height = 24;
    o.dataDir = tmp.file("data");
    o.userDir = tmp.file("user");
    ClientApp app(o);
    uint32_t frames = 0;
    ClocksSeen seen;
    app.Loop().SetTimeSource([&] { return 5000 + frames * 33; },
                             [&](uint32_t) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
                                 ++frames;
                                 eng::os::Timer::tick();
                                 seen.engineTime.push_back(eng::os::Timer::getTime());
                                 seen.appTime.push_back(System::GetAppTime());
                                 seen.draws.push_back(System::Rand());
                             });
    EXPECT_EQ(app.Run(), 0);
    return seen;
}
} // namespace

// The engine's animation time, the actors' application time and the random numbers of a run on
// simulated time are the run's own, however long its frames take on the wall clock.
TEST(ClientAppTest, ARunOnSimulatedTimeAnimatesOnItsClockAndSeed)
{
    const ClocksSeen quick = RunStalled(0);
    const ClocksSeen slow = RunStalled(40);
    ASSERT_EQ(quick.engineTime.size(), 4u);
    EXPECT_EQ(quick.engineTime, slow.engineTime);
    EXPECT_EQ(quick.appTime, slow.appTime);
    EXPECT_EQ(quick.draws, slow.draws);
    for (size_t i = 1; i < quick.engineTime.size(); ++i) {
        EXPECT_EQ(quick.engineTime[i] - quick.engineTime[i - 1], 33u);
        EXPECT_EQ(quick.appTime[i] - quick.appTime[i - 1], 33u);
    }
    // The wall clock and the device's entropy are back afterwards.
    const uint32_t before = System::GetAppTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(System::GetAppTime() - before, 40u);
    System::SRand();
    const int first = System::Rand();
    System::SRand();
    const int second = System::Rand();
    System::SRand();
    EXPECT_FALSE(first == second && second == System::Rand()) << "reseeds give one sequence";
}

// A client's end takes the portal's view with it: the next client in the process opens its
// portal on a view of its own, not on the pages (and server ports) of the one before.
TEST(ClientAppTest, AClientsEndReleasesThePortalsView)
{
    ASSERT_TRUE(g_webView.Create(nullptr));
    ASSERT_TRUE(g_webView.Load("http://127.0.0.1:1/plus/api/show.php?page=login"));
    testkit::TempDir tmp;
    ClientOptions o;
    o.headless = true;
    o.frames = 2;
    o.width = 32;
    o.height = 24;
    o.dataDir = tmp.file("data");
    o.userDir = tmp.file("user");
    ClientApp app(o);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(g_webView.IsValid());
    ASSERT_TRUE(g_webView.Create(nullptr));
    EXPECT_TRUE(g_webView.GetController()->webView()->Loads().empty());
    g_webView.Release();
}
