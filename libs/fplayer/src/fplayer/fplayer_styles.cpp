/*
 * Reads fill and line styles from the tag stream, blends two fills for morphs and hands styles to
 * the render handler. A gradient becomes a small image: a linear one goes into its movie's atlas
 * when there is one, and otherwise the image is shared through the movie by a key made from its
 * records. apply fetches or builds an image that is still absent when the fill is first drawn.
 * set_lerp drops the image on purpose, so that the next apply builds one from the blended records.
 */
#include "fplayer/src/fplayer/fplayer_styles.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/fplayer/gradient_colours.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fplayer {

void gradient_record::read(stream* in, int tag_type)
{
    m_ratio = in->read_u8();
    m_color.read(in, tag_type);
}

matrix gradient_texel_matrix(int fill_type, const matrix& placement)
{
    matrix texels;
    // For a linear gradient, -16384 / 128 + 128 = 0 and 16384 / 128 + 128 = 256, the image's
    // width. For the other kind, 16384 / 512 = 32 on either side of 32 spans 0 to 64 both ways.
    if (fill_type == fill_style::LINEAR_GRADIENT) {
        texels.m_[0][0] = texels.m_[1][1] = 1.0f / 128.0f;
        texels.m_[0][2] = 128.0f;
    } else {
        texels.m_[0][0] = texels.m_[1][1] = 1.0f / 512.0f;
        texels.m_[0][2] = texels.m_[1][2] = 32.0f;
    }
    matrix inverse;
    inverse.set_inverse(placement);
    texels.concatenate(inverse);
    return texels;
}

// The type byte decides the layout of the rest. Each branch must consume its record exactly, since
// the next style is read from where this one stops. An unlisted type takes nothing beyond its type
// byte.
void fill_style::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_type = in->read_u8();
    if (m_type == SOLID) {
        m_color.read(in, tag_type);
    } else if (is_gradient()) {
        read_gradient(in, tag_type, m);
    } else if (m_type == FOCAL_GRADIENT) {
        // Not drawn: skipped whole so that the next record is read in its place.
        matrix unused;
        unused.read(in);
        // The record count is in the low four bits, so there are at most 15; the high bits hold
        // modes that are not used here.
        const int count = in->read_u8() & 0x0F;
        for (int i = 0; i < count; ++i) {
            in->read_u8();
            rgba c;
            c.read_rgba(in);
        }
        // The focal point, which follows the records.
        in->read_u16();
    } else if ((m_type & 0xFC) == 0x40) {
        // The mask accepts 0x40 to 0x43, the four bitmap fills. Without a movie there is no bitmap
        // to look up, but the id and matrix are still consumed.
        const int bitmap_id = in->read_u16();
        m_bitmap_character = m ? m->get_bitmap_character(bitmap_id) : nullptr;
        matrix placement;
        placement.read(in);
        // The file places the bitmap in the shape; drawing needs the way back, from shape to
        // bitmap.
        m_bitmap_matrix.set_inverse(placement);
    }
}

// Reads the placement and the records, then finds an image in this order: an empty bitmap if the
// movie's setting asks for it, a band in the atlas, an image already kept under the same key, and
// last a new one. A null movie leads straight to a new, unshared image.
void fill_style::read_gradient(stream* in, int tag_type, movie_definition_sub* m)
{
    matrix placement;
    placement.read(in);
    m_gradient_matrix = gradient_texel_matrix(m_type, placement);
    const int count = in->read_u8() & 0x0F;
    m_gradients.resize(count);
    for (int i = 0; i < count; ++i)
        m_gradients[i].read(in, tag_type);
    if (count > 0)
        m_color = m_gradients[0].m_color;
    // No image is computed on this path, and neither the atlas nor the shared images are
    // consulted.
    if (m && m->get_create_bitmaps() != 0) {
        m_gradient_bitmap_info = render::create_bitmap_info_empty();
        m->add_bitmap_info(m_gradient_bitmap_info.get_ptr());
        return;
    }
    // The image depends on the kind and the records alone.
    std::string key(1, (char)m_type);
    // Five bytes per record follow the kind, so two records make a key of 11 bytes. The matrix is
    // left out, which lets gradients that differ only in placement share one image.
    for (int i = 0; i < m_gradients.size(); ++i) {
        const gradient_record& g = m_gradients[i];
        key += {(char)g.m_ratio, (char)g.m_color.m_r, (char)g.m_color.m_g, (char)g.m_color.m_b, (char)g.m_color.m_a};
    }
    if (m_type == LINEAR_GRADIENT && place_in_atlas(key, m))
        return;
    if (bitmap_info* shared = m ? m->find_gradient_bitmap(key) : nullptr) {
        m_gradient_bitmap_info = shared;
        return;
    }
    m_gradient_bitmap_info = create_gradient_bitmap();
    if (m) {
        m->add_bitmap_info(m_gradient_bitmap_info.get_ptr());
        // Later fills with the same key find this image through find_gradient_bitmap.
        m->keep_gradient_bitmap(key, m_gradient_bitmap_info.get_ptr());
    }
}

// On false nothing in this style has changed, so read_gradient can go on to a separate image.
bool fill_style::place_in_atlas(const std::string& key, movie_definition_sub* m)
{
    gradient_atlases* atlases = m ? m->get_gradient_atlases() : nullptr;
    if (!atlases)
        return false;
    // The callback samples one colour for each column of the band, using the column number as the
    // ratio.
    const gradient_atlases::place p = atlases->find_or_add(key, [this] {
        std::vector<rgba> colours(gradient_atlas::k_width);
        for (int x = 0; x < gradient_atlas::k_width; ++x)
            colours[x] = sample_gradient(x);
        return colours;
    });
    if (!p.page)
        return false;
    m_gradient_atlas = p.page;
    // Every point of the shape reads the band's middle row.
    m_gradient_matrix.m_[1][0] = m_gradient_matrix.m_[1][1] = 0;
    // With both factors of this row at 0, the offset alone picks the texel row; the first row of
    // the matrix still maps the position along the gradient.
    m_gradient_matrix.m_[1][2] = gradient_atlas::sample_row(p.band);
    return true;
}

rgba fill_style::sample_gradient(int ratio) const
{
    // An empty array has no first element to point at, so null goes with the count of 0.
    return gradient_colour(m_gradients.size() ? &m_gradients[0] : nullptr, m_gradients.size(), ratio);
}

// The caller owns the returned image.
image_rgba* fill_style::make_gradient_image() const
{
    if (m_type == LINEAR_GRADIENT) {
        image_rgba* im = create_rgba(256, 8);
        // The column is the ratio, and the eight rows are identical.
        for (int x = 0; x < 256; ++x) {
            const rgba c = sample_gradient(x);
            for (int y = 0; y < 8; ++y)
                im->set_pixel(x, y, c.m_r, c.m_g, c.m_b, c.m_a);
        }
        return im;
    }
    if (m_type == RADIAL_GRADIENT) {
        image_rgba* im = create_rgba(64, 64);
        // The centre lies between texels at 31.5, so columns 0 and 63 map to exactly -1 and 1.
        const float centre = (64 - 1) / 2.0f;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const float rx = (x - centre) / centre, ry = (y - centre) / centre;
                // Distance 1 gives floor(255.5) = 255. A corner at distance 1.41 gives 361 and is
                // cut to 255, so the last colour fills the area outside the circle.
                int ratio = (int)std::floor(std::sqrt(rx * rx + ry * ry) * 255.5f);
                if (ratio > 255)
                    ratio = 255;
                const rgba c = sample_gradient(ratio);
                im->set_pixel(x, y, c.m_r, c.m_g, c.m_b, c.m_a);
            }
        }
        return im;
    }
    return nullptr;
}

bitmap_info* fill_style::create_gradient_bitmap() const
{
    std::unique_ptr<image_rgba> im(make_gradient_image());
    return render::create_bitmap_info_rgba(im.get());
}

void fill_style::apply(int fill_side, float) const
{
    render_handler* rh = get_render_handler();
    if (rh == nullptr)
        return;
    if (is_gradient()) {
        // The atlas page's bitmap is fetched at draw time and kept in the mutable member, so later
        // draws skip this step.
        if (!m_gradient_bitmap_info && m_gradient_atlas)
            m_gradient_bitmap_info = m_gradient_atlas->bitmap();
        // Reached when there is neither a stored image nor one from an atlas, as after set_lerp.
        if (!m_gradient_bitmap_info)
            m_gradient_bitmap_info = create_gradient_bitmap();
        if (m_gradient_bitmap_info) {
            rh->fill_style_bitmap(fill_side, m_gradient_bitmap_info.get_ptr(), m_gradient_matrix,
                                  render_handler::WRAP_CLAMP);
            // A linear gradient's records are passed as well as its image, after the bitmap call
            // for the same side.
            if (m_type == LINEAR_GRADIENT && m_gradients.size() > 0)
                rh->fill_style_gradient(fill_side, &m_gradients[0], m_gradients.size());
            // Opaque needs at least one record and an alpha of 255 in each; a single translucent
            // record rules it out.
            bool opaque = m_gradients.size() > 0;
            for (int i = 0; i < m_gradients.size(); ++i)
                opaque = opaque && m_gradients[i].m_color.m_a == 255;
            if (opaque)
                rh->fill_style_opaque(fill_side);
        }
        return;
    }
    if (m_type == SOLID) {
        rh->fill_style_color(fill_side, m_color);
        return;
    }
    // What remains are bitmap fills and types that are not drawn. A focal gradient has no bitmap
    // character, so nothing is sent for it.
    bitmap_info* bi = m_bitmap_character ? m_bitmap_character->get_bitmap_info() : nullptr;
    if (bi)
        rh->fill_style_bitmap(fill_side, bi, m_bitmap_matrix,
                              m_type == BITMAP_REPEAT ? render_handler::WRAP_REPEAT : render_handler::WRAP_CLAMP);
}

// The type and the bitmap come from a alone, so both ends are expected to be of the same kind.
void fill_style::set_lerp(const fill_style& a, const fill_style& b, float t)
{
    m_type = a.m_type;
    m_color.set_lerp(a.m_color, b.m_color, t);
    m_gradient_matrix.set_lerp(a.m_gradient_matrix, b.m_gradient_matrix, t);
    // Stops at the shortest of the three lists; records beyond that keep their old values.
    for (int i = 0; i < m_gradients.size() && i < a.m_gradients.size() && i < b.m_gradients.size(); ++i) {
        const gradient_record& ga = a.m_gradients[i];
        const gradient_record& gb = b.m_gradients[i];
        // Adding 0.5 before the cut rounds to nearest: from 100 to 201 at t = 0.5 gives 150.5 +
        // 0.5 = 151. With t between 0 and 1 the result stays within a byte.
        m_gradients[i].m_ratio = (uint8_t)(int)(ga.m_ratio + ((float)gb.m_ratio - (float)ga.m_ratio) * t + 0.5f);
        m_gradients[i].m_color.set_lerp(ga.m_color, gb.m_color, t);
    }
    // An image from an earlier blend no longer matches the records. The atlas reference has to go
    // as well, or apply would take its bitmap instead of building a new one.
    m_gradient_bitmap_info = nullptr;
    m_gradient_atlas = nullptr;
    m_bitmap_character = a.m_bitmap_character;
    m_bitmap_matrix.set_lerp(a.m_bitmap_matrix, b.m_bitmap_matrix, t);
}

// Before tag 83 a line is just a width and a colour. Tag 83 puts bit fields between them, and
// these must be read in exactly this order.
void line_style::read(stream* in, int tag_type, movie_definition_sub* m)
{
    m_width = in->read_u16();
    if (tag_type != 83) {
        m_color.read(in, tag_type);
        return;
    }
    m_start_capstyle = (uint8_t)in->read_uint(2);
    m_joinstyle = (uint8_t)in->read_uint(2);
    m_has_fill = (uint8_t)in->read_uint(1);
    m_no_hscale = (uint8_t)in->read_uint(1);
    m_no_vscale = (uint8_t)in->read_uint(1);
    m_pixelhinting = (uint8_t)in->read_uint(1);
    // Five reserved bits, read to keep the next fields in place.
    in->read_uint(5);
    m_noclose = (uint8_t)in->read_uint(1);
    m_end_capstyle = (uint8_t)in->read_uint(2);
    // The limit is present in the stream for join style 2 alone; reading it for another would
    // shift what follows.
    if (m_joinstyle == 2)
        m_miter_limit_factor = in->read_u16();
    // A fill takes the place of the colour in the record, so m_color keeps its earlier value.
    if (m_has_fill) {
        m_fill.read(in, tag_type, m);
        return;
    }
    m_color.read_rgba(in);
}

// Caps, joins, scaling flags and the line's own fill are not passed on; the width goes out in
// twips.
void line_style::apply(float) const
{
    render_handler* rh = get_render_handler();
    if (rh == nullptr)
        return;
    rh->line_style_color(m_color);
    rh->line_style_width((float)m_width);
}

} // namespace fplayer
