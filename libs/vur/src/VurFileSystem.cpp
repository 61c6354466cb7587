/*
 * Opens and reads sound files either from disk or from inside a pack, behind one file interface.
 * All raw I/O goes through the function table m_IOFunc, which starts out with the stdio wrappers
 * below. OpenFile builds a path from the last pushed directory, then tries the archive and the
 * disk in the order SetArchive chose. A disk file owns its handle, while a pack entry borrows the
 * handle of its reference-counted entry and keeps its own position. What OpenFile returns must go
 * back through CloseFile.
 */
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurMemory.h"

#include "base/io/IReadResFile.h"
#include "base/io/PackPatchReader.h"

#include <climits>
#include <cstdio>

namespace vur {

// The handle is a void pointer so that the table can hold functions for other kinds of file. The
// result counts whole items, as with fread, not bytes.
size_t readStdIO(void* buffer, size_t size, size_t count, void* handle)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(handle));
}

size_t writeStdIO(const void* data, size_t size, size_t count, void* handle)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(handle));
}

int seekStdIO(void* handle, long offset, int origin)
{
    // An origin other than 1 or 2 counts as the start of the file.
    int whence = origin == 2 ? SEEK_END : (origin == 1 ? SEEK_CUR : SEEK_SET);
    return std::fseek(static_cast<FILE*>(handle), offset, whence);
}

long tellStdIO(void* handle) { return std::ftell(static_cast<FILE*>(handle)); }

void* openStdIO(const char* name, int mode)
{
    // The index is the access mode, so the order is part of the interface: 6 gives "rb" and 11
    // gives "a+b".
    static const char* const kModes[] = {"r", "w", "a", "r+", "w+", "a+", "rb", "wb", "ab", "r+b", "w+b", "a+b"};
    if (!name || mode < 0 || mode > 11)
        return nullptr;
    return std::fopen(name, kModes[mode]);
}

int closeStdIO(void* handle) { return std::fclose(static_cast<FILE*>(handle)); }

VurIOFunctions FileSystemInterface::m_IOFunc = {readStdIO, writeStdIO, seekStdIO, tellStdIO, openStdIO, closeStdIO};
FileSystemInterface* FileSystemInterface::s_instance = nullptr;

FileInterface::FileInterface(void* handle, IReadResFile* entry) : m_handle(handle), m_entry(entry)
{
    if (m_entry)
        m_entry->grab();
}

FileInterface::~FileInterface()
{
    // The handle is closed through the table in place now, not the one that opened it, so do not
    // swap m_IOFunc while files are open.
    if (m_entry)
        m_entry->drop(); // the entry owns the handle
    else if (m_handle)
        FileSystemInterface::m_IOFunc.close(m_handle);
}

int FileInterface::Read(void* buffer, int size, int count)
{
    if (!m_handle || !buffer || size < 1 || count < 1)
        return 0;
    return static_cast<int>(FileSystemInterface::m_IOFunc.read(buffer, size, count, m_handle));
}

int FileInterface::Seek(int offset, VurFileSeekOrigin origin)
{
    if (!m_handle)
        return -1;
    return FileSystemInterface::m_IOFunc.seek(m_handle, offset, origin);
}

int FileInterface::Tell()
{
    if (!m_handle)
        return -1;
    long pos = FileSystemInterface::m_IOFunc.tell(m_handle);
    // A position too large for int is reported as -1, the same value ftell gives on failure,
    // instead of being cut off.
    return pos > INT_MAX ? -1 : static_cast<int>(pos);
}

int FileInterface::Write(const void* data, int size, int count)
{
    if (!m_handle || !data || size < 1 || count < 1)
        return 0;
    return static_cast<int>(FileSystemInterface::m_IOFunc.write(data, size, count, m_handle));
}

FileLimited::FileLimited(void* handle, IReadResFile* entry, long baseOffset, long size)
    : FileInterface(handle, entry), m_base(baseOffset), m_size(size > INT_MAX ? INT_MAX : static_cast<int>(size)),
      m_position(0)
{
    if (m_handle)
        FileSystemInterface::m_IOFunc.seek(m_handle, m_base, 0);
    // A negative size makes the position negative too, and Read then refuses to return data.
    if (m_size < 0)
        m_position = m_size;
}

int FileLimited::Read(void* buffer, int size, int count)
{
    if (!m_handle || !buffer || size < 1 || count < 1 || m_position < 0 || m_position >= m_size)
        return 0;
    long long left = m_size - m_position;
    long long items = count;
    // Only whole items that fit in the entry are read, so a read never runs into the next entry of
    // the pack. With 30 bytes left, 10 items of 4 become 30 / 4 = 7; the next call has 2 bytes
    // left, gets 0 items and returns 0.
    if (static_cast<long long>(size) * count > left)
        items = left / size;
    if (items < 1)
        return 0;
    // Another user of the shared handle may have moved it since the last call, so the position is
    // set from m_position each time.
    if (FileSystemInterface::m_IOFunc.seek(m_handle, m_base + m_position, 0) != 0)
        return 0;
    size_t got = FileSystemInterface::m_IOFunc.read(buffer, size, static_cast<size_t>(items), m_handle);
    // The position moves by whole items only; bytes of a partly read item are read again next
    // time.
    m_position += static_cast<int>(got) * size;
    return static_cast<int>(got);
}

// Offsets are relative to the entry, not the pack. A target past the end parks the position at
// m_size and one before the start parks it at -1; both return -1, and Read gives 0 until a later
// seek succeeds. The sums use long long so that they cannot overflow int.
int FileLimited::Seek(int offset, VurFileSeekOrigin origin)
{
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(m_position) + offset;
        break;
    case 2:
        if (-static_cast<long long>(offset) > m_size) {
            m_position = -1;
            return -1;
        }
        if (offset > 0) {
            m_position = m_size;
            return -1;
        }
        // From the end the offset is zero or negative here: size 30 and offset -5 give 25.
        target = static_cast<long long>(m_size) + offset;
        break;
    default:
        return -1;
    }
    if (target > m_size) {
        m_position = m_size;
        return -1;
    }
    if (target < 0) {
        m_position = -1;
        return -1;
    }
    if (!m_handle)
        return -1;
    int err = FileSystemInterface::m_IOFunc.seek(m_handle, m_base + static_cast<long>(target), 0);
    if (err != 0)
        return err;
    // The position changes only after the real seek worked, so a failed one leaves it as it was.
    m_position = static_cast<int>(target);
    return 0;
}

FileSystemInterface::FileSystemInterface() = default;
FileSystemInterface::~FileSystemInterface() = default;

FileSystemInterface* VurNewFileSystem() { return VurNew<FileSystemStdio>(); }

FileSystemInterface* FileSystemInterface::GetInstance()
{
    if (!s_instance) {
        s_instance = VurNewFileSystem();
        // Creating the instance resets the table, so custom functions must be installed after the
        // first GetInstance call.
        m_IOFunc = {readStdIO, writeStdIO, seekStdIO, tellStdIO, openStdIO, closeStdIO};
    }
    return s_instance;
}

void FileSystemInterface::DestroyInstance()
{
    VurDelete(s_instance);
    s_instance = nullptr;
}

int FileSystemInterface::SetArchive(CPackPatchReader* archive, bool archiveFirst)
{
    m_archive = archive;
    m_archiveFirst = archiveFirst;
    return 0;
}

int FileSystemInterface::PushDirectory(char* dir)
{
    if (!dir)
        return -1;
    m_directories.emplace_back(dir);
    return 0;
}

int FileSystemInterface::PopDirectory()
{
    if (!m_directories.empty())
        m_directories.pop_back();
    return -1;
}

FileInterface* FileSystemInterface::OpenFromArchive(const std::string& path)
{
    IReadResFile* entry = m_archive->openFile(path.c_str());
    if (!entry)
        return nullptr;
    FileInterface* file = nullptr;
    // The FileLimited takes its own reference to the entry, so the drop below gives back only the
    // one from openFile. If no file was made, that drop leaves nothing held here.
    if (void* handle = entry->GetFilePtr())
        file = VurNew<FileLimited>(handle, entry, entry->GetBaseOffset(), entry->getSize());
    entry->drop(); // the file holds its own reference
    return file;
}

FileInterface* FileSystemInterface::OpenFile(char* name, VurFileAccessMode mode)
{
    if (!name)
        return nullptr;
    // Only the last pushed directory counts, and no separator is added: after pushing "a/" and
    // "b/", the name "x" opens "b/x".
    std::string path = m_directories.empty() ? std::string() : m_directories.back();
    path += name;
    if (m_archive && m_archiveFirst) {
        if (FileInterface* file = OpenFromArchive(path))
            return file;
    }
    // Reached also when the archive comes first but lacks the entry, so the disk serves as
    // fallback.
    if (void* handle = m_IOFunc.open(path.c_str(), mode)) {
        FileInterface* file = VurNew<FileInterface>(handle, nullptr);
        // No file object took over the handle, so it has to be closed here.
        if (!file)
            m_IOFunc.close(handle);
        return file;
    }
    if (m_archive && !m_archiveFirst)
        return OpenFromArchive(path);
    return nullptr;
}

int FileSystemInterface::CloseFile(FileInterface* file)
{
    if (!file)
        return -1;
    VurDelete(file);
    return 0;
}

} // namespace vur
