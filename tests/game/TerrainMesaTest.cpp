// The tiled terrain drawn on Mesa by both driver generations: a 3 x 3 window of textured
// tiles seen from above, their blend layers and shadow, pixels read back.
#include "support/ResFileManagerListener.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "support/FixedMaterials.h"
#include "support/MesaDataDevice.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int W = 64, H = 64;
typedef PhyVec V;
using authoring::TilePath;
using authoring::TrnTileData;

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
    // A 3 x 3 world of red sand tiles with a green weed layer 1 in every chunk, its mask and
    // shadow texels given by (u, v).
    template <class Mask, class Shadow>
    void AddLayeredWorld(Mask mask, Shadow shadow)
    {
        AddTexture("texture/tiles/sand.tga", eng::video::SColor(200, 40, 20, 255));
        AddTexture("texture/tiles/weed.tga", eng::video::SColor(30, 200, 40, 255));
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) {
                TrnTileData tile(x, y);
                tile.names = {"texture/tiles/sand.tga", "texture/tiles/weed.tga"};
                tile.layerFlags = 1;
                for (auto& c : tile.chunks) {
                    c.texture[0] = 0;
                    c.texture[1] = 1;
                }
                m_world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
                m_world.Files().Add(TilePath("reef", "layers", x, y, "_0.msk"), authoring::RawImage(128, mask));
                m_world.Files().Add(TilePath("reef", "layers", x, y, ".shw"), authoring::RawImage(128, shadow));
            }
        m_world.Files().WriteFolder(m_world.Dir().path());
    }

    // A 3 x 3 world of tiles with `texture` as layer 0 of every chunk; `shape(tile, x, y)` may change
    // each tile before it is written.
    template <class Shape>
    void AddGroundWorld(const char* texture, Shape shape)
    {
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) {
                TrnTileData tile(x, y);
                tile.names = {texture};
                for (auto& c : tile.chunks)
                    c.texture[0] = 0;
                shape(tile, x, y);
                m_world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
            }
        m_world.Files().WriteFolder(m_world.Dir().path());
    }

    void AddTexture(const char* name, eng::video::SColor colour)
    {
        eng::video::CTextureManager* textures = m_driver->getTextureManager();
        boost::intrusive_ptr<eng::video::CImage> image =
            textures->createImage(eng::video::EPF_A8R8G8B8, eng::core::dimension2d<int>(4, 4));
        image->fill(colour);
        ASSERT_TRUE(textures->addTexture(textures->getHashName(name).c_str(), image, false));
    }
    // A scene with a camera at eye looking at target.
    void MakeScene(const V& eye, const V& target)
    {
        m_scene = boost::intrusive_ptr<eng::scene::CSceneManager>(
            new eng::scene::CSceneManager(m_driver, nullptr, nullptr, nullptr, nullptr), false);
        boost::intrusive_ptr<eng::scene::CCameraSceneNode> camera(new eng::scene::CCameraSceneNode(-1, eye, target),
                                                                  false);
        m_scene->getRootSceneNode()->addChild(camera.get());
        m_scene->setActiveCamera(camera.get());
    }
    void DrawFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(m_driver->beginScene(true, true, eng::video::SColor(0, 0, 255, 255)));
            m_scene->drawAll();
            m_driver->endScene();
        }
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
    AddGroundWorld("texture/tiles/sand.tga", [](TrnTileData& tile, int x, int y) {
        // The centre tile has a hole in its middle chunks: nothing is drawn there.
        if (x == 1 && y == 1)
            for (int i : {27, 28, 35, 36})
                tile.chunks[i].flags = 0x20000;
    });
    MakeScene(V(96, 30, 60), V(96, 0, 90));

    TerrainTiled terrain(m_driver, m_scene.get());
    EXPECT_EQ(TerrainTiled::s_isGles1, GetParam() == platform::GLApi::ES1);
    ASSERT_TRUE(terrain.Initialize());
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));
    DrawFrames(2);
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

// Every tile: a red base, a green layer 1 over the half of the tile with low x (its mask), and a
// shadow over the band of low z. On 1.1 they are three passes, on 2.0 one shader.
TEST_P(TerrainMesaTest, TheLayerShowsThroughItsMaskAndTheShadowDarkens)
{
    AddLayeredWorld([](int u, int) { return u < 64 ? 255 : 0; }, [](int, int v) { return v < 32 ? 160 : 0; });
    // Looking along +z over the middle of tile (1, 1): its mask edge (x = 96) runs up the
    // middle of the view, low x on the right; its shadow band (z 64 to 80) lies along the bottom.
    MakeScene(V(96, 30, 60), V(96, 0, 90));
    TerrainTiled terrain(m_driver, m_scene.get());
    ASSERT_TRUE(terrain.Initialize());
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));
    STerrainTile* centre = terrain.GetTerrainTile(1, 1);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->m_stateFlags, (uint32_t)(STerrainTile::STATE_TERRAIN | STerrainTile::STATE_MASK0 |
                                               STerrainTile::STATE_SHADOW));
    DrawFrames(2);
    if (TerrainTiled::s_isGles1) {
        EXPECT_GT(terrain.PassCount(1), 0);
        EXPECT_GT(terrain.PassCount(3), 0);
    }
    const auto sum = [](eng::video::SColor c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    const int lowX = W / 2 + 10, highX = W / 2 - 10, lit = H / 2, shaded = H - 3;
    for (int row : {lit, shaded}) {
        const eng::video::SColor layer = Pixel(lowX, row), base = Pixel(highX, row);
        EXPECT_GT(layer.getGreen(), 2 * layer.getRed()) << row << ": " << std::hex << layer.color;
        EXPECT_GT(base.getRed(), 2 * base.getGreen()) << row << ": " << std::hex << base.color;
    }
    for (int column : {lowX, highX}) {
        const eng::video::SColor light = Pixel(column, lit), dark = Pixel(column, shaded);
        EXPECT_LT(sum(dark) * 10, sum(light) * 8) << column << ": " << std::hex << light.color << " " << dark.color;
    }
}

// Water over the ground: the surface is prepared (a chunk-sized quad and its material) and its
// chunks are found in view, but the water pass stays off and the ground shows through.
TEST_P(TerrainMesaTest, TheWaterIsPreparedButNotDrawn)
{
    AddTexture("texture/tiles/sand.tga", eng::video::SColor(200, 40, 20, 255));
    AddGroundWorld("texture/tiles/sand.tga", [](TrnTileData& tile, int, int) {
        for (auto& c : tile.chunks)
            c = {0x10000, 500, {0, -1, -1}};
    });
    MakeScene(V(96, 30, 60), V(96, 0, 90));
    {
        TerrainTiled terrain(m_driver, m_scene.get());
        EXPECT_EQ(TerrainTiled::s_waterMesh, nullptr);
        ASSERT_TRUE(terrain.Initialize());
        ASSERT_NE(TerrainTiled::s_waterMesh, nullptr);
        const eng::scene::CMeshBuffer& quad = *TerrainTiled::s_waterMesh;
        ASSERT_NE(quad.VertexStreams, nullptr);
        EXPECT_EQ(quad.VertexStreams->getVertexCount(), 4u);
        EXPECT_EQ(quad.PrimitiveStream.ElementCount, 6u);
        EXPECT_EQ(quad.PrimitiveStream.getPrimitiveCount(), 2u);
        const float* corners = static_cast<const float*>(quad.VertexStreams->begin()->Buffer->getData());
        EXPECT_FLOAT_EQ(corners[5 * 3 + 0], 8.0f);
        EXPECT_FLOAT_EQ(corners[5 * 3 + 2], 8.0f);
        ASSERT_NE(TerrainTiled::s_waterMaterial, nullptr);
        EXPECT_EQ(TerrainTiled::s_waterMaterial->getMaterialRenderer(),
                  CCustomMaterialManager::s_instance.load()->getRenderer(E_MATERIAL_TYPE_CUSTOM(22)));
        terrain.UpdateTiles(V(96, 0, 96));
        terrain.UpdateTiles(V(96, 0, 96));
        DrawFrames(2);
        EXPECT_FALSE(terrain.VisibleWaterChunks().empty());
        const eng::video::SColor ground = Pixel(W / 2, H - 4);
        EXPECT_GT(ground.getRed(), 150) << std::hex << ground.color;
        EXPECT_LT(ground.getBlue(), 80) << std::hex << ground.color;
    }
    EXPECT_EQ(TerrainTiled::s_waterMesh, nullptr);
    EXPECT_EQ(TerrainTiled::s_waterMaterial, nullptr);
}

// The console's "light" switch reaches the 1.1 layer materials before they draw: with a lit base
// material in every chunk (the terrain's own effects are unlit), switched on the ground shows the
// green light, switched off its plain white; the shadow material and the 2.0 material keep theirs.
TEST_P(TerrainMesaTest, TheConsoleLightSwitchReachesTheFixedFunctionLayers)
{
    AddLayeredWorld([](int, int) { return 0; }, [](int, int) { return 0; });
    MakeScene(V(96, 30, 60), V(96, 0, 90));
    TerrainTiled terrain(m_driver, m_scene.get());
    ASSERT_TRUE(terrain.Initialize());
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));
    const bool before = TerrainTiled::s_enableLight;
    ASSERT_TRUE(before);
    if (!TerrainTiled::s_isGles1) {
        ASSERT_EQ(CCheatParser::ParseCheatCommand("/light"), 1);
        DrawFrames(1);
        ASSERT_GT(terrain.PassCount(1), 0);
        EXPECT_TRUE(terrain.Batch(1, 0).chunk->m_material->isLightEnable());
        CCheatParser::ParseCheatCommand("/light");
        return;
    }
    // One green ambient light; the white vertex colours stand for the material's colours.
    boost::intrusive_ptr<eng::scene::CLightSceneNode> lamp(new eng::scene::CLightSceneNode(), false);
    m_scene->getRootSceneNode()->addChild(lamp.get());
    eng::video::CLight& light = *lamp->getLight();
    light.Type = eng::video::ELT_DIRECTIONAL;
    light.AmbientColor = eng::video::SColorf(0.f, 1.f, 0.f, 1.f);
    light.DiffuseColor = eng::video::SColorf(0.f, 0.f, 0.f, 1.f);
    light.SpecularColor = eng::video::SColorf(0.f, 0.f, 0.f, 1.f);
    eng::video::SFixedGLShaderVertexState vs;
    vs.setLightCount(1);
    vs.setColorMaterialEnable(true);
    boost::intrusive_ptr<eng::video::CMaterial> lit =
        testkit::makeFixedMaterial(m_driver, "litGround", vs, eng::video::SFixedGLShaderFragmentState());
    ASSERT_TRUE(lit);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < ::terrain::kChunks; ++i)
                terrain.GetTerrainTile(x, y)->Chunk(i)->m_gles1Materials[0] = lit;
    const struct {
        const char* what;
        bool light;
    } steps[] = {{"switched on", true}, {"switched off", false}, {"on again", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (TerrainTiled::s_enableLight != step.light) {
            ASSERT_EQ(CCheatParser::ParseCheatCommand("/light"), 1);
        }
        DrawFrames(1);
        ASSERT_GT(terrain.PassCount(0), 0);
        ASSERT_GT(terrain.PassCount(1), 0);
        EXPECT_EQ(lit->isLightEnable(), step.light);
        // The layer's mask is empty: it draws, takes the switch and shows nothing.
        EXPECT_EQ(terrain.Batch(1, 0).chunk->m_gles1Materials[1]->isLightEnable(), step.light);
        if (terrain.PassCount(3) > 0) {
            EXPECT_TRUE(terrain.Batch(3, 0).tile->m_shadowMaterial->isLightEnable());
        }
        const eng::video::SColor ground = Pixel(W / 2, H - 4);
        if (step.light) {
            EXPECT_GT(ground.getGreen(), 200) << std::hex << ground.color;
            EXPECT_LT(ground.getRed(), 120) << std::hex << ground.color;
        } else {
            EXPECT_GT(ground.getRed(), 200) << std::hex << ground.color;
            EXPECT_GT(ground.getGreen(), 200) << std::hex << ground.color;
        }
    }
    // The oldest devices keep their materials' switches.
    g_isDevice2Gor3G = true;
    CCheatParser::ParseCheatCommand("/light");
    DrawFrames(1);
    g_isDevice2Gor3G = false;
    EXPECT_TRUE(lit->isLightEnable());
    EXPECT_TRUE(terrain.Batch(1, 0).chunk->m_gles1Materials[1]->isLightEnable());
    CCheatParser::ParseCheatCommand("/light");
}

// A world wearing a 4 x 4 checker, mipmapped: close above its flat ground the layer texture is
// magnified at every pixel and drawn from level 0 alone, with the frame the mipmapped lookup gives;
// far off along the ground it is minified, where level 0 alone would give another frame, and the
// mipmaps stay, as they do over a sloping tile.
TEST_P(TerrainMesaTest, MagnifiedLayersAreSampledWithoutMipmapsForTheSameFrame)
{
    if (GetParam() != platform::GLApi::ES2)
        GTEST_SKIP() << "the layers' pass is the OpenGL ES 2.0 driver's";
    m_driver->setOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION, true);
    eng::video::CTextureManager* textures = m_driver->getTextureManager();
    boost::intrusive_ptr<eng::video::CImage> image =
        textures->createImage(eng::video::EPF_A8R8G8B8, eng::core::dimension2d<int>(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const eng::video::SColor texel = (x + y) % 2 ? eng::video::SColor(230, 200, 40, 255)
                                                         : eng::video::SColor(20, 40, 160, 255);
            auto* row = reinterpret_cast<eng::u32*>(static_cast<eng::u8*>(image->getData()) + y * image->getPitch());
            row[x] = texel.color;
        }
    boost::intrusive_ptr<eng::video::ITexture> checker =
        textures->addTexture(textures->getHashName("texture/tiles/checker.tga").c_str(), image, false);
    ASSERT_TRUE(checker);
    ASSERT_GT(checker->getLevelCount(), 1);
    const eng::video::E_TEXTURE_FILTER_TYPE mipmapped = checker->getMinFilter();
    AddGroundWorld("texture/tiles/checker.tga", [](TrnTileData& tile, int x, int y) {
        // The far corner tile rises gently towards +x.
        if (x == 2 && y == 2)
            tile.SetAllHeights([](int column, int) { return column * 0.05f; });
    });
    MakeScene(V(100, 8, 99), V(100, 0, 100));
    TerrainTiled terrain(m_driver, m_scene.get());
    ASSERT_TRUE(terrain.Initialize());
    terrain.UpdateTiles(V(96, 0, 96));
    terrain.UpdateTiles(V(96, 0, 96));
    auto frame = [&](bool levelZero) {
        TerrainTiled::s_levelZeroWhenMagnified = levelZero;
        DrawFrames(1);
        TerrainTiled::s_levelZeroWhenMagnified = true;
        return m_device->pixels();
    };

    const std::vector<eng::u8> close = frame(false);
    EXPECT_TRUE(terrain.LayersMagnified(m_driver, 1));
    EXPECT_TRUE(frame(true) == close);
    EXPECT_EQ(checker->getMinFilter(), mipmapped) << "the texture's own filter after the pass";

    eng::scene::ICameraSceneNode* camera = m_scene->getActiveCamera();
    camera->setPosition(V(96, 3, 40));
    camera->setTarget(V(96, 0, 190));
    camera->updateAbsolutePosition();
    const std::vector<eng::u8> far = frame(false);
    EXPECT_FALSE(terrain.LayersMagnified(m_driver, 1));
    EXPECT_TRUE(frame(true) == far);
    // Level 0 alone would change this frame.
    checker->setMinFilter(eng::video::ETFT_LINEAR);
    EXPECT_FALSE(frame(false) == far);
    checker->setMinFilter(mipmapped);

    // Close above the sloping tile: its chunks are not flat, and the bound does not hold for them.
    camera->setPosition(V(164, 12, 163));
    camera->setTarget(V(164, 3, 164));
    camera->updateAbsolutePosition();
    const std::vector<eng::u8> slope = frame(false);
    EXPECT_FALSE(terrain.LayersMagnified(m_driver, 1));
    EXPECT_TRUE(frame(true) == slope);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TerrainMesaTest, testing::Values(platform::GLApi::ES2, platform::GLApi::ES1));

} // namespace
