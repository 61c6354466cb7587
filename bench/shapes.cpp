// Vector shape tesselation speed.
// Plain timed driver: the trapezoid tesselator (mesh-set construction; within 2x of GLU at 10,000
// vertices is the goal) against libGLU's
// tesselator and the ear clipper, on star polygons of 10 to 10,000 vertices and on DejaVu Sans
// glyph outlines at zoom 1 to 1,000; then the first-frame time of a page of glyph shapes with and
// without their ".gsc" cache records.
//   cmake -S . -B build-shapes-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-shapes-bench bench_shapes && build-shapes-bench/bench/bench_shapes
#include "fplayer/src/base/ear_clip_triangulate_float.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"
#include "support/GlyphOutlines.h"
#include "Ratio.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace fplayer;

namespace {

// Registered as the log callback in main, it drops each message so that log output does not mix
// with the printed figures.
void quiet(bool, const char*) {}

typedef std::vector<std::vector<point>> Outline; // closed contours, the first point not repeated

// One ring whose points alternate between radius 10000 (even i) and 4000 (odd i). With n = 10,
// point 0 is (10000, 0) and point 1 lies 36 degrees on at radius 4000. Keep n even, or the last
// and first points are both outer ones and the star loses a notch.
Outline star(int n)
{
    Outline o(1);
    for (int i = 0; i < n; ++i) {
        const double a = i * 6.283185307 / n;
        const double r = (i % 2) ? 4000 : 10000;
        o[0].push_back(point((float)(r * std::cos(a)), (float)(r * std::sin(a))));
    }
    return o;
}

// Records the outline as one filled shape, so the tesselator under test starts from the same kind
// of object as a glyph page. Every ring needs at least one point, since ring[0] is read first.
smart_ptr<canvas> canvas_of(const Outline& o)
{
    smart_ptr<canvas> c(new canvas(nullptr));
    c->begin_fill(rgba(0, 0, 0, 255));
    for (const std::vector<point>& ring : o) {
        c->move_to(ring[0].m_x, ring[0].m_y);
        for (size_t i = 1; i < ring.size(); ++i)
            c->line_to(ring[i].m_x, ring[i].m_y);
        // The outline leaves out the repeated first point, so the closing edge has to be drawn
        // here.
        c->line_to(ring[0].m_x, ring[0].m_y);
    }
    c->end_fill();
    return c;
}

smart_ptr<canvas> glyphs(const testkit::GlyphOutlines& font, const char* text)
{
    smart_ptr<canvas> c(new canvas(nullptr));
    font.draw(c.get_ptr(), text);
    return c;
}

// The flattened closed contours of a shape at a tolerance, through the path-combining feed.
struct Flatten : tesselate::trapezoid_accepter {
    Outline rings;
    // Only the line strips matter to flatten(), so the trapezoids are dropped.
    void accept_trapezoid(int, const tesselate::trapezoid&) override {}
    void accept_line_strip(int, const point c[], int n) override
    {
        // A closed strip ends on its first point, which is left off to suit Outline: a triangle
        // comes as a b c a (n = 4) and is stored as a b c. Strips of three points or fewer enclose
        // no area and are skipped.
        if (n > 3)
            rings.push_back(std::vector<point>(c, c + n - 1));
    }
};

// Replays the shape's paths through the tesselator at the given tolerance and collects the line
// strips it sends to the accepter. Curves come back as straight pieces, so a smaller tolerance
// gives more vertices.
Outline flatten(const shape_character_def& sh, float tolerance)
{
    // Give every path a line so the tesselator hands back its flattened points.
    Flatten f;
    tesselate::begin_shape(&f, tolerance);
    for (int i = 0; i < sh.get_paths().size(); ++i) {
        const path& p = sh.get_paths()[i];
        if (p.is_empty())
            continue;
        tesselate::begin_path(-1, -1, 0, p.m_ax, p.m_ay);
        for (int j = 0; j < p.m_edge_count; ++j) {
            const edge& e = sh.edge_of(p, j);
            tesselate::add_curve_segment(e.m_cx, e.m_cy, e.m_ax, e.m_ay);
        }
        tesselate::end_path();
    }
    tesselate::end_shape();
    return f.rings;
}

void glu_vertex(void*) {}
void glu_begin(GLenum) {}
void glu_end() {}
// GLU calls this where edges cross or points merge and needs a vertex pointer back. One static
// vertex can serve for all of them because glu_vertex ignores the data it is given.
void glu_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out)
{
    static GLdouble spare[3];
    spare[0] = coords[0];
    spare[1] = coords[1];
    spare[2] = 0;
    *out = spare;
}

// The time taken for this includes making and deleting the tesselator and converting the points to
// doubles.
void glu_tesselate(const Outline& o)
{
    GLUtesselator* t = gluNewTess();
    gluTessCallback(t, GLU_TESS_VERTEX, (_GLUfuncptr)glu_vertex);
    gluTessCallback(t, GLU_TESS_BEGIN, (_GLUfuncptr)glu_begin);
    gluTessCallback(t, GLU_TESS_END, (_GLUfuncptr)glu_end);
    gluTessCallback(t, GLU_TESS_COMBINE, (_GLUfuncptr)glu_combine);
    // With the odd rule a contour inside another becomes a hole whichever way it runs.
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // GLU keeps the pointers passed to gluTessVertex until the polygon ends, so all rings are
    // filled before the first one is submitted and must not grow after that.
    std::vector<std::vector<GLdouble>> coords;
    for (const std::vector<point>& ring : o) {
        coords.emplace_back();
        for (const point& p : ring)
            coords.back().insert(coords.back().end(), {p.m_x, p.m_y, 0});
    }
    gluTessBeginPolygon(t, nullptr);
    for (std::vector<GLdouble>& ring : coords) {
        gluTessBeginContour(t);
        for (size_t i = 0; i < ring.size(); i += 3)
            gluTessVertex(t, &ring[i], &ring[i]);
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
    gluDeleteTess(t);
}

// Each ring is passed as a polygon of its own, so an inner contour is triangulated too instead of
// being cut out. The triangles are thrown away; only the time counts.
void ear_clip(const Outline& o)
{
    for (const std::vector<point>& ring : o) {
        std::vector<float> path;
        for (const point& p : ring)
            path.insert(path.end(), {p.m_x, p.m_y});
        std::vector<float> out;
        ear_clip_triangulate::compute(&out, 1, &path, -1, nullptr);
    }
}

void Compare(const char* what, const shape_character_def& sh, float tolerance, int runs, double goal = 0)
{
    // Flattened once, outside the clocks: the peers start from ready points, while mesh_set starts
    // from the shape itself at the same tolerance.
    const Outline flat = flatten(sh, tolerance);
    size_t vertices = 0;
    for (const auto& r : flat)
        vertices += r.size();
    // Each sample builds and destroys runs mesh sets, and the reports divide by runs to get
    // seconds for one.
    const double ours = bench::BestSeconds([&] {
        for (int i = 0; i < runs; ++i)
            mesh_set m(&sh, tolerance);
    });
    // Before the sweep: one trapezoid per neighbouring pair and row of vertices.
    tesselate::use_slabs_only(true);
    const double slabs = bench::BestSeconds([&] {
        for (int i = 0; i < runs; ++i)
            mesh_set m(&sh, tolerance);
    });
    // The switch outlives this call, so it is put back; otherwise the next Compare would time the
    // slab method as ours.
    tesselate::use_slabs_only(false);
    const double glu = bench::BestSeconds([&] {
        for (int i = 0; i < runs; ++i)
            glu_tesselate(flat);
    });
    const double ears = bench::BestSeconds([&] {
        for (int i = 0; i < runs; ++i)
            ear_clip(flat);
    });
    char label[96];
    std::snprintf(label, sizeof label, "%s (%zu vertices)", what, vertices);
    // Seconds per tesselation.
    bench::Report(label, ours / runs, "GLU tesselator", glu / runs, goal);
    bench::Report("", ours / runs, "ear clipper", ears / runs);
    bench::Report("  slab by slab (before)", slabs / runs, "GLU tesselator", glu / runs);
}

// Returns the shape's cache record as bytes. The position after writing is the record's length,
// and it must be read before the rewind to 0. FirstFrame displays the shape first, so that there
// are meshes to write.
std::string cache_of(shape_character_def& sh)
{
    ut_file out(ut_file::memory_buffer);
    sh.output_cached_data(&out);
    const int n = out.get_position();
    std::string bytes((size_t)n, '\0');
    out.set_position(0);
    out.read_bytes(&bytes[0], n);
    return bytes;
}

void FirstFrame(const testkit::GlyphOutlines& f)
{
    const char* lines[] = {"The quick brown fox jumps over the lazy dog", "0123456789 @#%&*()[]{}<>",
                           "Sphinx of black quartz, judge my vow", "Pack my box with five dozen liquor jugs"};
    std::vector<smart_ptr<canvas>> page;
    for (int i = 0; i < 12; ++i)
        page.push_back(glyphs(f, lines[i % 4]));
    matrix m;
    m.m_[0][0] = m.m_[1][1] = 0.05f;
    std::vector<std::string> caches;
    // An untimed pass that fills caches in page order, so caches[i] belongs to page[i].
    for (smart_ptr<canvas>& c : page) {
        c->display(m, cxform::identity, 1.0f, c->get_fill_styles(), c->get_line_styles());
        caches.push_back(cache_of(*c));
    }
    const double tesselating = bench::BestSeconds([&] {
        for (smart_ptr<canvas>& c : page) {
            // Without the flush, display could reuse the meshes of the run before and there would
            // be no tesselation to time.
            c->flush_cache();
            c->display(m, cxform::identity, 1.0f, c->get_fill_styles(), c->get_line_styles());
        }
    });
    const double cached = bench::BestSeconds([&] {
        for (size_t i = 0; i < page.size(); ++i) {
            // A new reader for each run starts at the beginning of the record; making it is part
            // of the cached time.
            ut_file in(ut_file::memory_buffer, (int)caches[i].size(), caches[i].data());
            page[i]->input_cached_data(&in);
            page[i]->display(m, cxform::identity, 1.0f, page[i]->get_fill_styles(), page[i]->get_line_styles());
        }
    });
    bench::Report("first frame, 12 text lines", cached, "tesselating", tesselating);
}

} // namespace

int main()
{
    register_log_callback(quiet);
    std::printf("ours = trapezoid tesselator + stripper (one mesh set); the peers get the same flattened outline;\n"
                "seconds per tesselation\n");
    // Large stars get 2 runs a sample instead of 50 to keep the bench short, and only the
    // 10,000-point star has a goal, a ratio of 2.0.
    for (int n : {10, 100, 1000, 10000}) {
        smart_ptr<canvas> c = canvas_of(star(n));
        char what[64];
        std::snprintf(what, sizeof what, "star of %d", n);
        Compare(what, *c, 1.0f, n >= 1000 ? 2 : 50, n == 10000 ? 2.0 : 0);
    }
    testkit::GlyphOutlines f;
    // A missing font is not a failure: the star figures are already printed and the exit code
    // stays 0.
    if (!f.ok()) {
        std::printf("DejaVuSans.ttf not found: glyph figures skipped\n");
        return 0;
    }
    smart_ptr<canvas> text = glyphs(f, "Reef @ gallery 0123456789");
    for (float zoom : {1.0f, 10.0f, 100.0f, 1000.0f}) {
        char what[64];
        std::snprintf(what, sizeof what, "DejaVu text, zoom %g", zoom);
        // The tolerance shrinks as the zoom grows: 15 at zoom 1, 1.5 at 10, 0.15 at 100 and 0.015
        // at 1000. Finer curves mean more vertices, hence fewer runs from zoom 100 up.
        Compare(what, *text, 20.0f / zoom * 0.75f, zoom >= 100 ? 2 : 10);
    }
    FirstFrame(f);
    return 0;
}
