/*
 * Checks how log lines are formatted, filtered by level, queued, and written to the console, a
 * daily file or the system log. FormatLine, Rank and SysLogText are called directly, while the
 * rest goes through the logging macros and compares captured standard output or the bytes of the
 * file. The macros use one process-wide logger, so tests that change it do so under LevelGuard or
 * swap in a new one with ScopedLogger. In the threaded tests the logger must be stopped before its
 * file is read, because stopping is what drains the queue.
 */
#include "base/network/SocketOps.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>
#include <thread>

namespace {

// Threads or queued lines that print for f must be finished before it returns; whatever they print
// later is not part of the result.
std::string Capture(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Restores the level and colour of the process logger after a test changes them; colour is on
// inside, as on a terminal.
struct LevelGuard {
    // Both saved values are member initialisers, so they are read before the constructor body
    // switches colour on.
    int saved = Logger::instance()->GetLevel();
    bool colour = Logger::instance()->GetColour();
    LevelGuard() { Logger::instance()->SetColour(true); }
    ~LevelGuard()
    {
        Logger::instance()->SetLevel(saved);
        Logger::instance()->SetColour(colour);
    }
};

// Matches a stamp such as 2014-03-07 09:05:31. It is a piece of a regular expression that the
// tests join with others.
const std::string kStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";

} // namespace

TEST(LoggerTest, ErrorLineCarriesSourcePosition)
{
    // Just the last part of the path is shown, and a bare file name stays as it is.
    std::string line = Logger::FormatLine('E', "src/io/File.cpp", "Open", 42, "open a.bin failed", 0, false);
    EXPECT_EQ(line, "E|open a.bin failed (FILE:File.cpp FUN:Open LINE:42)\n");
    EXPECT_EQ(Logger::FormatLine('E', "File.cpp", "f", 7, "x", 0, false), "E|x (FILE:File.cpp FUN:f LINE:7)\n");
}

TEST(LoggerTest, BareAndAlwaysLines)
{
    // With the last argument true, the text stands alone without letter or bar. Otherwise C is
    // shown as N, and other letters, even unknown ones, appear as given. The source position is
    // added for E, and a discard count above zero comes after it.
    EXPECT_EQ(Logger::FormatLine('S', "f", "g", 1, "hello", 0, true), "hello\n");
    EXPECT_EQ(Logger::FormatLine('C', "f", "g", 1, "hi", 0, false), "N|hi\n");
    EXPECT_EQ(Logger::FormatLine('W', "f", "g", 1, "x", 1, false), "W|x (discard: 1)\n");
    EXPECT_EQ(Logger::FormatLine('E', "a/b.cpp", "g", 3, "x", 2, false), "E|x (FILE:b.cpp FUN:g LINE:3) (discard: 2)\n");
    EXPECT_EQ(Logger::FormatLine('Q', "f", "g", 1, "odd", 0, false), "Q|odd\n");
}

TEST(LoggerTest, RanksOfLetters)
{
    // A line is kept when its rank is not above the level. S and C have rank 0 and so pass even at
    // level 0, letters without a rank of their own get 5, and D needs level 7.
    struct {
        char letter;
        int rank;
    } cases[] = {{'S', 0}, {'C', 0}, {'E', 1}, {'W', 2}, {'N', 3}, {'I', 4}, {'A', 5}, {'x', 5}, {'D', 7}};
    for (auto c : cases)
        EXPECT_EQ(Logger::Rank(c.letter), c.rank) << c.letter;
}

TEST(LoggerTest, ExactConsoleLinePerLevel)
{
    LevelGuard guard;
    // High enough for the unknown letter Z, which is shown with the plain colour code.
    Logger::instance()->SetLevel(6);
    struct {
        char letter;
        const char* colour;
        const char* shown;
    } cases[] = {
        {'W', "\x1b\\[22;31m", "W"}, {'N', "\x1b\\[01;33m", "N"}, {'I', "\x1b\\[22;32m", "I"},
        {'C', "\x1b\\[01;33m", "N"}, {'Z', "\x1b\\[0m", "Z"},
    };
    for (auto c : cases) {
        std::string out = Capture([&] { Logger::Log("dir/x.cpp", "fn", 9, c.letter, "value %d", 5); });
        // regex_match compares the whole output, so this also proves that nothing, such as a
        // colour reset, follows the text before the newline.
        std::regex expect(std::string(c.colour) + c.shown + "\\|" + kStamp + "\\|value 5\n");
        EXPECT_TRUE(std::regex_match(out, expect)) << c.letter << ": " << out;
    }
    std::string err = Capture([] { Logger::Log("src/io/File.cpp", "Open", 42, 'E', "open %s failed", "a.bin"); });
    EXPECT_TRUE(std::regex_match(
        err, std::regex("\x1b\\[1;34mE\\|" + kStamp + "\\|open a\\.bin failed \\(FILE:File\\.cpp FUN:Open LINE:42\\)\n")))
        << err;
    EXPECT_EQ(Capture([] { LOG_S("bare %s", "line"); }), "bare line\n");
}

TEST(LoggerTest, LevelZeroKeepsOnlyBareAndAlwaysLines)
{
    LevelGuard guard;
    Logger::instance()->SetLevel(0);
    std::string out = Capture([] {
        LOG_E("error");
        LOG_W("warning");
        LOG_N("notice");
        LOG_I("info");
        LOG_S("shown");
        LOG_C("always");
    });
    // Matching the whole output shows that the four filtered lines left no trace. S comes out
    // bare, C with colour and stamp.
    EXPECT_TRUE(std::regex_match(out, std::regex("shown\n\x1b\\[01;33mN\\|" + kStamp + "\\|always\n"))) << out;
    // W has rank 2 and is kept at level 2; N has rank 3 and is dropped.
    Logger::instance()->SetLevel(2);
    out = Capture([] {
        LOG_E("e");
        LOG_W("w");
        LOG_N("n");
    });
    EXPECT_NE(out.find("|e (FILE:"), std::string::npos);
    EXPECT_NE(out.find("|w\n"), std::string::npos);
    EXPECT_EQ(out.find("|n\n"), std::string::npos);
}

TEST(LoggerTest, LongMessageIsCutTo1022Characters)
{
    std::string longText(2000, 'x');
    std::string out = Capture([&] { LOG_S("%s", longText.c_str()); });
    EXPECT_EQ(out, std::string(1022, 'x') + "\n");
    // The cut applies to the message before the source position is added, so the position is
    // complete even after a long text.
    out = Capture([&] { Logger::Log("a/f.cpp", "g", 1, 'E', "%s", longText.c_str()); });
    EXPECT_NE(out.find(std::string(1022, 'x') + " (FILE:f.cpp FUN:g LINE:1)\n"), std::string::npos);
    EXPECT_EQ(out.find(std::string(1023, 'x')), std::string::npos);
}

TEST(LoggerTest, LongMessageIsNotCutInsideACharacter)
{
    // 1,021 letters and a three-byte character: only its first byte would fit.
    const std::string cjk = "\xe4\xb8\xad";
    std::string text = std::string(1021, 'x') + cjk + "tail";
    EXPECT_EQ(Capture([&] { LOG_S("%s", text.c_str()); }), std::string(1021, 'x') + "\n");
    // 1019 + 3 = 1022, so the first character fits exactly and the second is dropped whole.
    text = std::string(1019, 'x') + cjk + cjk;
    EXPECT_EQ(Capture([&] { LOG_S("%s", text.c_str()); }), std::string(1019, 'x') + cjk + "\n");
}

TEST(LoggerTest, MessageTextIsNotAFormat)
{
    // The argument itself contains conversion marks. Passing the finished text through a
    // formatting function again would interpret them.
    std::string out = Capture([] { LOG_S("%s", "100%s %n"); });
    EXPECT_EQ(out, "100%s %n\n");
}

TEST(LoggerTest, ManyThreadsLogWholeLines)
{
    std::string out = Capture([] {
        // The threads are joined inside the callback, before the capture ends. 4 threads with 50
        // lines each give the 200 newlines.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 50; ++i)
                    LOG_S("t%d-%d", t, i);
            });
        for (auto& th : threads)
            th.join();
    });
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 200);
}

TEST(LoggerTest, SysLogTextAndPriority)
{
    // The starting values differ from the expected ones, so the first call must really write both
    // outputs.
    int prio = 0;
    bool untyped = true;
    // This line has three bars, and what follows the third is returned. The shorter "A|2014|x"
    // further down comes back whole although the flag is the same.
    EXPECT_EQ(Logger::SysLogText("W|2014-03-07 09:05:31|disk a|b\n", true, &prio, &untyped), "b\n");
    EXPECT_EQ(prio, LOG_WARNING);
    EXPECT_FALSE(untyped);
    EXPECT_EQ(Logger::SysLogText("E|x\n", false, &prio, &untyped), "E|x\n");
    EXPECT_EQ(prio, LOG_ERR);
    EXPECT_EQ(Logger::SysLogText("A|2014|x\n", true, &prio, &untyped), "A|2014|x\n");
    EXPECT_EQ(prio, LOG_NOTICE);
    Logger::SysLogText("D|y\n", true, &prio, &untyped);
    EXPECT_EQ(prio, LOG_DEBUG);
    Logger::SysLogText("I|y\n", true, &prio, &untyped);
    EXPECT_EQ(prio, LOG_INFO);
    // The first letter is not followed by a bar, so the line counts as untyped and gets the error
    // priority.
    EXPECT_EQ(Logger::SysLogText("plain|text\n", true, &prio, &untyped), "plain|text\n");
    EXPECT_EQ(prio, LOG_ERR);
    EXPECT_TRUE(untyped);
}

namespace {

// Puts a fresh logger in place of the process one for the test's duration.
struct ScopedLogger {
    Logger* saved;
    Logger* fresh;
    ScopedLogger()
    {
        saved = Logger::s_instance.load();
        // The slot must be empty before the new logger is built, since constructing a second
        // registered singleton stops the program.
        Logger::s_instance = nullptr;
        fresh = new Logger; // registers itself
    }
    ~ScopedLogger()
    {
        // Stopping first ends the writer while its logger still exists. The old pointer goes back
        // into the slot before the delete, so the macros do not see a deleted logger.
        fresh->Stop();
        Logger::s_instance = saved;
        delete fresh;
    }
};

// The day in the log file name is taken in UTC, so the tests must ask for the path with the same
// calendar.
std::tm TodayUtc()
{
    time_t now = time(nullptr);
    std::tm utc;
    gmtime_r(&now, &utc);
    return utc;
}

} // namespace

TEST(LoggerThreadTest, LogFileNameLayout)
{
    ScopedLogger scoped;
    scoped.fresh->SetDirectory("logs");
    scoped.fresh->SetName("app");
    std::tm day{};
    // The fields of std::tm count years from 1900 and months from 0, so 114 and 2 give 2014_03.
    day.tm_year = 114;
    day.tm_mon = 2;
    day.tm_mday = 7;
    EXPECT_EQ(scoped.fresh->LogFilePath(day), "logs/app.2014_03_07.log");
}

TEST(LoggerThreadTest, ThreadWritesQueuedLinesToDailyFile)
{
    testkit::TempDir dir;
    ScopedLogger scoped;
    Logger* log = scoped.fresh;
    ASSERT_EQ(Logger::s_instance.load(), log);
    log->SetConsole(false);
    log->SetLogToFile(true);
    log->SetName("reef");
    log->SetDirectory(dir.path().c_str());
    ASSERT_EQ(log->Start(true), 0);
    int errLine = 0;
    std::string echoed = Capture([&] {
        LOG_W("first %d", 1);
        // Records the line of the LOG_E call just below; the two lines must stay next to each
        // other.
        errLine = __LINE__ + 1;
        LOG_E("second");
        LOG_S("third");
    });
    EXPECT_EQ(echoed, ""); // queued, and the console is off
    ASSERT_EQ(log->Stop(), 0); // drains the queue
    std::string path = log->LogFilePath(TodayUtc());
    // The macros run inside a lambda, which is why the function is reported as operator(). With
    // the console off, as here, the lines in the file carry no time stamp.
    EXPECT_EQ(authoring::ReadFileBytes(path),
              "W|first 1\nE|second (FILE:LoggerTest.cpp FUN:operator() LINE:" + std::to_string(errLine) +
                  ")\nthird\n");
    EXPECT_EQ(log->GetQueueLength(), 0u);
    // Stopped: lines go straight to standard output again.
    log->SetConsole(true);
    EXPECT_EQ(Capture([] { LOG_S("direct"); }), "direct\n");
}

TEST(LoggerThreadTest, LongQueueDropsLowRanksAndNotesTheCount)
{
    testkit::TempDir dir;
    ScopedLogger scoped;
    Logger* log = scoped.fresh;
    log->SetConsole(false);
    log->SetLogToFile(true);
    log->SetName("q");
    log->SetDirectory(dir.path().c_str());
    ASSERT_EQ(log->Start(false), 0); // paused: lines wait in the queue
    for (int i = 0; i < 1001; ++i)
        LOG_W("w%d", i);
    EXPECT_EQ(log->GetQueueLength(), 1001u);
    LOG_N("dropped");
    LOG_I("dropped too");
    EXPECT_EQ(log->GetQueueLength(), 1001u);
    LOG_W("kept");
    EXPECT_EQ(log->GetQueueLength(), 1002u);
    log->Resume();
    ASSERT_EQ(log->Stop(), 0);
    std::string text = authoring::ReadFileBytes(log->LogFilePath(TodayUtc()));
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    // The two dropped lines are counted on the next line that is accepted, which is where a reader
    // of the file learns of the gap.
    EXPECT_NE(text.find("W|w1000\nW|kept (discard: 2)\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1002);
}

TEST(LoggerThreadTest, ConsoleEchoCarriesTimeAndColourOnlyWhenAsked)
{
    // Captured standard output is a file, as a pipe or a redirect would be: no colour by default.
    for (int colour : {-1, 0, 1}) {
        testkit::TempDir dir;
        ScopedLogger scoped;
        Logger* log = scoped.fresh;
        log->SetLogToFile(true);
        log->SetName("c");
        log->SetDirectory(dir.path().c_str());
        std::string out = Capture([&] {
            // The value -1 leaves the setting untouched, so that round checks the default.
            if (colour >= 0)
                log->SetColour(colour == 1);
            ASSERT_EQ(log->Start(true), 0);
            LOG_N("note");
            // Stopping inside the capture makes sure the queued line has been echoed before the
            // output is collected.
            ASSERT_EQ(log->Stop(), 0);
        });
        const std::string prefix = colour == 1 ? "\x1b\\[01;33m" : "";
        EXPECT_TRUE(std::regex_match(out, std::regex(prefix + "N\\|" + kStamp + "\\|note\n"))) << colour << out;
        std::string text = authoring::ReadFileBytes(log->LogFilePath(TodayUtc()));
        // The file gets the time stamp but no colour code, even in the round where the console
        // shows one.
        EXPECT_TRUE(std::regex_match(text, std::regex("N\\|" + kStamp + "\\|note\n"))) << text;
    }
}

// A receive that would block ends every drain of a non-blocking socket: at the default level
// it writes (and formats) nothing; raised to the debug level it is there.
TEST(LoggerTest, WouldBlockReceiveIsADebugLine)
{
    LevelGuard guard;
    // The guard has just switched colour on, so it is turned off again to keep the expected line
    // plain.
    Logger::instance()->SetColour(false);
    int fds[2];
    // Nothing is written to the pair, so a receive on the non-blocking socket has no data and
    // would have to wait; Recv reports that as -2.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    char buf[8];
    long r = 0;
    Logger::instance()->SetLevel(6);
    EXPECT_EQ(Capture([&] { r = net::Recv(fds[0], buf, sizeof buf, 0); }), "");
    EXPECT_EQ(r, -2);
    // The debug letter has rank 7, so raising the level from 6 to 7 is just enough to show the
    // line. The return value stays the same.
    Logger::instance()->SetLevel(7);
    const std::string out = Capture([&] { r = net::Recv(fds[0], buf, sizeof buf, 0); });
    EXPECT_TRUE(std::regex_match(out, std::regex("D\\|" + kStamp + "\\|recv\\(\\) return: \\[EWOULDBLOCK\\]\n"))) << out;
    EXPECT_EQ(r, -2);
    close(fds[0]);
    close(fds[1]);
}
