/*
 * Checks how pack files are found, shared, patched and closed, using real packs in two temporary
 * directories. CreateZipPatchReader takes a plain file name, opens the pack and lays the listed
 * patches over it; the content of an entry then shows which copy or patch was read. Each reader
 * obtained is given back with DropZipPatchReader, because the use count is kept by name. Both
 * directories, the patch list and the split flag are global, so the fixture sets them up for each
 * test and resets them afterwards.
 */
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/GameResMgr.h"
#include "Game/game/ResourceUpdater.h"
#include "base/io/PackPatchReader.h"
#include "support/FileContent.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

using authoring::PackWriter;

// A resource directory and a documents directory, a fresh pack manager and patch list.
class GameResMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationResourceDir(bundle.path().c_str());
        Game::SetDocumentDirectory(documents.path());
        ResourceUpdater::patchFileManager.Clear();
        _app_use_data_split = false;
    }
    void TearDown() override
    {
        // Not every test creates the manager, so this may be null.
        if (GameResMgr* mgr = GameResMgr::s_instance.load()) {
            GameResMgr::s_instance = nullptr;
            delete mgr;
        }
        ResourceUpdater::patchFileManager.Clear();
        _app_use_data_split = false;
        // Reset while the temporary directories still exist, so the globals do not go on naming
        // removed ones.
        Game::SetDocumentDirectory("");
        SetApplicationResourceDir("");
    }
    static std::string Content(CPackPatchReader* reader, const char* name)
    {
        return testkit::ContentOf(reader ? reader->openFile(name) : nullptr);
    }

    testkit::TempDir bundle;
    testkit::TempDir documents;
};

TEST_F(GameResMgrTest, AReaderIsSharedWithAUseCountAndClosesAtTheLastDrop)
{
    ASSERT_TRUE(PackWriter().add("a.txt", "base").write(bundle.file("misc.bin")));
    CPackPatchReader* physics = GameResMgr::CreateZipPatchReader("misc.bin", true);
    CPackPatchReader* tables = GameResMgr::CreateZipPatchReader("misc.bin", false);
    ASSERT_NE(physics, nullptr);
    // The second argument differs between the two calls, but the file name alone decides on
    // sharing.
    EXPECT_EQ(tables, physics);
    EXPECT_EQ(GameResMgr::GetUseCount("misc.bin"), 2);
    GameResMgr::DropZipPatchReader(physics);
    // Dropping also clears the caller's pointer, even though the reader stays open for `tables`.
    EXPECT_EQ(physics, nullptr);
    EXPECT_EQ(GameResMgr::GetUseCount("misc.bin"), 1);
    EXPECT_EQ(Content(tables, "a.txt"), "base");
    GameResMgr::DropZipPatchReader(tables);
    EXPECT_EQ(GameResMgr::GetUseCount("misc.bin"), 0);
    CPackPatchReader* none = nullptr;
    // A null pointer is accepted.
    GameResMgr::DropZipPatchReader(none);
    EXPECT_EQ(GameResMgr::CreateZipPatchReader("missing.bin", false), nullptr);
    // A failed open leaves no use count behind.
    EXPECT_EQ(GameResMgr::GetUseCount("missing.bin"), 0);
}

TEST_F(GameResMgrTest, PatchesLieOverTheirOwnerInListOrderAndAreAppliedOnce)
{
    ASSERT_TRUE(PackWriter().add("a.txt", "base").add("c.txt", "base").write(bundle.file("misc.bin")));
    ASSERT_TRUE(PackWriter().add("a.txt", "p1").add("b.txt", "p1").write(documents.file("misc_p1.bin")));
    ASSERT_TRUE(PackWriter().add("a.txt", "p2").write(documents.file("misc_p2.bin")));
    auto& patches = ResourceUpdater::patchFileManager;
    ASSERT_TRUE(patches.AddPatchFile("misc.bin", "misc_p1.bin"));
    // A patch file that does not exist can be listed; it is passed over when the pack is opened.
    ASSERT_TRUE(patches.AddPatchFile("misc.bin", "absent.bin"));
    ASSERT_TRUE(patches.AddPatchFile("misc.bin", "misc_p2.bin"));
    ASSERT_TRUE(patches.AddPatchFile("map.bin", "misc_p2.bin"));
    CPackPatchReader* reader = GameResMgr::CreateZipPatchReader("misc.bin", false);
    ASSERT_NE(reader, nullptr);
    // Both patches hold a.txt, and the one listed later wins.
    EXPECT_EQ(Content(reader, "a.txt"), "p2");
    EXPECT_EQ(Content(reader, "b.txt"), "p1");
    EXPECT_EQ(Content(reader, "c.txt"), "base");
    // Two of the three listed patches exist. The one listed for map.bin does not count here.
    EXPECT_EQ(reader->getPatchCount(), 2);
    CPackPatchReader* again = GameResMgr::CreateZipPatchReader("misc.bin", false);
    // The shared reader already has its patches; laying them again would make this 4.
    EXPECT_EQ(again->getPatchCount(), 2);
    GameResMgr::DropZipPatchReader(again);
    GameResMgr::DropZipPatchReader(reader);
}

TEST_F(GameResMgrTest, DataSplitChoosesTheDocumentsCopyOnlyWhenItExists)
{
    ASSERT_TRUE(PackWriter().add("a.txt", "bundle").write(bundle.file("conf.bin")));
    struct Case {
        bool split;
        bool documentsCopy;
        const char* expected;
    } cases[] = {{false, false, "bundle"}, {false, true, "bundle"}, {true, false, "bundle"}, {true, true, "docs"}};
    for (const Case& c : cases) {
        // A new directory per case, so a copy written for one case is not found by the next.
        testkit::TempDir docs;
        Game::SetDocumentDirectory(docs.path());
        if (c.documentsCopy) {
            ASSERT_TRUE(PackWriter().add("a.txt", "docs").write(docs.file("conf.bin")));
        }
        _app_use_data_split = c.split;
        CPackPatchReader* reader = GameResMgr::CreateZipPatchReader("conf.bin", false);
        EXPECT_EQ(Content(reader, "a.txt"), c.expected) << c.split << c.documentsCopy;
        // Needed within the loop: a reader left open would be shared with the next case, which
        // would then read the old content.
        GameResMgr::DropZipPatchReader(reader);
    }
}

TEST_F(GameResMgrTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    // The pack exists, so the refusals below are due to the names and not to a missing file.
    ASSERT_TRUE(PackWriter().add("a.txt", "x").write(bundle.file("misc.bin")));
    for (const char* name : {"", "../misc.bin", "sub/misc.bin", "..", "mi\nsc.bin"})
        EXPECT_EQ(GameResMgr::CreateZipPatchReader(name, false), nullptr) << name;
    EXPECT_EQ(GameResMgr::CreateZipPatchReader(nullptr, false), nullptr);
    auto& patches = ResourceUpdater::patchFileManager;
    EXPECT_FALSE(patches.AddPatchFile("misc.bin", "../../etc/passwd"));
    EXPECT_FALSE(patches.AddPatchFile("../misc.bin", "p.bin"));
    EXPECT_FALSE(patches.AddPatchFile("misc.bin", ""));
    // None of the refused calls left an entry in the list.
    EXPECT_EQ(patches.GetPatchFileListSizeByName("misc.bin"), 0);
}

TEST_F(GameResMgrTest, CompactVersionAndCrcTable)
{
    GameResMgr* mgr = GameResMgr::instance();
    // Dots are removed and at most eight characters kept, so "123456789" loses its 9.
    for (const auto& [version, compact] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0.0.1", "001"}, {"1.2.10", "1210"}, {"123456789", "12345678"}, {"", ""}}) {
        mgr->SetClientVersionStr(version);
        EXPECT_STREQ(mgr->GetClientVersionStr(), compact) << version;
    }
    // zlib's own table serves as the reference. Its entries can be wider than 32 bits, hence the
    // cast.
    const auto* zlibTable = get_crc_table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(mgr->GetCRC32Table()[i], uint32_t(zlibTable[i])) << i;
}

} // namespace
