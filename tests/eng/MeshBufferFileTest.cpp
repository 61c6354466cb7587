/*
 * Checks the binary mesh record and the texture reference text against expectations built by hand.
 * Bytes assembles the expected image field by field in either byte order, the writer fills a
 * CMemoryWriteFile, and written() copies the result out for comparison. The same bytes then go
 * through memFile() into the readers, which take their storage from Blocks, so the exact layout
 * and the round trip are checked together. Damaged copies of a valid record have to be refused.
 */
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/MeshBufferFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_MeshBufferFileTest {

using namespace eng;
using namespace eng::io;

namespace {

// Expected record bytes, field by field, in the given order.
struct Bytes {
    bool big;
    std::string s;
    // Takes the n bytes as they lie in memory and reverses them for big-endian, so the expectation
    // holds on a little-endian host: 0x0102 lies there as 02 01 and comes out as 01 02 when big is
    // set.
    Bytes& raw(const void* p, size_t n)
    {
        const char* c = (const char*)p;
        if (big)
            for (size_t i = n; i > 0; --i)
                s.push_back(c[i - 1]);
        else
            s.append(c, n);
        return *this;
    }
    Bytes& u8v(uint8_t v) { s.push_back((char)v); return *this; }
    Bytes& u16v(uint16_t v) { return raw(&v, 2); }
    Bytes& u32v(uint32_t v) { return raw(&v, 4); }
    Bytes& f32v(float v) { return raw(&v, 4); }
    // Gaps are spelled out because the comparisons cover padding bytes as well as values.
    Bytes& zeros(size_t n) { s.append(n, '\0'); return *this; }
};

// The explicit length keeps embedded zero bytes, and the copy stays usable after the writer is
// dropped.
std::string written(CMemoryWriteFile* w) { return std::string((const char*)w->getBuffer(), w->getBufferSize()); }

IReadFile* memFile(const std::string& bytes)
{
    // An empty record, as in the first round of the truncation loop, still gets a real one-byte
    // block.
    char* block = new char[bytes.size() ? bytes.size() : 1];
    std::memcpy(block, bytes.data(), bytes.size());
    return createMemoryReadFile(block, (long)bytes.size(), "record", true);
}

// Owns every block handed out by the readers.
struct Blocks {
    // Growing the vector moves the pointers but not the blocks, so addresses already handed to a
    // reader stay valid.
    std::vector<std::unique_ptr<u8[]>> owned;
    // The returned function holds a pointer to this object, so the Blocks must outlive both the
    // read call and the use of the data it filled.
    SRecordDataAllocator alloc()
    {
        return [this](u32 size) {
            owned.emplace_back(new u8[size ? size : 1]);
            // A non-zero fill makes bytes that a reader leaves untouched show up, for instance in
            // the check for a zero gap byte.
            std::memset(owned.back().get(), 0xCD, size);
            return owned.back().get();
        };
    }
};

struct Vertex1 {
    float pos[3];
    uint16_t uv[2];
};

// One pair takes 24 bytes in the record: three scale floats followed by three offset floats.
SScaleOffset pair(float s, float o)
{
    SScaleOffset p;
    p.Scale.set(s, s, s);
    p.Offset.set(o, o, o);
    return p;
}

} // namespace

// A float position and a 16-bit coordinate: offsets 0 and 12, stride 16.
TEST(MeshBufferFileTest, FloatPositionAndShortCoordinatesByteExact)
{
    Vertex1 verts[2] = {{{1.f, 2.f, 3.f}, {0x0102, 0x0304}}, {{-1.f, 0.5f, 8.f}, {0xFFFE, 7}}};
    SVertexBlockSource src;
    src.VertexCount = 2;
    // Each entry gives the data pointer, attribute, value type, component count and source stride.
    // Both streams step through the same interleaved array, so the source stride is the size of
    // the whole struct.
    src.Streams = {{(const u8*)&verts[0].pos, 0, 6, 3, sizeof(Vertex1)},
                   {(const u8*)&verts[0].uv, 3, 3, 2, sizeof(Vertex1)}};
    src.Pairs = {pair(1, 0), pair(2, 0.5f)};
    // Index values are carried through without being compared to the vertex count: 2 and 3 lie
    // beyond the two vertices here, and the round trip is still expected to succeed.
    const uint16_t idx[3] = {1, 2, 3};
    SPrimitiveBlock prim;
    prim.PrimitiveType = 4;
    prim.IndexType = 1;
    prim.IndexCount = 3;
    prim.FirstVertex = 0;
    // The end is exclusive, so vertices 0 and 1 give 0 and 2.
    prim.VertexEnd = 2;
    prim.Indices = (const u8*)idx;

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Bytes e{big, {}};
        e.u8v(9).u32v(2);
        // A header is 12 bytes: a 32-bit offset, then attribute, value type, component count and
        // stride as 16-bit values. The stride is that of the packed record and is repeated in both
        // headers.
        e.u32v(0).u16v(0).u16v(6).u16v(3).u16v(16);
        e.u32v(12).u16v(3).u16v(3).u16v(2).u16v(16);
        // The pairs only travel beside the data. The coordinates below are expected unchanged
        // although their pair says scale 2 and offset 0.5.
        for (float f : {1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 2.f, 2.f, 2.f, 0.5f, 0.5f, 0.5f})
            e.f32v(f);
        e.u32v(2);
        for (const Vertex1& v : verts) {
            e.f32v(v.pos[0]).f32v(v.pos[1]).f32v(v.pos[2]).u16v(v.uv[0]).u16v(v.uv[1]);
        }
        const size_t primStart = e.s.size();
        // Six words come before the indices: primitive type, index type, index count, a third of
        // that count (3 gives 1), first vertex and vertex end.
        e.u32v(4).u32v(1).u32v(3).u32v(1).u32v(0).u32v(2);
        e.u16v(1).u16v(2).u16v(3);

        CMemoryWriteFile* w = new CMemoryWriteFile();
        unsigned long vOff = 0, iOff = 0;
        ASSERT_TRUE(writeMeshBufferRecord(w, 9, src, prim, big, &vOff, &iOff));
        // Setting byte, header count, two headers of 12, two pairs of 24 and the vertex count put
        // the first vertex at byte 81 of the record.
        EXPECT_EQ(vOff, 1u + 4 + 24 + 24 + 24 * 1 + 4);
        // This offset counts from the start of the primitive block, not of the record, which is
        // why primStart is added when the indices are cut out below.
        EXPECT_EQ(iOff, 24u);
        std::string got = written(w);
        w->drop();
        EXPECT_EQ(got, e.s);
        EXPECT_EQ(got.substr(primStart + 24), big ? std::string("\0\1\0\2\0\3", 6) : std::string("\1\0\2\0\3\0", 6));

        // and back, with the matching order
        IReadFile* f = memFile(got + "tail");
        Blocks blocks;
        u8 setting = 0;
        SVertexBlock vb;
        SPrimitiveBlock pb;
        ASSERT_TRUE(readMeshBufferRecord(f, big, blocks.alloc(), blocks.alloc(), setting, vb, pb));
        EXPECT_EQ(f->getPos(), (long)got.size()); // positioned after the record
        f->drop();
        EXPECT_EQ(setting, 9);
        ASSERT_EQ(vb.Headers.size(), 2u);
        EXPECT_EQ(vb.Headers[1].Offset, 12u);
        EXPECT_EQ(vb.Stride, 16u);
        EXPECT_EQ(vb.VertexCount, 2u);
        ASSERT_EQ(vb.Pairs.size(), 2u);
        EXPECT_EQ(vb.Pairs[1].Offset.Y, 0.5f);
        for (int v = 0; v < 2; ++v) {
            // The file is already dropped here; the vertices are read from storage that Blocks
            // owns.
            EXPECT_EQ(std::memcmp(vb.Data + v * 16, verts[v].pos, 12), 0);
            EXPECT_EQ(std::memcmp(vb.Data + v * 16 + 12, verts[v].uv, 4), 0);
        }
        EXPECT_EQ(pb.IndexCount, 3u);
        EXPECT_EQ(std::memcmp(pb.Indices, idx, 6), 0);
        EXPECT_EQ(pb.PrimitiveType, 4u);
    }
}

// A 16-bit position, a float and a byte: offsets 0, 8, 12, stride 14, zero gaps.
TEST(MeshBufferFileTest, MixedSizesLeaveZeroGaps)
{
    int16_t pos[2][3] = {{1, -2, 3}, {4, 5, -6}};
    float w[2] = {0.25f, 9.f};
    uint8_t b[2] = {0xAB, 0xCD};
    SVertexBlockSource src;
    src.VertexCount = 2;
    // These streams come from three separate arrays, so each source stride is just its element
    // size (6, 4 and 1), unrelated to the record stride of 14.
    src.Streams = {{(const u8*)pos, 0, 2, 3, 6}, {(const u8*)w, 1, 6, 1, 4}, {b, 20, 0, 1, 1}};
    src.Pairs = {pair(0.01f, 1), pair(1, 0)};

    std::vector<u32> offsets;
    u32 stride = 0;
    ASSERT_TRUE(computeVertexRecordLayout(src.Streams, offsets, stride));
    // The position ends at 6, but the float needs a multiple of 4 and moves to 8. The byte follows
    // at 12 and ends at 13, and the stride is rounded up to 14, not 16.
    EXPECT_EQ(offsets, (std::vector<u32>{0, 8, 12}));
    EXPECT_EQ(stride, 14u);

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        CMemoryWriteFile* out = new CMemoryWriteFile();
        unsigned long off = 0;
        ASSERT_TRUE(writeVertexBlock(out, src, big, &off));
        std::string got = written(out);
        out->drop();
        // Without a setting byte in front, the count, three headers, two pairs and the vertex
        // count end at 92. Two vertices of 14 bytes make 120 in all.
        EXPECT_EQ(off, 4u + 36 + 24 + 24 + 4);
        ASSERT_EQ(got.size(), off + 2 * 14);
        for (int v = 0; v < 2; ++v) {
            Bytes rec{big, {}};
            // Two zeros fill bytes 6 and 7, and one more fills byte 13 after the single-byte
            // stream.
            rec.u16v((uint16_t)pos[v][0]).u16v((uint16_t)pos[v][1]).u16v((uint16_t)pos[v][2]).zeros(2);
            rec.f32v(w[v]).u8v(b[v]).zeros(1);
            EXPECT_EQ(got.substr(off + v * 14, 14), rec.s) << v;
        }

        IReadFile* f = memFile(got);
        Blocks blocks;
        SVertexBlock vb;
        ASSERT_TRUE(readVertexBlock(f, big, blocks.alloc(), vb));
        f->drop();
        EXPECT_EQ(vb.Pairs.size(), 2u); // attribute 20 is not quantisable
        EXPECT_EQ(std::memcmp(vb.Data, pos[0], 6), 0);
        EXPECT_EQ(std::memcmp(vb.Data + 8, &w[0], 4), 0);
        EXPECT_EQ(vb.Data[12], 0xAB);
        EXPECT_EQ(vb.Data[14 + 12], 0xCD);
        EXPECT_EQ(vb.Data[13], 0);
    }
}

TEST(MeshBufferFileTest, PrimitiveBlocks)
{
    // without an index buffer the count comes from the vertex range
    Bytes e{false, {}};
    // The stored count of 7 contradicts the range 10 to 40 on purpose: the reader has to return 40
    // - 10 = 30 and ignore the 7.
    e.u32v(6).u32v(255).u32v(7).u32v(2).u32v(10).u32v(40);
    IReadFile* f = memFile(e.s);
    Blocks blocks;
    SPrimitiveBlock pb;
    ASSERT_TRUE(readPrimitiveBlock(f, false, blocks.alloc(), pb));
    f->drop();
    EXPECT_EQ(pb.IndexCount, 30u);
    EXPECT_EQ(pb.Indices, nullptr);
    // Index type 255 means no indices, so the allocator must not even be called.
    EXPECT_TRUE(blocks.owned.empty());

    SPrimitiveBlock none;
    none.IndexType = 255;
    none.PrimitiveType = 6;
    none.IndexCount = 30;
    none.FirstVertex = 10;
    none.VertexEnd = 40;
    CMemoryWriteFile* w = new CMemoryWriteFile();
    ASSERT_TRUE(writePrimitiveBlock(w, none, true));
    Bytes be{true, {}};
    be.u32v(6).u32v(255).u32v(30).u32v(10).u32v(10).u32v(40);
    EXPECT_EQ(written(w), be.s);
    w->drop();

    // 32-bit and 8-bit indices both ways
    const uint32_t i32[2] = {0x01020304, 5};
    const uint8_t i8[3] = {7, 8, 9};
    for (bool big : {false, true}) {
        // Type 0 stores one byte per index and type 2 stores four; type 1, with two, is covered by
        // the first test.
        for (int type : {0, 2}) {
            SPrimitiveBlock p;
            p.IndexType = (u32)type;
            p.IndexCount = type == 0 ? 3 : 2;
            p.Indices = type == 0 ? i8 : (const u8*)i32;
            CMemoryWriteFile* out = new CMemoryWriteFile();
            ASSERT_TRUE(writePrimitiveBlock(out, p, big));
            std::string bytes = written(out);
            out->drop();
            if (type == 2) {
                // The indices start after the six header words, at byte 24. Only the 32-bit case
                // can show a wrong byte order, since single bytes look the same both ways.
                EXPECT_EQ(bytes.substr(24, 4), big ? std::string("\1\2\3\4", 4) : std::string("\4\3\2\1", 4));
            }
            IReadFile* in = memFile(bytes);
            SPrimitiveBlock back;
            ASSERT_TRUE(readPrimitiveBlock(in, big, blocks.alloc(), back));
            in->drop();
            EXPECT_EQ(std::memcmp(back.Indices, p.Indices, p.IndexCount * (type == 0 ? 1 : 4)), 0);
        }
    }
    SPrimitiveBlock bad;
    bad.IndexType = 3;
    w = new CMemoryWriteFile();
    EXPECT_FALSE(writePrimitiveBlock(w, bad, false));
    w->drop();
}

TEST(MeshBufferFileTest, BadRecordsFailCleanly)
{
    float pos[3] = {1, 2, 3};
    SVertexBlockSource src;
    src.VertexCount = 1;
    src.Streams = {{(const u8*)pos, 0, 6, 3, 12}};
    src.Pairs = {pair(1, 0)};
    SPrimitiveBlock prim;
    const uint16_t idx[3] = {0, 0, 0};
    prim.IndexType = 1;
    prim.IndexCount = 3;
    prim.Indices = (const u8*)idx;
    CMemoryWriteFile* w = new CMemoryWriteFile();
    // One stream, one pair, one vertex and three 16-bit indices give a record of 87 bytes. The
    // positions patched further down are counted from this layout.
    ASSERT_TRUE(writeMeshBufferRecord(w, 0, src, prim, true, nullptr, nullptr));
    std::string good = written(w);
    w->drop();

    // a big-endian record read as little-endian: the swapped header count is refused
    {
        IReadFile* f = memFile(good);
        Blocks blocks;
        u8 s;
        SVertexBlock vb;
        SPrimitiveBlock pb;
        // The header count 1, stored as 00 00 00 01, reads as 0x01000000 in the wrong order.
        EXPECT_FALSE(readMeshBufferRecord(f, false, blocks.alloc(), blocks.alloc(), s, vb, pb));
        f->drop();
    }
    // every truncation fails without reading outside the data
    for (size_t n = 0; n < good.size(); ++n) {
        IReadFile* f = memFile(good.substr(0, n));
        Blocks blocks;
        u8 s;
        SVertexBlock vb;
        SPrimitiveBlock pb;
        EXPECT_FALSE(readMeshBufferRecord(f, true, blocks.alloc(), blocks.alloc(), s, vb, pb)) << n;
        f->drop();
    }
    // counts and sizes that lie
    struct Case {
        const char* label;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"header count", 1, std::string("\0\0\0\x21", 4)},
        {"vertex count", 1 + 4 + 12 + 24, std::string("\x7F\xFF\xFF\xFF", 4)},
        {"value type", 1 + 4 + 6, std::string("\0\x07", 2)},
        {"component count", 1 + 4 + 8, std::string("\0\0", 2)},
        {"stream offset", 1 + 4, std::string("\0\0\0\x09", 4)},
        {"first attribute", 1 + 4 + 4, std::string("\0\x01", 2)},
        {"index type", 1 + 4 + 12 + 24 + 4 + 12 + 4, std::string("\0\0\0\x05", 4)},
        {"index count", 1 + 4 + 12 + 24 + 4 + 12 + 8, std::string("\x10\0\0\0", 4)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bad = good;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        IReadFile* f = memFile(bad);
        Blocks blocks;
        u8 s;
        SVertexBlock vb;
        SPrimitiveBlock pb;
        EXPECT_FALSE(readMeshBufferRecord(f, true, blocks.alloc(), blocks.alloc(), s, vb, pb));
        f->drop();
    }
    // sets the record cannot hold are refused by the writer
    SVertexBlockSource noStreams;
    // A pair without any stream to belong to.
    noStreams.Pairs = {pair(1, 0)};
    w = new CMemoryWriteFile();
    EXPECT_FALSE(writeVertexBlock(w, noStreams, false, nullptr));
    SVertexBlockSource noPosition = src;
    // The stream list has to begin with attribute 0; the reader refuses a different first
    // attribute in the same way.
    noPosition.Streams[0].Attribute = 2;
    EXPECT_FALSE(writeVertexBlock(w, noPosition, false, nullptr));
    SVertexBlockSource wrongPairs = src;
    // Two pairs for one quantisable stream: the numbers have to agree.
    wrongPairs.Pairs.push_back(pair(1, 1));
    EXPECT_FALSE(writeVertexBlock(w, wrongPairs, false, nullptr));
    // All three refusals share this writer, so an empty buffer shows that the checks run before
    // the first byte is written.
    EXPECT_EQ(w->getBufferSize(), 0u);
    w->drop();
}

TEST(MeshBufferFileTest, TextureReferenceText)
{
    EXPECT_EQ(makeTextureReference("a", "tex/a.png"), "a;tex/a.png");
    // A null and an empty file name both become the same placeholder, so the part before the
    // semicolon is not left blank.
    EXPECT_EQ(makeTextureReference(nullptr, "tex/b.png"), "<null>;tex/b.png");
    EXPECT_EQ(makeTextureReference("", "tex/b.png"), "<null>;tex/b.png");
    core::stringc file, key;
    ASSERT_TRUE(splitTextureReference("a;tex/a.png", file, key));
    EXPECT_EQ(file, "a");
    EXPECT_EQ(key, "tex/a.png");
    // Without a semicolon the whole text serves as both file and key.
    ASSERT_TRUE(splitTextureReference("plain.png", file, key));
    EXPECT_EQ(file, "plain.png");
    EXPECT_EQ(key, "plain.png");
    // Only the first semicolon separates; later ones stay in the key.
    ASSERT_TRUE(splitTextureReference("x;y;z", file, key));
    EXPECT_EQ(file, "x");
    EXPECT_EQ(key, "y;z");
    EXPECT_FALSE(splitTextureReference("", file, key));
    EXPECT_FALSE(splitTextureReference(nullptr, file, key));
}

}  // namespace test_MeshBufferFileTest
}  // namespace
