/*
 * Feeds configuration text to Config from memory and from disk and checks the stored values, the
 * error counts and the include handling. ParseText wraps a string as a memory file, opens it and
 * returns Open's result: 0 for a clean parse, a positive count of errors, or -1 when the file
 * could not be read. Get reads a value back as a string. Values stay in the Config after its file
 * is dropped, so the tests can query them at any time.
 */
#include "base/config/Config.h"
#include "base/io/ReadResFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int ParseText(Config& c, const std::string& text, const char* name = "test.conf")
{
    IReadResFile* f = createMemoryReadFile(const_cast<char*>(text.data()), static_cast<long>(text.size()), name, false);
    const int r = c.Open(f, nullptr);
    f->drop();
    return r;
}

std::string Get(const Config& c, const char* section, const char* name)
{
    // The default tells a missing key from one that is present but empty, which returns "".
    return c.GetString(section, name, "<none>").str();
}

} // namespace

TEST(Config, SectionsKeysAndComments)
{
    Config c;
    // A semicolon cuts off the rest of the line, and a bar ends an entry as a line feed does, so
    // "x=1|y=2" sets two keys. Brackets make a header only at the start of a line. Spaces around
    // names and values are trimmed, but inner spaces and quotes stay. A later duplicate replaces
    // the earlier value.
    const std::string text = "top = 1\n"
                             "[Network]\n"
                             "Download_URL = a;inline comment\n"
                             "; a comment line\n"
                             "  spaced   =   value with  inner   spaces   \r\n"
                             "quoted = \"q v\"\n"
                             "x=1|y=2\n"
                             "bracket = [not a header]\n"
                             "again = first\n"
                             "again = second\n"
                             "empty =\n";
    EXPECT_EQ(ParseText(c, text), 0);
    EXPECT_EQ(c.GetLastResult(), 0);
    EXPECT_STREQ(c.GetName().c_str(), "test.conf");
    // Section and key are looked up without regard to case.
    EXPECT_EQ(Get(c, "NETWORK", "download_url"), "a");
    EXPECT_EQ(Get(c, "", "top"), "1");
    // Values are stored under section, dot, name; a key before any header has an empty section,
    // hence the leading dot.
    EXPECT_EQ(c.GetValues().count(".top"), 1u);
    EXPECT_EQ(Get(c, "network", "spaced"), "value with  inner   spaces");
    EXPECT_EQ(Get(c, "network", "quoted"), "\"q v\"");
    EXPECT_EQ(Get(c, "network", "x"), "1");
    EXPECT_EQ(Get(c, "network", "y"), "2");
    EXPECT_EQ(Get(c, "network", "bracket"), "[not a header]");
    EXPECT_EQ(Get(c, "network", "again"), "second");
    EXPECT_EQ(Get(c, "network", "empty"), "");
    EXPECT_EQ(Get(c, "network", "missing"), "<none>");
}

TEST(Config, ErrorsAreCountedButDoNotStopTheParse)
{
    Config c;
    // The three errors are "[broken", the line without an equals sign, and "[c ; ]", whose closing
    // bracket is lost with the comment. k3 therefore still belongs to [a], and it is read although
    // no line feed follows it.
    const std::string text = "[a]\n"
                             "k1 = v1\n"
                             "[broken\n"
                             "k2 = v2\n"
                             "no equals here\n"
                             "[c ; ]\n"
                             "k3 = v3";
    EXPECT_EQ(ParseText(c, text), 3);
    EXPECT_EQ(Get(c, "a", "k1"), "v1");
    EXPECT_EQ(Get(c, "a", "k2"), "v2"); // the broken header leaves the section as it was
    EXPECT_EQ(Get(c, "a", "k3"), "v3");
    Config d;
    // The overlong line adds two to the count, yet the line after it is parsed normally.
    EXPECT_EQ(ParseText(d, "ok = 1\n" + std::string(1500, 'x') + " = long\nafter = 2\n"), 2);
    EXPECT_EQ(Get(d, "", "after"), "2");
    EXPECT_EQ(d.Open(nullptr, nullptr), -1);
    EXPECT_EQ(d.GetLastResult(), -1);
}

TEST(Config, IntegersInBaseZero)
{
    Config c;
    // The prefix picks the base: 0x1F is 16 + 15 = 31 and 017 is 8 + 7 = 15. Values without
    // leading digits give the caller's default, here -1, as a missing key does.
    ParseText(c, "[n]\ndec = 42\ntail = 12abc\nletters = abc\nhex = 0x1F\noct = 017\nneg = -5\nempty =\n");
    struct Case {
        const char* key;
        long expected;
    } cases[] = {{"dec", 42}, {"tail", 12}, {"letters", -1}, {"hex", 31},
                 {"oct", 15}, {"neg", -5},  {"empty", -1},   {"missing", -1}};
    for (const Case& k : cases)
        EXPECT_EQ(c.GetInteger("n", k.key, -1), k.expected) << k.key;
}

TEST(Config, StartingSectionAndUpdate)
{
    Config c;
    const std::string text = "k = v\n";
    IReadResFile* f = createMemoryReadFile(const_cast<char*>(text.data()), static_cast<long>(text.size()), "dir/x.conf", false);
    // The second argument names the section for keys that come before any header.
    EXPECT_EQ(c.Open(f, "Start"), 0);
    f->drop();
    EXPECT_EQ(Get(c, "start", "k"), "v");
    EXPECT_EQ(c.UpdateConfig("[cam]|cameraDistIpad = 40|bad line"), 3);
    EXPECT_EQ(c.GetInteger("cam", "cameraDistIpad", 0), 40);
}

TEST(Config, IncludeFromTheFilesDirectory)
{
    testkit::TempDir dir;
    // Include names are resolved against the directory of the file that contains them, so
    // deeper.conf is found in sub/ as well.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("sub/inc.conf"), "[inner]\nx = 7\nInclude deeper.conf\n"));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("sub/deeper.conf"), "y = 8\n"));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("sub/main.conf"),
                                        "[outer]\na = 1\nInclude inc.conf ; comment\nIncludeNoSpace\nb = 2\n"
                                        "Include missing.conf\n"));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("sub/self.conf"), "Include self.conf\nz = 1\n"));
    Config c;
    IReadResFile* f = createReadFile(dir.file("sub/main.conf").c_str());
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStdout();
    // Neither the missing include nor "IncludeNoSpace" counts as an error; the missing file is
    // only reported on stdout, which is why the output is captured.
    EXPECT_EQ(c.Open(f, nullptr), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    f->drop();
    EXPECT_NE(log.find("Open config file " + dir.file("sub/missing.conf") + " failed!"), std::string::npos) << log;
    EXPECT_EQ(Get(c, "outer", "a"), "1");
    EXPECT_EQ(Get(c, "inner", "x"), "7");
    EXPECT_EQ(Get(c, "", "y"), "8"); // an included file starts in the starting section (none)
    // The [inner] header of the included file does not leak out: after the include, the outer file
    // goes on in its own section.
    EXPECT_EQ(Get(c, "outer", "b"), "2");

    // A file including itself stops after a bounded depth.
    Config s;
    f = createReadFile(dir.file("sub/self.conf").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.Open(f, nullptr), 0);
    testing::internal::GetCapturedStdout();
    f->drop();
    // The line after the self-include is still read, so reaching the depth limit ends the nesting
    // but not the parse.
    EXPECT_EQ(Get(s, "", "z"), "1");
}

TEST(Config, ProcessWideInstance)
{
    Config* a = Config::instance();
    EXPECT_EQ(a, Singleton<Config>::instance());
    Config local; // short-lived objects do not disturb it
    EXPECT_EQ(Config::instance(), a);
}

TEST(Config, FileThatReadsShortIsAFailure)
{
    // A window larger than the data under it: getSize() promises more bytes than read() delivers.
    const std::string text = "[a]\nk = v\nlater = never read\n";
    // Only the first 8 of 29 bytes are backed by data, "[a]\nk = ", so the text breaks off just
    // before the value.
    IReadResFile* data = createMemoryReadFile(const_cast<char*>(text.data()), 8, "short.conf", false);
    IReadResFile* window = createLimitReadFileAt("short.conf", data, 0, static_cast<long>(text.size()));
    // The window must hold its own reference to data, since Open reads through it after this drop.
    data->drop();
    ASSERT_NE(window, nullptr);
    Config c;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.Open(window, nullptr), -1);
    testing::internal::GetCapturedStdout();
    window->drop();
    EXPECT_EQ(c.GetLastResult(), -1);
    // The delivered bytes already contain a complete header and a key, but a short read must store
    // nothing from them.
    EXPECT_TRUE(c.GetValues().empty());
}
