// Loads arbitrary bytes as a scrambled name map; the first byte is the key.
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Serves the fuzz input under every name.
class MemoryFileSystem : public eng::io::CFileSystem {
public:
    MemoryFileSystem(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    eng::io::IReadFile* createAndOpenFile(const char* fileName) override
    {
        return eng::io::createMemoryReadFile(Data, (long)Size, fileName, false);
    }

private:
    const uint8_t* Data;
    size_t Size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    MemoryFileSystem* fs = new MemoryFileSystem(data + 1, size - 1);
    fs->addObfuscationFileMap("names.map", data[0], "prefix/");
    fs->drop();
    eng::io::CFileSystem::ObfuscationMap.clear();
    return 0;
}
