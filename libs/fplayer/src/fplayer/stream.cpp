/*
 * Reads bits, numbers, strings and tags through a block window over the input. A read whose bytes
 * lie below m_fast_end comes straight from the window; others go through read_bounded(), which
 * applies the limit and zero-fills, then fetch(), which refills the window. m_fast_end combines
 * the window's size with the current limit, so it has to be recomputed whenever the window, the
 * tag stack or the file end changes. Tags nest as a stack of end positions, and each open_tag()
 * needs a matching close_tag().
 */
#include "fplayer/src/fplayer/stream.h"

#include "fplayer/src/base/ut_misc.h"

#include <cstring>

namespace fplayer {

stream::stream(ut_file* input, bool compressed)
    : m_compressed(compressed), m_input(input),
      m_view(this, view_read, nullptr, view_seek, nullptr, view_tell, view_eof, nullptr)
{
    // Positions are the input's own, so a stream opened partway through a file doesn't start at 0.
    m_window_start = input ? input->get_position() : 0;
    m_string_buffer.reserve(256);
    update_fast_end();
}

stream::~stream()
{
    m_tag_stack.clear();
    m_string_buffer.clear();
}

// Looking at the top of the stack is enough, since open_tag() clamps a tag's end to the limit
// around it.
int stream::current_limit() const
{
    int limit = m_file_end;
    if (m_tag_stack.size() > 0 && m_tag_stack[m_tag_stack.size() - 1] < limit)
        limit = m_tag_stack[m_tag_stack.size() - 1];
    return limit;
}

void stream::update_fast_end()
{
    // With the window at 4096 holding 4096 bytes and a limit of 5000, room is 904, so only offsets
    // 0 to 903 may skip the bounds check.
    const long long room = (long long)current_limit() - m_window_start;
    m_fast_end = room < 0 ? 0 : room < m_window_size ? (int)room : m_window_size;
}

void stream::fail(const char* what, int position, int wanted)
{
    // The flag is set on every failure, but only the first is logged until open_tag() or
    // close_tag() resets m_logged.
    m_error = true;
    if (m_logged)
        return;
    m_logged = true;
    log_error("stream: %s at %d (%d bytes wanted)\n", what, position, wanted);
}

bool stream::refill()
{
    if (!m_input)
        return false;
    // Call this only when the window is used up: the input stands right after the window, so the
    // next block starts there and unread bytes would be lost.
    m_window_start += m_window_size;
    m_offset = 0;
    const int got = m_input->read_bytes(m_window, WINDOW_BYTES);
    m_window_size = got > 0 ? got : 0;
    update_fast_end();
    return m_window_size > 0;
}

int stream::fetch(void* dst, int n)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    int got = 0;
    while (got < n) {
        if (m_offset == m_window_size) {
            // A long read goes straight to its destination once the window is used up.
            if (n - got >= WINDOW_BYTES && m_input) {
                const int direct = m_input->read_bytes(out + got, n - got);
                if (direct <= 0)
                    break;
                // The window is left empty just past the bytes read: a window at 4096 with 4096
                // bytes and a direct read of 10000 give a start of 18192, matching the input's
                // position.
                m_window_start += m_window_size + direct;
                m_window_size = 0;
                m_offset = 0;
                update_fast_end();
                got += direct;
                continue;
            }
            if (!refill())
                break;
        }
        const int left = m_window_size - m_offset;
        const int take = n - got < left ? n - got : left;
        std::memcpy(out + got, m_window + m_offset, (size_t)take);
        m_offset += take;
        got += take;
    }
    return got;
}

bool stream::seek(int pos)
{
    align();
    // The position just past the last window byte counts as inside; the next fetch() then refills
    // from there, where the input already stands.
    if (pos >= m_window_start && pos <= m_window_start + m_window_size) {
        m_offset = pos - m_window_start;
        return true;
    }
    const int err = m_input ? m_input->set_position(pos) : ut_file::TU_FILE_SEEK_ERROR;
    // Taken from the input rather than from pos, so get_position() still agrees with the input
    // after a failed seek.
    m_window_start = m_input ? m_input->get_position() : 0;
    m_window_size = 0;
    m_offset = 0;
    update_fast_end();
    return err == ut_file::TU_FILE_NO_ERROR;
}

int stream::read_bounded(void* dst, int n)
{
    if (n <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dst);
    const int pos = get_position();
    // With 1 byte left before the limit, a 4-byte read fetches that byte, reports an error, zeroes
    // the other 3 and returns 1. Past the limit, room is negative and nothing is fetched.
    const long long room = (long long)current_limit() - pos;
    int want = n;
    if (room < n) {
        want = room > 0 ? (int)room : 0;
        fail(m_tag_stack.size() > 0 && current_limit() == m_tag_stack[m_tag_stack.size() - 1]
                 ? "read past the end of the tag"
                 : "read past the end of the file",
             pos, n);
    }
    const int got = want > 0 ? fetch(out, want) : 0;
    // A different failure from the one above: the limit allowed these bytes, but the input ended
    // first.
    if (got < want)
        fail("unexpected end of the input", pos, n);
    if (got < n)
        std::memset(out + got, 0, (size_t)(n - got));
    return got;
}

// The view shares the stream's window and position, so whatever a decoder reads through it is
// consumed from the stream too.
int stream::view_read(void* dst, int n, void* data)
{
    stream* s = static_cast<stream*>(data);
    const long long room = (long long)s->current_limit() - s->get_position();
    if (room <= 0)
        return 0;
    return s->fetch(dst, n < room ? n : (int)room);
}

int stream::view_seek(int pos, void* data)
{
    return static_cast<stream*>(data)->seek(pos) ? ut_file::TU_FILE_NO_ERROR : ut_file::TU_FILE_SEEK_ERROR;
}

int stream::view_tell(const void* data)
{
    return static_cast<const stream*>(data)->get_position();
}

bool stream::view_eof(void* data)
{
    const stream* s = static_cast<const stream*>(data);
    return s->get_position() >= s->current_limit();
}

uint32_t stream::read_uint_slow(int bits)
{
    if (bits <= 0)
        return 0;
    if (bits > 32) {
        // For 40 bits this reads and drops the top 8, then returns the following 32.
        read_uint(bits - 32); // keep the low 32 bits
        bits = 32;
    }
    if (fits_window(bits))
        return read_uint_window(bits);
    // Takes the field piece by piece. For 12 bits with 3 held, the 3 go in shifted left by 9, the
    // next byte shifted by 1, and the top bit of a third byte fills the last place, leaving 7 bits
    // held.
    uint32_t result = 0;
    int remaining = bits;
    while (remaining > 0) {
        if (m_unused_bits == 0) {
            m_current_byte = next_byte();
            m_unused_bits = 8;
        }
        const int left = m_unused_bits;
        if (remaining < left) {
            const int keep = left - remaining;
            result |= (uint32_t)(m_current_byte >> keep);
            // Clears the bits just used, since the next call adds the whole of m_current_byte to
            // its result.
            m_current_byte &= (uint8_t)((1u << keep) - 1);
            m_unused_bits = (uint8_t)keep;
            break;
        }
        remaining -= left;
        result |= (uint32_t)m_current_byte << remaining;
        m_unused_bits = 0;
    }
    return result;
}

int8_t stream::read_s8()
{
    return (int8_t)read_u8();
}

uint16_t stream::read_u16()
{
    align();
    uint8_t b[2];
    if (fast_bytes() >= 2) {
        b[0] = m_window[m_offset];
        b[1] = m_window[m_offset + 1];
        m_offset += 2;
    } else {
        read_bounded(b, 2);
    }
    // Built by shifts, so the host's byte order doesn't matter: bytes 34 12 (hex) give 0x1234.
    return (uint16_t)(b[0] | (b[1] << 8));
}

int16_t stream::read_s16()
{
    return (int16_t)read_u16();
}

uint32_t stream::read_u32()
{
    align();
    uint8_t b[4];
    if (fast_bytes() >= 4) {
        std::memcpy(b, m_window + m_offset, 4);
        m_offset += 4;
    } else {
        read_bounded(b, 4);
    }
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

uint32_t stream::read_vu32()
{
    uint32_t result = 0;
    // Seven bits per byte, lowest group first, with the top bit meaning another byte follows: E5
    // 8E 26 (hex) gives 624485. At most five bytes are read, and only the low 4 bits of the fifth
    // fit in the result.
    for (int k = 0; k < 5; ++k) {
        const uint8_t b = read_u8();
        if (k < 4)
            result |= (uint32_t)(b & 0x7F) << (7 * k);
        else
            result |= (uint32_t)b << 28;
        if (!(b & 0x80))
            break;
    }
    return result;
}

float stream::read_fixed()
{
    const int32_t v = (int32_t)read_u32();
    // 16.16 fixed point: 0x00018000 is 98304, which gives 1.5.
    return (float)((double)v / 65536.0);
}

float stream::read_float16()
{
    const uint16_t h = read_u16();
    const uint32_t sign = (uint32_t)(h >> 15) << 31;
    const uint32_t e = (h >> 10) & 0x1F;
    const uint32_t m = h & 0x3FF;
    uint32_t bits;
    // Adding 111 turns a stored exponent of 16 into 127, the single-precision exponent of 1.0, so
    // 0x4000 reads as 1.0. A zero exponent stays zero, which keeps 0x0000 and 0x8000 as plus and
    // minus zero.
    if (e != 0)
        bits = sign | ((e + 111) << 23) | (m << 13);
    else
        bits = sign | (m << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

float stream::read_float()
{
    const uint32_t bits = read_u32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double stream::read_double()
{
    align();
    uint8_t b[8];
    read_bounded(b, 8);
    uint64_t bits = 0;
    // Runs from the last byte to the first because the lowest byte is stored first.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void stream::read_string(ut_string* out)
{
    align();
    // Mostly the whole string, its terminator too, is in the window already.
    if (fast_bytes() > 0) {
        const char* text = reinterpret_cast<const char*>(m_window + m_offset);
        if (const void* nul = std::memchr(text, 0, (size_t)fast_bytes())) {
            *out = text;
            // The extra 1 steps over the terminator, so the next read starts after it.
            m_offset += (int)(static_cast<const char*>(nul) - text) + 1;
            return;
        }
    }
    m_string_buffer.resize(0);
    for (;;) {
        uint8_t c = 0;
        // The count tells a real zero byte, which ends the string, from the zero that
        // read_bounded() fills in when there is no byte left.
        if (read_bounded(&c, 1) != 1)
            break; // unterminated: keep what was read
        m_string_buffer.push_back((char)c);
        if (c == 0)
            break;
    }
    if (m_string_buffer.size() == 0 || m_string_buffer[m_string_buffer.size() - 1] != 0)
        m_string_buffer.push_back(0);
    *out = m_string_buffer.data();
}

void stream::read_string_with_length(ut_string* out)
{
    const int n = read_u8();
    read_string_with_length(n, out);
}

void stream::read_string_with_length(int n, ut_string* out)
{
    align();
    m_string_buffer.resize(0);
    if (n < 0)
        n = 0;
    // fast_bytes() can be negative once the position is past the limit; even n = 0 then takes the
    // loop below, which yields an empty string.
    if (fast_bytes() >= n) {
        m_string_buffer.resize(n + 1);
        std::memcpy(m_string_buffer.data(), m_window + m_offset, (size_t)n);
        m_string_buffer[n] = 0;
        m_offset += n;
        *out = m_string_buffer.data();
        return;
    }
    for (int i = 0; i < n; ++i) {
        uint8_t c = 0;
        if (read_bounded(&c, 1) != 1)
            break; // the rest is beyond the bound; stop rather than loop over zeros
        m_string_buffer.push_back((char)c);
    }
    m_string_buffer.push_back(0);
    *out = m_string_buffer.data();
}

void stream::set_position(int pos)
{
    if (!seek(pos))
        fail("seek failed", pos, 0);
}

int stream::get_tag_end_position()
{
    fplayer_assert(m_tag_stack.size() > 0);
    return m_tag_stack[m_tag_stack.size() - 1];
}

int stream::open_tag()
{
    align();
    // Reset before the header is read, so a failure in the header itself gets its own log line.
    m_logged = false;
    const uint16_t header = read_u16();
    // The upper 10 bits are the type and the lower 6 the length: 0x0243 is type 9 with 3 bytes. A
    // length of 0x3F means the real one follows in 32 bits.
    const int type = header >> 6;
    uint32_t length = header & 0x3F;
    if (length == 0x3F)
        length = read_u32();
    const int pos = get_position();
    // The new tag isn't on the stack yet, so this is the limit of the enclosing tag or of the
    // file.
    const int limit = current_limit();
    long long end = (long long)pos + length;
    if (end > limit) {
        fail("tag length runs past the enclosing data", pos, (int)(length > 0x7fffffffu ? 0x7fffffff : length));
        // At position 100 with length 50 and a limit of 120, the tag ends at 120. If the position
        // is already past the limit, the tag is empty, so its end never lies before its body.
        end = limit > pos ? limit : pos;
    }
    m_tag_stack.push_back((int)end);
    // Without this the inline reads would still use the enclosing limit and could run past the new
    // tag's end.
    update_fast_end();
    return type;
}

void stream::close_tag()
{
    fplayer_assert(m_tag_stack.size() > 0);
    const int end = m_tag_stack[m_tag_stack.size() - 1];
    m_tag_stack.resize(m_tag_stack.size() - 1);
    // Moves to the recorded end however much the loader read, so bytes it left unread are skipped.
    if (!seek(end))
        fail("seek to the end of the tag failed", end, 0);
    // seek() returns early when the target is in the window, so the limit restored by the pop must
    // be applied here.
    update_fast_end();
    m_unused_bits = 0;
    m_logged = false;
}

} // namespace fplayer
