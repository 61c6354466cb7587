/*
 * Supplies three backings for the callback table of ut_file: C stdio streams, memory buffers and a
 * read-ahead layer over another ut_file. A constructor picks the callbacks and a data pointer, and
 * the class's inline wrappers hand that pointer back on each call, so callers read and seek
 * without knowing the backing. The current position lives in the backing, not in ut_file. The
 * destructor runs the close callback, which releases the backing's state; for the read-ahead layer
 * that leaves the source open, so the source has to outlive it.
 */
#include "fplayer/src/base/ut_file.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace fplayer {

const ut_file::memory_buffer_enum ut_file::memory_buffer{};

// ---- platform files

void* fs_open_func(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return std::fopen(path, mode);
}

int fs_read_func(void* buffer, int count, void* stream)
{
    // A negative count cast to size_t would become a huge length, so it is stopped here.
    if (count <= 0)
        return 0;
    return (int)std::fread(buffer, 1, (size_t)count, static_cast<FILE*>(stream));
}

int fs_write_func(const void* data, int count, void* stream)
{
    if (count <= 0)
        return 0;
    return (int)std::fwrite(data, 1, (size_t)count, static_cast<FILE*>(stream));
}

int fs_seek_func(int position, void* stream)
{
    FILE* f = static_cast<FILE*>(stream);
    std::clearerr(f);
    return std::fseek(f, position, SEEK_SET) == 0 ? ut_file::TU_FILE_NO_ERROR : ut_file::TU_FILE_SEEK_ERROR;
}

int fs_seek_to_end_func(void* stream)
{
    return std::fseek(static_cast<FILE*>(stream), 0, SEEK_END) == 0 ? ut_file::TU_FILE_NO_ERROR
                                                                     : ut_file::TU_FILE_SEEK_ERROR;
}

int fs_tell_func(const void* stream)
{
    return (int)std::ftell(static_cast<FILE*>(const_cast<void*>(stream)));
}

// feof turns true only after a read has run into the end. A stream read exactly to its last byte
// still reports false, unlike a memory file, which compares position with size.
bool fs_get_eof_func(void* stream)
{
    return std::feof(static_cast<FILE*>(stream)) != 0;
}

int fs_close_func(void* stream)
{
    return std::fclose(static_cast<FILE*>(stream)) == 0 ? ut_file::TU_FILE_NO_ERROR : ut_file::TU_FILE_CLOSE_ERROR;
}

// ---- ut_file

ut_file::ut_file(void* appdata, ut_read_func rf, ut_write_func wf, ut_seek_func sf, ut_seek_to_end_func ef,
                 ut_tell_func tf, ut_get_eof_func gef, ut_close_func cf)
    : m_data(appdata), m_read(rf), m_write(wf), m_seek(sf), m_seek_to_end(ef), m_tell(tf), m_get_eof(gef),
      m_close(cf)
{
}

ut_file::ut_file(const char* path, const char* mode)
{
    m_data = fs_open_func(path, mode);
    // The callbacks stay null after a failed open, so the wrappers fall back to 0 bytes read, end
    // of file and seek error, and the destructor has nothing to close.
    if (!m_data) {
        m_error = TU_FILE_OPEN_ERROR;
        return;
    }
    m_unused = reinterpret_cast<void*>(&fs_open_func);
    m_read = fs_read_func;
    m_write = fs_write_func;
    m_seek = fs_seek_func;
    m_seek_to_end = fs_seek_to_end_func;
    m_tell = fs_tell_func;
    m_get_eof = fs_get_eof_func;
    m_close = fs_close_func;
}

namespace {

struct mem_file {
    membuf m_buf;
    // Kept between 0 and the buffer's size by seek, read and write, so a write can never leave a
    // gap.
    int m_position = 0;
    bool m_read_only = false;
};

int mem_read(void* dst, int n, void* data)
{
    mem_file* f = static_cast<mem_file*>(data);
    const int left = f->m_buf.size() - f->m_position;
    // Near the end the read is shortened: at position 8 of 10 bytes, asking for 5 copies 2.
    const int count = n < left ? n : left;
    if (count <= 0)
        return 0;
    std::memcpy(dst, f->m_buf.data() + f->m_position, (size_t)count);
    f->m_position += count;
    return count;
}

int mem_write(const void* src, int n, void* data)
{
    mem_file* f = static_cast<mem_file*>(data);
    if (n <= 0)
        return 0;
    // Summed in 64 bits because position plus n can exceed an int; the limit below keeps the
    // narrowing casts valid.
    const long long end = (long long)f->m_position + n;
    if (end > f->m_buf.size()) {
        if (f->m_read_only || end > 0x7fffff00LL)
            return 0;
        if (end > f->m_buf.get_capacity())
            f->m_buf.reserve(membuf::capacity((int)end));
        f->m_buf.m_size = (int)end;
    }
    std::memcpy(f->m_buf.data() + f->m_position, src, (size_t)n);
    f->m_position += n;
    return n;
}

int mem_seek(int p, void* data)
{
    mem_file* f = static_cast<mem_file*>(data);
    // An out-of-range seek still moves the position to the nearest end before reporting the error.
    // With 10 bytes, seeking to 12 leaves it at 10; seeking to exactly 10 succeeds.
    if (p < 0) {
        f->m_position = 0;
        return ut_file::TU_FILE_SEEK_ERROR;
    }
    if (p > f->m_buf.size()) {
        f->m_position = f->m_buf.size();
        return ut_file::TU_FILE_SEEK_ERROR;
    }
    f->m_position = p;
    return ut_file::TU_FILE_NO_ERROR;
}

int mem_seek_to_end(void* data)
{
    mem_file* f = static_cast<mem_file*>(data);
    f->m_position = f->m_buf.size();
    return ut_file::TU_FILE_NO_ERROR;
}

int mem_tell(const void* data)
{
    return static_cast<const mem_file*>(data)->m_position;
}

bool mem_get_eof(void* data)
{
    const mem_file* f = static_cast<const mem_file*>(data);
    return f->m_position >= f->m_buf.size();
}

int mem_close(void* data)
{
    mem_file* f = static_cast<mem_file*>(data);
    // The object was built by placement new on the player's heap, so its destructor is run by hand
    // before the block is freed.
    f->~mem_file();
    free_internal(f, sizeof(mem_file));
    return ut_file::TU_FILE_NO_ERROR;
}

} // namespace

ut_file::ut_file(memory_buffer_enum, int size, const void* data)
    : ut_file(nullptr, mem_read, mem_write, mem_seek, mem_seek_to_end, mem_tell, mem_get_eof, mem_close)
{
    mem_file* f = new (malloc_internal(sizeof(mem_file))) mem_file();
    // Replaces the default-built buffer in place with one over the caller's data, which must stay
    // alive as long as this file.
    f->m_buf.~membuf();
    new (&f->m_buf) membuf(true, data, size);
    f->m_read_only = true;
    m_data = f;
}

ut_file::ut_file(memory_buffer_enum)
    : ut_file(nullptr, mem_read, mem_write, mem_seek, mem_seek_to_end, mem_tell, mem_get_eof, mem_close)
{
    m_data = new (malloc_internal(sizeof(mem_file))) mem_file();
}

ut_file::~ut_file()
{
    if (m_close)
        m_close(m_data);
    m_data = nullptr;
    m_read = nullptr;
    m_write = nullptr;
    m_seek = nullptr;
    m_seek_to_end = nullptr;
    m_tell = nullptr;
    m_get_eof = nullptr;
    m_close = nullptr;
}

// Loops because a callback may deliver fewer bytes than asked. Stops at end of file, on an error
// or on an empty read, and the buffer's size is left unchanged even when fewer bytes arrive.
int ut_file::read_fully(membuf* buf, int count)
{
    if (!buf)
        return 0;
    if (count == -1)
        count = buf->size();
    if (count > buf->size())
        count = buf->size(); // never write past the buffer
    int offset = 0;
    while (count > 0 && !get_eof()) {
        const int n = read_bytes(buf->data() + offset, count);
        if (m_error != TU_FILE_NO_ERROR || n <= 0)
            break;
        offset += n;
        count -= n;
    }
    return offset;
}

// ---- buffered file

namespace {

const int BUFFER_SIZE = 4096;

struct buffered_file {
    ut_file* m_source;
    unsigned char m_buffer[BUFFER_SIZE];
    int m_buffer_position; // source position of the buffer's first byte
    // Bytes not yet handed out, starting at m_offset; m_offset + m_unread is the number of bytes
    // held.
    int m_unread;
    int m_offset;
};

int buf_read(void* dst, int n, void* data)
{
    buffered_file* f = static_cast<buffered_file*>(data);
    if (n < 1)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dst);
    int copied = 0;
    while (copied < n) {
        if (f->m_unread <= 0) {
            // Must be taken before the read moves the source, since buf_tell and buf_seek measure
            // from the first buffered byte.
            f->m_buffer_position = f->m_source->get_position();
            const int got = f->m_source->read_bytes(f->m_buffer, BUFFER_SIZE);
            f->m_offset = 0;
            f->m_unread = got > 0 ? got : 0;
            if (got <= 0)
                return copied;
        }
        const int want = n - copied;
        // Takes what the buffer has, then refills. Reading 5000 bytes from a long source copies
        // 4096, refills, copies 904 and leaves 3192 unread.
        const int take = want < f->m_unread ? want : f->m_unread;
        std::memcpy(out + copied, f->m_buffer + f->m_offset, (size_t)take);
        copied += take;
        f->m_offset += take;
        f->m_unread -= take;
    }
    return copied;
}

int buf_write(const void*, int, void*)
{
    return 0;
}

int buf_seek(int p, void* data)
{
    buffered_file* f = static_cast<buffered_file*>(data);
    const long long delta = (long long)p - f->m_buffer_position;
    const int filled = f->m_offset + f->m_unread;
    // Only move inside the bytes actually held; anything else goes to the source.
    if (delta < 0 || delta >= BUFFER_SIZE || delta > filled) {
        const int err = f->m_source->set_position(p);
        f->m_buffer_position = f->m_source->get_position();
        f->m_unread = 0;
        f->m_offset = 0;
        return (err == ut_file::TU_FILE_NO_ERROR && f->m_buffer_position == p) ? ut_file::TU_FILE_NO_ERROR
                                                                                : ut_file::TU_FILE_SEEK_ERROR;
    }
    f->m_offset = (int)delta;
    f->m_unread = filled - (int)delta;
    return ut_file::TU_FILE_NO_ERROR;
}

int buf_seek_to_end(void* data)
{
    buffered_file* f = static_cast<buffered_file*>(data);
    const int err = f->m_source->go_to_end();
    f->m_buffer_position = f->m_source->get_position();
    f->m_unread = 0;
    f->m_offset = 0;
    return err;
}

int buf_tell(const void* data)
{
    const buffered_file* f = static_cast<const buffered_file*>(data);
    return f->m_buffer_position + f->m_offset;
}

bool buf_get_eof(void* data)
{
    buffered_file* f = static_cast<buffered_file*>(data);
    // The source runs ahead of the reader, so its end counts only once the buffer is drained.
    return f->m_unread <= 0 && f->m_source->get_eof();
}

int buf_close(void* data)
{
    free_internal(data, sizeof(buffered_file));
    return ut_file::TU_FILE_NO_ERROR;
}

} // namespace

ut_file* get_buffered_file(ut_file* source)
{
    // Raw memory with no constructor run, so each field but the block itself is set here; zero
    // unread bytes make the first read fill it.
    buffered_file* f = static_cast<buffered_file*>(malloc_internal(sizeof(buffered_file)));
    f->m_source = source;
    f->m_buffer_position = source->get_position();
    f->m_unread = 0;
    f->m_offset = 0;
    return new ut_file(f, buf_read, buf_write, buf_seek, buf_seek_to_end, buf_tell, buf_get_eof, buf_close);
}

} // namespace fplayer
