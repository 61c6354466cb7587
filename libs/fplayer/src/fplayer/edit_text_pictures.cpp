/*
 * Places a picture inside a text field as if it were one more glyph. The source comes from an
 * exported bitmap or, failing that, from one host callback. The picture then becomes a one-glyph
 * record at the pen, on the current line's baseline or on a lowered one, and wraps like text when
 * it reaches the right edge. Sizes are twips, 20 to a pixel.
 */
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <algorithm>
#include <cstring>

namespace fplayer {

bool edit_text_character::find_picture(const ut_string& name, int& width, int& height, picture_source_result& out)
{
    character_def* exported = find_exported_resource(name);
    if (exported && exported->is(33)) {
        out.bitmap = static_cast<bitmap_character*>(exported)->get_bitmap_info();
    } else if (icon_loader_callback icons = get_icon_loader_callback()) {
        // The icon loader is asked only for an "http:" name with a missing dimension. An icon 16
        // pixels wide fills a missing width with 320 twips, while a dimension given by the caller
        // stays.
        if ((width <= 0 || height <= 0) && std::strncmp(name.c_str(), "http:", 5) == 0) {
            rect uv;
            int w = 0, h = 0;
            if (icons(name.c_str(), uv, w, h)) {
                width = width <= 0 ? w * 20 : width;
                height = height <= 0 ? h * 20 : height;
            } else {
                add_download_image(name);
            }
        }
    } else if (texture_loader_callback textures = get_texture_loader_callback()) {
        eng::video::ITexture* texture = textures(name.c_str(), width, height);
        if (texture == nullptr)
            return false;
        if (s_render_handler)
            out.bitmap = s_render_handler->create_bitmap_info_texture(texture);
    } else {
        return false;
    }
    // Without a bitmap the result still counts as found, with kind 3, and append_image stores the
    // name in the glyph instead.
    out.kind = out.bitmap ? 2 : 3;
    return true;
}

void edit_text_character::append_image(const ut_string& name, int width, int height, text_attributes& attributes)
{
    picture_source_result source;
    if (!find_picture(name, width, height, source))
        return; // no source: not even space
    if (source.kind == 2) {
        width = width <= 0 ? source.bitmap->get_width() * 20 : width;
        height = height <= 0 ? source.bitmap->get_height() * 20 : height;
    }
    glyph g;
    g.m_advance = (float)width;
    g.m_bounds = rect(0, (float)width, 0, (float)height);
    g.m_pixel_size = 1024;
    g.m_glyph_index = -1;
    g.m_code = 0xFFFF;
    g.m_kind = source.kind;
    g.m_image = source.bitmap;
    if (source.kind == 3)
        g.m_name = new stringRef(name);

    // Starts from the last record's style, so it must be built before this picture is pushed.
    text_glyph_record r = picture_record();
    const float baseline = m_pen_y + height;
    if (m_text_glyph_records.size() > 0) {
        const float last_y = m_text_glyph_records[m_text_glyph_records.size() - 1].m_style.m_y_offset;
        r.m_style.m_y_offset = std::max(baseline, last_y);
        // A picture taller than the room above the baseline pushes the whole line down. With the
        // pen at 200, a height of 640 and a last baseline of 400, the line moves to 840.
        if (baseline > last_y)
            move_line_to_baseline(last_y, baseline);
    } else {
        r.m_style.m_y_offset = baseline;
    }
    const float x = m_pen_x + std::max(0.0f, m_left_margin + m_indent);
    r.m_style.m_x_offset = x;
    r.m_glyphs.push_back(g);
    float end_x = x + width, y = r.m_style.m_y_offset;
    if (end_x >= m_def->m_rect.width() - m_right_margin - 80) {
        word_wrap(0, end_x, y, attributes, r, 0, (float)height);
        const text_glyph_record::style& wrapped = r.m_style;
        const float wrapped_x = wrapped.m_x_offset;
        // Wrapping works on r's style, so the picture's own style is built again here and only the
        // wrapped position is kept.
        r.m_style = picture_record().m_style;
        r.m_style.m_x_offset = wrapped_x;
        r.m_style.m_y_offset = y;
    }
    m_text_glyph_records.push_back(r);
    grow_text_bounds(end_x, y);
    m_pen_x += end_x - x;
    if (height > attributes.m_size)
        m_pen_y += (float)(height - attributes.m_size);
}

text_glyph_record edit_text_character::picture_record() const
{
    text_glyph_record r;
    if (m_text_glyph_records.size() > 0)
        r.m_style = m_text_glyph_records[m_text_glyph_records.size() - 1].m_style;
    r.m_style.m_font = nullptr;
    r.m_style.m_color = rgba(255, 255, 255, 255);
    r.m_style.m_underline = false;
    r.m_style.m_text_height = 1024;
    r.m_style.m_has_x_offset = true;
    r.m_style.m_has_y_offset = true;
    r.m_style.m_font_by_id = false;
    return r;
}

} // namespace fplayer
