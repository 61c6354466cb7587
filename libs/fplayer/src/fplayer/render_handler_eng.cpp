/*
 * Draws movie frames through the engine's video driver, merging draws on the way. begin_display
 * saves driver state and installs the movie's transforms; end_display flushes and puts the state
 * back. Meshes and bitmaps are built in scratch vertices, transformed on the CPU and offered to
 * m_groups; submit_groups hands the groups to m_renderer, and flush_all empties both. Changes of
 * blend mode, target, mask or scissor therefore flush first, so that queued draws keep the state
 * they were made under. Masks work by depth: each level stamps its shape at a new depth, and
 * content is drawn only where the depth is equal.
 */
#include "fplayer/src/fplayer/render_handler_eng.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/base/utility.h"
#include "fplayer/src/fplayer/default_effect.h"
#include "fplayer/src/fplayer/gradient_colours.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace eng;
using namespace eng::video;

namespace fplayer {

namespace {

// Opaque alpha texels: the texture of colour fills, lines and mask stamps.
const unsigned char s_no_bitmap_data[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Also bounds the pieces a mask is redrawn in, see render_mask_intersection.
const int ScratchVertices = 256;
// Added at each begin_submit_mask and not taken back by disable_mask, so the third mask of a frame
// lies at 0.003 however the masks nest.
const float MaskDepthStep = 0.001f;

const struct {
    int id;
    const char* technique;
} BlendMaterials[] = {{0, "default"},  {1, "default"},  {3, "multiply"}, {4, "screen"},
                      {13, "overlay"}, {15, "default"}, {16, "default"}};

void transform_vertex(const matrix& m, Vertex& v)
{
    // Both inputs are copied first, since v.x is overwritten before v.y is worked out. z is left
    // alone: it carries the mask depth.
    const float x = v.x, y = v.y;
    v.x = m.m_[0][0] * x + m.m_[0][1] * y + m.m_[0][2];
    v.y = m.m_[1][0] * x + m.m_[1][1] * y + m.m_[1][2];
}

void set_colour(Vertex& v, const rgba& c)
{
    v.colour[0] = c.m_r;
    v.colour[1] = c.m_g;
    v.colour[2] = c.m_b;
    v.colour[3] = c.m_a;
}

// Whole pixels: x -> ((x + 10) / 20) * 20 in integer arithmetic.
float snap_twips(float v)
{
    // The fraction goes first, then halves round up: 29.9 becomes 29 and gives 20, while 30 gives
    // 40.
    const int t = (int)v;
    return (float)(((t + 10) / 20) * 20);
}

int map_coordinate(int v, int size, int extra)
{
    // Scales a coordinate down to the part of the target that its margin leaves: with size 960 and
    // margin 64, 100 becomes 96000.5 / 1024, cut to 93. Without a margin it is unchanged.
    return extra > 0 ? (int)(((float)v * size + 0.5f) / (float)(size + extra)) : v;
}

} // namespace

render_handler* create_render_handler_eng(void* driver)
{
    return new render_handler_eng(static_cast<IVideoDriver*>(driver));
}

// m_gl is null when the driver is of another kind; the render state is then neither saved nor
// restored.
render_handler_eng::render_handler_eng(IVideoDriver* driver)
    : m_driver(driver), m_gl(dynamic_cast<CCommonGLDriverBase*>(driver)), m_renderer(driver)
{
    // The streams have to exist before ensure_scratch, which takes its vertex memory from them.
    m_vertex_streams = make_vertex_streams(driver);
    m_white_bitmap = new bitmap_info_ogl(driver, 4, 4, s_no_bitmap_data);
    ensure_scratch(ScratchVertices);
    boost::intrusive_ptr<CMaterialRenderer> effect = construct_default_effect(driver);
    if (effect)
        for (const auto& b : BlendMaterials)
            m_renderer.createBlendModeMaterial(effect, b.id, b.technique);
}

render_handler_eng::~render_handler_eng()
{
    m_vertex_streams.reset();
    m_white_bitmap = nullptr;
}

// ---- bitmaps ----

bitmap_info* render_handler_eng::create_bitmap_info_empty()
{
    return new bitmap_info_ogl(m_driver);
}

bitmap_info* render_handler_eng::create_bitmap_info_alpha(int w, int h, const unsigned char* data)
{
    return new bitmap_info_ogl(m_driver, w, h, data);
}

bitmap_info* render_handler_eng::create_bitmap_info_rgb(image_rgb* im)
{
    return new bitmap_info_ogl(m_driver, im);
}

bitmap_info* render_handler_eng::create_bitmap_info_rgba(image_rgba* im)
{
    return new bitmap_info_ogl(m_driver, im);
}

bitmap_info* render_handler_eng::create_bitmap_info_texture(ITexture* texture)
{
    return new bitmap_info_ogl(m_driver, texture);
}

bitmap_info* render_handler_eng::create_bitmap_info_native(int w, int h, membuf* data)
{
    return new bitmap_info_ogl(m_driver, w, h, data);
}

bitmap_info* render_handler_eng::create_bitmap_info_target(int w, int h)
{
    return bitmap_info_ogl::create_target(m_driver, w, h);
}

// ---- frame ----

void render_handler_eng::map_to_target(int& x0, int& y0, int& x1, int& y1) const
{
    // The corners are changed in place; with no current target they stay as they are.
    const IRenderTarget* target = m_driver->getCurrentRenderTarget();
    if (!target)
        return;
    const core::dimension2d<int>& size = target->getSize();
    const core::dimension2d<int>& extra = target->getMargin();
    x0 = map_coordinate(x0, size.Width, extra.Width);
    x1 = map_coordinate(x1, size.Width, extra.Width);
    y0 = map_coordinate(y0, size.Height, extra.Height);
    y1 = map_coordinate(y1, size.Height, extra.Height);
}

void render_handler_eng::install_transforms()
{
    for (int i = 0; i < ETS_COUNT; i++)
        m_driver->setTransform((E_TRANSFORMATION_STATE)i, m_display_transforms[i]);
}

// Must be paired with end_display, which restores what is saved here. The frame needs a width and
// height other than zero, as both are divided by below. The background colour is not used.
void render_handler_eng::begin_display(rgba, int x0, int y0, int w, int h, float fx0, float fx1, float fy0, float fy1)
{
    m_frame_width = std::fabs(fx1 - fx0);
    m_frame_height = std::fabs(fy1 - fy0);
    for (int i = 0; i < ETS_COUNT; i++)
        m_saved_transforms[i] = m_driver->getTransform((E_TRANSFORMATION_STATE)i);
    m_saved_batching = m_driver->getOption(IVideoDriver::EO_BATCHING);
    if (m_gl)
        m_gl->getRenderState(m_saved_state);

    int x1 = x0 + w, y1 = y0 + h;
    map_to_target(x0, y0, x1, y1);
    if (IRenderTarget* target = m_driver->getCurrentRenderTarget())
        target->setViewport(core::rect<int>(x0, y0, x1, y1));

    m_renderer.reset();
    m_groups.clear();
    // Movie units per pixel, the larger of the two axes: a frame of 11000 by 8000 in a viewport of
    // 550 by 400 gives 20. An empty viewport counts as one pixel, which avoids a division by zero.
    m_units_per_pixel = std::max(m_frame_width / std::max(w, 1), m_frame_height / std::max(h, 1));
    m_driver->setOption(IVideoDriver::EO_BATCHING, false);
    m_driver->clearBuffers(2);
    m_mask_level = 0;
    m_current_depth = 0;
    // The levels are emptied but kept, and their capacity with them.
    for (std::vector<point>& polygon : m_mask_polygons)
        polygon.clear();
    m_mask_submitted.clear();

    // y is flipped and the view's z lands in the depth range 0..1.
    core::CMatrix4<float> projection;
    projection[5] = -1;
    projection[10] = 0.5f;
    projection[14] = 0.5f;
    core::CMatrix4<float> view;
    // Maps fx0 to -1 and fx1 to 1: for a frame from 0 to 11000, x = 0 gives -1 and x = 11000 gives
    // 2 - 1 = 1. The same holds for y before the projection flips it.
    view[0] = 2 / (fx1 - fx0);
    view[5] = 2 / (fy1 - fy0);
    // A greater m_current_depth comes out as a smaller depth: 0 gives 0.5 and 0.001 gives 0.4995.
    // A later mask therefore passes a less-or-equal test over an earlier one.
    view[10] = -1;
    view[12] = -(fx0 + fx1) / (fx1 - fx0);
    view[13] = -(fy0 + fy1) / (fy1 - fy0);
    view[14] = -0.0f;
    m_display_transforms[ETS_PROJECTION] = projection;
    m_display_transforms[ETS_VIEW] = view;
    m_display_transforms[ETS_WORLD] = core::CMatrix4<float>();
    install_transforms();
}

void render_handler_eng::end_display()
{
    // Has to come before the transforms are restored, because queued vertices are still in movie
    // coordinates.
    flush_all();
    for (int i = 0; i < ETS_COUNT; i++)
        m_driver->setTransform((E_TRANSFORMATION_STATE)i, m_saved_transforms[i]);
    m_driver->setOption(IVideoDriver::EO_BATCHING, m_saved_batching);
    if (m_gl)
        m_gl->setRenderState(m_saved_state);
}

void render_handler_eng::end_display_callback()
{
    // Puts the movie's transforms back on the driver, whatever the callback left there.
    install_transforms();
}

void render_handler_eng::set_blend_mode(blend_mode::id mode)
{
    // While a mask shape is being submitted the mode stays BLEND_MASK, so modes asked for by the
    // shape's own parts are ignored until end_submit_mask.
    if (m_renderer.getBlendMode() == blend_mode::BLEND_MASK)
        return;
    // Under a mask the mask state is taken off (0, as in disable_mask), the mode is switched, and
    // the state is put on again (2, as in end_submit_mask).
    if (m_mask_level > 0) {
        flush_all();
        m_renderer.applyMaskState(0);
    }
    if (mode != m_renderer.getBlendMode())
        flush_all();
    // A mode outside the known range is drawn as normal.
    m_renderer.setBlendMode(mode >= 0 && mode < blend_mode::BLEND_COUNT ? mode : blend_mode::BLEND_NORMAL);
    if (m_mask_level > 0)
        m_renderer.applyMaskState(2);
}

void render_handler_eng::set_target(bitmap_info* bi)
{
    // What was queued belongs to the target it was drawn for.
    flush_all();
    // Null ends the redirection by popping the target pushed last.
    if (!bi) {
        m_driver->popRenderTarget();
        return;
    }
    bitmap_info_ogl* target = dynamic_cast<bitmap_info_ogl*>(bi);
    if (target && target->get_render_target())
        m_driver->pushRenderTarget(target->get_render_target());
    else
        log_error("set_target: the bitmap is no render target\n");
}

void render_handler_eng::set_buffer_capacity(buffer_mode mode, int n)
{
    m_renderer.setBufferMode(mode);
    m_renderer.ensureBufferCapacity(n);
}

void render_handler_eng::set_context(player_context* context)
{
    // A context may be set or cleared but not exchanged for another one directly.
    fplayer_assert(m_context == NULL || context == NULL);
    m_context = context;
    m_renderer.setContext(context);
}

void render_handler_eng::set_render_cache(render_cache* cache)
{
    // While a cache is set, draw_bitmap records into it; setting one drops its earlier content,
    // and null ends the recording.
    m_render_cache = cache;
    if (cache)
        cache->clear();
}

bool render_handler_eng::is_visible(const rect& r)
{
    // r is in frame coordinates, with the frame starting at 0, 0. A rectangle that only touches
    // the edge still counts as visible.
    return !(m_frame_width < r.m_x_min || r.m_x_max < 0 || r.m_y_max < 0 || m_frame_height < r.m_y_min);
}

void render_handler_eng::reset()
{
    submit_groups();
    m_driver->setMaterial(boost::intrusive_ptr<CMaterial>(), 255, nullptr);
    m_renderer.clearTextures();
}

// ---- styles ----

render_handler_eng::fill_style& render_handler_eng::side(int fill_side)
{
    // Two sides can be styled, but draw_mesh reads side 0 alone.
    fplayer_assert(fill_side >= 0 && fill_side < 2);
    return m_fill_styles[fill_side];
}

void render_handler_eng::fill_style_disable(int s)
{
    side(s).m_mode = fill_style::INVALID;
    // colour_gradient goes by the stops alone, so stops left behind would turn the next fill into
    // the old gradient. The colour and bitmap setters clear them for the same reason.
    side(s).m_stops.clear();
}

void render_handler_eng::fill_style_color(int s, const rgba& c)
{
    fill_style& f = side(s);
    f.m_mode = fill_style::COLOR;
    f.m_bitmap = m_white_bitmap.get_ptr();
    f.m_matrix = matrix::identity;
    f.m_cxform = m_cxform;
    f.m_cxform.clamp();
    // The colour transform is applied here, so set_cxform must come before the style it is meant
    // for.
    f.m_color = m_cxform.transform(c);
    // The white texture is opaque throughout, so the alpha of the colour alone decides whether the
    // fill covers.
    f.m_opaque_texels = true;
    f.m_stops.clear();
}

void render_handler_eng::fill_style_bitmap(int s, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wrap)
{
    fill_style& f = side(s);
    f.m_mode = wrap ? fill_style::BITMAP_CLAMP : fill_style::BITMAP_WRAP;
    f.m_bitmap = bi;
    // Reset for each new bitmap, which is why fill_style_opaque has to follow this call and not
    // precede it.
    f.m_opaque_texels = false;
    f.m_matrix = m;
    f.m_cxform = m_cxform;
    f.m_cxform.clamp();
    // The vertex colour carries only the first column of the colour transform: a factor of 0.5
    // becomes 127. The clamp before it keeps the products within a byte.
    f.m_color = rgba((uint8_t)(f.m_cxform.m_[0][0] * 255), (uint8_t)(f.m_cxform.m_[1][0] * 255),
                     (uint8_t)(f.m_cxform.m_[2][0] * 255), (uint8_t)(f.m_cxform.m_[3][0] * 255));
    f.m_stops.clear();
}

void render_handler_eng::fill_style_gradient(int s, const gradient_record* stops, int count)
{
    fill_style& f = side(s);
    // Accepted only after fill_style_bitmap has set a clamped image on this side; for a repeating
    // one the stops are ignored and the image is sampled.
    if (f.m_mode == fill_style::BITMAP_CLAMP && stops && count > 0)
        f.m_stops.assign(stops, stops + count);
}

void render_handler_eng::line_style_color(rgba c)
{
    m_line_style.m_mode = fill_style::COLOR;
    m_line_style.m_color = m_cxform.transform(c);
}

ITexture* render_handler_eng::fill_texture(const fill_style& style, rect& uv, int& w, int& h)
{
    bitmap_info* bi = style.m_bitmap;
    if (!bi)
        return nullptr;
    icon_loader_callback icons = get_icon_loader_callback();
    // A named bitmap goes to the icon loader, which reports where in its texture the icon lies and
    // how large it is. Without a loader the bitmap's own texture is used.
    if (bi->get_texture_name().length() > 0 && icons)
        return icons(bi->get_texture_name().c_str(), uv, w, h);
    // get_texture may be null until the bitmap is laid out, so this comes first.
    bi->layout();
    uv = rect(0, 1, 0, 1);
    w = bi->get_width();
    h = bi->get_height();
    return bi->get_texture();
}

// Works out each vertex's place along the gradient from the first row of the fill matrix and turns
// it into a vertex colour. On false the vertices are untouched and the caller samples the image
// instead; on true it has to bind the white texture.
bool render_handler_eng::colour_gradient(const fill_style& style, Vertex* v, int n)
{
    if (style.m_stops.empty())
        return false;
    m_gradient_u.resize((size_t)n);
    m_gradient_colours.resize((size_t)n);
    const matrix& m = style.m_matrix;
    for (int i = 0; i < n; i++)
        m_gradient_u[i] = m.m_[0][0] * v[i].x + m.m_[0][1] * v[i].y + m.m_[0][2];
    if (!colour_linear_gradient(style.m_stops.data(), (int)style.m_stops.size(), m_gradient_u.data(), n,
                                style.m_color, m_gradient_colours.data()))
        return false;
    for (int i = 0; i < n; i++) {
        v[i].u = v[i].v = 0;
        set_colour(v[i], m_gradient_colours[i]);
    }
    return true;
}

// Writes texture coordinates and colours into the vertices and returns the texture to bind. The
// positions must still be untransformed, because the fill matrix maps from the shape's own space.
ITexture* render_handler_eng::apply_fill(const fill_style& style, Vertex* v, int n)
{
    fplayer_assert(style.m_mode != fill_style::INVALID);
    // Vertex colours draw the same gradient as its image without a texture to sample (or blending,
    // where it is opaque).
    if (colour_gradient(style, v, n))
        return white_texture();
    ITexture* bound = m_renderer.getTexture();
    if (style.m_mode == fill_style::COLOR) {
        bound = white_texture();
        for (int i = 0; i < n; i++)
            v[i].u = v[i].v = 0;
    } else {
        rect uv;
        int w = 0, h = 0;
        ITexture* texture = fill_texture(style, uv, w, h);
        const E_TEXTURE_WRAP_MODE wrap = style.m_mode == fill_style::BITMAP_WRAP ? ETWM_REPEAT : ETWM_CLAMP_TO_EDGE;
        if (texture && w > 0 && h > 0) {
            texture->setWrapU(wrap);
            texture->setWrapV(wrap);
            bound = texture;
            const float s = style.m_bitmap->get_resolution_scale();
            // The matrix yields texels, and these factors turn them into coordinates within uv:
            // for a 64 wide icon at u 0.25 to 0.5 and scale 1, su is 0.25 / 64, so texel 32 lands
            // at 0.25 + 0.125 = 0.375.
            const float su = (uv.m_x_max - uv.m_x_min) * s / w, sv = (uv.m_y_max - uv.m_y_min) * s / h;
            const matrix& m = style.m_matrix;
            for (int i = 0; i < n; i++) {
                const float x = v[i].x, y = v[i].y;
                v[i].u = uv.m_x_min + su * (m.m_[0][0] * x + m.m_[0][1] * y + m.m_[0][2]);
                v[i].v = uv.m_y_min + sv * (m.m_[1][0] * x + m.m_[1][1] * y + m.m_[1][2]);
            }
        }
    }
    for (int i = 0; i < n; i++)
        set_colour(v[i], style.m_color);
    return bound;
}

// ---- drawing ----

ITexture* render_handler_eng::white_texture()
{
    m_white_bitmap->layout();
    ITexture* texture = m_white_bitmap->get_texture();
    m_renderer.setSolidTexture(texture);
    return texture;
}

// Grows the scratch and never shrinks it. Growing replaces m_vertices, so fill the vertices after
// this call and keep no pointer into them across it.
void render_handler_eng::ensure_scratch(int n)
{
    if (m_vertex_capacity >= n)
        return;
    m_vertex_capacity = n;
    m_vertices = reset_vertex_memory(*m_vertex_streams, n);
}

void render_handler_eng::draw_mesh(const void* coords, int n, const unsigned short* indices, int index_count,
                                   E_PRIMITIVE_TYPE type)
{
    // A mesh takes this path: fill, transform, mask, then a group. Only when the groups refuse it
    // is it queued directly, after everything drawn before it.
    const fill_style& fill = m_fill_styles[0];
    if (fill.m_color.m_a == 0 || n <= 0 || !coords)
        return;
    // A bitmap fill that has no texture draws nothing rather than the batch's last texture.
    if (fill.m_mode >= fill_style::BITMAP_WRAP) {
        rect uv;
        int w = 0, h = 0;
        if (!fill_texture(fill, uv, w, h))
            return;
    }
    ensure_scratch(n + 2);
    const float* xy = static_cast<const float*>(coords);
    for (int i = 0; i < n; i++) {
        m_vertices[i].x = xy[2 * i];
        m_vertices[i].y = xy[2 * i + 1];
        m_vertices[i].z = m_current_depth;
    }
    // Has to precede the transform below, see apply_fill.
    ITexture* texture = apply_fill(fill, m_vertices, n);
    for (int i = 0; i < n; i++)
        transform_vertex(m_matrix, m_vertices[i]);
    // True means that the triangles belong to a nested mask and are held back until
    // end_submit_mask, so nothing is drawn now.
    if (process_mask_intersection(m_vertices, n, indices, index_count, type))
        return;
    // One pixel in movie units, to allow for what a draw touches beside its exact edges.
    const float margin = m_units_per_pixel;
    const bool opaque = covers(fill);
    const bool grouped = indices && index_count
                             ? m_groups.add_triangles(texture, m_vertices, n, indices, index_count, margin, opaque)
                         : type == EPT_TRIANGLE_STRIP ? m_groups.add_strip(texture, m_vertices, n, margin, opaque)
                                                      : m_groups.add_list(texture, m_vertices, n, margin, opaque);
    if (grouped)
        return;
    // The groups did not take the draw, so all earlier ones go out first to keep the drawing
    // order.
    const Vertex* kept = flush_keeping(n);
    m_renderer.bindTexture(texture);
    // Drawn unblended only where the renderer knows the colours opaque itself (the white texture's
    // draws, coloured at their vertices): a style's word that texels are lets an earlier draw go, but
    // is not trusted with the pixels.
    const bool unblended = opaque && texture == m_white_bitmap->get_texture();
    if (indices && index_count)
        m_renderer.queueIndexedTriangles(kept, n, indices, index_count, unblended);
    else
        m_renderer.queueBuffer(kept, n, type, unblended);
}

// Flushes everything queued while preserving the first n scratch vertices, and returns where they
// now are. The result is good until the scratch or m_ungrouped is written again.
const Vertex* render_handler_eng::flush_keeping(int n)
{
    // Grouped lines are drawn from the scratch vertices.
    if (m_groups.size() == 0) {
        m_renderer.flush();
        return m_vertices;
    }
    // submit_groups may reach draw_lines, which overwrites m_vertices and can even replace it.
    m_ungrouped.assign(m_vertices, m_vertices + n);
    flush_all();
    return m_ungrouped.data();
}

// True lets the groups drop earlier draws that lie underneath, so a true given wrongly would lose
// visible pixels. Texels, colour and current state must all leave nothing of the background.
bool render_handler_eng::covers(const fill_style& fill)
{
    return fill.m_opaque_texels && fill.m_color.m_a == 255 && sets_its_pixels();
}

bool render_handler_eng::sets_its_pixels()
{
    // Normal blending of alpha 1 keeps nothing of the destination; masks and other modes do.
    const int mode = m_renderer.getBlendMode();
    return m_mask_level == 0 && !m_renderer.isWireFrame() &&
           (mode == blend_mode::BLEND_NORMAL || mode == blend_mode::BLEND_NORMAL_1);
}

void render_handler_eng::draw_mesh_strip(const void* coords, int n)
{
    draw_mesh(coords, n, nullptr, 0, EPT_TRIANGLE_STRIP);
}

void render_handler_eng::draw_triangle_list(const void* coords, int n, const unsigned short* indices,
                                            int index_count)
{
    draw_mesh(coords, n, indices, index_count, EPT_TRIANGLES);
}

void render_handler_eng::draw_line_strip(const void* coords, int n)
{
    if (n < 2 || !coords)
        return;
    const float row0 = std::hypot(m_matrix.m_[0][0], m_matrix.m_[0][1]);
    const float row1 = std::hypot(m_matrix.m_[1][0], m_matrix.m_[1][1]);
    // The scale is the mean length of the matrix's two rows, and 20 twips make a pixel: a line of
    // 40 twips at scale 2 is 40 * 4 / 2 / 20 = 4 pixels wide. Thinner lines are widened to one
    // pixel.
    const float width = std::max(1.0f, m_line_width * (row0 + row1) / 2 / 20);
    ensure_scratch(n);
    const float* xy = static_cast<const float*>(coords);
    for (int i = 0; i < n; i++) {
        Vertex& v = m_vertices[i];
        v.x = xy[2 * i];
        v.y = xy[2 * i + 1];
        v.z = m_current_depth;
        v.u = v.v = 0;
        transform_vertex(m_matrix, v);
        set_colour(v, m_line_style.m_color);
    }
    // A line covers up to half its width beside its points, and the pixel it ends in.
    const bool opaque = m_line_style.m_color.m_a == 255 && sets_its_pixels();
    // The margin is in movie units: 4 pixels wide at 20 units per pixel gives (2 + 1) * 20 = 60.
    if (m_groups.add_line_strip(width, (width / 2 + 1) * m_units_per_pixel, m_vertices, n, opaque))
        return;
    flush_all();
    draw_lines(m_vertices, n, width, EPT_LINE_STRIP);
}

// Draws straight on the driver, past m_renderer's queue, so anything queued has to be flushed
// beforehand or it would appear on top of the lines.
void render_handler_eng::draw_lines(const Vertex* v, int n, float width, E_PRIMITIVE_TYPE type)
{
    MaterialData& material = m_renderer.currentMaterial();
    setLineWidth(material, width);
    ITexture* white = white_texture();
    ensure_scratch(n);
    // v may be the scratch itself, and memcpy must not be given overlapping ranges.
    if (v != m_vertices)
        std::memcpy(m_vertices, v, (size_t)n * sizeof(Vertex));
    m_vertex_streams->setVertexCount((u32)n);
    CPrimitiveStream lines;
    // There are no indices, so the vertices themselves are counted.
    lines.ElementCount = (u32)n;
    lines.VertexEnd = (u32)n;
    lines.IndexType = EIT_NONE;
    lines.PrimitiveType = (u16)type;
    m_renderer.setOnDriver(material, white);
    m_driver->draw(m_vertex_streams, lines, nullptr);
}

void render_handler_eng::flush_all()
{
    // The order matters: groups are only queued in m_renderer by the first call, and the second
    // draws them.
    submit_groups();
    m_renderer.flush();
}

void render_handler_eng::submit_groups()
{
    for (int i = 0; i < m_groups.size(); i++) {
        const draw_groups::group& g = m_groups[i];
        // Every draw of it hidden by a later opaque one: no draw call, no texture switch.
        if (g.hidden())
            continue;
        if (g.line_width > 0) {
            // The lines bypass the queue, so the triangles of earlier groups have to reach the
            // driver first.
            m_renderer.flush();
            const std::vector<Vertex>& lines = g.visible_lines(m_line_scratch);
            draw_lines(lines.data(), (int)lines.size(), g.line_width, EPT_LINES);
            continue;
        }
        ITexture* texture = g.texture.get();
        // Wrap modes live on the texture: draws that differ in them cannot share a batch.
        if (texture && (texture->getWrapU() != g.wrap_u || texture->getWrapV() != g.wrap_v)) {
            // Batched draws not yet sent would otherwise be sampled with the new wrap modes.
            m_renderer.flush();
            texture->setWrapU((E_TEXTURE_WRAP_MODE)g.wrap_u);
            texture->setWrapV((E_TEXTURE_WRAP_MODE)g.wrap_v);
        }
        m_renderer.bindTexture(texture);
        // Of the groups only colour fills (the white texture's) are drawn unblended, as above.
        const bool unblended = g.opaque && texture && texture == m_white_bitmap->get_texture();
        m_renderer.queueIndexedTriangles(g.vertices.data(), (int)g.vertices.size(), g.indices.data(),
                                         (int)g.indices.size(), unblended);
    }
    m_groups.clear();
}

// The quad is placed by m and tinted by colour as given; m_matrix and m_cxform are not applied
// here.
void render_handler_eng::draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba colour)
{
    fplayer_assert(bi);
    if (colour.m_a == 0)
        return;
    bi->layout();
    ITexture* texture = bi->get_texture();
    // A bitmap without texture (refused or undecodable) draws nothing.
    if (!texture)
        return;
    ensure_scratch(4);
    Vertex* v = m_vertices;
    point p[4];
    m.transform(&p[0], point(coords.m_x_min, coords.m_y_min));
    m.transform(&p[1], point(coords.m_x_max, coords.m_y_min));
    m.transform(&p[2], point(coords.m_x_min, coords.m_y_max));
    // The transform is affine, so the fourth corner follows from the other three: corners 0,0 and
    // 10,0 and 0,5 give 10,5.
    p[3] = point(p[1].m_x + p[2].m_x - p[0].m_x, p[1].m_y + p[2].m_y - p[0].m_y);
    texture->setWrapU(ETWM_CLAMP);
    texture->setWrapV(ETWM_CLAMP);
    const float us[4] = {uv.m_x_min, uv.m_x_max, uv.m_x_min, uv.m_x_max};
    const float vs[4] = {uv.m_y_min, uv.m_y_min, uv.m_y_max, uv.m_y_max};
    for (int i = 0; i < 4; i++) {
        // Snapped after the transform, since it is the final position that has to fall on a whole
        // pixel.
        v[i].x = m_snap_to_pixel ? snap_twips(p[i].m_x) : p[i].m_x;
        v[i].y = m_snap_to_pixel ? snap_twips(p[i].m_y) : p[i].m_y;
        v[i].z = m_current_depth;
        v[i].u = us[i];
        v[i].v = vs[i];
        set_colour(v[i], colour);
    }
    // Corners 0 and 1 share the minimum y, 2 and 3 the maximum; the two triangles meet along the
    // diagonal from 1 to 2.
    static const unsigned short quad[6] = {0, 1, 2, 1, 2, 3};
    if (!process_mask_intersection(v, 4, quad, 6, EPT_TRIANGLES))
        m_groups.add_triangles(texture, v, 4, quad, 6, m_units_per_pixel);
    // Recorded after transform and snapping, so a replay needs no matrix, and recorded also when
    // the quad only went into a mask.
    if (m_render_cache) {
        // Red 0x11, green 0x22, blue 0x33 and alpha 0x44 pack to 0x44332211, which lies in memory
        // as r, g, b, a on a little-endian machine; draw(render_cache*) copies the four bytes back
        // as they are.
        const uint32_t packed = (uint32_t)colour.m_r | (uint32_t)colour.m_g << 8 | (uint32_t)colour.m_b << 16 |
                                (uint32_t)colour.m_a << 24;
        m_render_cache->record(bi, reinterpret_cast<const render_cache::position*>(&v[0].x), sizeof(Vertex),
                               reinterpret_cast<const render_cache::uv*>(&v[0].u), sizeof(Vertex), packed, 4, quad,
                               6);
    }
}

void render_handler_eng::draw(render_cache* cache)
{
    if (!cache)
        return;
    for (int e = 0; e < cache->m_entries.size(); e++) {
        const render_cache::entry& en = cache->m_entries[e];
        ITexture* texture = en.m_bitmap ? en.m_bitmap->get_texture() : nullptr;
        // Skips an entry whose bitmap has no texture now or whose ranges reach past the arrays.
        if (!texture || en.m_first_vertex + en.m_vertex_count > cache->m_positions.size() ||
            en.m_first_index + en.m_index_count > cache->m_indices.size())
            continue;
        ensure_scratch(en.m_vertex_count);
        for (int i = 0; i < en.m_vertex_count; i++) {
            const render_cache::position& p = cache->m_positions[en.m_first_vertex + i];
            const render_cache::uv& t = cache->m_uvs[en.m_first_vertex + i];
            Vertex& v = m_vertices[i];
            v.x = p.x;
            v.y = p.y;
            // Under a mask content passes only at the mask's present depth, which the recorded one
            // need not match.
            v.z = m_mask_level > 0 ? m_current_depth : p.z;
            v.u = t.u;
            v.v = t.v;
            std::memcpy(v.colour, &en.m_colour, 4);
        }
        const uint16_t* indices = &cache->m_indices[en.m_first_index];
        if (!process_mask_intersection(m_vertices, en.m_vertex_count, indices, en.m_index_count, EPT_TRIANGLES) &&
            !m_groups.add_triangles(texture, m_vertices, en.m_vertex_count, indices, en.m_index_count,
                                    m_units_per_pixel)) {
            const Vertex* kept = flush_keeping(en.m_vertex_count);
            m_renderer.bindTexture(texture);
            m_renderer.queueIndexedTriangles(kept, en.m_vertex_count, indices, en.m_index_count);
        }
    }
}

// ---- masks ----

void render_handler_eng::begin_submit_mask()
{
    // Earlier draws must go out under the old blend mode and mask state.
    flush_all();
    m_renderer.setBlendMode(blend_mode::BLEND_MASK);
    m_mask_level++;
    m_current_depth += MaskDepthStep;
    // The level rises by one at a time, so one new slot is enough. Slot m_mask_level - 1 holds the
    // triangles of the current level.
    if ((int)m_mask_polygons.size() < m_mask_level)
        m_mask_polygons.emplace_back();
    m_renderer.applyMaskState(1);
}

// Collects a mask shape's triangles in movie coordinates. False tells the caller to draw as usual,
// true that the triangles were kept and must not be drawn yet.
bool render_handler_eng::process_mask_intersection(Vertex* v, int n, const unsigned short* indices,
                                                   int index_count, E_PRIMITIVE_TYPE type)
{
    if (m_mask_level == 0 || m_renderer.getBlendMode() != blend_mode::BLEND_MASK || n <= 2)
        return false;
    std::vector<point>& tris = m_scratch_polygon;
    tris.clear();
    auto at = [v](int i) { return point(v[i].x, v[i].y); };
    // Four strip points give the triangles 0 1 2 and 1 2 3. Their winding alternates, which does
    // no harm: the intersector turns each one counter-clockwise itself.
    if (type == EPT_TRIANGLE_STRIP) {
        for (int k = 0; k + 2 < n; k++)
            for (int j = 0; j < 3; j++)
                tris.push_back(at(k + j));
    } else if (indices && index_count) {
        for (int k = 0; k + 2 < index_count; k += 3)
            for (int j = 0; j < 3; j++)
                if (indices[k + j] < n)
                    tris.push_back(at(indices[k + j]));
    } else {
        for (int k = 0; k < n; k++)
            tris.push_back(at(k));
    }
    // Whole triangles only.
    tris.resize(tris.size() / 3 * 3);
    // The outermost mask has nothing to be cut by, so it is drawn directly. Its triangles are kept
    // as well, for nested masks and for disable_mask to draw again.
    if (m_mask_level == 1) {
        std::vector<point>& level = m_mask_polygons[0];
        level.insert(level.end(), tris.begin(), tris.end());
        return false;
    }
    // A deeper level's triangles are met with the enclosing level's all at once when it closes.
    m_mask_submitted.insert(m_mask_submitted.end(), tris.begin(), tris.end());
    return true;
}

void render_handler_eng::render_mask_intersection()
{
    submit_groups();
    m_renderer.bindTexture(white_texture());
    ensure_scratch(ScratchVertices);
    const std::vector<point>& level = m_mask_polygons[m_mask_level - 1];
    // Pieces of whole triangles.
    const int piece = ScratchVertices / 3 * 3;
    for (size_t first = 0; first < level.size(); first += piece) {
        const int count = (int)std::min(level.size() - first, (size_t)piece);
        for (int i = 0; i < count; i++) {
            Vertex& v = m_vertices[i];
            v.x = level[first + i].m_x;
            v.y = level[first + i].m_y;
            // All pieces share one depth, the one that masked content is then compared with.
            v.z = m_current_depth;
            v.u = v.v = 0;
            std::memset(v.colour, 0xFF, 4);
        }
        m_renderer.queueBuffer(m_vertices, count, EPT_TRIANGLES);
    }
    // Callers change the mask or depth state right after this, so the stamp has to be on the
    // driver by then.
    flush_all();
}

void render_handler_eng::end_submit_mask()
{
    if (m_mask_level >= 2) {
        // A nested mask becomes its own shape cut by the enclosing level, stored as this level's
        // triangles so that a yet deeper mask is cut by both. An empty overlap stamps nothing.
        m_intersector.process(m_mask_submitted, m_mask_polygons[m_mask_level - 2], m_mask_polygons[m_mask_level - 1]);
        m_mask_submitted.clear();
        render_mask_intersection();
    }
    // The mask has to be drawn before the blend mode and the mask state turn to content.
    flush_all();
    m_renderer.setBlendMode(blend_mode::BLEND_NORMAL);
    m_renderer.applyMaskState(2);
}

void render_handler_eng::disable_mask()
{
    flush_all();
    fplayer_assert(m_mask_level > 0);
    // After the decrement m_mask_level is the slot of the mask being closed; it is emptied so that
    // the next mask at this level starts afresh.
    m_mask_level--;
    m_renderer.applyMaskState(0);
    m_mask_polygons[m_mask_level].clear();
    if (m_mask_level == 0)
        return;
    // The enclosing mask again, at the current depth, which content is now drawn at.
    MaterialData& m = m_renderer.currentMaterial();
    // With masks at 0.001 and 0.002, closing the inner one leaves the current depth at 0.002,
    // while the outer shape was stamped at 0.001. Its triangles are stamped again at 0.002, with
    // colour writes off so that only depth changes.
    setDepthTestEnable(m, true);
    setDepthFunc(m, ECF_LEQUAL);
    setDepthMask(m, true);
    setBlendEnable(m, false);
    setColorMask(m, false, false, false, false);
    render_mask_intersection();
    // The stamp is already flushed, so these settings reach content only: it passes where the
    // depth is equal and writes no depth of its own.
    setBlendEnable(m, true);
    setDepthFunc(m, ECF_EQUAL);
    setDepthMask(m, false);
    setColorMask(m, true, true, true, true);
}

// ---- scissors ----

void render_handler_eng::begin_scissor_mask(int x0, int y0, int x1, int y1)
{
    // Queued draws belong to the scissor that was in force when they were made.
    flush_all();
    ScissorStateItem saved;
    saved.m_rect = m_driver->getScissor();
    saved.m_enabled = m_driver->getScissorEnable() ? 1 : 0;
    m_scissor_stack.push_back(saved);
    m_driver->setScissorEnable(true);
    // Mapped before the intersection, because the rectangle read back from the driver is already
    // in target coordinates.
    map_to_target(x0, y0, x1, y1);
    if (saved.m_enabled) {
        const core::rect<int>& p = saved.m_rect;
        // A nested scissor can only narrow the enclosing one: 50 to 200 inside 0 to 100 becomes 50
        // to 100.
        x1 = std::min(x1, p.LowerRightCorner.X);
        y1 = std::min(y1, p.LowerRightCorner.Y);
        x0 = std::max(x0, p.UpperLeftCorner.X);
        y0 = std::max(y0, p.UpperLeftCorner.Y);
        // Disjoint rectangles come out reversed and are closed to an empty one: 150 to 200 inside
        // 0 to 100 gives 150 to 100, then 100 to 100.
        if (y1 < y0)
            y0 = y1;
        if (x1 < x0)
            x0 = x1;
    }
    m_driver->setScissor(core::rect<int>(x0, y0, x1, y1));
}

void render_handler_eng::end_scissor_mask()
{
    flush_all();
    fplayer_assert(!m_scissor_stack.empty());
    // A reference into the stack, so the entry is popped only after both of its values have been
    // used.
    const ScissorStateItem& top = m_scissor_stack.back();
    m_driver->setScissor(top.m_rect);
    m_driver->setScissorEnable(top.m_enabled != 0);
    m_scissor_stack.pop_back();
}

} // namespace fplayer
