// Reads arbitrary bytes as mesh-buffer records in both byte orders.
#include "eng/io/MeshBufferFile.h"
#include "driver/Seeds.h"
#include "eng/io/CMemoryWriteFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng::io;
    for (bool big : {false, true}) {
        char* block = new char[size ? size : 1];
        if (size)
            std::memcpy(block, data, size);
        IReadFile* f = eng::io::createMemoryReadFile(block, (long)size, "fuzz", true);
        std::vector<std::unique_ptr<eng::u8[]>> owned;
        SRecordDataAllocator alloc = [&owned](eng::u32 n) {
            owned.emplace_back(new eng::u8[n ? n : 1]);
            return owned.back().get();
        };
        // records follow one another until one fails
        for (int i = 0; i < 64; ++i) {
            eng::u8 setting = 0;
            SVertexBlock vb;
            SPrimitiveBlock pb;
            if (!readMeshBufferRecord(f, big, alloc, alloc, setting, vb, pb))
                break;
        }
        f->drop();
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace eng::io;
    // Two records written by the engine: float positions with short coordinates, then the same
    // vertices under a second setting, one after the other as a file holds them.
    struct Vertex {
        float pos[3];
        uint16_t uv[2];
    } verts[3] = {{{1.f, 2.f, 3.f}, {1, 2}}, {{-1.f, 0.5f, 8.f}, {0xFFFE, 7}}, {{0.f, 0.f, 0.f}, {3, 4}}};
    SVertexBlockSource src;
    src.VertexCount = 3;
    src.Streams = {{(const eng::u8*)&verts[0].pos, 0, 6, 3, sizeof(Vertex)},
                   {(const eng::u8*)&verts[0].uv, 3, 3, 2, sizeof(Vertex)}};
    const SScaleOffset unit{eng::core::vector3d<eng::f32>(1, 1, 1), eng::core::vector3d<eng::f32>(0, 0, 0)};
    src.Pairs = {unit, unit};
    const uint16_t idx[3] = {0, 1, 2};
    SPrimitiveBlock prim;
    prim.PrimitiveType = 4;
    prim.IndexType = 1;
    prim.IndexCount = 3;
    prim.FirstVertex = 0;
    prim.VertexEnd = 3;
    prim.Indices = (const eng::u8*)idx;
    for (bool big : {false, true}) {
        CMemoryWriteFile* w = new CMemoryWriteFile();
        unsigned long vOff = 0, iOff = 0;
        for (eng::u8 setting : {9, 1})
            writeMeshBufferRecord(w, setting, src, prim, big, &vOff, &iOff);
        seeds.emplace_back(reinterpret_cast<const char*>(w->getBuffer()), w->getBufferSize());
        w->drop();
    }
}
