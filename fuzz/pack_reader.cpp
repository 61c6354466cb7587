// libFuzzer target: the pack directory parser and entry decoding, both reader flavours.
#include "base/io/PackFormat.h"
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "driver/Seeds.h"
#include "authoring/PackWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Parses the input as a pack twice: through the reader object, which lists, looks up and decodes
// entries, and then through the bare directory scan with a callback as its source of bytes. Both
// work on the same memory, which belongs to the fuzzer and is not copied here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IReadResFile* file = createMemoryReadFile(const_cast<uint8_t*>(data), static_cast<long>(size), "fuzz", false);
    auto* reader = new CPackResReader(file, true, true);
    // The reader goes on using the file after this, so it must hold its own reference.
    file->drop();
    std::vector<char> buf(4096);
    const int count = reader->getFileCount();
    for (int i = 0; i < count && i < 64; ++i) {
        const SPackResFileEntry* e = reader->getFileInfo(i);
        // Every listed name is found again (a "./" prefix is dropped by lookups).
        if (std::strncmp(e->name, "./", 2) != 0 && reader->findFile(e->name) < 0)
            __builtin_trap();
        if (IReadResFile* f = reader->openFile(i)) {
            while (f->read(buf.data(), static_cast<unsigned>(buf.size())) > 0) {
            }
            f->drop();
        }
    }
    reader->drop();

    packfmt::Directory dir;
    packfmt::scan(static_cast<long>(size),
                  [&](long offset, void* out, size_t n) -> long {
                      if (offset < 0 || static_cast<size_t>(offset) >= size)
                          return 0;
                      // Reads past the end are cut short: with size 10, offset 8 and n 4, two
                      // bytes are copied and 2 is returned.
                      const size_t k = std::min(n, size - static_cast<size_t>(offset));
                      std::memcpy(out, data + offset, k);
                      return static_cast<long>(k);
                  },
                  packfmt::Flavor::Engine, dir);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    AddSamplePacks(seeds, true);
}
