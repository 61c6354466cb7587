#pragma once
#include "eng/io/CFileSystem.h"

#include <vector>

namespace eng {
namespace io {

class CPackReader;
class CZipReader;

// The game's file system: its pack readers (with their merged patches) are searched
// before the engine's zip, PAK and folder archives, and the disk is left out once the
// archives-only switch is on. Zip archives nested in files are not looked into.
class CMTFileSystem : public CFileSystem {
public:
    CMTFileSystem();
    ~CMTFileSystem() override;

    IReadFile* createAndOpenFile(const char* fileName) override;
    bool existFile(const char* fileName) override;
    using CFileSystem::existFile;

    // Appends a reader the game made itself to the engine's zip list (a reference is
    // taken). A true archivesOnly switches the disk off, even for a null reader.
    virtual bool addZipFileArchive(CZipReader* reader, bool archivesOnly, u32 unused = 0);
    // Appends a pack reader to the packs searched first (a reference is taken). A true
    // archivesOnly switches the disk off, even for a null reader.
    virtual bool addPackFileArchive(CPackReader* reader, bool archivesOnly, u32 unused = 0);
    using CFileSystem::addZipFileArchive;

    // Once set, never cleared.
    bool isArchivesOnly() const { return ArchivesOnly; }
    u32 getPackFileArchiveCount() const { return (u32)PackFileSystems.size(); }

private:
    bool ArchivesOnly;
    std::vector<CPackReader*, core::SAllocator<CPackReader*>> PackFileSystems;
};

} // namespace io
} // namespace eng
