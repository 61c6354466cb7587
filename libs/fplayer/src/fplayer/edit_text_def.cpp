/*
 * Reads the definition of a text field from a movie stream and creates the fields that share it.
 * The loader reads the id, lets read fill the definition and registers it with the movie. The font
 * is kept as an id at first and looked up when a field is created, so it may be defined later in
 * the stream than the text.
 */
#include "fplayer/src/fplayer/edit_text_def.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace fplayer {

edit_text_character_def::edit_text_character_def(player* p, movie_definition_sub* m) : character_def(p), m_root_def(m)
{
}

edit_text_character_def::edit_text_character_def(player* p, int width, int height)
    : character_def(p), m_rect(0, width * 20.0f, 0, height * 20.0f), m_font(new font(p))
{
}

void edit_text_character_def::read(stream* in, int, movie_definition_sub* m)
{
    m_root_def = m;
    m_rect.read(in);
    in->align();
    // The flags are sixteen single bits, two whole bytes. The unused ones must be read as well, or
    // the later flags and the optional values they announce would shift.
    const bool has_text = in->read_bool();
    m_word_wrap = in->read_bool();
    m_multiline = in->read_bool();
    m_password = in->read_bool();
    m_readonly = in->read_bool();
    const bool has_color = in->read_bool();
    const bool has_max_length = in->read_bool();
    const bool has_font = in->read_bool();
    in->read_bool(); // font class: no name follows here
    m_auto_size = in->read_bool();
    const bool has_layout = in->read_bool();
    m_no_select = in->read_bool();
    m_border = in->read_bool();
    in->read_bool(); // was static
    m_html = in->read_bool();
    m_use_outlines = in->read_bool();
    if (has_font) {
        m_font_id = in->read_u16();
        m_text_height = in->read_u16();
    }
    if (has_color)
        m_color.read_rgba(in);
    if (has_max_length)
        m_max_length = in->read_u16();
    if (has_layout) {
        m_alignment = in->read_u8();
        m_left_margin = in->read_u16();
        m_right_margin = in->read_u16();
        // Indent and leading are signed, unlike the margins; append_text keeps margin plus indent
        // from falling below 0.
        m_indent = in->read_s16();
        m_leading = in->read_s16();
    }
    in->read_string(&m_variable_name);
    if (has_text) {
        in->read_string(&m_default_text);
        // Fields lay out the default text as plain text, so markup would show up literally.
        removeHTML(m_default_text);
    }
}

character* edit_text_character_def::create_character_instance(character* parent, int id)
{
    // A font found once is kept for later fields. After a failed lookup the field is still
    // created, but without a font format_text leaves its layout empty.
    if (!m_font && m_root_def) {
        m_font = m_root_def->get_font(m_font_id);
        if (!m_font)
            log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
    }
    return new edit_text_character(get_player(), parent, this, id);
}

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 37);
    const int id = in->read_u16();
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(m->get_player(), m));
    def->read(in, tag_type, m);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

void removeHTML(ut_string& text)
{
    const char* s = text.c_str();
    const char* close = std::strstr(s, "</");
    if (close == nullptr)
        return;
    // Walks back from the closing tag to just after the nearest '>': "<p><b>Hi</b></p>" gives
    // "Hi", the innermost content.
    const char* open = close;
    while (open > s && open[-1] != '>')
        open--;
    if (open == s)
        return; // no '>' before the first closing tag
    // The content passes through a 512-byte buffer: at most 511 bytes are kept.
    const size_t n = std::min<size_t>((size_t)(close - open), 511);
    // open points into text's own buffer, so the content is copied out before text is overwritten.
    text = std::string(open, n).c_str();
}

} // namespace fplayer
