/*
 * Declares the file layer of the sound engine: a table of raw I/O functions, open files, and the
 * file system that hands them out. FileSystemInterface is reached through GetInstance and returns
 * FileInterface objects, which callers use without knowing whether the data lies on disk or in a
 * pack. Both classes go through the shared static table m_IOFunc, so replacing an entry affects
 * files already open.
 */
#pragma once
#include <list>
#include <string>

class CPackPatchReader;
class IReadResFile;

namespace vur {

typedef int VurFileAccessMode;  // 0 "r" ... 6 "rb" ... 11 "a+b"
typedef int VurFileSeekOrigin;  // 0 set, 1 current, 2 end

// The read and write members return item counts, and seek returns 0 on success. The handle that
// open returns is passed unchanged to the others, so the six functions must be replaced as a set.
struct VurIOFunctions {
    size_t (*read)(void* buffer, size_t size, size_t count, void* handle);
    size_t (*write)(const void* data, size_t size, size_t count, void* handle);
    int (*seek)(void* handle, long offset, int origin);
    long (*tell)(void* handle);
    void* (*open)(const char* name, int mode);
    int (*close)(void* handle);
};

size_t readStdIO(void* buffer, size_t size, size_t count, void* handle);
size_t writeStdIO(const void* data, size_t size, size_t count, void* handle);
int seekStdIO(void* handle, long offset, int origin);
long tellStdIO(void* handle);
void* openStdIO(const char* name, int mode);
int closeStdIO(void* handle);

// An open file: a disk file, or (FileLimited) one entry of the sound pack.
class FileInterface {
public:
    FileInterface(void* handle, IReadResFile* entry);
    virtual ~FileInterface();
    // A copy would close the same handle, or drop the same entry reference, a second time.
    FileInterface(const FileInterface&) = delete;
    FileInterface& operator=(const FileInterface&) = delete;

    virtual int Read(void* buffer, int size, int count);
    virtual int Seek(int offset, VurFileSeekOrigin origin);
    virtual int Tell();
    virtual int Write(const void* data, int size, int count);
    virtual void* GetFilePtr() { return m_handle; }

protected:
    void* m_handle;
    bool m_flag = false;
    IReadResFile* m_entry; // reference held; null for a disk file
};

// One entry of a pack file: its handle is shared with the pack, so every read seeks first.
class FileLimited : public FileInterface {
public:
    FileLimited(void* handle, IReadResFile* entry, long baseOffset, long size);

    int Read(void* buffer, int size, int count) override;
    int Seek(int offset, VurFileSeekOrigin origin) override;
    // The position is kept here rather than asked from the handle, which may stand anywhere in the
    // pack.
    int Tell() override { return m_position; }
    // Pack entries are read-only, so zero items are written whatever mode OpenFile was given.
    int Write(const void*, int, int) override { return 0; }

private:
    long m_base;
    int m_size;
    // Offset from m_base, from 0 to m_size; -1 after a seek before the start.
    int m_position;
};

class FileSystemInterface {
public:
    FileSystemInterface();
    virtual ~FileSystemInterface();
    FileSystemInterface(const FileSystemInterface&) = delete;
    FileSystemInterface& operator=(const FileSystemInterface&) = delete;

    virtual FileInterface* OpenFile(char* name, VurFileAccessMode mode);
    virtual int CloseFile(FileInterface* file);
    virtual int SetArchive(CPackPatchReader* archive, bool archiveFirst);
    virtual int PushDirectory(char* dir);
    virtual int PopDirectory();

    // Forwards to the virtual overload, which takes a non-const pointer; an override must
    // therefore not write to the name, as it may be a literal.
    FileInterface* OpenFile(const char* name, VurFileAccessMode mode) { return OpenFile(const_cast<char*>(name), mode); }
    int PushDirectory(const char* dir) { return PushDirectory(const_cast<char*>(dir)); }

    static FileSystemInterface* GetInstance();
    static void DestroyInstance();

    static VurIOFunctions m_IOFunc;

private:
    FileInterface* OpenFromArchive(const std::string& path);

    bool m_archiveFirst = false;
    CPackPatchReader* m_archive = nullptr; // not owned
    // Used as a stack whose last element alone prefixes names in OpenFile.
    std::list<std::string> m_directories;
    static FileSystemInterface* s_instance;
};

class FileSystemStdio : public FileSystemInterface {
};

FileSystemInterface* VurNewFileSystem();

} // namespace vur
