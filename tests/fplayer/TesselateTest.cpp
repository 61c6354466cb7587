#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"
#include "fplayer/src/fplayer/fplayer_tri_stripper.h"
#include "support/GlyphOutlines.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {
namespace test_TesselateTest {

using namespace fplayer;
using shapetest::shoelace;

namespace {

struct Collect : tesselate::trapezoid_accepter {
    std::vector<std::pair<int, tesselate::trapezoid>> traps;
    std::vector<std::pair<int, std::vector<point>>> lines;
    void accept_trapezoid(int style, const tesselate::trapezoid& t) override { traps.push_back({style, t}); }
    void accept_line_strip(int style, const point c[], int n) override { lines.push_back({style, {c, c + n}}); }

    double area(int style) const
    {
        double a = 0;
        for (const auto& t : traps)
            if (t.first == style)
                a += (t.second.m_y1 - t.second.m_y0) *
                     ((t.second.m_rx0 - t.second.m_lx0) + (t.second.m_rx1 - t.second.m_lx1)) / 2;
        return a;
    }
};

// One path per ring, drawn with the given fills on the left and right.
struct Ring {
    std::vector<point> points;
    int left = -1, right = -1, line = -1;
};

Collect tesselate_rings(const std::vector<Ring>& rings, float tolerance = 1.0f)
{
    Collect c;
    tesselate::begin_shape(&c, tolerance);
    for (const Ring& r : rings) {
        tesselate::begin_path(r.left, r.right, r.line, r.points[0].m_x, r.points[0].m_y);
        for (size_t i = 1; i < r.points.size(); ++i)
            tesselate::add_line_segment(r.points[i].m_x, r.points[i].m_y);
        tesselate::end_path();
    }
    tesselate::end_shape();
    return c;
}

std::vector<point> closed(std::vector<point> p)
{
    p.push_back(p[0]);
    return p;
}

std::vector<point> reversed(std::vector<point> p)
{
    return std::vector<point>(p.rbegin(), p.rend());
}

// A star-shaped polygon: random radii at jittered, evenly spread angles (so no two neighbours
// are more than two steps apart and a small hole at the centre stays inside).
std::vector<point> random_polygon(std::mt19937& rng, int n, float cx, float cy, float r0, float r1)
{
    std::uniform_real_distribution<float> jitter(0, 0.9f), radius(r0, r1);
    std::vector<point> p;
    for (int i = 0; i < n; ++i) {
        const float a = (i + jitter(rng)) * 6.2831853f / n;
        const float r = radius(rng);
        p.push_back(point(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))));
    }
    return p;
}

const std::vector<point> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

} // namespace

TEST(Tesselate, EdgeCasesOfTheSweep)
{
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        int trapezoids;
        double area;
    } cases[] = {
        // Two vertical sides make one slab and one trapezoid; horizontals add nothing.
        {"rectangle", {{closed(kSquare), 0, -1}}, 1, 10000},
        // The same outline the other way round with the styles exchanged.
        {"drawn upward", {{closed(reversed(kSquare)), -1, 0}}, 1, 10000},
        // A shared edge traversed both ways with exchanged styles cancels inside the slab.
        {"cancelling edges",
         {{closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), 0, -1},
          {closed({{100, 0}, {200, 0}, {200, 100}, {100, 100}}), 0, -1}},
         1,
         20000},
        // A bow tie: its diagonals cross inside one slab; exchanging their ends uncrosses them,
        // so the slab is filled whole.
        {"crossing", {{closed({{0, 0}, {100, 0}, {0, 100}, {100, 100}}), 0, -1}}, 1, 10000},
        {"triangle", {{closed({{50, 0}, {100, 100}, {0, 100}}), 0, -1}}, 1, 5000},
        {"no fill", {{closed(kSquare), -1, -1, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Collect out = tesselate_rings(c.rings);
        EXPECT_EQ(c.trapezoids, (int)out.traps.size());
        EXPECT_NEAR(c.area, out.area(0), 1e-3);
        for (const auto& t : out.traps) {
            EXPECT_LE(t.second.m_lx0, t.second.m_rx0);
            EXPECT_LE(t.second.m_lx1, t.second.m_rx1);
        }
    }
}

TEST(Tesselate, LineStripsPerPathBeforeTrapezoids)
{
    const Collect one_point = tesselate_rings({{{{5, 5}}, -1, -1, 2}});
    EXPECT_TRUE(one_point.lines.empty());
    const Collect two = tesselate_rings({{{{5, 5}, {50, 5}}, -1, -1, 2}, {closed(kSquare), 0, -1, 1}});
    ASSERT_EQ(2u, two.lines.size());
    EXPECT_EQ(2, two.lines[0].first);
    EXPECT_EQ(2u, two.lines[0].second.size());
    EXPECT_EQ(1, two.lines[1].first);
    EXPECT_EQ(5u, two.lines[1].second.size());
}

TEST(Tesselate, CurveWithControlOnTheChordIsOneSegment)
{
    Collect c;
    tesselate::begin_shape(&c, 0.01f);
    tesselate::begin_path(-1, -1, 0, 0, 0);
    tesselate::add_curve_segment(50, 50, 100, 100);
    tesselate::end_path();
    tesselate::end_shape();
    ASSERT_EQ(1u, c.lines.size());
    EXPECT_EQ(2u, c.lines[0].second.size());
}

// Every point of the curve lies within the tolerance of the flattened polyline.
TEST(Tesselate, FlatteningStaysWithinTheTolerance)
{
    for (float tolerance : {0.1f, 1.0f, 20.0f}) {
        std::vector<point> pts = {{0, 0}};
        tesselate::subdivide_curve(0, 0, 1000, 3000, 2000, 0, tolerance,
                                   [&](float x, float y) { pts.push_back(point(x, y)); });
        double worst = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            const double x = 2 * t * (1 - t) * 1000 + t * t * 2000, y = 2 * t * (1 - t) * 3000;
            double best = 1e30;
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                const double ax = pts[k].m_x, ay = pts[k].m_y, bx = pts[k + 1].m_x, by = pts[k + 1].m_y;
                const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                double u = len2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2 : 0;
                u = std::max(0.0, std::min(1.0, u));
                best = std::min(best, std::hypot(x - ax - u * (bx - ax), y - ay - u * (by - ay)));
            }
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, tolerance * 1.01) << tolerance;
        EXPECT_FLOAT_EQ(2000, pts.back().m_x);
    }
}

// A script-set extreme zoom asks for a microscopic tolerance: the subdivision depth is capped.
TEST(Tesselate, ExtremeToleranceIsBounded)
{
    for (float tolerance : {1e-30f, NAN}) {
        int pieces = 0;
        tesselate::subdivide_curve(0, 0, 1e6f, 3e6f, 2e6f, 0, tesselate::usable_tolerance(tolerance),
                                   [&](float, float) { ++pieces; });
        EXPECT_LE(pieces, 1 << tesselate::k_max_curve_depth);
    }
    EXPECT_EQ(1.0f, tesselate::usable_tolerance(0));
    EXPECT_EQ(1.0f, tesselate::usable_tolerance(-3));
}

// Random star polygons and rings, both windings: per style, the trapezoids cover the shoelace
// area, and the joined strips of a mesh set cover it too.
TEST(Tesselate, TrapezoidAndStripAreaEqualsShoelaceArea)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        const int n = 6 + round % 17;
        std::vector<Ring> rings;
        const std::vector<point> outer = random_polygon(rng, n, 0, 0, 600, 1000);
        double expected = std::fabs(shoelace(outer));
        const bool ring = round % 2 == 1;
        const bool flip = round % 4 >= 2;
        // Fill on the left of the outline as drawn; the flipped winding puts it on the right.
        rings.push_back({closed(flip ? reversed(outer) : outer), flip ? -1 : 0, flip ? 0 : -1});
        if (ring) {
            const std::vector<point> hole = random_polygon(rng, n, 0, 0, 100, 250);
            expected -= std::fabs(shoelace(hole));
            const std::vector<point> inner = reversed(hole);
            rings.push_back({closed(flip ? reversed(inner) : inner), flip ? -1 : 0, flip ? 0 : -1});
        }
        const Collect out = tesselate_rings(rings);
        EXPECT_NEAR(expected, out.area(0), expected * 1e-4) << "round " << round;

        tri_stripper strips;
        for (const auto& t : out.traps)
            strips.add_trapezoid(point(t.second.m_lx0, t.second.m_y0), point(t.second.m_rx0, t.second.m_y0),
                                 point(t.second.m_lx1, t.second.m_y1), point(t.second.m_rx1, t.second.m_y1));
        std::vector<float> coords;
        for (const point& p : strips.joined()) {
            coords.push_back(p.m_x);
            coords.push_back(p.m_y);
        }
        EXPECT_NEAR(expected, shapetest::strip_area(coords), expected * 1e-4) << "round " << round;
    }
}

TEST(TriStripper, ContinuesStripsAndJoinsThemIntoOne)
{
    tri_stripper s;
    // A triangle's first trapezoid has a point top: it always starts a strip.
    s.add_trapezoid({50, 0}, {50, 0}, {25, 50}, {75, 50});
    EXPECT_EQ(1, s.strip_count());
    s.add_trapezoid({25, 50}, {75, 50}, {0, 100}, {100, 100});
    EXPECT_EQ(1, s.strip_count());
    // A second column of slabs starts its own strip and continues it.
    s.add_trapezoid({200, 0}, {300, 0}, {200, 50}, {300, 50});
    s.add_trapezoid({200, 50}, {300, 50}, {200, 100}, {300, 100});
    EXPECT_EQ(2, s.strip_count());
    const std::vector<point> big = s.joined();
    // Strip one (6 points), two bridge points, then strip two (6 points).
    ASSERT_EQ(14u, big.size());
    EXPECT_TRUE(big[6].bitwise_equal(point(100, 100)));
    EXPECT_TRUE(big[7].bitwise_equal(point(200, 0)));
    std::vector<float> coords;
    for (const point& p : big) {
        coords.push_back(p.m_x);
        coords.push_back(p.m_y);
    }
    EXPECT_NEAR(5000 + 10000, shapetest::strip_area(coords), 1e-3);
}

// DejaVu glyphs (curves, holes, several contours each): the strips of a mesh set cover the area
// of the flattened outline, contour areas summed with their signs.
TEST(Tesselate, GlyphOutlinesFillTheirArea)
{
    testkit::GlyphOutlines font;
    if (!font.ok())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    for (const char* text : {"a", "B", "8", "@", "g", "%"}) {
        smart_ptr<canvas> c(new canvas(nullptr));
        font.draw(c.get_ptr(), text);
        const float tolerance = 1.0f;
        double signed_area = 0;
        for (int i = 0; i < c->get_paths().size(); ++i) {
            const path& p = c->get_paths()[i];
            std::vector<point> ring = {point(p.m_ax, p.m_ay)};
            for (int j = 0; j < p.m_edge_count; ++j) {
                const edge& e = c->edge_of(p, j);
                if (e.is_straight()) {
                    ring.push_back(point(e.m_ax, e.m_ay));
                    continue;
                }
                const point from = ring.back();
                tesselate::subdivide_curve(from.m_x, from.m_y, e.m_cx, e.m_cy, e.m_ax, e.m_ay, tolerance,
                                           [&](float x, float y) { ring.push_back(point(x, y)); });
            }
            signed_area += shoelace(ring);
        }
        mesh_set m(c.get_ptr(), tolerance);
        ASSERT_EQ(1, m.layer_count());
        double covered = 0;
        const mesh_set::layer& l = m.get_layer(0);
        for (int i = 0; i < l.m_meshes.size(); ++i)
            if (l.m_meshes[i])
                covered += shapetest::strip_area(
                    std::vector<float>(l.m_meshes[i]->m_triangle_strip.data(),
                                       l.m_meshes[i]->m_triangle_strip.data() + l.m_meshes[i]->m_triangle_strip.size()));
        EXPECT_GT(covered, 1000.0) << text;
        EXPECT_NEAR(std::fabs(signed_area), covered, std::fabs(signed_area) * 1e-4) << text;
    }
}

// Two strips ending at the same points: the one after the strip used last continues, wrapping round.
TEST(TriStripper, SearchStartsAfterTheLastStripUsed)
{
    tri_stripper s;
    auto slab = [&](float y) { s.add_trapezoid({0, y}, {10, y}, {0, y + 10}, {10, y + 10}); };
    slab(0);
    slab(0); // nothing ends at y 0: a second strip
    slab(10); // both fit: strip 0 (the first after none used)
    slab(10); // only strip 1 is left at y 10
    slab(20); // both fit again: after strip 1 comes strip 0
    ASSERT_EQ(2, s.strip_count());
    const std::vector<point> big = s.joined();
    ASSERT_EQ(16u, big.size());
    EXPECT_TRUE(big[7].bitwise_equal(point(10, 30))) << "strip 0 went on to y 30";
    EXPECT_TRUE(big[15].bitwise_equal(point(10, 20))) << "strip 1 stopped at y 20";
}

}  // namespace test_TesselateTest
}  // namespace
