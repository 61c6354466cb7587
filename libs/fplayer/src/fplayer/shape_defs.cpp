#include "fplayer/src/fplayer/shape_defs.h"

#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

namespace {

// DefineFont2/3 keep italic and bold in bits 1 and 0, DefineFontInfo one bit higher.
void read_font_flags(stream* in, font* f, int shift)
{
    const uint8_t flags = in->read_u8();
    f->m_is_italic = ((flags >> shift) & 0x02) != 0;
    f->m_is_bold = ((flags >> shift) & 0x01) != 0;
}

} // namespace

void font::read(stream* in, int tag_type, movie_definition_sub*)
{
    if (tag_type == 10)
        return; // glyph outlines only: no name
    read_font_flags(in, this, 0);
    in->read_u8(); // language
    in->read_string_with_length(&m_name);
}

void font::read_font_info(stream* in, int)
{
    in->read_string_with_length(&m_name);
    read_font_flags(in, this, 1);
}

void define_text_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 11 || tag_type == 33);
    const int id = in->read_u16();
    smart_ptr<text_character_def> def(new text_character_def(m->get_player()));
    def->read(in);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 37);
    const int id = in->read_u16();
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(m->get_player()));
    def->read(in);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

} // namespace fplayer
