#pragma once
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character_def.h"

namespace fplayer {

class movie_definition_sub;

// A definition known by its bounds only: it hit-tests and measures by them and draws nothing.
class bounded_character_def : public character_def {
public:
    explicit bounded_character_def(player* p) : character_def(p) {}
    bool point_test_local(float x, float y) override { return m_bound.point_test(x, y); }
    void get_bound(rect* r) override { *r = m_bound; }
    const rect& bound() const { return m_bound; }

protected:
    rect m_bound;
};

class edit_text_character_def : public bounded_character_def {
public:
    explicit edit_text_character_def(player* p) : bounded_character_def(p) {}
    // A field made by script: its box from the origin, sizes in pixels.
    edit_text_character_def(player* p, int width, int height) : bounded_character_def(p)
    {
        m_bound = rect(0, width * 20.0f, 0, height * 20.0f);
    }
    void read(stream* in) { m_bound.read(in); }
    character* create_character_instance(character* parent, int id) override;
};

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
