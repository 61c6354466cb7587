#pragma once
#include "eng/core/SAllocator.h"
#include "eng/io/CFileOpener.h"
#include "eng/io/IFileSystem.h"

#include <vector>

namespace eng {
namespace io {

class CZipReader;
class CPakReader;
class CUnZipReader;

// The engine's file system: zip, PAK and folder archives searched in that order, each list
// in the order its archives were mounted, then the disk, then zip archives nested in found
// files ("outer.zip/inner.zip/file"). Lookups only read the lists and may run on several
// threads; mounting, removing, clear, the working directory and name maps are changed while
// no other thread opens files.
class CFileSystem : public IFileSystem {
public:
    CFileSystem();
    ~CFileSystem() override;

    IReadFile* createAndOpenFile(const char* fileName) override;
    IReadFile* createMemoryReadFile(void* memory, s32 len, const char* fileName, bool takeOwnership = false) override;
    IWriteFile* createAndWriteFile(const char* fileName, bool append = false) override;

    // An archive is opened through createAndOpenFile, so it may itself come from a mounted
    // archive. A file of another format mounts as an empty archive.
    bool addZipFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true,
                           u32 poolSize = 0) override;
    // False when a folder of exactly that name (with its separator) is mounted already.
    bool addFolderFileArchive(const char* folderName, bool ignoreCase = true, bool ignorePaths = true) override;
    bool addPakFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true) override;
    // False (nothing loaded) when the map does not open, is not a name map for that key,
    // or the key is 0.
    bool addObfuscationFileMap(const char* fileName, u8 key, const core::stringc& pathPrefix) override;
    // The first zip, else PAK archive whose archive file has that name, else the first
    // folder of that exact path.
    bool removeFileArchive(const char* fileName) override;

    // The process's current directory, which becomes the engine's working directory.
    const char* getWorkingDirectory() override;
    // Changes the process's current directory and makes the engine's working directory
    // follow it; false and nothing changed when the directory cannot be entered.
    bool changeWorkingDirectoryTo(const char* directory) override;
    // The canonical path, or the path unchanged when it cannot be resolved.
    core::stringc getAbsolutePath(const core::stringc& fileName) const override;
    core::stringc getFileDir(const core::stringc& fileName) const override;
    core::stringc getFileBasename(const core::stringc& fileName, bool keepExtension = true) const override;
    CFileList* createFileList() const override;
    CFileList* createFileList(const core::stringc& directory) const override;

    bool existFile(const char* fileName) override;
    using IFileSystem::existFile;

    IXMLReader* createXMLReader(const char* fileName) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLReaderUTF8* createXMLReaderUTF8(const char* fileName) override;
    IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file) override;
    IXMLWriter* createXMLWriter(const char* fileName) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr) override;

    void clear() override;
    s32 releaseUnusedPoolHandles() override;
    s32 releaseUnusedPoolHandles(const char* archiveName) override;

    u32 getZipFileArchiveCount() const { return (u32)ZipFileSystems.size(); }
    u32 getPakFileArchiveCount() const { return (u32)PakFileSystems.size(); }
    u32 getFolderFileArchiveCount() const { return (u32)UnZipFileSystems.size(); }

    // The disk layer's stream opener (working directory and name map applied).
    static CFilePtr open(const char* name, const char* mode) { return CFileOpener::open(name, mode); }

    // The process-wide state of the disk layer, shared with every file system.
    static inline char (&WorkingDirectory)[CFileOpener::WORKING_DIRECTORY_SIZE] = CFileOpener::WorkingDirectory;
    static inline std::map<std::string, std::string>& ObfuscationMap = CFileOpener::ObfuscationMap;

    // Largest name map accepted.
    static constexpr long MaxObfuscationMapSize = 16L * 1024 * 1024;
    // The check marker at the end of a descrambled name map.
    static constexpr const char* ObfuscationMapMarker = "c|-|3k";

    // Descrambles a name map's bytes in place.
    static void descrambleFileMap(char* data, size_t size, u8 key);

protected:
    // The first of the zip, PAK and folder lists that has the file, or null.
    IReadFile* openFromArchives(const char* fileName);
    // The zip, PAK and folder lists followed by the disk.
    IReadFile* openFromArchivesOrDisk(const char* fileName);
    // outer.zip/inner.zip/file: the longest prefix that opens, then one zip level per component.
    IReadFile* openNested(const char* fileName);

    std::vector<CZipReader*, core::SAllocator<CZipReader*>> ZipFileSystems;
    std::vector<CPakReader*, core::SAllocator<CPakReader*>> PakFileSystems;
    std::vector<CUnZipReader*, core::SAllocator<CUnZipReader*>> UnZipFileSystems;
};

// A new engine file system with one reference for the caller.
IFileSystem* createFileSystem();

} // namespace io
} // namespace eng
