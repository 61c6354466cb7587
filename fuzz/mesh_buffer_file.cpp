// Reads arbitrary bytes as mesh-buffer records in both byte orders.
#include "eng/io/MeshBufferFile.h"

#include <cstddef>
#include <cstdint>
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
        IReadFile* f = createMemoryReadFile(block, (long)size, "fuzz", true);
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
