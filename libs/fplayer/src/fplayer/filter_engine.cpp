/*
 * Blurs rasters with a Gaussian split into a pass along rows and a pass along columns, which costs
 * far less than one two-dimensional kernel. The passes read src and write dst, and apply swaps the
 * two between them. The buffers are the caller's, and after apply the result must be looked up
 * through the params, since src and dst may have changed places.
 */
#include "fplayer/src/fplayer/filter_engine.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace fplayer {

namespace {

struct kernel {
    float w[2 * filter_engine::MAX_RADIUS + 2];
    int radius = 0;
};

// Normalised Gaussian of 2r + 1 taps, sigma r / 2; radii past the kernel's size are clamped.
void make_kernel(float blur, kernel* k)
{
    // The fraction is cut off, so 3.9 gives radius 3 and anything below 1 gives 0.
    int r = (int)blur;
    if (r > filter_engine::MAX_RADIUS)
        r = filter_engine::MAX_RADIUS;
    if (r < 0)
        r = 0;
    k->radius = r;
    const double sigma = r / 2.0;
    // Sigma would be zero here and the formula below would divide by it. A single tap of 1 takes
    // its place.
    if (r == 0) {
        k->w[0] = 1.0f;
        return;
    }
    double sum = 0;
    double raw[2 * filter_engine::MAX_RADIUS + 1];
    for (int i = -r; i <= r; i++) {
        raw[i + r] = std::exp(-(double)(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI));
        sum += raw[i + r];
    }
    // Dividing by the sum makes the weights add up to 1, so flat areas keep their level. Radius 2
    // gives about 0.054, 0.244, 0.403, 0.244 and 0.054.
    for (int i = 0; i <= 2 * r; i++)
        k->w[i] = (float)(raw[i] / sum);
}

uint8_t* pixel(const filter_engine::raster& r, int column, int row)
{
    // x is added as bytes, not pixels: with four bytes per pixel, starting at the third pixel
    // needs x = 8.
    return r.data + r.x + (ptrdiff_t)(r.y + row) * r.pitch + (ptrdiff_t)column * r.bpp;
}

// One pass over `count` pixels along a line; `step` moves to the next pixel in bytes.
void blur_line(const kernel& k, const uint8_t* src, int count, ptrdiff_t step, int bpp, uint8_t* dst,
               ptrdiff_t dst_step)
{
    for (int c = 0; c < count; c++) {
        float sum[4] = {0, 0, 0, 0};
        // Taps beyond either end are left out without rescaling the rest, so edges fade as if
        // zeros lay outside. With radius 2, the first pixel of a long solid 255 line gets about
        // 0.70 of it, stored as 178.
        const int lo = c - k.radius < 0 ? -c : -k.radius;
        const int hi = c + k.radius >= count ? count - 1 - c : k.radius;
        for (int t = lo; t <= hi; t++) {
            const uint8_t* s = src + (ptrdiff_t)(c + t) * step;
            const float w = k.w[t + k.radius];
            if (bpp == 1) {
                sum[0] += w * s[0];
                continue;
            }
            // Weighting colour by alpha keeps fully transparent pixels from adding theirs.
            const float wa = w * s[3] / 255.0f;
            sum[0] += wa * s[0];
            sum[1] += wa * s[1];
            sum[2] += wa * s[2];
            sum[3] += w * s[3];
        }
        uint8_t* d = dst + (ptrdiff_t)c * dst_step;
        for (int b = 0; b < bpp; b++)
            d[b] = (uint8_t)(sum[b] > 255.0f ? 255.0f : sum[b]);
    }
}

} // namespace

void filter_engine::apply_blur_h(params& p)
{
    kernel k;
    make_kernel(p.m_filter->m_blur_x, &k);
    const raster& s = p.src;
    for (int row = 0; row < s.height; row++)
        blur_line(k, pixel(s, 0, row), s.width, s.bpp, s.bpp, pixel(p.dst, 0, row), p.dst.bpp);
}

void filter_engine::apply_blur_v(params& p)
{
    kernel k;
    make_kernel(p.m_filter->m_blur_y, &k);
    const raster& s = p.src;
    // Same walk as the row pass with the pitch as step. dst needs the same bpp and at least src's
    // size.
    for (int column = 0; column < s.width; column++)
        blur_line(k, pixel(s, column, 0), s.height, s.pitch, s.bpp, pixel(p.dst, column, 0), p.dst.pitch);
}

void filter_engine::copy(const raster& src, raster& dst)
{
    for (int row = 0; row < src.height; row++)
        std::memmove(pixel(dst, 0, row), pixel(src, 0, row), (size_t)src.width * src.bpp);
}

void filter_engine::apply(params& p)
{
    switch (p.m_filter->m_kind) {
    case filter::DROP_SHADOW: copy(p.src, p.dst); break;
    case filter::BLUR:
        if (p.m_filter->m_blur_x > 0) {
            apply_blur_h(p);
            // The next pass must read what this one wrote, so the rasters trade places.
            std::swap(p.src, p.dst);
        }
        if (p.m_filter->m_blur_y > 0) {
            apply_blur_v(p);
            std::swap(p.src, p.dst);
        }
        // Undoes the last swap so that the result is in dst. After two passes that is the buffer
        // that came in as src, so the input is overwritten.
        std::swap(p.src, p.dst);
        break;
    case filter::GLOW:
        std::swap(p.src, p.dst);
        for (int row = 0; row < p.dst.height; row++)
            std::memset(p.dst.data + (ptrdiff_t)(p.dst.y + row) * p.dst.pitch, 0, (size_t)p.dst.pitch);
        break;
    default: break;
    }
}

} // namespace fplayer
