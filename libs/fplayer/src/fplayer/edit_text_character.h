#pragma once
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/shape_defs.h"

namespace fplayer {

struct fn_call;

// A text field that keeps its text for scripts and the menu layer; drawing text belongs to
// the text layer, so it shows nothing yet.
class edit_text_character : public character {
public:
    edit_text_character(player* p, character* parent, edit_text_character_def* def, int id);

    bool is(int class_id) const override { return class_id == 32 || character::is(class_id); }
    bool get_member(const ut_stringi& name, as_value* out) override;
    bool set_member(const ut_stringi& name, const as_value& value) override;
    using character::get_member;
    using character::set_member;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }

    void set_text_value(const ut_string& text, bool html);
    const ut_string& get_text_value() const { return m_text; }

private:
    smart_ptr<edit_text_character_def> m_def;
    ut_string m_text;
};

// The global TextField constructor: a field of an empty definition, without parent.
void as_global_textfield_ctor(const fn_call& fn);

} // namespace fplayer
