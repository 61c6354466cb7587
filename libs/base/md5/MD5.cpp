/*
 * Computes an MD5 digest over data supplied in pieces. feed() counts the bits, gathers incomplete
 * blocks in m_buffer and passes each full 64-byte block to process(), which mixes it into m_state.
 * finalize() sends the padding and length through feed() as well, and hex() prints the state. Once
 * finalised, an object accepts no more data, so each message needs a new one.
 */
#include "base/md5/MD5.h"

#include <cstdio>
#include <cstring>

namespace {

// n must stay within 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
// A bitwise choice without a branch: where x has a 1 the result takes the bit of y, elsewhere that
// of z. G does the same with z choosing between x and y.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Changes only its first argument. Callers rotate the variable names from step to step instead of
// moving the values, so the order of the steps cannot be altered.
#define MD5_STEP(f, a, b, c, d, x, t, s) (a) = (b) + Rotl((a) + f((b), (c), (d)) + (x) + (t), (s))

} // namespace

MD5::MD5()
{
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void MD5::process(const unsigned char* block)
{
    uint32_t x[16];
    // Builds the words low byte first whatever the machine's byte order or the block's alignment:
    // bytes 61 62 63 80 become 0x80636261.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // The first round takes the words in order; the later rounds use the same sixteen words in
    // other orders.
    MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7);
    MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12);
    MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17);
    MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22);
    MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7);
    MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12);
    MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17);
    MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22);
    MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7);
    MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12);
    MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17);
    MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22);
    MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7);
    MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12);
    MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17);
    MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22);

    // Second round: the word index starts at 1 and goes up by 5 modulo 16.
    MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562, 5);
    MD5_STEP(G, d, a, b, c, x[6], 0xc040b340, 9);
    MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51, 14);
    MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    MD5_STEP(G, a, b, c, d, x[5], 0xd62f105d, 5);
    MD5_STEP(G, d, a, b, c, x[10], 0x02441453, 9);
    MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14);
    MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5);
    MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6, 9);
    MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14);
    MD5_STEP(G, b, c, d, a, x[8], 0x455a14ed, 20);
    MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5);
    MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9, 14);
    MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // Third round: the index starts at 5 and goes up by 3 modulo 16.
    MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4);
    MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11);
    MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16);
    MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23);
    MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4);
    MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23);
    MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4);
    MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11);
    MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16);
    MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23);
    MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4);
    MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11);
    MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23);

    // Fourth round: the index starts at 0 and goes up by 7 modulo 16.
    MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6);
    MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10);
    MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15);
    MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21);
    MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6);
    MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15);
    MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21);
    MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15);
    MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21);
    MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6);
    MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10);
    MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21);

    // The block's result is added to the previous state, not stored over it, so the digest depends
    // on all earlier blocks.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::feed(const char* data, int size)
{
    if (size <= 0 || data == nullptr || m_finalized)
        return;
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    // Bytes waiting in m_buffer, derived from the bit count and therefore read before the count is
    // raised. After 100 bytes it is 36, as 64 were already processed.
    unsigned used = (m_count[0] >> 3) & 63;
    const uint32_t bits = static_cast<uint32_t>(size) << 3;
    m_count[0] += bits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if (m_count[0] < bits)
        ++m_count[1];
    // Adds the top three bits of size that the shift by 3 pushed out of the low word.
    m_count[1] += static_cast<uint32_t>(size) >> 29;

    unsigned n = static_cast<unsigned>(size);
    if (used) {
        const unsigned take = 64 - used;
        if (n < take) {
            std::memcpy(m_buffer + used, in, n);
            return;
        }
        std::memcpy(m_buffer + used, in, take);
        process(m_buffer);
        in += take;
        n -= take;
    }
    for (; n >= 64; in += 64, n -= 64)
        process(in);
    // Between 0 and 63 bytes remain; they wait at the start of the buffer for the next call.
    std::memcpy(m_buffer, in, n);
}

void MD5::finalize()
{
    if (m_finalized)
        return;
    // The length is saved before padding, because feed() also counts the padding bytes.
    unsigned char length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<unsigned char>(m_count[0] >> (8 * i));
        length[4 + i] = static_cast<unsigned char>(m_count[1] >> (8 * i));
    }
    static const unsigned char pad[64] = {0x80};
    const unsigned used = (m_count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3 bytes used it adds
    // 53, and 3 + 53 + 8 = 64; with 60 used it adds 60, ending at 128. The result is 1 to 64, so
    // the 0x80 byte is always included and pad is long enough.
    const unsigned padLen = used < 56 ? 56 - used : 120 - used;
    feed(reinterpret_cast<const char*>(pad), static_cast<int>(padLen));
    feed(reinterpret_cast<const char*>(length), 8);
    // Set last, since feed() ignores data once the flag is up and would discard the trailer.
    m_finalized = true;
}

std::string MD5::hex()
{
    finalize();
    char out[33];
    // Prints each state word low byte first, so 0x67452301 would appear as 01234567. Every
    // snprintf writes two digits and a terminator that the next one overwrites; the last needs the
    // 33rd byte.
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + i * 2, 3, "%02x", (m_state[i / 4] >> (8 * (i % 4))) & 0xFF);
    return std::string(out, 32);
}

std::string MD5::GetHex(const char* text)
{
    MD5 digest;
    if (text)
        digest.feed(text, int(std::strlen(text)));
    return digest.hex();
}
