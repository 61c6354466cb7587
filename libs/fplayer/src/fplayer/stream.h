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
// The input is read ahead a block at a time: a movie is read a few bytes per value, and a
// call into the input for each of them costs more than the parsing.
class stream {
public:
    stream(ut_file* input, bool compressed);
    ~stream();
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    bool is_compressed() const { return m_compressed; }
    // The stream's bytes as a file, from the current position and bounded like the stream's
    // reads (short reads at the bound, no error): for loaders that hand the rest of a tag to a decoder.
    ut_file* get_underlying_stream() { return &m_view; }

    // Bit fields, most significant bit first.
    // Shapes are bit fields end to end: a field whose bytes are in the window is taken in one go, inline.
    uint32_t read_uint(int bits)
    {
        if (bits > 0 && bits <= 32 && fits_window(bits))
            return read_uint_window(bits);
        return read_uint_slow(bits);
    }
    int read_sint(int bits)
    {
        if (bits < 1)
            return 0;
        uint32_t v = read_uint(bits);
        if (bits < 32 && (v & (1u << (bits - 1))))
            v |= ~0u << bits;
        return (int)v;
    }
    bool read_bool() { return read_uint(1) != 0; }
    void align() { m_unused_bits = 0; }

    uint8_t read_u8()
    {
        align();
        return next_byte();
    }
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

    int get_position() const { return m_window_start + m_offset; }
    void set_position(int pos);
    int get_tag_end_position();

    int open_tag();
    void close_tag();
    int open_tag_count() const { return m_tag_stack.size(); }

    // Position of the end of the movie data, when known (the header's file length).
    void set_file_end(int pos)
    {
        m_file_end = pos < 0 ? 0 : pos;
        update_fast_end();
    }
    int get_file_end() const { return m_file_end; }

    // True once a read ran into a bound or the input ran short.
    bool has_error() const { return m_error; }
    void clear_error() { m_error = false; }

private:
    static constexpr int WINDOW_BYTES = 4096;

    // Reads exactly n bytes within the bounds; missing bytes are zero. Returns the bytes obtained.
    int read_bounded(void* dst, int n);
    // Up to n bytes from the current position, fewer only where the input ends; no bound checked.
    int fetch(void* dst, int n);
    bool refill();
    // Moves to pos, inside the window when it holds pos; false when the input could not seek there.
    bool seek(int pos);
    void update_fast_end();
    int current_limit() const;
    void fail(const char* what, int position, int wanted);

    uint8_t next_byte()
    {
        if (m_offset < m_fast_end)
            return m_window[m_offset++];
        uint8_t b = 0;
        read_bounded(&b, 1);
        return b;
    }
    // The bytes from the current position that lie in the window and within the bounds.
    int fast_bytes() const { return m_fast_end - m_offset; }
    // The bytes a field of `bits` takes beyond the bits already held.
    int bytes_for(int bits) const { return bits > m_unused_bits ? (bits - m_unused_bits + 7) >> 3 : 0; }
    bool fits_window(int bits) const { return bytes_for(bits) <= fast_bytes(); }
    // A field of 1 to 32 bits whose bytes fit the window.
    uint32_t read_uint_window(int bits)
    {
        // align() leaves the dropped bits in m_current_byte.
        uint64_t acc = m_current_byte & ((1u << m_unused_bits) - 1);
        int held = m_unused_bits;
        for (int i = bytes_for(bits); i > 0; --i) {
            acc = (acc << 8) | m_window[m_offset++];
            held += 8;
        }
        const int keep = held - bits;
        m_current_byte = (uint8_t)(acc & ((1u << keep) - 1));
        m_unused_bits = (uint8_t)keep;
        return (uint32_t)(acc >> keep);
    }
    uint32_t read_uint_slow(int bits);

    static int view_read(void* dst, int n, void* data);
    static int view_seek(int pos, void* data);
    static int view_tell(const void* data);
    static bool view_eof(void* data);

    bool m_compressed;
    ut_file* m_input;
    ut_file m_view;
    // m_window holds m_window_size bytes read from the input at m_window_start; the input stands
    // just after them. Offsets below m_fast_end are also within the bounds.
    int m_window_start = 0;
    int m_window_size = 0;
    int m_offset = 0;
    int m_fast_end = 0;
    uint8_t m_current_byte = 0;
    uint8_t m_unused_bits = 0;
    array<int> m_tag_stack;
    array<char> m_string_buffer;
    int m_file_end = 0x7fffffff;
    bool m_error = false;
    bool m_logged = false; // one log line per tag is enough
    uint8_t m_window[WINDOW_BYTES];
};

} // namespace fplayer
