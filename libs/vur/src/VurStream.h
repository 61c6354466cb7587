/*
 * Declares byte streams and the cursors that read them, with one pair for memory and one for
 * files. Callers work through the two interfaces: a stream makes a cursor, the cursor seeks and
 * reads, and the same stream destroys it. The stream owns the data or the file name, and a cursor
 * holds just a plain pointer to its stream plus its own position.
 */
#pragma once
#include <string>

namespace vur {

class FileInterface;
class FileSystemInterface;
class StreamCursorInterface;

// One source of bytes (a file or a memory block); hands out independent read cursors.
class StreamInterface {
public:
    StreamInterface() = default;
    virtual ~StreamInterface() = default;
    StreamInterface(const StreamInterface&) = delete;
    StreamInterface& operator=(const StreamInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    virtual int Size() { return m_size; }
    // May return null when the source is empty or couldn't be set up.
    virtual StreamCursorInterface* CreateNewCursor() = 0;
    virtual void DestroyCursor(StreamCursorInterface* cursor) = 0;
    virtual int GetType() = 0;

protected:
    int m_size = 0;
};

class StreamCursorInterface {
public:
    StreamCursorInterface() = default;
    virtual ~StreamCursorInterface() = default;
    StreamCursorInterface(const StreamCursorInterface&) = delete;
    StreamCursorInterface& operator=(const StreamCursorInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // origin 0 start, 1 current, 2 end; 0 on success, -1 on failure
    virtual int Seek(int offset, int origin) = 0;
    virtual bool IsSeekable() = 0;
    virtual int Tell() = 0;
    virtual int Read(unsigned char* dst, int bytes) = 0;
    // By default this copies into the memory ptr already points at, so ptr must be a valid buffer;
    // an override may redirect ptr instead.
    virtual int ReadRef(unsigned char*& ptr, int bytes) { return Read(ptr, bytes); }
    virtual bool EndOfStream() = 0;
    // True tells the caller that ReadRef redirects its pointer into the stream's storage, so no
    // buffer is needed.
    virtual bool AllowBufferReference() { return false; }
};

// Read during construction of the stream only, so it may live on the caller's stack. With neither
// flag set the stream borrows the buffer, which must then outlive it.
struct StreamMemoryBufferParams {
    void* buffer = nullptr;
    int size = 0;
    bool copy = false;
    bool takeOwnership = false;
};

class StreamMemoryBuffer : public StreamInterface {
public:
    explicit StreamMemoryBuffer(const StreamMemoryBufferParams* params);
    ~StreamMemoryBuffer() override;

    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int GetType() override { return 0; }
    unsigned char* GetData() { return m_data; }

private:
    unsigned char* m_data = nullptr;
    // True unless the constructor borrows the buffer or rejects the parameters; the destructor
    // frees the block on this flag.
    bool m_ownsData = true;
};

class StreamMemoryBufferCursor : public StreamCursorInterface {
public:
    explicit StreamMemoryBufferCursor(StreamMemoryBuffer* stream) : m_stream(stream) {}

    int Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    int Tell() override { return m_position; }
    int Read(unsigned char* dst, int bytes) override;
    int ReadRef(unsigned char*& ptr, int bytes) override;
    bool EndOfStream() override { return m_position == m_stream->Size(); }
    bool AllowBufferReference() override { return true; }

private:
    StreamMemoryBuffer* m_stream;
    int m_position = 0;
};

// Keeps the name and size but no open file; Init measures the size and can be called again to
// refresh it.
class StreamCFile : public StreamInterface {
public:
    explicit StreamCFile(const char* name);

    void Init() override;
    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int GetType() override { return 1; }

    const std::string& GetName() const { return m_name; }
    FileSystemInterface* GetFileSystem() { return m_fileSystem; }

private:
    std::string m_name;
    FileSystemInterface* m_fileSystem = nullptr;
};

// Owns an open file of its own, closed in the destructor through the stream's file system.
class StreamCFileCursor : public StreamCursorInterface {
public:
    explicit StreamCFileCursor(StreamCFile* stream) : m_stream(stream) {}
    ~StreamCFileCursor() override;

    void Init() override;
    int Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    int Tell() override;
    int Read(unsigned char* dst, int bytes) override;
    bool EndOfStream() override;

private:
    StreamCFile* m_stream;
    FileInterface* m_file = nullptr;
    // Cached file position; -1 means unknown, to be fetched with Tell on the file.
    int m_position = -1;
};

// params must point to a StreamMemoryBufferParams here, and to a C string file name for the other
// factory.
StreamInterface* StreamMemoryBufferFactory(void* params);
StreamInterface* StreamCFileFactory(void* params);

} // namespace vur
