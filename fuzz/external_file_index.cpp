// Hostile external-archive index files: the input is the ".idx" file (its first byte sets the
// size of the ".pck" beside it); every name the index holds is then looked up and loaded.
#include "base/io/ExternalFile.h"
#include "driver/ScratchDir.h"
#include "driver/Seeds.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool WriteFile(const std::string& path, const void* data, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = n == 0 || fwrite(data, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_dir = [] {
        const std::string& dir = FuzzScratchDir();
        SetExFileDirectory(EX_FILE_CACHES, dir.c_str());
        return dir;
    }();
    if (size < 1)
        return 0;
    std::string pck(size_t(data[0]) * 4, 'p');
    if (!WriteFile(s_dir + "/a.pck", pck.data(), pck.size()) || !WriteFile(s_dir + "/a.idx", data + 1, size - 1))
        return 0;
    FileItemMap index;
    readPackFileIndexMap(EX_FILE_CACHES, "a", &index);
    std::string out;
    for (const _FileItem& item : index.Items()) {
        std::string name = index.GetName(item);
        LoadExFile(name.c_str(), out, EX_FILE_CACHES, "a", &index);
    }
    WriteExFile("new", "data", EX_FILE_CACHES, "a", &index);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // An index the client wrote itself: three padded records of names of several lengths.
    testkit::TempDir dir;
    SetExFileDirectory(EX_FILE_CACHES, dir.path().c_str());
    FileItemMap index;
    WriteExFile("abcde", "12345", EX_FILE_CACHES, "a", &index);
    WriteExFile("abcd", "1", EX_FILE_CACHES, "a", &index);
    WriteExFile("pic/one.png", "", EX_FILE_CACHES, "a", &index);
    seeds.push_back(std::string(1, '\3') + authoring::ReadFileBytes(dir.file("a.idx")));
}
