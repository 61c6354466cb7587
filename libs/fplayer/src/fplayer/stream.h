#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_string.h"

#include <cstdint>

namespace fplayer {

// SWF reader over a ut_file: bit fields, little-endian values, strings and nested tags.
// Every read is bounded by the innermost open tag and by the file's end: reading past
// either yields zero bytes in place of the missing ones, logs an error and sets the
// error flag; nothing is read from beyond the bound.
class stream {
public:
    stream(ut_file* input, bool compressed);
    ~stream();
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    bool is_compressed() const { return m_compressed; }
    ut_file* get_underlying_stream() const { return m_input; }

    // Bit fields, most significant bit first.
    uint32_t read_uint(int bits);
    int read_sint(int bits);
    bool read_bool() { return read_uint(1) != 0; }
    void align() { m_unused_bits = 0; }

    uint8_t read_u8();
    int8_t read_s8();
    uint16_t read_u16();
    int16_t read_s16();
    uint32_t read_u32();
    int32_t read_s32() { return (int32_t)read_u32(); }
    uint32_t read_vu32();

    float read_fixed();
    float read_float16();
    float read_float();
    double read_double();

    void read_string(ut_string* out);
    void read_string_with_length(ut_string* out);
    void read_string_with_length(int n, ut_string* out);

    int get_position();
    void set_position(int pos);
    int get_tag_end_position();

    int open_tag();
    void close_tag();
    int open_tag_count() const { return m_tag_stack.size(); }

    // Position of the end of the movie data, when known (the header's file length).
    void set_file_end(int pos) { m_file_end = pos < 0 ? 0 : pos; }
    int get_file_end() const { return m_file_end; }

    // True once a read ran into a bound or the input ran short.
    bool has_error() const { return m_error; }
    void clear_error() { m_error = false; }

private:
    // Reads exactly n bytes within the bounds; missing bytes are zero. Returns the bytes obtained.
    int read_bounded(void* dst, int n);
    int current_limit() const;
    void fail(const char* what, int position, int wanted);

    bool m_compressed;
    ut_file* m_input;
    uint8_t m_current_byte = 0;
    uint8_t m_unused_bits = 0;
    array<int> m_tag_stack;
    array<char> m_string_buffer;
    int m_file_end = 0x7fffffff;
    bool m_error = false;
    bool m_logged = false; // one log line per tag is enough
};

} // namespace fplayer
