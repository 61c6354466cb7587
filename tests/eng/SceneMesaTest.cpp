// A scene drawn by the OpenGL ES 2.0 driver on Mesa (headless EGL): a cube seen
// through the scene's camera, pixels read back.
#include "Game/platform/linux/GLContext.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

namespace {
namespace test_SceneMesaTest {

using namespace eng;
using namespace eng::scene;

namespace {

constexpr int W = 64, H = 64;

struct SceneMesaTest : ::testing::Test {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        // A fatal failure in SetUp skips the test body, so the test may use Driver without
        // checking it. TearDown runs even then, hence its null check.
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
    }
    void TearDown() override
    {
        if (Driver)
            Driver->drop();
    }
    // True when the pixel at (x, y), y from the top, is white (the cube) rather than black.
    bool covered(int x, int y)
    {
        u8 px[4] = {};
        // OpenGL counts rows from the bottom, so y is flipped: y = 0 reads row 63.
        Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0] > 200 && px[1] > 200 && px[2] > 200;
    }

    // As a member, the context outlives TearDown, so it still exists when the driver is dropped.
    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

} // namespace

TEST_F(SceneMesaTest, CubeSeenThroughTheCamera)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<video::CMaterial> white = testkit::makeColourMaterial(Driver);
    ASSERT_TRUE(white);
    boost::intrusive_ptr<CMesh> cube =
        createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), Driver, 1);
    ASSERT_TRUE(cube);
    cube->setMaterial(0, white, nullptr);
    boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(cube), false);
    manager->getRootSceneNode()->addChild(node.get());
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -3), core::vector3d<f32>(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    // Each row moves the cube and names which of three points on the middle row it covers: x = 32,
    // 8 and 55.
    const struct {
        const char* what;
        f32 x;
        bool centre, left, right;
    } cases[] = {
        {"at the origin", 0, true, false, false},
        // World +X is on the left of the screen.
        {"moved along +X", 1.2f, false, true, false},
        {"moved along -X", -1.2f, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node->setPosition(core::vector3d<f32>(c.x, 0, 0));
        // This test never calls the manager's update, so the new position is carried into the
        // absolute matrix here.
        node->updateAbsolutePosition();
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        // The flush and the pixel reads come before endScene, while the frame just drawn is
        // current.
        Driver->flush();
        EXPECT_EQ(covered(W / 2, H / 2), c.centre);
        EXPECT_EQ(covered(W / 8, H / 2), c.left);
        EXPECT_EQ(covered(W - 1 - W / 8, H / 2), c.right);
        // Bit 0 picks the right edge and bit 1 the bottom, so corner 3 is (63, 63). Black corners
        // show that the screen was cleared and the cube does not fill it.
        for (int corner : {0, 1, 2, 3})
            EXPECT_FALSE(covered(corner & 1 ? W - 1 : 0, corner & 2 ? H - 1 : 0)) << "corner " << corner;
        EXPECT_TRUE(Driver->endScene());
    }
}

}  // namespace test_SceneMesaTest
}  // namespace
