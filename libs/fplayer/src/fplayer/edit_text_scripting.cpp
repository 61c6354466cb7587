/*
 * Connects a text field to scripts and to the keyboard. A member read tries the live property,
 * then the text field methods, then the character's plain members, while a write goes to both the
 * property and the plain member. Text formats carry pixels and the field holds twips, so both
 * directions convert. Focus events decide whether the field listens for keys, and key presses edit
 * m_text at m_cursor, which is a byte offset kept on UTF-8 boundaries.
 */
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_textformat.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <string>

namespace fplayer {

namespace {

// The position in this table is the value stored in m_alignment, so the order must stay: "center"
// is 2.
const char* const ALIGN_NAMES[] = {"left", "right", "center", "justify"};
const uint8_t SET_FOCUS = 20;

// Colours written by script go through the engine's integer conversion (NaN and overflow included).
rgba colour_of(const as_value& v)
{
    // Each cast keeps the low eight bits, so 0xFF8000 gives 255, 128, 0 and bits above the 24th
    // are dropped. Alpha is set to opaque whatever the script passed.
    const int n = to_int(v);
    return rgba((uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n, 255);
}

double rgb_of(const rgba& c)
{
    return c.m_r * 65536.0 + c.m_g * 256.0 + c.m_b;
}

// Pixels from script as twips, kept finite and within reach of an int.
float twips_of(const as_value& v)
{
    const double t = v.to_number() * 20;
    // Only NaN differs from itself. Infinities pass this test and are caught by the limits below,
    // 1e7 twips being 500000 pixels.
    if (!(t == t))
        return 0;
    return (float)(t > 1e7 ? 1e7 : t < -1e7 ? -1e7 : t);
}

edit_text_character* field_of(const fn_call& fn)
{
    return fn.this_ptr && fn.this_ptr->is(32) ? static_cast<edit_text_character*>(fn.this_ptr) : nullptr;
}

void set_textformat(const fn_call& fn)
{
    // A wrong receiver, argument count or argument type makes the call do nothing.
    edit_text_character* field = field_of(fn);
    as_object* format = fn.nargs == 1 ? fn.arg(0).to_object() : nullptr;
    if (field && format && format->is(35))
        field->reset_format(static_cast<as_textformat*>(format));
}

void get_textformat(const fn_call& fn)
{
    edit_text_character* field = field_of(fn);
    if (field == nullptr)
        return; // undefined
    // Runs the TextFormat constructor with no arguments and the caller's own result slot, so the
    // new object is already the return value when fill_format writes into it.
    as_global_textformat_ctor(fn_call(fn.result, fn.this_ptr, fn.this_value, fn.env, 0, fn.first_arg_bottom_index));
    as_object* format = fn.result ? fn.result->to_object() : nullptr;
    if (format)
        field->fill_format(format);
}

void register_textfield_methods()
{
    // Both methods are added together, so finding one shows that the table is filled. get_member
    // can therefore call this on each lookup.
    if (get_builtin(BUILTIN_TEXTFIELD_METHOD, ut_stringi("setTextFormat"), nullptr))
        return;
    add_builtin(BUILTIN_TEXTFIELD_METHOD, ut_stringi("setTextFormat"),
                as_value((as_object*)new as_c_function(nullptr, set_textformat)));
    add_builtin(BUILTIN_TEXTFIELD_METHOD, ut_stringi("getTextFormat"),
                as_value((as_object*)new as_c_function(nullptr, get_textformat)));
}

// The UTF-8 character boundary before or after a byte position.
int previous_char(const ut_string& s, int at)
{
    // Continuation bytes have the form 10xxxxxx and are stepped over. From 2 in a text holding
    // only the two-byte "é", the loop passes byte 1 and stops at 0. Position 0 stays 0.
    while (at > 0 && (s[--at] & 0xC0) == 0x80) {
    }
    return at;
}

int next_char(const ut_string& s, int at)
{
    const int n = s.length();
    if (at < n)
        at++;
    while (at < n && (s[at] & 0xC0) == 0x80)
        at++;
    return at;
}

// Replaces the bytes from `from` up to, but not including, `to`. Equal positions make it a pure
// insertion, an empty insert a pure removal. Both must lie within the string and on character
// boundaries.
ut_string spliced(const ut_string& s, int from, int to, const ut_string& insert)
{
    std::string out(s.c_str(), (size_t)from);
    out += insert.c_str();
    out += s.c_str() + to;
    return out.c_str();
}

} // namespace

bool edit_text_character::get_property(int code, as_value* out)
{
    // The bounding box and the pen are in twips, so a box 2400 wide reads as 120 pixels.
    const rect& b = m_text_bounding_box;
    switch (code) {
    case M_TEXT:
    case M_HTMLTEXT: *out = as_value(m_text); return true;
    case M_TEXTWIDTH: *out = as_value((b.m_x_max - b.m_x_min) / 20.0); return true;
    case M_TEXTHEIGHT: *out = as_value((b.m_y_max - b.m_y_min) / 20.0); return true;
    case M_TEXTCOLOR: *out = as_value(rgb_of(m_color)); return true;
    case M_BORDER: *out = as_value(m_def->m_border); return true;
    case M_MULTILINE: *out = as_value(m_def->m_multiline); return true;
    case M_WORDWRAP: *out = as_value(m_def->m_word_wrap); return true;
    case M_TYPE: *out = as_value(m_def->m_readonly ? "dynamic" : "input"); return true;
    case M_BACKGROUNDCOLOR: *out = as_value(rgb_of(m_background_color)); return true;
    case M_TEXTENDX: *out = as_value(m_pen_x / 20.0); return true;
    case M_TEXTENDY: *out = as_value(m_pen_y / 20.0); return true;
    default: return false;
    }
}

void edit_text_character::set_property(int code, const as_value& value)
{
    ut_string text, scratch;
    switch (code) {
    case M_TEXT:
    // Text goes through set_text_value and returns, without the format_text call that ends the
    // other cases.
    case M_HTMLTEXT: set_text_value(value.to_string(scratch), code == M_HTMLTEXT); return;
    case M_TEXTCOLOR: m_color = colour_of(value); break;
    case M_BORDER: m_def->m_border = value.to_bool(); break;
    case M_MULTILINE: m_def->m_multiline = value.to_bool(); break;
    case M_WORDWRAP: m_def->m_word_wrap = value.to_bool(); break;
    case M_BACKGROUNDCOLOR: m_background_color = colour_of(value); break;
    case M_TYPE:
        text = value.to_string(scratch);
        if (ut_string::stricmp(text.c_str(), "input") == 0)
            m_def->m_readonly = false;
        else if (ut_string::stricmp(text.c_str(), "dynamic") == 0)
            m_def->m_readonly = true;
        // The type only switches m_readonly and leaves the layout as it was. A string other than
        // the two names changes nothing.
        return;
    // Measured values such as M_TEXTWIDTH end here too: they can be read but not set.
    default: return;
    }
    format_text(false);
}

bool edit_text_character::get_member(const ut_stringi& name, as_value* out)
{
    as_value scratch;
    // The live property wins over a plain member a script may have written under its name.
    if (get_property(fplayer::get_standard_member(name), out ? out : &scratch))
        return true;
    register_textfield_methods();
    if (get_builtin(BUILTIN_TEXTFIELD_METHOD, name, out))
        return true;
    return character::get_member(name, out);
}

bool edit_text_character::set_member(const ut_stringi& name, const as_value& value)
{
    // The property is set first and the plain member is written in any case. For names that
    // get_property answers, later reads return the live value, not this copy.
    set_property(fplayer::get_standard_member(name), value);
    return character::set_member(name, value);
}

// Applies only the members the format has; the others keep the field's present values. Layout runs
// once at the end, after lengths, colour, alignment and font are all in place.
void edit_text_character::reset_format(as_object* format)
{
    as_value v;
    struct {
        const char* name;
        float* field;
    } lengths[] = {{"leftMargin", &m_left_margin}, {"indent", &m_indent}, {"rightMargin", &m_right_margin},
                   {"leading", &m_leading}, {"letterSpacing", &m_letter_spacing}, {"size", &m_font_size}};
    for (const auto& l : lengths)
        if (format->get_member(ut_stringi(l.name), &v))
            *l.field = twips_of(v);
    if (format->get_member(ut_stringi("color"), &v))
        m_color = colour_of(v);
    ut_string scratch;
    if (format->get_member(ut_stringi("align"), &v))
        for (int i = 0; i < 4; i++)
            if (v.to_string(scratch) == ALIGN_NAMES[i])
                m_alignment = i;
    reset_font(format);
    format_text(false);
}

void edit_text_character::reset_font(as_object* format)
{
    // Members missing from the format fall back to the current font, so setting only "bold" keeps
    // the name and the italic flag.
    ut_string name = m_font ? m_font->get_name() : ut_string();
    bool bold = m_font && m_font->is_bold(), italic = m_font && m_font->is_italic();
    as_value v;
    ut_string scratch;
    if (format->get_member(ut_stringi("font"), &v))
        name = v.to_string(scratch);
    if (format->get_member(ut_stringi("bold"), &v))
        bold = v.to_bool();
    if (format->get_member(ut_stringi("italic"), &v))
        italic = v.to_bool();
    // An unchanged name and style keep the present font object, which spares a lookup and possibly
    // a new font on each call. A field without a font goes on to get one.
    if (m_font && name == m_font->get_name() && bold == m_font->is_bold() && italic == m_font->is_italic())
        return;
    character_def* exported = find_exported_resource(name);
    font* f = exported && exported->is(19) ? static_cast<font*>(exported) : new font(get_player());
    f->m_is_bold = bold;
    f->m_is_italic = italic;
    f->m_name = name;
    m_font = f;
}

void edit_text_character::fill_format(as_object* format) const
{
    struct {
        const char* name;
        float value;
    } lengths[] = {{"leftMargin", m_left_margin}, {"indent", m_indent},          {"rightMargin", m_right_margin},
                   {"leading", m_leading},       {"letterSpacing", m_letter_spacing}, {"size", m_font_size}};
    for (const auto& l : lengths)
        format->set_member(ut_stringi(l.name), as_value(l.value / 20.0));
    // The packed colour is returned as a signed 32-bit number: opaque red, 0xFFFF0000, reads as
    // -65536. Passed back to colour_of, its low 24 bits give red again.
    const uint32_t argb = (uint32_t)m_color.m_a << 24 | (uint32_t)m_color.m_r << 16 | (uint32_t)m_color.m_g << 8 |
                          m_color.m_b;
    format->set_member(ut_stringi("color"), as_value((double)(int32_t)argb));
    // The range check keeps an m_alignment outside the table from indexing past its four names.
    if (m_alignment >= 0 && m_alignment < 4)
        format->set_member(ut_stringi("align"), as_value(ALIGN_NAMES[m_alignment]));
    if (m_font) {
        format->set_member(ut_stringi("font"), as_value(m_font->get_name()));
        format->set_member(ut_stringi("bold"), as_value(m_font->is_bold()));
        format->set_member(ut_stringi("italic"), as_value(m_font->is_italic()));
    }
}

void edit_text_character::call_focus_handler(const char* name)
{
    as_value method;
    if (!get_member(ut_stringi(name), &method))
        return;
    // Script may drop other references to this field while the handler runs; this one keeps it
    // alive until the call has returned.
    smart_ptr<as_object> hold(this);
    as_environment env(get_player());
    // The handler gets one undefined argument. The drop after the call must match this push to
    // leave the stack balanced.
    env.push(as_value());
    call_method(method, &env, as_value(this), 1, env.get_top_index(), name);
    env.drop(1);
}

// Only input fields react. A focus event returns true even when it changes nothing, while a key
// press returns false even after an edit. m_has_focus makes repeated events harmless, so each gain
// of focus adds one key listener and the matching loss removes it.
bool edit_text_character::on_event(const event_id& ev)
{
    if (m_def->m_readonly)
        return false;
    root* r = get_root();
    if (ev.m_code == SET_FOCUS) {
        if (r)
            r->set_active_entity(this);
        if (!m_has_focus) {
            call_focus_handler("onSetFocus");
            m_has_focus = true;
            // Focus puts the cursor behind the last byte of the text.
            m_cursor = m_text.length();
            if (r)
                r->get_keypress_listener().add(this);
            format_text(false);
        }
        return true;
    }
    if (ev.m_code == event_id::KILL_FOCUS) {
        if (m_has_focus) {
            call_focus_handler("onKillFocus");
            m_has_focus = false;
            if (r)
                r->get_keypress_listener().remove(this);
            format_text(false);
        }
        return true;
    }
    if (ev.m_code == event_id::KEY_PRESS && ev.m_key_code != 0)
        on_key(ev.m_key_code);
    return false;
}

// Editing keeps whole UTF-8 characters: a key removes, passes or inserts one character.
void edit_text_character::on_key(int key)
{
    const int length = m_text.length();
    // Script may have replaced the text with a shorter one since the last key, so the cursor is
    // brought back into range before it is used as an offset.
    m_cursor = m_cursor < 0 ? 0 : m_cursor > length ? length : m_cursor;
    switch (key) {
    case 8: // backspace
        if (m_cursor > 0) {
            const int from = previous_char(m_text, m_cursor);
            // The shortened text is built while m_cursor still marks the end of the removed
            // character. In "aé" with the cursor at 3, bytes 1 and 2 go and the cursor becomes 1.
            const ut_string text = spliced(m_text, from, m_cursor, "");
            m_cursor = from;
            set_text_value(text, false);
        }
        return;
    case 46: // delete
        if (m_cursor < length)
            set_text_value(spliced(m_text, m_cursor, next_char(m_text, m_cursor), ""), false);
        return;
    case 37: m_cursor = previous_char(m_text, m_cursor); break;
    case 39: m_cursor = next_char(m_text, m_cursor); break;
    case 33: case 35: case 40: m_cursor = length; break;
    case 34: case 36: case 38: m_cursor = 0; break;
    default: {
        ut_string ch;
        ch.append_wide_char((uint32_t)key);
        const ut_string text = spliced(m_text, m_cursor, m_cursor, ch);
        // Moves by the encoded length, not by one, so the cursor lands behind the new character:
        // two bytes on for "é".
        m_cursor += ch.length();
        set_text_value(text, false);
        return;
    }
    }
    // Reached only by keys that move the cursor. The editing cases return earlier, after
    // set_text_value.
    format_text(false);
}

} // namespace fplayer
