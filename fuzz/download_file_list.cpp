// Reads arbitrary bytes as a file-list reply and as a saved "fileList.info": the entries and
// patches it makes must all carry plain file names.
#include "driver/Seeds.h"
#include "Game/game/PatchFileManager.h"
#include "Game/game/ResourceDownload.h"
#include "base/utils/StringUtils.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DownLoadFileInfo> list;
    PatchFileManager patches;
    initFileListFromText(text, list, patches);
    // Aborting turns a bad name into a crash, which the fuzzer records together with its input.
    for (const DownLoadFileInfo& info : list)
        if (!IsPlainFileName(info.name.c_str()))
            std::abort();
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/reef-fuzz-list-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    // Only the reserved name is needed; the file is written and read again by path.
    close(fd);
    if (WriteWholeFile(path, text))
        initFileListFromText(ReadSavedFileList(path), list, patches);
    unlink(path);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // A compact reply with a fractional length and a patch naming its owner; the next seed has
    // loose spacing, a negative length and no address.
    seeds.push_back(R"({"fileList":[{"name":"res.bin","url":"http://127.0.0.1/data/res.bin","contentLength":1024,)"
                    R"("md5":"0123456789abcdef0123456789abcdef"},{"name":"res_p1.bin","url":"http://127.0.0.1/)"
                    R"(data/res_p1.bin","contentLength":12.5,"md5":"","isPatch":"true","ownerName":"res.bin"}]})");
    seeds.push_back("{\n \"fileList\" : [\n  {\"name\":\"a.bin\",\"contentLength\":-3}\n ]\n}\n");
}
