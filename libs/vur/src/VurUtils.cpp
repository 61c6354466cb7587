/*
 * Loads a sound file by name as a data source in one of several ways. The auto-detecting entry
 * derives a decoder number from the file extension and passes it on to LoadDataSourceFromFileEx,
 * which picks asynchronous loading, a copy in RAM, conversion to raw data or plain loading from
 * the flags. Failures found here give a default-constructed DataHandle.
 */
#include "vur/src/VurUtils.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurStream.h"

#include <cstring>
#include <strings.h>

namespace vur {

DataHandle VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx(const char* name, int group,
                                                               VurSourceLoadingFlags flags, DataHandleUserData*)
{
    if (!name)
        return DataHandle();
    // Only the text after the last dot counts, in any letter case: "a.b.OGG" gives decoder 2.
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return DataHandle();
    const char* ext = dot + 1;
    int decoder;
    if (strcasecmp(ext, "wav") == 0)
        decoder = 1;
    else if (strcasecmp(ext, "ogg") == 0)
        decoder = 2;
    else if (strcasecmp(ext, "mpc") == 0)
        decoder = 3;
    else if (strcasecmp(ext, "vxn") == 0)
        decoder = 4;
    else
        return DataHandle();
    return LoadDataSourceFromFileEx(name, decoder, flags, group);
}

DataHandle VurUtils::LoadDataSourceFromFileEx(const char* name, int decoderType, VurSourceLoadingFlags flags,
                                              int group)
{
    VurEngine* engine = VurEngine::GetVurEngine();
    // The order matters: the asynchronous bit wins over the others. Bit 1 is tested as a bit but 2
    // as the whole value, so flags of 3 load to RAM.
    if (flags & 0x10000)
        return engine->LoadDataSourceAsync(1, const_cast<char*>(name), decoderType, nullptr, group, flags);
    if (flags & 1)
        return LoadDataSourceFromFileToRAM(name, decoderType, group);
    if (flags == 2)
        return LoadDataSourceFromFileAsRAW(name, decoderType, group);
    return engine->LoadDataSource(1, const_cast<char*>(name), decoderType, nullptr, group);
}

DataHandle VurUtils::LoadDataSourceFromFileToRAM(const char* name, int decoderType, int group)
{
    // The memory stream takes the buffer over once it exists; without these types it never would.
    VurEngine::GetVurEngine();
    VurEngineInternal* core = VurEngine::m_internal;
    if (!core || !core->GetStreamFactory(0) || !core->GetDecoderFactory(decoderType))
        return DataHandle();
    FileSystemInterface* fs = FileSystemInterface::GetInstance();
    FileInterface* file = fs ? fs->OpenFile(name, 6) : nullptr;
    if (!file)
        return DataHandle();
    // The size is the position after seeking to the end; the file must then be rewound, or the
    // reads below would start there.
    int size = file->Seek(0, 2) == 0 ? file->Tell() : -1;
    if (size < 1 || file->Seek(0, 0) != 0) {
        fs->CloseFile(file);
        return DataHandle();
    }
    unsigned char* bytes = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(size), __FILE__, __LINE__));
    if (!bytes) {
        fs->CloseFile(file);
        return DataHandle();
    }
    // Never past the size measured above, even if the file grows meanwhile.
    int total = 0;
    // Reads at most 64 KiB at a time: a file of 100000 bytes takes chunks of 65536 and 34464 when
    // reads come back full. A short read just continues from total.
    while (total < size) {
        int chunk = size - total < 65536 ? size - total : 65536;
        int got = file->Read(bytes + total, 1, chunk);
        if (got <= 0)
            break;
        total += got;
    }
    fs->CloseFile(file);
    // A file that ended early is still loaded with the bytes obtained; only an empty result is
    // dropped.
    if (total < 1) {
        VurFree(bytes);
        return DataHandle();
    }
    StreamMemoryBufferParams params;
    params.buffer = bytes;
    params.size = total;
    params.copy = false;
    // From here the stream frees the buffer, so it must come from VurAlloc and must not be freed
    // here.
    params.takeOwnership = true;
    return VurEngine::GetVurEngine()->LoadDataSource(0, &params, decoderType, nullptr, group);
}

DataHandle VurUtils::LoadDataSourceFromFileAsRAW(const char* name, int decoderType, int group)
{
    VurEngine* engine = VurEngine::GetVurEngine();
    // Builds the ordinary source first and lets the engine convert it to raw data.
    DataHandle streamed = engine->LoadDataSource(1, const_cast<char*>(name), decoderType, nullptr, group);
    return engine->ConvertToRawSource(streamed);
}

} // namespace vur
