/*
 * Turns ".fnt" files into glyph metrics and 32-bit pixels, and copies those pixels into a shared
 * texture cache. The provider maps a font name and style to an entity, and names that lead to the
 * same file share one. Bounds and advance come from the entity, which keeps them per code and
 * size; the cache calls back into the entity for pixels when a glyph has no region yet. Each
 * decode reuses the entity's buffers, so pixels have to be copied before the next glyph is
 * decoded.
 */
#include "fplayer/src/fplayer/bitmap_font.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <climits>
#include <cstring>

namespace fplayer {

namespace {

// A file's metrics can make any advance: saturate instead of overflowing the int.
int saturate_to_int(double v)
{
    // NaN is the one value unequal to itself; converting it to int would be undefined.
    if (!(v == v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

} // namespace


namespace {

// N codes need N + 1 offsets, so the whole header takes 44 + 4 N bytes: 1068 for 256 codes.
const int HEADER = 44;          // fixed part of a ".fnt" header, the first offset included
const uint32_t MAX_CODES = 65536; // one entry per 16-bit code at most
const int MAX_SIDE = 2048;      // cell width and height

uint32_t be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

bool read_exactly(std::FILE* f, uint64_t offset, std::vector<uint8_t>& out, size_t n)
{
    out.resize(n);
    return std::fseek(f, (long)offset, SEEK_SET) == 0 && std::fread(out.data(), 1, n, f) == n;
}

// Uses the same + 1 as add_glyph_region(); if the two differed, the bounds would not match the
// region.
int region_side(int n)
{
    int w = n + 1, h = 0;
    texture_cache::get_region_size_requirement(w, h);
    return w;
}

} // namespace

bitmap_font_entity::bitmap_font_entity(bitmap_glyph_provider* provider, const ut_string& file_name)
    : m_provider(provider), m_file_name(file_name)
{
}

bitmap_font_entity::~bitmap_font_entity()
{
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it)
        delete it->second;
}

bitmap_info* bitmap_font_entity::get_char_image(unsigned short code, int size, rect* bounds, float* advance)
{
    // Code 65 at size 12 gives 786497.
    const int key = (int)((unsigned)code | (unsigned)size << 16);
    glyph_entity* g = nullptr;
    if (!m_glyphs.get(key, &g)) {
        bitmap_glyph_data data;
        bitmap_glyph_metrics m;
        // Asking for the pixels too makes a glyph with bad packets fail here. Failures are not
        // stored, so the next call tries again. Width and height must come back above 0, as both
        // are divisors below.
        if (!get_char_image(&data, code, size, &m))
            return nullptr;
        bitmap_glyph_texture_cache* cache = m_provider->get_texture_cache();
        if (!cache) {
            log_error("bitmap texture cache not initialized\n");
            return nullptr;
        }
        g = new glyph_entity;
        const float rw = (float)region_side(m.width), rh = (float)region_side(m.height);
        g->m_bounds.m_x_max = (float)m.width / rw;
        g->m_bounds.m_y_max = (float)m.height / rh;
        // Fractions of the region: width 31 in a 32-texel region with origin 4 gives x_max 31/32
        // and x_min 4/32.
        g->m_bounds.m_x_min = g->m_bounds.m_x_max * (float)m.origin_x / (float)m.width;
        g->m_bounds.m_y_min = g->m_bounds.m_y_max * (float)m.baseline_y / (float)m.height;
        g->m_advance = (float)m.advance * 20.0f;
        m_glyphs.set(key, g);
    }
    *bounds = g->m_bounds;
    *advance = g->m_advance;
    return m_provider->get_texture_cache()->get_bitmap_info();
}

// Any failure leaves m_count at 0, and get_char_image() then refuses each code: a broken file
// becomes a font without glyphs.
default_bitmap_font_entity::default_bitmap_font_entity(bitmap_glyph_provider* provider, const ut_string& path)
    : bitmap_font_entity(provider, path)
{
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return;
    const long size = std::ftell(f.get());
    // The fixed part comes first because its entry count tells how long the whole header is. A
    // failed ftell() gives -1 and is caught here as well.
    if (size < HEADER || !read_exactly(f.get(), 0, m_header, HEADER)) {
        log_error("bitmap font '%s': short header\n", path.c_str());
        m_header.clear();
        return;
    }
    m_file_size = (uint64_t)size;
    const uint32_t n = be32(&m_header[12]);
    const uint64_t header_size = HEADER + 4ull * n;
    if (n == 0 || n > MAX_CODES || header_size > m_file_size ||
        !read_exactly(f.get(), 0, m_header, (size_t)header_size)) {
        log_error("bitmap font '%s': bad offset table (%u entries)\n", path.c_str(), n);
        m_header.clear();
        return;
    }
    m_count = n;
    if (provider->get_preload()) {
        if (!read_exactly(f.get(), header_size, m_glyph_data, (size_t)(m_file_size - header_size))) {
            log_error("bitmap font '%s': glyph data unreadable\n", path.c_str());
            m_header.clear();
            m_count = 0;
        }
        return;
    }
    // An open m_file also tells read_glyph() that the glyph data was not preloaded.
    m_file = std::move(f);
}

uint32_t default_bitmap_font_entity::header_u32(int offset) const
{
    return be32(&m_header[(size_t)offset]);
}

// Both arguments are file offsets. Preloaded data starts after the header, so with a 1068-byte
// header a glyph at 1100 begins at m_glyph_data[32].
bool default_bitmap_font_entity::read_glyph(uint32_t start, uint32_t end)
{
    const uint64_t header_size = HEADER + 4ull * m_count;
    if (start < header_size || start > end || end > m_file_size)
        return false;
    if (m_file)
        return read_exactly(m_file.get(), start, m_glyph, end - start);
    const uint8_t* from = m_glyph_data.data() + (start - header_size);
    m_glyph.assign(from, from + (end - start));
    return true;
}

// Expands packets until width * height pixels exist. The low 7 bits of the control byte plus 1 are
// the count, the top bit means repeat: 0x83 writes the next pixel four times, 0x02 copies three
// pixels (12 bytes). Bytes after the last pixel are ignored.
bool default_bitmap_font_entity::decode(const uint8_t* packets, size_t size, int width, int height)
{
    const size_t total = (size_t)width * height;
    if (m_pixels.size() < total)
        m_pixels.resize(total, 0);
    size_t produced = 0, at = 0;
    while (produced < total) {
        if (at >= size)
            return false;
        const uint8_t c = packets[at++];
        const size_t count = (size_t)(c & 0x7F) + 1;
        const bool repeat = (c & 0x80) != 0;
        const size_t bytes = repeat ? 4 : 4 * count;
        // A packet may not run past the image or the input; at is at most size here, so the
        // subtraction cannot wrap.
        if (count > total - produced || bytes > size - at)
            return false;
        for (size_t k = 0; k < count; k++)
            std::memcpy(&m_pixels[produced + k], packets + at + (repeat ? 0 : 4 * k), 4);
        produced += count;
        at += bytes;
    }
    return true;
}

int default_bitmap_font_entity::get_char_image(bitmap_glyph_data* data, unsigned short code, int size,
                                               bitmap_glyph_metrics* metrics)
{
    if (m_count == 0 || size <= 0)
        return 0;
    // With 32 as the first code, code 65 is entry 33: its start is read at byte 172 and its end,
    // the next entry's start, at 176. Signed arithmetic lets a code below the first come out
    // negative.
    const int64_t i = (int64_t)code - header_u32(36);
    if (i < 0 || i >= (int64_t)m_count)
        return 0;
    const uint32_t start = header_u32(40 + 4 * (int)i), end = header_u32(44 + 4 * (int)i);
    const uint32_t width = header_u32(16), height = header_u32(20);
    if (start == end || width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        return 0;
    if (!read_glyph(start, end) || m_glyph.size() < 4) {
        log_error("bitmap font '%s': glyph %u outside the file\n", m_file_name.c_str(), code);
        return 0;
    }
    if (data) {
        if (!decode(m_glyph.data() + 4, m_glyph.size() - 4, (int)width, (int)height)) {
            log_error("bitmap font '%s': glyph %u packets do not make its image\n", m_file_name.c_str(), code);
            return 0;
        }
        data->pitch = (int)width * 4;
        data->width = (int)width;
        data->height = (int)height;
        data->pixels = m_pixels.data();
    }
    if (metrics) {
        const int origin = m_glyph[0] << 8 | m_glyph[1], base = m_glyph[2] << 8 | m_glyph[3];
        metrics->origin_x = origin;
        metrics->baseline_y = (int)header_u32(24);
        metrics->width = (int)width;
        metrics->height = (int)height;
        // Double, since a spacing from the file could overflow an int sum. Origin 4, base 20,
        // spacing 0 and size 16 give 17 * 1024 / 320 = 54.4, kept as 54.
        const double spacing = (double)(int32_t)header_u32(32);
        metrics->advance = saturate_to_int((base + spacing + 1 - origin) * 1024.0 / (size * 20.0));
    }
    return 1;
}

bitmap_glyph_texture_cache::bitmap_glyph_texture_cache(int width, int height) : texture_cache(width, height, 4, false)
{
}

texture_cache::key bitmap_glyph_texture_cache::make_key(unsigned short code, const void* entity, int size)
{
    return make_glyph_key(entity, code, size, 0);
}

bool bitmap_glyph_texture_cache::add_glyph_region(unsigned short code, void* entity, int size)
{
    if (!begin_fill())
        return false;
    bitmap_glyph_data data;
    // Decoding before a region is taken means a code without an image uses no room. The cast from
    // void* checks nothing, so entity must be a bitmap_font_entity.
    if (!static_cast<bitmap_font_entity*>(entity)->get_char_image(&data, code, size, nullptr))
        return false;
    int rw = data.width + 1, rh = data.height + 1;
    get_region_size_requirement(rw, rh);
    region* r = find_available_region(rw, rh);
    if (!r)
        return false;
    stamp(r);
    add_used(make_key(code, entity, size), r);
    int pitch = 0;
    uint8_t* dst = clear_region(r, &pitch);
    if (!dst)
        return false;
    // The source offset counts 32-bit pixels, while data.pitch is the row length in bytes.
    for (int y = 0; y < data.height; y++)
        std::memcpy(dst + (ptrdiff_t)y * pitch, data.pixels + (size_t)y * data.width, (size_t)data.pitch);
    return true;
}

bool bitmap_glyph_texture_cache::get_glyph_region(unsigned short code, void* entity, int size, rect& out)
{
    const key k = make_key(code, entity, size);
    if (get_used(k) || add_glyph_region(code, entity, size))
        return get_key_rect(k, out);
    // Queued drawing goes out before the reset, because it may still refer to regions that are
    // about to be reused.
    if (s_render_handler)
        s_render_handler->flush();
    reset();
    add_glyph_region(code, entity, size);
    return get_key_rect(k, out);
}

bitmap_glyph_provider::bitmap_glyph_provider(bool preload, int cache_width, int cache_height) : m_preload(preload)
{
    if (cache_width > 0 && cache_height > 0)
        m_cache.reset(new bitmap_glyph_texture_cache(cache_width, cache_height));
}

bitmap_glyph_provider::~bitmap_glyph_provider()
{
    // m_cache is declared last and would be destroyed first; clearing here lets go of the entities
    // while it still exists. Entities hold a plain provider pointer, so none may be used after
    // this.
    m_entities.clear();
}

bitmap_font_entity* bitmap_glyph_provider::get_font_entity(const ut_string& name, bool bold, bool italic)
{
    ut_stringi key(name.c_str());
    if (bold)
        key += "B";
    if (italic)
        key += "I";
    smart_ptr<bitmap_font_entity> found;
    // A stored null is a hit too, which saves asking the font-file hook again for a name without a
    // bitmap font.
    if (m_entities.get(key, &found))
        return found.get_ptr();
    ut_string path;
    if (!get_fontfile(name.c_str(), path, bold, italic) ||
        (!std::strstr(path.c_str(), ".fnt") && !std::strstr(path.c_str(), ".FNT"))) {
        m_entities.set(key, nullptr);
        return nullptr;
    }
    for (auto it = m_entities.begin(); it != m_entities.end(); ++it) {
        if (it->second && it->second->get_file_name() == path) {
            m_entities.set(key, it->second);
            return it->second.get_ptr();
        }
    }
    // The table's reference keeps the entity alive once this local one is gone.
    smart_ptr<bitmap_font_entity> entity = get_font_entity_impl(path);
    m_entities.set(key, entity);
    return entity.get_ptr();
}

} // namespace fplayer
