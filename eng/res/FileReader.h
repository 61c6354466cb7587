#pragma once
// The byte source a scene database is loaded through.
#include "eng/core/engTypes.h"

namespace eng {
namespace res {

class FileReader {
public:
    virtual ~FileReader() = default;
    virtual long tell() = 0;
    // Bytes read; fewer than asked at the end or on an error.
    virtual long read(void* buffer, long size) = 0;
    virtual bool seek(long position, bool relative) = 0;
    virtual long getSize() = 0;
};

// Asked for the database a file names before the file is relocated.
class DependencyLoader {
public:
    virtual ~DependencyLoader() = default;
    virtual void loadDependency(const char* name) = 0;
};

} // namespace res
} // namespace eng
