#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace io {

class IReadFile;

// The engine's file system as the device and its users reach it.
class IFileSystem : public IReferenceCounted {
public:
    // The file opened for reading with one reference for the caller, or null. A relative
    // name is taken from the working directory when one is set.
    virtual IReadFile* createAndOpenFile(const char* fileName) = 0;
    virtual bool existFile(const char* fileName) = 0;
    // False (and nothing changed) for a null or empty directory.
    virtual bool changeWorkingDirectoryTo(const char* directory) = 0;
    // Ends in '/' when set; empty when not.
    virtual const char* getWorkingDirectory() = 0;
};

} // namespace io
} // namespace eng
