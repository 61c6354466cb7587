// A base pack with patch packs merged in, every entry then opened at its newest version. The first
// two bytes split the input: the base pack, then two patch packs of equal share, read from files
// as the client reads its downloaded patches.
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "driver/ScratchDir.h"
#include "driver/Seeds.h"
#include "authoring/PackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& PatchDir() { return FuzzScratchDir(); }

std::string WritePatch(int n, const uint8_t* data, size_t size)
{
    const std::string path = PatchDir() + "/patch" + std::to_string(n) + ".pak";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

void Drain(CPackPatchReader& reader)
{
    std::vector<char> buf(4096);
    const int count = reader.getFileCount();
    for (int i = 0; i < count && i < 64; ++i) {
        const SPackResFileEntry* e = reader.getFileInfo(i);
        if (IReadResFile* f = reader.openFile(e->name)) {
            while (f->read(buf.data(), static_cast<unsigned>(buf.size())) > 0) {
            }
            f->drop();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t split = (size_t(data[0]) | size_t(data[1]) << 8) % (size - 1);
    data += 2;
    size -= 2;
    const size_t patchBytes = (size - split) / 2;
    IReadResFile* base = createMemoryReadFile(const_cast<uint8_t*>(data), static_cast<long>(split), "base", false);
    auto* reader = new CPackPatchReader(base, true, true);
    base->drop();
    reader->addPackPatchFile(WritePatch(0, data + split, patchBytes).c_str());
    reader->addPackPatchFile(WritePatch(1, data + split + patchBytes, size - split - patchBytes).c_str());
    Drain(*reader);
    reader->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    const std::string base = PackWriter().add("a.txt", "old a").add("b.txt", std::string(200, 'b'), PackMethod::Deflate).build();
    const std::string patch1 = PackWriter().add("a.txt", "new a").add("c.txt", "added c").build();
    const std::string patch2 = PackWriter().add("b.txt", "new b", PackMethod::Lzma).build();
    // The two patches must be of equal length to split where they meet.
    const std::string p2 = patch2 + std::string(patch1.size() > patch2.size() ? patch1.size() - patch2.size() : 0, '\0');
    const std::string p1 = patch1 + std::string(p2.size() - patch1.size(), '\0');
    std::string seed;
    seed += char(base.size() & 0xFF);
    seed += char(base.size() >> 8);
    seeds.push_back(seed + base + p1 + p2);
}
