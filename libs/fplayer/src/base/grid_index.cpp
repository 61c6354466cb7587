/*
 * Lays a uniform grid over a box and files segments in it, so that a query looks only at nearby
 * cells. A segment is entered in every cell its box overlaps, and a number per query marks the
 * entries already visited.
 */
#include "fplayer/src/base/grid_index.h"

#include <algorithm>
#include <cmath>

namespace fplayer {

namespace {

int limit_cells(double c)
{
    if (!(c >= 2))
        return 1;
    return c > 255 ? 256 : (int)c;
}

} // namespace

grid_frame::grid_frame(float x0, float y0, float x1, float y1, int n) : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1)
{
    const double s = 0.707;
    const double w = (double)x1 - x0, h = (double)y1 - y0;
    const double items = n > 0 ? n : 0;
    if (w * h > 0) {
        // For 100 items in a 200 by 100 box, 10 * 2 * 0.707 gives 14 columns and 10 * 0.5 * 0.707
        // gives 3 rows.
        m_columns = limit_cells(std::sqrt(items) * (w / h) * s);
        m_rows = limit_cells(std::sqrt(items) * (h / w) * s);
    } else if (w > 0) {
        m_columns = limit_cells(items * s * s);
    } else if (h > 0) {
        m_rows = limit_cells(items * s * s);
    }
}

// Values outside the range fall into the end cells, and v equal to hi into the last one, so add
// and query agree on a cell even beyond the box.
int grid_frame::cell_of(float v, float lo, float hi, int cells)
{
    const double extent = (double)hi - lo;
    if (!(extent > 0))
        return 0;
    const double c = ((double)v - lo) * cells / extent;
    if (!(c >= 0))
        return 0;
    return c >= cells - 1 ? cells - 1 : (int)c;
}

void grid_index_box::add(float ax, float ay, float bx, float by)
{
    entry e;
    e.m_x0 = std::min(ax, bx);
    e.m_x1 = std::max(ax, bx);
    e.m_y0 = std::min(ay, by);
    e.m_y1 = std::max(ay, by);
    e.m_rising = ((double)bx - ax) * ((double)by - ay) > 0;
    e.m_stamp = 0;
    const int index = (int)m_entries.size();
    m_entries.push_back(e);
    for (int r = m_frame.row_of(e.m_y0); r <= m_frame.row_of(e.m_y1); ++r)
        for (int c = m_frame.column_of(e.m_x0); c <= m_frame.column_of(e.m_x1); ++c)
            m_cells[(size_t)m_frame.index(c, r)].push_back(index);
}

uint32_t grid_index_box::next_stamp() const
{
    // Fresh entries hold 0, so 0 is skipped as a query number. After a wrap the old stamps are
    // cleared, or they could match a new query.
    if (++m_query_counter == 0) {
        for (entry& e : m_entries)
            e.m_stamp = 0;
        m_query_counter = 1;
    }
    return m_query_counter;
}

} // namespace fplayer
