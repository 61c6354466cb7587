#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/fplayer_font.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <cstdint>

namespace fplayer {

class movie_definition_sub;

// A counted name, shared by the glyph entries of a named picture.
class stringRef : public ref_counted {
public:
    explicit stringRef(const ut_string& s) : m_string(s) {}
    ut_string m_string;
};

// One laid-out glyph: a font glyph (kind 0), a bitmap picture (2) or a named picture (3).
struct glyph {
    float m_advance = 512;
    smart_ptr<bitmap_info> m_image;
    rect m_bounds;
    void* m_fontkey = nullptr; // the provider entity that made the image
    uint16_t m_pixel_size = 0;
    int16_t m_glyph_index = -1;
    uint16_t m_code = 0;
    uint8_t m_kind = 0;
    smart_ptr<stringRef> m_name;
};

// A run of glyphs sharing one font, colour, height and pen position (twips).
struct text_glyph_record {
    struct style {
        int m_font_id = -1;
        smart_ptr<font> m_font;
        rgba m_color;
        bool m_underline = false;
        float m_x_offset = 0;
        float m_y_offset = 0;
        float m_text_height = 1.0f;
        bool m_has_x_offset = false;
        bool m_has_y_offset = false;
        bool m_font_by_id = true;
    };

    style m_style;
    array<glyph> m_glyphs;
};

// The drawing routine of static text, text fields and their filter passes. m may be null;
// override, when given, replaces the colour; glow and blur (unscaled pixels) pick filtered glyphs.
void display_glyph_records(const matrix* m, character* ch, array<text_glyph_record>& records,
                           movie_definition_sub* movie, const rgba* override_color, uint8_t glow, uint8_t blur_x,
                           uint8_t blur_y);

// CSMTextSettings as static text and text fields store it.
struct csm_settings {
    bool m_use_flash_type = false;
    int m_grid_fit = 0;
    float m_thickness = 0;
    float m_sharpness = 0;
    void read(stream* in);
};

// DefineText and DefineText2.
class text_character_def : public character_def {
public:
    explicit text_character_def(player* p);

    void read(stream* in, int tag_type, movie_definition_sub* m);
    void display(character* instance) override;
    void get_bound(rect* r) override { *r = m_rect; }
    bool point_test_local(float x, float y) override { return m_rect.point_test(x, y); }
    void csm_textsetting(stream* in, int) override { m_csm.read(in); }

    const rect& bound() const { return m_rect; }
    const matrix& get_matrix() const { return m_matrix; }
    array<text_glyph_record>& records() { return m_text_glyph_records; }
    const csm_settings& csm() const { return m_csm; }

private:
    bool read_style(stream* in, int tag_type, uint8_t flags, text_glyph_record::style& style);

    movie_definition_sub* m_root_def = nullptr;
    rect m_rect;
    matrix m_matrix;
    array<text_glyph_record> m_text_glyph_records;
    csm_settings m_csm;
};

void define_text_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
