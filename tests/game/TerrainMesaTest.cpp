// The tiled terrain drawn on Mesa by both driver generations: a 3 x 3 window of textured
// tiles seen from above, pixels read back.
#include "support/ResFileManagerListener.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "support/MesaDataDevice.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int W = 64, H = 64;
typedef PhyVec V;
using testkit::TilePath;
using testkit::TrnTileData;

class TerrainMesaTest : public testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        m_device = std::make_unique<testkit::MesaDataDevice>(GetParam(), W, H);
        m_driver = m_device->getVideoDriver();
        if (!m_driver)
            GTEST_SKIP() << "no headless OpenGL ES context";
        // The terrain's materials come from the game's custom material table.
        ASSERT_EQ(CCustomMaterialManager::s_instance.load(), nullptr);
        CCustomMaterialManager::newInstance()->Init(*m_driver->getMaterialRendererManager());
    }
    void TearDown() override
    {
        m_world.Reset();
        m_scene = nullptr;
        delete CCustomMaterialManager::s_instance.exchange(nullptr);
        m_device.reset();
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
        const std::vector<eng::u8> px = m_device->pixels();
        const size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return eng::video::SColor(px[i], px[i + 1], px[i + 2], px[i + 3]);
    }

    std::unique_ptr<testkit::MesaDataDevice> m_device;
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
