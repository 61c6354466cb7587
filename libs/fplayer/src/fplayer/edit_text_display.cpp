/*
 * Draws a text field from the glyph records that the layout has prepared, without changing them.
 * The order decides what covers what: box and background first, then the filter passes, the plain
 * text over them, the caret of a focused field and last the display callback. A blur pass takes
 * the place of the plain text, while shadow and glow lie beneath it.
 */
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <algorithm>
#include <cmath>

namespace fplayer {

namespace {

matrix translated(const matrix& m, float dx, float dy)
{
    matrix t;
    t.m_[0][2] = dx;
    t.m_[1][2] = dy;
    matrix out = m;
    out.concatenate(t);
    return out;
}

// Alpha is passed in because a glow scales it by its strength, whereas a shadow uses the colour's
// own.
rgba colour_of(const filter& f, int alpha)
{
    return rgba((uint8_t)f.m_colour.getRed(), (uint8_t)f.m_colour.getGreen(), (uint8_t)f.m_colour.getBlue(),
                (uint8_t)alpha);
}

// The filters of the field, or of its nearest ancestor that has any.
const array<filter>* find_filters(character* ch)
{
    for (character* c = ch; c; c = c->get_parent())
        if (c->get_effect() && c->get_effect()->m_filters.size() > 0)
            return &c->get_effect()->m_filters;
    return nullptr;
}

} // namespace

void edit_text_character::draw_border()
{
    const rect& b = m_def->m_rect;
    // The strip zigzags over the corners to form two triangles; the outline walks around them and
    // repeats the first corner to close.
    const float strip[] = {b.m_x_min, b.m_y_min, b.m_x_max, b.m_y_min, b.m_x_min, b.m_y_max, b.m_x_max, b.m_y_max};
    const float outline[] = {b.m_x_min, b.m_y_min, b.m_x_max, b.m_y_min, b.m_x_max,
                             b.m_y_max, b.m_x_min, b.m_y_max, b.m_x_min, b.m_y_min};
    s_render_handler->set_matrix(get_world_matrix());
    s_render_handler->fill_style_color(0, m_background_color);
    s_render_handler->draw_mesh_strip(strip, 4);
    s_render_handler->line_style_color(rgba(0, 0, 0, 255));
    s_render_handler->line_style_width(0);
    s_render_handler->draw_line_strip(outline, 5);
}

matrix edit_text_character::text_matrix() const
{
    const rect& b = m_def->m_rect;
    const float scale = get_text_scale();
    // At scale 1 the formula below would also give no offset for this box; a scaled multiline
    // field skips the vertical centring here.
    if (b.m_x_min == -40 && b.m_y_min == -40 && (m_def->m_multiline || scale == 1.0f))
        return matrix();
    // For a box at 0, 0, height 240 and scale 0.8 the text moves by x = 40 and y = 40 + 240 * 0.2
    // / 2 = 64.
    return translated(matrix(), b.m_x_min + 40, b.m_y_min + 40 + m_def->m_text_height * (1 - scale) / 2);
}

// One filter pass; true when it was a blur, which replaces the plain pass.
bool edit_text_character::draw_filter(const filter& f, const matrix& t)
{
    movie_definition_sub* movie = m_def->m_root_def;
    const int bx = (int)f.m_blur_x, by = (int)f.m_blur_y;
    if (f.m_kind == filter::DROP_SHADOW) {
        // In pixels, with the angle in radians: distance 4 at angle 0 and blur 1 give dx = 3 and
        // dy = -1, which become 60 and -20 twips.
        const double dx = -bx + f.m_distance * std::cos((double)f.m_angle);
        const double dy = -by + f.m_distance * std::sin((double)f.m_angle);
        const rgba c = colour_of(f, (int)f.m_colour.getAlpha());
        const matrix m = translated(t, (float)(dx * 20), (float)(dy * 20));
        display_glyph_records(&m, this, m_text_glyph_records, movie, &c, 0, (uint8_t)bx, (uint8_t)by);
    } else if (f.m_kind == filter::BLUR) {
        // Without a radius nothing is drawn here, and false lets the plain pass show the text.
        if (bx == 0 && by == 0)
            return false;
        const matrix m = translated(t, -bx * 20.0f, -by * 20.0f);
        display_glyph_records(&m, this, m_text_glyph_records, movie, nullptr, 0, (uint8_t)bx, (uint8_t)by);
        return true;
    } else if (f.m_kind == filter::GLOW) {
        const double strength = f.m_colour.getAlpha() * (double)f.m_strength / 10;
        // Clamped to a byte: alpha 100 at strength 5 gives 50, alpha 128 at strength 20 gives 256
        // and becomes 255.
        const int alpha = strength >= 255 ? 255 : strength > 0 ? (int)strength : 0;
        if (alpha == 0)
            return false;
        const rgba c = colour_of(f, alpha);
        const int g = (int)std::max(f.m_blur_x, f.m_blur_y);
        const matrix m = translated(t, -bx * 20.0f, -by * 20.0f);
        display_glyph_records(&m, this, m_text_glyph_records, movie, &c, (uint8_t)g, 0, 0);
    }
    return false;
}

void edit_text_character::display()
{
    if (!m_visible)
        return;
    // The background colour shows only on a field with a border, since draw_border paints both.
    if (s_render_handler && m_def->m_border)
        draw_border();
    if (s_render_handler)
        s_render_handler->set_snap_to_pixel(glyph_scale() == 1.0f && m_def->m_csm.m_grid_fit != 0);
    const matrix t = text_matrix();
    bool blurred = false;
    if (const array<filter>* filters = find_filters(this))
        for (int i = filters->size() - 1; i >= 0; i--)
            blurred = draw_filter((*filters)[i], t) || blurred;
    if (!blurred && m_text_glyph_records.size() > 0)
        display_glyph_records(&t, this, m_text_glyph_records, m_def->m_root_def, nullptr, 0, 0, 0);
    if (s_render_handler && m_has_focus) {
        // append_text leaves m_ycursor at the top of the line rather than on the baseline, so the
        // caret extends downwards by the font height.
        const float caret[] = {m_xcursor, m_ycursor, m_xcursor, m_ycursor + m_font_size};
        s_render_handler->set_matrix(get_world_matrix());
        s_render_handler->line_style_color(rgba(255, 0, 0, 255));
        s_render_handler->line_style_width(40);
        s_render_handler->draw_line_strip(caret, 2);
    }
    if (m_custom && m_custom->m_display_callback)
        do_display_callback();
}

} // namespace fplayer
