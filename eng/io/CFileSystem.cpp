/*
 * Serves file requests from three lists of mounted archive readers, the disk and nested zips, and
 * builds XML readers, XML writers and directory lists on top. createAndOpenFile takes the first
 * non-null result along that path, and archives and name maps are themselves loaded through it.
 * Each list entry holds one reference to its reader, given up on removal, clear or destruction.
 * Only the lists belong to the object: the working directory and name map are CFileOpener's
 * statics, so a change made through one file system affects all of them.
 */
#include "eng/io/CFileSystem.h"

#include "eng/io/CAttributes.h"
#include "eng/io/CFileList.h"
#include "eng/io/CPakReader.h"
#include "eng/io/CUnZipReader.h"
#include "eng/io/CXMLWriter.h"
#include "eng/io/CZipReader.h"
#include "eng/io/IWriteFile.h"
#include "eng/os/Printer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace eng {
namespace io {

namespace {

// Gives up the list's reference to each reader; clearing afterwards keeps dropped pointers from
// being used or dropped again.
template <class List>
void dropAll(List& list)
{
    for (auto* a : list)
        a->drop();
    list.clear();
}

size_t lastSeparator(const core::stringc& path)
{
    return path.find_last_of("/\\");
}

} // namespace

IFileSystem* createFileSystem() { return new CFileSystem(); }

CFileSystem::CFileSystem()
{
    // The member is a reference to the disk layer's array, so sizeof covers all 1024 bytes.
    // Creating another file system therefore empties the working directory for existing ones too,
    // while the name map is kept.
    std::memset(WorkingDirectory, 0, sizeof(WorkingDirectory));
}

CFileSystem::~CFileSystem()
{
    dropAll(ZipFileSystems);
    dropAll(PakFileSystems);
    dropAll(UnZipFileSystems);
}

IReadFile* CFileSystem::openFromArchives(const char* fileName)
{
    for (size_t i = 0; i < ZipFileSystems.size(); ++i)
        if (IReadFile* f = ZipFileSystems[i]->openFile(fileName))
            return f;
    for (size_t i = 0; i < PakFileSystems.size(); ++i)
        if (IReadFile* f = PakFileSystems[i]->openFile(fileName))
            return f;
    for (size_t i = 0; i < UnZipFileSystems.size(); ++i)
        if (IReadFile* f = UnZipFileSystems[i]->openFile(fileName))
            return f;
    return nullptr;
}

IReadFile* CFileSystem::openFromArchivesOrDisk(const char* fileName)
{
    if (IReadFile* f = openFromArchives(fileName))
        return f;
    return createReadFile(fileName);
}

IReadFile* CFileSystem::createAndOpenFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    if (IReadFile* f = openFromArchivesOrDisk(fileName))
        return f;
    return openNested(fileName);
}

IReadFile* CFileSystem::openNested(const char* fileName)
{
    const core::stringc name(fileName);
    IReadFile* found = nullptr;
    size_t cut = name.rfind('/');
    // Cuts at the last '/' first and moves left. For "a.zip/b.zip/c.txt" it tries "a.zip/b.zip",
    // then "a.zip"; if that opens, cut is 5 and the remaining components start at 6.
    while (cut != core::stringc::npos) {
        const core::stringc prefix = name.substr(0, cut);
        found = prefix.empty() ? nullptr : openFromArchivesOrDisk(prefix.c_str());
        if (found)
            break;
        // With cut at 0, cut - 1 would wrap to npos, and rfind would start again from the end of
        // the name and never finish.
        if (cut == 0)
            break;
        cut = name.rfind('/', cut - 1);
    }
    if (!found)
        return nullptr;
    // Only the longest prefix that opens is considered; when it is not a zip, shorter prefixes are
    // not tried.
    if (!CZipReader::isValid(found)) {
        found->drop();
        return nullptr;
    }

    // One zip level per remaining component; the number of levels is bounded by the name.
    size_t pos = cut + 1;
    for (;;) {
        size_t end = name.find('/', pos);
        if (end == core::stringc::npos)
            end = name.size();
        const core::stringc component = name.substr(pos, end - pos);
        // Case and paths are ignored at each nested level, whatever options the mounted archives
        // use.
        CZipReader* reader = new CZipReader(found, true, true, 0);
        // The local reference is given up once the reader exists, which relies on the reader
        // holding its own. In the same way the opened member has to outlast the reader dropped
        // below.
        found->drop();
        found = reader->openFile(component.c_str());
        reader->drop();
        // Either a component was missing and null is returned, or the last one was reached and the
        // caller receives its reference. Otherwise the member just opened becomes the archive for
        // the next component.
        if (!found || end >= name.size())
            return found;
        pos = end + 1;
    }
}

IReadFile* CFileSystem::createMemoryReadFile(void* memory, s32 len, const char* fileName, bool takeOwnership)
{
    if (!memory)
        return nullptr;
    if (len < 0) {
        os::Printer::log("Memory file with a negative size refused", fileName ? fileName : "", ELL_ERROR);
        return nullptr;
    }
    // The qualifier selects the free function; without it the call would come back to this method.
    return io::createMemoryReadFile(memory, len, fileName, takeOwnership);
}

IWriteFile* CFileSystem::createAndWriteFile(const char* fileName, bool append)
{
    return createWriteFile(fileName, append);
}

bool CFileSystem::addZipFileArchive(const char* fileName, bool ignoreCase, bool ignorePaths, u32 poolSize)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file) {
        os::Printer::log("Could not open zip archive", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    CZipReader* zip = new CZipReader(file, ignoreCase, ignorePaths, poolSize);
    zip->setMounted(true);
    ZipFileSystems.push_back(zip);
    // The reader keeps the archive file alive, so the reference from createAndOpenFile is released
    // here.
    file->drop();
    return true;
}

bool CFileSystem::addPakFileArchive(const char* fileName, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file) {
        os::Printer::log("Could not open PAK archive", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    PakFileSystems.push_back(new CPakReader(file, ignoreCase, ignorePaths));
    file->drop();
    return true;
}

bool CFileSystem::addFolderFileArchive(const char* folderName, bool ignoreCase, bool ignorePaths)
{
    // An empty name would make the root the folder.
    if (!folderName || !*folderName) {
        os::Printer::log("Folder archive without a name refused", ELL_ERROR);
        return false;
    }
    // Only folders are checked for duplicates; the same zip or PAK can be mounted repeatedly, and
    // each removal then takes off one of them.
    for (size_t i = UnZipFileSystems.size(); i-- > 0;)
        if (UnZipFileSystems[i]->getBasename() == folderName)
            return false;
    UnZipFileSystems.push_back(new CUnZipReader(this, folderName, ignoreCase, ignorePaths));
    return true;
}

bool CFileSystem::removeFileArchive(const char* fileName)
{
    if (!fileName)
        return false;
    for (size_t i = 0; i < ZipFileSystems.size(); ++i) {
        IReadFile* f = ZipFileSystems[i]->getArchiveFile();
        // The comparison uses the name that the opened archive file reports, byte for byte, and
        // ends at the first match.
        if (f && std::strcmp(f->getFileName(), fileName) == 0) {
            ZipFileSystems[i]->drop();
            ZipFileSystems.erase(ZipFileSystems.begin() + (long)i);
            return true;
        }
    }
    for (size_t i = 0; i < PakFileSystems.size(); ++i) {
        IReadFile* f = PakFileSystems[i]->getArchiveFile();
        if (f && std::strcmp(f->getFileName(), fileName) == 0) {
            PakFileSystems[i]->drop();
            PakFileSystems.erase(PakFileSystems.begin() + (long)i);
            return true;
        }
    }
    for (size_t i = 0; i < UnZipFileSystems.size(); ++i) {
        if (UnZipFileSystems[i]->getBasename() == fileName) {
            UnZipFileSystems[i]->drop();
            UnZipFileSystems.erase(UnZipFileSystems.begin() + (long)i);
            return true;
        }
    }
    return false;
}

void CFileSystem::descrambleFileMap(char* data, size_t size, u8 key)
{
    // The key is a divisor below, so 0 has to be turned away.
    if (key == 0)
        return;
    // c is the running offset subtracted from each byte. It starts as the key and is then updated
    // from the decoded bytes, so the bytes can only be processed in order from the start. With key
    // 7, byte 104 decodes to 97; b is 48 % 7 = 6, t is 97 / 3 = 32, and c becomes 7 - 6 + 32 = 33.
    // A following byte 131 reads as -125, and -125 - 33 + 256 gives 98.
    int c = key;
    signed char window[3] = {0, 0, 0};
    for (size_t i = 0; i < size; ++i) {
        const int slot = (int)(i % 3);
        int d = (int)(signed char)data[i] - c;
        // d can stay negative: byte -128 with c at 255 gives -383, then -127. The stored byte is
        // masked, but b is computed from d itself (63 here, against 64 for the masked 129), so
        // masking earlier would change the offsets that follow.
        if (d < 0)
            d += 256;
        window[slot] = (signed char)(unsigned char)(d & 0xFF);
        data[i] = (char)(unsigned char)(d & 0xFF);
        const int b = ((d / 2) * (d % 2)) % key;
        // The window holds the last three decoded bytes as signed values, with zeros until three
        // have been seen, so t can be negative.
        const int t = ((int)window[0] + (int)window[1] + (int)window[2]) / 3;
        c = (c + b * (slot - 1) + t) % 256;
        // The remainder keeps the sign of the sum, so this brings c back into 0 to 255.
        if (c < 0)
            c += 256;
    }
}

bool CFileSystem::addObfuscationFileMap(const char* fileName, u8 key, const core::stringc& pathPrefix)
{
    if (key == 0) {
        os::Printer::log("Name map refused: key 0", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return false;
    const long size = file->getSize();
    if (size < 0 || size > MaxObfuscationMapSize) {
        os::Printer::log("Name map refused: bad size", fileName, ELL_ERROR);
        file->drop();
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[(size_t)size + 1]);
    const s32 got = size > 0 ? file->read(buffer.get(), (u32)size) : 0;
    file->drop();
    // Each check comes before the first map entry is written, so a refused file leaves the map as
    // it was.
    if (got != (s32)size) {
        os::Printer::log("Name map refused: short read", fileName, ELL_ERROR);
        return false;
    }
    buffer[(size_t)size] = 0;
    char* text = buffer.get();
    descrambleFileMap(text, (size_t)size, key);

    const size_t markerLength = std::strlen(ObfuscationMapMarker);
    // The marker is compared after descrambling, so it tests the key as well as the end of the
    // data. An empty file is refused here because it is shorter than the marker.
    if ((size_t)size < markerLength || std::memcmp(text + size - markerLength, ObfuscationMapMarker, markerLength) != 0) {
        os::Printer::log("Name map refused: check marker missing", fileName, ELL_ERROR);
        return false;
    }

    const char* p = text;
    const char* const end = text + size - markerLength;
    while (p < end) {
        // Each line is "stored:requested". With prefix "data/", the line "x1.bin:gfx/logo.png"
        // maps "gfx/logo.png" to "data/x1.bin". The first colon splits, so a stored name cannot
        // contain one.
        const char* colon = static_cast<const char*>(std::memchr(p, ':', (size_t)(end - p)));
        if (!colon)
            break;
        const char* lineEnd = static_cast<const char*>(std::memchr(colon + 1, '\n', (size_t)(end - colon - 1)));
        if (!lineEnd)
            lineEnd = end;
        const std::string stored(p, colon);
        const std::string requested(colon + 1, lineEnd);
        // A later line or a later map replaces an earlier entry for the same requested name.
        // Requested names need '/' separators, because resolve converts backslashes before its
        // lookup.
        ObfuscationMap[requested] = pathPrefix + stored;
        // For a last line without a newline this is end + 1, which still lies inside the buffer
        // because the marker follows, and the loop stops.
        p = lineEnd + 1;
    }
    return true;
}

const char* CFileSystem::getWorkingDirectory()
{
    char buf[CFileOpener::WORKING_DIRECTORY_SIZE];
    // Reading into a local buffer first keeps the previous directory when getcwd fails. On success
    // this getter changes the shared working directory, and so how relative names resolve; the
    // returned pointer refers to that same array.
    if (getcwd(buf, sizeof(buf)))
        std::memcpy(WorkingDirectory, buf, sizeof(buf));
    return WorkingDirectory;
}

bool CFileSystem::changeWorkingDirectoryTo(const char* directory)
{
    if (!directory || !*directory)
        return false;
    // Tested before chdir, so that a refusal changes nothing and the stored path is never a cut
    // one.
    if (std::strlen(directory) >= sizeof(WorkingDirectory)) {
        os::Printer::log("Working directory path too long", ELL_ERROR);
        return false;
    }
    if (chdir(directory) != 0)
        return false;
    if (directory[0] == '/') {
        // An absolute path is stored as given, with links unresolved; resolve strips exactly this
        // text from names before its map lookup.
        CFileOpener::setWorkingDirectory(directory);
        return true;
    }
    // A relative path names the new directory only as seen from the old one; names
    // are opened below the directory the process is now in.
    char buf[CFileOpener::WORKING_DIRECTORY_SIZE];
    if (getcwd(buf, sizeof(buf)))
        CFileOpener::setWorkingDirectory(buf);
    else
        CFileOpener::setWorkingDirectory("");
    return true;
}

core::stringc CFileSystem::getAbsolutePath(const core::stringc& fileName) const
{
    char resolved[PATH_MAX];
    // realpath needs the path to exist, so the name of a file yet to be created comes back
    // unchanged.
    if (!realpath(fileName.c_str(), resolved))
        return fileName;
    return core::stringc(resolved);
}

core::stringc CFileSystem::getFileDir(const core::stringc& fileName) const
{
    const size_t sep = lastSeparator(fileName);
    if (sep == core::stringc::npos)
        return ".";
    return fileName.substr(0, sep);
}

core::stringc CFileSystem::getFileBasename(const core::stringc& fileName, bool keepExtension) const
{
    const size_t sep = lastSeparator(fileName);
    const size_t start = sep == core::stringc::npos ? 0 : sep + 1;
    size_t stop = fileName.size();
    if (!keepExtension) {
        const size_t dot = fileName.rfind('.');
        // A dot in a directory name must not count: in "maps.v2/readme" the dot is at 4 and the
        // name starts at 8, so "readme" is kept whole. Only the last extension goes, so "a.tar.gz"
        // gives "a.tar".
        if (dot != core::stringc::npos && dot >= start)
            stop = dot;
    }
    return fileName.substr(start, stop - start);
}

CFileList* CFileSystem::createFileList() const { return new CFileList(); }

CFileList* CFileSystem::createFileList(const core::stringc& directory) const
{
    CFileList* list = new CFileList(directory);
    // Null tells an unreadable directory from an empty one; the overload without a path returns
    // its list in either case.
    if (list->isListed())
        return list;
    list->drop();
    return nullptr;
}

bool CFileSystem::existFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    for (size_t i = 0; i < ZipFileSystems.size(); ++i)
        if (ZipFileSystems[i]->findFile(fileName) >= 0)
            return true;
    for (size_t i = 0; i < PakFileSystems.size(); ++i)
        if (PakFileSystems[i]->findFile(fileName) >= 0)
            return true;
    // Folder readers signal a hit with 1, whereas the zip and PAK results count from 0.
    for (size_t i = 0; i < UnZipFileSystems.size(); ++i)
        if (UnZipFileSystems[i]->findFile(fileName) == 1)
            return true;
    // The temporary handle closes the file at once. Going through open applies the working
    // directory and name map, and makes a directory count as missing. Nested zip names are not
    // tried here.
    return (bool)open(fileName, "rb");
}

IXMLReader* CFileSystem::createXMLReader(const char* fileName)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return nullptr;
    IXMLReader* reader = createXMLReader(file);
    // The XML reader has to hold its own reference to the file; this one is released even when no
    // reader was created.
    file->drop();
    return reader;
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file)
{
    return file ? createIXMLReader(file) : nullptr;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(const char* fileName)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return nullptr;
    IXMLReaderUTF8* reader = createXMLReaderUTF8(file);
    file->drop();
    return reader;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(IReadFile* file)
{
    return file ? createIXMLReaderUTF8(file) : nullptr;
}

IXMLWriter* CFileSystem::createXMLWriter(const char* fileName)
{
    IWriteFile* file = createAndWriteFile(fileName, false);
    if (!file)
        return nullptr;
    IXMLWriter* writer = createXMLWriter(file);
    file->drop();
    return writer;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file) { return new CXMLWriter(file); }

IAttributes* CFileSystem::createEmptyAttributes(video::IVideoDriver* driver) { return new CAttributes(driver); }

void CFileSystem::clear()
{
    // Unmounts the archives only; the name map and working directory stay in force.
    dropAll(ZipFileSystems);
    dropAll(PakFileSystems);
    dropAll(UnZipFileSystems);
}

s32 CFileSystem::releaseUnusedPoolHandles()
{
    s32 released = 0;
    for (CZipReader* zip : ZipFileSystems)
        released += zip->releaseUnusedPoolHandles();
    return released;
}

s32 CFileSystem::releaseUnusedPoolHandles(const char* archiveName)
{
    if (!archiveName)
        return 0;
    for (CZipReader* zip : ZipFileSystems) {
        IReadFile* f = zip->getArchiveFile();
        // Only the first zip with that name is handled, even when it is mounted more than once.
        if (f && std::strcmp(f->getFileName(), archiveName) == 0)
            return zip->releaseUnusedPoolHandles();
    }
    return 0;
}

} // namespace io
} // namespace eng
