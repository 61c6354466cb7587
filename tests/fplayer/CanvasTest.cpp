/*
 * Draws on a canvas with the calls a script would make and checks the paths, edges, styles and
 * tesselation that result. Drawing calls extend the open path or start a new one, display turns
 * the paths into cached meshes, and a ShapeRecorder collects the triangle strips.
 */
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "ShapeTestKit.h"

#include <gtest/gtest.h>

namespace {
namespace test_CanvasTest {

using namespace fplayer;

namespace {

// Uses identity transforms and the canvas's own styles, so the recorded coordinates are those that
// were drawn.
void draw(const shape_character_def& sh)
{
    sh.display(matrix::identity, cxform::identity, 1.0f, sh.get_fill_styles(), sh.get_line_styles());
}

} // namespace

TEST(Canvas, FilledTriangleIsClosedAndFilled)
{
    smart_ptr<canvas> c(new canvas(nullptr));
    EXPECT_FALSE(c->point_test_local(0, 0)) << "an empty canvas hits nothing";
    c->begin_fill(rgba(255, 0, 0, 255));
    c->line_to(1000, 0);
    c->line_to(1000, 1000);
    c->end_fill();
    ASSERT_EQ(1, c->get_paths().size());
    const path& p = c->get_paths()[0];
    EXPECT_TRUE(p.m_new_shape);
    // Two line_to calls made two edges; end_fill added the third, back to (0, 0).
    ASSERT_EQ(3, p.m_edge_count) << "closed back to the start";
    EXPECT_EQ(0, c->edge_of(p, 2).m_ax);
    EXPECT_EQ(0, p.m_ax) << "lineTo before any moveTo starts at (0, 0)";
    shapetest::ShapeRecorder rh;
    draw(*c);
    ASSERT_EQ(1u, rh.draws.size());
    // Half of 1000 x 1000. The slanted side is the line x = y, so (900, 500) lies inside and (100,
    // 500) outside.
    EXPECT_NEAR(500000, shapetest::strip_area(rh.draws[0].coords), 1);
    EXPECT_TRUE(c->point_test_local(900, 500));
    EXPECT_FALSE(c->point_test_local(100, 500));
    rect b;
    c->get_bound(&b);
    EXPECT_EQ(1000, b.m_x_max);
    EXPECT_EQ(0, b.m_y_min);
}

TEST(Canvas, PathsStartOnMovesAndStyleChanges)
{
    smart_ptr<canvas> c(new canvas(nullptr));
    c->move_to(0, 0);
    EXPECT_EQ(0, c->get_paths().size()) << "moveTo to the pen position does nothing";
    c->set_line_style(40, rgba(0, 0, 0, 255));
    c->move_to(100, 100);
    c->line_to(200, 100);
    ASSERT_EQ(2, c->get_paths().size());
    EXPECT_FALSE(c->get_paths()[1].m_new_shape);
    // Style numbers start at 1, so the first line style is 1 and the second fill, checked below,
    // is 2.
    EXPECT_EQ(1, c->get_paths()[1].m_line);
    EXPECT_EQ(1, c->get_paths()[1].m_edge_count) << "an unfilled path stays open";
    c->begin_fill(rgba(0, 255, 0, 255));
    c->line_to(200, 200);
    // A second fill while a filled path is open closes the first.
    c->begin_fill(rgba(0, 0, 255, 255));
    // This path starts at the pen position (200, 100) and has one drawn edge, to (200, 200); the
    // second begin_fill adds the edge back to (200, 100). The reference is taken after that call,
    // because adding a path may move the array.
    const path& first = c->get_paths()[2];
    EXPECT_EQ(2, first.m_edge_count);
    EXPECT_EQ(200, c->edge_of(first, 1).m_ax);
    EXPECT_EQ(100, c->edge_of(first, 1).m_ay);
    // Each path's run of the canvas's one edge list follows the one before it.
    for (int i = 1; i < c->get_paths().size(); ++i)
        EXPECT_EQ(c->get_paths()[i - 1].m_first_edge + c->get_paths()[i - 1].m_edge_count,
                  c->get_paths()[i].m_first_edge) << i;
    EXPECT_EQ(2, c->get_paths()[3].m_fill0);
}

TEST(Canvas, EveryChangeDropsTheCachedTesselation)
{
    smart_ptr<canvas> c(new canvas(nullptr));
    c->begin_fill(rgba(255, 0, 0, 255));
    c->line_to(1000, 0);
    c->line_to(0, 1000);
    shapetest::ShapeRecorder rh;
    draw(*c);
    EXPECT_EQ(1, c->cached_mesh_count());
    // The new edge empties the cache at once, and the next draw fills it again.
    c->curve_to(-500, 500, 0, 0);
    EXPECT_EQ(0, c->cached_mesh_count());
    draw(*c);
    EXPECT_EQ(1, c->cached_mesh_count());
    c->line_to(INFINITY, NAN);
    const path& p = c->get_paths()[0];
    EXPECT_EQ(0, c->edge_of(p, p.m_edge_count - 1).m_ax) << "script coordinates that are not finite become 0";
    draw(*c);
}

}  // namespace test_CanvasTest
}  // namespace
