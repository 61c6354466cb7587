/*
 * Reads byte ranges from an engine file that it holds a reference to for its whole lifetime.
 */
#include "eng/collada/COnDemandReader.h"
#include "eng/io/IReadFile.h"

namespace eng {
namespace collada {

COnDemandReader::COnDemandReader(io::IReadFile* file) : File(file)
{
    if (File)
        File->grab();
}

COnDemandReader::~COnDemandReader()
{
    if (File)
        File->drop();
}

bool COnDemandReader::read(u32 size, u32 position, void* buffer)
{
    // Added in 64 bits, since position plus size could wrap in 32 and pass the check.
    if (!File || u64(position) + size > u64(File->getSize()) || !File->seek(long(position)))
        return false;
    return File->read(buffer, size) == s32(size);
}

bool COnDemandReader::read(u32 size, u32 position, void* buffer, Callback, void*)
{
    return read(size, position, buffer);
}

} // namespace collada
} // namespace eng
