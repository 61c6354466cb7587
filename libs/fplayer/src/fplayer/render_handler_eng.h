#pragma once
// The render handler over the engine's video driver: fills, meshes, lines and bitmap quads become
// batched triangles; shape masks use the depth buffer, rectangle clipping the scissor test.
#include "fplayer/src/fplayer/bitmap_info_ogl.h"
#include "fplayer/src/fplayer/buffered_renderer.h"
#include "fplayer/src/fplayer/draw_groups.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/region_intersector.h"

#include "eng/core/matrix4.h"
#include "eng/video/gl/CCommonGLDriverBase.h"

#include <vector>

namespace fplayer {

struct ScissorStateItem {
    eng::core::rect<int> m_rect;
    int m_enabled = 0;
};

class render_handler_eng : public render_handler {
public:
    // One fill or line side.
    struct fill_style {
        enum mode { INVALID = 0, COLOR = 1, BITMAP_WRAP = 2, BITMAP_CLAMP = 3 };
        int m_mode = INVALID;
        rgba m_color;
        bitmap_info* m_bitmap = nullptr;
        matrix m_matrix;
        cxform m_cxform;
        // Every texel it samples is opaque (colour fills always are).
        bool m_opaque_texels = false;
        // A linear gradient's stops, when its image is the bitmap.
        std::vector<gradient_record> m_stops;
    };

    explicit render_handler_eng(eng::video::IVideoDriver* driver);
    ~render_handler_eng() override;

    bitmap_info* create_bitmap_info_empty() override;
    bitmap_info* create_bitmap_info_alpha(int w, int h, const unsigned char* data) override;
    bitmap_info* create_bitmap_info_rgb(image_rgb* im) override;
    bitmap_info* create_bitmap_info_rgba(image_rgba* im) override;
    bitmap_info* create_bitmap_info_texture(eng::video::ITexture* texture) override;
    bitmap_info* create_bitmap_info_native(int w, int h, membuf* data) override;
    bitmap_info* create_bitmap_info_target(int w, int h) override;

    void begin_display(rgba background, int x0, int y0, int w, int h, float fx0, float fx1, float fy0,
                       float fy1) override;
    void end_display() override;
    void set_blend_mode(blend_mode::id mode) override;
    void set_target(bitmap_info* bi) override;
    void set_wire_frame(bool on) override { m_renderer.setWireFrame(on); }
    void set_buffer_capacity(buffer_mode mode, int n) override;
    void set_context(player_context* context) override;
    void set_render_cache(render_cache* cache) override;
    void set_matrix(const matrix& m) override { m_matrix = m; }
    void set_cxform(const cxform& cx) override { m_cxform = cx; }
    void draw_mesh_strip(const void* coords, int n) override;
    void draw_triangle_list(const void* coords, int n, const unsigned short* indices, int index_count) override;
    void draw_line_strip(const void* coords, int n) override;
    void draw(render_cache* cache) override;
    void fill_style_disable(int side) override;
    void fill_style_color(int side, const rgba& c) override;
    void fill_style_bitmap(int side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wrap) override;
    void fill_style_opaque(int s) override { side(s).m_opaque_texels = true; }
    void fill_style_gradient(int s, const gradient_record* stops, int count) override;
    void line_style_disable() override { m_line_style.m_mode = fill_style::INVALID; }
    void line_style_color(rgba c) override;
    void line_style_width(float width) override { m_line_width = width; }
    void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba colour) override;
    void begin_scissor_mask(int x0, int y0, int x1, int y1) override;
    void end_scissor_mask() override;
    void begin_submit_mask() override;
    void end_submit_mask() override;
    void disable_mask() override;
    void flush() override { flush_all(); }
    bool is_visible(const rect& r) override;
    void reset() override;
    void begin_display_callback() override { flush_all(); }
    void end_display_callback() override;

    // True when the vertices were taken for a mask and must not be drawn.
    bool process_mask_intersection(Vertex* v, int n, const unsigned short* indices, int index_count,
                                   eng::video::E_PRIMITIVE_TYPE type);
    void render_mask_intersection();

    BufferedRenderer& get_renderer() { return m_renderer; }
    // Hands the grouped draws to the renderer in their drawing order, leaving its last batch open.
    void submit_groups();
    bool m_snap_to_pixel = true;
    void set_snap_to_pixel(bool snap) override { m_snap_to_pixel = snap; }

private:
    void ensure_scratch(int n);
    // The opaque white texture of colour fills, lines and mask stamps, made on first use.
    eng::video::ITexture* white_texture();
    // Texture of a fill, laid out or from the icon atlas, with its sub-rectangle and pixel size.
    eng::video::ITexture* fill_texture(const fill_style& style, rect& uv, int& w, int& h);
    // Sets the fill's texture coordinates and colour; returns the texture it samples.
    eng::video::ITexture* apply_fill(const fill_style& style, Vertex* v, int n);
    // Colours the vertices of a linear gradient's draw from its stops where that gives the pixels
    // sampling its image would; false when only the image does.
    bool colour_gradient(const fill_style& style, Vertex* v, int n);
    void draw_lines(const Vertex* v, int n, float width, eng::video::E_PRIMITIVE_TYPE type);
    // A barrier: everything queued is drawn before what comes next.
    void flush_all();
    // flush_all for a draw of the first n scratch vertices; returns where those vertices now are.
    const Vertex* flush_keeping(int n);
    void draw_mesh(const void* coords, int n, const unsigned short* indices, int index_count,
                   eng::video::E_PRIMITIVE_TYPE type);
    // Maps x and y through the current target's extra size.
    void map_to_target(int& x0, int& y0, int& x1, int& y1) const;
    void install_transforms();
    fill_style& side(int s);
    // Whether a draw of this fill sets its pixels whatever lies below.
    bool covers(const fill_style& fill);
    // Whether an opaque draw now would: normal blending, no mask, no wire frame.
    bool sets_its_pixels();

    player_context* m_context = nullptr;
    render_cache* m_render_cache = nullptr;
    eng::video::IVideoDriver* m_driver;
    eng::video::CCommonGLDriverBase* m_gl;
    eng::video::detail::driver::SRenderState m_saved_state;
    eng::core::CMatrix4<float> m_saved_transforms[eng::video::ETS_COUNT];
    eng::core::CMatrix4<float> m_display_transforms[eng::video::ETS_COUNT];
    BufferedRenderer m_renderer;
    draw_groups m_groups;
    // Vertex units a pixel of the display covers.
    float m_units_per_pixel = 1;
    std::vector<ScissorStateItem> m_scissor_stack;
    bool m_saved_batching = false;
    float m_frame_width = 0, m_frame_height = 0;
    matrix m_matrix;
    cxform m_cxform;
    int m_mask_level = 0;
    float m_current_depth = 0;
    std::vector<std::vector<point>> m_mask_polygons;
    std::vector<point> m_scratch_polygon;
    // The triangles of a deeper mask level while it is submitted.
    std::vector<point> m_mask_submitted;
    region_intersector m_intersector;
    int m_vertex_capacity = 0;
    Vertex* m_vertices = nullptr;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_vertex_streams;
    smart_ptr<bitmap_info_ogl> m_white_bitmap;
    fill_style m_fill_styles[2];
    fill_style m_line_style;
    float m_line_width = 0;
    std::vector<Vertex> m_line_scratch;
    std::vector<Vertex> m_ungrouped;
    std::vector<float> m_gradient_u;
    std::vector<rgba> m_gradient_colours;
};

// Made once by the player layer; the argument is the engine's IVideoDriver*.
render_handler* create_render_handler_eng(void* driver);

} // namespace fplayer
