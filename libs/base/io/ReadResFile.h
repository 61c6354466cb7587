#pragma once
#include "base/io/IReadResFile.h"

#include <memory>
#include <string>

// A file on disk. Reads are positional (pread on the descriptor) from the object's own
// position, so the shared stream of a pack is never re-seeked behind another reader's back.
class CReadResFile : public IReadResFile {
public:
    explicit CReadResFile(const char* name);
    ~CReadResFile() override;

    int read(void* buffer, unsigned size) override;
    bool seek(long position, bool relative) override;
    IReadResFile* clone() const override;
    long getSize() const override { return m_size; }
    long getPos() const override { return m_pos; }
    const char* getFileName() const override { return m_name.c_str(); }
    FILE* GetFilePtr() override { return m_stream; }
    long GetBaseOffset() const override { return 0; }
    int readAt(void* buffer, unsigned size, long offset) const override;

    virtual bool isOpen() const { return m_stream != nullptr; }
    virtual const char* getFullPath() const { return m_name.c_str(); }

private:
    void openFile();

    FILE* m_stream = nullptr;
    int m_fd = -1;
    long m_size = 0;
    std::string m_name;
    long m_pos = 0;
};

// A window of size bytes onto another file. The window keeps its own position and reads
// with readAt, so windows sharing one file do not disturb each other.
class CLimitReadResFile : public IReadResFile {
public:
    CLimitReadResFile(IReadResFile* file, long start, long size, const char* name);
    ~CLimitReadResFile() override;

    int read(void* buffer, unsigned size) override;
    bool seek(long position, bool relative) override;
    IReadResFile* clone() const override;
    long getSize() const override { return m_size; }
    long getPos() const override { return m_pos - m_start; }
    const char* getFileName() const override { return m_name.c_str(); }
    FILE* GetFilePtr() override;
    long GetBaseOffset() const override;
    int readAt(void* buffer, unsigned size, long offset) const override;

    virtual const char* getFullPath() const { return m_name.c_str(); }

private:
    std::string m_name;
    long m_size;
    long m_start;
    long m_end;
    IReadResFile* m_file;
    long m_pos;
    // Private handle on the underlying data, made on the first GetFilePtr().
    IReadResFile* m_ownStream = nullptr;
};

// A block of memory, optionally owned (freed with delete[] after the last clone goes).
class CMemoryReadResFile : public IReadResFile {
public:
    CMemoryReadResFile(void* buffer, long size, const char* name, bool deleteMemoryWhenDropped);
    ~CMemoryReadResFile() override = default;

    int read(void* buffer, unsigned size) override;
    bool seek(long position, bool relative) override;
    IReadResFile* clone() const override;
    long getSize() const override { return m_size; }
    long getPos() const override { return m_pos; }
    const char* getFileName() const override { return m_name.c_str(); }
    const void* getBuffer(long* position) override;
    bool isAllInMemory() const override { return true; }
    int readAt(void* buffer, unsigned size, long offset) const override;

    virtual const char* getFullPath() const { return m_name.c_str(); }

private:
    CMemoryReadResFile() = default;

    const char* m_buffer = nullptr;
    std::shared_ptr<char[]> m_owner;
    long m_size = 0;
    long m_pos = 0;
    std::string m_name;
};
