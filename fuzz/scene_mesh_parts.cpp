// Builds mesh buffers from database mesh records whose counts, source slots,
// vertex ranges and indices come from arbitrary bytes; bad parts must be refused.
#include "eng/collada/SMesh.h"
#include "eng/scene/CMeshBuffer.h"
#include "support/VideoTestDriver.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

struct Reader {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    template <class T>
    T take()
    {
        T v{};
        if (Pos + sizeof(T) <= Size) {
            std::memcpy(&v, Data + Pos, sizeof(T));
            Pos += sizeof(T);
        }
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    Reader in{data, size};
    testkit::VideoTestDriver driver;
    // The bytes after the header are both vertex and index data.
    const uint8_t flags = in.take<uint8_t>();
    // Bit 1: offsets, strides and index counts over their whole range, as a file may hold them.
    const bool wide = flags & 2;
    const uint16_t vertices = in.take<uint16_t>() % 512;
    std::vector<uint8_t> payload(4096, 0);
    std::memcpy(payload.data(), data, std::min(size, payload.size()));

    collada::SMesh mesh;
    collada::SInterleavedLayout layout;
    mesh.Interleaved = flags & 1;
    mesh.VertexCount = vertices;
    if (mesh.Interleaved) {
        layout.Stride = wide ? in.take<uint32_t>() : in.take<uint8_t>();
        for (int s = 0; s < 3; ++s) {
            const eng::u32 offset = wide ? in.take<uint32_t>() : in.take<uint8_t>();
            const eng::u32 type = wide ? in.take<uint8_t>() : in.take<uint8_t>() % 8;
            const eng::u16 count = wide ? in.take<uint8_t>() : in.take<uint8_t>() % 5;
            layout.Sources.push_back({offset, type, count, nullptr});
        }
        layout.Data = payload.data();
        layout.DataSize = in.take<uint16_t>() % (payload.size() + 1);
        mesh.Layout = &layout;
    } else {
        for (int s = 0; s < 3; ++s) {
            collada::SSource source;
            source.Type = in.take<uint8_t>() % 8;
            source.Count = in.take<uint8_t>() % 5;
            source.ValueCount = in.take<uint16_t>() % 1024;
            source.Data = payload.data();
            mesh.Sources.push_back(source);
        }
    }
    collada::SMeshBuffer part;
    part.Primitive = in.take<uint8_t>();
    part.Position = in.take<int8_t>() % 4;
    part.Normal = in.take<int8_t>() % 4;
    part.TexCoord[0] = in.take<int8_t>() % 4;
    part.FirstVertex = in.take<uint16_t>();
    part.MaxVertexIndex = in.take<uint32_t>() % 70000;
    part.IndexCount = wide ? in.take<uint32_t>() : in.take<uint16_t>() % 1024;
    part.Indices = payload.data() + 64;
    part.IndexDataSize = in.take<uint16_t>() % (payload.size() - 64 + 1);
    mesh.Parts.push_back(part);
    collada::SBufferConfig config;
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(&driver, mesh, 0, config, config), false);
    // An accepted part reads only what its records hold.
    const video::CPrimitiveStream& primitives = buffer->PrimitiveStream;
    core::aabbox3d<f32> box;
    if (primitives.ElementCount && buffer->VertexStreams)
        buffer->VertexStreams->computeBoundingBox(primitives.VertexStart, primitives.VertexEnd, box);
    // The driver uploads a buffer's whole size from its data and reads each vertex the indices reach.
    const video::IBuffer* indices = primitives.IndexBuffer.get();
    if (indices && indices->getData() && indices->getSize() > mesh.Parts[0].IndexDataSize)
        __builtin_trap();
    if (primitives.ElementCount && buffer->VertexStreams)
        for (const video::SVertexStream& stream : *buffer->VertexStreams)
            if (stream.Buffer && u64(stream.Offset) + u64(primitives.VertexEnd - 1) * stream.Stride +
                                         stream.getValueSize() > stream.Buffer->getSize())
                __builtin_trap();
    return 0;
}

namespace {

// Little-endian fields in the order the target takes them.
struct Fields {
    std::string bytes;
    template <class T>
    Fields& put(T v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(T));
        return *this;
    }
};

} // namespace

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Separate float sources (position, normal, one coordinate set) and one triangle.
    Fields separate;
    separate.put<uint8_t>(0).put<uint16_t>(4);
    for (uint8_t count : {3, 3, 2})
        separate.put<uint8_t>(6).put<uint8_t>(count).put<uint16_t>(uint16_t(4 * count));
    separate.put<uint8_t>(0).put<int8_t>(0).put<int8_t>(1).put<int8_t>(2);
    separate.put<uint16_t>(0).put<uint32_t>(3).put<uint16_t>(3).put<uint16_t>(6);
    separate.bytes.resize(128, '\0');
    seeds.push_back(separate.bytes);
    // One interleaved block of stride 32 with three sources, drawn as a strip.
    Fields interleaved;
    interleaved.put<uint8_t>(1).put<uint16_t>(4).put<uint8_t>(32);
    for (uint8_t offset : {0, 12, 24})
        interleaved.put<uint8_t>(offset).put<uint8_t>(6).put<uint8_t>(offset == 24 ? 2 : 3);
    interleaved.put<uint16_t>(128);
    interleaved.put<uint8_t>(1).put<int8_t>(0).put<int8_t>(1).put<int8_t>(2);
    interleaved.put<uint16_t>(0).put<uint32_t>(3).put<uint16_t>(4).put<uint16_t>(8);
    interleaved.bytes.resize(256, '\0');
    seeds.push_back(interleaved.bytes);
}
