/*
 * Finds the font file for a name and style, opens it through FreeType and measures its glyphs.
 * get_char_image drives the work: get_face_entity resolves and remembers the face, then measure
 * tries the preloaded face, the device rasteriser and the entity's own face in that order. Results
 * are kept in the face entity by code and size. With a texture cache just the measurements are
 * made here and the pixels are drawn later into the cache; without one each glyph carries its own
 * alpha image.
 */
#include "fplayer/src/fplayer/glyph_provider.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/face_size.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fplayer {

namespace {

fontfile_callback s_fontfile = nullptr;
device_glyph_callback s_device_glyph = nullptr;

// Doubles minimum until it covers n: 5 with a minimum of 4 gives 8, and 0 gives 4. The result is a
// power of two because both callers pass one as the minimum.
int next_power_of_two(int n, int minimum)
{
    int p = minimum;
    while (p < n)
        p *= 2;
    return p;
}

// The size is set on each load because one face serves many sizes. The glyph lands in the face's
// single slot, so read it before the next load on that face.
bool load_char(FT_Face face, unsigned code, int pixels, FT_Int32 flags)
{
    return face && set_face_pixel_size(face, pixels) && FT_Load_Char(face, code, flags) == 0;
}

// The glyph's own alpha image, for a provider without a cache.
bitmap_info* make_glyph_image(const FT_Bitmap& bm, float* x_max, float* y_max)
{
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    // The width comes from the row pitch, padding included, while x_max uses the real width. A 10
    // by 12 bitmap with pitch 10 gets a 16 by 16 image, x_max 0.625 and y_max 0.75.
    const int w = next_power_of_two(pitch, 4), h = next_power_of_two((int)bm.rows, 1);
    image_alpha* im = create_alpha(w, h);
    for (int y = 0; y < h; y++)
        std::memset(scanline(im, y), 0, (size_t)w);
    for (int y = 0; y < (int)bm.rows; y++)
        std::memcpy(scanline(im, y), bm.buffer + (ptrdiff_t)y * pitch, bm.width);
    bitmap_info* bi = render::create_bitmap_info_alpha(w, h, im->m_data);
    delete im;
    *x_max = (float)bm.width / (float)w;
    *y_max = (float)bm.rows / (float)h;
    return bi;
}

} // namespace

void register_fontfile_callback(fontfile_callback cb)
{
    s_fontfile = cb;
}

void register_device_glyph_callback(device_glyph_callback cb)
{
    s_device_glyph = cb;
}

bool get_device_glyph(unsigned short code, int pixel_size, bool measure_only, device_glyph& out)
{
    if (!s_device_glyph || pixel_size <= 0)
        return false;
    const device_glyph g = s_device_glyph(code, pixel_size, measure_only);
    // A rasteriser without the character answers an empty box: the face gets its turn.
    if (g.m_width <= 0 || g.m_height <= 0 || g.m_width > g.m_pitch || (!measure_only && !g.m_pixels))
        return false;
    out = g;
    return true;
}

bool get_fontfile(const char* name, ut_string& path, bool bold, bool italic)
{
    if (!name)
        return false;
    char buffer[256] = {};
    if (s_fontfile && s_fontfile(name, bold, italic, buffer, (int)sizeof buffer)) {
        // A callback that fills all 256 bytes still leaves a terminated path.
        buffer[sizeof buffer - 1] = 0;
        path = buffer;
        return true;
    }
    // A substring match, so longer names containing this text qualify too; the style comes from
    // the flags alone.
    if (!std::strstr(name, "Times New Roman"))
        return false;
    const char* style = bold && italic ? "bi" : bold ? "b" : italic ? "i" : "";
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "/usr/share/fonts/truetype/times%s.ttf", style);
    path = fallback;
    return true;
}

face_entity::face_entity(const ut_string& file_name, FT_FaceRec_* face, std::vector<uint8_t> font_data)
    : m_file_name(file_name), m_font_data(std::move(font_data)), m_face(face)
{
}

// The face is closed in the body, before the members go, so a face opened from memory still has
// m_font_data behind it.
face_entity::~face_entity()
{
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it)
        delete it->second;
    if (m_face)
        FT_Done_Face(m_face);
}

glyph_provider::glyph_provider(int texture_width, int texture_height, bool load_to_memory, float scale,
                               bool device_rasteriser, FT_FaceRec_* preloaded_face)
    : m_scale(scale), m_load_to_memory(load_to_memory), m_device_rasteriser(device_rasteriser),
      m_preloaded_face(preloaded_face)
{
    const FT_Error error = FT_Init_FreeType(&m_library);
    if (error) {
        std::fprintf(stderr, "can't init FreeType!  error = %d\n", error);
        std::exit(1);
    }
    // Without a cache m_cache stays null, which switches measure and get_char_image to one image
    // per glyph.
    if (texture_width > 0 && texture_height > 0)
        m_cache = new glyph_texture_cache(texture_width, texture_height, this);
}

glyph_provider::~glyph_provider()
{
    // Faces go first, since closing one needs the library that is shut down below. The preloaded
    // face is not closed here.
    m_faces.clear();
    if (m_cache) {
        m_cache->reset();
        delete m_cache;
    }
    const FT_Error error = FT_Done_FreeType(m_library);
    if (error)
        std::fprintf(stderr, "can't close FreeType!  error = %d\n", error);
}

face_entity* glyph_provider::get_face_entity(const ut_string& name, bool bold, bool italic)
{
    ut_string key = name;
    if (bold)
        key += "B";
    if (italic)
        key += "I";
    smart_ptr<face_entity> found;
    if (m_faces.get(key, &found))
        return found.get_ptr();
    ut_string path;
    if (!get_fontfile(name.c_str(), path, bold, italic)) {
        log_error("can't find font file '%s'\n", name.c_str());
        // Remember the failure as null, so later requests for this name and style stop at the
        // lookup above without asking the hook or logging again.
        m_faces.set(key, nullptr);
        return nullptr;
    }
    // Different names or styles may resolve to one path; sharing the entity opens the file once
    // and shares its measured glyphs.
    for (auto it = m_faces.begin(); it != m_faces.end(); ++it) {
        if (it->second && it->second->m_file_name == path) {
            m_faces.set(key, it->second);
            return it->second.get_ptr();
        }
    }
    face_entity* entity = open_face(path);
    // A failed open is not remembered, so the next request tries the file again.
    if (entity)
        m_faces.set(key, entity);
    return entity;
}

face_entity* glyph_provider::open_face(const ut_string& path)
{
    FT_Face face = nullptr;
    if (!m_load_to_memory) {
        font_loader_callback loader = get_font_loader_callback();
        if (loader)
            loader(m_library, path.c_str(), 0, &face);
        else
            FT_New_Face(m_library, path.c_str(), 0, &face);
        // An entity is made even if face is still null; load_char then refuses its glyphs.
        return new face_entity(path, face, {});
    }
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        if (size > 0) {
            data.resize((size_t)size);
            // A short read empties the buffer, so a missing, empty or partly read file is caught
            // by the one check below.
            if (std::fread(data.data(), 1, data.size(), f) != data.size())
                data.clear();
        }
        std::fclose(f);
    }
    if (data.empty() || FT_New_Memory_Face(m_library, data.data(), (FT_Long)data.size(), 0, &face) != 0) {
        log_error("some error opening font '%s'\n", path.c_str());
        return nullptr;
    }
    // FreeType reads from the caller's buffer without copying it. Moving the vector keeps the same
    // storage, so the face's pointer stays good.
    return new face_entity(path, face, std::move(data));
}

glyph_entity* glyph_provider::measure(unsigned short code, face_entity* entity, int size)
{
    const int p = (int)(m_scale * (float)size);
    // Metrics are enough when the cache draws the glyph later; otherwise the bitmap is needed now.
    const FT_Int32 flags = m_cache ? FT_LOAD_DEFAULT : FT_LOAD_RENDER;
    FT_Face face = nullptr;
    if (m_preloaded_face && code < CJK_START && load_char(m_preloaded_face, code, p, flags) &&
        m_preloaded_face->glyph->metrics.width && m_preloaded_face->glyph->metrics.height)
        face = m_preloaded_face;
    device_glyph device;
    if (!face && m_device_rasteriser && get_device_glyph(code, p, true, device))
        return measure_device(device, p, size);
    if (!face) {
        if (!load_char(entity->m_face, code, p, flags))
            return nullptr;
        face = entity->m_face;
    }
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    const float w = (float)m.width, h = (float)m.height;
    glyph_entity* g = new glyph_entity;
    float x_max, y_max;
    if (m_cache) {
        // FreeType metrics are in 64ths of a pixel, so a width of 640 is 10 pixels, plus one spare
        // texel. The fractions below use the size after the cache's adjustment.
        int rw = (int)(m.width / 64) + 1, rh = (int)(m.height / 64) + 1;
        texture_cache::get_region_size_requirement(rw, rh);
        x_max = (float)(m.width / 64) / (float)rw;
        y_max = (float)(m.height / 64) / (float)rh;
    } else {
        g->m_image = make_glyph_image(face->glyph->bitmap, &x_max, &y_max);
    }
    g->m_bounds.m_x_max = x_max;
    g->m_bounds.m_y_max = y_max;
    // The left bearing, negated, in the same fraction as x_max: with x_max 0.625, width 640 and
    // bearing 64 it is -0.0625. A zero width skips the division.
    g->m_bounds.m_x_min = w < 1 ? 0 : -(x_max * (float)m.horiBearingX / w);
    g->m_bounds.m_y_min = h < 1 ? 0 : y_max * ((float)m.horiBearingY + 256.0f * m_scale) / h;
    // At size 20 and scale 1, a 10 pixel advance (640) gives 512, half the font size.
    g->m_advance = (16.0f / (float)size) * (float)m.horiAdvance;
    return g;
}

glyph_entity* glyph_provider::measure_device(const device_glyph& device, int pixels, int size) const
{
    int rw = device.m_width + 1, rh = device.m_height + 1;
    texture_cache::get_region_size_requirement(rw, rh);
    const float w = (float)device.m_width, h = (float)device.m_height;
    glyph_entity* g = new glyph_entity; // no image of its own: it is drawn from the cache
    g->m_bounds.m_x_min = 0;
    g->m_bounds.m_x_max = w / (float)rw;
    g->m_bounds.m_y_max = h / (float)rh;
    g->m_bounds.m_y_min = ((float)pixels + h) / (float)rh * 0.5f;
    // The box width stands in for an advance; times 64 it matches FreeType's units.
    g->m_advance = (16.0f / (float)size) * (w * 64.0f);
    return g;
}

bitmap_info* glyph_provider::get_char_image(unsigned short code, const ut_string& name, bool bold, bool italic,
                                            int size, rect* bounds, float* advance)
{
    face_entity* entity = get_face_entity(name, bold, italic);
    if (!entity || size <= 0)
        return nullptr;
    // The code fills the low 16 bits and the unscaled size sits above: 0x41 at size 12 is 0xC0041.
    const int key = (int)((unsigned)code | (unsigned)size << 16);
    glyph_entity* g = nullptr;
    if (!entity->m_glyphs.get(key, &g)) {
        g = measure(code, entity, size);
        if (!g)
            return nullptr;
        entity->m_glyphs.set(key, g);
    }
    *bounds = g->m_bounds;
    *advance = g->m_advance;
    return m_cache ? m_cache->get_bitmap_info() : g->m_image.get_ptr();
}

} // namespace fplayer
