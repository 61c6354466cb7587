#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/fplayer_text.h"

namespace fplayer {

class movie_definition_sub;

// DefineEditText: the box, flags, format and initial text of a dynamic or input text field.
class edit_text_character_def : public character_def {
public:
    enum alignment { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2, ALIGN_JUSTIFY = 3 };

    edit_text_character_def(player* p, movie_definition_sub* m);
    // A field made by script: its box from the origin, sizes in pixels, and a default font.
    edit_text_character_def(player* p, int width, int height);

    void read(stream* in, int tag_type, movie_definition_sub* m);
    character* create_character_instance(character* parent, int id) override;
    void get_bound(rect* r) override { *r = m_rect; }
    bool point_test_local(float x, float y) override { return m_rect.point_test(x, y); }
    void csm_textsetting(stream* in, int) override { m_csm.read(in); }

    const rect& bound() const { return m_rect; }

    movie_definition_sub* m_root_def = nullptr;
    rect m_rect;
    ut_string m_variable_name;
    bool m_word_wrap = false;
    bool m_multiline = false;
    bool m_password = false;
    bool m_readonly = false;
    bool m_auto_size = false;
    bool m_no_select = false;
    bool m_border = false;
    bool m_html = false;
    bool m_use_outlines = false;
    int m_font_id = -1;
    smart_ptr<font> m_font;
    float m_text_height = 240;
    rgba m_color{0, 0, 0, 255};
    int m_max_length = 0;
    int m_alignment = ALIGN_LEFT;
    float m_left_margin = 0;
    float m_right_margin = 0;
    float m_indent = 0;
    float m_leading = 0;
    ut_string m_default_text;
    csm_settings m_csm;
};

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m);

// Keeps only the content of the first element that closes; a text without one stays whole.
void removeHTML(ut_string& text);

} // namespace fplayer
