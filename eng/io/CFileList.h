#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"

#include <vector>

namespace eng {
namespace io {

// A snapshot of a directory (the process's current one by default): ".." and every other entry
// but ".", directories before files, each group by name without regard to case.
class CFileList : public IReferenceCounted {
public:
    struct FileEntry {
        core::stringc Name;
        core::stringc FullName; // built on first request
        u32 Size = 0;
        bool isDirectory = false;
    };

    CFileList();
    explicit CFileList(const core::stringc& path);
    ~CFileList() override;

    virtual u32 getFileCount() const;
    // Null outside the list.
    virtual const char* getFileName(u32 index) const;
    // The listed path, a '/' when that path is longer than 3 characters, and the name;
    // null outside the list.
    virtual const char* getFullFileName(u32 index);
    // False outside the list.
    virtual bool isDirectory(u32 index) const;

    const core::stringc& getPath() const { return Path; }
    // Whether the directory could be read.
    bool isListed() const { return Listed; }

    // Largest current-directory path asked of the system.
    static constexpr size_t MaxPathBuffer = 65536;

private:
    void list();

    core::stringc Path;
    bool Listed = false;
    std::vector<FileEntry> Files;
};

} // namespace io
} // namespace eng
