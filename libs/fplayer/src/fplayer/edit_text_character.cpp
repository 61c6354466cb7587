/*
 * Keeps a text field's string in step with its glyph layout and with the script variable it may be
 * bound to. The format is copied from the shared definition before the default text is set,
 * because laying out a text reads it. A changed text is cut to the maximum length and laid out
 * anew by set_text; set_text_value also writes the result to the variable, and advance polls that
 * variable.
 */
#include "fplayer/src/fplayer/edit_text_character.h"

#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <string>

namespace fplayer {

namespace {

// At most n bytes of text, never ending inside a character.
ut_string utf8_prefix(const ut_string& text, int n)
{
    const char* s = text.c_str();
    // s[n] is the first byte left out; while it is a UTF-8 continuation byte, the cut lies inside
    // a character and moves back. For C3 A9 and n = 1, s[1] is A9, so n becomes 0. n must not
    // exceed the length of the text.
    while (n > 0 && (s[n] & 0xC0) == 0x80)
        n--;
    return std::string(s, (size_t)n).c_str();
}

} // namespace

edit_text_character::edit_text_character(player* p, character* parent, edit_text_character_def* def, int id)
    : character(p, parent, id, 32), m_def(def)
{
    init();
}

void edit_text_character::init()
{
    m_has_focus = false;
    m_cursor = 0;
    m_xcursor = m_ycursor = 0;
    m_pen_x = m_pen_y = 0;
    m_line_start = 0;
    m_last_space_record = 0;
    m_last_space_glyph = -1;
    m_color = m_def->m_color;
    m_font_size = m_def->m_text_height * get_text_scale();
    m_font = m_def->m_font;
    m_alignment = m_def->m_alignment;
    m_left_margin = m_def->m_left_margin;
    m_right_margin = m_def->m_right_margin;
    m_indent = m_def->m_indent;
    m_leading = m_def->m_leading;
    m_letter_spacing = 0;
    m_background_color = rgba(255, 255, 255, 255);
    set_text(m_def->m_default_text, false);
    // A copy, because follow_variable returns a reference to m_text itself. An existing variable
    // wins over the default text; without one the default stays and the next line writes it to the
    // variable.
    const ut_string current = follow_variable();
    set_text_value(current, false);
    if (m_def->m_variable_name.length() > 0)
        set_need_advance_up();
}

void edit_text_character::recycle(character* parent, int id)
{
    character::recycle(parent, id);
    init();
}

void edit_text_character::set_text(const ut_string& text, bool html)
{
    if (text == m_text)
        return;
    m_picture_arrived = false;
    m_download_list.resize(0);
    m_text = text;
    // 0 means no limit. Under a limit of 4, a text of three-byte characters keeps one of them, 3
    // bytes.
    if (m_def->m_max_length > 0 && m_text.length() > m_def->m_max_length)
        m_text = utf8_prefix(m_text, m_def->m_max_length);
    format_text(html);
}

// A name that parse_path splits is resolved from the parent and may lead to no object; a plain
// name is a member of the parent. Use var only when the result is not null.
as_object* edit_text_character::bound_target(ut_string* var)
{
    const ut_string& name = m_def->m_variable_name;
    character* parent = get_parent();
    if (name.length() == 0 || parent == nullptr)
        return nullptr;
    ut_string path;
    if (as_environment::parse_path(name, &path, var))
        return parent->find_target(path.c_str());
    *var = name;
    return parent;
}

void edit_text_character::set_text_value(const ut_string& text, bool html)
{
    set_text(text, html);
    ut_string var;
    // Writes m_text, not the argument, so that the variable gets the text as cut to the maximum
    // length.
    if (as_object* target = bound_target(&var))
        target->set_member(ut_stringi(var.c_str()), as_value(m_text));
}

const ut_string& edit_text_character::follow_variable()
{
    ut_string var;
    as_object* target = bound_target(&var);
    as_value v;
    // A variable whose value is this field itself is passed over; not being a string, it would
    // empty the field.
    if (target && target->get_member(ut_stringi(var.c_str()), &v) && v.to_object() != this) {
        // Only a string is followed: any other value empties the field.
        ut_string text, scratch;
        if (v.is_string())
            text = v.to_string(scratch);
        // set_text_value would write back to the variable just read.
        if (text != m_text)
            set_text(text, false);
    }
    return m_text;
}

void edit_text_character::advance(float)
{
    // A bound field follows its variable every frame, so it stays in the advance walk.
    if (m_def->m_variable_name.length() > 0)
        follow_variable();
    else
        m_need_advance = false;
}

float edit_text_character::glyph_scale() const
{
    player* p = get_player();
    player_context* context = p ? p->get_context() : nullptr;
    glyph_provider* gp = context ? context->get_glyph_provider() : nullptr;
    const float ps = gp ? gp->get_scale() : 1.0f;
    // append_text divides by this scale, so 0 and negative values become 1.
    return ps > 0 ? ps : 1.0f;
}

edit_text_character::text_attributes edit_text_character::base_attributes() const
{
    text_attributes a;
    a.m_font = m_font;
    a.m_size = (int)m_font_size;
    a.m_color = m_color;
    return a;
}

character* edit_text_character::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
        return nullptr;
    const point local = to_local(x, y);
    // The definition's rectangle decides, not the glyphs, so an empty field can be hit too.
    return m_def->point_test_local(local.m_x, local.m_y) ? this : nullptr;
}

bool edit_text_character::add_download_image(const ut_string& name)
{
    for (int i = 0; i < m_download_list.size(); i++)
        if (m_download_list[i] == name)
            return false;
    m_download_list.push_back(name);
    return true;
}

bool edit_text_character::clear_download_image(const ut_string& name)
{
    for (int i = 0; i < m_download_list.size(); i++)
        if (m_download_list[i] == name) {
            m_download_list.remove(i);
            m_picture_arrived = true;
            return true;
        }
    return false;
}

void as_global_textfield_ctor(const fn_call& fn)
{
    player* p = fn.env ? fn.env->get_player() : nullptr;
    // The new field keeps the definition alive through its m_def once this local pointer is gone.
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(p, 0, 0));
    if (fn.result)
        *fn.result = as_value(static_cast<as_object*>(def->create_character_instance(nullptr, 0)));
}

} // namespace fplayer
