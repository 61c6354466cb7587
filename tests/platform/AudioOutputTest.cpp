/*
 * Drives three audio outputs through one shared callback that does nothing but count its calls.
 * The null output, SDL's output on a dummy driver and the client's output with its fallback are
 * opened, started, stopped and closed in that order of calls. The callback runs while the test
 * thread sleeps or polls, so both meet in two atomic counters. The last test opens no device; it
 * checks where SDL's and ALSA's own log lines go.
 */
#include "Game/platform/linux/AudioOutputs.h"
#include "Game/platform/linux/LibraryLogs.h"
#include "base/thread/Logger.h"

#include "support/EnvGuard.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
std::atomic<int> g_badFrames{0};

// Writes no samples; a null buffer or a frame count below one is recorded instead of asserted, so
// the test thread can judge it later.
void Count(void*, short* out, int frames)
{
    if (!out || frames < 1)
        ++g_badFrames;
    ++g_calls;
}

bool WaitForCalls(int n)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (g_calls.load() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Reads the counter once more, so a call that lands just as the three seconds run out still
    // counts.
    return g_calls.load() >= n;
}

TEST(AudioOutput, NullOutputPullsOnlyBetweenStartAndStopAndClosesPromptly)
{
    g_calls = 0;
    platform::NullAudioOutput out;
    ASSERT_TRUE(out.Open(&Count, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_calls.load(), 0) << "nothing is pulled before the start";
    ASSERT_TRUE(out.Start());
    EXPECT_TRUE(WaitForCalls(2));
    out.Stop();
    // Leaves time for a pull already under way at the stop to finish before the count is taken as
    // final.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    const int stopped = g_calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(g_calls.load(), stopped);
    const auto t0 = std::chrono::steady_clock::now();
    out.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(g_badFrames.load(), 0);
}

TEST(AudioOutput, SdlDummyDriverRendersThroughTheCallback)
{
    testkit::EnvGuard env("SDL_AUDIODRIVER");
    // The variable is set for the whole process, so the guard is created before it is overwritten.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_calls = 0;
    platform::SdlAudioOutput out;
    ASSERT_TRUE(out.Open(&Count, nullptr));
    EXPECT_GT(out.GetHardwareRate(), 0.0);
    EXPECT_GT(out.GetBufferDuration(), 0.0f);
    ASSERT_TRUE(out.Start());
    EXPECT_TRUE(WaitForCalls(1));
    out.Stop();
    out.Close();
    EXPECT_FALSE(out.Start()) << "a closed device does not start";
}

TEST(AudioOutput, ClientOutputFallsBackToTheNullOutput)
{
    platform::ClientAudioOutput headless(true);
    ASSERT_TRUE(headless.Open(&Count, nullptr));
    EXPECT_TRUE(headless.IsNull());
    EXPECT_GT(headless.GetHardwareRate(), 0.0);
    headless.Close();

    testkit::EnvGuard env("SDL_AUDIODRIVER");
    // SDL knows no driver of this name, so its audio cannot start and the fallback has to be
    // taken.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::ClientAudioOutput windowed(false);
    // At the client's default level: warnings and errors.
    const int level = Logger::instance()->GetLevel();
    Logger::instance()->SetLevel(2);
    testing::internal::CaptureStdout();
    const bool opened = windowed.Open(&Count, nullptr);
    const std::string said = testing::internal::GetCapturedStdout();
    // The level goes back before the first fatal assertion, which would leave the test early and
    // skip it.
    Logger::instance()->SetLevel(level);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(windowed.IsNull()) << "no device: the null output, logged";
    windowed.Close();
    // One line of warning, naming SDL's reason.
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(said.find("audio: no sound device ("), std::string::npos) << said;
    EXPECT_NE(said.find("); sound goes to the null output"), std::string::npos) << said;
}

// On a machine without a sound card ALSA writes a line to standard error for every device it
// tries; with the client's library logs in place neither ALSA nor SDL writes a line of its own,
// and SDL's log reaches ours at the debug level.
TEST(AudioOutput, NoLineOfSdlOrAlsaReachesTheTerminal)
{
    testkit::EnvGuard env("SDL_AUDIODRIVER");
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testkit::EnvGuard device("AUDIODEV");
    setenv("AUDIODEV", "reef-no-such-device", 1);
    const int level = Logger::instance()->GetLevel();
    Logger::instance()->SetLevel(2);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        platform::ScopedLibraryLogs libraryLogs;
        platform::SdlAudioOutput out;
        EXPECT_FALSE(out.Open(&Count, nullptr));
        EXPECT_FALSE(out.Error().empty());
        SDL_LogCritical(SDL_LOG_CATEGORY_AUDIO, "reef test line");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", err);
    EXPECT_EQ("", out);

    // The same line must show up at level 7, which proves that level 2 filtered it and that it was
    // not simply lost.
    Logger::instance()->SetLevel(7);
    testing::internal::CaptureStdout();
    {
        platform::ScopedLibraryLogs libraryLogs;
        SDL_LogCritical(SDL_LOG_CATEGORY_AUDIO, "reef test line");
    }
    const std::string debug = testing::internal::GetCapturedStdout();
    Logger::instance()->SetLevel(level);
    EXPECT_NE(debug.find("reef test line"), std::string::npos) << debug;
}

} // namespace
