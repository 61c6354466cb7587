#include "fplayer/src/fplayer/gradient_colours.h"

#include "fplayer/src/fplayer/fplayer_styles.h"

#include <algorithm>
#include <cmath>

namespace fplayer {

namespace {

// How far the sampled colour may stray from the vertices' straight line where a stop bends it (whole
// levels; between those points texels are rounded within half a level of their stops' line).
const float MaxLevelsOff = 1.0f;

struct colourf {
    float c[4];
};

colourf to_float(const rgba& x) { return {{(float)x.m_r, (float)x.m_g, (float)x.m_b, (float)x.m_a}}; }

// The filtered colour at ratio r: straight between the two texels around it, the end texels beyond.
colourf sampled(const gradient_record* stops, int count, float r)
{
    r = std::min(std::max(r, 0.0f), 255.0f);
    const int x0 = (int)std::floor(r);
    const int x1 = std::min(x0 + 1, 255);
    const colourf a = to_float(gradient_colour(stops, count, x0));
    const colourf b = to_float(gradient_colour(stops, count, x1));
    const float f = r - (float)x0;
    colourf out;
    for (int k = 0; k < 4; k++)
        out.c[k] = a.c[k] + f * (b.c[k] - a.c[k]);
    return out;
}

uint8_t level(float v) { return (uint8_t)std::lround(std::min(std::max(v, 0.0f), 255.0f)); }

} // namespace

rgba gradient_colour(const gradient_record* stops, int count, int ratio)
{
    if (count <= 0)
        return rgba(0, 0, 0, 0);
    if (ratio < stops[0].m_ratio)
        return stops[0].m_color;
    for (int k = 1; k < count; ++k) {
        const gradient_record& g0 = stops[k - 1];
        const gradient_record& g1 = stops[k];
        if (g1.m_ratio < ratio)
            continue;
        const float f = g1.m_ratio == g0.m_ratio ? 0.0f : (float)(ratio - g0.m_ratio) / (float)(g1.m_ratio - g0.m_ratio);
        rgba c;
        c.set_lerp(g0.m_color, g1.m_color, f);
        return c;
    }
    return stops[count - 1].m_color;
}

bool colour_linear_gradient(const gradient_record* stops, int count, const float* u, int n, const rgba& tint,
                            rgba* out)
{
    if (count <= 0 || n <= 0)
        return false;
    // Texel x's centre, x + 0.5, holds ratio x.
    float lo = u[0] - 0.5f, hi = lo;
    for (int i = 1; i < n; i++) {
        lo = std::min(lo, u[i] - 0.5f);
        hi = std::max(hi, u[i] - 0.5f);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    const colourf a = sampled(stops, count, lo), b = sampled(stops, count, hi);
    const float span = hi - lo;
    const auto line = [&](float r, int k) { return span > 0 ? a.c[k] + (r - lo) * (b.c[k] - a.c[k]) / span : a.c[k]; };
    const auto strays = [&](float r) {
        if (r <= lo || r >= hi)
            return false;
        const colourf t = sampled(stops, count, r);
        for (int k = 0; k < 4; k++)
            if (std::fabs(t.c[k] - line(r, k)) > MaxLevelsOff)
                return true;
        return false;
    };
    // The sampled colour bends only at a stop (over the texel after it, where two stops share a ratio)
    // and where it meets the image's ends.
    if (strays(0.0f) || strays(255.0f))
        return false;
    for (int s = 0; s < count; s++)
        if (strays((float)stops[s].m_ratio) || strays((float)stops[s].m_ratio + 1))
            return false;
    const colourf m = to_float(tint);
    for (int i = 0; i < n; i++) {
        const float r = u[i] - 0.5f;
        out[i] = rgba(level(line(r, 0) * m.c[0] / 255), level(line(r, 1) * m.c[1] / 255),
                      level(line(r, 2) * m.c[2] / 255), level(line(r, 3) * m.c[3] / 255));
    }
    return true;
}

} // namespace fplayer
