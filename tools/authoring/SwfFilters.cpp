/*
 * Serialises a list of SWF filters: a count byte, then each record as its id and a body whose
 * layout the id selects. The helpers write the parts that several kinds share, and shadowTail ends
 * in flags, which brings the writer back to a byte boundary.
 */
#include "authoring/SwfFilters.h"

namespace authoring {
namespace swftags {

namespace {

void colour(SwfWriter& w, const uint8_t* c)
{
    w.bytes(c, 4);
}

void fixedRun(SwfWriter& w, std::initializer_list<double> values)
{
    for (double v : values)
        w.fixed(v);
}

// The flags and the pass count share one byte. With `onTop` there is a fourth flag and the count
// has 4 bits (3 + 1 + 4), otherwise 5 (3 + 5), so the two arguments have to change together.
void flags(SwfWriter& w, const FilterRecord& f, bool onTop, int passBits)
{
    w.bit(f.inner);
    w.bit(f.knockout);
    w.bit(f.composite);
    if (onTop)
        w.bit(false);
    w.ub(f.passes, passBits);
    w.align();
}

// Blur, angle and distance, strength, then the flags.
void shadowTail(SwfWriter& w, const FilterRecord& f, bool onTop, int passBits)
{
    fixedRun(w, {f.blurX, f.blurY, f.angle, f.distance});
    w.fixed8(f.strength);
    flags(w, f, onTop, passBits);
}

void gradient(SwfWriter& w, const FilterRecord& f)
{
    w.u8(f.count);
    for (int i = 0; i < f.count; i++)
        colour(w, f.rgba);
    // Spreads the ratios evenly over 0 to 255: three colours get 0, 127 and 255. A single colour
    // divides by 1 and gets 0.
    for (int i = 0; i < f.count; i++)
        w.u8((uint8_t)(i * 255 / (f.count > 1 ? f.count - 1 : 1)));
    shadowTail(w, f, true, 4);
}

void record(SwfWriter& w, const FilterRecord& f)
{
    w.u8(f.id);
    switch (f.id) {
    case 0:
        colour(w, f.rgba);
        shadowTail(w, f, false, 5);
        break;
    case 1:
        fixedRun(w, {f.blurX, f.blurY});
        w.ub(f.passes, 5);
        // Three spare bits fill up the byte that the five pass bits began.
        w.ub(0, 3);
        break;
    case 2:
        colour(w, f.rgba);
        fixedRun(w, {f.blurX, f.blurY});
        w.fixed8(f.strength);
        flags(w, f, false, 5);
        break;
    case 3:
        // This kind carries two colours; both are taken from the one `rgba`.
        colour(w, f.rgba);
        colour(w, f.rgba);
        shadowTail(w, f, true, 4);
        break;
    case 4:
    case 7: gradient(w, f); break;
    case 5:
        // `count` serves as columns and as rows, so the matrix is square: 3 gives nine cells. A
        // divisor of 1 and a bias of 0 come before them.
        w.u8(f.count);
        w.u8(f.count);
        w.float32(1);
        w.float32(0);
        for (int i = 0; i < f.count * f.count; i++)
            w.float32(0);
        colour(w, f.rgba);
        w.u8(0);
        break;
    case 6:
        for (int i = 0; i < 20; i++)
            w.float32(0);
        break;
    default: break;
    }
}

} // namespace

SwfWriter::Bytes filterList(const std::vector<FilterRecord>& filters)
{
    SwfWriter w;
    // The count is a single byte, so a list may hold at most 255 filters.
    w.u8((uint8_t)filters.size());
    for (const FilterRecord& f : filters)
        record(w, f);
    return w.data();
}

} // namespace swftags
} // namespace authoring
