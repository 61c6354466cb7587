/*
 * Supplies the default bodies for the optional file system operations, so a subclass that
 * implements only the pure ones is still complete. Factories answer null and mounting calls answer
 * false, while two path helpers hand their input back. Nothing here opens a file or keeps state,
 * so code that may meet such a file system has to test the results.
 */
#include "eng/io/IFileSystem.h"

namespace eng {
namespace io {

// Answers of a file system that has no archives, lists and creators of its own.

IReadFile* IFileSystem::createMemoryReadFile(void*, s32, const char*, bool) { return nullptr; }
IWriteFile* IFileSystem::createAndWriteFile(const char*, bool) { return nullptr; }
bool IFileSystem::addZipFileArchive(const char*, bool, bool, u32) { return false; }
bool IFileSystem::addFolderFileArchive(const char*, bool, bool) { return false; }
bool IFileSystem::addPakFileArchive(const char*, bool, bool) { return false; }
bool IFileSystem::addObfuscationFileMap(const char*, u8, const core::stringc&) { return false; }
bool IFileSystem::removeFileArchive(const char*) { return false; }
// Not resolved against the working directory: "a/b.txt" stays "a/b.txt".
core::stringc IFileSystem::getAbsolutePath(const core::stringc& fileName) const { return fileName; }
core::stringc IFileSystem::getFileDir(const core::stringc&) const { return core::stringc(); }
// Folders and extension stay in this default, whatever the flag says: "a/b.txt" comes back whole.
core::stringc IFileSystem::getFileBasename(const core::stringc& fileName, bool) const { return fileName; }
CFileList* IFileSystem::createFileList() const { return nullptr; }
CFileList* IFileSystem::createFileList(const core::stringc&) const { return nullptr; }
IXMLReader* IFileSystem::createXMLReader(const char*) { return nullptr; }
IXMLReader* IFileSystem::createXMLReader(IReadFile*) { return nullptr; }
IXMLReaderUTF8* IFileSystem::createXMLReaderUTF8(const char*) { return nullptr; }
IXMLReaderUTF8* IFileSystem::createXMLReaderUTF8(IReadFile*) { return nullptr; }
IXMLWriter* IFileSystem::createXMLWriter(const char*) { return nullptr; }
IXMLWriter* IFileSystem::createXMLWriter(IWriteFile*) { return nullptr; }
IAttributes* IFileSystem::createEmptyAttributes(video::IVideoDriver*) { return nullptr; }

} // namespace io
} // namespace eng
