/*
 * Writes a disk file through a buffered stdio stream opened in the constructor. When the open
 * fails the object stays usable but inert: writes return 0 and seeks return false.
 */
#include "eng/io/CWriteFile.h"

namespace eng {
namespace io {

CWriteFile::CWriteFile(const char* fileName, bool append) : Filename(fileName ? fileName : "")
{
    if (Filename.empty())
        return;
    File = CFileOpener::open(Filename.c_str(), append ? "ab" : "wb");
}

s32 CWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!File || !buffer)
        return 0;
    return (s32)std::fwrite(buffer, 1, sizeToWrite, File->getStream());
}

void CWriteFile::flush()
{
    if (File)
        std::fflush(File->getStream());
}

// In append mode the C library still puts each write at the end of the file, wherever this moved
// the position.
bool CWriteFile::seek(long finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    return std::fseek(File->getStream(), finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

long CWriteFile::getPos() const
{
    return File ? std::ftell(File->getStream()) : 0;
}

IWriteFile* createWriteFile(const char* fileName, bool append)
{
    CWriteFile* f = new CWriteFile(fileName, append);
    if (f->isOpen())
        return f;
    f->drop();
    return nullptr;
}

} // namespace io
} // namespace eng
