#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character_def.h"

#include <cstdint>

namespace fplayer {

class movie_definition_sub;
class shape_character_def;
struct glyph;

// An embedded font: its code table, metrics, advances and kerning. Visible glyphs come first from a
// bitmap font, then from a device font of the same name; the embedded description answers last.
class font : public character_def {
public:
    struct kerning_pair {
        uint16_t m_char0 = 0;
        uint16_t m_char1 = 0;
        bool operator==(const kerning_pair& o) const { return m_char0 == o.m_char0 && m_char1 == o.m_char1; }
    };

    struct zone_record {
        struct zone_data {
            float m_alignment_coordinate = 0;
            float m_range = 0;
        };
        array<zone_data> m_zone_data;
        bool m_zone_mask_x = false;
        bool m_zone_mask_y = false;
    };

    // Codes hash to themselves.
    struct simple_code_hash {
        int operator()(const uint16_t& code) const { return code; }
    };

    explicit font(player* p);
    ~font() override;

    bool is(int class_id) const override { return class_id == 10 || class_id == 19; }
    void output_cached_data(ut_file*) override {}
    bool input_cached_data(ut_file*) override { return true; }

    // DefineFont (10), DefineFont2 (48) or DefineFont3 (75) after the font id.
    void read(stream* in, int tag_type, movie_definition_sub* m);
    // DefineFontInfo (13) or DefineFontInfo2 (62) after the font id.
    void read_font_info(stream* in, int tag_type);
    void read_font_alignzones(stream* in, int tag_type);

    // Fills the glyph's image, bounds, advance, font key and index; false when no source knows the code.
    bool get_glyph(glyph* g, unsigned short code, int size) const;
    // Not adding a reference; null past the glyph count or when outlines were not loaded.
    shape_character_def* get_glyph_by_index(int index) const;
    float get_kerning_adjustment(int last_code, int code) const;
    float get_units_per_em() const;
    void copy_from(const font* f);

    const ut_string& get_name() const { return m_name; }
    bool is_bold() const { return m_is_bold; }
    bool is_italic() const { return m_is_italic; }
    bool is_wide_codes() const { return m_wide_codes; }
    bool is_define_font3() const { return m_zone_records.size() > 0; }
    float get_ascent() const { return m_ascent; }
    float get_descent() const { return m_descent; }
    float get_leading() const { return m_leading; }
    int get_glyph_count() const { return m_glyphs.size(); }
    int get_code_count() const { return m_code_table.size(); }
    int get_advance_count() const { return m_advance_table.size(); }
    int get_zone_record_count() const { return m_zone_records.size(); }
    uint8_t get_csm_table_hint() const { return m_csm_table_hint; }
    movie_definition_sub* get_owning_movie() const { return m_owning_movie; }

    ut_string m_name;
    bool m_is_small_text = false;
    bool m_is_shift_jis = false;
    bool m_is_ansi = true;
    bool m_is_italic = false;
    bool m_is_bold = false;
    bool m_wide_codes = false;

private:
    void read_define_font(stream* in, movie_definition_sub* m);
    void read_define_font2(stream* in, movie_definition_sub* m);
    // Outlines at table base + each offset; false when the data is not where the offsets say.
    bool read_glyph_shapes(stream* in, int table_base, const array<uint32_t>& offsets, int shape_tag,
                           movie_definition_sub* m);
    void read_code_table(stream* in, int count);
    void read_layout(stream* in, int count);
    void resize_glyphs(int count);

    array<smart_ptr<shape_character_def>> m_glyphs;
    movie_definition_sub* m_owning_movie = nullptr;
    hash<uint16_t, int16_t, simple_code_hash> m_code_table;
    float m_ascent = 0;
    float m_descent = 0;
    float m_leading = 0;
    array<float> m_advance_table;
    hash<kerning_pair, float> m_kerning_pairs;
    uint8_t m_csm_table_hint = 0;
    array<zone_record> m_zone_records;
};

} // namespace fplayer
