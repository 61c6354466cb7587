/*
 * Parses embedded font tags and answers glyph, kerning and scale queries from them or from the
 * player's glyph providers. The define tag comes first: it sizes m_glyphs, and both the font-info
 * and the align-zone readers take their entry counts from that size. The code table then turns a
 * character code into a glyph index, which selects an advance and an outline. Queries consult the
 * bitmap provider, then the device provider, both looked up by name, bold and italic, so tags that
 * change those fields also change which font is found.
 */
#include "fplayer/src/fplayer/fplayer_font.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/bitmap_font.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/stream.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fplayer {

namespace {

// Folds a missing player into a null context, so callers have one pointer to test.
player_context* context_of(const font* f)
{
    player* p = f->get_player();
    return p ? p->get_context() : nullptr;
}

// Code width follows m_wide_codes, so that flag must be set before the code table or the kerning
// pairs are read.
uint16_t read_code(stream* in, bool wide)
{
    return wide ? in->read_u16() : in->read_u8();
}

} // namespace

// The default name stands until a tag supplies one. read_define_font reads no name, so such a font
// keeps it until read_font_info runs.
font::font(player* p) : character_def(p), m_name("Times New Roman") {}

font::~font() {}

void font::resize_glyphs(int count)
{
    m_glyphs.resize(count);
}

// Expects the stream just after the font id. A tag type other than these three records the owning
// movie and reads nothing.
void font::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_owning_movie = m;
    if (tag_type == 10)
        read_define_font(in, m);
    else if (tag_type == 48 || tag_type == 75)
        read_define_font2(in, m);
}

// The tag stores no glyph count. Offsets are two bytes each and count from the table's start, so
// the first one, which points just past the table, is twice the count: a first offset of 6 means 3
// glyphs and two more offsets to read.
void font::read_define_font(stream* in, movie_definition_sub* m)
{
    const int table_base = in->get_position();
    if (table_base >= in->get_tag_end_position())
        return; // a device font: no glyphs, not even an offset
    const uint16_t first = in->read_u16();
    const int count = first >> 1;
    array<uint32_t> offsets;
    if (count > 0)
        offsets.push_back(first);
    for (int i = 1; i < count && !in->has_error(); i++)
        offsets.push_back(in->read_u16());
    // The slots are made even when outlines are not loaded, because read_font_info uses their
    // number as its code count.
    resize_glyphs(count);
    if (m && m->get_create_font_shapes() == 0)
        read_glyph_shapes(in, table_base, offsets, 2, m);
}

// Reads flags, name, offset table, outlines, code table and layout in that order. Glyph offsets
// and the code offset share one width and one base, the position right after the glyph count. An
// early return keeps whatever was already read.
void font::read_define_font2(stream* in, movie_definition_sub* m)
{
    const uint8_t flags = in->read_u8();
    const bool has_layout = (flags & 0x80) != 0;
    m_is_shift_jis = (flags & 0x40) != 0;
    m_is_small_text = (flags & 0x20) != 0;
    m_is_ansi = (flags & 0x10) != 0;
    const bool wide_offsets = (flags & 0x08) != 0;
    m_wide_codes = (flags & 0x04) != 0;
    m_is_italic = (flags & 0x02) != 0;
    m_is_bold = (flags & 0x01) != 0;
    in->read_u8(); // language
    in->read_string_with_length(&m_name);
    const int count = in->read_u16();
    const int table_base = in->get_position();
    // Device fonts carry no glyphs and often end here, without even a code-table offset.
    if (count == 0 && table_base >= in->get_tag_end_position())
        return;
    array<uint32_t> offsets;
    for (int i = 0; i < count && !in->has_error(); i++)
        offsets.push_back(wide_offsets ? in->read_u32() : in->read_u16());
    const uint32_t code_offset = wide_offsets ? in->read_u32() : in->read_u16();
    if (in->has_error())
        return;
    resize_glyphs(count);
    // Summed in 64 bits, since a 32-bit offset added to the base could overflow an int.
    const int64_t code_position = (int64_t)table_base + code_offset;
    // Without outlines the reader jumps straight to the code table, and the bound test comes
    // before the narrowing cast. With outlines, the last one must end exactly where the code table
    // starts; otherwise codes and layout are left unread.
    if (m == nullptr || m->get_create_font_shapes() != 0) {
        if (code_position >= in->get_tag_end_position())
            return;
        in->set_position((int)code_position);
    } else {
        if (!read_glyph_shapes(in, table_base, offsets, 22, m) || in->get_position() != code_position)
            return;
    }
    read_code_table(in, count);
    if (has_layout)
        read_layout(in, count);
}

bool font::read_glyph_shapes(stream* in, int table_base, const array<uint32_t>& offsets, int shape_tag,
                             movie_definition_sub* m)
{
    // Offsets can be fewer than glyphs when the stream failed inside the table, so both sizes
    // bound the loop. On failure the outlines stored so far stay and the later slots remain empty.
    for (int i = 0; i < offsets.size() && i < m_glyphs.size(); i++) {
        const int64_t at = (int64_t)table_base + offsets[i];
        if (at > in->get_tag_end_position()) {
            log_error("font: glyph %d starts past the tag's end\n", i);
            return false;
        }
        in->set_position((int)at);
        smart_ptr<shape_character_def> s(new shape_character_def(m->get_player()));
        s->read(in, shape_tag, false, m);
        if (in->has_error())
            return false;
        m_glyphs[i] = s;
    }
    return true;
}

// Position is meaning here: the i-th code read belongs to glyph i, and the table maps it back to
// i.
void font::read_code_table(stream* in, int count)
{
    for (int i = 0; i < count && !in->has_error(); i++)
        m_code_table.set(read_code(in, m_wide_codes), (int16_t)i);
}

void font::read_layout(stream* in, int count)
{
    m_ascent = in->read_s16();
    m_descent = in->read_s16();
    m_leading = in->read_s16();
    // The advance table gets its full length up front, so its size equals the glyph count even if
    // the stream fails later.
    m_advance_table.resize(count);
    for (int i = 0; i < count; i++)
        m_advance_table[i] = in->read_s16();
    // The glyph bounds are read just to reach the kerning data behind them.
    for (int i = 0; i < count && !in->has_error(); i++) {
        rect discarded;
        discarded.read(in);
    }
    const int kerning_count = in->read_u16();
    for (int i = 0; i < kerning_count && !in->has_error(); i++) {
        kerning_pair k;
        k.m_char0 = read_code(in, m_wide_codes);
        k.m_char1 = read_code(in, m_wide_codes);
        const float adjustment = in->read_s16();
        // A pair cut off by the end of the data is dropped instead of being stored with a partial
        // value.
        if (!in->has_error())
            m_kerning_pairs.set(k, adjustment);
    }
}

// The bits sit elsewhere than in read_define_font2: 0x05 here means wide codes and italic, while
// there it means wide codes and bold. Must follow the define tag, because the number of codes is
// the glyph count.
void font::read_font_info(stream* in, int tag_type)
{
    in->read_string_with_length(&m_name);
    const uint8_t flags = in->read_u8();
    m_is_small_text = (flags & 0x20) != 0;
    m_is_shift_jis = (flags & 0x10) != 0;
    m_is_ansi = (flags & 0x08) != 0;
    m_is_italic = (flags & 0x04) != 0;
    m_is_bold = (flags & 0x02) != 0;
    m_wide_codes = (flags & 0x01) != 0;
    if (tag_type == 62)
        in->read_u8(); // language
    read_code_table(in, m_glyphs.size());
}

// Two bits of hint and six skipped bits make up one byte. Filling m_zone_records also makes
// is_define_font3 true when there are glyphs, and that changes the advances get_glyph returns.
void font::read_font_alignzones(stream* in, int)
{
    m_csm_table_hint = (uint8_t)in->read_uint(2);
    in->read_uint(6);
    m_zone_records.resize(m_glyphs.size());
    for (int i = 0; i < m_zone_records.size(); i++) {
        zone_record& record = m_zone_records[i];
        const int zones = in->read_u8();
        record.m_zone_data.resize(zones);
        for (int z = 0; z < zones; z++) {
            record.m_zone_data[z].m_alignment_coordinate = in->read_float16();
            record.m_zone_data[z].m_range = in->read_float16();
        }
        const uint8_t mask = in->read_u8();
        record.m_zone_mask_x = (mask & 0x80) != 0;
        record.m_zone_mask_y = (mask & 0x40) != 0;
    }
}

bool font::get_glyph(glyph* g, unsigned short code, int size) const
{
    // Index -1 and advance 512 are what the caller sees if no source knows the code.
    g->m_glyph_index = -1;
    g->m_advance = 512;
    player_context* context = context_of(this);
    bitmap_glyph_provider* bitmaps = context ? context->get_bitmap_glyph_provider() : nullptr;
    glyph_provider* device = context ? context->get_glyph_provider() : nullptr;
    bool found = false;
    rect bounds;
    float advance = 0;
    if (bitmaps) {
        g->m_kind = 0;
        bitmap_font_entity* entity = bitmaps->get_font_entity(m_name, m_is_bold, m_is_italic);
        g->m_fontkey = entity;
        if (entity) {
            g->m_image = entity->get_char_image(code, size, &bounds, &advance);
            found = g->m_image != nullptr;
        }
    }
    // Also reached when the bitmap font exists but lacks this character; image and font key are
    // then overwritten with the device font's.
    if (!found && device) {
        g->m_kind = 0;
        g->m_image = device->get_char_image(code, m_name, m_is_bold, m_is_italic, size, &bounds, &advance);
        g->m_fontkey = device->get_face_entity(m_name, m_is_bold, m_is_italic);
        found = g->m_image != nullptr;
    }
    if (found) {
        g->m_bounds = bounds;
        g->m_advance = advance;
    } else {
        // The embedded path yields an index and an advance but leaves g->m_bounds as the caller
        // had it.
        int16_t index = -1;
        if (!m_code_table.get(code, &index))
            return false;
        g->m_glyph_index = index;
        if (index >= 0 && index < m_advance_table.size()) {
            // Embedded advances return here unscaled. The factor below reaches provider advances
            // and the default, so 512 becomes 10240.
            g->m_advance = m_advance_table[index];
            return true;
        }
    }
    if (is_define_font3())
        g->m_advance *= 20;
    return true;
}

shape_character_def* font::get_glyph_by_index(int index) const
{
    // get_glyph leaves index -1 for provider glyphs, and that gives null here.
    if (index < 0 || index >= m_glyphs.size())
        return nullptr;
    return m_glyphs[index].get_ptr();
}

// Order matters, as the pair (last_code, code) is the key. An unlisted pair gives 0.
float font::get_kerning_adjustment(int last_code, int code) const
{
    kerning_pair k;
    k.m_char0 = (uint16_t)last_code;
    k.m_char1 = (uint16_t)code;
    float adjustment = 0;
    return m_kerning_pairs.get(k, &adjustment) ? adjustment : 0.0f;
}

// Uses the same source order as get_glyph, but a matching bitmap font settles it without looking
// at any character. With no source the result is 1, so it can be used as a divisor.
float font::get_units_per_em() const
{
    player_context* context = context_of(this);
    if (!context)
        return 1;
    if (bitmap_glyph_provider* bitmaps = context->get_bitmap_glyph_provider())
        if (bitmaps->get_font_entity(m_name, m_is_bold, m_is_italic))
            return 1024;
    if (glyph_provider* device = context->get_glyph_provider()) {
        face_entity* entity = device->get_face_entity(m_name, m_is_bold, m_is_italic);
        if (entity && entity->m_face)
            return (float)entity->m_face->units_per_EM;
    }
    return 1;
}

// Copies name, style flags and metrics. Glyphs, codes, advances, kerning, zone records and the
// owning movie stay this font's own, so is_define_font3 does not change.
void font::copy_from(const font* f)
{
    if (f == nullptr || f == this)
        return;
    m_name = f->m_name;
    m_is_small_text = f->m_is_small_text;
    m_is_shift_jis = f->m_is_shift_jis;
    m_is_ansi = f->m_is_ansi;
    m_is_italic = f->m_is_italic;
    m_is_bold = f->m_is_bold;
    m_wide_codes = f->m_wide_codes;
    m_ascent = f->m_ascent;
    m_descent = f->m_descent;
    m_leading = f->m_leading;
    m_csm_table_hint = f->m_csm_table_hint;
}

} // namespace fplayer
