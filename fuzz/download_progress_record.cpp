// Reads arbitrary bytes as a download progress record and the numbers in it.
#include "driver/Seeds.h"
#include "Game/game/ResourceDownload.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The record reader takes a path, so the bytes pass through a temporary file that is unlinked
// whether or not the write succeeded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/reef-fuzz-record-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    if (WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size))) {
        auto record = loalLocalFileInfo(path);
        stringToUnsignLong(record["contentLength"]);
        stringToUnsignLong(record["currentPos"]);
    }
    unlink(path);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Made by the program's own save code, so this seed has the real record layout.
    seeds.push_back(DownLoadFileInfo("res.bin", "http://127.0.0.1/data/res.bin", 5000, "0123456789abcdef0123456789abcdef",
                                     1200)
                        .getSaveContent());
    // Written by hand for the edges: an empty value, stray separators, and a 20-digit number above
    // the largest unsigned 64-bit value.
    seeds.push_back("md5->\r\n\n  currentPos-->>99999999999999999999 x\ncontentLength->\t7\n");
}
