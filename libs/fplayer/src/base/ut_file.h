#pragma once
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/base/utility.h"

#include <cstdint>

namespace fplayer {

typedef int (*ut_read_func)(void* dst, int bytes, void* appdata);
typedef int (*ut_write_func)(const void* src, int bytes, void* appdata);
typedef int (*ut_seek_func)(int pos, void* appdata);
typedef int (*ut_seek_to_end_func)(void* appdata);
typedef int (*ut_tell_func)(const void* appdata);
typedef bool (*ut_get_eof_func)(void* appdata);
typedef int (*ut_close_func)(void* appdata);

// Platform file functions used by ut_file(path, mode).
void* fs_open_func(const char* path, const char* mode);
int fs_read_func(void* buffer, int count, void* stream);
int fs_write_func(const void* data, int count, void* stream);
int fs_seek_func(int position, void* stream);
int fs_seek_to_end_func(void* stream);
int fs_tell_func(const void* stream);
bool fs_get_eof_func(void* stream);
int fs_close_func(void* stream);

// File made of a data pointer and a table of callbacks.
class ut_file {
public:
    enum {
        TU_FILE_NO_ERROR = 0,
        TU_FILE_OPEN_ERROR = 1,
        TU_FILE_SEEK_ERROR = 4,
        TU_FILE_CLOSE_ERROR = 5,
    };

    ut_file(void* appdata, ut_read_func rf, ut_write_func wf, ut_seek_func sf, ut_seek_to_end_func ef,
            ut_tell_func tf, ut_get_eof_func gef, ut_close_func cf);
    ut_file(const char* path, const char* mode);
    // Read-only memory file over size bytes at data (not copied, not freed).
    struct memory_buffer_enum {};
    ut_file(memory_buffer_enum, int size, const void* data);
    // Growable writable memory file.
    explicit ut_file(memory_buffer_enum);
    ~ut_file();
    ut_file(const ut_file&) = delete;
    ut_file& operator=(const ut_file&) = delete;

    static const memory_buffer_enum memory_buffer;

    // Files live on the player's heap, like every other player object.
    static void* operator new(size_t size) { return malloc_internal(size); }
    static void* operator new(size_t size, swf::MemHint) { return malloc_internal(size); }
    static void operator delete(void* p) { free_internal(p, 0); }
    static void operator delete(void* p, swf::MemHint) { free_internal(p, 0); }

    int read_bytes(void* dst, int n) { return (m_read && n > 0) ? m_read(dst, n, m_data) : 0; }
    int write_bytes(const void* src, int n) { return (m_write && n > 0) ? m_write(src, n, m_data) : 0; }
    int set_position(int p) { return m_seek ? m_seek(p, m_data) : TU_FILE_SEEK_ERROR; }
    int go_to_end() { return m_seek_to_end ? m_seek_to_end(m_data) : TU_FILE_SEEK_ERROR; }
    int get_position() const { return m_tell ? m_tell(m_data) : 0; }
    bool get_eof() { return m_get_eof ? m_get_eof(m_data) : true; }
    int get_error() const { return m_error; }
    void set_error(int e) { m_error = e; }

    // count -1 means the buffer's size; returns the bytes read.
    int read_fully(membuf* buf, int count = -1);

    void* m_data = nullptr;
    void* m_unused = nullptr;
    ut_read_func m_read = nullptr;
    ut_write_func m_write = nullptr;
    ut_seek_func m_seek = nullptr;
    ut_seek_to_end_func m_seek_to_end = nullptr;
    ut_tell_func m_tell = nullptr;
    ut_get_eof_func m_get_eof = nullptr;
    ut_close_func m_close = nullptr;
    int m_error = TU_FILE_NO_ERROR;
};

// A reader that takes 4,096-byte blocks ahead from source; source stays owned by the caller.
ut_file* get_buffered_file(ut_file* source);

namespace zlib_adapter {
// Decompresses a zlib stream read from source's current position; source stays owned by the caller.
ut_file* make_inflater(ut_file* source);
} // namespace zlib_adapter

} // namespace fplayer
