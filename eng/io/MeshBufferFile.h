#pragma once
// Binary mesh-buffer records: a setting byte, a vertex block (stream headers,
// scale/offset pairs, interleaved vertex records) and a primitive block, in
// little- or big-endian order. This layer reads and writes the record over
// plain stream descriptions; the driver-side save/load wrappers map vertex
// streams, primitive streams and driver buffers onto it.

#include "eng/core/engString.h"
#include "eng/core/vector3d.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IWriteFile.h"

#include <functional>
#include <vector>

namespace eng {
namespace io {

// Size in bytes of vertex value types 0 to 7 (6 is the 32-bit float; 7 has no size).
u32 getVertexValueTypeSize(u32 valueType);
// 1, 2, 4 bytes for index types 0, 1, 2; 0 for anything else.
u32 getIndexTypeByteSize(u32 indexType);
// Primitives drawn from indexCount indices by primitive type.
u32 getPrimitiveCountFor(u32 primitiveType, u32 indexCount);

// One vertex stream that has a buffer, as the writer sees it.
struct SVertexStreamSource {
    const u8* Data = nullptr; // the buffer's memory plus the stream's byte offset
    u16 Attribute = 0;
    u16 ValueType = 255;
    u16 ComponentCount = 0;
    u16 Stride = 0; // bytes from one vertex's values to the next
};

struct SScaleOffset {
    core::vector3d<f32> Scale;
    core::vector3d<f32> Offset;
};

struct SVertexBlockSource {
    u32 VertexCount = 0;
    std::vector<SVertexStreamSource> Streams; // slot order, streams with a buffer only
    std::vector<SScaleOffset> Pairs;          // position first, then one per further quantisable attribute
};

// A stream header as stored.
struct SVertexStreamHeader {
    u32 Offset = 0; // within a vertex record
    u16 Attribute = 0;
    u16 ValueType = 0;
    u16 ComponentCount = 0;
    u16 Stride = 0; // the record stride S
};

// Record offsets of the streams and the record stride S; false when a stream
// has a value type without size, no component or there is no stream at all.
bool computeVertexRecordLayout(const std::vector<SVertexStreamSource>& streams, std::vector<u32>& offsets, u32& stride);

// Writes the vertex block; *dataOffset (when given) receives the offset of the
// vertex data from the start of the block. False when the set cannot be written.
bool writeVertexBlock(IWriteFile* file, const SVertexBlockSource& src, bool bigEndian, unsigned long* dataOffset);

struct SVertexBlock {
    std::vector<SVertexStreamHeader> Headers;
    std::vector<SScaleOffset> Pairs; // 1 + the number of headers with attributes 1 to 16
    u32 VertexCount = 0;
    u32 Stride = 0;
    u8* Data = nullptr; // VertexCount x Stride bytes in machine order, from the allocator
};

// Gives the destination of the vertex or index data (size bytes); null refuses.
typedef std::function<u8*(u32 size)> SRecordDataAllocator;

// Reads a vertex block. Every header, count and size is checked against the
// block's own rules and against what remains of the file; on failure the
// allocator may have been called but nothing is filled, and false is returned.
bool readVertexBlock(IReadFile* file, bool bigEndian, const SRecordDataAllocator& alloc, SVertexBlock& out);

struct SPrimitiveBlock {
    u32 PrimitiveType = 0;
    u32 IndexType = 255;
    u32 IndexCount = 0;
    u32 FirstVertex = 0;
    u32 VertexEnd = 0;
    const u8* Indices = nullptr; // writer: IndexCount indices of the index type (null when IndexType is 255)
};

// Writes the 24-byte head and the index data; returns false when the index
// type has no record form or indices are missing.
bool writePrimitiveBlock(IWriteFile* file, const SPrimitiveBlock& src, bool bigEndian);

// Reads a primitive block. With index type 255 the index count becomes
// VertexEnd - FirstVertex and no index data follows; otherwise the indices go
// to the allocator's block (machine order), at out.Indices.
bool readPrimitiveBlock(IReadFile* file, bool bigEndian, const SRecordDataAllocator& alloc, SPrimitiveBlock& out);

// A whole record: the setting byte, the vertex block and the primitive block.
// The offsets (when given) receive where the vertex data starts from the start
// of the record and where the index data starts from the start of the
// primitive block (24).
bool writeMeshBufferRecord(IWriteFile* file, u8 setting, const SVertexBlockSource& vertices,
                           const SPrimitiveBlock& primitives, bool bigEndian, unsigned long* vertexDataOffset,
                           unsigned long* indexDataOffset);
bool readMeshBufferRecord(IReadFile* file, bool bigEndian, const SRecordDataAllocator& vertexAlloc,
                          const SRecordDataAllocator& indexAlloc, u8& setting, SVertexBlock& vertices,
                          SPrimitiveBlock& primitives);

// Texture-reference text: the manager's name for the texture (null or empty:
// "<null>"), ';', the texture's own name.
core::stringc makeTextureReference(const char* managerName, const char* textureName);
// Splits at the first ';' into file name and key; without ';' both are the
// whole text. False for empty text.
bool splitTextureReference(const char* text, core::stringc& fileName, core::stringc& key);

} // namespace io
} // namespace eng
