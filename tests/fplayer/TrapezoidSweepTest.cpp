// The one-sweep trapezoids (recut around their middle rectangles, as drawn) against the slab-by-slab
// ones: the same pixels of every style on glyph outlines, random figures and every shape and glyph of
// the conformance movies.
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"
#include "fplayer/src/fplayer/fplayer_trapezoid_sweep.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "support/GlyphOutlines.h"
#include "support/PlayerTestKit.h"
#include "content_kit/ScreenMovie.h"
#include "TrapezoidSpan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
namespace test_TrapezoidSweepTest {

using namespace fplayer;

namespace {

struct Collect : tesselate::trapezoid_accepter {
    tesselate::trapezoid_list traps;
    void accept_trapezoid(int style, const tesselate::trapezoid& t) override { traps.push_back({style, t}); }
    void accept_line_strip(int, const point[], int) override {}
};

// cut: the swept bands recut around their middle rectangles, as the player draws them.
Collect trapezoids_of(const shape_character_def& shape, float tolerance, bool slabs, bool cut = true)
{
    tesselate::use_slabs_only(slabs);
    tesselate::use_core_cuts(cut);
    Collect c;
    shape.tesselate(tolerance, &c);
    tesselate::use_slabs_only(false);
    tesselate::use_core_cuts(true);
    return c;
}

// Pixels covered, per style, sampled at the centres of a side x side grid over the bounds.
typedef std::map<int, std::vector<uint8_t>> Coverage;

Coverage cover(const tesselate::trapezoid_list& traps, const rect& b, int side)
{
    Coverage out;
    const double w = (double)b.m_x_max - b.m_x_min, h = (double)b.m_y_max - b.m_y_min;
    if (!(w > 0) || !(h > 0))
        return out;
    for (const auto& st : traps) {
        const tesselate::trapezoid& t = st.second;
        std::vector<uint8_t>& mask = out[st.first];
        mask.resize((size_t)side * side);
        const int row0 = std::max(0, (int)std::floor((t.m_y0 - b.m_y_min) / h * side - 0.5));
        const int row1 = std::min(side - 1, (int)std::ceil((t.m_y1 - b.m_y_min) / h * side));
        for (int row = row0; row <= row1; ++row) {
            const double y = b.m_y_min + (row + 0.5) * h / side;
            double l = 0, r = 0;
            if (!shapetest::span_at(t, y, &l, &r))
                continue;
            for (int col = 0; col < side; ++col) {
                const double x = b.m_x_min + (col + 0.5) * w / side;
                if (x >= l && x < r)
                    mask[(size_t)row * side + col] = 1;
            }
        }
    }
    return out;
}

rect bounds_of(const tesselate::trapezoid_list& a, const tesselate::trapezoid_list& b)
{
    rect r(1e30f, -1e30f, 1e30f, -1e30f);
    for (const auto* list : {&a, &b})
        for (const auto& st : *list) {
            const tesselate::trapezoid& t = st.second;
            r.m_x_min = std::min({r.m_x_min, t.m_lx0, t.m_lx1});
            r.m_x_max = std::max({r.m_x_max, t.m_rx0, t.m_rx1});
            r.m_y_min = std::min(r.m_y_min, t.m_y0);
            r.m_y_max = std::max(r.m_y_max, t.m_y1);
        }
    return r;
}

// Shapes compared, and those where the sweep (its bands, before any recut) made fewer trapezoids
// than the slabs (it took them), counted only when `counting`: it takes one more tesselation.
struct Tally {
    int shapes = 0;
    int fewer = 0;
    bool counting = false;
};

void compare(const shape_character_def& shape, float tolerance, const std::string& what, Tally* tally)
{
    const Collect slabs = trapezoids_of(shape, tolerance, true);
    const Collect sweep = trapezoids_of(shape, tolerance, false);
    const rect b = bounds_of(slabs.traps, sweep.traps);
    const int side = 160;
    Coverage a = cover(slabs.traps, b, side);
    Coverage c = cover(sweep.traps, b, side);
    long differing = 0;
    for (auto* m : {&a, &c})
        for (auto& entry : *m) {
            std::vector<uint8_t>& x = a[entry.first];
            std::vector<uint8_t>& y = c[entry.first];
            x.resize((size_t)side * side);
            y.resize((size_t)side * side);
        }
    for (auto& entry : a) {
        const std::vector<uint8_t>& y = c[entry.first];
        for (size_t i = 0; i < entry.second.size(); ++i)
            differing += entry.second[i] != y[i];
    }
    ++tally->shapes;
    if (tally->counting && trapezoids_of(shape, tolerance, false, false).traps.size() < slabs.traps.size())
        ++tally->fewer;
    EXPECT_EQ(0, differing) << what << " at tolerance " << tolerance;
}

void quiet(bool, const char*) {}

} // namespace

TEST(TrapezoidSweep, GlyphOutlinesCoverTheSamePixels)
{
    testkit::GlyphOutlines font;
    if (!font.ok())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Tally tally;
    for (float zoom : {1.0f, 10.0f, 100.0f}) {
        for (int code = 33; code < 127; ++code) {
            const char text[2] = {(char)code, 0};
            smart_ptr<canvas> c(new canvas(nullptr));
            font.draw(c.get_ptr(), text);
            compare(*c, 15.0f / zoom, std::string("glyph ") + text, &tally);
        }
        // Glyphs neither cross nor overlap: the sweep takes them, one trapezoid per pair of
        // neighbouring segments where the slabs make one per pair and row.
        smart_ptr<canvas> line(new canvas(nullptr));
        font.draw(line.get_ptr(), "Reef @ gallery 0123456789 {}[]%&$");
        Tally one;
        one.counting = true;
        compare(*line, 15.0f / zoom, "a line of text", &one);
        EXPECT_EQ(1, one.fewer);
    }
}

// Random star polygons with holes, nested figures with a second fill, and figures that cross or
// share edges (which the sweep hands back to the slabs).
TEST(TrapezoidSweep, RandomFiguresCoverTheSamePixels)
{
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> jitter(0, 0.9f), unit(0, 1);
    const auto polygon = [&](int n, float cx, float cy, float r0, float r1) {
        std::vector<point> p;
        for (int i = 0; i < n; ++i) {
            const float a = (i + jitter(rng)) * 6.2831853f / n;
            const float r = r0 + (r1 - r0) * unit(rng);
            p.push_back(point(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))));
        }
        return p;
    };
    const auto figure = [](canvas* c, const std::vector<point>& p, bool backwards) {
        const int n = (int)p.size();
        c->move_to(p[0].m_x, p[0].m_y);
        for (int i = 1; i <= n; ++i) {
            const point& q = p[(size_t)(backwards ? n - i : i) % (size_t)n];
            c->line_to(q.m_x, q.m_y);
        }
    };
    Tally tally;
    tally.counting = true;
    for (int round = 0; round < 60; ++round) {
        smart_ptr<canvas> c(new canvas(nullptr));
        const int n = 5 + round * 7;
        c->begin_fill(rgba(10, 20, 30, 255));
        figure(c.get_ptr(), polygon(n, 0, 0, 3000, 9000), round % 2 == 1);
        if (round % 3 != 0)
            figure(c.get_ptr(), polygon(n / 2 + 3, 0, 0, 500, 2000), round % 2 == 0);
        c->end_fill();
        if (round % 4 == 1) {
            // A second fill well inside the first.
            c->begin_fill(rgba(200, 0, 0, 255));
            figure(c.get_ptr(), polygon(9, 100, 200, 300, 450), false);
            c->end_fill();
        }
        if (round % 5 == 2) {
            // A figure that crosses the first one's outline.
            c->begin_fill(rgba(0, 200, 0, 255));
            figure(c.get_ptr(), polygon(7, 8000, 0, 1000, 3000), false);
            c->end_fill();
        }
        compare(*c, 1.0f, "round " + std::to_string(round), &tally);
    }
    EXPECT_GT(tally.fewer, tally.shapes / 2);
}

// Compares every shape a movie defines; false when the bytes are no movie.
bool compare_movie_shapes(const std::vector<uint8_t>& bytes, const std::string& name, Tally* tally)
{
    testkit::MemoryMovies files;
    files.add("m.swf", bytes);
    smart_ptr<player> p(new player(nullptr));
    movie_def_impl* movie = dynamic_cast<movie_def_impl*>(p->create_movie("m.swf"));
    if (!movie)
        return false;
    for (int id = 0; id < 65536; ++id) {
        if (character_def* ch = movie->get_character_def(id))
            if (shape_character_def* shape = dynamic_cast<shape_character_def*>(ch))
                compare(*shape, 20.0f, name + " shape " + std::to_string(id), tally);
    }
    return true;
}

// Every shape the conformance movies define.
TEST(TrapezoidSweep, ConformanceMovieShapesCoverTheSamePixels)
{
    const char* source = std::getenv("REEF_SOURCE_DIR");
    const std::string root = std::string(source ? source : ".") + "/../shared/conformance/flash-script";
    DIR* dir = opendir(root.c_str());
    if (!dir)
        GTEST_SKIP() << "no conformance corpus at " << root;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    register_log_callback(quiet);
    Tally tally;
    int movies = 0;
    for (const std::string& name : names) {
        std::ifstream in(root + "/" + name + "/test.swf", std::ios::binary);
        if (!in)
            continue;
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (compare_movie_shapes(bytes, name, &tally))
            ++movies;
    }
    register_log_callback(nullptr);
    EXPECT_GT(movies, 300);
    EXPECT_GT(tally.shapes, 100);
}

// Every shape of the content kit's menu movies: the screens the client shows.
TEST(TrapezoidSweep, KitMovieShapesCoverTheSamePixels)
{
    Tally tally;
    for (const auto& [path, spec] : kit::MovieSpecs()) {
        const std::string swf = kit::ScreenMovie(spec);
        EXPECT_TRUE(compare_movie_shapes(std::vector<uint8_t>(swf.begin(), swf.end()), path, &tally)) << path;
    }
    EXPECT_GT(tally.shapes, 1000);
}

// Where segments cross, overlap along a stretch, or are not finite, the sweep gives nothing back;
// an edge drawn both ways with the styles exchanged cancels.
TEST(TrapezoidSweep, HandsBackWhatItCannotSweep)
{
    const auto seg = [](float x0, float y0, float x1, float y1, int l, int r) {
        tesselate::fill_segment f;
        f.m_begin = point(x0, y0);
        f.m_end = point(x1, y1);
        f.m_left_style = l;
        f.m_right_style = r;
        return f;
    };
    struct Case {
        const char* what;
        std::vector<tesselate::fill_segment> segments;
        bool swept;
        size_t trapezoids;
    } cases[] = {
        {"square", {seg(0, 0, 0, 100, -1, 0), seg(100, 0, 100, 100, 0, -1)}, true, 1},
        {"crossing diagonals", {seg(0, 0, 100, 100, -1, 0), seg(100, 0, 0, 100, 0, -1)}, false, 0},
        {"crossing below a shared top", {seg(50, 0, 100, 100, -1, 0), seg(50, 0, 40, 50, 0, -1), seg(40, 50, 120, 100, 0, -1)}, false, 0},
        {"overlapping stretch", {seg(0, 0, 0, 100, -1, 0), seg(0, 0, 0, 50, -1, 0), seg(100, 0, 100, 100, 0, -1)}, false, 0},
        {"not finite", {seg(0, 0, 0, NAN, -1, 0), seg(100, 0, 100, 100, 0, -1)}, false, 0},
        {"cancelling pair",
         {seg(0, 0, 0, 100, -1, 0), seg(50, 0, 50, 100, 0, -1), seg(50, 0, 50, 100, -1, 0), seg(100, 0, 100, 100, 0, -1)},
         true, 1},
        {"shared vertices", {seg(50, 0, 0, 100, -1, 0), seg(50, 0, 100, 100, 0, -1), seg(0, 100, 50, 200, -1, 0), seg(100, 100, 50, 200, 0, -1)}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tesselate::trapezoid_list out;
        EXPECT_EQ(c.swept, tesselate::sweep_trapezoids(c.segments, &out));
        EXPECT_EQ(c.trapezoids, out.size());
    }
}

} // namespace test_TrapezoidSweepTest
} // namespace
