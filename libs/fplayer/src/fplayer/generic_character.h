#pragma once
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/render_handler.h"

namespace fplayer {

// Shows one shape, morph, static text, canvas or bitmap definition.
class generic_character : public character {
public:
    generic_character(player* p, character_def* def, character* parent, int id)
        : character(p, parent, id, 3), m_def(def)
    {
    }

    bool is(int class_id) const override { return class_id == 3 || character::is(class_id); }
    character_def* get_character_def() override { return m_def.get_ptr(); }
    void set_character_def(character_def* def) { m_def = def; }
    void display() override;
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }

private:
    smart_ptr<character_def> m_def;
};

// A definition that draws one bitmap over its bound.
class bitmap_character : public character_def {
public:
    // Without a rectangle the bound is the bitmap's pixel size in twips.
    bitmap_character(player* p, bitmap_info* bi, const rect* bound);

    bool is(int class_id) const override { return class_id == 33 || character_def::is(class_id); }
    void display(character* instance) override;
    bool point_test_local(float x, float y) override { return m_bound.point_test(x, y); }
    void get_bound(rect* r) override { *r = m_bound; }
    virtual bitmap_info* get_bitmap_info() { return m_bitmap_info.get_ptr(); }

private:
    smart_ptr<bitmap_info> m_bitmap_info;
    rect m_bound;
};

} // namespace fplayer
