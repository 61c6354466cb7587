/*
 * Checks how the tiled terrain picks its level of detail: when an update is skipped, how the chunk
 * factors converge, what is culled, and what happens at the buffer limits, at tile borders and
 * when a tile is replaced. Each test adds its tile files to a test world, calls Start to load a 3
 * x 3 window, then calls Look, which runs one update for an eye and a target. Looking again from
 * the same place needs RequestLODUpdate first, since an update without enough camera movement is
 * skipped. Results are read from the chunks and from the batches in the pass lists.
 */
#include "Common/terrain/BinTree.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "support/MeshCracks.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace {

typedef PhyVec V;
using authoring::TilePath;
using authoring::TrnTileData;

class TerrainLodTest : public testing::Test {
protected:
    // These switches are static or global and outlive the fixture, so a test that changes them
    // would otherwise alter the ones that run after it.
    void TearDown() override
    {
        TerrainTiled::s_enableFrustumCut = true;
        CBinTreeNode::s_testMinSplitError = 4.0f;
        g_enable_batch = true;
        g_lodFactorDirty = false;
    }
    // The tile files must be added before this. A tile is 64 units wide, so (96, 96) is the middle
    // of tile (1, 1) and the window covers tiles 0 to 2 both ways.
    TerrainTiled& Start()
    {
        TerrainTiled& t = world.Make();
        t.UpdateTiles(V(96, 0, 96));
        t.UpdateTiles(V(96, 0, 96));
        return t;
    }
    void Look(TerrainTiled& t, const V& eye, const V& target)
    {
        t.UpdateLod(eye, target, 1.0f, testkit::FrustumLookingAt(eye, target));
    }
    int Batches(const TerrainTiled& t) const
    {
        int n = 0;
        for (int p = 0; p < TerrainTiled::kPasses; ++p)
            n += t.PassCount(p);
        return n;
    }

    testkit::TerrainWorld world{3, 3};
};

TEST_F(TerrainLodTest, ASmallCameraMoveChangesNothing)
{
    world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 0.0f, 128);
    TerrainTiled& t = Start();
    Look(t, V(96, 40, 40), V(96, 0, 96));
    EXPECT_GT(Batches(t), 0);
    // With the lists emptied by hand, batches found after a Look can only come from an update that
    // really ran. A move of 0.4 is skipped, one of a whole unit is not.
    t.ClearAllPass();
    Look(t, V(96.4f, 40, 40), V(96.3f, 0, 96));
    EXPECT_EQ(Batches(t), 0);
    Look(t, V(97, 40, 40), V(96, 0, 96));
    EXPECT_GT(Batches(t), 0);
}

TEST_F(TerrainLodTest, DistanceFactorsAndTheirConvergence)
{
    world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 0.0f, 128);
    TrnTileData tile(1, 1);
    // A chunk is 8 cells wide, so vertex (4, 4) is the middle of chunk 0 and gives it a single
    // bump.
    tile.SetHeight(4, 4, 1.36f);
    world.Files().Add(TilePath("reef", "terrain", 1, 1, ".trn"), tile.Bytes());
    TerrainTiled& t = Start();
    STerrainChunk& c = t.GetTerrainTile(1, 1)->m_chunks[0];
    // The chunk's centre is 11 units away and its half diagonal 6.4: s = 4.6 squared.
    const V eye = c.m_box.getCenter() + V(11, 0, 0);
    t.RequestLODUpdate();
    Look(t, eye, eye + V(-1, 0, 0));
    EXPECT_NEAR(c.m_targetFactor, 4.93f, 0.005f);
    // One update closes a tenth of the gap: from 1 towards 4.93 gives about 1.39. The target is
    // not reached yet, so the dirty flag stays set.
    EXPECT_NEAR(c.m_curFactor, 1 + 0.1f * (c.m_targetFactor - 1), 1e-4f);
    EXPECT_TRUE(g_lodFactorDirty);
    // A far chunk jumps from 1 towards its factor in steps of a tenth of the gap.
    STerrainChunk& far = t.GetTerrainTile(0, 1)->m_chunks[0];
    const float u = far.m_targetFactor;
    ASSERT_GT(u, 20.0f);
    float expect = 1;
    for (int call = 0; call < 40; ++call) {
        // The step is never below 5% of the current value, which takes over once the gap is under
        // half of it. With a target of 21, a value of 1 moves by 2, but 15 moves by 0.75 and not
        // 0.6. Within 5% of the target the value snaps to it, hence the exact comparison at the
        // end.
        expect += std::max(std::fabs(0.1f * (u - expect)), 0.05f * expect);
        expect = std::min(expect, u);
        if (std::fabs(u - expect) < 0.05f * expect)
            expect = u;
        if (call > 0) {
            t.RequestLODUpdate();
            Look(t, eye, eye + V(-1, 0, 0));
        }
        ASSERT_NEAR(far.m_curFactor, expect, 1e-3f) << call;
    }
    EXPECT_EQ(far.m_curFactor, u);
}

TEST_F(TerrainLodTest, WithoutFrustumCutEveryChunkIsVisible)
{
    world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 0.0f, 128);
    TerrainTiled& t = Start();
    Look(t, V(96, 40, 40), V(96, 40, 0));
    // The camera looks towards z = 0, so this chunk in the far corner lies behind it.
    EXPECT_FALSE(t.GetTerrainTile(2, 2)->m_chunks[63].IsVisible());
    TerrainTiled::s_enableFrustumCut = false;
    t.RequestLODUpdate();
    Look(t, V(96, 40, 40), V(96, 40, 0));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE(t.GetTerrainTile(x, y)->m_chunks[i].IsVisible());
    // One batch for each of the nine tiles.
    EXPECT_EQ(t.PassCount(1), 9);
}

TEST_F(TerrainLodTest, ThePassListsAndTheSharedBufferHaveLimits)
{
    // Rough tiles, fully split: far more indices than the shared buffer holds.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            TrnTileData tile(x, y);
            tile.SetAllHeights([](int c, int r) { return 0.1f * c * c + 0.37f * r * r; });
            world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
        }
    TerrainTiled& t = Start();
    TerrainTiled::s_enableFrustumCut = false;
    // With no error tolerated, the rough ground keeps splitting. The factors approach their
    // targets over several updates, hence the 30 rounds.
    CBinTreeNode::s_testMinSplitError = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 30; ++i) {
        t.RequestLODUpdate();
        Look(t, V(96, 40, 40), V(96, 0, 96));
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("do not fit the shared buffer"), std::string::npos);
    // The first and last match are the same, so the message is printed once and not on each
    // update.
    EXPECT_EQ(log.find("do not fit the shared buffer"), log.rfind("do not fit the shared buffer"));
    ASSERT_GT(t.PassCount(1), 0);
    for (int i = 0; i < t.PassCount(1); ++i) {
        const auto& b = t.Batch(1, i);
        EXPECT_LE(b.first + b.count, (uint32_t)TerrainTiled::kSharedIndices);
    }
    // Pushes beyond the limit of 64 are dropped.
    for (int i = 0; i < 70; ++i)
        t.PushToPass(2, nullptr, 0, 3, nullptr);
    EXPECT_EQ(t.PassCount(2), 64);
}

// Raised vertices along every tile border: splitting beside them forces the triangles across
// the border, in the neighbouring tile, to split as well. Whatever the tiles' parities and
// sides, the window's mesh has no cracks.
TEST_F(TerrainLodTest, SplitsCrossTileBordersWithoutCracks)
{
    // Takes world grid coordinates, so two tiles give their shared border the same heights: column
    // 64 of tile 0 and column 0 of tile 1 are both gx = 64.
    const auto bumps = [](int gx, int gz) {
        return (gx % 64 == 0 && gz % 23 == 7) || (gz % 64 == 0 && gx % 19 == 5) ? 4.0f : 0.0f;
    };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            TrnTileData tile(x, y);
            tile.SetAllHeights([&](int c, int r) { return bumps(64 * x + c, 64 * y + r); });
            world.Files().Add(TilePath("reef", "terrain", x, y, ".trn"), tile.Bytes());
        }
    TerrainTiled& t = Start();
    TerrainTiled::s_enableFrustumCut = false;
    for (int i = 0; i < 30; ++i) {
        t.RequestLODUpdate();
        Look(t, V(96, 10, 96), V(96, 0, 100));
    }
    std::vector<testkit::GridTriangle> triangles;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (const STerrainChunk& c : std::span(t.GetTerrainTile(x, y)->m_chunks, 64))
                for (int i = 0; i + 2 < c.m_indexCount; i += 3) {
                    testkit::GridTriangle tri;
                    for (int v = 0; v < 3; ++v)
                        tri[v] = {64 * x + c.m_indices[i + v] % 65, 64 * y + c.m_indices[i + v] / 65};
                    triangles.push_back(tri);
                }
    // Unsplit, the window has 128 triangles a tile, two for each chunk. Requiring 100 more shows
    // that splitting took place, so the crack check has something to test.
    EXPECT_GT(triangles.size(), 9u * 128u + 100u);
    EXPECT_EQ(testkit::TJunctions(triangles), 0);
}

// A tile leaving its slot takes its batches with it: none is left pointing at it, even while
// the batching is switched off.
TEST_F(TerrainLodTest, AReplacedTileLeavesNoBatches)
{
    world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 0.0f, 128);
    TerrainTiled& t = Start();
    Look(t, V(96, 40, 40), V(96, 0, 96));
    ASSERT_GT(Batches(t), 0);
    g_enable_batch = false;
    // Tile (5, 5) lies outside the loaded window and has to take over a slot in use. All passes
    // must end up empty, and a new update is requested to fill them again.
    t.GetTile(5, 5);
    EXPECT_EQ(Batches(t), 0);
    EXPECT_TRUE(t.IsLodUpdateRequested());
}

} // namespace
