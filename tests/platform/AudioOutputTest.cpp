#include "Game/platform/linux/AudioOutputs.h"

#include "support/EnvGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_calls{0};
std::atomic<int> g_badFrames{0};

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
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::ClientAudioOutput windowed(false);
    ASSERT_TRUE(windowed.Open(&Count, nullptr));
    EXPECT_TRUE(windowed.IsNull()) << "no device: the null output, logged";
    windowed.Close();
}

} // namespace
