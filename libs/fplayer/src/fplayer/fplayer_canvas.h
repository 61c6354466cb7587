#pragma once
#include "fplayer/src/fplayer/fplayer_shape.h"

#include <cstdint>

namespace fplayer {

// A shape that scripts draw at run time (coordinates in twips). Every change drops the
// cached tesselations; each filled figure is a sub-shape of its own.
class canvas : public shape_character_def {
public:
    explicit canvas(player* p);
    bool is(int class_id) const override { return class_id == 20 || shape_character_def::is(class_id); }
    // Nothing drawn yet: nothing to hit.
    bool point_test_local(float x, float y) override { return !m_bound_empty && shape_character_def::point_test_local(x, y); }

    void begin_fill(const rgba& color);
    void end_fill();
    void set_line_style(uint16_t width, const rgba& color);
    void move_to(float x, float y);
    void line_to(float x, float y);
    void curve_to(float cx, float cy, float ax, float ay);
    void add_path(bool new_shape);
    void close_path();

    float m_current_x = 0, m_current_y = 0;
    int m_current_fill = 0; // 1-based, 0 none
    int m_current_line = 0; // 1-based, 0 none
    int m_current_path = -1;

private:
    void add_edge(const edge& e);
    void grow_bound(float x, float y);
    bool m_bound_empty = true;
};

} // namespace fplayer
