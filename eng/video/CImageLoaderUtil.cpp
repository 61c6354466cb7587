/*
 * Helpers shared by the image readers and writers: fetching the remaining bytes of a file, simple
 * file name tests and error logging. restOf avoids a copy when the file exposes a memory buffer
 * and otherwise falls back on readRest; both enforce the same size cap.
 */
#include "eng/video/CImageLoaderUtil.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"

#include <cstring>

namespace eng {
namespace video {
namespace image_file {

bool readRest(io::IReadFile* file, std::vector<u8>& out)
{
    out.clear();
    if (!file)
        return false;
    const long size = file->getSize();
    const long pos = file->getPos();
    if (size < 0 || pos < 0 || pos > size || size - pos > MaxImageFileBytes)
        return false;
    // The cap of 256 MiB keeps the size within s32, so comparing it with the read result below is
    // exact.
    out.resize((std::size_t)(size - pos));
    if (out.empty())
        return true;
    return file->read(out.data(), (u32)out.size()) == (s32)out.size();
}

const u8* restOf(io::IReadFile* file, std::vector<u8>& storage, std::size_t& size)
{
    size = 0;
    long pos = 0;
    const char* memory = file ? file->getBuffer(&pos) : nullptr;
    if (memory) {
        const long total = file->getSize();
        if (pos < 0 || pos > total || total - pos > MaxImageFileBytes)
            return nullptr;
        size = (std::size_t)(total - pos);
        // Points into the file's own memory, so it is valid only as long as that buffer; storage
        // stays untouched and the file position does not move.
        return reinterpret_cast<const u8*>(memory) + pos;
    }
    if (!readRest(file, storage))
        return nullptr;
    size = storage.size();
    return storage.data();
}

bool nameContains(const char* fileName, const char* text)
{
    return fileName && std::strstr(fileName, text) != nullptr;
}

const char* extensionOf(const char* fileName)
{
    if (!fileName)
        return "";
    const char* dot = std::strrchr(fileName, '.');
    // The result keeps the dot, points into fileName and is never null, so callers can compare it
    // directly.
    return dot ? dot : "";
}

void logError(const char* text, io::IReadFile* file)
{
    os::Printer::log(text, file ? file->getFileName() : "", ELL_ERROR);
}

} // namespace image_file
} // namespace video
} // namespace eng
