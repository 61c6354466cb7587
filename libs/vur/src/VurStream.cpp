/*
 * Serves bytes from a memory block or a named file through cursors that keep their own read
 * positions. A stream holds the source and its size, and CreateNewCursor builds a cursor that
 * points back at the stream, so the stream must outlive its cursors. Memory cursors share one
 * block, while file cursors open the file again for themselves and so don't disturb each other.
 * The factories at the end take an untyped parameter that must match the kind of stream they
 * build.
 */
#include "vur/src/VurStream.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurMemory.h"

#include <cstring>

namespace vur {

StreamMemoryBuffer::StreamMemoryBuffer(const StreamMemoryBufferParams* params)
{
    // A rejected buffer is still freed when ownership was offered, so the caller must not use it
    // after handing it over, even with size 0.
    if (!params || !params->buffer || params->size < 1) {
        if (params && params->buffer && params->takeOwnership)
            VurFree(params->buffer);
        m_ownsData = false;
        return;
    }
    m_size = params->size;
    if (!params->copy) {
        m_data = static_cast<unsigned char*>(params->buffer);
        m_ownsData = params->takeOwnership;
    } else if (params->takeOwnership) {
        // Ownership wins over copying: with both flags set the block is adopted as it is, and
        // m_ownsData keeps its default of true.
        m_data = static_cast<unsigned char*>(params->buffer);
    } else {
        // The copy leaves the caller's buffer with the caller. If no memory comes back, the size
        // drops to 0 to match the null data.
        m_data = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(m_size), __FILE__, __LINE__));
        if (m_data)
            std::memcpy(m_data, params->buffer, static_cast<size_t>(m_size));
        else
            m_size = 0;
    }
}

StreamMemoryBuffer::~StreamMemoryBuffer()
{
    if (m_ownsData && m_data)
        VurFree(m_data);
}

StreamCursorInterface* StreamMemoryBuffer::CreateNewCursor()
{
    if (!m_data)
        return nullptr;
    return VurNew<StreamMemoryBufferCursor>(this);
}

void StreamMemoryBuffer::DestroyCursor(StreamCursorInterface* cursor) { VurDelete(cursor); }

int StreamMemoryBufferCursor::Seek(int offset, int origin)
{
    // The sums are done in 64 bits so that a large offset can't overflow before the range check.
    long long size = m_stream->Size();
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<long long>(m_position) + offset; break;
    // Counts back from the last byte: for 100 bytes, offset 0 gives 99 and offset -1 gives 100,
    // just past the data.
    case 2: target = size - offset - 1; break;
    default: target = m_position; break;
    }
    // A refused seek leaves the position where it was.
    if (target < 0 || target > size)
        return -1;
    m_position = static_cast<int>(target);
    return 0;
}

int StreamMemoryBufferCursor::Read(unsigned char* dst, int bytes)
{
    unsigned char* data = m_stream->GetData();
    if (!dst || !data || bytes < 1)
        return 0;
    // With 100 bytes, position 90 and a request for 20, left is 10, so 10 bytes are copied; at the
    // end the result is 0.
    int left = m_stream->Size() - m_position;
    int n = bytes < left ? bytes : left;
    if (n < 1)
        return 0;
    std::memcpy(dst, data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int StreamMemoryBufferCursor::ReadRef(unsigned char*& ptr, int bytes)
{
    unsigned char* data = m_stream->GetData();
    if (!data || bytes < 1)
        return 0;
    int left = m_stream->Size() - m_position;
    int n = bytes < left ? bytes : left;
    if (n < 1)
        return 0;
    // Points into the stream's block instead of copying, so the pointer is good only while the
    // stream keeps that block.
    ptr = data + m_position;
    m_position += n;
    return n;
}

StreamCFile::StreamCFile(const char* name) : m_name(name ? name : "") { Init(); }

void StreamCFile::Init()
{
    m_size = 0;
    m_fileSystem = FileSystemInterface::GetInstance();
    if (m_name.empty() || !m_fileSystem)
        return;
    // Opened just to measure the size; cursors open the file for themselves.
    FileInterface* file = m_fileSystem->OpenFile(m_name.c_str(), 6);
    if (!file)
        return;
    if (file->Seek(0, 2) == 0) {
        int size = file->Tell();
        m_size = size > 0 ? size : 0;
    }
    m_fileSystem->CloseFile(file);
}

StreamCursorInterface* StreamCFile::CreateNewCursor()
{
    if (m_size <= 0)
        return nullptr;
    // The cursor is returned even if Init can't open the file; its Seek then gives -1 and its Read
    // 0.
    StreamCFileCursor* cursor = VurNew<StreamCFileCursor>(this);
    if (cursor)
        cursor->Init();
    return cursor;
}

void StreamCFile::DestroyCursor(StreamCursorInterface* cursor) { VurDelete(cursor); }

void StreamCFileCursor::Init()
{
    if (!m_file && m_stream->GetFileSystem())
        m_file = m_stream->GetFileSystem()->OpenFile(m_stream->GetName().c_str(), 6);
}

StreamCFileCursor::~StreamCFileCursor()
{
    if (m_file && m_stream->GetFileSystem())
        m_stream->GetFileSystem()->CloseFile(m_file);
}

int StreamCFileCursor::Seek(int offset, int origin)
{
    if (!m_file)
        return -1;
    long long size = m_stream->Size();
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1:
        // -1 means the position isn't known, so the file is asked before a relative move.
        if (m_position == -1)
            m_position = m_file->Tell();
        target = static_cast<long long>(m_position) + offset;
        break;
    case 2: target = size - offset - 1; break;
    default:
        if (m_position == -1)
            m_position = m_file->Tell();
        target = m_position;
        break;
    }
    if (target < 0 || target > size) {
        m_position = -1;
        return -1;
    }
    int result = m_file->Seek(static_cast<int>(target), 0);
    // keep our position in step with the file's
    m_position = result == 0 ? static_cast<int>(target) : -1;
    return result;
}

int StreamCFileCursor::Tell()
{
    if (!m_file)
        return -1;
    return m_position == -1 ? m_file->Tell() : m_position;
}

int StreamCFileCursor::Read(unsigned char* dst, int bytes)
{
    if (!m_file || bytes < 1)
        return 0;
    if (m_position == -1)
        m_position = m_file->Tell();
    int got = m_file->Read(dst, 1, bytes);
    if (m_position >= 0)
        m_position += got;
    return got;
}

bool StreamCFileCursor::EndOfStream()
{
    if (!m_file)
        return true;
    int pos = m_position == -1 ? m_file->Tell() : m_position;
    return pos >= m_stream->Size() - 1;
}

StreamInterface* StreamMemoryBufferFactory(void* params)
{
    return VurNew<StreamMemoryBuffer>(static_cast<StreamMemoryBufferParams*>(params));
}

StreamInterface* StreamCFileFactory(void* params) { return VurNew<StreamCFile>(static_cast<const char*>(params)); }

} // namespace vur
