/*
 * Codes packets into the platform stream and back. Outgoing data goes through Frames and then
 * Encoder::Encode; incoming bytes enter by Decoder::Feed, pass the zip, run-length and frame
 * layers in Pump and leave as packets through Next. Each layer keeps an unfinished tail in its
 * buffer until more bytes arrive. The run-length escape byte changes along the stream, so a stream
 * needs one Encoder and one Decoder, and the coded bytes must be fed in the order they were made.
 */
#include "authoring/Wire.h"

#include <zlib.h>

namespace authoring {
namespace wire {

std::vector<uint8_t> Handshake(uint8_t mode, uint8_t sendType, uint8_t recvType)
{
    return {'x', 'h', 'd', 'l', mode, sendType, recvType, 0};
}

std::vector<uint8_t> Frames(uint16_t opcode, const uint8_t* body, size_t n)
{
    std::vector<uint8_t> out;
    out.reserve(n + 4 * (n / 65531 + 1));
    size_t pos = 0;
    for (;;) {
        size_t left = n - pos;
        // 65531 and the 4-byte header make 65535, the most the length field can hold. A body of
        // 70000 bytes becomes 65531 under code 0 and 4469 under the real opcode; an empty one is a
        // bare header. The opcode must not be 0, which the decoder takes as "more follows".
        bool last = left <= 65531;
        size_t take = last ? left : 65531;
        uint16_t len = static_cast<uint16_t>(take + 4);
        uint16_t op = last ? opcode : 0;
        out.push_back(static_cast<uint8_t>(len & 0xFF));
        out.push_back(static_cast<uint8_t>(len >> 8));
        out.push_back(static_cast<uint8_t>(op & 0xFF));
        out.push_back(static_cast<uint8_t>(op >> 8));
        out.insert(out.end(), body + pos, body + pos + take);
        pos += take;
        if (last)
            return out;
    }
}

std::vector<uint8_t> Encoder::Rle(const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < plain.size()) {
        uint8_t b = plain[i];
        size_t n = 1;
        // The count is one byte, so 300 equal bytes become runs of 255 and 45.
        while (i + n < plain.size() && plain[i + n] == b && n < 255)
            ++n;
        // A data byte equal to the escape would read as an item, so the escape is switched first
        // and the byte then goes out as plain data: F7 becomes F7 00 F3 F7. The new escape stays
        // for later calls.
        if (b == m_escape) {
            uint8_t f = m_escape == 0xF7 ? 0xF3 : 0xF7;
            out.insert(out.end(), {m_escape, 0, f});
            m_escape = f;
        }
        // An item takes 3 bytes, so up to 3 copies are no longer when written out.
        if (n <= 3)
            out.insert(out.end(), n, b);
        else
            out.insert(out.end(), {m_escape, static_cast<uint8_t>(n), b});
        i += n;
    }
    return out;
}

namespace {
// Block sizes are high byte first, unlike the frame headers.
void PutBE(std::vector<uint8_t>& out, uint32_t v, unsigned w)
{
    for (unsigned i = 0; i < w; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * (w - 1 - i))));
}
unsigned Width(size_t n) { return n < 256 ? 1 : n < 65536 ? 2 : 4; }
} // namespace

std::vector<uint8_t> Encoder::Encode(const std::vector<uint8_t>& plain)
{
    if (m_type == 0)
        return plain;
    std::vector<uint8_t> rle = Rle(plain);
    // Nothing to send makes no block at all.
    if (m_type == 1 || rle.empty())
        return rle;
    std::vector<uint8_t> out;
    unsigned w = Width(rle.size());
    bool compress = m_zip == Zip::Compressed || (m_zip == Zip::Auto && rle.size() >= 80);
    if (compress) {
        // Goes in as the room in z and comes back as the length used, which is why only clen bytes
        // are copied below.
        uLongf clen = compressBound(rle.size());
        std::vector<uint8_t> z(clen);
        // Auto keeps the compressed form only if it saves space: 200 bytes need clen of 198 or
        // less. If the test or zlib fails, the stored form below is used.
        if (compress2(z.data(), &clen, rle.data(), rle.size(), 1) == Z_OK &&
            (m_zip == Zip::Compressed || 1 + 2 * w + clen <= rle.size() + 1)) {
            out.push_back(static_cast<uint8_t>(0xC0 + w));
            PutBE(out, static_cast<uint32_t>(rle.size()), w);
            PutBE(out, static_cast<uint32_t>(clen), w);
            out.insert(out.end(), z.begin(), z.begin() + static_cast<long>(clen));
            return out;
        }
    }
    out.push_back(static_cast<uint8_t>(0xF0 + w));
    PutBE(out, static_cast<uint32_t>(rle.size()), w);
    out.insert(out.end(), rle.begin(), rle.end());
    return out;
}

void Decoder::Feed(const uint8_t* data, size_t n)
{
    if (m_type == 2)
        m_raw.insert(m_raw.end(), data, data + n);
    else
        m_rleIn.insert(m_rleIn.end(), data, data + n);
    Pump();
}

size_t Decoder::BufferedBytes() const
{
    // Counts m_partial too, as continuation frames pile up there before any packet is ready.
    size_t n = m_raw.size() + m_rleIn.size() + m_plain.size() + m_partial.body.size();
    for (const Packet& p : m_ready)
        n += p.body.size();
    return n;
}

bool Decoder::Next(Packet& out)
{
    // Packets finished before the stream broke can still be taken.
    if (m_ready.empty())
        return false;
    out = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void Decoder::Pump()
{
    // After an error the next block or frame start is unknown, so decoding never resumes.
    if (m_broken)
        return;
    // Zip blocks.
    size_t pos = 0;
    while (m_type == 2 && pos < m_raw.size()) {
        uint8_t h = m_raw[pos];
        // Zero bytes between blocks are skipped.
        if (h == 0) {
            ++pos;
            continue;
        }
        unsigned w = h & 0x0F;
        bool compressed = (h & 0xF0) == 0xC0;
        if (!(compressed || (h & 0xF0) == 0xF0) || (w != 1 && w != 2 && w != 4)) {
            m_broken = true;
            return;
        }
        size_t head = 1 + (compressed ? 2 : 1) * w;
        // Here and below, pos stays at the block start when bytes are lacking, so the next Feed
        // reads the block again from its header.
        if (m_raw.size() - pos < head)
            break;
        // a is the size of the run-length data; b, read only for compressed blocks, is the size of
        // the zlib data.
        uint32_t a = 0, b = 0;
        for (unsigned i = 0; i < w; ++i)
            a = (a << 8) | m_raw[pos + 1 + i];
        for (unsigned i = 0; compressed && i < w; ++i)
            b = (b << 8) | m_raw[pos + 1 + w + i];
        size_t dataLen = compressed ? b : a;
        if (m_raw.size() - pos - head < dataLen)
            break;
        const uint8_t* d = m_raw.data() + pos + head;
        if (compressed) {
            std::vector<uint8_t> plain(a);
            uLongf outLen = a;
            if (uncompress(plain.data(), &outLen, d, b) != Z_OK || outLen != a) {
                m_broken = true;
                return;
            }
            m_rleIn.insert(m_rleIn.end(), plain.begin(), plain.end());
        } else {
            m_rleIn.insert(m_rleIn.end(), d, d + a);
        }
        pos += head + dataLen;
    }
    if (m_type == 2)
        m_raw.erase(m_raw.begin(), m_raw.begin() + static_cast<long>(pos));
    // Run-length items.
    if (m_type == 0) {
        m_plain.insert(m_plain.end(), m_rleIn.begin(), m_rleIn.end());
        m_rleIn.clear();
    } else {
        size_t i = m_rlePos;
        while (i < m_rleIn.size()) {
            uint8_t c = m_rleIn[i];
            if (c != m_escape) {
                m_plain.push_back(c);
                ++i;
                continue;
            }
            // An item split between two feeds waits for its missing bytes.
            if (m_rleIn.size() - i < 3)
                break;
            uint8_t n = m_rleIn[i + 1], b = m_rleIn[i + 2];
            // A count of 0 is the encoder's switch to a new escape, which holds from the next byte
            // on.
            if (n == 0)
                m_escape = b;
            else
                m_plain.insert(m_plain.end(), n, b);
            i += 3;
        }
        m_rleIn.erase(m_rleIn.begin(), m_rleIn.begin() + static_cast<long>(i));
        m_rlePos = 0;
    }
    // Frames.
    size_t p = m_plainPos;
    while (m_plain.size() - p >= 4) {
        uint16_t len = static_cast<uint16_t>(m_plain[p] | (m_plain[p + 1] << 8));
        uint16_t op = static_cast<uint16_t>(m_plain[p + 2] | (m_plain[p + 3] << 8));
        // The length includes its own 4 bytes; a smaller one would make the body range below run
        // backwards.
        if (len < 4) {
            m_broken = true;
            return;
        }
        if (m_plain.size() - p < len)
            break;
        m_partial.body.insert(m_partial.body.end(), m_plain.begin() + static_cast<long>(p + 4),
                              m_plain.begin() + static_cast<long>(p + len));
        p += len;
        // Code 0 leaves the body in m_partial for the next frame to extend; the first other code
        // names the packet and completes it.
        if (op != 0) {
            m_partial.opcode = op;
            m_ready.push_back(std::move(m_partial));
            // A moved-from packet has unspecified contents, so it is replaced before the next body
            // is appended.
            m_partial = Packet{};
        }
    }
    m_plain.erase(m_plain.begin(), m_plain.begin() + static_cast<long>(p));
    m_plainPos = 0;
}

} // namespace wire

} // namespace authoring
