/*
 * Reads static text definitions from the stream and registers them with the movie under their id.
 * The loader builds the definition, whose read method collects the glyph records; display later
 * passes those records, with the text's own matrix, to the shared drawing routine. The owning
 * movie is remembered because fonts are looked up there only when the text is drawn.
 */
#include "fplayer/src/fplayer/fplayer_text.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

void csm_settings::read(stream* in)
{
    m_use_flash_type = in->read_uint(2) != 0;
    m_grid_fit = (int)in->read_uint(3);
    // Uses up the last three bits of the byte: 2 + 3 + 3.
    in->read_uint(3);
    m_thickness = in->read_float();
    m_sharpness = in->read_float();
    in->read_u8();
}

text_character_def::text_character_def(player* p) : character_def(p) {}

bool text_character_def::read_style(stream* in, int tag_type, uint8_t flags, text_glyph_record::style& style)
{
    // The font flag governs two fields that lie apart: the id comes first, the height after the
    // offsets.
    const bool has_font = (flags & 0x08) != 0;
    if (has_font)
        style.m_font_id = in->read_u16();
    if (flags & 0x04)
        style.m_color.read(in, tag_type == 11 ? 2 : 32);
    style.m_has_x_offset = (flags & 0x01) != 0;
    // Without the flag the value is unused: display sees m_has_x_offset unset and goes on from the
    // current pen.
    style.m_x_offset = style.m_has_x_offset ? in->read_s16() : 0.0f;
    style.m_has_y_offset = (flags & 0x02) != 0;
    style.m_y_offset = style.m_has_y_offset ? in->read_s16() : 0.0f;
    if (has_font)
        style.m_text_height = in->read_u16();
    return !in->has_error();
}

void text_character_def::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_root_def = m;
    m_rect.read(in);
    m_matrix.read(in);
    const int glyph_bits = in->read_u8();
    const int advance_bits = in->read_u8();
    // Lives outside the loop, so font, colour and height carry over to later records that leave
    // them out.
    text_glyph_record::style style;
    bool last_was_style = false;
    while (!in->has_error()) {
        const uint8_t flags = in->read_u8();
        // A zero byte ends the list, whether a style or a glyph count was due.
        if (flags == 0 || in->has_error())
            break;
        // Bytes alternate in meaning: first style flags, then the number of glyphs that use the
        // style, 255 at most.
        if (!last_was_style) {
            if (!read_style(in, tag_type, flags, style))
                break;
            last_was_style = true;
            continue;
        }
        last_was_style = false;
        m_text_glyph_records.resize(m_text_glyph_records.size() + 1);
        text_glyph_record& record = m_text_glyph_records.back();
        record.m_style = style;
        record.m_glyphs.resize(flags);
        for (int i = 0; i < flags; i++) {
            record.m_glyphs[i].m_glyph_index = (int16_t)in->read_uint(glyph_bits);
            record.m_glyphs[i].m_advance = (float)in->read_sint(advance_bits);
        }
    }
}

void text_character_def::display(character* instance)
{
    if (instance && instance->m_visible)
        display_glyph_records(&m_matrix, instance, m_text_glyph_records, m_root_def, nullptr, 0, 0, 0);
}

void define_text_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 11 || tag_type == 33);
    const int id = in->read_u16();
    smart_ptr<text_character_def> def(new text_character_def(m->get_player()));
    def->read(in, tag_type, m);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

} // namespace fplayer
