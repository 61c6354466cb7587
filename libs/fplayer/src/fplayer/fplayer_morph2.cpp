/*
 * Reads a morph shape as a start and an end shape and draws a blend of the two at the instance's
 * ratio. Reading fills both shapes in parallel, so that style i of one pairs with style i of the
 * other, and then sizes this object's own styles, paths and edges after the start shape. For
 * display, set_ratio overwrites those members with blended values, and the mesh set is tesselated
 * from this object. The blend must therefore be up to date before a mesh is built.
 */
#include "fplayer/src/fplayer/fplayer_morph2.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

#include <cmath>

namespace fplayer {

namespace {

// A byte of 0xFF is an escape announcing a 16-bit count: 254 takes one byte, while 300 is stored
// as 0xFF followed by 300.
int read_morph_count(stream* in)
{
    int count = in->read_u8();
    if (count == 0xFF)
        count = in->read_u16();
    return count;
}

// Not clamped: a ratio outside 0..1 extrapolates. From 100 to 200 at 0.25 it gives 125.
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The end style paired with start style i; new-styles records in an outline can leave the end
// arrays shorter, and then the start style stands for itself.
template <class STYLE>
const STYLE& end_style(const array<STYLE>& start, const array<STYLE>& end, int i)
{
    return i < end.size() ? end[i] : start[i];
}

} // namespace

morph2_character_def::morph2_character_def(player* p)
    : shape_character_def(p), m_shape1(new shape_character_def(p)), m_shape2(new shape_character_def(p))
{
}

morph2_character_def::~morph2_character_def()
{
    // m_mesh is owned here and replaced by display; deleting it is fine when nothing was ever
    // drawn, as it is then null.
    delete m_mesh;
}

// One type byte serves both ends, and the values after it alternate between start and end. A type
// matching none of the branches reads nothing more.
void morph2_character_def::read_fill_pair(stream* in, int tag_type, movie_definition_sub* m, fill_style* f1,
                                          fill_style* f2)
{
    f1->m_type = f2->m_type = in->read_u8();
    if (f1->m_type == fill_style::SOLID) {
        f1->m_color.read_rgba(in);
        f2->m_color.read_rgba(in);
    } else if (f1->is_gradient()) {
        matrix placement1, placement2;
        placement1.read(in);
        placement2.read(in);
        f1->m_gradient_matrix = gradient_texel_matrix(f1->m_type, placement1);
        f2->m_gradient_matrix = gradient_texel_matrix(f2->m_type, placement2);
        const int count = in->read_u8();
        for (int i = 0; i < count && !in->has_error(); ++i) {
            // Both arrays grow one record at a time, so a count larger than the data holds does
            // not allocate for all of it up front.
            f1->m_gradients.resize(i + 1);
            f2->m_gradients.resize(i + 1);
            f1->m_gradients[i].read(in, tag_type);
            f2->m_gradients[i].read(in, tag_type);
        }
        if (f1->m_gradients.size() > 0) {
            // The first gradient record also supplies the plain colour of each end.
            f1->m_color = f1->m_gradients[0].m_color;
            f2->m_color = f2->m_gradients[0].m_color;
        }
    } else if ((f1->m_type & 0xFC) == 0x40) {
        // The mask lets through types 0x40 to 0x43. Both ends share one bitmap, and just its
        // placement differs; without a movie definition the bitmap is null.
        const int bitmap_id = in->read_u16();
        f1->m_bitmap_character = f2->m_bitmap_character = m ? m->get_bitmap_character(bitmap_id) : nullptr;
        matrix placement1, placement2;
        placement1.read(in);
        placement2.read(in);
        f1->m_bitmap_matrix.set_inverse(placement1);
        f2->m_bitmap_matrix.set_inverse(placement2);
    }
}

void morph2_character_def::read_line_pair(stream* in, int tag_type, movie_definition_sub* m)
{
    line_style l1, l2;
    // Both widths come first, ahead of the flags and the colours.
    l1.m_width = in->read_u16();
    l2.m_width = in->read_u16();
    bool has_fill = false;
    if (tag_type == 84) {
        // All sixteen flag bits: cap, join, has-fill, scale, hinting, reserved, no-close, end cap.
        in->read_uint(2);
        const int join = (int)in->read_uint(2);
        has_fill = in->read_uint(1) != 0;
        in->read_uint(11);
        if (join == 2)
            in->read_u16(); // miter limit
    }
    if (has_fill) {
        // Read to move the stream past the fill, which must be consumed for the next line style to
        // start at the right place.
        fill_style unused1, unused2;
        read_fill_pair(in, tag_type, m, &unused1, &unused2);
    } else {
        l1.m_color.read_rgba(in);
        l2.m_color.read_rgba(in);
    }
    // Pushing to both shapes together keeps the start and end styles paired by index.
    m_shape1->m_line_styles.push_back(l1);
    m_shape2->m_line_styles.push_back(l2);
}

void morph2_character_def::read(stream* in, int tag_type, bool, movie_definition_sub* m)
{
    m_shape1->m_bound.read(in);
    m_shape2->m_bound.read(in);
    if (tag_type == 84) {
        // These two extra rectangles are consumed and not kept. The six skipped bits and two flags
        // after them fill one byte.
        rect unused;
        unused.read(in);
        unused.read(in);
        in->read_uint(6);
        m_uses_nonscaling_strokes = in->read_uint(1) != 0;
        m_uses_scaling_strokes = in->read_uint(1) != 0;
    }
    // Stored but not used for seeking here: the end outline is reached by reading through the
    // start outline.
    m_offset = in->read_u32();

    m_fill_style_count = read_morph_count(in);
    for (int i = 0; i < m_fill_style_count && !in->has_error(); ++i) {
        fill_style f1, f2;
        read_fill_pair(in, tag_type, m, &f1, &f2);
        m_shape1->m_fill_styles.push_back(f1);
        m_shape2->m_fill_styles.push_back(f2);
    }
    m_line_style_count = read_morph_count(in);
    for (int i = 0; i < m_line_style_count && !in->has_error(); ++i)
        read_line_pair(in, tag_type, m);

    if (!in->has_error()) {
        // The styles are already in both shapes at this point, so the outlines' style indices have
        // something to refer to. The align call puts the end outline on a byte boundary.
        m_shape1->read(in, tag_type, false, m);
        in->align();
        m_shape2->read(in, tag_type, false, m);
    }
    if (in->has_error())
        log_error("morph2_character_def::read: the tag ends early\n");
    // Runs after a failed read too, so the blend arrays match whatever the start shape did
    // receive.
    prepare_blend();
}

// Sizes come from the start shape alone. The copied paths supply the first edge and edge count,
// which blend_paths relies on and does not rewrite.
void morph2_character_def::prepare_blend()
{
    const shape_character_def& s1 = *m_shape1;
    m_fill_styles.resize(s1.m_fill_styles.size());
    for (int i = 0; i < m_fill_styles.size(); ++i)
        m_fill_styles[i].m_gradients.resize(s1.m_fill_styles[i].m_gradients.size());
    m_line_styles.resize(s1.m_line_styles.size());
    // The blend's paths index its edges as the start shape's do.
    m_paths = s1.m_paths;
    m_edges.reserve(s1.m_edges.size());
    m_edges.resize(s1.m_edges.size());
}

// A single cursor (path e, edge k) walks the end shape while the start shape's edges are visited
// in order. With a start path of 4 edges and two end paths of 2, edges 0 and 1 pair with the first
// end path, 2 and 3 with the second. If the end had 3 edges in total, edge 3 would reuse the
// third.
void morph2_character_def::blend_paths(float t)
{
    const array<path>& start = m_shape1->m_paths;
    const array<path>& end = m_shape2->m_paths;
    // The end's edges are matched one by one in order, across its path boundaries; when the
    // end runs short, its last edge stands for the rest.
    int e = 0, k = 0;
    auto skip_empty = [&]() {
        while (e < end.size() && end[e].is_empty())
            ++e;
    };
    // Stays -1 as long as no end edge has been taken, which after the first edge means the end
    // shape has none.
    int last_e = -1, last_k = 0;
    skip_empty();
    for (int i = 0; i < start.size(); ++i) {
        const path& p1 = start[i];
        path& p = m_paths[i];
        p.m_fill0 = p1.m_fill1;
        p.m_fill1 = p1.m_fill0;
        p.m_line = p1.m_line;
        p.m_new_shape = p1.m_new_shape;
        // The path's start point blends with that of the end path the cursor is on, or of the last
        // one used once the end has run out.
        const int se = e < end.size() ? e : last_e;
        p.m_ax = se >= 0 ? lerp(p1.m_ax, end[se].m_ax, t) : p1.m_ax;
        p.m_ay = se >= 0 ? lerp(p1.m_ay, end[se].m_ay, t) : p1.m_ay;
        for (int j = 0; j < p1.m_edge_count; ++j) {
            const edge& a = m_shape1->edge_of(p1, j);
            edge& out = m_edges[p.m_first_edge + j];
            if (e < end.size()) {
                // The current position is saved before the cursor advances, so it names the edge
                // to pair now and remains valid after the end is exhausted.
                last_e = e;
                last_k = k;
                if (++k >= end[e].m_edge_count) {
                    ++e;
                    k = 0;
                    skip_empty();
                }
            }
            if (last_e < 0) {
                // With no end edges at all, the start edge is copied unchanged.
                out = a;
                continue;
            }
            const edge& b = m_shape2->edge_of(end[last_e], last_k);
            out = edge(lerp(a.m_cx, b.m_cx, t), lerp(a.m_cy, b.m_cy, t), lerp(a.m_ax, b.m_ax, t),
                                lerp(a.m_ay, b.m_ay, t));
        }
    }
}

// Writes the blend into this object's own bounds, styles and edges, always from the two source
// shapes, so repeated calls do not accumulate error.
void morph2_character_def::set_ratio(float t)
{
    m_bound.set_lerp(m_shape1->m_bound, m_shape2->m_bound, t);
    const array<fill_style>& fills1 = m_shape1->m_fill_styles;
    for (int i = 0; i < m_fill_styles.size(); ++i)
        m_fill_styles[i].set_lerp(fills1[i], end_style(fills1, m_shape2->m_fill_styles, i), t);
    const array<line_style>& lines1 = m_shape1->m_line_styles;
    for (int i = 0; i < m_line_styles.size(); ++i) {
        const line_style& l1 = lines1[i];
        const line_style& l2 = end_style(lines1, m_shape2->m_line_styles, i);
        // Adding 0.5 before truncation rounds to nearest: widths 20 and 41 at 0.5 give 30.5,
        // stored as 31.
        m_line_styles[i].m_width = (uint16_t)(int)(l1.m_width + ((float)l2.m_width - (float)l1.m_width) * t + 0.5f);
        m_line_styles[i].m_color.set_lerp(l1.m_color, l2.m_color, t);
    }
    blend_paths(t);
}

void morph2_character_def::display(character* instance)
{
    const float t = instance->m_ratio;
    // Done on every call, even when the mesh is reused, because drawing takes the fill and line
    // styles from this object.
    set_ratio(t);
    float pixel_scale;
    if (!instance_pixel_scale(instance, &pixel_scale))
        return;
    const matrix& m = instance->get_world_matrix();
    // The mesh is rebuilt when the ratio changes or none exists yet; a change of matrix alone
    // keeps the current one.
    if (t != m_last_ratio || m_mesh == nullptr) {
        // A larger scale on screen gives a smaller tolerance and finer curves: matrix scale 2 and
        // pixel scale 1 give 10, and 7.5 is passed on.
        const float tolerance = 20.0f / max_scale(m) / pixel_scale;
        delete m_mesh;
        m_last_ratio = t;
        m_mesh = new mesh_set(this, tesselate::usable_tolerance(tolerance * 0.75f));
    }
    m_mesh->display(m, instance->get_world_cxform(), m_fill_styles, m_line_styles);
}

} // namespace fplayer
