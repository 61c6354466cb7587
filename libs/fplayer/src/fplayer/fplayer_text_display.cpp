/*
 * Draws laid-out glyph records for a character through the render handler. One call sets up a pass
 * with the provider's scale, the glyph caches and the world colour transform; then the records are
 * walked in order with a pen that moves on by the advance of each glyph. Depending on what a glyph
 * carries, it becomes a textured quad, a picture, a font outline or an empty box. Glyph shapes are
 * in units of 1024 to the text height while pen and advances are in text units, and the record's
 * scale links the two.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/bitmap_font.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/fplayer_text.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/tag_loader.h"

namespace fplayer {

namespace {

// What every glyph of one display call shares.
struct text_pass {
    character* ch = nullptr;
    float ps = 1; // the device glyph provider's scale
    glyph_texture_cache* device_cache = nullptr;
    bitmap_glyph_texture_cache* bitmap_cache = nullptr;
    cxform world_cx;
    // Holds a single entry, recoloured for each record and used by glyphs drawn as outlines.
    array<fill_style> fills;
    array<line_style> lines;
    uint8_t glow = 0, blur_x = 0, blur_y = 0;
};

// The style a record draws with, and its glyph scale.
struct record_draw {
    rgba color;
    float scale = 1;
    bool zones = false; // a font with zone records draws in a twenty times finer EM
    bool underline = false;
    font* f = nullptr;
};

// The scale goes in last, so it affects the glyph's own coordinates but not the pen position.
matrix glyph_matrix(const matrix& base, float x, float y, float s)
{
    matrix t;
    t.m_[0][2] = x;
    t.m_[1][2] = y;
    matrix scale;
    scale.m_[0][0] = s;
    scale.m_[1][1] = s;
    matrix g = base;
    g.concatenate(t);
    g.concatenate(scale);
    return g;
}

void draw_lines(const matrix& g, const rgba& c, const float* coords, int n)
{
    s_render_handler->set_matrix(g);
    s_render_handler->line_style_color(c);
    s_render_handler->draw_line_strip(coords, n);
}

void draw_missing_box(const matrix& g, const rgba& c)
{
    // The first corner is repeated to close the strip. At text height 240 with provider scale 1
    // and no zones, the box is 448 * 240 / 1024 = 105 units wide.
    static const float box[] = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};
    draw_lines(g, c, box, 5);
}

void draw_named_picture(const text_pass& pass, const matrix& g, const glyph& gl, const rgba& c)
{
    icon_loader_callback loader = get_icon_loader_callback();
    if (!loader || !gl.m_name)
        return;
    rect uv;
    int width = 0, height = 0;
    eng::video::ITexture* texture = loader(gl.m_name->m_string.c_str(), uv, width, height);
    if (!texture)
        return; // asked again at the next display
    // The type test has to come before the static_cast, as static text takes this path too.
    if (pass.ch->is(32))
        static_cast<edit_text_character*>(pass.ch)->clear_download_image(gl.m_name->m_string);
    smart_ptr<bitmap_info> bi(s_render_handler->create_bitmap_info_texture(texture));
    // The arguments are x min, x max, y min, y max: the picture stands on the pen's line and
    // reaches upwards into negative y.
    const rect coords(0, pass.ps * gl.m_bounds.m_x_max, -(pass.ps * gl.m_bounds.m_y_max), 0);
    s_render_handler->draw_bitmap(g, bi.get_ptr(), coords, uv, c);
}

void draw_picture(const text_pass& pass, const matrix& g, const glyph& gl, const rgba& c)
{
    const rect coords(0, pass.ps * gl.m_bounds.m_x_max, -(pass.ps * gl.m_bounds.m_y_max), 0);
    s_render_handler->draw_bitmap(g, gl.m_image.get_ptr(), coords, rect(0, 0.5f, 0, 0.5f), c);
}

// The glyph's texel rectangle in the cache that holds its image; false when it has none.
bool cache_region(const text_pass& pass, const glyph& gl, const glyph_texture_cache::filter_info& filter,
                  rect& out)
{
    // The image tells which cache to ask: the device cache if the glyph sits on its page,
    // otherwise the bitmap cache, which knows no filters.
    const bool device_page = pass.device_cache && gl.m_image == pass.device_cache->get_bitmap_info();
    if (device_page) {
        glyph_texture_cache::filter_info f = filter;
        return pass.device_cache->get_glyph_region(gl.m_code, gl.m_fontkey, gl.m_pixel_size, f, out);
    }
    return pass.bitmap_cache && pass.bitmap_cache->get_glyph_region(gl.m_code, gl.m_fontkey, gl.m_pixel_size, out);
}

// Texture rectangle and quad of a font glyph; false when the glyph is to be skipped.
bool font_glyph_quad(const text_pass& pass, const record_draw& rd, const glyph& gl, rect& uv, rect& quad)
{
    const rect& b = gl.m_bounds;
    // The maximum bounds are fractions of the glyph's cell. An empty glyph is skipped, and the
    // pixel size must not be zero because it divides below.
    if (!(b.m_x_max > 0 && b.m_y_max > 0) || gl.m_pixel_size == 0)
        return false;
    float rw, rh;
    float grow_x = 0, grow_y = 0; // filter border, pixels
    if (pass.device_cache || pass.bitmap_cache) {
        rect r;
        // The plain region is needed even for a filtered glyph, since its width and height set the
        // scale of the quad.
        if (!cache_region(pass, gl, glyph_texture_cache::filter_info(), r))
            return false;
        rw = r.width();
        rh = r.height();
        // Trims the unused part of the cell: a region from 10 to 42 with m_x_max 0.75 ends at 42 -
        // 0.25 * 32 = 34.
        uv = rect(r.m_x_min, r.m_x_max - (1 - b.m_x_max) * rw, r.m_y_min, r.m_y_max - (1 - b.m_y_max) * rh);
        const bool device_page = pass.device_cache && gl.m_image == pass.device_cache->get_bitmap_info();
        glyph_texture_cache::filter_info filter;
        // Blur wins over glow when both are given, and glyphs outside the device page are drawn
        // unfiltered.
        if (device_page && (pass.blur_x || pass.blur_y)) {
            filter.m_blur_x = pass.blur_x;
            filter.m_blur_y = pass.blur_y;
        } else if (device_page && pass.glow) {
            filter.m_glow = pass.glow;
        }
        if (filter.m_glow || filter.m_blur_x || filter.m_blur_y) {
            const int gx = filter.m_glow ? filter.m_glow : filter.m_blur_x;
            const int gy = filter.m_glow ? filter.m_glow : filter.m_blur_y;
            rect f;
            if (!cache_region(pass, gl, filter, f))
                return false;
            // Twice the radius leaves room for the border on both sides: a glow of 3 at scale 2
            // adds 12 texels.
            grow_x = 2 * gx * pass.ps;
            grow_y = 2 * gy * pass.ps;
            uv = rect(f.m_x_min, f.m_x_min + b.m_x_max * rw + grow_x, f.m_y_min, f.m_y_min + b.m_y_max * rh + grow_y);
        }
        const float w = (float)gl.m_image->get_width(), h = (float)gl.m_image->get_height();
        if (w <= 0 || h <= 0)
            return false;
        // From texels to the 0..1 range of the whole page.
        uv = rect(uv.m_x_min / w, uv.m_x_max / w, uv.m_y_min / h, uv.m_y_max / h);
    } else {
        // Without any cache the image holds this glyph alone, so the bounds already serve as
        // texture coordinates.
        uv = rect(0, b.m_x_max, 0, b.m_y_max);
        rw = (float)gl.m_image->get_width();
        rh = (float)gl.m_image->get_height();
    }
    if (rw <= 0 || rh <= 0)
        return false;
    // Still in fractions of the cell, shifted so that the minimum bounds fall on the pen; the
    // border is divided by the cell size to match.
    quad = rect(-b.m_x_min, b.m_x_max - b.m_x_min + grow_x / rw, -b.m_y_min, b.m_y_max - b.m_y_min + grow_y / rh);
    const float zone = rd.zones ? 20.0f : 1.0f;
    // Converts to glyph units: a cell of 32 texels at pixel size 32 spans 1024. The factor 20
    // makes up for the finer scale of fonts with zones.
    const float fx = rw * 1024 / gl.m_pixel_size * zone, fy = rh * 1024 / gl.m_pixel_size * zone;
    quad = rect(quad.m_x_min * fx, quad.m_x_max * fx, quad.m_y_min * fy, quad.m_y_max * fy);
    return true;
}

void draw_glyph(const text_pass& pass, const record_draw& rd, const matrix& g, const glyph& gl)
{
    // Neither a font glyph nor any picture: a box marks the place, without an underline.
    if (gl.m_glyph_index == -1 && !gl.m_image && gl.m_kind != 3) {
        draw_missing_box(g, rd.color);
        return;
    }
    if (rd.underline) {
        // The advance is in text units and the matrix will scale it, so it is divided first: 120
        // at scale 0.25 becomes 480.
        const float line[] = {0, 60, gl.m_advance / rd.scale, 60};
        draw_lines(g, rd.color, line, 2);
    }
    if (!gl.m_image) {
        if (gl.m_kind == 3) {
            draw_named_picture(pass, g, gl, rd.color);
        } else if (gl.m_glyph_index >= 0 && rd.f) {
            if (shape_character_def* outline = rd.f->get_glyph_by_index(gl.m_glyph_index)) {
                float pixel_scale = 1;
                instance_pixel_scale(pass.ch, &pixel_scale);
                outline->display(g, pass.world_cx, pixel_scale, pass.fills, pass.lines);
            }
        }
        return;
    }
    if (gl.m_kind == 2) {
        draw_picture(pass, g, gl, rd.color);
        return;
    }
    rect uv, quad;
    if (font_glyph_quad(pass, rd, gl, uv, quad))
        s_render_handler->draw_bitmap(g, gl.m_image.get_ptr(), quad, uv, rd.color);
}

// Resolves the record's font; false when the record is to be skipped.
bool resolve_font(text_glyph_record& record, movie_definition_sub* movie)
{
    text_glyph_record::style& st = record.m_style;
    if (st.m_font || !st.m_font_by_id)
        return true;
    // The font found is kept in the record, so later displays skip the search.
    if (movie)
        st.m_font = movie->get_font(st.m_font_id);
    if (st.m_font)
        return true;
    log_error("error: text style with undefined font; font_id = %d\n", st.m_font_id);
    return false;
}

record_draw record_style(const text_pass& pass, const text_glyph_record::style& st, const rgba* override_color)
{
    record_draw rd;
    rd.f = st.m_font.get_ptr();
    rd.zones = rd.f && rd.f->is_define_font3();
    // Text height 240 at provider scale 1 gives 0.234375, or a twentieth of that for a font with
    // zones.
    rd.scale = st.m_text_height / (1024 * pass.ps) / (rd.zones ? 20.0f : 1.0f);
    rd.underline = st.m_underline;
    rd.color = pass.world_cx.transform(st.m_color);
    if (override_color) {
        rd.color.m_r = override_color->m_r;
        rd.color.m_g = override_color->m_g;
        rd.color.m_b = override_color->m_b;
        // The override replaces the colour but only multiplies the alpha, so a fading character
        // keeps fading: 128 and 128 give 64.
        rd.color.m_a = (uint8_t)(rd.color.m_a * override_color->m_a / 255);
    }
    return rd;
}

bool init_pass(text_pass& pass, character* ch)
{
    player* p = ch ? ch->get_player() : nullptr;
    if (!p)
        return false;
    pass.ch = ch;
    player_context* context = p->get_context();
    if (glyph_provider* gp = context ? context->get_glyph_provider() : nullptr) {
        pass.ps = gp->get_scale();
        pass.device_cache = gp->get_texture_cache();
    }
    if (bitmap_glyph_provider* bp = context ? context->get_bitmap_glyph_provider() : nullptr)
        pass.bitmap_cache = bp->get_texture_cache();
    // Written this way round to catch a NaN too; the scale is a divisor in record_style.
    if (!(pass.ps > 0))
        pass.ps = 1;
    pass.world_cx = ch->get_world_cxform();
    pass.fills.resize(1);
    return true;
}

} // namespace

void display_glyph_records(const matrix* m, character* ch, array<text_glyph_record>& records,
                           movie_definition_sub* movie, const rgba* override_color, uint8_t glow, uint8_t blur_x,
                           uint8_t blur_y)
{
    text_pass pass;
    // A null character ends here, before ch is used below.
    if (!s_render_handler || !init_pass(pass, ch))
        return;
    pass.glow = glow;
    pass.blur_x = blur_x;
    pass.blur_y = blur_y;
    matrix base = ch->get_world_matrix();
    if (m)
        base.concatenate(*m);
    // The pen outlives the records: one without an offset goes on where the last glyph ended. From
    // x = 100, advances of 120 and 90 put glyphs at 100 and 220 and the next record at 310.
    float x = 0, y = 0;
    for (int i = 0; i < records.size(); i++) {
        text_glyph_record& record = records[i];
        // A record without its font is left out whole, and neither its offsets nor its advances
        // move the pen.
        if (!resolve_font(record, movie))
            continue;
        const text_glyph_record::style& st = record.m_style;
        const record_draw rd = record_style(pass, st, override_color);
        if (st.m_has_x_offset)
            x = st.m_x_offset;
        if (st.m_has_y_offset)
            y = st.m_y_offset;
        // The untransformed colour, because the outline's display receives the colour transform
        // separately.
        pass.fills[0].m_color = st.m_color;
        for (int j = 0; j < record.m_glyphs.size(); j++) {
            const glyph& gl = record.m_glyphs[j];
            draw_glyph(pass, rd, glyph_matrix(base, x, y, rd.scale), gl);
            x += gl.m_advance;
        }
    }
}

} // namespace fplayer
