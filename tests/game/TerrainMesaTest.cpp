// The tiled terrain drawn on Mesa by both driver generations: a 3 x 3 window of textured
// tiles seen from above, pixels read back.
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "support/MesaDriver.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 64, H = 64;
typedef PhyVec V;
using testkit::TilePath;
using testkit::TrnTileData;

class TerrainMesaTest : public testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        m_driver = testkit::CreateMesaDriver(m_ctx, GetParam(), W, H);
        if (!m_driver)
            GTEST_SKIP() << "no headless OpenGL ES context";
    }
    void TearDown() override
    {
        m_world.Reset();
        m_scene = nullptr;
        if (m_driver)
            m_driver->drop();
        TerrainTiled::s_isGles1 = false;
    }
    // A solid texture registered under the name the tiles ask for.
    void AddTexture(const char* name, eng::video::SColor colour)
    {
        eng::video::CTextureManager* textures = m_driver->getTextureManager();
        boost::intrusive_ptr<eng::video::CImage> image =
            textures->createImage(eng::video::EPF_A8R8G8B8, eng::core::dimension2d<int>(4, 4));
        image->fill(colour);
        ASSERT_TRUE(textures->addTexture(textures->getHashName(name).c_str(), image, false));
    }
    eng::video::SColor Pixel(int x, int y)
    {
        eng::u8 px[4] = {};
        if (GetParam() == platform::GLApi::ES2)
            m_ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            m_ctx.GLES1()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return eng::video::SColor(px[0], px[1], px[2], px[3]);
    }

    platform::GLContext m_ctx;
    eng::video::IVideoDriver* m_driver = nullptr;
    boost::intrusive_ptr<eng::scene::CSceneManager> m_scene;
    testkit::TerrainWorld m_world{3, 3};
};

TEST_P(TerrainMesaTest, AWindowOfTilesDrawsTheirLayerTexture)
{
    AddTexture("texture/tiles/sand.tga", eng::video::SColor(200, 40, 20, 255));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            TrnTileData tile(x, y);
            tile.names = {"texture/tiles/sand.tga"};
            for (auto& c : tile.chunks)
                c.texture[0] = 0;
            // The centre tile has a hole in its middle chunks: nothing is drawn there.
            if (x == 1 && y == 1)
                for (int i : {27, 28, 35, 36})
                    tile.chunks[i].flags = 0x20000;
            m_world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
        }
    m_world.Files().WriteFolder(m_world.Dir().path());
    m_scene = boost::intrusive_ptr<eng::scene::CSceneManager>(
        new eng::scene::CSceneManager(m_driver, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<eng::scene::CCameraSceneNode> camera(
        new eng::scene::CCameraSceneNode(-1, V(96, 30, 60), V(96, 0, 90)), false);
    m_scene->getRootSceneNode()->addChild(camera.get());
    m_scene->setActiveCamera(camera.get());

    TerrainTiled terrain(m_driver, m_scene.get());
    EXPECT_EQ(TerrainTiled::s_isGles1, GetParam() == platform::GLApi::ES1);
    ASSERT_TRUE(terrain.Initialize());
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(m_driver->beginScene(true, true, eng::video::SColor(0, 0, 255, 255)));
        m_scene->drawAll();
        m_driver->endScene();
    }
    int batches = 0;
    for (int p = 0; p < TerrainTiled::kPasses; ++p)
        batches += terrain.PassCount(p);
    EXPECT_GT(batches, 0);
    // The ground near the camera takes the texture's colour.
    const eng::video::SColor ground = Pixel(W / 2, H - 4);
    EXPECT_GT(ground.getRed(), 150) << ground.color;
    EXPECT_LT(ground.getBlue(), 80) << ground.color;
    // Looking through the hole shows the blue clear colour.
    const eng::video::SColor hole = Pixel(W / 2, H / 2);
    EXPECT_GT(hole.getBlue(), 200) << hole.color;
}

INSTANTIATE_TEST_SUITE_P(Drivers, TerrainMesaTest, testing::Values(platform::GLApi::ES2, platform::GLApi::ES1));

} // namespace
