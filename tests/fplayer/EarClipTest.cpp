/*
 * Tests polygon filling at two levels. The EarClip tests hand flat rings of floats straight to the
 * triangulator; the PathCombining tests send styled paths through the begin_shape to end_shape
 * sequence and record what reaches a mesh accepter. Results are judged mainly by total area,
 * triangle count and the position of triangle centres, so a different but equally valid choice of
 * ears still passes.
 */
#include "fplayer/src/base/ear_clip_triangulate_float.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_tesselate_new.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
namespace test_EarClipTest {

using namespace fplayer;
using shapetest::list_area;

namespace {

// Flat x, y pairs. The last point joins the first implicitly, so a square is 8 floats.
typedef std::vector<float> Ring;

// The two orders trace the same corners in opposite directions. Outlines here use the default and
// holes pass false, because a hole has to turn against its outline.
Ring square(float x0, float y0, float size, bool turning_left = true)
{
    Ring r = {x0, y0, x0 + size, y0, x0 + size, y0 + size, x0, y0 + size};
    if (!turning_left)
        r = {x0, y0, x0, y0 + size, x0 + size, y0 + size, x0 + size, y0};
    return r;
}

// Ring 0 is the outline and later rings are its holes. The -1 and null arguments run without the
// ear limit and edge output that the debug stop test asks for. The result holds six floats per
// triangle.
std::vector<float> triangulate(const std::vector<Ring>& rings)
{
    std::vector<float> out;
    ear_clip_triangulate::compute(&out, (int)rings.size(), rings.data(), -1, nullptr);
    return out;
}

// Even-odd test: counts the edges crossed by a ray going towards larger x. Comparing both ends
// with the same strict test counts a shared corner once and skips horizontal edges, so the
// division by yj - yi never sees zero.
bool inside_ring(const Ring& r, double x, double y)
{
    bool in = false;
    const size_t n = r.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = r[i * 2], yi = r[i * 2 + 1], xj = r[j * 2], yj = r[j * 2 + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// Every triangle has area and its centre lies in the outline and in no hole.
void expect_contained(const std::vector<float>& tris, const Ring& outline, const std::vector<Ring>& holes)
{
    // A centre test alone would miss a triangle that only partly overlaps a hole; the callers'
    // area sum covers that side.
    for (size_t i = 0; i + 5 < tris.size(); i += 6) {
        const double cx = (tris[i] + tris[i + 2] + tris[i + 4]) / 3, cy = (tris[i + 1] + tris[i + 3] + tris[i + 5]) / 3;
        EXPECT_GT(shapetest::triangle_area(tris[i], tris[i + 1], tris[i + 2], tris[i + 3], tris[i + 4], tris[i + 5]), 0);
        EXPECT_TRUE(inside_ring(outline, cx, cy)) << cx << "," << cy;
        for (const Ring& h : holes)
            EXPECT_FALSE(inside_ring(h, cx, cy)) << cx << "," << cy;
    }
}

} // namespace

TEST(EarClip, Polygons)
{
    // A triangle count of 0 means the count is not checked. The holed square gives 8: 4 + 4
    // corners plus 2 repeated for the bridge make 10, and 10 - 2 = 8. The figure eight gives 2 per
    // lobe, so 4, where a plain ring of 8 points would give 6.
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        double area;
        size_t triangles;
    } cases[] = {
        {"quad", {{0, 0, 100, 0, 120, 80, -10, 100}}, 0, 2},
        {"square with a hole", {square(0, 0, 300), square(100, 100, 100, false)}, 90000 - 10000, 8},
        {"two holes", {square(0, 0, 500), square(50, 50, 100, false), square(300, 200, 100, false)},
         250000 - 20000, 0},
        // A figure eight touching itself at (100, 100): no sliver between the two lobes.
        {"self-touching ring", {{0, 0, 100, 0, 100, 100, 200, 100, 200, 200, 100, 200, 100, 100, 0, 100}}, 20000, 4},
    };
    // The quad's area is 10400, half of 8000 + 12800. The absolute value drops the sign that
    // depends on the turning direction.
    cases[0].area = std::fabs(shapetest::shoelace({{0, 0}, {100, 0}, {120, 80}, {-10, 100}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> tris = triangulate(c.rings);
        EXPECT_NEAR(c.area, list_area(tris), 1e-3);
        if (c.triangles) {
            EXPECT_EQ(c.triangles, tris.size() / 6);
        }
        expect_contained(tris, c.rings[0], std::vector<Ring>(c.rings.begin() + 1, c.rings.end()));
    }
}

TEST(EarClip, DebugStopLeavesTheRestOfTheRing)
{
    // Cutting one ear off the five-point ring leaves four points, hence four edges, each stored as
    // two x, y ends: 16 floats.
    std::vector<float> out, lines;
    const std::vector<Ring> rings = {{0, 0, 100, 0, 150, 50, 100, 100, 0, 100}};
    ear_clip_triangulate::compute(&out, 1, rings.data(), 1, &lines);
    EXPECT_EQ(6u, out.size()) << "one ear, then the stop";
    EXPECT_EQ(4u * 4, lines.size()) << "the four edges left";
}

// Fewer than three points, or points without area, must give an empty list and not a flat
// triangle.
TEST(EarClip, EmptyAndDegenerateInputs)
{
    EXPECT_TRUE(triangulate({}).empty());
    EXPECT_TRUE(triangulate({Ring{}}).empty());
    EXPECT_TRUE(triangulate({Ring{5, 5}}).empty());
    EXPECT_TRUE(triangulate({Ring{0, 0, 10, 10}}).empty());
    EXPECT_TRUE(triangulate({Ring{0, 0, 10, 0, 20, 0}}).empty()) << "collinear";
}

namespace {

// Records one shape's output. begin_triangles opens a new fill entry, and the accept_triangles
// calls that follow append to the last one, so the order of the callbacks matters.
struct Meshes : tesselate_new::mesh_accepter {
    std::vector<std::pair<int, std::vector<float>>> fills;
    std::vector<int> lines;
    int expected = -1;
    bool ended = false;
    void begin_triangles(int style, int count) override
    {
        fills.push_back({style, {}});
        expected = count;
    }
    // Here n counts points, while the count given to begin_triangles is in triangles.
    void accept_triangles(const point c[], int n) override
    {
        for (int i = 0; i < n; ++i) {
            fills.back().second.push_back(c[i].m_x);
            fills.back().second.push_back(c[i].m_y);
        }
    }
    // Three points of two floats make six floats for each announced triangle.
    void end_triangles() override { EXPECT_EQ(expected * 6, (int)fills.back().second.size()); }
    void accept_line_strip(int style, const point[], int) override { lines.push_back(style); }
    void end_shape() override { ended = true; }
};

// Each entry: styles (left, right, line) and the absolute points of one path.
struct Part {
    // A style of -1 means none, because 0 is a real style index.
    int left, right, line;
    std::vector<std::pair<float, float>> points;
};

// Each part needs at least one point, since the first one opens the path. The tesselator holds a
// pointer to the local m until end_shape, so m is returned only after that call.
Meshes combine(const std::vector<Part>& parts)
{
    Meshes m;
    tesselate_new::begin_shape(&m, 1.0f);
    for (const Part& p : parts) {
        tesselate_new::begin_path(p.left, p.right, p.line, p.points[0].first, p.points[0].second);
        // A control point equal to the end point makes the curve a straight line.
        for (size_t i = 1; i < p.points.size(); ++i)
            tesselate_new::add_curve_segment(p.points[i].first, p.points[i].second, p.points[i].first,
                                             p.points[i].second);
        tesselate_new::end_path();
    }
    tesselate_new::end_shape();
    return m;
}

} // namespace

TEST(PathCombining, SeparateEdgesAreGluedIntoOnePolygon)
{
    // Fill on the right of each edge as seen on screen (y down): the ring turns left in the
    // clipper's sense. One edge has its fill on the left and is turned round.
    const Meshes m = combine({{-1, 0, -1, {{0, 0}, {100, 0}}},
                              {-1, 0, -1, {{100, 100}, {0, 100}}},
                              {0, -1, -1, {{100, 100}, {100, 0}}},
                              {-1, 0, -1, {{0, 100}, {0, 0}}}});
    ASSERT_EQ(1u, m.fills.size());
    EXPECT_EQ(0, m.fills[0].first);
    EXPECT_EQ(12u, m.fills[0].second.size()) << "two triangles";
    EXPECT_NEAR(10000, list_area(m.fills[0].second), 1e-3);
    EXPECT_TRUE(m.ended);
}

// The middle edge serves both squares: as drawn it closes the ring of fill 0, and turned round it
// closes the ring of fill 1. The open chain has a fill style but never returns to its start, so
// only its line comes out.
TEST(PathCombining, BothSidedPathsSplitAndOpenChainsStayUnfilled)
{
    // A shared edge with fill 0 on one side and fill 1 on the other between two squares.
    const Meshes m = combine({{-1, 0, -1, {{100, 100}, {0, 100}, {0, 0}, {100, 0}}},
                              {1, 0, -1, {{100, 0}, {100, 100}}},
                              {-1, 1, -1, {{100, 0}, {200, 0}, {200, 100}, {100, 100}}}});
    ASSERT_EQ(2u, m.fills.size());
    EXPECT_NEAR(10000, list_area(m.fills[0].second), 1e-3);
    EXPECT_NEAR(10000, list_area(m.fills[1].second), 1e-3);
    const Meshes open = combine({{-1, 0, 3, {{0, 0}, {100, 0}, {100, 100}}}});
    EXPECT_TRUE(open.fills.empty());
    ASSERT_EQ(1u, open.lines.size());
    EXPECT_EQ(3, open.lines[0]);
}

// Both closed paths carry fill 0 and turn opposite ways, so they must merge into one mesh: 90000 -
// 10000 = 80000.
TEST(PathCombining, RingIsOnePolygonWithAHole)
{
    const Meshes m = combine({{-1, 0, -1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}}},
                              {-1, 0, -1, {{100, 100}, {100, 200}, {200, 200}, {200, 100}, {100, 100}}}});
    ASSERT_EQ(1u, m.fills.size());
    EXPECT_NEAR(80000, list_area(m.fills[0].second), 1e-3);
}

// A shape's outline through the second tesselator.
TEST(PathCombining, ShapeFeedsTheCombiningTesselator)
{
    using namespace authoring::swfshapes;
    // Style numbers in the tag start at 1, with 0 for none, so line style 1 arrives at the
    // accepter as index 0.
    const Bytes tag = defineShape(32, 1, Bounds{0, 1000, 0, 1000}, {solid(1, 2, 3)}, {Line{}}, [](Outline& o) {
        o.styles(0, 1, 1).polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    });
    smart_ptr<shape_character_def> sh = shapetest::read_shape(tag);
    Meshes m;
    sh->tesselate_new(1.0f, &m);
    ASSERT_EQ(1u, m.fills.size());
    EXPECT_NEAR(1e6, list_area(m.fills[0].second), 1e-2);
    EXPECT_EQ(std::vector<int>{0}, m.lines);
}

}  // namespace test_EarClipTest
}  // namespace
