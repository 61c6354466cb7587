/*
 * Checks that a file written through WriteFileAtomically is either replaced completely or left as
 * it was. Each test works in its own TempDir, so counting directory entries afterwards shows
 * whether a temporary file stayed behind.
 */
#include "base/io/AtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary)
{
    testkit::TempDir dir;
    const std::string path = dir.file("store.json");
    ASSERT_TRUE(authoring::WriteFileBytes(path, "old contents"));
    ASSERT_TRUE(fileio::WriteFileAtomically(path, "new", false, false));
    EXPECT_EQ(authoring::ReadFileBytes(path), "new");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFileTest, OwnerOnlyFilesAreExactly0600)
{
    testkit::TempDir dir;
    const std::string path = dir.file("item");
    // The length is passed because the leading NUL would otherwise end the string at once: 1 NUL
    // plus 6 letters make 7 bytes.
    ASSERT_TRUE(fileio::WriteFileAtomically(path, std::string("\0secret", 7), true, true));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(authoring::ReadFileBytes(path), std::string("\0secret", 7));
}

TEST(AtomicFileTest, FailureReportsWhyAndLeavesTheOldFile)
{
    testkit::TempDir dir;
    // Cleared first, so an ENOENT seen below comes from this call and not from an earlier one.
    errno = 0;
    EXPECT_FALSE(fileio::WriteFileAtomically(dir.file("missing/dir/file"), "x", false, false));
    EXPECT_EQ(errno, ENOENT);

    // A directory in the way of the rename: the write fails and nothing is left beside it.
    const std::string blocked = dir.file("blocked");
    std::filesystem::create_directories(blocked + "/inner");
    EXPECT_FALSE(fileio::WriteFileAtomically(blocked, "x", false, false));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // The iterator does not descend, so "inner" is not counted; a leftover temporary would make
    // this 2.
    EXPECT_EQ(entries, 1);
}
