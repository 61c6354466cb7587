/*
 * Implements read files over a disk file, a window onto another file and a memory block, plus a
 * small stream on top. In all three, read() is readAt() at the object's own position followed by
 * an advance, so limits and short reads are handled in readAt(). Lifetime runs on references:
 * windows and streams grab the file they use and drop it when destroyed, and the create functions
 * return an object the caller must drop. Failed creation gives null.
 */
#include "base/io/ReadResFile.h"
#include "base/io/ResFileStream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Generic positional read for files without one of their own: save, seek, read, restore.
// Not safe against concurrent use of the same object, like every other operation on it.
int IReadResFile::readAt(void* buffer, unsigned size, long offset) const
{
    auto* self = const_cast<IReadResFile*>(this);
    const long saved = self->getPos();
    if (!self->seek(offset, false))
        return 0;
    const int n = self->read(buffer, size);
    self->seek(saved, false);
    return n;
}

// ---------------------------------------------------------------- disk file

CReadResFile::CReadResFile(const char* name) : m_name(name ? name : "")
{
    openFile();
}

CReadResFile::~CReadResFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

namespace {

// The name lower-cased where the file system does not have it as written: the folders that exist
// as given (a home folder with capitals) keep their case.
std::string LowerCasedBelowExistingFolder(const std::string& name)
{
    size_t kept = 0;
    // Walks up from the deepest folder to the first that exists. For "/Home/Me/Data/Tex.PNG" with
    // only "/Home/Me" present, the result is "/Home/Me/data/tex.png". The slash > 0 test ends the
    // walk at the root and keeps slash - 1 from wrapping; if no folder is found, the whole name is
    // lower-cased.
    for (size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0; slash = name.rfind('/', slash - 1)) {
        struct stat st {};
        if (stat(name.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            kept = slash;
            break;
        }
    }
    std::string lower = name;
    // The cast to unsigned char matters: tolower is undefined for negative values, which UTF-8
    // bytes can be where char is signed.
    for (size_t i = kept; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    return lower;
}

} // namespace

void CReadResFile::openFile()
{
    if (m_name.empty())
        return;
    m_stream = std::fopen(m_name.c_str(), "rb");
    if (!m_stream)
        m_stream = std::fopen(LowerCasedBelowExistingFolder(m_name).c_str(), "rb");
    if (!m_stream)
        return;
    // Only regular files: a directory opens with fopen but has no meaningful size.
    struct stat st {};
    if (fstat(fileno(m_stream), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(m_stream);
        m_stream = nullptr;
        return;
    }
    // The descriptor still belongs to m_stream and is closed by fclose, so it must not be closed
    // separately.
    m_fd = fileno(m_stream);
    m_size = static_cast<long>(st.st_size);
    m_pos = 0;
}

int CReadResFile::readAt(void* buffer, unsigned size, long offset) const
{
    if (m_fd < 0 || offset < 0 || buffer == nullptr)
        return 0;
    // The count is returned as int, so larger requests are cut to what int can hold.
    size = std::min<unsigned>(size, INT_MAX);
    unsigned done = 0;
    // pread may deliver less than asked, so it is repeated until the request is filled, the file
    // ends or a real error occurs. An error after some bytes returns those bytes; callers cannot
    // tell an error from the end of the file.
    while (done < size) {
        const ssize_t n = pread(m_fd, static_cast<char*>(buffer) + done, size - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<unsigned>(n);
    }
    return static_cast<int>(done);
}

int CReadResFile::read(void* buffer, unsigned size)
{
    if (!isOpen())
        return 0;
    const int n = readAt(buffer, size, m_pos);
    m_pos += n;
    return n;
}

bool CReadResFile::seek(long position, bool relative)
{
    if (!isOpen())
        return false;
    long target = position;
    if (relative) {
        if (__builtin_add_overflow(m_pos, position, &target))
            return false;
    }
    // Only the lower bound is checked: a position past the end is accepted, and reads from there
    // return 0.
    if (target < 0)
        return false;
    m_pos = target;
    return true;
}

IReadResFile* CReadResFile::clone() const
{
    // Opens the file again by name, which gives the clone its own stream and descriptor instead of
    // sharing this one's.
    auto* f = new CReadResFile(getFullPath());
    f->seek(getPos(), false);
    return f;
}

// ---------------------------------------------------------------- window

CLimitReadResFile::CLimitReadResFile(IReadResFile* file, long start, long size, const char* name)
    : m_name(name ? name : ""), m_size(size), m_start(start), m_end(start + size), m_file(file), m_pos(start)
{
    m_file->grab();
}

CLimitReadResFile::~CLimitReadResFile()
{
    if (m_ownStream)
        m_ownStream->drop();
    m_file->drop();
}

int CLimitReadResFile::readAt(void* buffer, unsigned size, long offset) const
{
    if (offset < 0 || offset >= m_size)
        return 0;
    const long left = m_size - offset;
    // Cuts the request at the window's end: with a size of 100, asking for 32 bytes at offset 90
    // reads 10.
    const unsigned n = static_cast<long>(size) > left ? static_cast<unsigned>(left) : size;
    return m_file->readAt(buffer, n, m_start + offset);
}

int CLimitReadResFile::read(void* buffer, unsigned size)
{
    if (m_pos >= m_end)
        return 0;
    const int n = readAt(buffer, size, m_pos - m_start);
    m_pos += n;
    return n;
}

bool CLimitReadResFile::seek(long position, bool relative)
{
    long target;
    if (relative) {
        // m_pos is absolute in the underlying file. A relative move past the end stops at the end,
        // while one before the start fails. With a window from 100 to 150 and m_pos at 120, +60
        // lands on 150 and -30 gives 90, which is refused below. After an overflow target is
        // meaningless, so the sign of position picks the side.
        if (__builtin_add_overflow(m_pos, position, &target) || target > m_end)
            target = position > 0 ? m_end : m_start - 1;
    } else {
        // Absolute positions are refused rather than clamped; m_size itself is allowed and means
        // the end.
        if (position < 0 || position > m_size)
            return false;
        target = m_start + position;
    }
    if (target < m_start)
        return false;
    m_pos = target;
    return true;
}

IReadResFile* CLimitReadResFile::clone() const
{
    auto* f = new CLimitReadResFile(m_file, m_start, m_size, m_name.c_str());
    f->m_pos = m_pos;
    return f;
}

FILE* CLimitReadResFile::GetFilePtr()
{
    // A stream of our own, so that a stdio reader seeking it does not move anyone else's.
    if (!m_ownStream) {
        // Asked first so that a file without a stdio stream, such as a memory file, is not cloned
        // for nothing.
        if (!m_file->GetFilePtr())
            return nullptr;
        m_ownStream = m_file->clone();
    }
    // The stream is not moved to the window; the caller has to seek to GetBaseOffset() for its
    // first byte.
    return m_ownStream ? m_ownStream->GetFilePtr() : nullptr;
}

long CLimitReadResFile::GetBaseOffset() const
{
    // Nested windows add up: one starting at 30 inside another that starts at 1000 in a disk file
    // gives 1030.
    return m_start + m_file->GetBaseOffset();
}

// ---------------------------------------------------------------- memory

CMemoryReadResFile::CMemoryReadResFile(void* buffer, long size, const char* name, bool deleteMemoryWhenDropped)
    : m_buffer(static_cast<const char*>(buffer)), m_size(size < 0 ? 0 : size), m_name(name ? name : "")
{
    // The buffer must come from new char[] to be owned. Without ownership the caller has to keep
    // it alive for this object and its clones.
    if (deleteMemoryWhenDropped && buffer)
        m_owner.reset(static_cast<char*>(buffer));
}

int CMemoryReadResFile::readAt(void* buffer, unsigned size, long offset) const
{
    if (offset < 0 || offset >= m_size || !m_buffer)
        return 0;
    const long left = m_size - offset;
    long n = static_cast<long>(size) > left ? left : static_cast<long>(size);
    n = std::min<long>(n, INT_MAX);
    if (n < 1)
        return 0;
    std::memcpy(buffer, m_buffer + offset, static_cast<size_t>(n));
    return static_cast<int>(n);
}

int CMemoryReadResFile::read(void* buffer, unsigned size)
{
    const int n = readAt(buffer, size, m_pos);
    m_pos += n;
    return n;
}

bool CMemoryReadResFile::seek(long position, bool relative)
{
    long target = position;
    if (relative && __builtin_add_overflow(m_pos, position, &target))
        return false;
    if (target < 0 || target > m_size)
        return false;
    m_pos = target;
    return true;
}

const void* CMemoryReadResFile::getBuffer(long* position)
{
    // The pointer returned is the start of the block, not the current position, which is reported
    // separately.
    if (position)
        *position = m_pos;
    return m_buffer;
}

IReadResFile* CMemoryReadResFile::clone() const
{
    auto* f = new CMemoryReadResFile();
    f->m_buffer = m_buffer;
    // Sharing the owner lets the clone use the same bytes without a copy, even after this object
    // is gone.
    f->m_owner = m_owner;
    f->m_size = m_size;
    f->m_pos = m_pos;
    f->m_name = m_name;
    return f;
}

// ---------------------------------------------------------------- creation

IReadResFile* createReadFile(const char* name)
{
    auto* f = new CReadResFile(name);
    if (!f->isOpen()) {
        f->drop();
        return nullptr;
    }
    return f;
}

IReadResFile* createLimitReadFile(const char* name, IReadResFile* file, long size)
{
    if (!file)
        return nullptr;
    return createLimitReadFileAt(name, file, file->getPos(), size);
}

IReadResFile* createLimitReadFileAt(const char* name, IReadResFile* file, long start, long size)
{
    // Written as a subtraction so that the check cannot overflow itself; it keeps start + size
    // within long. The range is not compared with the file's size, so a window reaching past the
    // end gives short reads.
    if (!file || start < 0 || size < 0 || size > LONG_MAX - start)
        return nullptr;
    return new CLimitReadResFile(file, start, size, name);
}

IReadResFile* createMemoryReadFile(void* buffer, long size, const char* name, bool deleteMemoryWhenDropped)
{
    return new CMemoryReadResFile(buffer, size, name, deleteMemoryWhenDropped);
}

// ---------------------------------------------------------------- stream

CResFileStream::CResFileStream(IReadResFile* file) : m_file(file)
{
    if (m_file)
        m_file->grab();
}

CResFileStream::~CResFileStream()
{
    if (m_file)
        m_file->drop();
    m_file = nullptr;
    m_end = false;
}

int CResFileStream::read(unsigned char* buffer, int size)
{
    if (!m_file || size <= 0)
        return 0;
    const int n = m_file->read(buffer, static_cast<unsigned>(size));
    // A short read does not set the flag: with 10 bytes left, a read of 16 returns 10 and only the
    // next one, returning 0, marks the end.
    if (n == 0)
        m_end = true;
    return n;
}

void CResFileStream::setInputFileObject(IReadResFile* file)
{
    if (!file || file == m_file)
        return;
    // Grabbed before the old file is dropped, because the old one may be a window holding the last
    // reference to the new one.
    file->grab();
    if (m_file)
        m_file->drop();
    m_file = file;
}
