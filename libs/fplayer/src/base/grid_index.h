#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace fplayer {

// A uniform grid over a box, sized for about n items at scale 0.707 per axis (n / 2 cells),
// each axis 1..256 cells.
class grid_frame {
public:
    grid_frame(float x0, float y0, float x1, float y1, int n);
    int column_of(float x) const { return cell_of(x, m_x0, m_x1, m_columns); }
    int row_of(float y) const { return cell_of(y, m_y0, m_y1, m_rows); }
    int index(int column, int row) const { return row * m_columns + column; }
    int cell_count() const { return m_columns * m_rows; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

private:
    static int cell_of(float v, float lo, float hi, int cells);
    float m_x0, m_y0, m_x1, m_y1;
    int m_columns = 1, m_rows = 1;
};

// Points in grid cells.
class grid_index_point {
public:
    grid_index_point(float x0, float y0, float x1, float y1, int n) : m_frame(x0, y0, x1, y1, n), m_cells((size_t)m_frame.cell_count()) {}
    void add(float x, float y) { m_cells[(size_t)m_frame.index(m_frame.column_of(x), m_frame.row_of(y))].push_back({x, y}); }
    // Calls visit(x, y) for every point in the cells the box overlaps.
    template <class VISIT>
    void query(float x0, float y0, float x1, float y1, VISIT&& visit) const
    {
        for (int r = m_frame.row_of(y0); r <= m_frame.row_of(y1); ++r)
            for (int c = m_frame.column_of(x0); c <= m_frame.column_of(x1); ++c)
                for (const entry& e : m_cells[(size_t)m_frame.index(c, r)])
                    visit(e.m_x, e.m_y);
    }

private:
    struct entry {
        float m_x, m_y;
    };
    grid_frame m_frame;
    std::vector<std::vector<entry>> m_cells;
};

// Segments kept as boxes with the diagonal they run along, entered in every cell they overlap.
class grid_index_box {
public:
    grid_index_box(float x0, float y0, float x1, float y1, int n) : m_frame(x0, y0, x1, y1, n), m_cells((size_t)m_frame.cell_count()) {}
    void add(float ax, float ay, float bx, float by);
    // Calls visit(x0, y0, x1, y1) once per segment whose cells the box overlaps.
    template <class VISIT>
    void query(float x0, float y0, float x1, float y1, VISIT&& visit) const
    {
        const uint32_t stamp = next_stamp();
        for (int r = m_frame.row_of(y0); r <= m_frame.row_of(y1); ++r) {
            for (int c = m_frame.column_of(x0); c <= m_frame.column_of(x1); ++c) {
                for (int i : m_cells[(size_t)m_frame.index(c, r)]) {
                    entry& e = m_entries[(size_t)i];
                    if (e.m_stamp == stamp)
                        continue;
                    e.m_stamp = stamp;
                    if (e.m_rising)
                        visit(e.m_x0, e.m_y0, e.m_x1, e.m_y1);
                    else
                        visit(e.m_x0, e.m_y1, e.m_x1, e.m_y0);
                }
            }
        }
    }

private:
    struct entry {
        float m_x0, m_y0, m_x1, m_y1; // box
        bool m_rising;                 // the segment runs from (x0, y0) to (x1, y1), else (x0, y1) to (x1, y0)
        uint32_t m_stamp;
    };
    uint32_t next_stamp() const;
    grid_frame m_frame;
    std::vector<std::vector<int>> m_cells;
    mutable std::vector<entry> m_entries;
    mutable uint32_t m_query_counter = 0;
};

} // namespace fplayer
