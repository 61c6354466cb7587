/*
 * Checks how a morph shape blends a start and an end drawing and how it is drawn at a given ratio,
 * 0 being the start and 1 the end. A test writes a tag with defineMorphShape() and reads it with
 * read_morph(). It then calls set_ratio() and inspects the blended styles and edges, or displays a
 * Placed instance and inspects what ShapeRecorder caught. The definition holds one blended result
 * at a time, so its styles and paths belong to the last ratio set.
 */
#include "fplayer/src/fplayer/fplayer_morph2.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "support/PlayerTestKit.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

namespace {
namespace test_MorphTest {

using namespace fplayer;
using namespace authoring::swfshapes;

namespace {

// The character id comes before the shape data, so it is read off first and def->read() starts
// behind it. The movie m matters where a fill names a bitmap; the tests without one leave it null.
smart_ptr<morph2_character_def> read_morph(const Bytes& tag, movie_definition_sub* m = nullptr)
{
    smart_ptr<morph2_character_def> def(new morph2_character_def(nullptr));
    shapetest::read_tag(tag, [&](stream& in, int type) {
        in.read_u16();
        def->read(&in, type, true, m);
    });
    return def;
}

// Both squares start at 0, 0 and run through their corners in the same order, so edge i of one
// pairs with edge i of the other: halfway, the corners at 1000 and 2000 meet at 1500.
const Drawing kSquare = [](Outline& o) { o.styles(1, 0, 1).polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}); };
const Drawing kBigSquare = [](Outline& o) { o.polygon({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}); };

// From black to 200, 100, 50 the blend at ratio 0.5 is 100, 50, 25, with no rounding involved.
MorphLine widths(uint16_t a, uint16_t b)
{
    MorphLine l;
    l.start.width = a;
    l.end.width = b;
    l.start.colour = Colour{0, 0, 0, 255};
    l.end.colour = Colour{200, 100, 50, 255};
    return l;
}

// An instance at a ratio, with a parent so that it has a pixel scale.
struct Placed {
    // Declared before instance, whose initialiser uses it.
    smart_ptr<generic_character> parent;
    smart_ptr<generic_character> instance;
    Placed(character_def* def, float ratio)
        : parent(new generic_character(nullptr, def, nullptr, 1)), instance(new generic_character(nullptr, def, parent.get_ptr(), 2))
    {
        instance->m_ratio = ratio;
        parent->get_world_matrix(); // a plain parent does not refresh its children
    }
};

} // namespace

TEST(Morph, BlendsStylesAndOutlineByRatio)
{
    const Bytes tag = defineMorphShape(46, 1, Bounds{0, 1000, 0, 1000}, Bounds{0, 2000, 0, 2000},
                                       {MorphFill{solid(255, 0, 0), solid(0, 0, 255)}}, {widths(20, 41)}, kSquare,
                                       kBigSquare);
    smart_ptr<morph2_character_def> def = read_morph(tag);
    def->set_ratio(0.5f);
    EXPECT_EQ(31, def->get_line_styles()[0].m_width) << "30.5 plus a half, truncated";
    EXPECT_EQ(rgba(100, 50, 25, 255), def->get_line_styles()[0].m_color);
    // Red falls and blue rises to 127.5, which is rounded up to 128.
    EXPECT_EQ(rgba(128, 0, 128, 255), def->get_fill_styles()[0].m_color);
    ASSERT_EQ(1, def->get_paths().size());
    const path& p = def->get_paths()[0];
    // Edge 1 ends at the corner opposite the origin: 1000 at the start, 2000 at the end.
    EXPECT_EQ(1500, def->edge_of(p, 1).m_ax);
    EXPECT_EQ(1500, def->edge_of(p, 1).m_ay);
    EXPECT_EQ(1, p.m_fill1) << "the fill sides are exchanged";
    EXPECT_EQ(0, p.m_fill0);
    rect b;
    def->get_bound(&b);
    EXPECT_EQ(1500, b.m_x_max);
}

TEST(Morph, TesselatesOncePerRatio)
{
    const Bytes tag = defineMorphShape(46, 1, Bounds{0, 1000, 0, 1000}, Bounds{0, 2000, 0, 2000},
                                       {MorphFill{solid(255, 0, 0), solid(0, 0, 255)}}, {widths(20, 40)}, kSquare,
                                       kBigSquare);
    smart_ptr<morph2_character_def> def = read_morph(tag);
    shapetest::ShapeRecorder rh;
    Placed start(def.get_ptr(), 0.0f);
    def->display(start.instance.get_ptr());
    const mesh_set* first = def->cached_mesh_set();
    ASSERT_NE(nullptr, first);
    ASSERT_FALSE(rh.draws.empty());
    EXPECT_NEAR(1e6, shapetest::strip_area(rh.draws[0].coords), 1) << "the start square, filled";
    // 15 is the tolerance at scale 1. It shrinks with the scale, so the tenfold zoom below gives
    // 1.5 once a new mesh is made.
    EXPECT_FLOAT_EQ(15.0f, first->get_error_tolerance());
    Placed half(def.get_ptr(), 0.5f);
    // Cleared so that draws[0] is the mesh of the new ratio and not the start square again.
    rh.draws.clear();
    def->display(half.instance.get_ptr());
    EXPECT_NEAR(1500.0 * 1500.0, shapetest::strip_area(rh.draws[0].coords), 1);
    // The cache is keyed by the ratio alone: a new scale at the same ratio keeps the old tesselation.
    matrix zoom;
    zoom.m_[0][0] = zoom.m_[1][1] = 10;
    half.instance->set_matrix_ptr(&zoom);
    def->display(half.instance.get_ptr());
    EXPECT_FLOAT_EQ(15.0f, def->cached_mesh_set()->get_error_tolerance());
    // A ratio other than the cached one forces a new mesh, and only then does the zoom count.
    Placed other(def.get_ptr(), 0.25f);
    other.instance->set_matrix_ptr(&zoom);
    def->display(other.instance.get_ptr());
    EXPECT_FLOAT_EQ(1.5f, def->cached_mesh_set()->get_error_tolerance());
    // Without a parent there is no pixel scale: nothing is drawn.
    smart_ptr<generic_character> orphan(new generic_character(nullptr, def.get_ptr(), nullptr, 3));
    rh.draws.clear();
    def->display(orphan.get_ptr());
    EXPECT_TRUE(rh.draws.empty());
}

TEST(Morph, EndEdgesAreMatchedAcrossPathBoundaries)
{
    // Start: two paths of 2 and 3 edges; end: one path of 5 edges.
    const Drawing start = [](Outline& o) {
        o.styles(1, 0, 0).moveTo(0, 0).lineBy(100, 0).lineBy(0, 100);
        o.moveTo(1000, 1000).lineBy(100, 0).lineBy(0, 100).lineBy(-100, 0);
    };
    // The points are 0,0 then 200,0 then 200,200 then 400,200 then 400,400 then 600,400. The first
    // start path uses up end edges 0 and 1, so the second begins with edge 2, which ends at 400,
    // 200.
    const Drawing end = [](Outline& o) {
        o.moveTo(0, 0).lineBy(200, 0).lineBy(0, 200).lineBy(200, 0).lineBy(0, 200).lineBy(200, 0);
    };
    const Bytes tag = defineMorphShape(46, 1, Bounds{0, 1, 0, 1}, Bounds{0, 1, 0, 1},
                                       {MorphFill{solid(1, 1, 1), solid(1, 1, 1)}}, {}, start, end);
    smart_ptr<morph2_character_def> def = read_morph(tag);
    // At ratio 1 the start's coordinates drop out, so the values read back are points of the end
    // drawing.
    def->set_ratio(1.0f);
    const array<path>& p = def->get_paths();
    ASSERT_EQ(2, p.size());
    EXPECT_EQ(0, p[1].m_ax) << "the start point against the end's only path";
    EXPECT_EQ(400, def->edge_of(p[1], 0).m_ax) << "end edge 2";
    EXPECT_EQ(200, def->edge_of(p[1], 0).m_ay);
    EXPECT_EQ(600, def->edge_of(p[1], 2).m_ax) << "end edge 4";
    EXPECT_EQ(400, def->edge_of(p[1], 2).m_ay);
}

TEST(Morph, ShortEndOutlineStopsAtItsLastEdge)
{
    const Drawing end = [](Outline& o) { o.moveTo(0, 0).lineBy(500, 0); };
    const Bytes tag = defineMorphShape(46, 1, Bounds{0, 1, 0, 1}, Bounds{0, 1, 0, 1},
                                       {MorphFill{solid(1, 1, 1), solid(1, 1, 1)}}, {}, kSquare, end);
    smart_ptr<morph2_character_def> def = read_morph(tag);
    def->set_ratio(1.0f);
    const path& p = def->get_paths()[0];
    ASSERT_EQ(4, p.m_edge_count);
    // Edge 0 pairs with the end's single edge; edges 1 to 3 have no partner and stay at its end
    // point, 500.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(500, def->edge_of(p, i).m_ax) << i;
    // No end outline at all: the start stands.
    const Bytes none = defineMorphShape(46, 1, Bounds{0, 1, 0, 1}, Bounds{0, 1, 0, 1},
                                        {MorphFill{solid(1, 1, 1), solid(1, 1, 1)}}, {}, kSquare, [](Outline&) {});
    smart_ptr<morph2_character_def> lone = read_morph(none);
    lone->set_ratio(1.0f);
    EXPECT_EQ(1000, lone->edge_of(lone->get_paths()[0], 0).m_ax);
}

TEST(Morph, BitmapGradientAndLineStyle2Records)
{
    smart_ptr<movie_def_impl> m = shapetest::movie_def();
    // Gives the bitmap fill's id 5 something to resolve to, which is why read_morph() is passed
    // this movie.
    m->add_bitmap_character(5, new bitmap_character(nullptr, new bitmap_info(4, 4), nullptr));
    MorphFill bitmap;
    bitmap.start.type = 0x42;
    bitmap.start.bitmapId = 5;
    bitmap.start.matrix.translateX = 100;
    bitmap.end.matrix.translateX = 300;
    MorphFill grad;
    grad.start.type = grad.end.type = 0x12;
    grad.start.gradient = {{10, Colour{255, 0, 0, 255}}};
    grad.end.gradient = {{21, Colour{0, 0, 255, 255}}};
    MorphLine filled = widths(20, 40);
    // The colours from widths() do not show once a line has a fill: they would blend to 100, 50,
    // 25, but the check below expects white.
    filled.start.hasFill = true;
    filled.start.fill = solid(9, 9, 9);
    MorphLine miter = widths(10, 10);
    miter.start.join = 2;
    miter.start.miterLimit = 0x200;
    const Bytes tag = defineMorphShape(84, 1, Bounds{0, 1, 0, 1}, Bounds{0, 1, 0, 1}, {bitmap, grad},
                                       {filled, miter}, kSquare, kSquare);
    // Set up before the read so that it catches what the parser reports.
    testkit::PlayerLog log;
    smart_ptr<morph2_character_def> def = read_morph(tag, m.get_ptr());
    EXPECT_EQ(0, log.errors());
    def->set_ratio(0.5f);
    ASSERT_EQ(2, def->get_fill_styles().size());
    EXPECT_EQ(0x42, def->get_fill_styles()[0].m_type);
    EXPECT_NE(nullptr, def->get_fill_styles()[0].m_bitmap_character.get_ptr());
    // Halfway between 100 and 300 the shift is 200. It is stored as -200 because the matrix maps
    // from the shape back to the bitmap.
    EXPECT_FLOAT_EQ(-200, def->get_fill_styles()[0].m_bitmap_matrix.m_[0][2]);
    // Ratios 10 and 21 blend to 15.5, which is rounded to 16.
    EXPECT_EQ(16, def->get_fill_styles()[1].m_gradients[0].m_ratio);
    ASSERT_EQ(2, def->get_line_styles().size());
    EXPECT_EQ(rgba(255, 255, 255, 255), def->get_line_styles()[0].m_color) << "a filled line is drawn white";
    EXPECT_EQ(rgba(100, 50, 25, 255), def->get_line_styles()[1].m_color) << "colours after a miter limit";
    EXPECT_EQ(1, def->get_paths().size());
}

// New styles inside the start outline leave the end's style arrays shorter: the blend keeps to
// what both have and the extra start style stands for itself.
TEST(Morph, NewStylesInTheStartOutline)
{
    const Drawing start = [](Outline& o) {
        o.newStyles({solid(0, 255, 0)}, {}, 2, 0);
        o.styles(1, 0, -1).polygon({{0, 0}, {1000, 0}, {1000, 1000}}); // the first style of the new block
    };
    const Bytes tag = defineMorphShape(46, 1, Bounds{0, 1, 0, 1}, Bounds{0, 1, 0, 1},
                                       {MorphFill{solid(255, 0, 0), solid(0, 0, 255)}}, {}, start, kSquare);
    smart_ptr<morph2_character_def> def = read_morph(tag);
    // One fill comes from the style table and one from the block inside the outline. The end has
    // only the first, so index 1 has nothing to blend with.
    ASSERT_EQ(2, def->get_fill_styles().size());
    def->set_ratio(0.5f);
    EXPECT_EQ(rgba(0, 255, 0, 255), def->get_fill_styles()[1].m_color);
    shapetest::ShapeRecorder rh;
    Placed half(def.get_ptr(), 0.5f);
    def->display(half.instance.get_ptr());
    EXPECT_FALSE(rh.draws.empty());
}

}  // namespace test_MorphTest
}  // namespace
