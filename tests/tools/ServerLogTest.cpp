// The local server's log: every line goes to its file; the console gets only the ready line,
// naming the file, and the lines that tell of a refusal or a stop, unless there is no file.
#include "local_server/ServerLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first line is the ready line and the last two tell of a refusal and a stop; the three
// between are plain traffic, which must stay off the console when there is a file.
const char* const kServerLogLines[] = {
    "ready http=127.0.0.1:1 lobby=127.0.0.1:2 game=127.0.0.1:3",
    "lobby 1 connected",
    "game 2 <- 0x3110 CG_SYNC_TIME time=5",
    "game 2 -> 0x3111",
    "lobby 9 refused: 64 connections are open",
    "stopping: the run time of 3600 s is over",
};

TEST(ServerLogTest, TheConsoleGetsTheReadyLineAndTheTroubleTheFileGetsEverything)
{
    // Declared before the log, so the log object is destroyed first and the directory outlives it.
    testkit::TempDir dir;
    const std::string path = dir.file("server.log");
    localserver::ServerLog log;
    ASSERT_TRUE(log.Open(path));
    // Capturing starts after the log is open and ends before the checks, so failure messages still
    // reach the real console.
    testing::internal::CaptureStdout();
    for (const char* line : kServerLogLines)
        log.Line(line);
    const std::string console = testing::internal::GetCapturedStdout();

    // The log is still open here, so each line must have reached the file by the time Line
    // returns.
    const std::string file = testkit::ReadFileBytes(path);
    std::string all;
    for (const char* line : kServerLogLines)
        all += std::string(line) + "\n";
    // Full equality pins the order, one newline per line, and the absence of the "server: " prefix
    // that the console lines carry.
    EXPECT_EQ(all, file);

    EXPECT_NE(console.find("server: ready http=127.0.0.1:1 lobby=127.0.0.1:2 game=127.0.0.1:3 (its log: " + path + ")"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("server: lobby 9 refused: 64 connections are open"), std::string::npos) << console;
    EXPECT_NE(console.find("server: stopping: the run time of 3600 s is over"), std::string::npos) << console;
    // One fragment from each of the three traffic lines.
    for (const char* trace : {"connected", "CG_SYNC_TIME", "0x3111"})
        EXPECT_EQ(console.find(trace), std::string::npos) << console;
}

TEST(ServerLogTest, WithoutAFileEveryLineGoesToTheConsole)
{
    localserver::ServerLog log;
    // An empty path is not an error: Open still succeeds, and the console becomes the place for
    // every line.
    ASSERT_TRUE(log.Open(""));
    testing::internal::CaptureStdout();
    for (const char* line : kServerLogLines)
        log.Line(line);
    const std::string console = testing::internal::GetCapturedStdout();
    for (const char* line : kServerLogLines)
        EXPECT_NE(console.find(std::string("server: ") + line), std::string::npos) << line;
}

} // namespace
