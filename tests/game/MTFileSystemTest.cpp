/*
 * Checks which source answers when several hold the same name, and what switching the disk off
 * leaves reachable. Each test writes real archives and plain files into a temporary directory,
 * mounts them on a fresh file system and opens a name; every copy has its own text, so the bytes
 * read tell which source won. Readers are reference counted: the file system keeps a mounted one
 * alive itself, so the test has to drop the reference it created. A name that nothing answers is
 * compared as "<null>".
 */
#include "Game/engine_ext/CMTFileSystem.h"
#include "Game/engine_ext/CPackReader.h"
#include "eng/io/CZipReader.h"
#include "eng/io/IReadFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FileContent.h"
#include "authoring/PackWriter.h"
#include "authoring/PakWriter.h"
#include "support/TempDir.h"

using namespace eng;
using namespace eng::io;
using authoring::PackMethod;
using authoring::PackWriter;

namespace {

// Turns the open into a plain string, "<null>" for a failed one, so a single comparison catches
// both a wrong source and a missing file.
std::string Open(IFileSystem* fs, const char* name)
{
    return testkit::ContentOf(fs->createAndOpenFile(name), 4096);
}

class MTFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs = new CMTFileSystem();
        // The tests use relative names such as "fold" and "c.pak"; they resolve to what Put wrote
        // only while this directory is the working one.
        CFileOpener::setWorkingDirectory(dir.path().c_str());
    }
    void TearDown() override
    {
        fs->drop();
        // The setting is static and outlives the fixture, so it is moved off the temporary
        // directory before `dir` is destroyed.
        CFileOpener::setWorkingDirectory("");
    }
    // A pack at name with the given entries; the caller owns the reader.
    CPackReader* Pack(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        PackWriter w;
        for (const auto& e : entries)
            w.add(e.first, e.second, PackMethod::Deflate);
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the reader.
        EXPECT_TRUE(w.write(dir.file(name)));
        CPackReader* r = new CPackReader(dir.file(name).c_str());
        // A pack that was not read in full fails here, not later as a puzzling lookup.
        EXPECT_EQ(r->getFileCount(), (int)entries.size());
        return r;
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        // The fatal assertion leaves Put only; the calling test goes on.
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), bytes));
    }

    testkit::TempDir dir;
    CMTFileSystem* fs = nullptr;
};

} // namespace

TEST_F(MTFileSystemTest, PacksComeFirstInTheOrderMounted)
{
    // Both packs hold ui/logo.png and each has one name of its own, so the lookups show the order
    // as well as the fall through to the second pack.
    CPackReader* init = Pack("init.bin", {{"ui/logo.png", "init"}, {"only/init.txt", "i"}});
    CPackReader* res = Pack("res.bin", {{"ui/logo.png", "res"}, {"only/res.txt", "r"}});
    EXPECT_TRUE(fs->addPackFileArchive(init, false));
    EXPECT_TRUE(fs->addPackFileArchive(res, false, 7));
    // The file system holds its own references.
    init->drop();
    res->drop();

    EXPECT_EQ(Open(fs, "ui/logo.png"), "init");
    EXPECT_EQ(Open(fs, "only/res.txt"), "r");
    EXPECT_TRUE(fs->existFile("only/init.txt"));
    EXPECT_TRUE(fs->existFile(core::stringc("only/res.txt")));
    EXPECT_FALSE(fs->existFile("only/none.txt"));
    EXPECT_EQ(fs->getPackFileArchiveCount(), 2u);
}

// The sources are added from the weakest to the strongest, so each mount must change the answer
// for same.txt. Mounting the strongest first would hide the others and prove nothing about their
// order.
TEST_F(MTFileSystemTest, PackBeforeZipBeforePakBeforeFolderBeforeDisk)
{
    PackWriter zip; // a plain zip archive
    zip.add("same.txt", "zip");
    ASSERT_TRUE(zip.write(dir.file("a.zip")));
    Put("c.pak", authoring::BuildPak({{"same.txt", "pak"}}));
    Put("fold/same.txt", "folder");
    Put("same.txt", "disk");

    EXPECT_EQ(Open(fs, "same.txt"), "disk");
    ASSERT_TRUE(fs->addFolderFileArchive("fold"));
    EXPECT_EQ(Open(fs, "same.txt"), "folder");
    ASSERT_TRUE(fs->addPakFileArchive("c.pak"));
    EXPECT_EQ(Open(fs, "same.txt"), "pak");
    IReadFile* zf = createReadFile(dir.file("a.zip").c_str());
    ASSERT_NE(zf, nullptr);
    CZipReader* reader = new CZipReader(zf, true, true);
    // The reader goes on reading entries through this file, so it must hold its own reference by
    // now.
    zf->drop();
    EXPECT_TRUE(fs->addZipFileArchive(reader, false));
    reader->drop();
    EXPECT_EQ(Open(fs, "same.txt"), "zip");
    CPackReader* pack = Pack("res.bin", {{"same.txt", "pack"}});
    ASSERT_TRUE(fs->addPackFileArchive(pack, false));
    pack->drop();
    EXPECT_EQ(Open(fs, "same.txt"), "pack");

    // Removing and clearing leave the packs alone.
    EXPECT_FALSE(fs->removeFileArchive("res.bin"));
    fs->clear();
    EXPECT_EQ(Open(fs, "same.txt"), "pack");
    EXPECT_EQ(fs->getPackFileArchiveCount(), 1u);
}

TEST_F(MTFileSystemTest, ArchivesOnlySwitchesTheDiskOff)
{
    Put("disk.txt", "on disk");
    Put("both.txt", "disk copy");
    // The folder archive is mounted at "fold", so this file is asked for as infolder.txt, without
    // the folder's name.
    Put("fold/infolder.txt", "folder");
    ASSERT_TRUE(fs->addFolderFileArchive("fold"));
    CPackReader* res = Pack("res.bin", {{"both.txt", "pack copy"}});
    ASSERT_TRUE(fs->addPackFileArchive(res, false));
    EXPECT_FALSE(fs->isArchivesOnly());
    EXPECT_EQ(Open(fs, "both.txt"), "pack copy");
    EXPECT_EQ(Open(fs, "disk.txt"), "on disk");
    EXPECT_TRUE(fs->existFile("disk.txt"));

    // Switched by a null reader as well, which is not mounted.
    EXPECT_FALSE(fs->addPackFileArchive(nullptr, true));
    EXPECT_TRUE(fs->isArchivesOnly());
    EXPECT_EQ(fs->getPackFileArchiveCount(), 1u);
    EXPECT_EQ(Open(fs, "disk.txt"), "<null>");
    EXPECT_FALSE(fs->existFile("disk.txt"));
    EXPECT_EQ(Open(fs, "both.txt"), "pack copy");
    EXPECT_EQ(Open(fs, "infolder.txt"), "folder"); // archives still answer
    EXPECT_TRUE(fs->existFile("infolder.txt"));

    // Never switched back.
    CPackReader* more = Pack("more.bin", {{"x", "y"}});
    // The false passed here asks for no switch; it does not undo the earlier true.
    EXPECT_TRUE(fs->addPackFileArchive(more, false));
    more->drop();
    EXPECT_TRUE(fs->isArchivesOnly());
    res->drop();
}

TEST_F(MTFileSystemTest, ZipReaderWithArchivesOnly)
{
    Put("disk.txt", "on disk");
    // The cast gives the null a type, so the call resolves to the overload taking a reader.
    EXPECT_FALSE(fs->addZipFileArchive((CZipReader*)nullptr, false));
    EXPECT_FALSE(fs->isArchivesOnly());
    // The return value tells only that nothing was mounted; the switch takes effect all the same.
    EXPECT_FALSE(fs->addZipFileArchive((CZipReader*)nullptr, true));
    EXPECT_TRUE(fs->isArchivesOnly());
    EXPECT_EQ(fs->getZipFileArchiveCount(), 0u);
    EXPECT_EQ(Open(fs, "disk.txt"), "<null>");
}

TEST_F(MTFileSystemTest, NestedNamesAreNotLookedInto)
{
    PackWriter zip;
    zip.add("entry.txt", "inside");
    ASSERT_TRUE(zip.write(dir.file("archive.zip")));
    EXPECT_EQ(Open(fs, "archive.zip/entry.txt"), "<null>");
    EXPECT_FALSE(fs->existFile("archive.zip/entry.txt"));

    // Here the whole path, "archive.zip/" included, is the entry's name, so it is found by plain
    // comparison and no zip is opened.
    CPackReader* pack = Pack("res.bin", {{"archive.zip/entry.txt", "exact name"}});
    ASSERT_TRUE(fs->addPackFileArchive(pack, false));
    pack->drop();
    EXPECT_EQ(Open(fs, "archive.zip/entry.txt"), "exact name");
}

// The packs overlap in b.txt alone, so the three opens cover an entry kept from the base, one
// replaced and one added by the patch.
TEST_F(MTFileSystemTest, PatchedPackServesThePatchedEntries)
{
    PackWriter base;
    base.add("a.txt", "base a");
    base.add("b.txt", "base b");
    ASSERT_TRUE(base.write(dir.file("tex.bin")));
    PackWriter patch;
    patch.add("b.txt", "patched b", PackMethod::Lzma);
    patch.add("c.txt", "new c");
    ASSERT_TRUE(patch.write(dir.file("tex_atitc.bin")));

    EngPackPatch* tex = new EngPackPatch(dir.file("tex.bin").c_str());
    ASSERT_TRUE(tex->addPackPatchFile(dir.file("tex_atitc.bin").c_str()));
    ASSERT_TRUE(fs->addPackFileArchive(tex, true));
    tex->drop();
    EXPECT_EQ(Open(fs, "a.txt"), "base a");
    EXPECT_EQ(Open(fs, "b.txt"), "patched b");
    EXPECT_EQ(Open(fs, "c.txt"), "new c");
    EXPECT_TRUE(fs->existFile("c.txt"));
}

TEST_F(MTFileSystemTest, XMLReadersGoThroughThePacks)
{
    // A creator of the engine part opens through the replaced search.
    const std::string doc = "<?xml version=\"1.0\"?><root k=\"v\" />";
    // The document exists only in the pack, and the mount also switches the disk off, so a reader
    // that bypassed the replaced search would come back null.
    CPackReader* pack = Pack("res.bin", {{"ui/layout.xml", doc}});
    ASSERT_TRUE(fs->addPackFileArchive(pack, true));
    pack->drop();
    IXMLReaderUTF8* r = fs->createXMLReaderUTF8("ui/layout.xml");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->readToNextElement());
    EXPECT_STREQ(r->getNodeName(), "root");
    r->drop();
}
