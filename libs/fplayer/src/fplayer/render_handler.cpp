/*
 * Keeps the installed handler, passes bitmap creation on to it, and stores glyph quads for replay.
 * Without a handler each creator returns a default bitmap, so a caller needs no test of its own
 * for that case. A render_cache puts all its draws into shared vertex and index arrays, and each
 * entry names its ranges in them.
 */
#include "fplayer/src/fplayer/render_handler.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/fplayer/player.h"

#include <cstring>

namespace fplayer {

render_handler* s_render_handler = nullptr;

void set_render_handler(render_handler* handler)
{
    s_render_handler = handler;
}

render_handler* get_render_handler()
{
    return s_render_handler;
}

bitmap_info* render_handler::create_bitmap_info_native(int, int, membuf* data)
{
    // The base has no use for the bytes but owns them, so it frees them; an override takes on the
    // same duty.
    delete data;
    return new bitmap_info();
}

void render_cache::clear()
{
    m_entries.clear();
    m_positions.clear();
    m_uvs.clear();
    m_indices.clear();
}

bool render_cache::is_valid(character* ch)
{
    player* p = ch ? ch->get_player() : nullptr;
    player_context* context = p ? p->get_context() : nullptr;
    bool valid = true;
    uint64_t* stamps[2] = {&m_stamp_a, &m_stamp_b};
    for (int which = 0; which < 2; which++) {
        uint64_t now = 0;
        if (!context || !context->get_glyph_cache_stamp(which, &now))
            continue;
        // The new stamp is stored even on a mismatch, so a change is reported once: stored 3 and 5
        // against 4 and 5 now gives false, and the next call gives true. The caller has to record
        // again after a false.
        valid = valid && now == *stamps[which];
        *stamps[which] = now;
    }
    return valid;
}

void render_cache::record(bitmap_info* bi, const position* positions, int position_stride, const uv* uvs,
                          int uv_stride, uint32_t colour, int vertex_count, const uint16_t* indices, int index_count)
{
    entry e;
    e.m_bitmap = bi;
    e.m_colour = colour;
    // Indices stay relative to the entry's own first vertex: a second quad still uses 0 to 3 while
    // its m_first_vertex is 4.
    e.m_first_index = m_indices.size();
    e.m_index_count = index_count;
    for (int i = 0; i < index_count; i++)
        m_indices.push_back(indices[i]);
    e.m_first_vertex = m_positions.size();
    e.m_vertex_count = vertex_count;
    const uint8_t* pp = reinterpret_cast<const uint8_t*>(positions);
    const uint8_t* up = reinterpret_cast<const uint8_t*>(uvs);
    for (int i = 0; i < vertex_count; i++) {
        position p;
        uv t;
        // Positions and coordinates may be interleaved with other fields, so each is stepped by
        // its own byte stride.
        std::memcpy(&p, pp + (size_t)i * position_stride, sizeof p);
        std::memcpy(&t, up + (size_t)i * uv_stride, sizeof t);
        m_positions.push_back(p);
        m_uvs.push_back(t);
    }
    m_entries.push_back(e);
}

namespace render {

bitmap_info* create_bitmap_info_empty()
{
    // One opaque texel and three transparent ones.
    static const unsigned char texels[4] = {0xFF, 0x00, 0x00, 0x00};
    return create_bitmap_info_alpha(2, 2, texels);
}

bitmap_info* create_bitmap_info_alpha(int w, int h, const unsigned char* data)
{
    return s_render_handler ? s_render_handler->create_bitmap_info_alpha(w, h, data) : new bogus_bi();
}

bitmap_info* create_bitmap_info_rgb(image_rgb* im)
{
    return s_render_handler ? s_render_handler->create_bitmap_info_rgb(im) : new bogus_bi();
}

bitmap_info* create_bitmap_info_rgba(image_rgba* im)
{
    return s_render_handler ? s_render_handler->create_bitmap_info_rgba(im) : new bogus_bi();
}

bitmap_info* create_bitmap_info_native(int width, int height, membuf* data)
{
    if (s_render_handler)
        return s_render_handler->create_bitmap_info_native(width, height, data);
    // The caller gives up the bytes with or without a handler.
    delete data;
    return new bogus_bi();
}

bitmap_info* create_bitmap_info_target(int width, int height)
{
    return s_render_handler ? s_render_handler->create_bitmap_info_target(width, height) : new bogus_bi();
}

} // namespace render

} // namespace fplayer
