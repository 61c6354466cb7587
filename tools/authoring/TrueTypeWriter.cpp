/*
 * Builds a complete TrueType font in memory from glyphs made of rectangles. BuildTrueTypeFont
 * gathers the outlines with the missing glyph first, encodes them while filling the offset and
 * metric tables in step, and then writes the remaining tables. The directory and padded table
 * bodies are joined last, and the whole-file checksum is patched into the head table. Glyph order
 * is the shared rule: cmap, loca and hmtx all rely on code i being glyph i + 1.
 */
#include "authoring/TrueTypeWriter.h"

#include <algorithm>

namespace authoring {

namespace {

// TrueType numbers are big-endian. Only the low 16 bits of v are kept, so negative values cast to
// uint16_t come out as two's complement.
void TtfPut16(std::string& s, uint32_t v)
{
    s.push_back(char((v >> 8) & 0xFF));
    s.push_back(char(v & 0xFF));
}

void TtfPut32(std::string& s, uint32_t v)
{
    TtfPut16(s, v >> 16);
    TtfPut16(s, v & 0xFFFF);
}

void TtfPad4(std::string& s)
{
    while (s.size() % 4)
        s.push_back('\0');
}

// Sums the table as big-endian 32-bit words, wrapping on overflow. Padding is done on a copy, so
// the caller's table keeps its real length.
uint32_t TtfChecksum(const std::string& table)
{
    std::string padded = table;
    TtfPad4(padded);
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
        sum += uint32_t(uint8_t(padded[i])) << 24 | uint32_t(uint8_t(padded[i + 1])) << 16 |
               uint32_t(uint8_t(padded[i + 2])) << 8 | uint32_t(uint8_t(padded[i + 3]));
    return sum;
}

// The largest power of two not above n, and its exponent (the binary-search fields).
void TtfSearch(uint16_t n, uint16_t& power, uint16_t& exponent)
{
    power = 1;
    exponent = 0;
    // For 9 this gives power 8 and exponent 3. The product is computed as int, so it does not wrap
    // when n is close to 65535.
    while (power * 2 <= n) {
        power = uint16_t(power * 2);
        ++exponent;
    }
}

struct TtfBounds {
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

TtfBounds TtfBoundsOf(const std::vector<FontRect>& rects)
{
    TtfBounds b;
    for (size_t i = 0; i < rects.size(); ++i) {
        const FontRect& r = rects[i];
        // The first rectangle seeds the box. Starting from zero instead would stretch a glyph
        // spanning 100 to 400 back to 0.
        b.xMin = i ? std::min(b.xMin, r.x0) : r.x0;
        b.yMin = i ? std::min(b.yMin, r.y0) : r.y0;
        b.xMax = i ? std::max(b.xMax, r.x1) : r.x1;
        b.yMax = i ? std::max(b.yMax, r.y1) : r.y1;
    }
    return b;
}

// One simple glyph: a clockwise contour of four on-curve points per rectangle; empty for none.
std::string TtfGlyph(const std::vector<FontRect>& rects)
{
    std::string g;
    if (rects.empty())
        return g;
    const TtfBounds b = TtfBoundsOf(rects);
    TtfPut16(g, uint16_t(rects.size()));
    for (int16_t v : {b.xMin, b.yMin, b.xMax, b.yMax})
        TtfPut16(g, uint16_t(v));
    // Each entry is the index of a contour's last point: 3 for the first rectangle, 7 for the
    // second.
    for (size_t i = 0; i < rects.size(); ++i)
        TtfPut16(g, uint16_t(i * 4 + 3));
    TtfPut16(g, 0); // no instructions
    std::string xs, ys;
    // Coordinates are stored as steps from the previous point, and the running position carries
    // over into the next rectangle. A rectangle from (0, 0) to (100, 200) gives x steps 0, 0, 100,
    // 0 and y steps 0, 200, 0, -200; the next one continues from (100, 0).
    int16_t x = 0, y = 0;
    for (const FontRect& r : rects) {
        const int16_t corners[4][2] = {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}};
        for (const auto& c : corners) {
            g.push_back(char(0x01)); // on curve, both coordinates as 16-bit deltas
            TtfPut16(xs, uint16_t(int16_t(c[0] - x)));
            TtfPut16(ys, uint16_t(int16_t(c[1] - y)));
            x = c[0];
            y = c[1];
        }
    }
    // The format wants all flags, then all x steps, then all y steps, which is why the steps were
    // collected apart.
    g += xs + ys;
    TtfPad4(g);
    return g;
}

// Format 4 with one segment per run of consecutive codes, then the closing 0xFFFF segment.
std::string TtfCmap(const std::vector<uint16_t>& codes)
{
    struct Segment {
        uint16_t start, end, delta;
    };
    std::vector<Segment> segments;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Glyph 0 is the missing glyph, so codes start at 1. The codes must arrive in ascending
        // order, both for the run test and for the reader's binary search.
        const uint16_t glyph = uint16_t(i + 1);
        if (!segments.empty() && segments.back().end + 1 == codes[i] && codes[i] != 0xFFFF)
            segments.back().end = codes[i];
        else
            segments.push_back({codes[i], codes[i], uint16_t(glyph - codes[i])});
    }
    // With delta 1, code 0xFFFF wraps to 0, the missing glyph.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    const uint16_t segCount = uint16_t(segments.size());
    uint16_t power = 0, exponent = 0;
    TtfSearch(segCount, power, exponent);
    std::string sub;
    TtfPut16(sub, 4);
    // Fixed fields take 16 bytes and each segment four 16-bit values, so three segments make 40
    // bytes.
    TtfPut16(sub, uint16_t(16 + 8 * segCount));
    TtfPut16(sub, 0);
    TtfPut16(sub, uint16_t(segCount * 2));
    TtfPut16(sub, uint16_t(power * 2));
    TtfPut16(sub, exponent);
    TtfPut16(sub, uint16_t(segCount * 2 - power * 2));
    for (const Segment& s : segments)
        TtfPut16(sub, s.end);
    TtfPut16(sub, 0);
    for (const Segment& s : segments)
        TtfPut16(sub, s.start);
    for (const Segment& s : segments)
        TtfPut16(sub, s.delta);
    // A zero range offset tells the reader to use the segment's delta rather than a glyph array.
    for (size_t i = 0; i < segments.size(); ++i)
        TtfPut16(sub, 0);
    std::string cmap;
    TtfPut16(cmap, 0);
    TtfPut16(cmap, 1);
    TtfPut16(cmap, 3); // Windows, Unicode basic plane
    TtfPut16(cmap, 1);
    // The subtable follows the 4-byte cmap header and its single 8-byte encoding record.
    TtfPut32(cmap, 12);
    return cmap + sub;
}

std::string TtfName(const std::string& family)
{
    const std::string style = "Regular";
    const std::string postscript = [&] {
        std::string p;
        for (char c : family)
            if (c != ' ')
                p += c;
        return p;
    }();
    const std::pair<uint16_t, std::string> names[] = {
        {1, family}, {2, style}, {4, family + " " + style}, {6, postscript}};
    std::string records, strings;
    for (const auto& [id, text] : names) {
        TtfPut16(records, 3);
        TtfPut16(records, 1);
        TtfPut16(records, 0x409);
        TtfPut16(records, id);
        // Lengths count bytes, and each character takes two. The offset on the next line must be
        // read before the text is appended, as it marks where this text starts.
        TtfPut16(records, uint16_t(text.size() * 2));
        TtfPut16(records, uint16_t(strings.size()));
        for (char c : text)
            TtfPut16(strings, uint8_t(c)); // the kit's names are ASCII
    }
    std::string name;
    TtfPut16(name, 0);
    TtfPut16(name, uint16_t(std::size(names)));
    TtfPut16(name, uint16_t(6 + records.size()));
    return name + records + strings;
}

} // namespace

std::string BuildTrueTypeFont(const TrueTypeFont& font)
{
    std::vector<uint16_t> codes;
    // These point into the caller's font, which outlives the call. The missing glyph goes first,
    // and the loop adds codes and outlines together so that their positions stay matched.
    std::vector<const std::vector<FontRect>*> outlines = {&font.missing};
    for (const auto& [code, rects] : font.glyphs) {
        codes.push_back(code);
        outlines.push_back(&rects);
    }
    const uint16_t numGlyphs = uint16_t(outlines.size());

    std::string glyf, loca, hmtx;
    TtfBounds all;
    uint16_t maxContours = 0;
    bool first = true;
    for (const std::vector<FontRect>* rects : outlines) {
        // The offset is taken before the glyph is appended. An empty glyph adds no bytes, so its
        // start equals the next start, which marks it as having no outline.
        TtfPut32(loca, uint32_t(glyf.size()));
        glyf += TtfGlyph(*rects);
        const TtfBounds b = TtfBoundsOf(*rects);
        TtfPut16(hmtx, font.advance);
        TtfPut16(hmtx, uint16_t(b.xMin));
        // Skipping comes after the loca and hmtx entries, because every glyph needs those. It
        // keeps the zero box of an empty glyph out of the font's bounds.
        if (rects->empty())
            continue;
        all = first ? b : TtfBounds{std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
                                    std::max(all.yMax, b.yMax)};
        first = false;
        maxContours = std::max(maxContours, uint16_t(rects->size()));
    }
    // One extra offset closes the table, since a glyph's length is the difference between two
    // neighbours.
    TtfPut32(loca, uint32_t(glyf.size()));

    std::string head;
    TtfPut32(head, 0x00010000);
    TtfPut32(head, 0x00010000);
    TtfPut32(head, 0); // checksum adjustment, set once the whole file is laid out
    TtfPut32(head, 0x5F0F3CF5);
    TtfPut16(head, 0x000B);
    TtfPut16(head, font.unitsPerEm);
    for (int i = 0; i < 4; ++i)
        TtfPut32(head, 0); // created and modified: none
    for (int16_t v : {all.xMin, all.yMin, all.xMax, all.yMax})
        TtfPut16(head, uint16_t(v));
    TtfPut16(head, 0);
    TtfPut16(head, 8);
    TtfPut16(head, 2);
    TtfPut16(head, 1); // long offsets in loca
    TtfPut16(head, 0);

    std::string hhea;
    TtfPut32(hhea, 0x00010000);
    TtfPut16(hhea, uint16_t(font.ascender));
    TtfPut16(hhea, uint16_t(font.descender));
    TtfPut16(hhea, 0);
    TtfPut16(hhea, font.advance);
    TtfPut16(hhea, uint16_t(all.xMin));
    // All glyphs share one advance, so the widest xMax gives the smallest right bearing: advance
    // 600 and xMax 550 give 50.
    TtfPut16(hhea, uint16_t(int16_t(font.advance - all.xMax)));
    TtfPut16(hhea, uint16_t(all.xMax));
    TtfPut16(hhea, 1);
    for (int i = 0; i < 6; ++i)
        TtfPut16(hhea, 0);
    TtfPut16(hhea, 0);
    // Equals the glyph count because hmtx holds a full advance and bearing pair for each glyph.
    TtfPut16(hhea, numGlyphs);

    std::string maxp;
    TtfPut32(maxp, 0x00010000);
    TtfPut16(maxp, numGlyphs);
    // Each rectangle is one contour of four points, so the largest point count follows from the
    // largest contour count.
    TtfPut16(maxp, uint16_t(maxContours * 4));
    TtfPut16(maxp, maxContours);
    TtfPut16(maxp, 0);
    TtfPut16(maxp, 0);
    TtfPut16(maxp, 2);
    for (int i = 0; i < 8; ++i)
        TtfPut16(maxp, 0);

    std::string post;
    TtfPut32(post, 0x00030000);
    TtfPut32(post, 0);
    TtfPut16(post, uint16_t(int16_t(-font.unitsPerEm / 10)));
    TtfPut16(post, uint16_t(font.unitsPerEm / 20));
    TtfPut32(post, 1); // fixed pitch
    for (int i = 0; i < 4; ++i)
        TtfPut32(post, 0);

    // Tables in tag order, as the directory must list them.
    const std::pair<const char*, std::string> tables[] = {
        {"cmap", TtfCmap(codes)}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
        {"loca", loca},          {"maxp", maxp}, {"name", TtfName(font.family)}, {"post", post}};
    const uint16_t numTables = uint16_t(std::size(tables));
    uint16_t power = 0, exponent = 0;
    TtfSearch(numTables, power, exponent);
    std::string out;
    TtfPut32(out, 0x00010000);
    TtfPut16(out, numTables);
    // The nine tables give 128, 3 and 16 for the three search fields.
    TtfPut16(out, uint16_t(power * 16));
    TtfPut16(out, exponent);
    TtfPut16(out, uint16_t(numTables * 16 - power * 16));
    std::string body;
    size_t headAt = 0;
    // The header and nine 16-byte entries take 156 bytes, a multiple of 4, so padding the body
    // alone keeps each table aligned in the file.
    const size_t bodyStart = 12 + 16 * size_t(numTables);
    for (const auto& [tag, bytes] : tables) {
        out.append(tag, 4);
        TtfPut32(out, TtfChecksum(bytes));
        TtfPut32(out, uint32_t(bodyStart + body.size()));
        TtfPut32(out, uint32_t(bytes.size()));
        if (std::string(tag) == "head")
            headAt = bodyStart + body.size();
        // The entry above records the unpadded length; padding only moves the start of the next
        // table.
        body += bytes;
        TtfPad4(body);
    }
    out += body;
    // The sum is taken while the adjustment field is still zero. That field is an aligned word, 8
    // bytes into head, so storing the difference makes the whole file sum to 0xB1B0AFBA; the
    // subtraction may wrap. Any later change to the bytes would break this.
    const uint32_t adjustment = 0xB1B0AFBAu - TtfChecksum(out);
    for (int i = 0; i < 4; ++i)
        out[headAt + 8 + size_t(i)] = char((adjustment >> (24 - 8 * i)) & 0xFF);
    return out;
}

} // namespace authoring
