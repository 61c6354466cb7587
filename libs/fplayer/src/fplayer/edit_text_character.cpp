#include "fplayer/src/fplayer/edit_text_character.h"

#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/standard_members.h"

namespace fplayer {

edit_text_character::edit_text_character(player* p, character* parent, edit_text_character_def* def, int id)
    : character(p, parent, id, 32), m_def(def)
{
}

void edit_text_character::set_text_value(const ut_string& text, bool)
{
    m_text = text;
}

bool edit_text_character::get_member(const ut_stringi& name, as_value* out)
{
    const as_standard_member code = fplayer::get_standard_member(name);
    if (code == M_TEXT || code == M_HTMLTEXT) {
        if (out)
            *out = as_value(m_text);
        return true;
    }
    if (character::get_member(name, out))
        return true;
    return get_builtin(BUILTIN_TEXTFIELD_METHOD, name, out);
}

bool edit_text_character::set_member(const ut_stringi& name, const as_value& value)
{
    const as_standard_member code = fplayer::get_standard_member(name);
    if (code == M_TEXT || code == M_HTMLTEXT) {
        ut_string text;
        set_text_value(value.to_string(text), code == M_HTMLTEXT);
        return true;
    }
    return character::set_member(name, value);
}

character* edit_text_character::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
        return nullptr;
    const point local = to_local(x, y);
    return m_def->point_test_local(local.m_x, local.m_y) ? this : nullptr;
}

character* edit_text_character_def::create_character_instance(character* parent, int id)
{
    return new edit_text_character(get_player(), parent, this, id);
}

void as_global_textfield_ctor(const fn_call& fn)
{
    player* p = fn.env ? fn.env->get_player() : nullptr;
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(p, 0, 0));
    if (fn.result)
        *fn.result = as_value(static_cast<as_object*>(def->create_character_instance(nullptr, 0)));
}

} // namespace fplayer
