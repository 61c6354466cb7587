/*
 * Turns shape records into one list of paths and one list of edges, then tests points against
 * them, hands them to a tesselator and draws the result. read appends styles, paths and edges in
 * file order, and the drawing and hit-test code walks those lists later. display turns the world
 * and pixel scale into an error tolerance in twips and looks for a cached mesh set that suits it.
 * When none fits, it builds a new mesh_set from the shape. The cache is owned here through raw
 * pointers and must stay sorted coarsest first, because the search in display relies on that
 * order.
 */
#include "fplayer/src/fplayer/fplayer_shape.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/fplayer_tesselate_new.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/stream.h"

#include <cmath>
#include <cstdlib>

namespace fplayer {

namespace {

// Screen pixels of curve error allowed; nothing changes it.
const float s_curve_max_pixel_error = 1.0f;

// qsort passes pointers to the array's elements, which are pointers themselves, hence the extra
// level in the casts. Returning 1 for the smaller tolerance puts the coarser set first.
int sort_by_decreasing_error(const void* a, const void* b)
{
    const float ta = (*static_cast<mesh_set* const*>(a))->get_error_tolerance();
    const float tb = (*static_cast<mesh_set* const*>(b))->get_error_tolerance();
    if (ta < tb)
        return 1;
    if (ta > tb)
        return -1;
    return 0;
}

// Gives a namespace of free functions a type, so that feed can take it as a template argument. Its
// members must keep the same names and argument order as those of combining_calls.
struct trapezoid_calls {
    static void begin_shape(tesselate::trapezoid_accepter* a, float t) { tesselate::begin_shape(a, t); }
    static void begin_path(int l, int r, int line, float x, float y) { tesselate::begin_path(l, r, line, x, y); }
    static void add_curve_segment(float cx, float cy, float ax, float ay) { tesselate::add_curve_segment(cx, cy, ax, ay); }
    static void end_path() { tesselate::end_path(); }
    static void end_shape() { tesselate::end_shape(); }
};

struct combining_calls {
    static void begin_shape(tesselate_new::mesh_accepter* a, float t) { tesselate_new::begin_shape(a, t); }
    static void begin_path(int l, int r, int line, float x, float y) { tesselate_new::begin_path(l, r, line, x, y); }
    static void add_curve_segment(float cx, float cy, float ax, float ay)
    {
        tesselate_new::add_curve_segment(cx, cy, ax, ay);
    }
    static void end_path() { tesselate_new::end_path(); }
    static void end_shape() { tesselate_new::end_shape(); }
};

// A 1-based style as the tesselators take it: 0-based, and none for 0 or a cleared (-1) index.
int zero_based(int style)
{
    return style > 0 ? style - 1 : -1;
}

} // namespace

// Non-finite values are replaced here, so the exact comparison in is_straight and the sums in
// point_test start from finite numbers.
edge::edge(float cx, float cy, float ax, float ay)
    : m_cx(finite_or_zero(cx)), m_cy(finite_or_zero(cy)), m_ax(finite_or_zero(ax)), m_ay(finite_or_zero(ay))
{
}

path::path(float ax, float ay, int fill0, int fill1, int line)
    : m_fill0(fill0), m_fill1(fill1), m_line(line), m_ax(ax), m_ay(ay)
{
}

bool path::point_test(const array<edge>& edges, float x, float y) const
{
    // A left fill of -1 is what the reader leaves after a new-styles record cuts off a path; 0 (no
    // style) still goes on to the test.
    if (m_edge_count <= 0 || m_fill0 < 0)
        return false;
    int crossings = 0;
    float x0 = m_ax, y0 = m_ay;
    for (int i = 0; i < m_edge_count; ++i) {
        const edge& e = edges[m_first_edge + i];
        const float x1 = e.m_ax, y1 = e.m_ay;
        if (e.is_straight()) {
            // The start is compared strictly and the end is not, so where an outline passes
            // through a vertex exactly at y, the edge ending there counts and the one starting
            // there does not. Horizontal edges are neither up nor down.
            const bool up = y0 < y && y1 >= y;
            const bool down = !up && y0 > y && y1 <= y;
            if (up || down) {
                const float dy = y1 - y0;
                // Compares the crossing's x with the point's without dividing; both sides are
                // multiplied by dy, so the comparison flips for a downward edge. From (0,0) to
                // (10,10) with y = 5, v is 50; for x = 3 the other side is 30, so the crossing at
                // 5 lies to the right and counts.
                const float v = x0 * dy + (x1 - x0) * (y - y0);
                if ((up && v > x * dy) || (down && v < x * dy))
                    ++crossings;
            }
        } else {
            const float cx = e.m_cx, cy = e.m_cy;
            // A quadratic curve stays inside the triangle of its three points, so these cases
            // cannot cross a ray going right. A curve wholly to the right is not rejected, since
            // the ray can hit it.
            const bool all_below = y0 < y && y1 < y && cy < y;
            const bool all_above = y0 > y && y1 > y && cy > y;
            const bool all_left = x0 < x && x1 < x && cx < x;
            if (!all_below && !all_above && !all_left) {
                // The curve's height minus y, written as a*t*t + b*t + c; its roots are where the
                // curve meets the ray. A negative d means that it never does.
                const float a = y1 + y0 - 2 * cy, b = 2 * (cy - y0), c = y0 - y;
                const float d = b * b - 4 * a * c;
                if (d >= 0) {
                    const float root = std::sqrt(d);
                    // Adds two terms of the same sign, which avoids losing digits when b and root
                    // are close; the roots are then q / a and c / q. For heights 0, 10, 10 and y =
                    // 5: a = -10, b = 20, c = -5, q is about -17.07, and the roots are about 1.71
                    // (off the curve) and 0.29 (on it).
                    const float q = b < 0 ? -0.5f * (b - root) : -0.5f * (b + root);
                    // t = 1 is left out because that point is t = 0 of the next edge and would
                    // count twice.
                    auto counts = [&](float t) {
                        return t >= 0 && t < 1 && x0 + 2 * (cx - x0) * t + (x0 - 2 * cx + x1) * t * t > x;
                    };
                    // When a is 0 the height is linear in t and the one root comes from c / q
                    // below.
                    if (a != 0 && counts(q / a))
                        ++crossings;
                    if (q != 0 && counts(c / q))
                        ++crossings;
                }
            }
        }
        x0 = x1;
        y0 = y1;
    }
    return (crossings & 1) != 0;
}

float max_scale(const matrix& m)
{
    // The squares are summed in double, where large float entries do not overflow. The translation
    // column plays no part: rows (3, 4) and (1, 0) give 5.
    const double row0 = (double)m.m_[0][0] * m.m_[0][0] + (double)m.m_[0][1] * m.m_[0][1];
    const double row1 = (double)m.m_[1][0] * m.m_[1][0] + (double)m.m_[1][1] * m.m_[1][1];
    return (float)std::sqrt(std::fmax(row0, row1));
}

shape_character_def::shape_character_def(player* p) : character_def(p) {}

shape_character_def::~shape_character_def()
{
    clear_cache();
}

// Copies styles, outline, bounds and stroke flags. The cached mesh sets are left out because each
// definition deletes its own, and shared pointers would be freed twice. The character_def part,
// such as the id, is not assigned either.
shape_character_def& shape_character_def::operator=(const shape_character_def& o)
{
    if (this == &o)
        return *this;
    m_fill_styles = o.m_fill_styles;
    m_line_styles = o.m_line_styles;
    m_paths = o.m_paths;
    m_edges = o.m_edges;
    m_bound = o.m_bound;
    m_edge_bound = o.m_edge_bound;
    m_uses_nonscaling_strokes = o.m_uses_nonscaling_strokes;
    m_uses_scaling_strokes = o.m_uses_scaling_strokes;
    return *this;
}

void shape_character_def::clear_cache()
{
    for (int i = 0; i < m_cached_meshes.size(); ++i)
        delete m_cached_meshes[i];
    m_cached_meshes.clear();
}

// Makes the next display tesselate afresh, as is needed once the outline has changed. Pointers
// obtained from cached_mesh are dangling afterwards.
void shape_character_def::flush_cache()
{
    clear_cache();
}

namespace {

// A count as DefineShape* stores it: one byte, or 255 and a 16-bit count.
int read_style_count(stream* in, bool extended)
{
    int count = in->read_u8();
    // Without the extended form, 255 is an ordinary count and no further bytes are taken.
    if (extended && count == 255)
        count = in->read_u16();
    return count;
}

template <class STYLE>
bool read_style_array(stream* in, int tag_type, movie_definition_sub* m, array<STYLE>* styles, bool extended)
{
    const int count = read_style_count(in, extended);
    // Exactly the room the styles need (growing one by one doubled it), but never more than the
    // tag's bytes could describe: every style takes at least one.
    const int left = in->get_tag_end_position() - in->get_position();
    // A count of 65535 with 40 bytes left in the tag reserves room for 40 more styles.
    styles->reserve(styles->size() + (count < left ? count : (left > 0 ? left : 0)));
    for (int i = 0; i < count && !in->has_error(); ++i) {
        styles->resize(styles->size() + 1);
        styles->back().read(in, tag_type, m);
    }
    return !in->has_error();
}

} // namespace

// Fills come before lines in the stream. Both arrays are appended to, so styles from earlier
// records keep their indices; read depends on this for its bases. For tag 2 the fill count is a
// single byte.
bool shape_character_def::read_styles(stream* in, int tag_type, movie_definition_sub* m)
{
    if (!read_style_array(in, tag_type, m, &m_fill_styles, tag_type > 2))
        return false;
    return read_style_array(in, tag_type, m, &m_line_styles, true);
}

// Works as a pen moving over a bit stream: edge records extend the current path, and style-change
// records close it and alter its start or styles. Without with_style the data starts directly at
// the index widths, with no bounds or style arrays before them.
void shape_character_def::read(stream* in, int tag_type, bool with_style, movie_definition_sub* m)
{
    if (with_style) {
        m_bound.read(in);
        if (tag_type == 83) {
            m_edge_bound.read(in);
            const uint8_t flags = in->read_u8();
            m_uses_nonscaling_strokes = (flags & 2) != 0;
            m_uses_scaling_strokes = (flags & 1) != 0;
        }
        if (!read_styles(in, tag_type, m)) {
            log_error("shape_character_def::read: style arrays run past the tag\n");
            return;
        }
    }
    // Bit widths of the style indices in the records below. A width of 0 means that the matching
    // index is not read, even if its flag is set.
    int fill_bits = (int)in->read_uint(4);
    int line_bits = (int)in->read_uint(4);
    // Indices in the stream count from the most recent style arrays, while the lists here hold the
    // arrays one after another. With 3 fills already present, index 2 after a new-styles record
    // becomes 5.
    int fill_base = 0, line_base = 0;
    path current;
    current.m_first_edge = m_edges.size();
    float x = 0, y = 0;

    // Appends the current path when it has edges; then it goes on empty from the pen.
    auto close_off = [&](bool restart_at_pen) {
        if (current.is_empty())
            return false;
        m_paths.push_back(current);
        current.m_first_edge = m_edges.size();
        current.m_edge_count = 0;
        if (restart_at_pen) {
            current.m_ax = x;
            current.m_ay = y;
        }
        return true;
    };
    auto read_style_index = [&](int bits, int base) {
        int value = (int)in->read_uint(bits);
        // 0 means no style and must stay 0, so the base is added to real indices only.
        if (value > 0)
            value += base;
        return value;
    };

    while (!in->has_error()) {
        if (in->read_uint(1)) {
            const bool straight = in->read_uint(1) != 0;
            // The stored width is two less than the real one, giving 2 to 17 bits.
            const int n = (int)in->read_uint(4) + 2;
            float cx, cy, ax, ay;
            if (!straight) {
                // The control point is relative to the pen and the anchor to the control point.
                // From pen (100, 100), deltas (10, 0) and (0, 10) give control (110, 100) and
                // anchor (110, 110).
                cx = x + (float)in->read_sint(n);
                cy = y + (float)in->read_sint(n);
                ax = cx + (float)in->read_sint(n);
                ay = cy + (float)in->read_sint(n);
            } else {
                float dx = 0, dy = 0;
                // One bit marks a general line with both deltas; otherwise a second bit tells a
                // vertical line from a horizontal one, and the other delta stays 0.
                if (in->read_uint(1)) {
                    dx = (float)in->read_sint(n);
                    dy = (float)in->read_sint(n);
                } else if (in->read_uint(1)) {
                    dy = (float)in->read_sint(n);
                } else {
                    dx = (float)in->read_sint(n);
                }
                // Equal control and anchor is how is_straight recognises a line.
                cx = ax = x + dx;
                cy = ay = y + dy;
            }
            const edge e(cx, cy, ax, ay);
            m_edges.push_back(e);
            ++current.m_edge_count;
            // The pen follows the stored anchor, not the local one, as the constructor may have
            // replaced a non-finite value.
            x = e.m_ax;
            y = e.m_ay;
            continue;
        }
        // The flag bits also fix the order of the fields that follow: move, left fill, right fill,
        // line, new styles. The blocks below must keep that order.
        const int flags = (int)in->read_uint(5);
        if (flags == 0) {
            close_off(false);
            break;
        }
        if (flags & 0x01) {
            close_off(false);
            const int move_bits = (int)in->read_uint(5);
            // A move is measured from the shape's origin, not from the pen.
            x = finite_or_zero(in->read_sint(move_bits));
            y = finite_or_zero(in->read_sint(move_bits));
            current.m_ax = x;
            current.m_ay = y;
        }
        if ((flags & 0x02) && fill_bits > 0) {
            // A path has one set of styles, so a change in mid-outline splits it and the rest goes
            // on from the pen. After a move in the same record the path is already empty and keeps
            // the start just set.
            close_off(true);
            current.m_fill0 = read_style_index(fill_bits, fill_base);
        }
        if ((flags & 0x04) && fill_bits > 0) {
            close_off(true);
            current.m_fill1 = read_style_index(fill_bits, fill_base);
        }
        if ((flags & 0x08) && line_bits > 0) {
            close_off(true);
            current.m_line = read_style_index(line_bits, line_base);
        }
        if (flags & 0x10) {
            if (close_off(false))
                current.m_fill0 = current.m_fill1 = current.m_line = -1;
            // An empty path that makes feed end one sub-shape and begin the next.
            path marker;
            marker.m_first_edge = m_edges.size();
            marker.m_new_shape = true;
            m_paths.push_back(marker);
            // The sizes must be taken before read_styles appends the new arrays; new index widths
            // follow those arrays in the stream.
            fill_base = m_fill_styles.size();
            line_base = m_line_styles.size();
            if (!read_styles(in, tag_type, m))
                break;
            fill_bits = (int)in->read_uint(4);
            line_bits = (int)in->read_uint(4);
        }
    }
    if (in->has_error())
        log_error("shape_character_def::read: the outline runs past the tag\n");
    // A definition lives as long as its movie: the lists give back the room their growth left over.
    m_paths.reserve(m_paths.size());
    m_edges.reserve(m_edges.size());
}

// The id precedes the shape data. read returns no result, so after a logged error the definition
// is still added under its id, with whatever had been read.
void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 2 || tag_type == 22 || tag_type == 32 || tag_type == 83);
    const int id = in->read_u16();
    smart_ptr<shape_character_def> def(new shape_character_def(m->get_player()));
    def->read(in, tag_type, true, m);
    def->set_id(id);
    m->add_character(id, def.get_ptr());
}

// The tesselator's calls must nest: begin_shape, then begin_path, segments and end_path for each
// path, then end_shape. Neither path nor segment calls name a shape, so two shapes cannot be fed
// to one tesselator in alternation.
template <class CALLS, class ACCEPTER>
void shape_character_def::feed(float error_tolerance, ACCEPTER* accepter) const
{
    CALLS::begin_shape(accepter, error_tolerance);
    for (int i = 0; i < m_paths.size(); ++i) {
        const path& p = m_paths[i];
        if (p.m_new_shape) {
            CALLS::end_shape();
            CALLS::begin_shape(accepter, error_tolerance);
            // A marker from the reader ends here; a canvas figure starts its sub-shape with its edges.
            if (p.is_empty())
                continue;
        }
        CALLS::begin_path(zero_based(p.m_fill0), zero_based(p.m_fill1), zero_based(p.m_line), p.m_ax, p.m_ay);
        for (int j = 0; j < p.m_edge_count; ++j) {
            const edge& e = edge_of(p, j);
            CALLS::add_curve_segment(e.m_cx, e.m_cy, e.m_ax, e.m_ay);
        }
        CALLS::end_path();
    }
    CALLS::end_shape();
}

void shape_character_def::tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const
{
    feed<trapezoid_calls>(error_tolerance, accepter);
}

void shape_character_def::tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const
{
    feed<combining_calls>(error_tolerance, accepter);
}

// The bound is a cheap first test. Each path is then tested alone, and the first one with an odd
// number of crossings decides.
bool shape_character_def::point_test_local(float x, float y)
{
    if (!m_bound.point_test(x, y))
        return false;
    for (int i = 0; i < m_paths.size(); ++i)
        if (m_paths[i].point_test(m_edges, x, y))
            return true;
    return false;
}

// On false, pixel_scale is not written and must not be used. An instance with a parent but no root
// gets a scale of 1.
bool instance_pixel_scale(character* instance, float* pixel_scale)
{
    character* parent = instance->get_parent();
    if (parent == nullptr)
        return false;
    root* r = parent->get_root();
    *pixel_scale = r ? r->get_pixel_scale() : 1.0f;
    return true;
}

void shape_character_def::display(character* instance)
{
    float pixel_scale;
    if (!instance_pixel_scale(instance, &pixel_scale))
        return;
    display(instance->get_world_matrix(), instance->get_world_cxform(), pixel_scale, m_fill_styles, m_line_styles);
}

// Styles are passed in, so a caller can draw this outline with others than its own. The cache is
// mutable, which lets this const method add to it.
void shape_character_def::display(const matrix& m, const cxform& cx, float pixel_scale,
                                  const array<fill_style>& fills, const array<line_style>& line_styles) const
{
    const float scale = max_scale(m);
    // A shape scaled to almost nothing has nothing to show, and the division below would blow up.
    if (std::fabs(scale) < 1e-6f)
        return;
    // Twips of curve error that come to one screen pixel, at 20 twips per pixel. World and pixel
    // scale 1 give 20; with both at 2 it is 5.
    const float needed = 20.0f / scale / pixel_scale * s_curve_max_pixel_error;
    // A zero or broken pixel scale would build a new mesh set on every frame.
    if (!std::isfinite(needed) || needed <= 0)
        return;
    for (int i = 0; i < m_cached_meshes.size(); ++i) {
        const float t = m_cached_meshes[i]->get_error_tolerance();
        // A set serves when needed is above its tolerance and at most three times it. Past three
        // times, this set is needlessly fine and the later ones are finer still, so the search
        // ends. With needed = 20, a set at 60 is passed over as too coarse, one at 15 is drawn,
        // and one at 5 ends the search.
        if (needed > 3 * t)
            break;
        if (needed > t) {
            m_cached_meshes[i]->display(m, cx, fills, line_styles);
            return;
        }
    }
    // Building somewhat finer than needed leaves room to zoom in. A need of 20 builds at 15, which
    // then serves needs above 15 and up to 45.
    mesh_set* fresh = new mesh_set(this, needed * 0.75f);
    m_cached_meshes.push_back(fresh);
    fresh->display(m, cx, fills, line_styles);
    // The new set was appended at the end; sorting restores the coarsest-first order before the
    // next search.
    sort_cache();
}

void shape_character_def::sort_cache() const
{
    if (m_cached_meshes.size() > 1)
        std::qsort(m_cached_meshes.data(), (size_t)m_cached_meshes.size(), sizeof(mesh_set*), sort_by_decreasing_error);
}

} // namespace fplayer
