/*
 * Checks System's clocks, random numbers and random strings by calling its static members
 * directly. That state is global, so the tests that change the start time, the clock or the stamp
 * start put them back with Init, SetAppClock(nullptr) and SetStampStart(0) before they end. Real
 * clocks are compared within a small tolerance, while exact seconds are checked on a clock the
 * test moves by hand.
 */
#include "base/thread/OS.h"
#include "base/thread/System.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

TEST(SystemTest, RealTimeIsZeroUntilFirstUpdateThenNow)
{
    System::s_realTime = 0;
    EXPECT_EQ(System::GetRealTime(), 0);
    System::Update();
    long now = static_cast<long>(time(nullptr));
    EXPECT_LE(std::labs(System::GetRealTime() - now), 1);
}

TEST(SystemTest, AppTimeCountsFromInitAndWrapsSafely)
{
    System::Init();
    EXPECT_LT(System::GetAppTime(), 100u);
    // A start time 5 s "before" now, including when that lies across the 32-bit wrap.
    uint32_t now = System::CurrentTimeMillis();
    // The subtraction is done in 32 bits: if the clock stood at 2000, the start would wrap to
    // 4294964296 and the difference would still come out as 5000.
    System::s_appStartTime = static_cast<int64_t>(static_cast<uint32_t>(now - 5000u));
    uint32_t app = System::GetAppTime();
    EXPECT_GE(app, 5000u);
    EXPECT_LT(app, 6000u);
    // The low 32 bits lie 10 ms ahead of now, so the elapsed time is -10, which reads as
    // 0xFFFFFFF6 when unsigned.
    System::s_appStartTime = static_cast<int64_t>(now) + (int64_t{1} << 32) + 10; // upper bits ignored
    EXPECT_GE(System::GetAppTime(), 0xFFFFFFF0u);
    System::Init();
}

TEST(SystemTest, StampTimeIsTheWallClockUnlessARunSetsItsStart)
{
    EXPECT_LE(std::llabs(System::GetStampTime() - static_cast<long long>(time(nullptr))), 1);
    uint32_t now = 7000;
    // The lambda holds a reference to the local now, so this clock must be taken out again before
    // the test returns.
    System::SetAppClock([&now] { return now; });
    System::Init();
    System::SetStampStart(1000000);
    EXPECT_EQ(System::GetStampTime(), 1000000);
    // 2999 ms still counts as two seconds, as the part of a second is dropped; one more ms makes
    // three.
    now += 2999;
    EXPECT_EQ(System::GetStampTime(), 1000002);
    now += 1;
    EXPECT_EQ(System::GetStampTime(), 1000003);
    System::SetStampStart(0);
    System::SetAppClock(nullptr);
    System::Init();
    EXPECT_LE(std::llabs(System::GetStampTime() - static_cast<long long>(time(nullptr))), 1);
}

TEST(SystemTest, CurrentTimeMillisIsTheOsClock)
{
    uint32_t a = OS::GetTimeMS();
    uint32_t b = System::CurrentTimeMillis();
    EXPECT_LT(b - a, 100u);
}

TEST(SystemTest, RandBetweenBounds)
{
    System::SRand();
    // Equal bounds give the bound itself, though the upper bound is otherwise excluded.
    EXPECT_EQ(System::Rand(5, 5), 5u);
    std::set<unsigned> seen;
    for (int i = 0; i < 2000; ++i) {
        unsigned a = System::Rand(10, 3);
        unsigned b = System::Rand(3, 10);
        EXPECT_GE(a, 3u);
        EXPECT_LE(a, 9u);
        EXPECT_GE(b, 3u);
        EXPECT_LE(b, 9u);
        seen.insert(a);
    }
    EXPECT_EQ(seen.size(), 7u); // every value 3..9, never 10
    EXPECT_GE(System::Rand(), 0);
}

TEST(SystemTest, RandfStaysInHalfOpenRange)
{
    EXPECT_EQ(System::Randf(1.0f, 1.0f), 1.0f);
    float lo = 2.0f, hi = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        float v = System::Randf(2.0f, 1.0f);
        EXPECT_GE(v, 1.0f);
        EXPECT_LT(v, 2.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 1.1f);
    EXPECT_GT(hi, 1.9f);
}

TEST(SystemTest, RandStringsUseTheirAlphabets)
{
    EXPECT_EQ(System::RandString(0), "");
    std::string s = System::RandString(64);
    ASSERT_EQ(s.size(), 64u);
    for (char c : s)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;

    for (unsigned n : {0u, 1u}) {
        std::string d = System::RandNumString(n);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_GE(d[0], '1');
        EXPECT_LE(d[0], '9');
    }
    for (int i = 0; i < 200; ++i) {
        std::string d = System::RandNumString(6);
        ASSERT_EQ(d.size(), 6u);
        EXPECT_NE(d[0], '0');
        for (char c : d)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    }
}

TEST(SystemTest, SRandRestartsTheSequenceDifferently)
{
    // Two seedings a moment apart almost surely differ (urandom contributes).
    System::SRand();
    int a[4];
    for (int& v : a)
        v = System::Rand();
    System::SRand();
    int b[4];
    for (int& v : b)
        v = System::Rand();
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}
