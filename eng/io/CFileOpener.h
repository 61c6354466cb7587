#pragma once
#include "eng/core/engString.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

namespace eng {
namespace io {

// One open standard I/O stream shared through intrusive handles; the last
// handle closes it. Handles are taken and dropped by callers and by the
// asynchronous-read worker, so the count is atomic.
class CFile {
public:
    CFile(FILE* stream, const std::string& path, bool headerScrambled)
        : RefCount(0), Stream(stream), Path(path), HeaderScrambled(headerScrambled)
    {
    }
    ~CFile()
    {
        if (Stream)
            std::fclose(Stream);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    FILE* getStream() const { return Stream; }
    const std::string& getPath() const { return Path; }
    // Set when the name was found in the name map.
    bool isHeaderScrambled() const { return HeaderScrambled; }

    friend void intrusive_ptr_add_ref(CFile* f) { f->RefCount.fetch_add(1, std::memory_order_relaxed); }
    friend void intrusive_ptr_release(CFile* f)
    {
        if (f->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete f;
    }
    int getRefCount() const { return RefCount.load(); }

private:
    std::atomic<int> RefCount;
    FILE* Stream;
    std::string Path;
    bool HeaderScrambled;
};

typedef boost::intrusive_ptr<CFile> CFilePtr;

// The disk layer below the engine's files: turns a name into an open stream
// through the engine's working directory and name map. The engine file system
// sets both before files are opened; they are read without a lock.
class CFileOpener {
public:
    enum { WORKING_DIRECTORY_SIZE = 1024 };

    // Null handle when the name is empty or fopen fails; nothing is logged.
    static CFilePtr open(const char* name, const char* mode);

    // The path that open() would hand to fopen, and whether the name map matched.
    static std::string resolve(const char* name, bool* headerScrambled);

    // NUL-terminated; empty at start.
    static char WorkingDirectory[WORKING_DIRECTORY_SIZE];
    // File name as asked for (relative to the working directory, '/' separators)
    // -> the path under which the file is stored. Byte-wise, case-sensitive.
    static std::map<std::string, std::string> ObfuscationMap;

    static void setWorkingDirectory(const char* dir);
};

} // namespace io
} // namespace eng
