/*
 * Checks how a base pack reads once patch packs and single loose files are laid over it. The tests
 * write packs into a temporary directory, open one through OpenBase, add patches in order and read
 * entries back by name with ReadPatched. A later patch must win over an earlier one, and untouched
 * names must still reach the base. An entry's offset tells where its data lives: a reference to a
 * patch and its entry, or -1 for a loose file. Loose files are read from the document directory,
 * which a test must set first.
 */
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

using authoring::PackDirectory;
using authoring::PackMethod;
using authoring::PackOptions;
using authoring::PackWriter;

namespace {

// A failed open gives "<null>", so a missing entry can't pass for an empty one. The result is cut
// to the count read() returned: a short read shows up as a mismatch, and a negative count as an
// empty string.
std::string ReadPatched(CPackResReader* r, const char* name)
{
    IReadResFile* f = r->openFile(name);
    if (!f)
        return "<null>";
    std::string out(static_cast<size_t>(f->getSize()), '\0');
    const int n = f->read(out.data(), static_cast<unsigned>(out.size()));
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    f->drop();
    return out;
}

// The caller must drop() the reader. The local file reference is released right after construction
// while the tests go on reading, so the reader has to hold its own. The null check is not fatal: a
// failed open is reported and the reader is still built over a null file.
CPackPatchReader* OpenBase(const std::string& path)
{
    IReadResFile* f = createReadFile(path.c_str());
    EXPECT_NE(f, nullptr);
    auto* r = new CPackPatchReader(f, true, true);
    if (f)
        f->drop();
    return r;
}

class PatchPack : public ::testing::Test {
protected:
    // The document directory setting outlives a test, so it is reset on both sides; otherwise one
    // test's path would reach the next.
    void SetUp() override { SetDocumentDirectory(""); }
    void TearDown() override { SetDocumentDirectory(""); }
    testkit::TempDir dir;
};


// Names match in any case: "A" replaces "a" and "c" is new, so the count goes from 2 to 3 and
// stays there when the second patch replaces "a" again. Replacements may be stored in another way
// than the entry they replace.
TEST_F(PatchPack, PatchWinsAndAddsEntries)
{
    PackWriter base;
    base.add("a", "base a").add("b", "base b", PackMethod::Deflate);
    ASSERT_TRUE(base.write(dir.file("misc.bin")));
    PackWriter p1;
    p1.add("A", "patch1 a", PackMethod::Lzma).add("c", "patch1 c");
    PackOptions compressed;
    compressed.directory = PackDirectory::Compressed;
    ASSERT_TRUE(p1.write(dir.file("p1.bin"), compressed));
    PackWriter p2;
    p2.add("a", "patch2 a", PackMethod::Deflate);
    ASSERT_TRUE(p2.write(dir.file("p2.bin")));

    CPackPatchReader* r = OpenBase(dir.file("misc.bin"));
    EXPECT_EQ(r->getFileCount(), 2);
    // A patch that can't be opened takes no patch number, so p1 becomes patch 0 and p2 patch 1.
    EXPECT_FALSE(r->addPackPatchFile(dir.file("nope.bin").c_str(), true, true));
    EXPECT_EQ(r->getPatchCount(), 0);
    ASSERT_TRUE(r->addPackPatchFile(dir.file("p1.bin").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(ReadPatched(r, "a"), "patch1 a");
    EXPECT_EQ(ReadPatched(r, "b"), "base b");
    EXPECT_EQ(ReadPatched(r, "C"), "patch1 c");
    // Replaced entries no longer open by index through the base.
    EXPECT_EQ(r->openFile(r->findFile("a")), nullptr);

    ASSERT_TRUE(r->addPackPatchFile(dir.file("p2.bin").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(ReadPatched(r, "a"), "patch2 a");
    EXPECT_EQ(ReadPatched(r, "c"), "patch1 c");
    // p2 is patch 1 and its one entry has index 0; the reference into p1 has been overwritten.
    EXPECT_EQ(r->getFileInfo(r->findFile("a"))->offset, CPackPatchReader::PatchReference(1, 0));
    r->drop();
}

// The patch holds the even numbers from 0 to 598, 300 names. 150 of them replace base entries and
// 150 are new, so the table ends at 300 + 150 = 450.
TEST_F(PatchPack, ManyReplacedAndNewEntries)
{
    PackWriter base, patch;
    for (int i = 0; i < 300; ++i)
        base.add("file" + std::to_string(i), "base" + std::to_string(i));
    for (int i = 0; i < 600; i += 2)
        patch.add("FILE" + std::to_string(i), "patch" + std::to_string(i), i % 4 ? PackMethod::Deflate : PackMethod::Stored);
    ASSERT_TRUE(base.write(dir.file("base.bin")));
    ASSERT_TRUE(patch.write(dir.file("patch.bin")));
    CPackPatchReader* r = OpenBase(dir.file("base.bin"));
    ASSERT_TRUE(r->addPackPatchFile(dir.file("patch.bin").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 450);
    for (int i = 0; i < 600; ++i) {
        const std::string name = "file" + std::to_string(i);
        // By number: 4 and 400 come from the patch, 5 from the base, and 401 is in neither.
        const std::string want = i % 2 == 0 ? "patch" + std::to_string(i) : i < 300 ? "base" + std::to_string(i) : "<null>";
        ASSERT_EQ(ReadPatched(r, name.c_str()), want) << name;
    }
    // Every name is listed once.
    std::vector<std::string> names;
    for (int i = 0; i < r->getFileCount(); ++i)
        names.push_back(r->getFileInfo(i)->name);
    // Sorting without regard to case puts "file2" and "FILE2" side by side, so comparing
    // neighbours is enough to find a duplicate.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_NE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0);
    r->drop();
}

// Spells out the bits of a patch reference by hand instead of calling PatchReference(): the top
// bit set, the patch number from bit 16, the entry index below it. With three patches the number
// checked is not zero.
TEST_F(PatchPack, ReferenceEncoding)
{
    PackWriter base;
    base.add("x", "x");
    ASSERT_TRUE(base.write(dir.file("base.bin")));
    CPackPatchReader* r = OpenBase(dir.file("base.bin"));
    for (int k = 0; k < 3; ++k) {
        PackWriter p;
        for (int i = 0; i < 8; ++i)
            p.add("p" + std::to_string(k) + "_" + std::to_string(i), std::to_string(k * 100 + i));
        ASSERT_TRUE(p.write(dir.file("p" + std::to_string(k))));
        ASSERT_TRUE(r->addPackPatchFile(dir.file("p" + std::to_string(k)).c_str(), true, true));
    }
    // Entry 5 of the third patch's own sorted table.
    IReadResFile* f = createReadFile(dir.file("p2").c_str());
    // The third patch is opened again by itself, because a reference counts entries in that pack's
    // own order, not in the merged table.
    CPackResReader own(f, true, true);
    f->drop();
    const char* name5 = own.getFileInfo(5)->name;
    const SPackResFileEntry* e = r->getFileInfo(r->findFile(name5));
    ASSERT_NE(e, nullptr);
    // For patch 2 and entry 5 this is 0x80020005.
    EXPECT_EQ(static_cast<uint32_t>(e->offset), 0x80000000u | (2u << 16) | 5u);
    EXPECT_EQ(ReadPatched(r, "p2_3"), "203");
    r->drop();
}

// Two base entries and three files that exist make 5. The missing file adds nothing, and replacing
// "other" later keeps the count at 5.
TEST_F(PatchPack, SinglePatchFiles)
{
    PackWriter base;
    base.add("data/Level.map", "base level").add("other", "other");
    ASSERT_TRUE(base.write(dir.file("map.bin")));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/Level_New.map"), "new level"));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/packed.dat"), authoring::LzmaMarked(authoring::TestBytes(5000, 3, true))));
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // string at once.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/short"), std::string("\x00\x4B\x00\x51\xFF\x56", 6)));
    SetDocumentDirectory((dir.path() + "/docs/").c_str());

    CPackPatchReader* r = OpenBase(dir.file("map.bin"));
    // Found under any case of the name; the file at DocumentDirectory + name is read.
    EXPECT_TRUE(r->addSinglePatchFile("Level_New.map", dir.file("docs/Level_New.map").c_str(), true, true));
    EXPECT_TRUE(r->addSinglePatchFile("packed.dat", dir.file("docs/packed.dat").c_str(), true, true));
    EXPECT_TRUE(r->addSinglePatchFile("short", dir.file("docs/short").c_str(), true, true));
    // A missing file still returns true, so the result doesn't tell whether an entry was added;
    // findFile() does.
    EXPECT_TRUE(r->addSinglePatchFile("ghost", dir.file("docs/missing").c_str(), true, true));
    EXPECT_EQ(r->findFile("ghost"), -1);
    EXPECT_EQ(r->getFileCount(), 5);
    // The file is read under the registered name.
    EXPECT_EQ(ReadPatched(r, "LEVEL_NEW.MAP"), "new level");
    // -1 marks a loose file. Its top bit is set too, so code that tests for a patch reference must
    // rule out -1 first.
    EXPECT_EQ(r->getFileInfo(r->findFile("level_new.map"))->offset, -1);
    EXPECT_EQ(ReadPatched(r, "packed.dat"), authoring::TestBytes(5000, 3, true));
    EXPECT_EQ(ReadPatched(r, "short"), std::string("\x00\x4B\x00\x51\xFF\x56", 6));

    // Replacing an existing entry with a single file.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/other"), "patched other"));
    EXPECT_TRUE(r->addSinglePatchFile("Other", dir.file("docs/other").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 5);
    EXPECT_EQ(ReadPatched(r, "other"), "patched other");

    // A file that vanished after registration opens as null.
    std::remove(dir.file("docs/other").c_str());
    EXPECT_EQ(r->openFile("other"), nullptr);
    r->drop();
}

// A base that is no pack, or is null, acts as an empty table that patches can still fill.
TEST_F(PatchPack, EmptyBaseTakesEveryPatchEntry)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("empty.bin"), "not a pack at all, just text that is long enough"));
    PackWriter p;
    p.add("one", "1").add("two", "2", PackMethod::Deflate).add("three", "3", PackMethod::Lzma);
    ASSERT_TRUE(p.write(dir.file("p.bin")));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("junk.bin"), "junk"));
    testing::internal::CaptureStdout();
    CPackPatchReader* r = OpenBase(dir.file("empty.bin"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r->getFileCount(), 0);
    EXPECT_TRUE(r->addPackPatchFile(dir.file("junk.bin").c_str(), true, true)); // opens, changes nothing
    ASSERT_TRUE(r->addPackPatchFile(dir.file("p.bin").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(ReadPatched(r, "one"), "1");
    EXPECT_EQ(ReadPatched(r, "two"), "2");
    EXPECT_EQ(ReadPatched(r, "three"), "3");
    r->drop();

    // This reader lives on the stack, so it is not dropped like those from OpenBase.
    CPackPatchReader nullBase(nullptr, true, true);
    ASSERT_TRUE(nullBase.addPackPatchFile(dir.file("p.bin").c_str(), true, true));
    EXPECT_EQ(ReadPatched(&nullBase, "two"), "2");
}

} // namespace

// Seven base names and new.txt make 8, since "./C.txt" replaces c.txt instead of adding a name.
TEST_F(PatchPack, SinglePatchNamedWithALeadingDotSlash)
{
    // Lookups drop one leading "./"; a single patch registered that way is keyed the same way, so
    // it is found, replaces the entry it names and leaves the table searchable.
    PackWriter base;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
        base.add(name, std::string("base ") + name);
    ASSERT_TRUE(base.write(dir.file("base.bin")));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/c.txt"), "patched c"));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("docs/new.txt"), "new"));
    SetDocumentDirectory((dir.path() + "/docs/").c_str());

    CPackPatchReader* r = OpenBase(dir.file("base.bin"));
    EXPECT_TRUE(r->addSinglePatchFile("./C.txt", dir.file("docs/c.txt").c_str(), true, true));
    EXPECT_TRUE(r->addSinglePatchFile("./new.txt", dir.file("docs/new.txt").c_str(), true, true));
    EXPECT_EQ(r->getFileCount(), 8);
    for (const char* name : {"c.txt", "./c.txt", "C.TXT"})
        EXPECT_EQ(ReadPatched(r, name), "patched c") << name;
    EXPECT_EQ(ReadPatched(r, "new.txt"), "new");
    EXPECT_EQ(ReadPatched(r, "./new.txt"), "new");
    // An entry keyed with its "./" would sit out of order, and a search that relies on the order
    // could then miss these unchanged names.
    for (const char* name : {"a.txt", "b.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
        EXPECT_EQ(ReadPatched(r, name), std::string("base ") + name) << name;
    r->drop();
}
