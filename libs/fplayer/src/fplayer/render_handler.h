#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/geometry.h"

namespace fplayer {

class player_context;

// A bitmap the render handler can draw; without a render handler a dummy of the given size.
class bitmap_info : public ref_counted {
public:
    bitmap_info(int width = 0, int height = 0) : m_width(width), m_height(height) {}
    virtual int get_width() const { return m_width; }
    virtual int get_height() const { return m_height; }
    virtual void set_texture_name(const char* name) { m_texture_name = name ? name : ""; }
    const ut_string& get_texture_name() const { return m_texture_name; }

private:
    int m_width, m_height;
    ut_string m_texture_name;
};

// Everything a movie draws goes through this interface; none is installed by default.
class render_handler {
public:
    virtual ~render_handler() {}
    virtual int get_orientation() const { return 0; }
    virtual void set_context(player_context*) {}
    virtual void begin_display(rgba background, int viewport_x, int viewport_y, int viewport_width,
                               int viewport_height, float x0, float x1, float y0, float y1) = 0;
    virtual void end_display() = 0;
    virtual void set_blend_mode(blend_mode::id mode) = 0;
    virtual void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba colour) = 0;
    virtual void begin_submit_mask() = 0;
    virtual void end_submit_mask() = 0;
    virtual void disable_mask() = 0;
    virtual void begin_scissor_mask(int x0, int y0, int x1, int y1) = 0;
    virtual void end_scissor_mask() = 0;
    virtual void begin_display_callback() {}
    virtual void end_display_callback() {}
};

// The process-wide render handler; may be null.
extern render_handler* s_render_handler;
void set_render_handler(render_handler* handler);
render_handler* get_render_handler();

struct image_rgb;
struct image_rgba;
class membuf;

// Without a render handler installed these make dummies of the right size; the caller keeps
// (and frees) the images, a native bitmap takes its bytes.
namespace render {
bitmap_info* create_bitmap_info_empty();
bitmap_info* create_bitmap_info_rgb(image_rgb* im);
bitmap_info* create_bitmap_info_rgba(image_rgba* im);
bitmap_info* create_bitmap_info_native(int width, int height, membuf* data);
} // namespace render

} // namespace fplayer
