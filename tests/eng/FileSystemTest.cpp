/*
 * Runs the engine's file system object against real files in a temporary directory. The fixture
 * points the engine's static working directory there, so a test writes files or archives with Put,
 * mounts some of them, and compares what Open returns for a plain relative name. The tests cover
 * the search order across mounted archives and disk, paths that lead into nested zips, scrambled
 * name maps, path helpers, directory listing and handle pooling. The working directory text, the
 * name map and the process's current directory outlive a test, so the teardown puts them back.
 * Engine objects are reference counted and released by hand with drop.
 */
#include "eng/io/CFileList.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/CReadFile.h"
#include "eng/io/CUnZipReader.h"
#include "eng/io/CZipWriter.h"
#include "eng/io/IAttributes.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IWriteFile.h"
#include "eng/io/IXMLWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/FileContent.h"
#include "authoring/NameMapWriter.h"
#include "authoring/PackWriter.h"
#include "authoring/PakWriter.h"
#include "support/TempDir.h"

namespace {
namespace test_FileSystemTest {

using namespace eng;
using namespace eng::io;

namespace {

// Name and content pairs in the order they go into the archive; a vector keeps that order and lets
// a name repeat.
typedef std::vector<std::pair<std::string, std::string>> Entries;

// A zip archive of stored entries, made by the engine's own writer.
std::string ZipBytes(const Entries& entries)
{
    // A directory separate from the fixture's keeps z.zip out of the listings and lookups under
    // test. The bytes are returned by value, so the result does not depend on this directory.
    testkit::TempDir scratch;
    const std::string path = scratch.file("z.zip");
    IWriteFile* w = createWriteFile(path.c_str(), false);
    EXPECT_NE(w, nullptr);
    CZipWriter* z = new CZipWriter(w);
    for (const auto& e : entries)
        EXPECT_TRUE(z->addNewFile(e.first, e.second.data(), e.second.size()));
    // Both references go before the file is read back, the zip writer first because it writes
    // through w. A zip ends with its central directory, so reading too early could give an archive
    // without one.
    z->drop();
    w->drop();
    return authoring::ReadFileBytes(path);
}

// The content opened by name, or "<null>".
std::string Open(IFileSystem* fs, const char* name)
{
    // 4096 does not cap the result: the deflate test compares 5000 bytes through this call. The
    // "<null>" text keeps a failed open distinct from an empty file.
    return testkit::ContentOf(fs->createAndOpenFile(name), 4096);
}

using authoring::ScrambleNameMap;

// Every test starts and ends with the process-wide disk state it found.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buf[PATH_MAX];
        // Taken before a test can call chdir, since the teardown returns to this directory.
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        SavedCwd = buf;
        fs = new CFileSystem();
        // Has to follow the construction above: the CFileSystem constructor empties this static
        // text, so a value set earlier would be lost and relative names would miss the temporary
        // directory.
        CFileOpener::setWorkingDirectory(dir.path().c_str());
    }
    void TearDown() override
    {
        fs->drop();
        // TearDown runs before the fixture's members are destroyed, so the process has left the
        // temporary directory by the time dir goes away.
        EXPECT_EQ(chdir(SavedCwd.c_str()), 0);
        CFileOpener::setWorkingDirectory("");
        // The map is static and survives the drop of fs; an entry left here would redirect the
        // same name in a later test.
        CFileOpener::ObfuscationMap.clear();
    }
    // Names may contain folders that do not exist yet, such as "fold/same.txt". A failed assertion
    // returns from Put alone, so the calling test carries on and reports further failures.
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), bytes));
    }

    testkit::TempDir dir;
    // Holds the one reference from new, given up in TearDown; a test that needs a second file
    // system drops that one itself.
    CFileSystem* fs = nullptr;
    std::string SavedCwd;
};

} // namespace

TEST_F(FileSystemTest, ConstructionClearsTheWorkingDirectory)
{
    // A non-empty value first, so that the empty text below can only come from the constructor.
    CFileOpener::setWorkingDirectory("/somewhere");
    CFileSystem* other = new CFileSystem();
    EXPECT_STREQ(CFileSystem::WorkingDirectory, "");
    // The casts compare addresses instead of text: both class names must reach the same buffer, or
    // a change made through one would be missed by the other.
    EXPECT_EQ((void*)CFileSystem::WorkingDirectory, (void*)CFileOpener::WorkingDirectory);
    other->drop();
    IFileSystem* made = createFileSystem();
    ASSERT_NE(made, nullptr);
    // The factory hands over a single reference, so the one drop below is enough to release the
    // object.
    EXPECT_EQ(made->getReferenceCount(), 1);
    made->drop();
}

TEST_F(FileSystemTest, SearchOrderIsZipThenPakThenFolderThenDisk)
{
    Put("a.zip", ZipBytes({{"same.txt", "zip-a"}}));
    Put("b.zip", ZipBytes({{"same.txt", "zip-b"}, {"onlyb.txt", "b"}}));
    Put("c.pak", authoring::BuildPak({{"same.txt", "pak"}}));
    Put("fold/same.txt", "folder");
    Put("same.txt", "disk");

    // Sources are mounted from the weakest to the strongest, so each new kind of archive changes
    // the answer for the same name: disk, folder, pak, then zip.
    EXPECT_EQ(Open(fs, "same.txt"), "disk");
    ASSERT_TRUE(fs->addFolderFileArchive("fold"));
    EXPECT_EQ(Open(fs, "same.txt"), "folder");
    ASSERT_TRUE(fs->addPakFileArchive("c.pak"));
    EXPECT_EQ(Open(fs, "same.txt"), "pak");
    ASSERT_TRUE(fs->addZipFileArchive("a.zip"));
    ASSERT_TRUE(fs->addZipFileArchive("b.zip"));
    EXPECT_EQ(Open(fs, "same.txt"), "zip-a"); // first mounted zip wins
    EXPECT_EQ(Open(fs, "onlyb.txt"), "b");

    // Removal peels the layers off in the opposite direction. With a.zip gone the second zip
    // answers, which shows that it was hidden by the first and not replaced.
    ASSERT_TRUE(fs->removeFileArchive("a.zip"));
    EXPECT_EQ(Open(fs, "same.txt"), "zip-b");
    ASSERT_TRUE(fs->removeFileArchive("b.zip"));
    EXPECT_EQ(Open(fs, "same.txt"), "pak");
    ASSERT_TRUE(fs->removeFileArchive("c.pak"));
    EXPECT_EQ(Open(fs, "same.txt"), "folder");
    // Mounted as "fold" but stored with a separator, so it has to be removed as "fold/". The
    // repeated call further down fails because the entry is gone.
    ASSERT_TRUE(fs->removeFileArchive("fold/"));
    EXPECT_EQ(Open(fs, "same.txt"), "disk");
    EXPECT_FALSE(fs->removeFileArchive("fold/"));
    EXPECT_EQ(Open(fs, "missing.txt"), "<null>");
}

TEST_F(FileSystemTest, ExistFileAsksEveryListThenTheDisk)
{
    Put("a.zip", ZipBytes({{"inzip.txt", "1"}}));
    Put("c.pak", authoring::BuildPak({{"inpak.txt", "2"}}));
    Put("fold/infolder.txt", "3");
    Put("ondisk.txt", "4");
    Put("plain.zip", ZipBytes({{"hidden.txt", "5"}})); // not mounted: no nested search here
    ASSERT_TRUE(fs->addZipFileArchive("a.zip"));
    ASSERT_TRUE(fs->addPakFileArchive("c.pak"));
    ASSERT_TRUE(fs->addFolderFileArchive("fold"));

    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"inzip.txt", true},  {"inpak.txt", true}, {"infolder.txt", true}, {"ondisk.txt", true},
                 {"missing.txt", false}, {"", false},       {"plain.zip/hidden.txt", false}};
    // Both overloads, plain text and engine string, must agree for each name. The empty name is in
    // the table too and counts as missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs->existFile(c.name), c.exists);
        EXPECT_EQ(fs->existFile(core::stringc(c.name)), c.exists);
    }
    // Null stays outside the table because the loop also builds an engine string from the name.
    EXPECT_FALSE(fs->existFile(nullptr));
}

TEST_F(FileSystemTest, NestedZipsAreOpenedByPath)
{
    // Stored with mixed case and asked for below as "readme.txt" and "Readme.txt": entry names in
    // these nested zips match without regard to case.
    const std::string inner = ZipBytes({{"Readme.TXT", "nested content"}});
    Put("data.zip", ZipBytes({{"inner.zip", inner}, {"top.txt", "top"}}));
    Put("bad.zip", "this is not an archive at all");

    EXPECT_EQ(Open(fs, "data.zip/inner.zip/readme.txt"), "nested content");
    EXPECT_EQ(Open(fs, "data.zip/top.txt"), "top");
    EXPECT_EQ(Open(fs, "data.zip/missing.txt"), "<null>");
    EXPECT_EQ(Open(fs, "data.zip/inner.zip/missing.txt"), "<null>");
    EXPECT_EQ(Open(fs, "data.zip/top.txt/deeper"), "<null>"); // no zip below
    EXPECT_EQ(Open(fs, "bad.zip/readme.txt"), "<null>");
    // The doubled slash leaves an empty step in the path, which is not skipped, although
    // "data.zip/top.txt" opens.
    EXPECT_EQ(Open(fs, "data.zip//top.txt"), "<null>");
    // Opening follows a path into a zip on disk, but the existence check does not. A false answer
    // here therefore does not mean that createAndOpenFile would fail.
    EXPECT_FALSE(fs->existFile("data.zip/inner.zip"));

    // The result outlives the temporary readers.
    IReadFile* f = fs->createAndOpenFile("data.zip/inner.zip/Readme.txt");
    ASSERT_NE(f, nullptr);
    // "nested content" is 6 + 1 + 7 = 14 bytes, the size of the entry itself and not of the
    // archives around it.
    EXPECT_EQ(f->getSize(), 14);
    EXPECT_EQ(testkit::ReadAll(f, 4096), "nested content");
    f->drop();
}

TEST_F(FileSystemTest, DeflatedNestedEntries)
{
    authoring::PackWriter innerPack;
    innerPack.add("deep.txt", authoring::TestBytes(5000, 7, true), authoring::PackMethod::Deflate);
    authoring::PackWriter outerPack;
    // The inner archive is compressed as well, so it has to be inflated before its own directory
    // can be read. The stored entries from ZipBytes do not reach that path.
    outerPack.add("in.zip", innerPack.build(), authoring::PackMethod::Deflate);
    Put("out.zip", outerPack.build());
    // TestBytes gives the same bytes for the same arguments, so the expected content is rebuilt
    // here instead of being kept.
    EXPECT_EQ(Open(fs, "out.zip/in.zip/deep.txt"), authoring::TestBytes(5000, 7, true));
}

TEST_F(FileSystemTest, NestedArchivesMadeByDebianZip)
{
    // The shell's lookup returns non-zero when no zip tool is installed; the test is then skipped
    // and not failed.
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip missing";
    Put("work/Readme.TXT", authoring::TestBytes(3000, 3, true));
    // Running zip inside "work" keeps folder names out of the entries, and "../data.zip" lands in
    // the fixture's directory. The && chain makes a failure at any step show up in the exit code
    // checked next.
    const std::string cmd = "cd '" + dir.file("work") + "' && zip -q -9 inner.zip Readme.TXT && zip -q ../data.zip inner.zip";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(Open(fs, "data.zip/inner.zip/readme.txt"), authoring::TestBytes(3000, 3, true));
    EXPECT_EQ(Open(fs, "data.zip/inner.zip/readme.md"), "<null>");
}

TEST_F(FileSystemTest, ZipInsideAZipInsideAFolderArchive)
{
    const std::string inner = ZipBytes({{"leaf.bin", "leaf"}});
    Put("fold/data.zip", ZipBytes({{"inner.zip", inner}}));
    EXPECT_EQ(Open(fs, "data.zip/inner.zip/leaf.bin"), "<null>"); // nothing at the top yet
    ASSERT_TRUE(fs->addFolderFileArchive("fold/"));
    EXPECT_EQ(Open(fs, "data.zip/inner.zip/leaf.bin"), "leaf");

    // An archive mounted from a mounted archive.
    ASSERT_TRUE(fs->addZipFileArchive("data.zip"));
    // Depends on the mount before it: inner.zip exists just as an entry of data.zip, which in turn
    // is found through the mounted folder. After this, leaf.bin opens without any path.
    ASSERT_TRUE(fs->addZipFileArchive("inner.zip"));
    EXPECT_EQ(Open(fs, "leaf.bin"), "leaf");
}

TEST_F(FileSystemTest, MountingRules)
{
    Put("notzip.bin", "plain bytes");
    Put("plain.txt", "p");
    EXPECT_FALSE(fs->addZipFileArchive("missing.zip"));
    EXPECT_FALSE(fs->addPakFileArchive("missing.pak"));
    EXPECT_FALSE(fs->addZipFileArchive(nullptr));
    // The three refused mounts must leave no empty entry behind.
    EXPECT_EQ(fs->getZipFileArchiveCount(), 0u);

    // Another format mounts as an empty archive.
    EXPECT_TRUE(fs->addZipFileArchive("notzip.bin"));
    EXPECT_TRUE(fs->addPakFileArchive("notzip.bin"));
    EXPECT_EQ(fs->getZipFileArchiveCount(), 1u);
    EXPECT_EQ(fs->getPakFileArchiveCount(), 1u);
    // The two archives without usable entries are searched first, yet they do not hide the file on
    // disk.
    EXPECT_EQ(Open(fs, "plain.txt"), "p");

    // Stored paths end with a separator: only a name written that way matches one.
    EXPECT_TRUE(fs->addFolderFileArchive("textures"));
    // The first call stored "textures/", so a search for "textures" finds no match and a second
    // copy is mounted. The folder does not exist on disk, and mounting does not require it to.
    EXPECT_TRUE(fs->addFolderFileArchive("textures"));
    EXPECT_FALSE(fs->addFolderFileArchive("textures/"));
    EXPECT_TRUE(fs->addFolderFileArchive("maps/"));
    EXPECT_FALSE(fs->addFolderFileArchive("maps/"));
    EXPECT_FALSE(fs->addFolderFileArchive(""));
    // Two copies of "textures/" and one "maps/" make three; the refused calls added nothing.
    EXPECT_EQ(fs->getFolderFileArchiveCount(), 3u);
    // Takes out one matching entry, not both copies, so the count goes from 3 to 2.
    EXPECT_TRUE(fs->removeFileArchive("textures/"));
    EXPECT_EQ(fs->getFolderFileArchiveCount(), 2u);
    // One "textures/" is still mounted here; the name fails because it lacks the separator.
    EXPECT_FALSE(fs->removeFileArchive("textures"));
    EXPECT_FALSE(fs->removeFileArchive(nullptr));

    fs->clear();
    // The counts are unsigned, so with numbers this small a sum of zero means that each of the
    // three lists is empty.
    EXPECT_EQ(fs->getZipFileArchiveCount() + fs->getPakFileArchiveCount() + fs->getFolderFileArchiveCount(), 0u);
}

TEST_F(FileSystemTest, FolderArchiveStaysInsideItsFolder)
{
    Put("secret.txt", "outside");
    Put("fold/sub/in.txt", "inside");
    CUnZipReader* folder = new CUnZipReader(fs, "fold", true, true);
    EXPECT_EQ(folder->getBasename(), "fold/");
    IReadFile* in = folder->openFile("sub/in.txt");
    ASSERT_NE(in, nullptr);
    // The file keeps the name it was asked for, relative to the archive, while the full path below
    // includes the folder and the working directory.
    EXPECT_STREQ(in->getFileName(), "sub/in.txt");
    EXPECT_EQ(std::string(in->getFullPath()), dir.file("fold/sub/in.txt"));
    in->drop();
    EXPECT_EQ(folder->findFile("sub/in.txt"), 1);
    // secret.txt really exists one level above the folder, so the "../" names fail because they
    // leave it and not because the file is absent. "sub" and "sub/" name a directory, which does
    // not count as a file.
    for (const char* name :
         {"../secret.txt", "sub/../../secret.txt", "sub\\..\\..\\secret.txt", "", "nothing", "sub", "sub/"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(folder->openFile(name), nullptr);
        EXPECT_EQ(folder->findFile(name), -1);
    }
    EXPECT_EQ(folder->openFile(nullptr), nullptr);
    folder->drop();

    CUnZipReader* backslash = new CUnZipReader(fs, "fold\\", true, true);
    // A trailing backslash already counts as a separator, so no slash is added after it.
    EXPECT_EQ(backslash->getBasename(), "fold\\");
    backslash->drop();
}

TEST_F(FileSystemTest, PathHelpers)
{
    // Each row gives a path, its directory, its base name and the base without extension. The
    // split is at the last slash or backslash, and a path with neither has directory ".". The
    // extension starts at the last dot of the base: "a.tar.gz" gives "a.tar", ".hidden" gives an
    // empty stem, and the dot in "dir.old/readme" does not count.
    const struct {
        const char* path;
        const char* dir;
        const char* base;
        const char* stem;
    } cases[] = {
        {"a\\b/c.txt", "a\\b", "c.txt", "c"},
        {"a/b\\c.txt", "a/b", "c.txt", "c"},
        {"c.txt", ".", "c.txt", "c"},
        {"dir.old/readme", "dir.old", "readme", "readme"},
        {"dir/a.tar.gz", "dir", "a.tar.gz", "a.tar"},
        {"/", "", "", ""},
        {"", ".", "", ""},
        {"..", ".", "..", "."},
        {"../x", "..", "x", "x"},
        {"dir/.hidden", "dir", ".hidden", ""},
        {"a/b/", "a/b", "", ""},
        {"/abs/file", "/abs", "file", "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs->getFileDir(c.path), c.dir);
        EXPECT_EQ(fs->getFileBasename(c.path, true), c.base);
        EXPECT_EQ(fs->getFileBasename(c.path, false), c.stem);
    }

    Put("sub/file.txt", "x");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    char real[PATH_MAX];
    // The expected text comes from realpath, because the temporary directory's own path may
    // contain symbolic links that an absolute path resolves.
    ASSERT_NE(realpath(dir.file("sub/file.txt").c_str(), real), nullptr);
    EXPECT_EQ(fs->getAbsolutePath("sub/../sub/file.txt"), real);
    // A path that cannot be resolved comes back unchanged, so a caller cannot take the result for
    // an absolute path without checking.
    EXPECT_EQ(fs->getAbsolutePath("no/such/file"), "no/such/file");
}

TEST_F(FileSystemTest, WorkingDirectoryFollowsTheProcess)
{
    Put("sub/here.txt", "sub");
    Put("here.txt", "top");
    // Undoes the fixture's setting, so that the lookups below depend on changeWorkingDirectoryTo
    // alone.
    CFileOpener::setWorkingDirectory("");

    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    EXPECT_STREQ(CFileSystem::WorkingDirectory, dir.path().c_str());
    EXPECT_EQ(Open(fs, "here.txt"), "top");

    // A relative change lands in the directory the process is now in.
    ASSERT_TRUE(fs->changeWorkingDirectoryTo("sub"));
    EXPECT_EQ(Open(fs, "here.txt"), "sub");
    // After a relative change the directory is reported in full with links resolved, hence the
    // comparison with the canonical path and not with "sub".
    EXPECT_EQ(std::string(fs->getWorkingDirectory()), std::filesystem::canonical(dir.file("sub")).string());

    // Copied into a string because the static text is shared and may be rewritten in place; a
    // pointer to it would compare equal to itself whatever happened.
    const std::string before = CFileSystem::WorkingDirectory;
    EXPECT_FALSE(fs->changeWorkingDirectoryTo("no-such-dir"));
    EXPECT_FALSE(fs->changeWorkingDirectoryTo(""));
    EXPECT_FALSE(fs->changeWorkingDirectoryTo(nullptr));
    // At 2000 characters this single name is far beyond the 255 that common Linux file systems
    // allow. Like the other refused values, it must leave both the text and the lookups as they
    // were.
    EXPECT_FALSE(fs->changeWorkingDirectoryTo(std::string(2000, 'x').c_str()));
    EXPECT_EQ(before, CFileSystem::WorkingDirectory);
    EXPECT_EQ(Open(fs, "here.txt"), "sub");
}

TEST_F(FileSystemTest, FileListIsSortedDirectoriesFirst)
{
    Put("b.txt", "bb");
    Put("A.txt", "a");
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("zeta")));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    CFileList* list = fs->createFileList();
    ASSERT_NE(list, nullptr);
    // Two files, one directory and ".."; the entry "." is not listed. "zeta" sorts after the file
    // names by letter, so its place before them shows that directories come first.
    ASSERT_EQ(list->getFileCount(), 4u);
    const char* expected[] = {"..", "zeta", "A.txt", "b.txt"};
    const bool dirs[] = {true, true, false, false};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_STREQ(list->getFileName(i), expected[i]);
        EXPECT_EQ(list->isDirectory(i), dirs[i]);
    }
    const std::string path = list->getPath();
    EXPECT_EQ(std::string(list->getFullFileName(3)), path + "/b.txt");
    EXPECT_EQ(list->getFullFileName(3), list->getFullFileName(3)); // built once
    // Index 4 equals the count, one past the last entry: the names answer null and the directory
    // test answers false.
    EXPECT_EQ(list->getFileName(4), nullptr);
    EXPECT_EQ(list->getFullFileName(4), nullptr);
    EXPECT_FALSE(list->isDirectory(4));
    list->drop();

    // The static working directory still names the temporary one, so the "/" expected below shows
    // that the list is taken from the process's current directory.
    ASSERT_EQ(chdir("/"), 0);
    list = fs->createFileList();
    ASSERT_GT(list->getFileCount(), 1u);
    EXPECT_EQ(list->getPath(), "/");
    EXPECT_EQ(std::string(list->getFullFileName(0)), "/.."); // no second '/' for a short path
    list->drop();
}

TEST_F(FileSystemTest, DescramblingMatchesKnownBytes)
{
    const struct {
        u8 key;
        // The strings are built with explicit lengths because the data may contain zero bytes, at
        // which a plain literal would end.
        std::string in;
        std::string out;
    } cases[] = {
        {5, std::string("\x10\xF0\x85", 3), std::string("\x0B\xE8\x81", 3)},
        {200, std::string("\x80\x81\x00\x00", 4), std::string("\xB8\xD1\x77\x3C", 4)},
    };
    // Fixed bytes pin the transform itself. The round trip below would also pass if the scrambler
    // and this function were changed in the same way.
    for (const auto& c : cases) {
        std::string b = c.in;
        CFileSystem::descrambleFileMap(&b[0], b.size(), c.key);
        EXPECT_EQ(b, c.out);
    }
    // The counter is an int because a u8 would wrap from 255 to 0 and the loop would not end. Key
    // 0 is left out; the name map loader refuses it.
    for (int key = 1; key < 256; ++key) {
        const std::string plain = authoring::TestBytes(300, (uint32_t)key);
        std::string b = ScrambleNameMap(plain, (u8)key);
        CFileSystem::descrambleFileMap(&b[0], b.size(), (u8)key);
        ASSERT_EQ(b, plain) << key;
    }
}

TEST_F(FileSystemTest, NameMapRoundTrip)
{
    const std::string marker = CFileSystem::ObfuscationMapMarker;
    Put("names.map", ScrambleNameMap("0001.bin:tex/a.png\n0002.bin:ui/b.swf\r\n0003.bin:tex/a.png\n0004.bin:last.txt" +
                                         marker,
                                     77));
    // Each line reads stored name, colon, visible name, and the marker closes the text. The last
    // argument is put in front of the stored name, so "0004.bin:last.txt" maps last.txt to
    // store/0004.bin.
    ASSERT_TRUE(fs->addObfuscationFileMap("names.map", 77, "store/"));
    EXPECT_EQ(CFileSystem::ObfuscationMap["tex/a.png"], "store/0003.bin"); // the later line wins
    EXPECT_EQ(CFileSystem::ObfuscationMap["ui/b.swf\r"], "store/0002.bin"); // '\r' is part of the name
    EXPECT_EQ(CFileSystem::ObfuscationMap["last.txt"], "store/0004.bin");   // no '\n' before the marker
    // Four lines give three names, since tex/a.png occurs twice.
    EXPECT_EQ(CFileSystem::ObfuscationMap.size(), 3u);

    // A mapped name opens the stored file, whose first four bytes carry the header adjustment.
    Put("store/0004.bin", std::string("\x01\x02\x03\x04" "rest", 8));
    // The stored file was written after the map was loaded, so loading does not require the
    // targets to exist.
    IReadFile* f = fs->createAndOpenFile("last.txt");
    ASSERT_NE(f, nullptr);
    // The bytes 1, 2, 3, 4 read back as four zeros and "rest" is untouched. The length 8 is needed
    // because the expected text starts with zero bytes.
    EXPECT_EQ(testkit::ReadAll(f, 4096), std::string("\0\0\0\0rest", 8));
    f->drop();
    EXPECT_TRUE(fs->existFile("last.txt"));
    // Mapped names are matched with their exact case, unlike the nested zip entries above.
    EXPECT_FALSE(fs->existFile("Last.txt"));
}

TEST_F(FileSystemTest, BadNameMapsLoadNothing)
{
    const std::string marker = CFileSystem::ObfuscationMapMarker;
    Put("good.map", ScrambleNameMap("x.bin:x.png\n" + marker, 9));
    Put("nomarker.map", ScrambleNameMap("y.bin:y.png\nc|-|3K", 9));
    Put("short.map", ScrambleNameMap("c|-|", 9));
    Put("empty.map", "");
    Put("nocolon.map", ScrambleNameMap("just text\n" + marker, 9));

    EXPECT_FALSE(fs->addObfuscationFileMap("good.map", 10, "")); // wrong key
    EXPECT_FALSE(fs->addObfuscationFileMap("good.map", 0, ""));
    EXPECT_FALSE(fs->addObfuscationFileMap("nomarker.map", 9, ""));
    EXPECT_FALSE(fs->addObfuscationFileMap("short.map", 9, ""));
    EXPECT_FALSE(fs->addObfuscationFileMap("empty.map", 9, ""));
    EXPECT_FALSE(fs->addObfuscationFileMap("missing.map", 9, ""));
    // Checked before the first successful load, so a refused map that had still added some names
    // would show here.
    EXPECT_TRUE(CFileSystem::ObfuscationMap.empty());
    // The marker is present, so the load succeeds although the line has no colon and adds no name.
    // True therefore does not promise new entries.
    EXPECT_TRUE(fs->addObfuscationFileMap("nocolon.map", 9, ""));
    EXPECT_TRUE(CFileSystem::ObfuscationMap.empty());
    // The same file that failed with keys 10 and 0 loads with 9, so those failures came from the
    // key.
    EXPECT_TRUE(fs->addObfuscationFileMap("good.map", 9, ""));
    EXPECT_EQ(CFileSystem::ObfuscationMap["x.png"], "x.bin");
}

TEST_F(FileSystemTest, CreatorsOfFilesReadersWritersAndAttributes)
{
    EXPECT_EQ(fs->createMemoryReadFile(nullptr, 4, "m", false), nullptr);
    char block[] = "abc";
    // The file reads from a local array, so it is dropped while block is still in scope.
    IReadFile* m = fs->createMemoryReadFile(block, 3, "m", false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(testkit::ReadAll(m, 4096), "abc");
    m->drop();

    IXMLWriter* w = fs->createXMLWriter("doc.xml");
    ASSERT_NE(w, nullptr);
    w->writeXMLHeader();
    w->writeElement(L"root", true, L"k", L"v");
    // The writer is released before the reader opens the same file, so the document is complete on
    // disk.
    w->drop();
    IXMLReader* r = fs->createXMLReader("doc.xml");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->readToNextElement());
    EXPECT_STREQ(r->getNodeName(), L"root");
    EXPECT_STREQ(r->getAttributeValue(L"k"), L"v");
    r->drop();
    IXMLReaderUTF8* u = fs->createXMLReaderUTF8("doc.xml");
    ASSERT_NE(u, nullptr);
    u->drop();

    EXPECT_EQ(fs->createXMLReader("missing.xml"), nullptr);
    EXPECT_EQ(fs->createXMLReaderUTF8("missing.xml"), nullptr);
    // The cast selects the overload that takes an open file; a bare nullptr would fit the file
    // name overload as well.
    EXPECT_EQ(fs->createXMLReader((IReadFile*)nullptr), nullptr);
    EXPECT_EQ(fs->createXMLWriter("no/such/dir/doc.xml"), nullptr);

    IWriteFile* out = fs->createAndWriteFile("out.bin");
    ASSERT_NE(out, nullptr);
    out->write("12", 2);
    out->drop();
    // Without the flag the first call started the file; with true the "3" is added after "12",
    // giving "123".
    out = fs->createAndWriteFile("out.bin", true);
    out->write("3", 1);
    out->drop();
    EXPECT_EQ(authoring::ReadFileBytes(dir.file("out.bin")), "123");

    IAttributes* a = fs->createEmptyAttributes();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAttributeCount(), 0u);
    a->drop();
}

TEST_F(FileSystemTest, PoolHandlesAreReleasedPerArchive)
{
    Put("p.zip", ZipBytes({{"a", "AAAA"}, {"b", "BBBB"}, {"c", "CCCC"}, {"d", "DDDD"}}));
    Put("q.zip", ZipBytes({{"e", "EEEE"}}));
    ASSERT_TRUE(fs->addZipFileArchive("p.zip", false, false, 3));
    ASSERT_TRUE(fs->addZipFileArchive("q.zip", false, false, 3));
    IReadFile* a = fs->createAndOpenFile("a");
    IReadFile* b = fs->createAndOpenFile("b");
    IReadFile* c = fs->createAndOpenFile("c");
    ASSERT_TRUE(a && b && c);
    c->drop();
    b->drop();
    // Three files were open at once and two of them were dropped. This one takes up an idle
    // handle, which leaves one idle for the release below to count.
    IReadFile* d = fs->createAndOpenFile("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fs->releaseUnusedPoolHandles("nothing.zip"), 0);
    EXPECT_EQ(fs->releaseUnusedPoolHandles("p.zip"), 1);
    // Without a name the call covers the mounted archives together. The idle handle of p.zip is
    // already gone and nothing was opened from q.zip, so the answer is 0 although a and d are
    // still open.
    EXPECT_EQ(fs->releaseUnusedPoolHandles(), 0);
    d->drop();
    a->drop();
}

}  // namespace test_FileSystemTest
}  // namespace
