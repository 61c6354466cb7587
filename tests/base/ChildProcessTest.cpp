// The test kit's child process: a kill after the child has ended by itself signals nothing else.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(ChildProcessTest, AKillAfterTheChildEndedLeavesOtherProcessesAlone)
{
    testkit::TempDir tmp;
    testkit::ChildProcess bystander, quick;
    ASSERT_TRUE(bystander.Start({"/bin/sleep", "30"}, tmp.file("sleep.log")));
    ASSERT_TRUE(quick.Start({"/bin/sh", "-c", "exit 3"}, tmp.file("quick.log")));
    ASSERT_EQ(3, quick.Wait(10000));
    ASSERT_FALSE(quick.Running());

    // Its pid is gone: a signal to it would go to every process this one may signal.
    EXPECT_EQ(3, quick.Kill());
    EXPECT_TRUE(bystander.Running());

    EXPECT_EQ(128 + 9, bystander.Kill());
    EXPECT_FALSE(bystander.Running());
}
