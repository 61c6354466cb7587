// Loads arbitrary bytes as a scrambled name map; the first byte is the key.
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "driver/Seeds.h"
#include "authoring/NameMapWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstring>

namespace {

// Serves the fuzz input under every name.
class NameMapFileSystem : public eng::io::CFileSystem {
public:
    // Keeps the pointer and does not copy, so the input must outlive this object.
    NameMapFileSystem(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    eng::io::IReadFile* createAndOpenFile(const char* fileName) override
    {
        // Each open gives a new file over the same bytes; false leaves the buffer with its owner.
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
    NameMapFileSystem* fs = new NameMapFileSystem(data + 1, size - 1);
    fs->addObfuscationFileMap("names.map", data[0], "prefix/");
    fs->drop();
    // The map is static and outlives fs, so without this clear one input's names would still be
    // there for the next.
    eng::io::CFileSystem::ObfuscationMap.clear();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    const std::string marker = eng::io::CFileSystem::ObfuscationMapMarker;
    for (uint8_t key : {77, 9}) {
        // Covers both line endings, one target under two names, and a last entry that runs
        // straight into the marker.
        const std::string plain = "0001.bin:tex/a.png\n0002.bin:ui/b.swf\r\n0003.bin:tex/a.png\n0004.bin:last" + marker;
        seeds.push_back(std::string(1, static_cast<char>(key)) + authoring::ScrambleNameMap(plain, key));
    }
}
