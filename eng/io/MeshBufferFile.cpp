/*
 * Reads and writes the binary form of a mesh buffer: a setting byte, a vertex block, then a
 * primitive block. The vertex block holds stream headers, scale and offset pairs, a vertex count
 * and interleaved vertex records; the primitive block holds six 32-bit fields and, when indexed,
 * the indices. The readers check sizes against fixed limits and the bytes left in the file before
 * they ask the caller's allocator for room. Both directions only move forward through the file,
 * and the byte order is not recorded, so a reader has to be given the flag used for writing.
 */
#include "eng/io/MeshBufferFile.h"

#include "eng/os/Printer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace eng {
namespace io {

// The bigEndian flag is used directly as "reverse the bytes", which holds only on a little-endian
// host.
static_assert(std::endian::native == std::endian::little, "records are written from a little-endian host");

namespace {

// Indexed by value type. The zero for type 7 marks it as unusable, and both the layout calculation
// and the reader refuse it.
const u32 kValueTypeSize[8] = {1, 1, 2, 2, 4, 4, 4, 0};
const u32 kMaxComponents = 16;
// Also the bound for attribute numbers, so that each one fits a bit of a 32-bit slot mask.
const u32 kMaxStreams = 32;

// Appends fields in the record's byte order.
struct Out {
    std::vector<u8> b;
    bool big;
    // With reverse the last byte goes first: the u32 0x00000102 is appended as 02 01 00 00 plainly
    // and as 00 00 01 02 reversed.
    void bytes(const void* p, size_t n, bool reverse)
    {
        const u8* s = (const u8*)p;
        if (reverse)
            for (size_t i = n; i > 0; --i)
                b.push_back(s[i - 1]);
        else
            b.insert(b.end(), s, s + n);
    }
    void u16v(u16 v) { bytes(&v, 2, big); }
    void u32v(u32 v) { bytes(&v, 4, big); }
    void f32v(f32 v) { bytes(&v, 4, big); }
    void vec(const core::vector3d<f32>& v)
    {
        f32v(v.X);
        f32v(v.Y);
        f32v(v.Z);
    }
};

// Copies one value of n bytes, reversed as a whole when asked.
inline void copyValue(u8* dst, const u8* src, u32 n, bool reverse)
{
    // The two ranges must not overlap, since dst is written while src is still being read.
    if (reverse && n > 1)
        for (u32 i = 0; i < n; ++i)
            dst[i] = src[n - 1 - i];
    else
        std::memcpy(dst, src, n);
}

// Works through a byte array and memcpy because p points into raw file bytes that need not be
// aligned for T.
template <class T>
T fromRecord(const u8* p, bool big)
{
    T v;
    u8 tmp[sizeof(T)];
    copyValue(tmp, p, sizeof(T), big);
    std::memcpy(&v, tmp, sizeof(T));
    return v;
}

// A short read counts as failure. For n = 0 the file is not called, so buf may then be null.
bool readExact(IReadFile* f, void* buf, u32 n) { return n == 0 || f->read(buf, n) == (s32)n; }

// Can be negative when the position lies past the end; callers clamp it to 0 before casting to
// u64, where -1 would become a huge size.
long remaining(IReadFile* f) { return f->getSize() - f->getPos(); }

bool failRecord(const char* what)
{
    os::Printer::log("Bad mesh-buffer record:", what, ELL_ERROR);
    return false;
}

// roundUp(14, 4) is 17 / 4 * 4 = 16; an m of 0 returns v and avoids the division.
u32 roundUp(u32 v, u32 m) { return m ? (v + m - 1) / m * m : v; }

} // namespace

u32 getVertexValueTypeSize(u32 valueType) { return valueType < 8 ? kValueTypeSize[valueType] : 0; }

u32 getIndexTypeByteSize(u32 indexType)
{
    switch (indexType) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    // Includes 255, the type that marks a primitive block without indices.
    default: return 0;
    }
}

// Signed 64-bit values let short lists fall below zero and be clamped: type 4 with n = 1 gives -1,
// returned as 0. Leftover elements are dropped, so type 6 with n = 10 gives 3, and an unknown type
// gives 0.
u32 getPrimitiveCountFor(u32 primitiveType, u32 n)
{
    s64 c;
    switch (primitiveType) {
    case 0: case 2: c = n; break;
    case 1: c = (s64)n - 1; break;
    case 3: c = n / 2; break;
    case 4: case 5: c = (s64)n - 2; break;
    case 6: c = n / 3; break;
    case 7: c = ((s64)n - 2) / 2; break;
    case 8: c = n / 4; break;
    default: c = 0; break;
    }
    return c < 0 ? 0 : (u32)c;
}

// Starts each stream at a multiple of its value size and rounds the stride to the first stream's
// value size. Three 4-byte values, three 1-byte values and one 2-byte value get offsets 0, 12 and
// 16 (15 rounded up); the size of 18 becomes a stride of 20.
bool computeVertexRecordLayout(const std::vector<SVertexStreamSource>& streams, std::vector<u32>& offsets, u32& stride)
{
    offsets.clear();
    if (streams.empty())
        return false;
    u32 size = 0;
    for (const SVertexStreamSource& s : streams) {
        u32 vs = getVertexValueTypeSize(s.ValueType);
        if (vs == 0 || s.ComponentCount == 0 || s.ComponentCount > kMaxComponents)
            return false;
        size = roundUp(size, vs);
        offsets.push_back(size);
        size += vs * s.ComponentCount;
    }
    stride = roundUp(size, getVertexValueTypeSize(streams[0].ValueType));
    // The headers store the stride in 16 bits. The offsets are already filled when this fails, so
    // callers must go by the result.
    return stride <= 0xFFFF;
}

bool writeVertexBlock(IWriteFile* file, const SVertexBlockSource& src, bool bigEndian, unsigned long* dataOffset)
{
    if (!file)
        return false;
    std::vector<u32> offsets;
    u32 stride = 0;
    if (!computeVertexRecordLayout(src.Streams, offsets, stride))
        return failRecord("vertex streams without a record layout");
    // the reader rebuilds the slots from the headers: position first, ascending
    // attributes, one scale/offset pair per further quantisable attribute
    u32 quantisable = 0;
    for (size_t i = 0; i < src.Streams.size(); ++i) {
        u32 a = src.Streams[i].Attribute;
        // Strictly ascending, so a repeated attribute is refused too. These checks all come before
        // the first write.
        if ((i == 0 && a != 0) || (i > 0 && a <= src.Streams[i - 1].Attribute) || a >= kMaxStreams)
            return failRecord("stream attributes out of order");
        if (a >= 1 && a <= 16)
            ++quantisable;
        if (src.VertexCount > 0 && !src.Streams[i].Data)
            return failRecord("stream without data");
    }
    // The extra pair is the position's: attributes 0, 1 and 20 need two pairs, because 20 lies
    // outside 1 to 16.
    if (src.Pairs.size() != quantisable + 1)
        return failRecord("scale and offset pairs do not match the streams");

    Out o{{}, bigEndian};
    o.u32v((u32)src.Streams.size());
    // Twelve bytes per header. The stride is repeated in each one, and the reader insists that
    // they agree.
    for (size_t i = 0; i < src.Streams.size(); ++i) {
        o.u32v(offsets[i]);
        o.u16v(src.Streams[i].Attribute);
        o.u16v(src.Streams[i].ValueType);
        o.u16v(src.Streams[i].ComponentCount);
        o.u16v((u16)stride);
    }
    for (const SScaleOffset& p : src.Pairs) {
        o.vec(p.Scale);
        o.vec(p.Offset);
    }
    o.u32v(src.VertexCount);
    // The vertex data starts here: two streams with two pairs make 4 + 2 * 12 + 2 * 24 + 4 = 80
    // bytes.
    const unsigned long headSize = (unsigned long)o.b.size();
    if (file->write(o.b.data(), (u32)o.b.size()) != (s32)o.b.size())
        return false;

    // vertex records, a batch at a time
    const u32 batch = stride ? (u32)std::max<u32>(1, 65536 / stride) : 1;
    // Holds one batch, which bounds the memory for large meshes: a stride of 20 gives 65536 / 20 =
    // 3276 vertices, or 65520 bytes, per write.
    std::vector<u8> records;
    for (u32 v = 0; v < src.VertexCount; v += batch) {
        u32 n = std::min<u32>(batch, src.VertexCount - v);
        // Zeroed for each batch, so the padding between streams is written as zeros and not as
        // values from the batch before.
        records.assign((size_t)n * stride, 0);
        for (u32 k = 0; k < n; ++k) {
            u8* rec = records.data() + (size_t)k * stride;
            for (size_t s = 0; s < src.Streams.size(); ++s) {
                const SVertexStreamSource& st = src.Streams[s];
                u32 vs = getVertexValueTypeSize(st.ValueType);
                // Each source stream advances by its own stride, so separate and interleaved
                // buffers are both packed into the same record form.
                const u8* in = st.Data + (size_t)(v + k) * st.Stride;
                // Reversal works on single components; reversing the whole value would also swap X
                // with Z.
                for (u32 c = 0; c < st.ComponentCount; ++c)
                    copyValue(rec + offsets[s] + c * vs, in + c * vs, vs, bigEndian);
            }
        }
        if (file->write(records.data(), (u32)records.size()) != (s32)records.size())
            return false;
    }
    if (dataOffset)
        *dataOffset = headSize;
    return true;
}

// On failure out may be partly filled and must not be used. The vertex data lives in memory from
// alloc, and out.Data merely points to it.
bool readVertexBlock(IReadFile* file, bool bigEndian, const SRecordDataAllocator& alloc, SVertexBlock& out)
{
    out = SVertexBlock();
    if (!file)
        return false;
    u8 word[4];
    if (!readExact(file, word, 4))
        return failRecord("vertex block cut short");
    const u32 h = fromRecord<u32>(word, bigEndian);
    if (h == 0 || h > kMaxStreams)
        return failRecord("stream header count out of range");

    std::vector<u8> raw((size_t)h * 12);
    if (!readExact(file, raw.data(), (u32)raw.size()))
        return failRecord("stream headers cut short");
    u32 quantisable = 0;
    for (u32 i = 0; i < h; ++i) {
        const u8* p = raw.data() + i * 12;
        SVertexStreamHeader hd;
        hd.Offset = fromRecord<u32>(p, bigEndian);
        hd.Attribute = fromRecord<u16>(p + 4, bigEndian);
        hd.ValueType = fromRecord<u16>(p + 6, bigEndian);
        hd.ComponentCount = fromRecord<u16>(p + 8, bigEndian);
        hd.Stride = fromRecord<u16>(p + 10, bigEndian);
        const u32 vs = getVertexValueTypeSize(hd.ValueType);
        // Ascending order excludes duplicates and lets makeVertexStreams map header i to slot i.
        if ((i == 0 && hd.Attribute != 0) || (i > 0 && hd.Attribute <= out.Headers.back().Attribute) ||
            hd.Attribute >= kMaxStreams)
            return failRecord("stream headers out of order");
        if (vs == 0 || hd.ComponentCount == 0 || hd.ComponentCount > kMaxComponents)
            return failRecord("stream value type or component count");
        if (i > 0 && hd.Stride != out.Headers[0].Stride)
            return failRecord("streams disagree on the record stride");
        // Summed in 64 bits because Offset can be any 32-bit number. Passing this keeps the copies
        // below inside one vertex record and implies a stride of at least 1.
        if ((u64)hd.Offset + (u64)vs * hd.ComponentCount > hd.Stride)
            return failRecord("stream outside its vertex record");
        if (hd.Attribute >= 1 && hd.Attribute <= 16)
            ++quantisable;
        out.Headers.push_back(hd);
    }
    out.Stride = out.Headers[0].Stride;

    std::vector<u8> pairs((size_t)(quantisable + 1) * 24);
    if (!readExact(file, pairs.data(), (u32)pairs.size()))
        return failRecord("scale and offset pairs cut short");
    for (u32 i = 0; i <= quantisable; ++i) {
        const u8* p = pairs.data() + i * 24;
        SScaleOffset so;
        so.Scale.set(fromRecord<f32>(p, bigEndian), fromRecord<f32>(p + 4, bigEndian), fromRecord<f32>(p + 8, bigEndian));
        so.Offset.set(fromRecord<f32>(p + 12, bigEndian), fromRecord<f32>(p + 16, bigEndian),
                      fromRecord<f32>(p + 20, bigEndian));
        out.Pairs.push_back(so);
    }

    if (!readExact(file, word, 4))
        return failRecord("vertex count cut short");
    out.VertexCount = fromRecord<u32>(word, bigEndian);
    const u64 dataSize = (u64)out.VertexCount * out.Stride;
    // The first limit stops a bad count from causing a huge allocation; the second keeps the size
    // within the signed 32-bit count that readExact compares with.
    if (dataSize > (u64)std::max<long>(0, remaining(file)) || dataSize > 0x7FFFFFFFu)
        return failRecord("vertex data runs past the end of the file");

    u8* dst = alloc ? alloc((u32)dataSize) : nullptr;
    if (!dst && dataSize > 0)
        return failRecord("no room for the vertex data");
    out.Data = dst;
    // Little-endian data already has the host's order, so one read fills the block, padding
    // included.
    if (!bigEndian) {
        if (!readExact(file, dst, (u32)dataSize))
            return failRecord("vertex data cut short");
        return true;
    }
    // Big-endian data goes through a scratch record, because the reversal depends on each stream's
    // value size. Bytes that belong to no stream end up as zero.
    std::vector<u8> rec(out.Stride);
    for (u32 v = 0; v < out.VertexCount; ++v) {
        if (!readExact(file, rec.data(), out.Stride))
            return failRecord("vertex data cut short");
        u8* d = dst + (size_t)v * out.Stride;
        std::memset(d, 0, out.Stride);
        for (const SVertexStreamHeader& hd : out.Headers) {
            const u32 vs = getVertexValueTypeSize(hd.ValueType);
            for (u32 c = 0; c < hd.ComponentCount; ++c)
                copyValue(d + hd.Offset + c * vs, rec.data() + hd.Offset + c * vs, vs, true);
        }
    }
    return true;
}

bool writePrimitiveBlock(IWriteFile* file, const SPrimitiveBlock& src, bool bigEndian)
{
    if (!file)
        return false;
    // Without indices, the vertex range alone describes what is drawn, and the reader takes its
    // count from that range.
    const bool indexed = src.IndexType != 255;
    const u32 is = getIndexTypeByteSize(src.IndexType);
    if (indexed && (is == 0 || (src.IndexCount > 0 && !src.Indices)))
        return failRecord("index type without a record form");
    Out o{{}, bigEndian};
    o.u32v(src.PrimitiveType);
    o.u32v(src.IndexType);
    o.u32v(src.IndexCount);
    o.u32v(getPrimitiveCountFor(src.PrimitiveType, src.IndexCount));
    o.u32v(src.FirstVertex);
    o.u32v(src.VertexEnd);
    if (indexed) {
        for (u32 i = 0; i < src.IndexCount; ++i)
            o.bytes(src.Indices + (size_t)i * is, is, bigEndian);
    }
    return file->write(o.b.data(), (u32)o.b.size()) == (s32)o.b.size();
}

bool readPrimitiveBlock(IReadFile* file, bool bigEndian, const SRecordDataAllocator& alloc, SPrimitiveBlock& out)
{
    out = SPrimitiveBlock();
    if (!file)
        return false;
    u8 head[24];
    if (!readExact(file, head, 24))
        return failRecord("primitive block cut short");
    // v[3], the primitive count, is not taken over, since it follows from the type and the element
    // count.
    u32 v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = fromRecord<u32>(head + 4 * i, bigEndian);
    out.PrimitiveType = v[0];
    out.IndexType = v[1];
    out.FirstVertex = v[4];
    out.VertexEnd = v[5];
    // makePrimitiveStream narrows the type to 16 bits, where 0x10004 would turn into 4.
    if (out.PrimitiveType > 0xFFFF)
        return failRecord("primitive type");

    if (out.IndexType == 255) {
        // Protects the unsigned subtraction below: 10 to 34 gives 24, but 10 to 4 would wrap to a
        // huge count.
        if (out.VertexEnd < out.FirstVertex)
            return failRecord("vertex range");
        out.IndexCount = out.VertexEnd - out.FirstVertex;
        return true;
    }
    const u32 is = getIndexTypeByteSize(out.IndexType);
    if (is == 0)
        return failRecord("index type");
    out.IndexCount = v[2];
    const u64 size = (u64)out.IndexCount * is;
    if (size > (u64)std::max<long>(0, remaining(file)) || size > 0x7FFFFFFFu)
        return failRecord("index data runs past the end of the file");
    u8* dst = alloc ? alloc((u32)size) : nullptr;
    if (!dst && size > 0)
        return failRecord("no room for the index data");
    out.Indices = dst;
    if (!readExact(file, dst, (u32)size))
        return failRecord("index data cut short");
    // Swaps in place from the outside in: for 4 bytes, 0 with 3 and then 1 with 2. Single bytes
    // need no swap.
    if (bigEndian && is > 1)
        for (u32 i = 0; i < out.IndexCount; ++i) {
            u8* p = dst + (size_t)i * is;
            for (u32 a = 0, b = is - 1; a < b; ++a, --b)
                std::swap(p[a], p[b]);
        }
    return true;
}

bool writeMeshBufferRecord(IWriteFile* file, u8 setting, const SVertexBlockSource& vertices,
                           const SPrimitiveBlock& primitives, bool bigEndian, unsigned long* vertexDataOffset,
                           unsigned long* indexDataOffset)
{
    if (!file || file->write(&setting, 1) != 1)
        return false;
    unsigned long off = 0;
    if (!writeVertexBlock(file, vertices, bigEndian, &off) || !writePrimitiveBlock(file, primitives, bigEndian))
        return false;
    // The block counts from its own start, so the setting byte adds 1: a head of 80 bytes gives
    // 81. The index offset stays relative to the primitive block.
    if (vertexDataOffset)
        *vertexDataOffset = 1 + off;
    if (indexDataOffset)
        *indexDataOffset = 24;
    return true;
}

bool readMeshBufferRecord(IReadFile* file, bool bigEndian, const SRecordDataAllocator& vertexAlloc,
                          const SRecordDataAllocator& indexAlloc, u8& setting, SVertexBlock& vertices,
                          SPrimitiveBlock& primitives)
{
    if (!file || !readExact(file, &setting, 1))
        return failRecord("setting byte missing");
    // The primitive block starts where the vertex block ends, so it can be read only after the
    // vertex block was read in full.
    return readVertexBlock(file, bigEndian, vertexAlloc, vertices) &&
           readPrimitiveBlock(file, bigEndian, indexAlloc, primitives);
}

// A null or empty manager name is replaced by a fixed placeholder, so the part before the
// semicolon is not left empty; a null texture name leaves nothing after it.
core::stringc makeTextureReference(const char* managerName, const char* textureName)
{
    core::stringc r = (managerName && *managerName) ? managerName : "<null>";
    r += ';';
    if (textureName)
        r += textureName;
    return r;
}

// Cuts at the first semicolon: "a;b;c" gives "a" and "b;c". Without one, both outputs get the
// whole text; on false neither is changed.
bool splitTextureReference(const char* text, core::stringc& fileName, core::stringc& key)
{
    if (!text || !*text)
        return false;
    const char* semi = std::strchr(text, ';');
    if (!semi) {
        fileName = key = text;
        return true;
    }
    // text must not point into fileName, which is overwritten here while semi is still needed for
    // the key.
    fileName.assign(text, (size_t)(semi - text));
    key = semi + 1;
    return true;
}

} // namespace io
} // namespace eng
