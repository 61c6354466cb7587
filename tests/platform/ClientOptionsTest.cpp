/*
 * Checks the command-line parser, the usage text and the choice of log level, mostly through
 * tables of argument lists. Parsing goes through Parse, which supplies the program name; the
 * outcome is compared first, then the filled options or the error text. Options and message
 * strings are made anew for each case, so nothing carries over from one row to the next.
 */
#include "Game/platform/linux/ClientOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ClientOptions;
using platform::GLApi;
using platform::ParseOutcome;

namespace {

ParseOutcome Parse(std::vector<const char*> args, ClientOptions& out, std::string& error)
{
    // The program name fills argv[0], so {"--frames", "5"} reaches the parser as three entries. A
    // stray word is an error, as the "positional" row shows, so the parser has to skip this one.
    args.insert(args.begin(), "reef");
    // Unlike main's argv, this array has no null entry after the last argument, so only the count
    // tells the parser where to stop.
    return platform::ParseClientOptions(static_cast<int>(args.size()), args.data(), out, error);
}

} // namespace

TEST(ClientOptionsTest, Defaults)
{
    ClientOptions o;
    std::string error;
    ASSERT_EQ(Parse({}, o, error), ParseOutcome::Run);
    EXPECT_FALSE(o.headless);
    // Zero can stand for "not given" because the command line itself refuses --frames 0.
    EXPECT_EQ(o.frames, 0u);
    EXPECT_EQ(o.width, 960);
    EXPECT_EQ(o.height, 640);
    EXPECT_EQ(o.api, GLApi::Auto);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.userDir.empty());
}

TEST(ClientOptionsTest, ValidCommandLines)
{
    // A row also lists the fields its arguments do not touch, so a row with only --frames proves
    // that size, api and directories keep their defaults.
    struct Case {
        std::vector<const char*> args;
        bool headless;
        uint64_t frames;
        int width, height;
        GLApi api;
        const char* data;
        const char* user;
    };
    // The limits are tried from the accepted side: 1000000000 frames, and sides of 1 and 8192. A
    // value that looks like an option is still taken as the value, and a repeated option keeps its
    // last one, here 7.
    const Case cases[] = {
        {{"--headless", "--frames", "30"}, true, 30, 960, 640, GLApi::Auto, "", ""},
        {{"--frames=1"}, false, 1, 960, 640, GLApi::Auto, "", ""},
        {{"--frames", "1000000000"}, false, 1000000000, 960, 640, GLApi::Auto, "", ""},
        {{"--size", "1136x640", "--gles", "1"}, false, 0, 1136, 640, GLApi::ES1, "", ""},
        {{"--size=1x1", "--gles=2"}, false, 0, 1, 1, GLApi::ES2, "", ""},
        {{"--size", "8192x8192"}, false, 0, 8192, 8192, GLApi::Auto, "", ""},
        {{"--data", "res", "--user=/tmp/u"}, false, 0, 960, 640, GLApi::Auto, "res", "/tmp/u"},
        {{"--data", "--odd-name"}, false, 0, 960, 640, GLApi::Auto, "--odd-name", ""},
        {{"--frames", "5", "--frames", "7"}, false, 7, 960, 640, GLApi::Auto, "", ""},
    };
    for (const Case& c : cases) {
        ClientOptions o;
        std::string error;
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        ASSERT_EQ(Parse(c.args, o, error), ParseOutcome::Run) << line << ": " << error;
        EXPECT_EQ(o.headless, c.headless) << line;
        EXPECT_EQ(o.frames, c.frames) << line;
        EXPECT_EQ(o.width, c.width) << line;
        EXPECT_EQ(o.height, c.height) << line;
        EXPECT_EQ(o.api, c.api) << line;
        EXPECT_EQ(o.dataDir, c.data) << line;
        EXPECT_EQ(o.userDir, c.user) << line;
    }
}

TEST(ClientOptionsTest, InvalidCommandLines)
{
    struct Case {
        std::vector<const char*> args;
        const char* errorMentions;
    };
    // The refusals start one step past the accepted limits, at 1000000001 and 8193, and include a
    // number too long for 64 bits, trailing letters, a leading space, and flags given a value they
    // do not take.
    const Case cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "12abc"}, "--frames"},
        {{"--frames", "1000000001"}, "--frames"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
        {{"--frames", ""}, "--frames"},
        {{"--size", "960"}, "--size"},
        {{"--size", "0x640"}, "--size"},
        {{"--size", "960x"}, "--size"},
        {{"--size", "8193x10"}, "--size"},
        {{"--size", "10x10x10"}, "--size"},
        {{"--size", " 10x10"}, "--size"},
        {{"--gles", "3"}, "--gles"},
        {{"--log-level", "8"}, "--log-level"},
        {{"--log-level", "-1"}, "--log-level"},
        {{"--log-level="}, "--log-level"},
        {{"--log-level"}, "--log-level"},
        {{"--gles"}, "--gles"},
        {{"--data", ""}, "--data"},
        {{"--user="}, "--user"},
        {{"--headless=yes"}, "--headless"},
        {{"--help=1"}, "--help"},
        {{"--window"}, "--window"},
        {{"positional"}, "positional"},
    };
    for (const Case& c : cases) {
        ClientOptions o;
        // 42 is neither the default 0 nor a count in the table, so a reset as well as a partly
        // stored value would show after the failed parse.
        o.frames = 42;
        std::string error;
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(Parse(c.args, o, error), ParseOutcome::Error) << line;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << line << ": " << error;
        EXPECT_EQ(o.frames, 42u) << "a failed parse leaves the options alone: " << line;
    }
}

TEST(ClientOptionsTest, HelpWinsAndListsEveryOption)
{
    for (std::vector<const char*> args : {std::vector<const char*>{"--help"}, {"-h"}, {"--frames", "3", "--help"}}) {
        ClientOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), ParseOutcome::Help);
    }
    const std::string usage = platform::ClientUsage("/usr/games/reef");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // it also shows that the directory part is dropped.
    EXPECT_EQ(usage.rfind("Usage: reef ", 0), 0u) << usage;
    for (const char* opt :
         {"--headless", "--frames N", "--data DIR", "--user DIR", "--size WxH", "--gles 1|2", "--log-level N", "--help"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

// Errors and warnings by default; the command line wins over the environment, and an unusable
// environment value keeps the default with a word about it.
TEST(ClientOptionsTest, RunLogLevel)
{
    struct Case {
        std::vector<const char*> args;
        const char* env;
        int level;
        bool warns;
    };
    // The row with --log-level=0 against "6" shows that an explicit zero counts as given. With
    // "junk" the command line decides and the bad variable draws no warning; an empty variable is
    // treated like an unset one.
    const Case cases[] = {
        {{}, nullptr, platform::kDefaultLogLevel, false},
        {{}, "", platform::kDefaultLogLevel, false},
        {{}, "0", 0, false},
        {{}, "7", 7, false},
        {{"--log-level", "4"}, nullptr, 4, false},
        {{"--log-level=0"}, "6", 0, false},
        {{"--log-level", "1"}, "junk", 1, false},
        {{}, "8", platform::kDefaultLogLevel, true},
        {{}, "-1", platform::kDefaultLogLevel, true},
        {{}, " 3", platform::kDefaultLogLevel, true},
    };
    for (const Case& c : cases) {
        ClientOptions o;
        std::string error, warning;
        ASSERT_EQ(Parse(c.args, o, error), ParseOutcome::Run) << error;
        EXPECT_EQ(platform::RunLogLevel(o, c.env, warning), c.level) << (c.env ? c.env : "(no env)");
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
        if (c.warns) {
            EXPECT_NE(warning.find("REEF_LOG_LEVEL"), std::string::npos) << warning;
        }
    }
}
