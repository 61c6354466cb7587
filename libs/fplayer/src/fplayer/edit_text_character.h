#pragma once
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_def.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/fplayer_text.h"

namespace fplayer {

struct fn_call;

// A dynamic or input text field: its text, the glyph records laid out from it, the current
// format, and the caret of an input field that has the focus.
class edit_text_character : public character {
public:
    // The format of one run of text.
    struct text_attributes {
        smart_ptr<font> m_font;
        int m_size = 0; // twips
        rgba m_color;
        bool m_underline = false;
    };

    edit_text_character(player* p, character* parent, edit_text_character_def* def, int id);

    bool is(int class_id) const override { return class_id == 32 || character::is(class_id); }
    bool get_member(const ut_stringi& name, as_value* out) override;
    bool set_member(const ut_stringi& name, const as_value& value) override;
    using character::get_member;
    using character::set_member;
    void advance(float delta) override;
    void recycle(character* parent, int id) override;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }
    bool can_handle_mouse_event() override { return !m_def->m_readonly; }
    // Focus events and key presses of an input field; a read-only field takes none.
    bool on_event(const event_id& ev) override;
    void display() override;

    void init();
    // A text equal to the current one changes nothing (no new layout).
    void set_text(const ut_string& text, bool html);
    // set_text, then writes a bound variable.
    void set_text_value(const ut_string& text, bool html);
    const ut_string& get_text_value() const { return m_text; }
    // Follows a bound variable; answers the current text.
    const char* to_string() override { return follow_variable().c_str(); }
    const ut_string& follow_variable();
    void format_text(bool html);
    void append_text(const ut_string& text, text_attributes& attributes, bool html);
    void word_wrap(unsigned int code, float& x, float& y, text_attributes& attributes, text_glyph_record& record,
                   float size, float extra);
    // Told of every line a field breaks between two letters or digits of one word (its field too
    // narrow for the word), so that a run can find the texts it shows broken.
    using word_break_reporter = void (*)(const char* text, const character* field);
    static void set_word_break_reporter(word_break_reporter reporter);

    // An inline picture of width x height twips (0 or less: not given) flowing with the text.
    void append_image(const ut_string& name, int width, int height, text_attributes& attributes);
    // Pictures still to come from the web; the flag is raised when one of them has arrived.
    bool add_download_image(const ut_string& name);
    bool clear_download_image(const ut_string& name);
    const array<ut_string, 0>& get_download_list() const { return m_download_list; }
    bool m_picture_arrived = false;

    // setTextFormat: the members the format object has replace the current format; a new layout.
    void reset_format(as_object* format);
    // getTextFormat: the current format into a TextFormat object, lengths in pixels.
    void fill_format(as_object* format) const;

    // The format of the text outside any markup.
    text_attributes base_attributes() const;
    edit_text_character_def* get_def() const { return m_def.get_ptr(); }
    array<text_glyph_record>& get_records() { return m_text_glyph_records; }
    const rect& get_text_bounds() const { return m_text_bounding_box; }
    float get_pen_x() const { return m_pen_x; }
    float get_pen_y() const { return m_pen_y; }
    float get_caret_x() const { return m_xcursor; }
    float get_caret_y() const { return m_ycursor; }
    // Glyph provider scale of the field's player: 1 without one.
    float glyph_scale() const;

    // The current format; script and markup change it.
    rgba m_color;
    float m_font_size = 0;
    smart_ptr<font> m_font;
    int m_alignment = 0;
    float m_left_margin = 0;
    float m_right_margin = 0;
    float m_indent = 0;
    float m_leading = 0;
    float m_letter_spacing = 0;
    rgba m_background_color;
    bool m_has_focus = false;
    int m_cursor = 0; // bytes

private:
    // The text-field properties by member code; false for other codes.
    bool get_property(int code, as_value* out);
    void set_property(int code, const as_value& value);
    void reset_font(as_object* format);
    void call_focus_handler(const char* name);
    void on_key(int key);
    // Where a picture comes from: an exported bitmap or a loader's texture (kind 2), or a name (3).
    struct picture_source_result {
        smart_ptr<bitmap_info> bitmap;
        uint8_t kind = 3;
    };
    bool find_picture(const ut_string& name, int& width, int& height, picture_source_result& out);
    text_glyph_record picture_record() const;
    void draw_border();
    // Where the text sits in the field: inside the gutter, centred in the text height when scaled.
    matrix text_matrix() const;
    bool draw_filter(const filter& f, const matrix& t);
    // The variable a bound field writes and follows, and its name; null when unbound or unreachable.
    as_object* bound_target(ut_string* var);
    text_glyph_record new_record(const text_attributes& attributes) const;
    // Moves the line that ended with the pen at x to its alignment.
    void align_line(float x);
    void move_line_to_baseline(float y_from, float y_to);
    void center_single_line();
    // Moves the glyphs of the last record from `first` on into r, keeping the pens in step.
    void move_glyphs(int first, text_glyph_record& r, float& x, float& x0);
    int glyphs_carried(unsigned int code) const;
    void grow_text_bounds(float x, float y);

    smart_ptr<edit_text_character_def> m_def;
    array<text_glyph_record> m_text_glyph_records;
    rect m_text_bounding_box;
    ut_string m_text;
    float m_xcursor = 0;
    float m_ycursor = 0;
    float m_pen_x = 0;
    float m_pen_y = 0;
    int m_line_start = 0;
    int m_last_space_record = 0;
    int m_last_space_glyph = -1;
    array<ut_string, 0> m_download_list; // pictures the text names: rare, no inline room
};

// The global TextField constructor: a field of an empty definition, without parent.
void as_global_textfield_ctor(const fn_call& fn);

} // namespace fplayer
