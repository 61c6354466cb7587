#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fplayer {

class player_context;

// One texture shared by many small images, handed out in regions on a grid of 16 x 16 texel cells.
// A larger free region is cut guillotine-fashion (right strip, then bottom strip); when nothing is
// free the region allocated longest ago is taken back. The derived glyph caches fill the regions.
class texture_cache {
public:
    static const int CELL = 16;

    struct region {
        uint64_t m_stamp = 0; // counter at the last allocation; 0 for a region made by a split
        int m_width = 0;      // cells
        int m_height = 0;
    };

    // Words whose meaning belongs to the derived cache; compared and hashed as bytes.
    struct key {
        uint32_t m_words[6] = {0, 0, 0, 0, 0, 0};
        bool operator==(const key& o) const { return std::memcmp(m_words, o.m_words, sizeof m_words) == 0; }
    };

    texture_cache(int width, int height, int bpp, bool render_target);
    virtual ~texture_cache();
    texture_cache(const texture_cache&) = delete;
    texture_cache& operator=(const texture_cache&) = delete;

    // Raises both to the next multiple of 16, at least 16.
    static void get_region_size_requirement(int& width, int& height);
    // Ends the writing phase of the glyph caches of a context: the written regions are uploaded.
    static void unlock_all(player_context* context);

    void reset();
    // Width and height in texels, multiples of 16. The caller stamps the region it gets.
    region* find_available_region(int width, int height);
    // Takes back the oldest used region that is large enough; its image is forgotten.
    region* find_used_region(int width, int height);
    // Cuts a region down to wc x hc cells; the cut-off strips become free.
    region* subdivide_region(region* r, int wc, int hc);

    void stamp(region* r) { r->m_stamp = m_counter++; }
    void add_used(const key& k, region* r) { m_used.set(k, r); }
    region* get_used(const key& k) const;

    // Texel rectangle of a region: x0, y0 inclusive, x1, y1 exclusive.
    void get_region_texels(const region* r, int* x0, int* y0, int* x1, int* y1) const;

    // Starts a writing phase; false when the texture cannot be written. A cache with no image yet
    // clears the whole texture before its first region goes.
    bool begin_fill();
    // Zeroed texels for a region, rows *pitch bytes apart, sent over the region's rectangle when the
    // writing phase ends; null (logged) when the region cannot be held. The texture keeps no copy
    // of its texels on our side, so every region is written whole.
    uint8_t* clear_region(const region* r, int* pitch);
    // The texel rectangle of the region holding a key; false when no region holds it.
    bool get_key_rect(const key& k, rect& out) const;
    // A glyph key: the whole font pointer, code, size and a word of the cache's own.
    static key make_glyph_key(const void* font, unsigned code, int size, uint32_t extra);
    // Sends what the writing phase wrote, in the order written; a refused write is logged.
    void unlock();
    bool is_locked() const { return m_clear_pending || !m_pending.empty(); }

    uint64_t get_counter() const { return m_counter; }
    bitmap_info* get_bitmap_info() const { return m_texture.get_ptr(); }
    int get_bpp() const { return m_bpp; }
    int cells_per_row() const { return m_texture_width / CELL; }
    const array<region*>& get_available() const { return m_available; }
    int region_index(const region* r) const { return (int)(r - &m_regions[0]); }
    region* region_at(int index) { return &m_regions[index]; }
    int get_used_count() const { return m_used.size(); }

private:
    uint64_t m_counter = 0;
    array<region> m_regions;
    array<region*> m_available;
    hash<key, region*> m_used;
    smart_ptr<bitmap_info> m_texture;
    int m_bpp;
    int m_texture_width = 0;
    int m_texture_height = 0;
    // A region's texels waiting for the end of the writing phase.
    struct pending_block {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> texels;
    };
    std::vector<pending_block> m_pending;
    bool m_clear_pending = false;
};

} // namespace fplayer
