#pragma once
#include "base/network/Buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <zlib.h>

// Run-length coder of the stream. Items: a byte other than the escape is
// itself; escape n b (n >= 1) is n copies of b; escape 0 f makes f the escape.
struct RleEncoder {
    static constexpr uint8_t kInitialEscape = 0xF7;
    uint8_t escape = kInitialEscape;
    uint8_t runByte = 0;
    uint32_t runLen = 0;

    // Codes n bytes into `out`; the last run stays pending.
    void Write(const uint8_t* data, size_t n, IStreamBuffer& out);
    // Writes the pending run.
    void Flush(IStreamBuffer& out);

private:
    uint8_t* EmitRun(uint8_t* p);
};

struct RleDecodeState {
    uint8_t escape = RleEncoder::kInitialEscape;
    uint8_t cur = 0;
    uint32_t pending = 0;
};

// Decodes into out[0..m) from a source with Avail(), Peek(i), Consume(n) and
// Span(p) (the contiguous readable bytes at the read position). An escape
// item whose bytes have not all arrived waits for a later call.
template <class Src>
unsigned RleDecode(RleDecodeState& st, Src& src, uint8_t* out, unsigned m)
{
    unsigned produced = 0;
    while (produced < m) {
        if (st.pending == 0) {
            const uint8_t* p = nullptr;
            unsigned span = src.Span(p);
            if (span == 0)
                break;
            if (p[0] != st.escape) {
                // Copy the literal bytes up to the next escape in one go.
                unsigned lim = std::min(span, m - produced);
                const void* esc = std::memchr(p, st.escape, lim);
                unsigned k = esc ? static_cast<unsigned>(static_cast<const uint8_t*>(esc) - p) : lim;
                std::memcpy(out + produced, p, k);
                produced += k;
                src.Consume(k);
                continue;
            }
            if (src.Avail() < 3)
                break;
            uint8_t n = src.Peek(1);
            uint8_t b = src.Peek(2);
            src.Consume(3);
            if (n == 0) {
                st.escape = b;
                continue;
            }
            st.cur = b;
            st.pending = n;
        }
        unsigned k = std::min<unsigned>(st.pending, m - produced);
        std::memset(out + produced, st.cur, k);
        produced += k;
        st.pending -= k;
    }
    return produced;
}

// A stream buffer's unread bytes as a decoder source.
struct StreamSource {
    IStreamBuffer& b;
    unsigned Avail() const { return b.Remaining(); }
    uint8_t Peek(unsigned i) const { return b.ReadPtr()[i]; }
    void Consume(unsigned n) { b.Skip(n); }
    unsigned Span(const uint8_t*& p) const
    {
        p = b.ReadPtr();
        return b.Remaining();
    }
};

// Zip blocks.
namespace zipblock {
constexpr uint8_t kCompressed = 0xC0;
constexpr uint8_t kStored = 0xF0;
// Blocks shorter than this are never compressed.
constexpr uint32_t kMinCompress = 80;
// Largest block a sender makes, and the largest lengths a receiver accepts.
constexpr uint32_t kMaxWrite = 1u << 20;
constexpr uint32_t kMaxRead = 4u << 20;

inline unsigned Width(uint32_t len) { return len < 256 ? 1 : len < 65536 ? 2 : 4; }
inline void PutBE(uint8_t* p, uint32_t v, unsigned w)
{
    for (unsigned i = 0; i < w; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * (w - 1 - i)));
}
// Appends one block (compressed when that saves room, else stored) for len bytes.
void WriteBlock(IStreamBuffer& out, const uint8_t* data, uint32_t len);
} // namespace zipblock

// Writes a compressed block into at most *size bytes of out; 0 with *size set
// to the block's size, or a zlib error (Z_BUF_ERROR when the space ran out).
int _compress(unsigned char* out, unsigned int* size, const unsigned char* data, unsigned int len);

// The calling thread's level-1 deflate stream (created on first use), or null.
z_stream* get_thread_z_stream();
void zip_compressed_buffer_init_static();
