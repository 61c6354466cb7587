// A movie on a quad of the 3D scene: the screen mouse cast onto the quad becomes the movie mouse.
#include "fplayer/src/fplayer/scene_node.h"

#include <gtest/gtest.h>

namespace {
namespace test_SceneNodeMouseTest {

using eng::core::CMatrix4;
using eng::core::line3d;
using eng::core::vector3d;
using namespace fplayer;

namespace {

// A 100 x 50 movie whose logical units are half its screen pixels, carried by a node that may move.
struct FakeSurface : scene_node::surface {
    void get_screen_mouse(int& x, int& y) const override
    {
        x = MouseX;
        y = MouseY;
    }
    void get_viewport_size(int& w, int& h) const override
    {
        w = 100;
        h = 50;
    }
    void screen_to_logical(point& p) const override { p = point(p.m_x / 2, p.m_y / 2); }
    CMatrix4<float> get_absolute_transformation() const override { return Transform; }
    line3d<float> get_ray_from_screen_coordinates(int, int) const override
    {
        ++Rays;
        return Ray;
    }
    int MouseX = 0, MouseY = 0;
    CMatrix4<float> Transform;
    line3d<float> Ray;
    mutable int Rays = 0;
};

// Corner 1 is the origin, corner 3 lies along u, corner 0 along v: a 10 x 10 square at z = 0.
const vector3d<float> Corners[4] = {{0, 10, 0}, {0, 0, 0}, {10, 10, 0}, {10, 0, 0}};
const int Indices[6] = {0, 1, 2, 3, 0, 2};

} // namespace

TEST(SceneNodeMouse, RayCastOntoTheQuad)
{
    const struct {
        const char* what;
        line3d<float> ray;
        float tx;
        int x, y;
    } cases[] = {
        {"centre", line3d<float>(5, 5, -10, 5, 5, 10), 0, 25, 12},
        {"beside the quad", line3d<float>(20, 5, -10, 20, 5, 10), 0, -100000, -100000},
        {"quad behind the camera", line3d<float>(5, 5, 10, 5, 5, 20), 0, -100000, -100000},
        {"node moved along x", line3d<float>(7.5f, 5, -10, 7.5f, 5, 10), 5, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSurface s;
        s.Ray = c.ray;
        s.Transform.setTranslation(vector3d<float>(c.tx, 0, 0));
        scene_node node(&s, Corners, Indices);
        int x = 0, y = 0;
        node.get_world_mouse(x, y);
        EXPECT_EQ(c.x, x);
        EXPECT_EQ(c.y, y);
    }
}

TEST(SceneNodeMouse, OneRayUntilTheMouseOrTheNodeMoves)
{
    FakeSurface s;
    s.Ray = line3d<float>(5, 5, -10, 5, 5, 10);
    scene_node node(&s, Corners, Indices);
    int x = 0, y = 0;
    node.get_world_mouse(x, y);
    node.get_world_mouse(x, y);
    EXPECT_EQ(1, s.Rays);
    s.MouseX = 3;
    node.get_world_mouse(x, y);
    EXPECT_EQ(2, s.Rays);
    s.Transform.setTranslation(vector3d<float>(1, 0, 0));
    node.get_world_mouse(x, y);
    EXPECT_EQ(3, s.Rays);

    float lx = 0, ly = 0;
    node.get_local_mouse(nullptr, lx, ly);
    EXPECT_FLOAT_EQ(20.0f * 20, lx) << "world mouse in twips without a parent";
}

}  // namespace test_SceneNodeMouseTest
}  // namespace
