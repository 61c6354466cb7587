// A writer-built 4 x 4 world streamed through the real loading thread while the viewer moves
// across it: the 3 x 3 window follows, heights and line tests answer from the streamed tiles,
// and each frame is drawn on Mesa by both driver generations.
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/TerrainChunk.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "support/MesaDataDevice.h"
#include "support/PhyWriter.h"
#include "support/ScopedLoadingThread.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int StreamW = 64, StreamH = 64;
typedef PhyVec V;
using eng::video::SColor;
using authoring::TilePath;
using authoring::TrnTileData;

ILoadingFile* OpenWorld(const char* path, int mode)
{
    return Game::OpenWorldFile(path, mode == 2);
}

// Tile (x, y) lies flat at height x + 4y and wears a texture of its own colour.
float TileHeight(int x, int y)
{
    return (float)(x + 4 * y);
}

SColor TileColour(int x, int y)
{
    return SColor(40 + 60 * x, 40 + 60 * y, 30, 255);
}

std::string TextureName(int x, int y)
{
    return "texture/tiles/t" + std::to_string(x) + std::to_string(y) + ".tga";
}

class TerrainStreamingMesaTest : public testing::TestWithParam<platform::GLApi> {
protected:
    void SetUp() override
    {
        m_device = std::make_unique<testkit::MesaDataDevice>(GetParam(), StreamW, StreamH);
        m_driver = m_device->getVideoDriver();
        if (!m_driver)
            GTEST_SKIP() << "no headless OpenGL ES context";
        ASSERT_EQ(CCustomMaterialManager::s_instance.load(), nullptr);
        CCustomMaterialManager::newInstance()->Init(*m_driver->getMaterialRendererManager());
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                AddWorldTile(x, y);
        // A crate 2 high on the ground of tile (2, 1), at world (150, 100).
        m_world.Files().Add(TilePath("reef", "phy", 2, 1, ".phy"),
                            testkit::PhyWriter().Shape(3, 0, 0, V(22, -36, 7), V(1, 1, 1)).Bytes());
        m_world.Files().WriteFolder(m_world.Dir().path());
        m_scene = boost::intrusive_ptr<eng::scene::CSceneManager>(
            new eng::scene::CSceneManager(m_driver, nullptr, nullptr, nullptr, nullptr), false);
        m_camera = boost::intrusive_ptr<eng::scene::CCameraSceneNode>(
            new eng::scene::CCameraSceneNode(-1, V(0, 40, 0), V(0, 0, 1)), false);
        m_scene->getRootSceneNode()->addChild(m_camera.get());
        m_scene->setActiveCamera(m_camera.get());
    }
    void TearDown() override
    {
        m_terrain.reset();
        m_world.Reset();
        m_camera = nullptr;
        m_scene = nullptr;
        delete CCustomMaterialManager::s_instance.exchange(nullptr);
        m_device.reset();
        TerrainTiled::s_isGles1 = false;
    }
    void AddWorldTile(int x, int y)
    {
        eng::video::CTextureManager* textures = m_driver->getTextureManager();
        boost::intrusive_ptr<eng::video::CImage> image =
            textures->createImage(eng::video::EPF_A8R8G8B8, eng::core::dimension2d<int>(4, 4));
        image->fill(TileColour(x, y));
        ASSERT_TRUE(textures->addTexture(textures->getHashName(TextureName(x, y).c_str()).c_str(), image, false));
        TrnTileData tile(x, y);
        tile.names = {TextureName(x, y)};
        for (auto& c : tile.chunks)
            c.texture[0] = 0;
        tile.SetAllHeights([x, y](int, int) { return TileHeight(x, y); });
        m_world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
    }
    // One frame of the game: the window follows the viewer, finished reads are applied, the
    // camera looks down at the viewer from behind, and the scene is drawn. Between the window
    // step and the completions, `between` sees the window as the loading thread has it.
    int Frame(const V& viewer, const std::function<void()>& between = {})
    {
        const int settled = m_terrain->UpdateTiles(viewer);
        if (between)
            between();
        while (CLoadingThread::FinishedCount())
            CLoadingThread::ProcessFinished();
        m_camera->setPosition(viewer + V(0, 30, -12));
        m_camera->setTarget(viewer);
        m_camera->updateAbsolutePosition();
        EXPECT_TRUE(m_driver->beginScene(true, true, SColor(0, 0, 255, 255)));
        m_scene->drawAll();
        m_driver->endScene();
        return settled;
    }
    // Frames at the viewer until the window stands and the loader is idle.
    bool Settle(const V& viewer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Frame(viewer) == 1 && !m_terrain->IsWindowPending() && !CLoadingThread::FinishedCount() &&
                CMultiThread::s_instance.get()->PendingJobs() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    SColor CentrePixel()
    {
        const std::vector<eng::u8> px = m_device->pixels();
        const size_t i = (size_t(StreamH / 2) * StreamW + size_t(StreamW / 2)) * 4;
        return SColor(px[i], px[i + 1], px[i + 2], px[i + 3]);
    }
    static bool Near(SColor a, SColor b)
    {
        return std::abs(int(a.getRed()) - int(b.getRed())) < 24 &&
               std::abs(int(a.getGreen()) - int(b.getGreen())) < 24 &&
               std::abs(int(a.getBlue()) - int(b.getBlue())) < 24;
    }
    float LineTest(const V& from, const V& to, _Intersect_Info& info)
    {
        _Intersect_Segment s;
        s.start = from;
        s.end = to;
        CPhysicsGeom::ComputeIntersectLine(s);
        float d = -1;
        return m_terrain->IsIntersectSegment(s, d, nullptr, &info, true, false, false, 0) ? d : -1;
    }

    testkit::ScopedLoadingThread m_loader{&OpenWorld};
    testkit::TerrainWorld m_world{4, 4};
    std::unique_ptr<testkit::MesaDataDevice> m_device;
    eng::video::IVideoDriver* m_driver = nullptr;
    boost::intrusive_ptr<eng::scene::CSceneManager> m_scene;
    boost::intrusive_ptr<eng::scene::CCameraSceneNode> m_camera;
    std::unique_ptr<TerrainTiled> m_terrain;
};

TEST_P(TerrainStreamingMesaTest, TheWindowStreamsAsTheViewerCrossesTheWorld)
{
    m_terrain = std::make_unique<TerrainTiled>(m_driver, m_scene.get());
    ASSERT_TRUE(m_terrain->Initialize());
    // The first window loads at once.
    V viewer(96, 0, 96);
    ASSERT_TRUE(Settle(viewer));
    for (int x : {0, 1, 2})
        for (int y : {0, 1, 2})
            EXPECT_TRUE(m_terrain->IsTileLoaded(x * 64 + 1.0f, y * 64 + 1.0f)) << x << "," << y;
    EXPECT_EQ(m_terrain->GetTerrainTile(3, 1), nullptr);
    EXPECT_TRUE(Near(CentrePixel(), TileColour(1, 1))) << std::hex << CentrePixel().color;

    // Walk east into tile (2, 1): the move waits for its 15th frame, then the new column is
    // read on the loading thread while frames go on.
    bool sawStreaming = false;
    const auto watch = [&] {
        const STerrainTile* incoming = m_terrain->GetTerrainTile(3, 1);
        sawStreaming = sawStreaming || (incoming && !incoming->IsTerrainLoaded());
    };
    for (int step = 0; step < 60; ++step) {
        viewer.X += 1.0f;
        Frame(viewer, watch);
    }
    EXPECT_TRUE(sawStreaming);
    ASSERT_TRUE(Settle(viewer));
    EXPECT_EQ(m_terrain->GetWindowId(), STerrainTile::GetUniqueIDByGrid(2, 1));
    EXPECT_EQ(m_terrain->GetTerrainTile(0, 1), nullptr);
    for (int y : {0, 1, 2}) {
        STerrainTile* tile = m_terrain->GetTerrainTile(3, y);
        ASSERT_NE(tile, nullptr) << y;
        EXPECT_TRUE(tile->IsTerrainLoaded()) << y;
        EXPECT_TRUE(tile->m_pendingJobs.Snapshot().empty()) << y;
    }
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
    EXPECT_TRUE(Near(CentrePixel(), TileColour(2, 1))) << std::hex << CentrePixel().color;

    // Heights come from the streamed tiles, the crate's top from its shape.
    EXPECT_FLOAT_EQ(m_terrain->GetHeight(200, 80, nullptr, nullptr), TileHeight(3, 1));
    EXPECT_FLOAT_EQ(m_terrain->GetHeight(140, 150, nullptr, nullptr), TileHeight(2, 2));
    EXPECT_NEAR(m_terrain->GetHeight(150, 100, 50, nullptr, nullptr, nullptr, nullptr), 8.0f, 1e-4f);
    // Line tests: down onto the streamed ground, and across into the crate's side.
    _Intersect_Info info;
    EXPECT_NEAR(LineTest(V(200, 40, 80), V(200, -10, 80), info), 40 - TileHeight(3, 1), 1e-3f);
    EXPECT_EQ(info.geom, nullptr);
    EXPECT_NEAR(LineTest(V(140, 7, 100), V(160, 7, 100), info), 9.0f, 1e-3f);
    EXPECT_NE(info.geom, nullptr);

    // Walk north into tile (2, 2): row 0 leaves the window, row 3 streams in.
    for (int step = 0; step < 60; ++step) {
        viewer.Z += 1.0f;
        Frame(viewer);
    }
    ASSERT_TRUE(Settle(viewer));
    EXPECT_EQ(m_terrain->GetWindowId(), STerrainTile::GetUniqueIDByGrid(2, 2));
    ASSERT_NE(m_terrain->GetTerrainTile(3, 3), nullptr);
    EXPECT_TRUE(m_terrain->GetTerrainTile(3, 3)->IsTerrainLoaded());
    EXPECT_EQ(m_terrain->GetTerrainTile(2, 0), nullptr);
    EXPECT_FLOAT_EQ(m_terrain->GetHeight(200, 200, nullptr, nullptr), TileHeight(3, 3));
    EXPECT_TRUE(Near(CentrePixel(), TileColour(2, 2))) << std::hex << CentrePixel().color;
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
}

// A tile whose mask gives the upper layers, the shade and the sea light no weight draws its ground
// layer through the one-texture material, with the pixels the layers' pass gives; a mask with
// any weight keeps the layers' pass.
TEST_P(TerrainStreamingMesaTest, AnEmptyMaskDrawsTheGroundLayerAloneWithTheSamePixels)
{
    if (GetParam() != platform::GLApi::ES2)
        GTEST_SKIP() << "the layers' pass is the OpenGL ES 2.0 driver's";
    m_terrain = std::make_unique<TerrainTiled>(m_driver, m_scene.get());
    ASSERT_TRUE(m_terrain->Initialize());
    const V viewer(96, 0, 96);
    ASSERT_TRUE(Settle(viewer));
    STerrainTile* tile = m_terrain->GetTerrainTile(1, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->m_maskEmpty);
    const STerrainChunk& chunk = tile->m_chunks[0];
    ASSERT_NE(chunk.m_groundMaterial, nullptr);
    EXPECT_EQ(chunk.LayersMaterial(), chunk.m_groundMaterial.get());
    Frame(viewer);
    const std::vector<eng::u8> ground = m_device->pixels();
    EXPECT_TRUE(Near(CentrePixel(), TileColour(1, 1))) << std::hex << CentrePixel().color;

    for (int x : {0, 1, 2})
        for (int y : {0, 1, 2})
            m_terrain->GetTerrainTile(x, y)->m_maskEmpty = false;
    EXPECT_EQ(chunk.LayersMaterial(), chunk.m_material.get());
    Frame(viewer);
    EXPECT_TRUE(m_device->pixels() == ground);

    // One weighted mask texel anywhere keeps the tile on the layers' pass.
    std::vector<eng::u8> shade(size_t(64) * 64, 0);
    shade[100] = 1;
    tile->LoadSHW(shade.data(), shade.size(), 64);
    EXPECT_FALSE(tile->m_maskEmpty);
    EXPECT_EQ(chunk.LayersMaterial(), chunk.m_material.get());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TerrainStreamingMesaTest,
                         testing::Values(platform::GLApi::ES2, platform::GLApi::ES1));

} // namespace
