/*
 * Builds a shape from drawing calls by appending to the fill, line, path and edge lists of the
 * base shape. Styles are fixed when a path is created, so a new style or pen position starts a new
 * path. Edges go to the last path, opening one if needed, and filled paths are closed back to
 * their start.
 */
#include "fplayer/src/fplayer/fplayer_canvas.h"

namespace fplayer {

canvas::canvas(player* p) : shape_character_def(p) {}

void canvas::begin_fill(const rgba& color)
{
    fill_style f;
    f.m_type = fill_style::SOLID;
    f.m_color = color;
    m_fill_styles.push_back(f);
    // The size after the push is the 1-based index of the new fill. It is set before add_path,
    // which copies it into the path.
    m_current_fill = m_fill_styles.size();
    add_path(true);
}

void canvas::end_fill()
{
    if (m_current_path >= 0)
        close_path();
    m_current_path = -1;
    m_current_fill = 0;
}

void canvas::set_line_style(uint16_t width, const rgba& color)
{
    line_style l;
    l.m_width = width;
    l.m_color = color;
    m_line_styles.push_back(l);
    m_current_line = m_line_styles.size();
    add_path(false);
}

void canvas::move_to(float x, float y)
{
    // Moving to the present position would only add an empty path.
    if (x == m_current_x && y == m_current_y)
        return;
    m_current_x = x;
    m_current_y = y;
    add_path(false);
}

void canvas::line_to(float x, float y)
{
    // A control point equal to the end point makes the edge straight.
    add_edge(edge(x, y, x, y));
}

void canvas::curve_to(float cx, float cy, float ax, float ay)
{
    add_edge(edge(cx, cy, ax, ay));
}

void canvas::add_edge(const edge& e)
{
    // Must come before the reference below is taken, because adding a path can move the array's
    // storage.
    if (m_current_path < 0)
        add_path(true);
    // The current path is the last one, so its edges end the shape's list.
    path& p = m_paths[m_current_path];
    // The start point counts only once something is drawn from it, so a bare move does not widen
    // the bound.
    if (p.is_empty())
        grow_bound(p.m_ax, p.m_ay);
    grow_bound(e.m_cx, e.m_cy);
    grow_bound(e.m_ax, e.m_ay);
    m_current_x = e.m_ax;
    m_current_y = e.m_ay;
    m_edges.push_back(e);
    ++p.m_edge_count;
    flush_cache();
}

void canvas::add_path(bool new_shape)
{
    // The closing edge has to be in m_edges before m_first_edge is taken from its size.
    if (m_current_path >= 0 && m_current_fill > 0)
        close_path();
    path p(finite_or_zero(m_current_x), finite_or_zero(m_current_y), m_current_fill, 0, m_current_line);
    p.m_new_shape = new_shape;
    p.m_first_edge = m_edges.size();
    m_paths.push_back(p);
    m_current_path = m_paths.size() - 1;
    flush_cache();
}

void canvas::close_path()
{
    path& p = m_paths[m_current_path];
    if (p.is_empty())
        return;
    const edge& last = edge_of(p, p.m_edge_count - 1);
    // Lines from (0,0) to (100,0) to (100,100) get a third edge back to (0,0); a figure already at
    // its start gets none.
    if (last.m_ax != p.m_ax || last.m_ay != p.m_ay) {
        m_edges.push_back(edge(p.m_ax, p.m_ay, p.m_ax, p.m_ay));
        ++p.m_edge_count;
    }
}

void canvas::grow_bound(float x, float y)
{
    // The first point replaces the rectangle, so its initial value never stretches the bound.
    if (m_bound_empty) {
        m_bound = rect(x, x, y, y);
        m_bound_empty = false;
        return;
    }
    m_bound.m_x_min = x < m_bound.m_x_min ? x : m_bound.m_x_min;
    m_bound.m_x_max = x > m_bound.m_x_max ? x : m_bound.m_x_max;
    m_bound.m_y_min = y < m_bound.m_y_min ? y : m_bound.m_y_min;
    m_bound.m_y_max = y > m_bound.m_y_max ? y : m_bound.m_y_max;
}

} // namespace fplayer
