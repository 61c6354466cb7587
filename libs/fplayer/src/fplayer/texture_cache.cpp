/*
 * Shares one texture among many images by tracking which grid cells are free or used, and collects
 * texel writes until they are sent together. A caller can look a key up with get_used and, failing
 * that, take a region from find_available_region or find_used_region, call begin_fill, fill the
 * buffer from clear_region, and stamp and file the region; unlock then uploads. A region's place
 * is not stored but follows from its index in m_regions, so the free list and the key table point
 * into that array, which is resized only in reset.
 */
#include "fplayer/src/fplayer/texture_cache.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"

#include <cstring>
#include <utility>

namespace fplayer {

namespace {

// Rounds up to whole cells: 17 gives 32, while 0 and negative sizes give 16.
int round_to_cell(int n)
{
    if (n <= texture_cache::CELL)
        return texture_cache::CELL;
    return (n + texture_cache::CELL - 1) / texture_cache::CELL * texture_cache::CELL;
}

// One byte per texel takes the alpha path whatever render_target says. The last path zeroes a
// temporary image row by row and deletes it once the bitmap is made.
bitmap_info* make_texture(int width, int height, int bpp, bool render_target)
{
    if (bpp == 1)
        return render::create_bitmap_info_alpha(width, height, nullptr);
    if (render_target)
        return render::create_bitmap_info_target(width, height);
    image_rgba* im = create_rgba(width, height);
    for (int y = 0; y < height; y++)
        std::memset(scanline(im, y), 0, (size_t)width * 4);
    bitmap_info* bi = render::create_bitmap_info_rgba(im);
    delete im;
    return bi;
}

bool fits(const texture_cache::region* r, int wc, int hc)
{
    return r->m_width >= wc && r->m_height >= hc;
}

} // namespace

texture_cache::texture_cache(int width, int height, int bpp, bool render_target) : m_bpp(bpp)
{
    // Changes the parameters in place, so the texture is created with the rounded size.
    get_region_size_requirement(width, height);
    m_texture = make_texture(width, height, bpp, render_target);
    m_texture->set_writable();
    reset();
}

// What a writing phase left unsent dies with the texture.
texture_cache::~texture_cache() = default;

void texture_cache::get_region_size_requirement(int& width, int& height)
{
    width = round_to_cell(width);
    height = round_to_cell(height);
}

void texture_cache::reset()
{
    // Both containers hold pointers into m_regions and must be emptied before it is resized.
    m_used.clear();
    m_available.clear();
    // Already brings the counter to 1 on construction, so stamps start above the 0 of a fresh
    // region.
    m_counter++;
    m_texture_width = m_texture->get_width();
    m_texture_height = m_texture->get_height();
    // Within a writing phase what was written is forgotten and the whole texture cleared.
    if (is_locked()) {
        m_pending.clear();
        m_clear_pending = true;
    }
    // One slot per cell: a 256 x 128 texture has 16 * 8 = 128. Slot 0 starts as the whole grid;
    // another slot comes into use when a split puts a region's top-left cell there.
    const int n = cells_per_row() * (m_texture_height / CELL);
    m_regions.resize(n);
    if (n == 0)
        return;
    m_regions[0].m_width = cells_per_row();
    m_regions[0].m_height = m_texture_height / CELL;
    m_available.push_back(&m_regions[0]);
}

texture_cache::region* texture_cache::find_available_region(int width, int height)
{
    const int wc = width / CELL, hc = height / CELL;
    int best = -1;
    // For a 2 x 2 request, a 4 x 4 region followed by a 2 x 8 one ends with the 2 x 8, whereas a 5
    // x 4 would leave the 4 x 4 in place.
    for (int i = 0; i < m_available.size(); i++) {
        region* r = m_available[i];
        if (!fits(r, wc, hc))
            continue;
        // A later fit wins unless it is at least as large as the best in both directions.
        if (best < 0 || !(r->m_width >= m_available[best]->m_width && r->m_height >= m_available[best]->m_height))
            best = i;
    }
    if (best < 0)
        return nullptr;
    region* r = m_available[best];
    m_available.remove(best);
    if (r->m_width > wc || r->m_height > hc)
        subdivide_region(r, wc, hc);
    return r;
}

texture_cache::region* texture_cache::find_used_region(int width, int height)
{
    const int wc = width / CELL, hc = height / CELL;
    // Here end() means no candidate yet. Regions that are too small are passed over, so the winner
    // need not be the oldest of all.
    auto oldest = m_used.end();
    for (auto it = m_used.begin(); it != m_used.end(); ++it) {
        region* r = it->second;
        if (fits(r, wc, hc) && (oldest == m_used.end() || r->m_stamp < oldest->second->m_stamp))
            oldest = it;
    }
    if (oldest == m_used.end())
        return nullptr;
    // Read out before the erase, which invalidates the iterator.
    region* r = oldest->second;
    m_used.erase(oldest);
    if (r->m_width > wc || r->m_height > hc)
        subdivide_region(r, wc, hc);
    return r;
}

texture_cache::region* texture_cache::subdivide_region(region* r, int wc, int hc)
{
    // Cutting a 16 x 8 region at index 0 down to 2 x 3 with 16 cells per row puts a 14 x 3 strip
    // at index 2 and a 16 x 5 strip at index 3 * 16 = 48.
    const int i = region_index(r), n = cells_per_row();
    if (r->m_width - wc > 0) {
        region& right = m_regions[i + wc];
        right = region{0, r->m_width - wc, hc};
        m_available.push_back(&right);
    }
    if (r->m_height - hc > 0) {
        region& below = m_regions[i + hc * n];
        below = region{0, r->m_width, r->m_height - hc};
        m_available.push_back(&below);
    }
    // Shrunk last, because both strips are computed from the old size.
    r->m_width = wc;
    r->m_height = hc;
    return r;
}

texture_cache::region* texture_cache::get_used(const key& k) const
{
    region* r = nullptr;
    return m_used.get(k, &r) ? r : nullptr;
}

void texture_cache::get_region_texels(const region* r, int* x0, int* y0, int* x1, int* y1) const
{
    // With 16 cells per row, index 35 is column 3 of row 2, so its texels start at x 48, y 32.
    const int i = region_index(r), n = cells_per_row();
    *x0 = i % n * CELL;
    *y0 = i / n * CELL;
    *x1 = *x0 + r->m_width * CELL;
    *y1 = *y0 + r->m_height * CELL;
}

bool texture_cache::begin_fill()
{
    if (m_texture_width <= 0 || m_texture_height <= 0)
        return false;
    // Relies on begin_fill being called before the first add_used; after that the count is no
    // longer zero and no clear is requested.
    if (!is_locked() && get_used_count() == 0)
        m_clear_pending = true;
    return true;
}

uint8_t* texture_cache::clear_region(const region* r, int* pitch)
{
    int x0, y0, x1, y1;
    get_region_texels(r, &x0, &y0, &x1, &y1);
    if (x0 < 0 || y0 < 0 || x1 > m_texture_width || y1 > m_texture_height || x1 <= x0 || y1 <= y0) {
        log_error("texture_cache: region %d,%d-%d,%d lies outside the %d x %d texture\n", x0, y0, x1, y1,
                  m_texture_width, m_texture_height);
        return nullptr;
    }
    pending_block block;
    block.x = x0;
    block.y = y0;
    block.width = x1 - x0;
    block.height = y1 - y0;
    block.texels.assign((size_t)block.width * block.height * m_bpp, 0);
    m_pending.push_back(std::move(block));
    *pitch = (x1 - x0) * m_bpp;
    // Later calls may move the blocks but not their texel buffers, so the pointer holds until
    // unlock or reset empties m_pending.
    return m_pending.back().texels.data();
}

bool texture_cache::get_key_rect(const key& k, rect& out) const
{
    const region* r = get_used(k);
    if (!r)
        return false;
    int x0, y0, x1, y1;
    get_region_texels(r, &x0, &y0, &x1, &y1);
    out = rect((float)x0, (float)x1, (float)y0, (float)y1);
    return true;
}

texture_cache::key texture_cache::make_glyph_key(const void* font, unsigned code, int size, uint32_t extra)
{
    // The pointer fills two words, the upper one 0 where pointers have 32 bits. The sixth word
    // keeps its initial 0, which matters because keys are compared over their full length.
    const uint64_t f = (uint64_t)(uintptr_t)font;
    key k;
    k.m_words[0] = (uint32_t)f;
    k.m_words[1] = (uint32_t)(f >> 32);
    k.m_words[2] = code;
    k.m_words[3] = (uint32_t)size;
    k.m_words[4] = extra;
    return k;
}

void texture_cache::unlock()
{
    if (!is_locked())
        return;
    // The clear has to go before the blocks, or it would wipe them out.
    if (m_clear_pending) {
        m_clear_pending = false;
        const std::vector<uint8_t> zeros((size_t)m_texture_width * m_texture_height * m_bpp, 0);
        if (!m_texture->write_rect(0, 0, m_texture_width, m_texture_height, zeros.data()))
            log_error("texture_cache: the %d x %d texture could not be cleared\n", m_texture_width,
                      m_texture_height);
    }
    // The order counts when a region is taken back and refilled within one phase: the later image
    // must land last.
    for (const pending_block& b : m_pending)
        if (!m_texture->write_rect(b.x, b.y, b.width, b.height, b.texels.data()))
            log_error("texture_cache: the texture refused the region at %d,%d\n", b.x, b.y);
    // Refused blocks are dropped as well; they are not tried again.
    m_pending.clear();
}

void texture_cache::unlock_all(player_context* context)
{
    if (!context)
        return;
    for (int which = 0; which < player_context::GLYPH_CACHE_COUNT; which++) {
        texture_cache* cache = context->get_glyph_texture_cache(which);
        if (cache)
            cache->unlock();
    }
}

} // namespace fplayer
