/*
 * Writes SWF shape and morph shape tags. The style lists come first, then Outline emits the edge
 * records bit by bit into the same writer, choosing styles by their number in those lists. Outline
 * keeps the current point so that polygon can turn absolute points into the relative steps the
 * format stores. The tag type travels through the helpers because it decides whether colours have
 * alpha and which line style layout is used.
 */
#include "authoring/SwfShapes.h"

#include <algorithm>

namespace authoring {
namespace swfshapes {

namespace {

void colour(SwfWriter& w, const Colour& c, bool alpha)
{
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
    if (alpha)
        w.u8(c.a);
}

// The first two shape tags, 2 and 22, store colours without alpha; 32, 83 and the morph tags 46
// and 84 store it.
bool rgbOnly(int tagType)
{
    return tagType <= 22;
}

void gradientStops(SwfWriter& w, int tagType, const std::vector<GradientStop>& stops)
{
    for (const GradientStop& g : stops) {
        w.u8(g.ratio);
        colour(w, g.colour, !rgbOnly(tagType));
    }
}

// The type byte decides what follows: a colour, a matrix with gradient stops, or a bitmap id with
// a matrix. The focal point belongs to type 0x13 alone.
void fillStyle(SwfWriter& w, int tagType, const Fill& f)
{
    w.u8(f.type);
    if (f.type == 0x00) {
        colour(w, f.colour, !rgbOnly(tagType));
    } else if (f.type == 0x10 || f.type == 0x12 || f.type == 0x13) {
        w.matrix(f.matrix);
        // The modes sit in the high four bits and the number of stops in the low four, so a
        // gradient may have at most 15 stops. Three stops with modes 0 give 0x03.
        w.u8((uint8_t)(f.gradientModes << 4 | (f.gradient.size() & 0x0F)));
        gradientStops(w, tagType, f.gradient);
        if (f.type == 0x13)
            w.u16(f.focalPoint);
    } else if ((f.type & 0xFC) == 0x40) {
        // The mask lets through the four bitmap types 0x40 to 0x43.
        w.u16(f.bitmapId);
        w.matrix(f.matrix);
    }
}

// The sixteen LINESTYLE2 / MORPHLINESTYLE2 flag bits.
void lineFlags(SwfWriter& w, const Line& l)
{
    // The widths add up to 16: 2 + 2 + 1 + 3 + 5 + 1 + 2. A changed width shifts all the flags
    // after it.
    w.ub(0, 2); // start cap
    w.ub(l.join, 2);
    w.bit(l.hasFill);
    w.ub(0, 3); // no h-scale, no v-scale, pixel hinting
    w.ub(0, 5); // reserved
    w.bit(false); // no close
    w.ub(0, 2); // end cap
}

// One width that holds all the given values as signed numbers, as a record states its width once.
// It is never below 2, because edge records store the width less 2.
int bitsFor(std::initializer_list<int32_t> values)
{
    int n = 0;
    for (int32_t v : values)
        n = std::max(n, SwfWriter::signedBits(v));
    return std::max(n, 2);
}

} // namespace

Fill solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Fill f;
    f.colour = Colour{r, g, b, a};
    return f;
}

void styleCount(SwfWriter& w, size_t count, bool extended)
{
    // 255 in the count byte means that a 16-bit count follows, so a count of exactly 255 needs the
    // long form too: 254 is FE, 255 is FF FF 00.
    if (extended || count >= 255) {
        w.u8(255);
        w.u16((uint16_t)count);
    } else {
        w.u8((uint8_t)count);
    }
}

void fillStyles(SwfWriter& w, int tagType, const std::vector<Fill>& fills)
{
    styleCount(w, fills.size(), false);
    for (const Fill& f : fills)
        fillStyle(w, tagType, f);
}

void lineStyles(SwfWriter& w, int tagType, const std::vector<Line>& lines)
{
    styleCount(w, lines.size(), false);
    for (const Line& l : lines) {
        w.u16(l.width);
        // Tags other than 83 use the old line style, a width and a colour.
        if (tagType != 83) {
            colour(w, l.colour, !rgbOnly(tagType));
            continue;
        }
        lineFlags(w, l);
        // The miter limit is present for join 2 only, and a fill takes the place of the colour,
        // not a place beside it.
        if (l.join == 2)
            w.u16(l.miterLimit);
        if (l.hasFill)
            fillStyle(w, tagType, l.fill);
        else
            colour(w, l.colour, true);
    }
}

// Writes the widths of the fill and line numbers that styles() will use, each in 4 bits and so at
// most 15. The writer is kept by reference and has to outlive the outline.
Outline::Outline(SwfWriter& w, int tagType, int fillBits, int lineBits)
    : m_w(w), m_tag(tagType), m_fillBits(fillBits), m_lineBits(lineBits)
{
    m_w.ub((uint32_t)fillBits, 4);
    m_w.ub((uint32_t)lineBits, 4);
}

// A style change record with just the move flag. Unlike the edges, x and y are absolute, so the
// current point is set and not added to.
Outline& Outline::moveTo(int32_t x, int32_t y)
{
    const int n = bitsFor({x, y});
    m_w.ub(0, 1);
    m_w.ub(0x01, 5);
    m_w.ub((uint32_t)n, 5);
    m_w.sb(x, n);
    m_w.sb(y, n);
    m_x = x;
    m_y = y;
    return *this;
}

// A negative argument leaves that style as it is and writes nothing for it; 0 is written and
// selects no style. styles(1, -1, -1) gives the flags 0x02 and one number. Numbers start at 1 and
// must fit the current widths.
Outline& Outline::styles(int fill0, int fill1, int line)
{
    const uint32_t flags = (fill0 >= 0 ? 0x02 : 0) | (fill1 >= 0 ? 0x04 : 0) | (line >= 0 ? 0x08 : 0);
    m_w.ub(0, 1);
    m_w.ub(flags, 5);
    if (fill0 >= 0)
        m_w.ub((uint32_t)fill0, m_fillBits);
    if (fill1 >= 0)
        m_w.ub((uint32_t)fill1, m_fillBits);
    if (line >= 0)
        m_w.ub((uint32_t)line, m_lineBits);
    return *this;
}

// A slanted line stores both steps; a horizontal or vertical one stores a direction bit and a
// single step. For (0, -200) the width is 9 bits, stored as 7, and only -200 follows.
Outline& Outline::lineBy(int32_t dx, int32_t dy)
{
    const int n = bitsFor({dx, dy});
    m_w.ub(1, 1); // edge
    m_w.ub(1, 1); // straight
    m_w.ub((uint32_t)(n - 2), 4);
    if (dx != 0 && dy != 0) {
        m_w.ub(1, 1);
        m_w.sb(dx, n);
        m_w.sb(dy, n);
    } else {
        m_w.ub(0, 1);
        m_w.bit(dx == 0); // vertical
        m_w.sb(dx == 0 ? dy : dx, n);
    }
    m_x += dx;
    m_y += dy;
    return *this;
}

// The control point is relative to the current point and the anchor to the control point, so the
// pen moves by the sum of both.
Outline& Outline::curveBy(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady)
{
    const int n = bitsFor({cdx, cdy, adx, ady});
    m_w.ub(1, 1);
    m_w.ub(0, 1);
    m_w.ub((uint32_t)(n - 2), 4);
    m_w.sb(cdx, n);
    m_w.sb(cdy, n);
    m_w.sb(adx, n);
    m_w.sb(ady, n);
    m_x += cdx + adx;
    m_y += cdy + ady;
    return *this;
}

Outline& Outline::polygon(const std::vector<std::pair<int32_t, int32_t>>& points)
{
    if (points.empty())
        return *this;
    moveTo(points[0].first, points[0].second);
    // Runs one past the last index, and the modulo brings it back to point 0 to close the figure:
    // with four points i = 4 draws to the first.
    for (size_t i = 1; i <= points.size(); ++i) {
        const auto& p = points[i % points.size()];
        lineBy(p.first - m_x, p.second - m_y);
    }
    return *this;
}

// Replaces both style lists in mid-outline. Later style numbers refer to the new lists and use the
// new widths, so the members are updated along with the bits written.
Outline& Outline::newStyles(const std::vector<Fill>& fills, const std::vector<Line>& lines, int fillBits, int lineBits)
{
    m_w.ub(0, 1);
    m_w.ub(0x10, 5);
    fillStyles(m_w, m_tag, fills);
    lineStyles(m_w, m_tag, lines);
    m_fillBits = fillBits;
    m_lineBits = lineBits;
    m_w.ub((uint32_t)fillBits, 4);
    m_w.ub((uint32_t)lineBits, 4);
    return *this;
}

void Outline::end()
{
    // A non-edge record with no flags set ends the outline; the alignment lets what follows start
    // on a whole byte.
    m_w.ub(0, 6);
    m_w.align();
}

Bytes defineShape(int tagType, uint16_t id, Bounds bounds, const std::vector<Fill>& fills,
                  const std::vector<Line>& lines, const Drawing& draw)
{
    SwfWriter b;
    b.u16(id);
    b.rect(bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax);
    // Tag 83 has a second rectangle, for the edges without their strokes; the same bounds are
    // written for both.
    if (tagType == 83) {
        b.rect(bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax);
        b.u8(0x01); // scaling strokes
    }
    fillStyles(b, tagType, fills);
    lineStyles(b, tagType, lines);
    // Style numbers get 4 bits, so the callback can select styles up to 15 unless it calls
    // newStyles with wider ones.
    Outline o(b, tagType, 4, 4);
    draw(o);
    o.end();
    SwfWriter t;
    t.tag((uint16_t)tagType, b.data());
    return t.data();
}

namespace {

// The start fill's type and bitmap id hold for both ends; those of the end fill are ignored.
void morphFill(SwfWriter& w, const MorphFill& f)
{
    w.u8(f.start.type);
    if (f.start.type == 0x00) {
        colour(w, f.start.colour, true);
        colour(w, f.end.colour, true);
    } else if (f.start.type == 0x10 || f.start.type == 0x12) {
        w.matrix(f.start.matrix);
        w.matrix(f.end.matrix);
        // The start gradient sets the number of stops. A shorter end gradient is filled up with
        // default stops, and surplus end stops are dropped. The 46 passed below only makes the
        // colours carry alpha.
        w.u8((uint8_t)f.start.gradient.size());
        for (size_t i = 0; i < f.start.gradient.size(); ++i) {
            gradientStops(w, 46, {f.start.gradient[i]});
            gradientStops(w, 46, {i < f.end.gradient.size() ? f.end.gradient[i] : GradientStop{}});
        }
    } else if ((f.start.type & 0xFC) == 0x40) {
        w.u16(f.start.bitmapId);
        w.matrix(f.start.matrix);
        w.matrix(f.end.matrix);
    }
}

void morphLine(SwfWriter& w, int tagType, const MorphLine& l)
{
    w.u16(l.start.width);
    w.u16(l.end.width);
    // Join, flags and miter limit come from the start line alone. A filled line uses the start
    // fill at both ends and has no colours, hence the early return.
    if (tagType == 84) {
        lineFlags(w, l.start);
        if (l.start.join == 2)
            w.u16(l.start.miterLimit);
        if (l.start.hasFill) {
            morphFill(w, MorphFill{l.start.fill, l.start.fill});
            return;
        }
    }
    colour(w, l.start.colour, true);
    colour(w, l.end.colour, true);
}

} // namespace

Bytes defineMorphShape(int tagType, uint16_t id, Bounds startBounds, Bounds endBounds,
                       const std::vector<MorphFill>& fills, const std::vector<MorphLine>& lines,
                       const Drawing& drawStart, const Drawing& drawEnd)
{
    SwfWriter b;
    b.u16(id);
    b.rect(startBounds.xmin, startBounds.xmax, startBounds.ymin, startBounds.ymax);
    b.rect(endBounds.xmin, endBounds.xmax, endBounds.ymin, endBounds.ymax);
    if (tagType == 84) {
        b.rect(startBounds.xmin, startBounds.xmax, startBounds.ymin, startBounds.ymax);
        b.rect(endBounds.xmin, endBounds.xmax, endBounds.ymin, endBounds.ymax);
        b.ub(0, 6);
        b.bit(false); // non-scaling strokes
        b.bit(true);  // scaling strokes
    }
    // Styles and start edges go into writers of their own, because the offset in front of them
    // needs their sizes.
    SwfWriter styles;
    styleCount(styles, fills.size(), false);
    for (const MorphFill& f : fills)
        morphFill(styles, f);
    styleCount(styles, lines.size(), false);
    for (const MorphLine& l : lines)
        morphLine(styles, tagType, l);
    SwfWriter startEdges;
    {
        Outline o(startEdges, tagType, 4, 4);
        drawStart(o);
        o.end();
    }
    const Bytes& se = startEdges.data();
    const Bytes& st = styles.data();
    // Counted from the end of this field: 20 bytes of styles and 30 of start edges give 50.
    b.u32((uint32_t)(st.size() + se.size())); // offset of the end edges from here
    b.bytes(st);
    b.bytes(se);
    {
        // The end edges go straight into the body, exactly where the offset points. They have a
        // header of widths of their own but no style lists.
        Outline o(b, tagType, 4, 4);
        drawEnd(o);
        o.end();
    }
    SwfWriter t;
    t.tag((uint16_t)tagType, b.data());
    return t.data();
}

} // namespace swfshapes
} // namespace authoring
