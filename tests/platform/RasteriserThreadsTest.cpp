/*
 * Checks the rasteriser thread count chosen from frame size and cores, and that it reaches
 * LP_NUM_THREADS only when the user has set none.
 */
#include "Game/platform/linux/RasteriserThreads.h"
#include "support/EnvGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(RasteriserThreadsTest, CountFollowsThePixelsAndLeavesACoreToTheGame)
{
    // With 3 cores 1920x1280 gets 2 threads, with 6 it gets 3, as the pixels then set the limit.
    // Zero cores or a side of zero or less still gives 1.
    const struct {
        int width, height;
        unsigned cores;
        int threads;
    } cases[] = {
        {960, 640, 6, 1},   {480, 320, 6, 1},  {1280, 800, 6, 2},  {1920, 1280, 6, 3},
        {1920, 1280, 3, 2}, {960, 640, 2, 1},  {960, 640, 1, 1},   {960, 640, 0, 1},
        {1, 1, 8, 1},       {0, 640, 8, 1},    {-5, 640, 8, 1},    {4096, 4096, 64, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::RasteriserThreadsFor(c.width, c.height, c.cores), c.threads)
            << c.width << "x" << c.height << " on " << c.cores << " cores";
}

TEST(RasteriserThreadsTest, ACountTheUserSetIsKept)
{
    testkit::EnvGuard env("LP_NUM_THREADS");
    setenv("LP_NUM_THREADS", "7", 1);
    EXPECT_FALSE(platform::FitRasteriserThreads(960, 640));
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
    for (const bool empty : {false, true}) {
        if (empty)
            setenv("LP_NUM_THREADS", "", 1);
        else
            unsetenv("LP_NUM_THREADS");
        // True means the variable was written; an empty value counts as unset. The table gives
        // 960x640 one thread for each core count tried, so the machine's own count should not
        // matter.
        EXPECT_TRUE(platform::FitRasteriserThreads(960, 640));
        const char* set = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(set, nullptr);
        const int threads = std::atoi(set);
        EXPECT_EQ(threads, 1);
    }
}
