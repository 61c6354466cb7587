/*
 * Writes SWF font and text tags. Each builder fills a SwfWriter with the tag's body, in the exact
 * order a reader expects, and longTagOf puts the header in front. Glyph outlines are made
 * separately as finished byte strings, so the font builders can work out offset tables from their
 * sizes before writing them. Counts and offsets are cast to their field's width without a check.
 */
#include "authoring/SwfFonts.h"

#include "authoring/SwfShapes.h"

namespace authoring {
namespace swffonts {

namespace {

Bytes longTagOf(uint16_t type, SwfWriter& body)
{
    SwfWriter w;
    w.tag(type, body.data(), true);
    return w.data();
}

void code(SwfWriter& w, uint16_t c, bool wide)
{
    if (wide)
        w.u16(c);
    else
        w.u8((uint8_t)c);
}

void offset(SwfWriter& w, uint32_t v, bool wide)
{
    if (wide)
        w.u32(v);
    else
        w.u16((uint16_t)v);
}

// Two 4-bit widths and a 6-bit end record make 14 bits, padded to 2 bytes.
Bytes emptyOutline()
{
    SwfWriter w;
    swfshapes::Outline o(w, 2, 1, 0);
    o.end();
    return w.data();
}

// Neither the advances nor the bounds are preceded by a count, so a reader takes both from the
// number of glyphs: `advances` must have one entry per glyph. The kerning codes use the same width
// as the font's code table.
void layout(SwfWriter& b, const Layout& l, bool wideCodes)
{
    b.s16(l.ascent);
    b.s16(l.descent);
    b.s16(l.leading);
    for (int16_t a : l.advances)
        b.s16(a);
    for (size_t i = 0; i < l.advances.size(); i++)
        b.rect(0, 0, 0, 0);
    b.u16((uint16_t)l.kerning.size());
    for (const Kerning& k : l.kerning) {
        code(b, k.first, wideCodes);
        code(b, k.second, wideCodes);
        b.s16(k.adjustment);
    }
}

} // namespace

Bytes glyphSquare(int32_t size)
{
    SwfWriter w;
    swfshapes::Outline o(w, 2, 1, 0);
    o.styles(1, -1, -1);
    // SWF's y axis points down, so the negative y puts the square above the baseline.
    o.polygon({{0, 0}, {size, 0}, {size, -size}, {0, -size}});
    o.end();
    return w.data();
}

Bytes defineFont2(const Font2& f)
{
    SwfWriter b;
    b.u16(f.id);
    // Eight flag bits fill one byte. Their order is fixed, and the flags for wide offsets, wide
    // codes and layout tell a reader how to parse the rest.
    b.bit(f.layout.has_value());
    b.bit(f.shiftJis);
    b.bit(f.smallText);
    b.bit(f.ansi);
    b.bit(f.wideOffsets);
    b.bit(f.wideCodes);
    b.bit(f.italic);
    b.bit(f.bold);
    b.u8(0); // language
    b.stringWithLength(f.name);
    const size_t count = f.codes.size();
    b.u16((uint16_t)count);
    if (f.noOffsetTable)
        return longTagOf(f.tagType, b);
    std::vector<Bytes> shapes = f.shapes;
    // Makes the outlines match the codes one to one: missing ones become empty outlines, surplus
    // ones are dropped.
    shapes.resize(count, emptyOutline());
    const uint32_t width = f.wideOffsets ? 4 : 2;
    // Offsets count from the start of this table, which has one entry per glyph plus one for the
    // code table. With 95 glyphs and 2-byte offsets the first outline is at 96 * 2 = 192.
    uint32_t at = (uint32_t)(count + 1) * width;
    for (const Bytes& s : shapes) {
        offset(b, at, f.wideOffsets);
        at += (uint32_t)s.size();
    }
    // After the loop `at` is the end of the outlines, where the codes begin. A given `codeOffset`
    // changes only the number written; the codes stay where they are.
    offset(b, f.codeOffset ? *f.codeOffset : at, f.wideOffsets);
    for (const Bytes& s : shapes)
        b.bytes(s);
    for (uint16_t c : f.codes)
        code(b, c, f.wideCodes);
    if (f.layout)
        layout(b, *f.layout, f.wideCodes);
    return longTagOf(f.tagType, b);
}

Font2 asciiFont(int16_t advance)
{
    Font2 f;
    // Codes 32 to 126, 95 glyphs. The list has to be filled before the layout below, which takes
    // its number of advances from it.
    for (uint16_t c = 32; c < 127; c++)
        f.codes.push_back(c);
    f.layout = Layout{800, 200, 100, std::vector<int16_t>(f.codes.size(), advance), {}};
    return f;
}

Bytes defineFont(uint16_t id, const std::vector<Bytes>& shapes)
{
    SwfWriter b;
    b.u16(id);
    // No code table entry here, so the first offset is twice the number of glyphs, which is how a
    // reader learns that number: three outlines start at 6.
    uint32_t at = (uint32_t)shapes.size() * 2;
    for (const Bytes& s : shapes) {
        b.u16((uint16_t)at);
        at += (uint32_t)s.size();
    }
    for (const Bytes& s : shapes)
        b.bytes(s);
    return longTagOf(10, b);
}

Bytes defineFontRaw(uint16_t id, const std::vector<uint16_t>& offsets)
{
    SwfWriter b;
    b.u16(id);
    for (uint16_t o : offsets)
        b.u16(o);
    return longTagOf(10, b);
}

Bytes defineFontInfo(const FontInfo& f)
{
    SwfWriter b;
    b.u16(f.id);
    b.stringWithLength(f.name);
    // Two reserved bits and the six flags make one byte.
    b.ub(0, 2);
    b.bit(f.smallText);
    b.bit(f.shiftJis);
    b.bit(f.ansi);
    b.bit(f.italic);
    b.bit(f.bold);
    b.bit(f.wideCodes);
    if (f.tagType == 62)
        b.u8(1); // language
    for (uint16_t c : f.codes)
        code(b, c, f.wideCodes);
    return longTagOf(f.tagType, b);
}

Bytes defineFontAlignZones(uint16_t id, uint8_t csmHint, const std::vector<ZoneRecord>& records)
{
    SwfWriter b;
    b.u16(id);
    b.ub(csmHint, 2);
    b.ub(0, 6);
    for (const ZoneRecord& r : records) {
        // The number of zones is stored per record, but the number of records is not; a reader
        // knows it from the font's glyph count.
        b.u8((uint8_t)r.zones.size());
        for (const Zone& z : r.zones) {
            b.float16(z.coordinate);
            b.float16(z.range);
        }
        b.ub(r.maskX ? 1 : 0, 1);
        b.ub(r.maskY ? 1 : 0, 1);
        b.ub(0, 6);
    }
    return longTagOf(73, b);
}

Bytes defineText(const Text& t)
{
    SwfWriter b;
    b.u16(t.id);
    b.rect(t.xmin, t.xmax, t.ymin, t.ymax);
    b.matrix(t.matrix);
    b.u8(t.glyphBits);
    b.u8(t.advanceBits);
    for (const TextRecord& r : t.records) {
        // The top bit marks a text record, and the low bits say which optional fields follow. A
        // record with a font and an x offset starts with 0x89.
        b.u8((uint8_t)(0x80 | (r.fontId ? 0x08 : 0) | (r.colour ? 0x04 : 0) | (r.y ? 0x02 : 0) | (r.x ? 0x01 : 0)));
        if (r.fontId)
            b.u16(*r.fontId);
        if (r.colour)
            b.bytes(r.colour->data(), r.colour->size());
        if (r.x)
            b.s16(*r.x);
        if (r.y)
            b.s16(*r.y);
        // The height belongs to the font flag, yet its place is after the colour and the offsets.
        if (r.fontId)
            b.u16(r.height);
        b.u8((uint8_t)r.glyphs.size());
        for (const TextGlyph& g : r.glyphs) {
            // Index and advance are packed in the widths announced in the tag's head, so values
            // have to fit `glyphBits` and `advanceBits`.
            b.ub(g.index, t.glyphBits);
            b.sb(g.advance, t.advanceBits);
        }
        // The next record, or the closing zero byte, starts on a whole byte.
        b.align();
    }
    b.u8(0);
    return longTagOf(t.tagType, b);
}

Bytes defineEditText(const EditText& e)
{
    SwfWriter b;
    b.u16(e.id);
    b.rect(e.xmin, e.xmax, e.ymin, e.ymax);
    // Sixteen flags in the order of the format. Those taken from has_value() announce the optional
    // parts below, which must follow in the order written here.
    for (bool bit : {e.text.has_value(), e.wordWrap, e.multiline, e.password, e.readOnly, e.colour.has_value(),
                     e.maxLength.has_value(), e.fontId.has_value(), false, e.autoSize, e.layout.has_value(), e.noSelect,
                     e.border, false, e.html, e.useOutlines})
        b.bit(bit);
    if (e.fontId) {
        b.u16(*e.fontId);
        b.u16(e.height);
    }
    if (e.colour)
        b.bytes(e.colour->data(), e.colour->size());
    if (e.maxLength)
        b.u16(*e.maxLength);
    if (e.layout) {
        b.u8(e.layout->align);
        b.u16(e.layout->leftMargin);
        b.u16(e.layout->rightMargin);
        b.s16(e.layout->indent);
        b.s16(e.layout->leading);
    }
    // The variable name has no flag and is written even when empty, as a lone terminator.
    b.string(e.variable);
    if (e.text)
        b.string(*e.text);
    return longTagOf(37, b);
}

Bytes csmTextSettings(uint16_t id, uint8_t useFlashType, uint8_t gridFit, float thickness, float sharpness)
{
    SwfWriter b;
    b.u16(id);
    // 2 + 3 + 3 bits fill one byte before the floats.
    b.ub(useFlashType, 2);
    b.ub(gridFit, 3);
    b.ub(0, 3);
    b.float32(thickness);
    b.float32(sharpness);
    b.u8(0);
    return longTagOf(74, b);
}

} // namespace swffonts
} // namespace authoring
