/*
 * Reads the filter list of a SWF tag into an effect. Each entry is an id byte followed by a body
 * whose size depends on the id, so filters that are not kept must still be consumed to the exact
 * byte, or the next id would be read from the wrong place. Errors are looked for after each entry.
 */
#include "fplayer/src/fplayer/effect.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

const effect effect::identity;

namespace {

float read_fixed8(stream* in)
{
    // Signed 8.8 fixed point: a raw 384 is 1.5.
    return (float)in->read_s16() / 256.0f;
}

eng::video::SColor read_colour(stream* in)
{
    rgba c;
    c.read_rgba(in);
    return eng::video::SColor(c.m_r, c.m_g, c.m_b, c.m_a);
}

void skip(stream* in, int bytes)
{
    // Stops at the first error, so a large count from a damaged record does not keep reading.
    for (int i = 0; i < bytes && !in->has_error(); i++)
        in->read_u8();
}

// Inner, knockout and composite-source bits, then the passes in the rest of the byte.
void read_flags(stream* in, filter* f, int passes_bits, bool on_top)
{
    // Three flags and five pass bits fill one byte. With on_top one more bit is consumed, which
    // leaves room for four.
    f->m_inner = in->read_bool();
    f->m_knockout = in->read_bool();
    f->m_composite_source = in->read_bool();
    if (on_top)
        in->read_bool();
    f->m_passes = (int32_t)in->read_uint(passes_bits);
    in->align();
}

void read_drop_shadow(stream* in, filter* f)
{
    f->m_colour = read_colour(in);
    f->m_blur_x = in->read_fixed();
    f->m_blur_y = in->read_fixed();
    f->m_angle = in->read_fixed();
    f->m_distance = in->read_fixed();
    f->m_strength = read_fixed8(in);
    read_flags(in, f, 5, false);
}

void read_blur(stream* in, filter* f)
{
    f->m_blur_x = in->read_fixed();
    f->m_blur_y = in->read_fixed();
    f->m_passes = (int32_t)in->read_uint(5);
    // The three bits left over complete the byte that the passes began.
    in->read_uint(3);
}

void read_glow(stream* in, filter* f)
{
    f->m_colour = read_colour(in);
    f->m_blur_x = in->read_fixed();
    f->m_blur_y = in->read_fixed();
    f->m_strength = read_fixed8(in);
    read_flags(in, f, 5, false);
}

// Gradient glow and gradient bevel: colours and ratios, then the bevel's fixed part.
void skip_gradient(stream* in)
{
    const int count = in->read_u8();
    // Each entry takes four colour bytes and one ratio byte. Three entries make 15 + 16 + 2 + 1 =
    // 34 bytes.
    skip(in, count * 5 + 4 * 4 + 2 + 1);
}

void skip_convolution(stream* in)
{
    const int x = in->read_u8(), y = in->read_u8();
    // The matrix has x * y four-byte values, so a 3 by 3 one skips 8 + 36 + 5 = 49 bytes.
    skip(in, 4 + 4 + x * y * 4 + 4 + 1);
}

// Reads one filter record; true when it is one of the kept kinds.
bool read_filter(stream* in, int id, filter* f)
{
    f->m_kind = id;
    switch (id) {
    case filter::DROP_SHADOW: read_drop_shadow(in, f); return true;
    case filter::BLUR: read_blur(in, f); return true;
    case filter::GLOW: read_glow(in, f); return true;
    case 3: skip(in, 4 + 4 + 4 * 4 + 2 + 1); return false; // bevel
    case 4:
    case 7: skip_gradient(in); return false;
    case 5: skip_convolution(in); return false;
    case 6: skip(in, 20 * 4); return false; // colour matrix
    default: return false;                  // an unknown id carries nothing we know of
    }
}

} // namespace

bool read_filter_list(stream* in, effect& e)
{
    // An error already set on entry is not blamed on this list; only one that first appears here
    // ends it with false.
    const bool was_bad = in->has_error();
    const int count = in->read_u8();
    e.m_filters.reserve(e.m_filters.size() + count);
    for (int i = 0; i < count; i++) {
        const int id = in->read_u8();
        // A fresh filter for each entry keeps defaults in the fields its kind does not read, such
        // as a blur's colour.
        filter f;
        const bool kept = read_filter(in, id, &f);
        if (!was_bad && in->has_error()) {
            log_error("read_filter_list: filter %d (type %d) runs past the tag\n", i, id);
            // Filters appended before the failure stay in the effect; the broken one is not added.
            return false;
        }
        if (kept)
            e.m_filters.push_back(f);
    }
    return true;
}

} // namespace fplayer
