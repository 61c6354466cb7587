#include "Common/terrain/BinTree.h"
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "Common/thread/GameThreadId.h"
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/GameWorld.h"
#include "Game/game/MapReplace.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "support/PhyWriter.h"
#include "support/ScopedLoadingThread.h"
#include "support/TempDir.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {

using authoring::TilePath;
using authoring::TrnTileData;
typedef PhyVec V;

ILoadingFile* OpenWorld(const char* path, int mode)
{
    return Game::OpenWorldFile(path, mode == 2);
}

// A 4 x 4 world "reef" of flat tiles at height 2 served from a temporary folder, with the
// real loading thread.
class TiledTerrainTest : public testing::Test {
protected:
    void SetUp() override { world.Files().AddFlatTiles("reef", 0, 4, 0, 4, 2.0f, 128); }
    void TearDown() override { world.Reset(); }

    TerrainTiled& Make() { return world.Make(); }
    // Centres the window on the viewer and lets it settle.
    int Settle(const V& viewer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int r = 0;
        while ((r = world.Terrain()->UpdateTiles(viewer)) != 1 && std::chrono::steady_clock::now() < deadline) {
            CLoadingThread::ProcessFinished();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return r;
    }

    testkit::ScopedLoadingThread loader{&OpenWorld};
    testkit::TerrainWorld world{4, 4};
};

TEST_F(TiledTerrainTest, TheFirstWindowLoadsAtOnceAndWrapsAroundTheWorld)
{
    TerrainTiled& t = Make();
    EXPECT_EQ(t.UpdateTiles(V(0.5f, 0, 0.5f)), 0);
    EXPECT_TRUE(t.IsWindowPending());
    for (int x : {3, 0, 1})
        for (int y : {3, 0, 1}) {
            ASSERT_NE(t.GetTerrainTile(x, y), nullptr) << x << "," << y;
            EXPECT_TRUE(t.GetTerrainTile(x, y)->IsTerrainLoaded());
        }
    EXPECT_EQ(t.GetTerrainTile(2, 0), nullptr);
    EXPECT_EQ(t.UpdateTiles(V(0.5f, 0, 0.5f)), 1);
    EXPECT_FALSE(t.IsWindowPending());
    EXPECT_TRUE(t.IsTileLoaded(0.5f, 0.5f));
    EXPECT_FALSE(t.IsTileLoaded(130, 130));
    EXPECT_FLOAT_EQ(t.GetHeight(10.3f, 20.6f, nullptr, nullptr), 2.0f);
}

TEST_F(TiledTerrainTest, AViewerJustLeftOfZeroIsOnTileMinusOne)
{
    world.World().m_tileMaxX = 0;
    world.World().m_tileMaxZ = 0;
    TerrainTiled& t = Make();
    t.UpdateTiles(V(-0.5f, 0, 0.5f));
    EXPECT_NE(t.GetTerrainTile(-1, 0), nullptr);
    EXPECT_NE(t.GetTerrainTile(-2, -1), nullptr);
    EXPECT_EQ(t.GetTerrainTile(1, 0), nullptr);
    // Tiles without files are flat defaults ten units under the water.
    EXPECT_FLOAT_EQ(t.GetHeight(-60.0f, 3.0f, nullptr, nullptr), -10.0f);
}

TEST_F(TiledTerrainTest, AOneTileMoveWaitsFifteenCallsAndStreams)
{
    TerrainTiled& t = Make();
    ASSERT_EQ(Settle(V(32, 0, 32)), 1);
    const uint32_t before = t.GetWindowId();
    for (int i = 1; i < 15; ++i) {
        EXPECT_EQ(t.UpdateTiles(V(70, 0, 32)), 0);
        EXPECT_EQ(t.GetWindowId(), before) << i;
    }
    EXPECT_EQ(t.UpdateTiles(V(70, 0, 32)), 0);
    EXPECT_EQ(t.GetWindowId(), STerrainTile::GetUniqueIDByGrid(1, 0));
    // The new column comes through the loading thread.
    STerrainTile* incoming = t.GetTerrainTile(2, 0);
    ASSERT_NE(incoming, nullptr);
    EXPECT_FALSE(t.IsTileLoaded(130, 10));
    ASSERT_EQ(Settle(V(70, 0, 32)), 1);
    while (CLoadingThread::FinishedCount())
        CLoadingThread::ProcessFinished();
    EXPECT_TRUE(t.IsTileLoaded(130, 10));
    EXPECT_EQ(incoming->m_stateFlags, 15u);
    EXPECT_FLOAT_EQ(t.GetHeight(130, 10, nullptr, nullptr), 2.0f);
    // The column's other files may still be on the worker: every buffer comes back once they finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CLoadingThread::AllocatedBytes() != 0 && std::chrono::steady_clock::now() < deadline) {
        CLoadingThread::ProcessFinished();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
}

TEST_F(TiledTerrainTest, ATwoTileJumpMovesAtOnceAndLoadsSynchronously)
{
    TerrainTiled& t = Make();
    ASSERT_EQ(Settle(V(32, 0, 32)), 1);
    EXPECT_EQ(t.UpdateTiles(V(160, 0, 32)), 0);
    EXPECT_EQ(t.GetWindowId(), STerrainTile::GetUniqueIDByGrid(2, 0));
    EXPECT_TRUE(t.IsTileLoaded(200, 10));
}

TEST_F(TiledTerrainTest, CompletionsForReplacedTilesAreDropped)
{
    TerrainTiled& t = Make();
    ASSERT_EQ(Settle(V(32, 0, 32)), 1);
    for (int i = 0; i < 15; ++i)
        t.UpdateTiles(V(70, 0, 32));
    // Tile (2, 0) is loading; a jump replaces the whole window before it completes.
    ASSERT_NE(t.GetTerrainTile(2, 0), nullptr);
    t.UpdateTiles(V(32, 0, 160));
    ASSERT_EQ(Settle(V(32, 0, 160)), 1);
    EXPECT_EQ(t.GetTerrainTile(2, 0), nullptr);
    EXPECT_TRUE(t.IsTileLoaded(32, 160));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((CMultiThread::s_instance.get()->PendingJobs() || CLoadingThread::FinishedCount()) &&
           std::chrono::steady_clock::now() < deadline)
        CLoadingThread::ProcessFinished();
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);

    // A completion carrying an old generation for a slot frees its buffer and changes nothing.
    STerrainTile* tile = t.GetTerrainTile(0, 2);
    ASSERT_NE(tile, nullptr);
    const std::string other = [] {
        TrnTileData d(0, 2);
        d.SetAllHeights([](int, int) { return 30.0f; });
        return d.Bytes();
    }();
    ThreadLoadingDesc job;
    job.userData1 = &t;
    job.userData2 = reinterpret_cast<void*>(
        (uintptr_t)tile->m_slot | (uintptr_t)STerrainTile::JOB_TRN << 4 |
        (uintptr_t)((tile->m_generation - 1) & 0xFFFFFF) << 8);
    job.size = (int)other.size();
    job.buffer = CLoadingThread::GetBuffer(job.size);
    std::memcpy(job.buffer, other.data(), other.size());
    job.result = job.size;
    STerrainTile::LoadingDone(&job);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
    EXPECT_FLOAT_EQ(t.GetHeight(10, 140, nullptr, nullptr), 2.0f);
}

TEST_F(TiledTerrainTest, AWorldNarrowerThanTheWindowHoldsEachTileOnceWithMutualTreeLinks)
{
    // Two tiles wide: the window's outer columns name the same tile.
    world.World().m_tileMaxX = 2;
    world.World().m_tileMaxZ = 2;
    TerrainTiled& t = Make();
    const V walk[] = {V(32, 0, 32), V(96, 0, 32), V(96, 0, 96), V(160, 0, 96), V(224, 0, 224), V(32, 0, 160)};
    for (const V& viewer : walk) {
        SCOPED_TRACE(testing::Message() << "viewer at " << viewer.X << "," << viewer.Z);
        ASSERT_EQ(Settle(viewer), 1);
        // Each of the world's four tiles once: a second copy would lie on the first.
        std::set<std::pair<int, int>> tiles;
        int held = 0;
        for (int s = 0; s < TerrainTiled::kSlots; ++s)
            if (const STerrainTile* tile = t.SlotTile(s)) {
                tiles.insert({tile->m_x, tile->m_y});
                ++held;
            }
        EXPECT_EQ(tiles.size(), 4u);
        EXPECT_EQ(held, 4);
        std::set<const CBinTreeRootNode*> live;
        for (int s = 0; s < TerrainTiled::kSlots; ++s)
            if (STerrainTile* tile = t.SlotTile(s))
                live.insert(tile->m_roots, tile->m_roots + 2);
        for (const CBinTreeRootNode* w : live)
            for (int tag = 2; tag <= 3; ++tag) {
                const CBinTreeRootNode* n = w->link[tag];
                if (!n)
                    continue;
                // A link to a wrapper of a tile that has left the window would be followed after it is freed.
                ASSERT_TRUE(live.count(n)) << "a tree links a tile that left the window";
                EXPECT_EQ(n->link[5 - tag], w) << "a tree links a neighbour that links another";
            }
    }
}

TEST_F(TiledTerrainTest, HeightsFollowTheCellSplit)
{
    TrnTileData tile(0, 0);
    tile.SetAllHeights([](int c, int r) {
        static const float h[2][4] = {{0, 0, 4, 10}, {0, 8, 2, 20}};
        return c < 4 && r < 2 ? h[r][c] : 0.0f;
    });
    world.Files().Add(TilePath("reef", "terrain", 0, 0, ".trn"), tile.Bytes());
    TerrainTiled& t = Make();
    Settle(V(32, 0, 32));
    PhyVec n;
    // Odd cell (1, 0): split from (1, 0) to (0, 1); its centre lies on the first triangle.
    EXPECT_NEAR(t.GetHeight(1.5f, 0.5f, &n, nullptr), 6.0f, 1e-4f);
    EXPECT_NEAR(n.Y, 1.0f / std::sqrt(1 + 16 + 64.0f), 1e-4f);
    // Even cell (2, 0) at (0.7, 0.2): the triangle h00, h10, h11.
    EXPECT_NEAR(t.GetHeight(2.7f, 0.2f, nullptr, nullptr), 10.2f, 1e-4f);
    EXPECT_NEAR(t.GetHeight(2.2f, 0.7f, nullptr, nullptr), 4 + 0.7f * -2 + 0.2f * 18, 1e-4f);
}

TEST_F(TiledTerrainTest, WaterStatesAndHoles)
{
    TrnTileData tile(0, 0);
    tile.SetAllHeights([](int c, int) { return c < 8 ? 10.0f : 9.8f; });
    tile.chunks[0] = {0x10000, 1120, {-1, -1, -1}};
    tile.chunks[1] = {0x10000, 1120, {-1, -1, -1}};
    tile.chunks[2].flags = 0x20000;
    tile.liquidType = 2;
    world.Files().Add(TilePath("reef", "terrain", 0, 0, ".trn"), tile.Bytes());
    TerrainTiled& t = Make();
    Settle(V(32, 0, 32));
    WATER_INFO water;
    t.GetHeight(3.3f, 3.3f, nullptr, &water);
    EXPECT_EQ(water.state, 3);
    EXPECT_NEAR(water.level, 11.2f, 1e-4f);
    EXPECT_EQ(water.liquidType, 2);
    t.GetHeight(11.5f, 3.3f, nullptr, &water);
    EXPECT_EQ(water.state, 4);
    t.GetHeight(40.5f, 3.3f, nullptr, &water);
    EXPECT_EQ(water.state, 0);
    EXPECT_EQ(t.GetHeight(20, 3, nullptr, &water), -400.0f);
}

TEST_F(TiledTerrainTest, ShapesAndGroundAnswerSegmentsAndHeights)
{
    using testkit::PhyWriter;
    // A box 2 high on tile (1, 1) at local (10, 10), and a tagged box beside it.
    world.Files().Add(TilePath("reef", "phy", 1, 1, ".phy"), PhyWriter()
                                                         .Shape(3, 0, 0, V(10, -10, 3), V(1, 1, 1))
                                                         .Shape(3, 4, 0, V(20, -10, 3), V(1, 1, 1))
                                                         .Bytes());
    TerrainTiled& t = Make();
    Settle(V(80, 0, 80));
    PhyVec n;
    EXPECT_NEAR(t.GetHeight(74, 74, 50, &n, nullptr, nullptr, nullptr), 4.0f, 1e-4f);
    EXPECT_NEAR(n.Y, 1.0f, 1e-4f);
    // Tag 4 shapes are left out unless asked for; the ground is hit instead.
    EXPECT_NEAR(t.GetHeight(84, 74, 50, nullptr, nullptr, nullptr, nullptr), 2.0f, 1e-4f);
    _Intersect_Segment s;
    s.start.set(84, 50, 74);
    s.end.set(84, -5, 74);
    CPhysicsGeom::ComputeIntersectLine(s);
    float d = 0;
    _Intersect_Info info;
    ASSERT_TRUE(t.IsIntersectSegment(s, d, nullptr, &info, true, false, false, 1));
    EXPECT_NEAR(d, 46.0f, 1e-3f);
    EXPECT_NE(info.geom, nullptr);
    // The chain's owner does not see its own shapes.
    STerrainTile* tile = t.GetTerrainTile(1, 1);
    ASSERT_EQ(tile->m_geoms.size(), 1u);
    Entity* owner = reinterpret_cast<Entity*>(&info);
    tile->m_geoms[0]->m_owner = owner;
    EXPECT_NEAR(t.GetHeight(74, 74, 50, nullptr, owner, nullptr, nullptr), 2.0f, 1e-4f);
    // A real owner hears of its shape's end when the tile goes: this stand-in must not.
    tile->m_geoms[0]->m_owner = nullptr;
    // The ground with the lift and the water surface.
    s.start.set(40, 50, 40);
    s.end.set(40, -5, 40);
    CPhysicsGeom::ComputeIntersectLine(s);
    ASSERT_TRUE(t.IsIntersectSegment(s, d, nullptr, &info, true, false, true, 0));
    EXPECT_NEAR(d, 47.5f, 1e-3f);
    EXPECT_EQ(info.geom, nullptr);
    EXPECT_NEAR(info.point.Y, 2.5f, 1e-3f);
}

TEST_F(TiledTerrainTest, ATallShapeKeepsItsTileBoxWhetherTheTileStreamsOrLoadsAtOnce)
{
    using testkit::PhyWriter;
    // A pillar from y 10 to 30 on tile (2, 0) at local (10, 10), far above the ground at 2.
    world.Files().Add(TilePath("reef", "phy", 2, 0, ".phy"),
                      PhyWriter().Shape(3, 0, 0, V(10, -10, 20), V(1, 1, 10)).Bytes());
    const struct {
        const char* way;
        V start, viewer;
    } cases[] = {
        // One tile over: the column streams, its shapes load before its ground file has come.
        {"streamed", V(32, 0, 32), V(70, 0, 32)},
        {"at once", V(32, 0, 160), V(160, 0, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        TerrainTiled& t = Make();
        ASSERT_EQ(Settle(c.start), 1);
        for (int i = 0; i < 15 && t.GetTerrainTile(2, 0) == nullptr; ++i)
            t.UpdateTiles(c.viewer);
        ASSERT_EQ(Settle(c.viewer), 1);
        const STerrainTile* tile = t.GetTerrainTile(2, 0);
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(tile->m_geoms.size(), 1u);
        EXPECT_GE(tile->m_box.MaxEdge.Y, 29.9f);
        EXPECT_NEAR(tile->m_terrainBox.MaxEdge.Y, 2.0f, 1e-4f);
        // Across the pillar's top half, where only the shape rises.
        _Intersect_Segment s;
        s.start.set(130, 25, 10);
        s.end.set(150, 25, 10);
        CPhysicsGeom::ComputeIntersectLine(s);
        float d = 0;
        _Intersect_Info info;
        EXPECT_TRUE(t.IsIntersectSegment(s, d, nullptr, &info, true, false, false, 0));
        EXPECT_NEAR(d, 7.0f, 1e-3f);
    }
}

TEST_F(TiledTerrainTest, TheReplaceFileFollowsTheWorldName)
{
    world.Files().Add("world/entity_replace/arena_sea.txt", "Rock01  rock02\r\nTREE tree_b");
    world.Files().Add("world/entity_replace/arena_sea.cfg", "a b");
    _mapReplace["arena"] = "arena_sea";
    std::strcpy(Game::m_loadedWorldName, "arena.bin");
    TerrainTiled& t = Make();
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("rock01"), "rock02");
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("tree"), "tree_b");
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("Rock01"), "Rock01");
    _mapReplace["arena"] = "arena_sea.cfg";
    ASSERT_TRUE(t.Initialize());
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("a"), "b");
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("rock01"), "rock01");
    std::strcpy(Game::m_loadedWorldName, "other");
    ASSERT_TRUE(t.Initialize());
    EXPECT_STREQ(t.GetEntityNameWithReplaceMap("a"), "a");
}

TEST_F(TiledTerrainTest, UnsupportedLayoutsAreRefused)
{
    TerrainTiled& t = Make();
    struct Case {
        int patchShift, cellShift, cellSize;
        const char* log;
    } cases[] = {{4, 3, 1, "not supported"}, {3, 2, 1, "not supported"}, {3, 3, 0, "cell size 0"},
                 {3, 3, TerrainTiled::kMaxCellSize + 1, "cell size 513"}};
    for (const Case& c : cases) {
        CGameWorld& w = world.World();
        w.m_patchShift = c.patchShift;
        w.m_cellShift = c.cellShift;
        w.m_cellSize = c.cellSize;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(t.Initialize()) << c.log;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.log), std::string::npos);
    }
}

// Cells of two world units: tiles span 128 units, and the window, the heights, the boxes and the
// segment test all take positions through the cell.
TEST_F(TiledTerrainTest, AWorldOfLargerCellsScalesEveryPosition)
{
    world.World().m_cellSize = 2;
    TrnTileData tile(1, 0);
    tile.SetAllHeights([](int c, int) { return (float)c; });
    world.Files().Add(TilePath("reef", "terrain", 1, 0, ".trn"), tile.Bytes());
    TerrainTiled& t = Make();
    ASSERT_EQ(t.m_cellSize, 2);
    EXPECT_EQ(Settle(V(139, 0, 3)), 1);
    EXPECT_EQ(t.GetWindowId(), STerrainTile::GetUniqueIDByGrid(1, 0));
    EXPECT_TRUE(t.IsTileLoaded(130, 120));
    STerrainTile* loaded = t.GetTerrainTile(1, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->m_terrainBox.MinEdge.X, 128);
    EXPECT_FLOAT_EQ(loaded->m_terrainBox.MaxEdge.Z, 128);
    EXPECT_FLOAT_EQ(loaded->Vertex(3, 5).pos[0], 134);
    EXPECT_FLOAT_EQ(loaded->Vertex(3, 5).pos[2], 10);
    const eng::core::aabbox3d<float>& chunk = loaded->Chunk(9)->m_box;
    EXPECT_FLOAT_EQ(chunk.MinEdge.X, 144);
    EXPECT_FLOAT_EQ(chunk.MaxEdge.X, 162);
    EXPECT_FLOAT_EQ(chunk.MinEdge.Z, 16);
    EXPECT_FLOAT_EQ(chunk.MaxEdge.Z, 34);
    // Cell column 5.5 of the tile lies at x 139: its height is 5.5.
    EXPECT_NEAR(t.GetHeight(139, 3, nullptr, nullptr), 5.5f, 1e-4f);
    _Intersect_Segment s;
    s.start.set(139, 50, 3);
    s.end.set(139, -5, 3);
    CPhysicsGeom::ComputeIntersectLine(s);
    float d = 0;
    ASSERT_TRUE(t.IsIntersectSegment(s, d, nullptr, nullptr, true, false, false, 0));
    EXPECT_NEAR(d, 44.5f, 1e-3f);
}

// Initialised again for a world of another cell size, the terrain loads its tiles again at the
// new size instead of keeping the ones it holds.
TEST_F(TiledTerrainTest, ASecondInitializeWithAnotherCellSizeReloadsTheTiles)
{
    TerrainTiled& t = Make();
    ASSERT_EQ(Settle(V(0.5f, 0, 0.5f)), 1);
    ASSERT_NE(t.GetTerrainTile(1, 0), nullptr);
    EXPECT_FLOAT_EQ(t.GetTerrainTile(1, 0)->m_terrainBox.MinEdge.X, 64);
    world.World().m_cellSize = 2;
    ASSERT_TRUE(t.Initialize());
    EXPECT_EQ(Settle(V(139, 0, 3)), 1);
    STerrainTile* tile = t.GetTerrainTile(1, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->m_terrainBox.MinEdge.X, 128);
    EXPECT_FLOAT_EQ(tile->m_terrainBox.MaxEdge.X, 256);
}

TEST_F(TiledTerrainTest, AWorldPackServesTheTiles)
{
    TrnTileData tile(1, 1);
    tile.SetAllHeights([](int, int) { return 7.0f; });
    world.Files().Add(TilePath("reef", "terrain", 1, 1, ".trn"), tile.Bytes());
    testkit::TempDir packDir;
    ASSERT_TRUE(world.Files().WritePack(packDir.file("map.bin")));
    SetApplicationResourceDir(packDir.path().c_str());
    Game::m_pWorldReader = GameResMgr::CreateZipPatchReader("map.bin", false);
    ASSERT_NE(Game::m_pWorldReader, nullptr);
    SetApplicationResourceDir(world.Dir().path().c_str());
    // Only the pack holds the world: the folder stays empty.
    authoring::WorldFiles none;
    std::swap(world.Files(), none);
    TerrainTiled& t = Make();
    Settle(V(80, 0, 80));
    EXPECT_FLOAT_EQ(t.GetHeight(80, 80, nullptr, nullptr), 7.0f);
    EXPECT_FLOAT_EQ(t.GetHeight(10, 10, nullptr, nullptr), 2.0f);
}

} // namespace
