#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"
#include "eng/io/IXMLReader.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace io {

class IReadFile;
class IWriteFile;
class IXMLWriter;
class IAttributes;
class CFileList;

// The engine's file system as the device and its users reach it: files by name from the
// mounted archives before the disk, XML readers and writers, empty attribute lists,
// directory listings and path helpers. Every new object carries one reference for the caller.
//
// The four operations a plain disk file system needs are pure; the others answer with a
// failure here so that such a file system still works, and CFileSystem gives them all.
class IFileSystem : public IReferenceCounted {
public:
    // The file opened for reading, or null.
    virtual IReadFile* createAndOpenFile(const char* fileName) = 0;
    // Null for a null block; with takeOwnership the block (from new[]) goes with the file.
    virtual IReadFile* createMemoryReadFile(void* memory, s32 len, const char* fileName, bool takeOwnership = false);
    virtual IWriteFile* createAndWriteFile(const char* fileName, bool append = false);

    virtual bool addZipFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true,
                                   u32 poolSize = 0);
    virtual bool addFolderFileArchive(const char* folderName, bool ignoreCase = true, bool ignorePaths = true);
    virtual bool addPakFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true);
    // Loads a scrambled name map; its stored names are opened below pathPrefix.
    virtual bool addObfuscationFileMap(const char* fileName, u8 key, const core::stringc& pathPrefix);
    virtual bool removeFileArchive(const char* fileName);

    virtual const char* getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectoryTo(const char* directory) = 0;
    virtual core::stringc getAbsolutePath(const core::stringc& fileName) const;
    // Everything before the last '/' or '\'; "." without one.
    virtual core::stringc getFileDir(const core::stringc& fileName) const;
    // Everything after the last '/' or '\'; without keepExtension, cut before its last '.'.
    virtual core::stringc getFileBasename(const core::stringc& fileName, bool keepExtension = true) const;
    // The process's current directory; null when there is no listing.
    virtual CFileList* createFileList() const;
    // A listing of the named directory, leaving the current directory alone; null when the
    // directory cannot be read.
    virtual CFileList* createFileList(const core::stringc& directory) const;

    virtual bool existFile(const char* fileName) = 0;
    virtual bool existFile(const core::stringc& fileName) { return existFile(fileName.c_str()); }

    virtual IXMLReader* createXMLReader(const char* fileName);
    virtual IXMLReader* createXMLReader(IReadFile* file);
    virtual IXMLReaderUTF8* createXMLReaderUTF8(const char* fileName);
    virtual IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file);
    virtual IXMLWriter* createXMLWriter(const char* fileName);
    virtual IXMLWriter* createXMLWriter(IWriteFile* file);
    // The driver may be null.
    virtual IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr);

    // Unmounts every archive.
    virtual void clear() {}
    virtual s32 releaseUnusedPoolHandles() { return 0; }
    virtual s32 releaseUnusedPoolHandles(const char* archiveName) { return 0; }
};

} // namespace io
} // namespace eng
