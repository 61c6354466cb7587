// Scans arbitrary bytes as a zip archive, as a PAK archive and as a game pack (the engine's pack
// reader), and opens every entry.
#include "eng/io/CPakReader.h"
#include "eng/io/CZipReader.h"
#include "Game/engine_ext/CPackReader.h"
#include "driver/Seeds.h"
#include "authoring/PackWriter.h"
#include "authoring/PakWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

eng::io::IReadFile* memFile(const uint8_t* data, size_t size)
{
    char* block = new char[size ? size : 1];
    if (size)
        std::memcpy(block, data, size);
    return eng::io::createMemoryReadFile(block, (long)size, "fuzz", true);
}

void drain(eng::io::IReadFile* f)
{
    if (!f)
        return;
    char buf[4096];
    while (f->read(buf, sizeof buf) > 0) {
    }
    f->drop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng::io;
    IReadFile* f = memFile(data, size);
    CZipReader::isValid(f);
    CZipReader* zip = new CZipReader(f, true, true, 3);
    for (eng::u32 i = 0; i < zip->getFileCount(); ++i)
        drain(zip->openFile((eng::s32)i));
    zip->drop();

    f->seek(0);
    CPakReader* pak = new CPakReader(f, true, false);
    for (eng::u32 i = 0; i < pak->getFileCount(); ++i)
        drain(pak->openFile(pak->getFileInfo((eng::s32)i)->pakFileName.c_str()));
    pak->drop();

    // The game's pack reader for the engine: entries opened by index and by name.
    f->seek(0);
    auto* pack = new CPackReader(f, true, true);
    for (int i = 0; i < pack->getFileCount() && i < 64; ++i) {
        drain(pack->openFile(i));
        drain(pack->openFile(pack->getFileInfo(i)->name));
    }
    pack->drop();
    f->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    AddSamplePacks(seeds, false);
    seeds.push_back(BuildPak({{"a.txt", "pak text"}, {"dir/b.bin", std::string(64, 'b')}}));
}
