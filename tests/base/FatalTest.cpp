/*
 * Checks that a failed check ends the process with file, line and formatted message, while a
 * passing one lets the function return its result.
 */
#include "base/utils/Fatal.h"

#include <gtest/gtest.h>

namespace {

int Half(int n)
{
    REEF_CHECK(n % 2 == 0, "odd count %d", n);
    return n / 2;
}

TEST(FatalDeathTest, FailedCheckNamesFileLineAndMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Half(7), "FatalTest\\.cpp:[0-9]+: fatal: odd count 7");
    EXPECT_DEATH(REEF_FATAL("gone %s", "wrong"), "FatalTest\\.cpp:[0-9]+: fatal: gone wrong");
}

TEST(FatalTest, PassingCheckIsAnExpression)
{
    EXPECT_EQ(Half(8), 4);
}

} // namespace
