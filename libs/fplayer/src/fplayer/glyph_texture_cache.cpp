/*
 * Rasterises glyphs on demand, plain, glowing or blurred, into regions of the shared texture.
 * get_glyph_region looks up the key and on a miss has add_glyph_region render the glyph, reserve a
 * region and write the pixels. FreeType bitmaps and device pixels are both reduced to one-byte
 * coverage first, so the filters and the writer need not know the source. m_scratch is reused from
 * glyph to glyph and holds a glow or blur plane just until it is written out.
 */
#include "fplayer/src/fplayer/glyph_provider.h"

#include "fplayer/src/fplayer/face_size.h"
#include "fplayer/src/fplayer/filter_engine.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace fplayer {

namespace {

// floor(sqrt(255 i)): the glow's falloff is shaped by applying it twice.
struct sqrt_table_t {
    uint8_t v[256];
    sqrt_table_t()
    {
        // Both ends map to themselves and the middle is lifted: 64 becomes 127, and a second pass
        // makes it 179.
        for (int i = 0; i < 256; i++)
            v[i] = (uint8_t)std::sqrt(255.0 * i);
    }
};
const sqrt_table_t sqrt_table;

// Glyph coverage, one byte per texel.
struct coverage {
    // Borrowed: it points into a face's glyph slot, a converted bitmap or a glyph_source's plane,
    // and must not outlive it.
    const uint8_t* data = nullptr;
    int width = 0, rows = 0, pitch = 0;
};

// An FT bitmap as 8-bit coverage; 1-bit glyphs are converted and freed with it.
class ft_coverage {
public:
    ft_coverage(FT_Library library, const FT_Bitmap& bm)
    {
        // Initialised even if no conversion follows, because the destructor passes it to
        // FT_Bitmap_Done in either case.
        FT_Bitmap_Init(&m_converted);
        m_library = library;
        const FT_Bitmap* src = &bm;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO && FT_Bitmap_Convert(library, &bm, &m_converted, 1) == 0) {
            const size_t n = (size_t)m_converted.rows * (size_t)std::abs(m_converted.pitch);
            // The conversion yields 0 or 1 per pixel; negating a byte turns 1 into 255 and leaves
            // 0 alone.
            for (size_t i = 0; i < n; i++)
                m_converted.buffer[i] = (uint8_t)-m_converted.buffer[i];
            src = &m_converted;
        }
        // Without a conversion this is the face's own slot, valid until the next load on that
        // face.
        m_cov.data = src->buffer;
        m_cov.width = (int)src->width;
        m_cov.rows = (int)src->rows;
        m_cov.pitch = std::abs(src->pitch);
    }
    ~ft_coverage() { FT_Bitmap_Done(m_library, &m_converted); }
    ft_coverage(const ft_coverage&) = delete;
    ft_coverage& operator=(const ft_coverage&) = delete;
    const coverage& get() const { return m_cov; }

private:
    FT_Library m_library;
    FT_Bitmap m_converted;
    coverage m_cov;
};

bool render_char(FT_Face face, unsigned code, int pixels)
{
    return face && set_face_pixel_size(face, pixels) && FT_Load_Char(face, code, FT_LOAD_RENDER) == 0;
}

// The rendered coverage of one glyph, from whichever source had it.
class glyph_source {
public:
    // Preloaded face below the CJK range, then the device rasteriser when enabled, then the
    // key's face; false when none has the glyph.
    bool render(glyph_provider* owner, face_entity* entity, unsigned short code, int pixels)
    {
        FT_Face pre = owner->get_preloaded_face();
        // An empty bitmap here counts as no glyph and the next source is tried. The key's face
        // comes last, and its empty bitmap is accepted.
        if (pre && code < CJK_START && render_char(pre, code, pixels) && pre->glyph->bitmap.rows &&
            pre->glyph->bitmap.width)
            return take_face(pre);
        device_glyph device;
        if (owner->uses_device_rasteriser() && get_device_glyph(code, pixels, false, device))
            return take_device(device);
        return entity && render_char(entity->m_face, code, pixels) && take_face(entity->m_face);
    }
    const coverage& get() const { return m_ft ? m_ft->get() : m_device; }

private:
    bool take_face(FT_Face face)
    {
        // Built in place, since ft_coverage cannot be copied.
        m_ft.emplace(face->glyph->library, face->glyph->bitmap);
        return true;
    }
    // The coverage is the first byte of every 4-byte pixel.
    bool take_device(const device_glyph& d)
    {
        // Copied out because the rasteriser's pixels last only until its next call. The plane is
        // packed, so its pitch equals its width.
        m_plane.resize((size_t)d.m_width * d.m_height);
        for (int y = 0; y < d.m_height; y++)
            for (int x = 0; x < d.m_width; x++)
                m_plane[(size_t)y * d.m_width + x] = d.m_pixels[((size_t)y * d.m_pitch + x) * 4];
        m_device = {m_plane.data(), d.m_width, d.m_height, d.m_width};
        return true;
    }

    std::optional<ft_coverage> m_ft;
    std::vector<uint8_t> m_plane;
    coverage m_device;
};

// Writes a plane of one-byte values into the region: the byte itself, or white with it as alpha.
void write_plane(uint8_t* dst, int dst_pitch, int bpp, const uint8_t* src, int src_pitch, int width, int rows)
{
    for (int y = 0; y < rows; y++) {
        uint8_t* d = dst + (ptrdiff_t)y * dst_pitch;
        const uint8_t* s = src + (ptrdiff_t)y * src_pitch;
        // One byte per texel takes the coverage as it is; any other value is written as four
        // bytes.
        if (bpp == 1) {
            std::memcpy(d, s, (size_t)width);
            continue;
        }
        for (int x = 0; x < width; x++, d += 4) {
            d[0] = d[1] = d[2] = 255;
            d[3] = s[x];
        }
    }
}

// Every offset of a diamond around the glyph stamps its coverage, weighted by distance.
void glow_plane(const coverage& c, int g, int rw, int rh, std::vector<uint8_t>& plane)
{
    // g must not be 0, as the weight divides by 2 * g. The glyph's unshifted place in the plane is
    // offset (g, g).
    plane.assign((size_t)rw * rh, 0);
    for (int oy = 2 * g + 1; oy >= 0; oy--)
        for (int ox = 2 * g + 1; ox >= 0; ox--) {
            // With g 2, offset (2, 2) gives 255 and offset (2, 0) gives 127, which the table lifts
            // to 179 and then 213, a weight of about 0.84. Corner (0, 0) gives 0 and is skipped.
            float v = (float)(2 * g - std::abs(ox - g) - std::abs(oy - g)) / (float)(2 * g) * 255.0f;
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            const float w = (float)sqrt_table.v[sqrt_table.v[(int)v]] / 255.0f;
            if (w == 0)
                continue;
            for (int y = 0; y < c.rows && oy + y < rh; y++)
                for (int x = 0; x < c.width && ox + x < rw; x++) {
                    int s = (int)(w * c.data[(ptrdiff_t)y * c.pitch + x]);
                    s = s > 255 ? 255 : s;
                    uint8_t& t = plane[(size_t)(oy + y) * rw + ox + x];
                    // The strongest stamp wins rather than the sum, so overlapping stamps do not
                    // build up to solid white.
                    if (s > t)
                        t = (uint8_t)s;
                }
        }
}

// The coverage placed at (bx, by) in a plane of the region's size and blurred; returns the result.
const uint8_t* blur_plane(const coverage& c, int bx, int by, int rw, int rh, std::vector<uint8_t>& scratch)
{
    // One buffer holds two planes, the placed glyph first and the blurred result after it. Both
    // start cleared, so nothing from the previous glyph shows through.
    const size_t half = (size_t)(rw + 2 * bx) * (rh + 2 * by);
    scratch.assign(2 * half, 0);
    filter_engine::raster from;
    from.data = const_cast<uint8_t*>(c.data);
    // Clipped so that the glyph, once shifted by bx and by, stays inside the plane.
    from.width = c.width < rw - bx ? c.width : rw - bx;
    from.height = c.rows < rh - by ? c.rows : rh - by;
    from.pitch = c.pitch;
    filter_engine::raster to;
    to.data = scratch.data();
    to.x = bx;
    to.y = by;
    to.width = rw;
    to.height = rh;
    to.pitch = rw;
    filter_engine::copy(from, to);
    filter blur;
    blur.m_kind = filter::BLUR;
    blur.m_blur_x = (float)bx;
    blur.m_blur_y = (float)by;
    blur.m_passes = 1;
    filter_engine::params p;
    p.m_filter = &blur;
    p.src = {scratch.data(), 0, 0, rw, rh, rw, 1};
    p.dst = {scratch.data() + half, 0, 0, rw, rh, rw, 1};
    filter_engine::apply(p);
    // Points into scratch, so it is good only until scratch is next changed.
    return p.dst.data;
}

// Drops the fraction, then limits the radius to 0 through MAX_RADIUS.
int clamp_radius(float r)
{
    const int n = (int)r;
    return n > filter_engine::MAX_RADIUS ? filter_engine::MAX_RADIUS : n < 0 ? 0 : n;
}

} // namespace

// The owner is kept as a plain pointer; the provider creates this cache and deletes it in its own
// destructor.
glyph_texture_cache::glyph_texture_cache(int width, int height, glyph_provider* owner)
    : texture_cache(width, height, 1, false), m_owner(owner)
{
}

texture_cache::key glyph_texture_cache::make_key(unsigned short code, const void* font_key, int size,
                                                 const filter_info& filter)
{
    // The whole pointer and the whole size, so no two glyphs can share a key.
    return make_glyph_key(font_key, code, size,
                          (uint32_t)filter.m_glow | (uint32_t)filter.m_blur_y << 8 | (uint32_t)filter.m_blur_x << 16);
}

// Tries the cheapest way first: a region already holding the key, then a free one, then one taken
// from another glyph, and last a reset of the whole cache.
bool glyph_texture_cache::get_glyph_region(unsigned short code, void* font_key, int size, filter_info& filter,
                                           rect& out)
{
    const key k = make_key(code, font_key, size, filter);
    if (get_used(k) || add_glyph_region(code, font_key, size, filter, false))
        return get_key_rect(k, out);
    // Issue the queued draws first, because the steps below may overwrite texels they refer to.
    if (s_render_handler)
        s_render_handler->flush();
    if (!add_glyph_region(code, font_key, size, filter, true)) {
        reset();
        add_glyph_region(code, font_key, size, filter, false);
    }
    return get_key_rect(k, out);
}

bool glyph_texture_cache::add_glyph_region(unsigned short code, void* font_key, int size, filter_info& filter,
                                           bool take_used)
{
    const float scale = m_owner->get_scale();
    // Effect sizes scale with the text and lose their fraction: a glow of 3 at scale 1.5 becomes
    // 4.
    const int g = (int)((float)filter.m_glow * scale);
    const int bx = clamp_radius((float)filter.m_blur_x * scale), by = clamp_radius((float)filter.m_blur_y * scale);
    const int p = (int)((float)size * scale);
    if (p <= 0)
        return false;
    if (!begin_fill())
        return false;
    // Must stay alive until the pixels are written, since c points into it. Rendering comes before
    // the region search, so a missing glyph takes no region.
    glyph_source source;
    if (!source.render(m_owner, static_cast<face_entity*>(font_key), code, p))
        return false;
    const coverage& c = source.get();

    // One spare texel, plus the effect's margin on both sides; a glow takes precedence over a
    // blur. Pitch 10, 12 rows and a glow of 2 ask for 15 by 17.
    int rw = c.pitch + 1, rh = c.rows + 1;
    if (g) {
        rw += 2 * g;
        rh += 2 * g;
    } else {
        rw += 2 * bx;
        rh += 2 * by;
    }
    get_region_size_requirement(rw, rh);
    region* r = take_used ? find_used_region(rw, rh) : find_available_region(rw, rh);
    if (!r)
        return false;
    stamp(r);
    add_used(make_key(code, font_key, size, filter), r);

    const int bpp = get_bpp();
    int pitch = 0;
    uint8_t* dst = clear_region(r, &pitch);
    if (!dst)
        return false;
    if (g) {
        glow_plane(c, g, rw, rh, m_scratch);
        // The last column and row are left out and stay as cleared; the source pitch is still the
        // full rw.
        write_plane(dst, pitch, bpp, m_scratch.data(), rw, rw - 1, rh - 1);
    } else if (bx || by) {
        const uint8_t* blurred = blur_plane(c, bx, by, rw, rh, m_scratch);
        write_plane(dst, pitch, bpp, blurred, rw, rw - 1, rh - 1);
    } else {
        write_plane(dst, pitch, bpp, c.data, c.pitch, c.width, c.rows);
    }
    return true;
}

} // namespace fplayer
