/*
 * Checks the screen layout derived from a size in points and a scale, the indicator frame placed
 * on it, and what is learnt about the device: low memory, its family and its language. Layout
 * values, device flags and the memory query are globals, so each test sets what it reads. The
 * layout tests finish by putting back 960 by 640 at scale 1.
 */
#include "Game/app/DeviceInfo.h"
#include "Game/app/ScreenMetrics.h"

#include <gtest/gtest.h>

namespace {

struct MetricsCase {
    int pointsW, pointsH;
    float scale;
    int width, height;
    float scalingX, scalingY, swf;
    float screenOffX, screenOffY, fullOffX, fullOffY;
};

class ScreenMetricsTest : public ::testing::TestWithParam<MetricsCase> {
protected:
    void TearDown() override { SetScreenMetrics(960, 640, 1.0f); }
};

TEST_P(ScreenMetricsTest, ComputesTheLayout)
{
    const MetricsCase& c = GetParam();
    SetScreenMetrics(c.pointsW, c.pointsH, c.scale);
    EXPECT_EQ(SCREEN_WIDTH, c.width);
    EXPECT_EQ(SCREEN_HEIGHT, c.height);
    EXPECT_NEAR(scaling_X, c.scalingX, 1e-3);
    EXPECT_NEAR(scaling_Y, c.scalingY, 1e-3);
    EXPECT_NEAR(scaling_X_swf, c.swf, 1e-3);
    // Compared exactly, because both axes share one factor and the picture keeps its proportions.
    EXPECT_EQ(scaling_Y_swf, scaling_X_swf);
    EXPECT_NEAR(res_2_screen_offset_X_swf, c.screenOffX, 1e-2);
    EXPECT_NEAR(res_2_screen_offset_Y_swf, c.screenOffY, 1e-2);
    EXPECT_NEAR(res_2_fullscreenres_offset_X_swf, c.fullOffX, 1e-2);
    EXPECT_NEAR(res_2_fullscreenres_offset_Y_swf, c.fullOffY, 1e-2);
}

// The shared factor is the smaller of width / 960 and height / 640, and the rest is split into two
// equal margins. For 1024x768 it is 1.0667, the picture is 682.667 high, and (768 - 682.667) / 2
// leaves 42.667 pixels, or 40 once divided by the factor.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenMetricsTest,
    ::testing::Values(MetricsCase{480, 320, 1.f, 480, 320, 1.f, 1.f, 0.5f, 0, 0, 0, 0},
                      MetricsCase{480, 320, 2.f, 960, 640, 2.f, 2.f, 1.f, 0, 0, 0, 0},
                      MetricsCase{960, 640, 1.f, 960, 640, 2.f, 2.f, 1.f, 0, 0, 0, 0},
                      MetricsCase{568, 320, 2.f, 1136, 640, 2.3667f, 2.f, 1.f, 88, 0, 88, 0},
                      MetricsCase{1024, 768, 1.f, 1024, 768, 2.1333f, 2.4f, 1.0667f, 0, 42.667f, 0, 40},
                      MetricsCase{1024, 768, 2.f, 2048, 1536, 4.2667f, 4.8f, 2.1333f, 0, 85.333f, 0, 40},
                      MetricsCase{960, 640, 0.f, 960, 640, 2.f, 2.f, 1.f, 0, 0, 0, 0})); // no scale: 1

TEST(IndicatorFrameTest, CentredOrInTheCorner)
{
    // The frame is in points, not pixels: centred x is (480 - 40) / 2 = 220, and the corner keeps
    // 2 points free, 480 - 40 - 2 = 438.
    SetScreenMetrics(480, 320, 2.f);
    IndicatorFrame centred = ComputeIndicatorFrame(true);
    EXPECT_EQ(centred.x, 220);
    EXPECT_EQ(centred.y, 140);
    IndicatorFrame corner = ComputeIndicatorFrame(false);
    EXPECT_EQ(corner.x, 438);
    EXPECT_EQ(corner.y, 278);
    EXPECT_EQ(corner.width, 40);
    SetScreenMetrics(960, 640, 1.f);
}

uint64_t g_memory = 0;
int g_queries = 0;
// Counts its calls, so that a cached answer can be told from a fresh one.
uint64_t FakeMemory()
{
    ++g_queries;
    return g_memory;
}

TEST(DeviceInfoTest, LowMemoryRuleAndCaching)
{
    EXPECT_TRUE(IsLowMemorySize(268435456ull)) << "exactly 256 MiB is low";
    EXPECT_FALSE(IsLowMemorySize(268435457ull));
    // The low 32 bits of this size are all zero, so a cut value would look like no memory at all.
    EXPECT_FALSE(IsLowMemorySize(8ull << 30)) << "64-bit sizes are not truncated";

    g_queries = 0;
    g_memory = 0;
    SetPhysicalMemoryQuery(&FakeMemory);
    EXPECT_TRUE(IsLowMemory256()) << "a failed query counts as low memory";
    EXPECT_TRUE(IsLowMemory256());
    EXPECT_EQ(g_queries, 2) << "and is asked again";
    g_memory = 4ull << 30;
    EXPECT_FALSE(IsLowMemory256());
    // One byte would be low memory if it were asked for again, so a false answer can only come
    // from the cached 4 GiB. The count of 3 is two failed queries and one good one.
    g_memory = 1;
    EXPECT_FALSE(IsLowMemory256()) << "a positive size is cached";
    EXPECT_EQ(g_queries, 3);
    SetPhysicalMemoryQuery(nullptr);
    EXPECT_GT(QueryPhysicalMemory(), 0u);
}

TEST(DeviceInfoTest, DeviceFlagsFromTheMachineName)
{
    struct {
        const char* name;
        bool iPad;
        bool old;
    } cases[] = {{"iPod2,1", false, true}, {"iPhone3,1", false, false}, {"iPhone1,2", false, true},
                 {"iPad2,1", true, false}, {"iPod4,1", false, false},  {"x86_64", false, false}};
    for (const auto& c : cases) {
        SetDeviceFlagsFromMachineName(c.name);
        EXPECT_EQ(g_isDeviceiPad, c.iPad) << c.name;
        EXPECT_EQ(g_isDevice2Gor3G, c.old) << c.name;
    }
    DetectDeviceSDK("iPad3,4");
    EXPECT_STREQ(GetMachineName(), "iPad3,4");
    EXPECT_TRUE(IsDevice_iPad());
    // The previous call left the iPad flag set, so this also checks that detection clears it.
    DetectDeviceSDK(nullptr);
    EXPECT_FALSE(s_machineName.empty()) << "uname names the machine";
    EXPECT_FALSE(IsDevice_iPad());
}

TEST(DeviceInfoTest, LanguageFromTheLocale)
{
    // Encoding and modifier are cut off. Chinese is told apart by region, as the script differs:
    // CN gives Hans, TW and HK give Hant. "C" and "POSIX" name no language and give an empty
    // string, as does null.
    EXPECT_EQ(LanguageFromLocale("en_US.UTF-8"), "en");
    EXPECT_EQ(LanguageFromLocale("zh_CN.UTF-8"), "zh-Hans");
    EXPECT_EQ(LanguageFromLocale("zh_TW"), "zh-Hant");
    EXPECT_EQ(LanguageFromLocale("zh_HK.UTF-8"), "zh-Hant");
    EXPECT_EQ(LanguageFromLocale("vi_VN"), "vi");
    EXPECT_EQ(LanguageFromLocale("fr_FR@euro"), "fr");
    EXPECT_EQ(LanguageFromLocale("C"), "");
    EXPECT_EQ(LanguageFromLocale("POSIX"), "");
    EXPECT_EQ(LanguageFromLocale(""), "");
    EXPECT_EQ(LanguageFromLocale(nullptr), "");
}

} // namespace
