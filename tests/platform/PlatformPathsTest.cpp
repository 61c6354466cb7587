/*
 * Checks how the Linux platform works out its resource and user directories, makes them absolute
 * and creates them. The static helpers are compared with plain strings, while Init runs against a
 * temporary directory so that real directories can be looked for. Directories come back with a
 * trailing slash, and an empty string stands for one that could not be had. The working directory
 * and the environment belong to the whole process, so the tests that change them must not let the
 * change reach later tests.
 */
#include "Game/platform/linux/PlatformPaths.h"

#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "support/WorkingDirectoryListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using platform::PlatformPaths;
namespace fs = std::filesystem;

namespace {
using testkit::EnvGuard;
} // namespace

TEST(PlatformPathsTest, DefaultUserDirFromEnvironment)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    // An absolute XDG path wins; a relative, empty or unset one falls back to HOME, which must be
    // absolute too or the result is empty. Trailing slashes collapse before the name is added:
    // "/x/data//" gives "/x/data/reef/".
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/reef/"},
        {"/x/data//", "/home/u", "/x/data/reef/"},
        {"relative/data", "/home/u", "/home/u/.local/share/reef/"},
        {"", "/home/u", "/home/u/.local/share/reef/"},
        {nullptr, "/home/u/", "/home/u/.local/share/reef/"},
        {nullptr, "relative", ""},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformPaths::DefaultUserDir(c.xdg, c.home), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

TEST(PlatformPathsTest, WithSlash)
{
    EXPECT_EQ(PlatformPaths::WithSlash("a"), "a/");
    EXPECT_EQ(PlatformPaths::WithSlash("a/b//"), "a/b/");
    EXPECT_EQ(PlatformPaths::WithSlash("/"), "/");
    // Empty has to stay empty: a slash added here would turn "no directory" into the filesystem
    // root.
    EXPECT_EQ(PlatformPaths::WithSlash(""), "");
}

TEST(PlatformPathsTest, UserSubdirectoriesAreMadeWhenAskedFor)
{
    testkit::TempDir tmp;
    PlatformPaths paths;
    // The parent "user" is not there yet, so Init has to create the whole chain. Nothing here
    // creates "res", and Init must still succeed.
    ASSERT_TRUE(paths.Init(tmp.file("res"), tmp.file("user/nested")));
    EXPECT_EQ(paths.ResourceDir(), tmp.file("res") + "/");
    EXPECT_EQ(paths.UserDir(), tmp.file("user/nested") + "/");
    EXPECT_TRUE(fs::is_directory(paths.UserDir()));
    // This has to come before the first DocumentsDir call, because asking is what makes the
    // directory.
    EXPECT_FALSE(fs::exists(paths.UserDir() + "documents"));

    EXPECT_EQ(paths.DocumentsDir(), paths.UserDir() + "documents/");
    EXPECT_EQ(paths.CachesDir(), paths.UserDir() + "caches/");
    EXPECT_EQ(paths.TmpDir(), paths.UserDir() + "tmp/");
    for (const char* sub : {"documents", "caches", "tmp"})
        EXPECT_TRUE(fs::is_directory(paths.UserDir() + sub)) << sub;
    // Asking again finds them there.
    EXPECT_EQ(paths.DocumentsDir(), paths.UserDir() + "documents/");
}

TEST(PlatformPathsTest, RelativeDirectoriesBecomeAbsolute)
{
    testkit::TempDir tmp;
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path());
    PlatformPaths paths;
    const bool ok = paths.Init("res", "user");
    // The old directory is put back before the assertion, since a failing ASSERT_TRUE leaves the
    // test at once. It also shows that the paths were fixed during Init and do not follow the
    // working directory later.
    fs::current_path(before);
    ASSERT_TRUE(ok);
    EXPECT_EQ(paths.ResourceDir(), tmp.path() + "/res/");
    EXPECT_EQ(paths.UserDir(), tmp.path() + "/user/");
}

TEST(PlatformPathsTest, DefaultsComeFromExecutableAndEnvironment)
{
    testkit::TempDir tmp;
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    setenv("XDG_DATA_HOME", tmp.file("xdg").c_str(), 1);
    PlatformPaths paths;
    ASSERT_TRUE(paths.Init());
    const std::string exeDir = PlatformPaths::ExecutableDir();
    ASSERT_FALSE(exeDir.empty());
    EXPECT_EQ(exeDir[0], '/');
    EXPECT_EQ(paths.ResourceDir(), exeDir + "/data/");
    EXPECT_EQ(paths.UserDir(), tmp.file("xdg") + "/reef/");
    EXPECT_TRUE(fs::is_directory(paths.UserDir()));

    unsetenv("XDG_DATA_HOME");
    setenv("HOME", tmp.file("home").c_str(), 1);
    // A second Init on the same object replaces the user directory found by the first.
    ASSERT_TRUE(paths.Init());
    EXPECT_EQ(paths.UserDir(), tmp.file("home") + "/.local/share/reef/");
}

TEST(PlatformPathsTest, BlockedDirectoriesAreErrors)
{
    testkit::TempDir tmp;
    ASSERT_TRUE(authoring::WriteFileBytes(tmp.file("file"), "x"));
    PlatformPaths blocked;
    // A regular file stands where a parent directory is needed, so the user directory cannot be
    // created.
    EXPECT_FALSE(blocked.Init(tmp.file("res"), tmp.file("file/user")));
    EXPECT_TRUE(blocked.UserDir().empty());
    EXPECT_TRUE(blocked.DocumentsDir().empty());

    PlatformPaths paths;
    ASSERT_TRUE(paths.Init(tmp.file("res"), tmp.file("user")));
    // The file is written after Init, so it blocks the caches alone; the other subdirectories must
    // still work.
    ASSERT_TRUE(authoring::WriteFileBytes(tmp.file("user/caches"), "not a directory"));
    EXPECT_EQ(paths.CachesDir(), "");
    EXPECT_EQ(paths.TmpDir(), tmp.file("user/tmp/"));
}
