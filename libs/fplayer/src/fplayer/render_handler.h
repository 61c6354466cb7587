#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>

namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

namespace fplayer {

class character;
class membuf;
class player_context;
class video_handler;
struct image_rgb;
struct image_rgba;
struct gradient_record;

// A bitmap the render handler can draw; it becomes a texture the first time it is drawn.
// The base answers every operation with a neutral default.
class bitmap_info : public ref_counted {
public:
    // Values equal the engine's texture filters.
    enum filter_mode {
        FILTER_NEAREST = 0,
        FILTER_LINEAR = 1,
        FILTER_NEAREST_MIPMAP_NEAREST = 2,
        FILTER_LINEAR_MIPMAP_NEAREST = 3,
        FILTER_NEAREST_MIPMAP_LINEAR = 4,
        FILTER_LINEAR_MIPMAP_LINEAR = 5
    };

    bitmap_info(int width = 0, int height = 0) : m_width(width), m_height(height) {}
    virtual void layout() {}
    virtual void unlayout() {}
    virtual void activate() {}
    virtual void set_writable() {}
    // Writes width x height texels (rows packed, in the bitmap's own texel format) at (x, y);
    // false when the bitmap cannot take them.
    virtual bool write_rect(int x, int y, int width, int height, const uint8_t* texels)
    {
        (void)x, (void)y, (void)width, (void)height, (void)texels;
        return false;
    }
    virtual void set_texture(eng::video::ITexture*) {}
    // A named bitmap is drawn from the game's icon atlas.
    virtual void set_texture_name(const char* name)
    {
        if (name)
            m_texture_name = name;
    }
    virtual int get_width() const { return m_width; }
    virtual int get_height() const { return m_height; }
    virtual void set_min_filter(filter_mode) {}
    virtual void set_mag_filter(filter_mode) {}
    virtual bool is_layout() const { return false; }
    virtual int get_internal_width() const { return get_width(); }
    virtual int get_internal_height() const { return get_height(); }

    const ut_string& get_texture_name() const { return m_texture_name; }
    // The engine texture once laid out; null for bitmaps without one.
    virtual eng::video::ITexture* get_texture() const { return nullptr; }
    // Texture coordinates are multiplied by it: 0.5 for a half-size copy of the image.
    virtual float get_resolution_scale() const { return 1.0f; }

protected:
    int m_width, m_height;
    ut_string m_texture_name;
};

// Glyph quads of a text field recorded once and replayed while the glyph caches stay unchanged.
struct render_cache {
    struct entry {
        smart_ptr<bitmap_info> m_bitmap;
        uint32_t m_colour = 0;
        int m_first_vertex = 0, m_vertex_count = 0;
        int m_first_index = 0, m_index_count = 0;
    };
    struct position {
        float x, y, z;
    };
    struct uv {
        float u, v;
    };

    uint64_t m_stamp_a = 0, m_stamp_b = 0;
    array<entry> m_entries;
    array<position> m_positions;
    array<uv> m_uvs;
    array<uint16_t> m_indices;

    void clear();
    // True while neither glyph texture cache of the character's context changed since the last test.
    bool is_valid(character* ch);
    // colour is packed RGBA with red in the lowest byte; strides are in bytes.
    void record(bitmap_info* bi, const position* positions, int position_stride, const uv* uvs, int uv_stride,
                uint32_t colour, int vertex_count, const uint16_t* indices, int index_count);
};

// Everything a movie draws goes through this interface; coordinates are twips of the movie frame.
class render_handler {
public:
    enum bitmap_wrap_mode { WRAP_REPEAT = 0, WRAP_CLAMP = 1 };
    enum buffer_mode { BUFFER_REUSE = 0, BUFFER_APPEND = 1 };
    enum cursor_type { SYSTEM_CURSOR = 0, ACTIVE_CURSOR = 1 };
    enum orientation_mode { ORIENTATION_NORMAL = 0 };

    virtual ~render_handler() {}

    virtual bitmap_info* create_bitmap_info_empty() { return new bitmap_info(); }
    virtual bitmap_info* create_bitmap_info_alpha(int, int, const unsigned char*) { return new bitmap_info(); }
    virtual bitmap_info* create_bitmap_info_rgb(image_rgb*) { return new bitmap_info(); }
    virtual bitmap_info* create_bitmap_info_rgba(image_rgba*) { return new bitmap_info(); }
    virtual bitmap_info* create_bitmap_info_texture(eng::video::ITexture*) { return new bitmap_info(); }
    // Takes ownership of data.
    virtual bitmap_info* create_bitmap_info_native(int, int, membuf* data);
    virtual bitmap_info* create_bitmap_info_target(int, int) { return new bitmap_info(); }
    virtual video_handler* create_video_handler() { return nullptr; }

    virtual void begin_display(rgba background, int viewport_x, int viewport_y, int viewport_width,
                               int viewport_height, float x0, float x1, float y0, float y1) = 0;
    virtual void end_display() = 0;
    virtual void set_blend_mode(blend_mode::id mode) = 0;
    virtual void set_target(bitmap_info*) {}
    virtual void clear_frame_buffer() {}
    virtual void read_frame_buffer(int, int, int, int, unsigned char*) {}
    virtual void set_wire_frame(bool) {}
    virtual void set_buffer_capacity(buffer_mode, int) {}
    virtual void set_context(player_context*) {}
    virtual void set_render_cache(render_cache*) {}
    virtual void set_matrix(const matrix&) {}
    virtual void set_cxform(const cxform&) {}
    // coords: n pairs of floats.
    virtual void draw_mesh_strip(const void*, int) {}
    // Without indices, a plain triangle list.
    virtual void draw_triangle_list(const void*, int, const unsigned short*, int) {}
    virtual void draw_line_strip(const void*, int) {}
    virtual void draw(render_cache*) {}
    virtual void fill_style_disable(int) {}
    virtual void fill_style_color(int, const rgba&) {}
    virtual void fill_style_bitmap(int, bitmap_info*, const matrix&, bitmap_wrap_mode) {}
    // The bitmap just set on the side has no translucent texel where the fill samples it.
    virtual void fill_style_opaque(int) {}
    // The stops of the linear gradient whose image fill_style_bitmap just gave this side (count of
    // them, ratios ascending); a handler may colour vertices from them instead of sampling the image.
    virtual void fill_style_gradient(int, const gradient_record*, int) {}
    virtual void line_style_disable() {}
    virtual void line_style_color(rgba) {}
    virtual void line_style_width(float) {}
    virtual void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba colour) = 0;
    virtual void set_antialiased(bool) {}
    // Bitmap quads land on whole pixels while set.
    virtual void set_snap_to_pixel(bool) {}
    virtual void begin_scissor_mask(int x0, int y0, int x1, int y1) = 0;
    virtual void end_scissor_mask() = 0;
    virtual void begin_submit_mask() = 0;
    virtual void end_submit_mask() = 0;
    virtual void disable_mask() = 0;
    virtual void flush() {}
    virtual void set_cursor(cursor_type) {}
    virtual bool is_visible(const rect&) { return true; }
    virtual void open() {}
    virtual void reset() {}
    virtual void set_orientation(orientation_mode) {}
    virtual int get_orientation() const { return 0; }
    virtual void begin_display_callback() {}
    virtual void end_display_callback() {}
};

// The process-wide render handler; may be null.
extern render_handler* s_render_handler;
void set_render_handler(render_handler* handler);
render_handler* get_render_handler();

// Forwarders to the installed handler; without one, bitmaps that answer every operation with the
// defaults. The caller keeps (and frees) the images; a native bitmap takes its bytes.
namespace render {
class bogus_bi : public bitmap_info {};

bitmap_info* create_bitmap_info_empty();
bitmap_info* create_bitmap_info_alpha(int w, int h, const unsigned char* data);
bitmap_info* create_bitmap_info_rgb(image_rgb* im);
bitmap_info* create_bitmap_info_rgba(image_rgba* im);
bitmap_info* create_bitmap_info_native(int width, int height, membuf* data);
bitmap_info* create_bitmap_info_target(int width, int height);
} // namespace render

} // namespace fplayer
