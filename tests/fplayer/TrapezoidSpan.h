#pragma once
#include "fplayer/src/fplayer/fplayer_tesselate.h"

namespace shapetest {

// The x span [*l, *r) a trapezoid covers at height y, taking its top side and not its bottom one, as
// a rasteriser's fill rule does; false where y is outside it.
inline bool span_at(const fplayer::tesselate::trapezoid& t, double y, double* l, double* r)
{
    if (y < t.m_y0 || y >= t.m_y1)
        return false;
    const double f = (y - t.m_y0) / ((double)t.m_y1 - t.m_y0);
    *l = t.m_lx0 + f * ((double)t.m_lx1 - t.m_lx0);
    *r = t.m_rx0 + f * ((double)t.m_rx1 - t.m_rx0);
    return true;
}

} // namespace shapetest
