// The content kit: deterministic output, and files the client's readers accept.
#include "content_kit/KitFiles.h"

#include "authoring/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

TEST(ContentKitTest, WritingTwiceGivesIdenticalBytes)
{
    testkit::TempDir dir;
    // REEF_SOURCE_DIR must be set: a string cannot be built from the null that getenv returns
    // otherwise.
    const std::string source = std::string(std::getenv("REEF_SOURCE_DIR")) + "/data";
    size_t built = 0;
    // The project data is read afresh for each round, so a difference in reading or building shows
    // as well as one in writing.
    for (const char* out : {"a", "b"}) {
        kit::DataFiles project;
        ASSERT_TRUE(kit::AddProjectData(source, project));
        const kit::DataFiles files = kit::BuildDataFiles(project);
        ASSERT_TRUE(kit::WriteDataDir(files, dir.file(out)));
        built = files.size();
    }
    size_t compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file("a"))) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), dir.file("a")).string();
        EXPECT_EQ(authoring::ReadFileBytes(entry.path().string()), authoring::ReadFileBytes(dir.file("b/" + relative)))
            << relative;
        ++compared;
    }
    // The loop compares just what it finds in "a", so an empty directory would pass it. The count
    // closes that gap, and also catches two entries written to one path, which would leave fewer
    // files than were built.
    EXPECT_EQ(compared, built);
}

TEST(ContentKitTest, HoldsTheFilesTheStartUpOpens)
{
    std::set<std::string> packs, resources;
    for (const kit::DataFile& f : kit::BuildDataFiles()) {
        // insert reports false for a path already seen, where the later file would replace the
        // earlier one on disk.
        EXPECT_TRUE(packs.insert(f.path).second) << "written twice: " << f.path;
        EXPECT_FALSE(f.bytes.empty()) << f.path;
    }
    for (const char* path : {"res.bin", "tex.bin", "misc.bin", "snd.bin"})
        EXPECT_EQ(packs.count(path), 1u) << path;
    for (const kit::DataFile& f : kit::ResourcePackFiles())
        EXPECT_TRUE(resources.insert(f.path).second) << "written twice: " << f.path;
    for (const char* path : {"ui/LGM.swf", "ui/IGM.swf", "ui/CGM.swf", "ui/WGM.swf", "ui/loading.swf",
                             "strings/EN.bar", "strings/VIE.bar"})
        EXPECT_EQ(resources.count(path), 1u) << path;
}

TEST(ContentKitTest, AMissingProjectDataDirectoryFails)
{
    testkit::TempDir dir;
    kit::DataFiles files;
    EXPECT_FALSE(kit::AddProjectData(dir.file("none"), files));
    // A failed call must leave the list untouched, so the caller holds no half-read project.
    EXPECT_TRUE(files.empty());
    // A file where the data directory should be cannot take the kit's files.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("taken"), "x"));
    EXPECT_FALSE(kit::WriteDataDir({{"ui/LGM.swf", "x"}}, dir.file("taken")));
}

} // namespace
