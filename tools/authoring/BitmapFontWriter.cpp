/*
 * Produces a bitmap font as bytes: big-endian header words, a table of glyph offsets, then the
 * glyphs with run-length packed pixels. write() packs all glyphs before it emits the table,
 * because the offsets depend on the packed sizes. save() stores a finished byte vector.
 */
#include "authoring/BitmapFontWriter.h"

#include <cstdio>
#include <cstring>

namespace authoring {

namespace {

void be32(BitmapFontWriter::Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(v >> shift));
}

void be16(BitmapFontWriter::Bytes& out, uint16_t v)
{
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

// Keeps the host's byte order, unlike the big-endian fields around it.
void pixel(BitmapFontWriter::Bytes& out, uint32_t p)
{
    uint8_t b[4];
    std::memcpy(b, &p, 4);
    out.insert(out.end(), b, b + 4);
}

} // namespace

BitmapFontWriter::Bytes BitmapFontWriter::packets(const std::vector<uint32_t>& pixels)
{
    Bytes out;
    size_t i = 0;
    while (i < pixels.size()) {
        size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            run++;
        // The top bit marks a repeat, and the low seven bits hold the length less one, so 128
        // equal pixels give FF and one pixel.
        if (run >= 2) {
            out.push_back((uint8_t)(0x80 | (run - 1)));
            pixel(out, pixels[i]);
            i += run;
            continue;
        }
        // Gathers unequal pixels and stops before the next equal pair, which is left for a repeat.
        // A A A B C C becomes 82 A, 00 B, 81 C.
        size_t n = 1;
        while (i + n < pixels.size() && n < 128 && !(i + n + 1 < pixels.size() && pixels[i + n] == pixels[i + n + 1]))
            n++;
        out.push_back((uint8_t)(n - 1));
        for (size_t k = 0; k < n; k++)
            pixel(out, pixels[i + k]);
        i += n;
    }
    return out;
}

BitmapFontWriter::Bytes BitmapFontWriter::write() const
{
    // A count of 0 means up to the last glyph's code: first code 32 and last code 34 give 3 slots.
    // Codes outside the range are skipped below.
    uint32_t n = count;
    if (n == 0 && !glyphs.empty())
        n = glyphs.rbegin()->first - firstCode + 1;
    std::vector<Bytes> data(n);
    for (const auto& [code, g] : glyphs) {
        if (code < firstCode || code - firstCode >= n)
            continue;
        Bytes& d = data[code - firstCode];
        be16(d, g.originX);
        be16(d, g.advanceBase);
        const Bytes p = packets(g.pixels);
        d.insert(d.end(), p.begin(), p.end());
    }
    Bytes out(12, 0);
    for (uint32_t v : {n, width, height, baseline, 0u, spacing, firstCode})
        be32(out, v);
    // 12 zero bytes and 7 words make 40, and the table has n + 1 entries, so the data starts at 40
    // + 4 * (n + 1).
    uint32_t offset = 44 + 4 * n;
    // The extra entry marks the end of the last glyph. A code without a glyph has the same offset
    // as the next entry: sizes 10 and 0 give 52, 62, 62.
    for (uint32_t i = 0; i <= n; i++) {
        be32(out, offset);
        if (i < n)
            offset += (uint32_t)data[i].size();
    }
    for (const Bytes& d : data)
        out.insert(out.end(), d.begin(), d.end());
    return out;
}

bool BitmapFontWriter::save(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and closing can itself fail while flushing, so
    // both results count.
    return std::fclose(f) == 0 && ok;
}

} // namespace authoring
