/*
 * Writes small packs into a temporary directory with PackWriter and reads them back through the
 * engine's pack reader, mostly side by side with the base reader. The first test demands that both
 * list and unpack the same entries; the next two pin down where they differ, on a broken
 * compressed directory and on a method that the directory and local header disagree about. The
 * rest cover patch packs laid over a base pack, two open files read at once, and damaged entries.
 * Readers and files are reference counted, so each test ends by dropping what it still holds.
 */
#include "Game/engine_ext/CPackReader.h"
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "support/FileContent.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

using testkit::ContentOf;
using authoring::PackDirectory;
using authoring::PackEntry;
using authoring::PackMethod;
using authoring::PackOptions;
using authoring::PackWriter;
using testkit::ReadAll;

namespace {

std::string EngOpen(eng::io::CPackReader* r, const char* name) { return ContentOf(r->openFile(name)); }

// Opens by index and returns the whole content. A failed open gives "<null>", which stays distinct
// from the empty string that a zero-length entry yields.
std::string BaseOpen(CPackResReader* r, int index)
{
    IReadResFile* f = r->openFile(index);
    if (!f)
        return "<null>";
    std::string s(static_cast<size_t>(f->getSize()), '\0');
    // A negative result from read is raised to 0 before the cast, as it would otherwise become a
    // huge size. A short read trims the string, so it shows up as a mismatch instead of as
    // trailing zero bytes.
    s.resize(static_cast<size_t>(std::max(0, f->read(s.data(), static_cast<unsigned>(s.size())))));
    f->drop();
    return s;
}

// Drops its own reference to the file once the reader is built, so the reader must hold one of its
// own. The caller has just the reader to drop.
CPackResReader* BaseReader(const std::string& path)
{
    IReadResFile* f = createReadFile(path.c_str());
    auto* r = new CPackResReader(f, true, true);
    if (f)
        f->drop();
    return r;
}

// Makes the same six entries on each call: the seeds run from 1 to 6 in table order, and the two
// flags change how an entry is packed, not its name or bytes. The sizes include 0 and a few bytes
// as well as tens of thousands.
std::vector<PackEntry> Corpus(bool reef, bool descriptor)
{
    std::vector<PackEntry> v;
    const struct {
        const char* name;
        size_t size;
        PackMethod method;
        bool text;
    } items[] = {{"init/Logo.png", 3000, PackMethod::Stored, false},
                 {"res/scene.bdae", 40000, PackMethod::Deflate, true},
                 {"tex/atlas.pvr", 20000, PackMethod::Lzma, true},
                 {"empty.txt", 0, PackMethod::Stored, false},
                 {"ab", 5, PackMethod::Stored, false},
                 {"`o", 6, PackMethod::Deflate, true}};
    uint32_t seed = 1;
    for (const auto& it : items) {
        PackEntry e;
        e.name = it.name;
        e.data = authoring::TestBytes(it.size, seed++, it.text);
        e.method = it.method;
        e.reef = reef;
        e.descriptor = descriptor;
        v.push_back(e);
    }
    return v;
}

} // namespace

TEST(EnginePackReader, AgreesWithTheBaseReader)
{
    testkit::TempDir dir;
    struct Variant {
        const char* label;
        PackDirectory directory;
        bool reef, descriptor, headers;
    } variants[] = {{"plain", PackDirectory::Plain, false, false, false},
                    {"reef", PackDirectory::Plain, true, false, false},
                    {"descriptor", PackDirectory::Plain, true, true, false},
                    {"compressed", PackDirectory::Compressed, false, false, false},
                    {"compressed_headers", PackDirectory::Compressed, true, false, true},
                    // A broken directory record: both readers walk the local headers.
                    {"scan", PackDirectory::Plain, false, true, false}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.label);
        PackWriter w;
        for (const PackEntry& e : Corpus(v.reef, v.descriptor))
            w.add(e);
        PackOptions o;
        o.directory = v.directory;
        o.localHeadersInCompressed = v.headers;
        const std::string path = dir.file(std::string(v.label) + ".bin");
        std::string bytes = w.build(o);
        // The offset is asked for after build, which is what lays the pack out. One changed byte
        // at the start of the directory is enough to make it unusable.
        if (std::string(v.label) == "scan")
            bytes[w.directoryOffset()] = 'X';
        ASSERT_TRUE(authoring::WriteFileBytes(path, bytes));
        // Swallows what the readers print while opening the packs; the captured text is discarded.
        testing::internal::CaptureStdout();
        CPackResReader* base = BaseReader(path);
        auto* eng = new eng::io::CPackReader(path.c_str(), true, true);
        testing::internal::GetCapturedStdout();
        // Fatal on purpose of the loop below, which uses one index for both readers and so needs
        // equal counts.
        ASSERT_EQ(eng->getFileCount(), base->getFileCount());
        ASSERT_EQ(eng->getFileCount(), 6);
        for (int i = 0; i < eng->getFileCount(); ++i) {
            const SPackResFileEntry* a = base->getFileInfo(i);
            const eng::io::SPackFileEntry* b = eng->getFileInfo(i);
            EXPECT_STREQ(a->name, b->name);
            EXPECT_EQ(a->hash, b->hash);
            EXPECT_EQ(a->offset, b->offset);
            EXPECT_EQ(a->headerSize, b->headerSize);
            EXPECT_EQ(a->method, b->method);
            EXPECT_EQ(a->uncompressedSize, b->uncompressedSize);
            EXPECT_EQ(a->compressedSize, b->compressedSize);
            // The engine side opens by name and the base side by index, so this also checks that
            // the name lookup lands on the same entry.
            EXPECT_EQ(EngOpen(eng, b->name), BaseOpen(base, i)) << b->name;
        }
        // Two readers could agree and both be wrong, so the contents are also compared with the
        // source bytes. Corpus can be called with other flags here because they leave the data
        // alone.
        for (const PackEntry& e : Corpus(false, false))
            EXPECT_EQ(EngOpen(eng, e.name.c_str()), e.data) << e.name;
        eng->drop();
        base->drop();
    }
}

// Takes a valid pack apart, damages the directory inside its compressed block and puts it together
// again. The compression itself stays intact, so the readers unpack the block and fail only on
// what is in it.
TEST(EnginePackReader, UnusableCompressedDirectoryLeavesItEmpty)
{
    PackWriter w;
    w.add("a", "AAAA").add("b", authoring::TestBytes(500, 2, true), PackMethod::Deflate);
    PackOptions o;
    o.directory = PackDirectory::Compressed;
    o.localHeadersInCompressed = true;
    std::string bytes = w.build(o);
    // Re-pack the directory block with a broken inner end record.
    auto u32 = [&](size_t at) {
        // Reads a little-endian number. Going through unsigned char matters where char is signed:
        // a byte 0x80 would otherwise widen to 0xFFFFFF80 and spoil the higher bits.
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    // The pack ends in two 4-byte sizes, unpacked then packed, with the compressed block directly
    // before them. That is why the block starts at the pack's size minus 8 minus zsize.
    const uint32_t usize = u32(bytes.size() - 8), zsize = u32(bytes.size() - 4);
    std::string block(usize, '\0');
    // For uncompress this is both input and output: it must hold the buffer's capacity before the
    // call.
    uLongf got = usize;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(block.data()), &got,
                         reinterpret_cast<const Bytef*>(bytes.data() + bytes.size() - 8 - zsize), zsize),
              Z_OK);
    // The end record is the last 22 bytes of the block, so this overwrites its first byte.
    block[usize - 22] = 'X';
    const std::string z = authoring::DeflateZlib(block);
    // The damaged block may compress to another length, so the old block and both sizes are cut
    // off and written anew. The unpacked size still holds, since a byte was replaced and none
    // added. Sizes go out lowest byte first: 0x0102 becomes 02 01 00 00.
    std::string rebuilt = bytes.substr(0, bytes.size() - 8 - zsize) + z;
    for (uint32_t v : {usize, static_cast<uint32_t>(z.size())})
        for (int i = 0; i < 4; ++i)
            rebuilt.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));

    testkit::TempDir dir;
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("p.bin"), rebuilt));
    testing::internal::CaptureStdout();
    auto* eng = new eng::io::CPackReader(dir.file("p.bin").c_str(), true, true);
    CPackResReader* base = BaseReader(dir.file("p.bin"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(eng->getFileCount(), 0);
    EXPECT_EQ(eng->openFile("a"), nullptr);
    // The base reader falls back to the local headers.
    EXPECT_EQ(base->getFileCount(), 2);
    EXPECT_EQ(BaseOpen(base, base->findFile("a")), "AAAA");
    eng->drop();
    base->drop();
}

// With no descriptor on the entry, the engine reader keeps the directory's method, 8, while the
// base reader reports the local header's, 0. Only the base reader can therefore return the stored
// bytes.
TEST(EnginePackReader, DirectoryMethodStandsWithoutDescriptor)
{
    PackWriter w;
    PackEntry e;
    e.name = "x";
    e.data = "stored bytes, not a deflate stream";
    e.dirMethod = 8; // the local header says stored
    w.add(e);
    testkit::TempDir dir;
    ASSERT_TRUE(w.write(dir.file("p.bin")));
    auto* eng = new eng::io::CPackReader(dir.file("p.bin").c_str(), true, true);
    CPackResReader* base = BaseReader(dir.file("p.bin"));
    EXPECT_EQ(eng->getFileInfo(0)->method, 8);
    EXPECT_EQ(base->getFileInfo(0)->method, 0);
    EXPECT_EQ(BaseOpen(base, 0), e.data);
    testing::internal::CaptureStdout();
    EXPECT_EQ(eng->openFile("x"), nullptr); // not a deflate stream: refused, not garbage
    testing::internal::GetCapturedStdout();
    eng->drop();
    base->drop();
}

// Later packs win over earlier ones, and names match regardless of case or a leading "./".
TEST(EnginePackReader, PatchesOverrideAndAdd)
{
    testkit::TempDir dir;
    PackWriter base, p1, p2;
    base.add("tex/a.pvr", "base a").add("tex/b.pvr", "base b", PackMethod::Deflate);
    p1.add("TEX/A.pvr", "atitc a", PackMethod::Lzma).add("tex/c.pvr", "atitc c");
    p2.add("tex/c.pvr", "newer c", PackMethod::Deflate);
    ASSERT_TRUE(base.write(dir.file("tex.bin")));
    PackOptions compressed;
    compressed.directory = PackDirectory::Compressed;
    ASSERT_TRUE(p1.write(dir.file("tex_atitc.bin"), compressed));
    ASSERT_TRUE(p2.write(dir.file("p2.bin")));
    auto* r = new eng::io::EngPackPatch(dir.file("tex.bin").c_str(), true, true);
    // A patch that can't be opened is reported by false and leaves the reader usable for the
    // patches after it.
    EXPECT_FALSE(r->addPackPatchFile(dir.file("missing.bin").c_str(), true, true));
    ASSERT_TRUE(r->addPackPatchFile(dir.file("tex_atitc.bin").c_str(), true, true));
    ASSERT_TRUE(r->addPackPatchFile(dir.file("p2.bin").c_str(), true, true));
    // The base pack gives two entries and the patches add only tex/c.pvr. The replacements for
    // tex/a.pvr and tex/c.pvr take over existing entries instead of adding to the count.
    EXPECT_EQ(r->getFileCount(), 3);
    EXPECT_EQ(EngOpen(r, "tex/a.pvr"), "atitc a");
    EXPECT_EQ(EngOpen(r, "tex/b.pvr"), "base b");
    EXPECT_EQ(EngOpen(r, "./tex/C.PVR"), "newer c");
    // A patched entry's offset says where to find it: the top bit, the patch number from bit 16
    // and the entry's index in that patch. The missing file took no number, so p2.bin is patch 1
    // and its first entry gives 0x80010000.
    EXPECT_EQ(static_cast<uint32_t>(r->getFileInfo(r->findFile("tex/c.pvr"))->offset), 0x80000000u | (1u << 16) | 0u);
    EXPECT_EQ(r->findFile("tex/d.pvr"), -1);
    r->drop();

    // Without a base pack the reader starts empty, yet still takes patches and serves their
    // entries.
    auto* missing = new eng::io::EngPackPatch(dir.file("nothing.bin").c_str(), true, true);
    EXPECT_EQ(missing->getFileCount(), 0);
    ASSERT_TRUE(missing->addPackPatchFile(dir.file("p2.bin").c_str(), true, true));
    EXPECT_EQ(EngOpen(missing, "tex/c.pvr"), "newer c");
    missing->drop();
}

TEST(EnginePackReader, StoredWindowsFromTwoThreads)
{
    testkit::TempDir dir;
    // Two entries of 2 MiB with different seeds, so bytes that end up in the wrong file are
    // noticed.
    const std::string a = authoring::TestBytes(2 << 20, 5), b = authoring::TestBytes(2 << 20, 6);
    PackWriter w;
    w.add("a", a).add("b", b);
    ASSERT_TRUE(w.write(dir.file("res.bin")));
    auto* r = new eng::io::CPackReader(dir.file("res.bin").c_str(), true, true);
    eng::io::IReadFile* fa = r->openFile("a");
    eng::io::IReadFile* fb = r->openFile("b");
    // The open files must outlive the caller's reference to the reader, as everything below reads
    // through them.
    r->drop();
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    char x[9], y[9];
    ASSERT_EQ(fa->read(x, 9), 9);
    ASSERT_EQ(fb->read(y, 9), 9);
    // The read of the other file in between must not move this one, so bytes 9 to 17 are expected
    // here.
    ASSERT_EQ(fa->read(x, 9), 9);
    EXPECT_EQ(std::string(x, 9), a.substr(9, 9));
    EXPECT_EQ(std::string(y, 9), b.substr(0, 9));
    // The reads above left the files at 18 and 9; both go back to the start so that the full
    // contents can be compared.
    fa->seek(0, false);
    fb->seek(0, false);
    const auto [ra, rb] = testkit::ReadAllAtOnce(fa, 5000, fb, 7001);
    // Compared as a plain condition, so a failure doesn't print megabytes of data.
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(rb == b);
    fa->drop();
    fb->drop();
}

TEST(EnginePackReader, CorruptEntriesGiveNull)
{
    const std::string text = authoring::TestBytes(10000, 8, true);
    PackWriter w;
    PackEntry bad;
    bad.name = "bad";
    bad.data = text;
    bad.method = PackMethod::Deflate;
    bad.raw = authoring::DeflateRaw(text);
    // XOR with a nonzero value is certain to change the byte, and a third of the way in it hits
    // the compressed stream well before its end.
    bad.raw[bad.raw.size() / 3] ^= 0x33;
    w.add(bad);
    PackEntry lz;
    lz.name = "lz";
    // The lengths are given because the bytes contain zeros: read as C strings, the first piece
    // would stop after one byte and the second would be empty.
    lz.raw = std::string("\x5D\0\0\x01", 4) + std::string("\x00\x4B\x00\x51\xFF\x56", 6);
    w.add(lz);
    testkit::TempDir dir;
    ASSERT_TRUE(w.write(dir.file("p.bin")));
    auto* r = new eng::io::CPackReader(dir.file("p.bin").c_str(), true, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(r->openFile("bad"), nullptr);
    EXPECT_EQ(r->openFile("lz"), nullptr);
    // Here the captured output is kept, since the message must name the entry that failed.
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("LZMA Decode error: lz"), std::string::npos) << log;
    r->drop();
}
