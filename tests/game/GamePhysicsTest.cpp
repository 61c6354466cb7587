/*
 * Checks which collision shapes a model name loads, and how heights, moves, falls and line tests
 * behave over a small tiled terrain. The shape tests put a pack built in memory into static
 * members of CPhysics, load models through CGamePhysics, and take the pack out again afterwards.
 * The terrain tests start from flat ground at height 2, may replace the files of tile (0, 0), and
 * then call Start, which makes the terrain and updates its tiles, so files have to be added before
 * it.
 */
#include "Game/app/DeviceInfo.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/CGamePhysics.h"
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "authoring/PackWriter.h"
#include "support/PhyWriter.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

typedef PhyVec V;
using testkit::PhyWriter;
using authoring::TilePath;
using authoring::TrnTileData;

// The game physics over a test's own terrain.
class TestPhysics : public CGamePhysics {
public:
    // Null until Start sets it, so a query made before Start runs without terrain.
    TerrainTiled* terrain = nullptr;

protected:
    TerrainTiled* GetTerrain() const override { return terrain; }
};

std::string OneBox(int tag)
{
    return PhyWriter().Shape(3, tag, 0, V(0, 0, 0), V(1, 1, 1)).Bytes();
}

class ModelShapesTest : public testing::Test {
protected:
    void SetUp() override
    {
        authoring::PackWriter pack;
        // The three rock files differ in what the test can see: one box, two shapes, or one plane.
        // Shape count and first type therefore tell which file was loaded.
        pack.add("rock.phy", OneBox(0));
        pack.add("rock_h.phy", PhyWriter().Shape(3, 0, 0, V(0, 0, 0), V(1, 1, 1)).Shape(4, 0, 0, V(0, 0, 0), V(1, 1, 1)).Bytes());
        pack.add("rock_s.phy", PhyWriter().Shape(2, 0, 0, V(0, 0, 0), V(1, 1, 1)).Bytes());
        pack.add("hut.phy", OneBox(0));
        // The tags are deliberately out of order: 1, 2 and 3 belong to the secondary chain, while
        // 0 and 4 join the main one.
        pack.add("hut_inside.phy", PhyWriter()
                                       .Shape(3, 1, 0, V(1, 0, 0), V(1, 1, 1))
                                       .Shape(3, 0, 0, V(2, 0, 0), V(1, 1, 1))
                                       .Shape(3, 2, 0, V(3, 0, 0), V(1, 1, 1))
                                       .Shape(3, 4, 0, V(4, 0, 0), V(1, 1, 1))
                                       .Shape(3, 3, 0, V(5, 0, 0), V(1, 1, 1))
                                       .Bytes());
        const std::string bytes = pack.build();
        // The reader is used long after SetUp returns, when `bytes` is gone, so the pack needs a
        // heap copy of its own.
        char* copy = new char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        IReadResFile* file = createMemoryReadFile(copy, (long)bytes.size(), "misc.bin", true);
        // Case-sensitive, so that the names show which file was asked for.
        CPhysics::s_zipPhysics = new CPackPatchReader(file, false, false);
        file->drop();
        CPhysics::s_physicsPool = new PhysicsGeomPool();
    }
    void TearDown() override
    {
        CPhysics::s_zipPhysics->drop();
        CPhysics::s_zipPhysics = nullptr;
        delete CPhysics::s_physicsPool;
        CPhysics::s_physicsPool = nullptr;
        // The name test leaves this global at the value of its last row, true.
        g_isDevice2Gor3G = false;
    }

    // Follows m_next only, so shapes in a secondary chain are not counted; a null chain gives 0.
    static int Count(const CPhysicsGeom* g)
    {
        int n = 0;
        for (; g; g = g->m_next)
            ++n;
        return n;
    }
};

TEST_F(ModelShapesTest, TheNameRulesPickTheFile)
{
    struct Case {
        const char* model;
        bool lowEnd;
        int shapes;
        int firstType;
    };
    // "ROCK" finds rock.phy in a case-sensitive pack, so names are lowered before the lookup. The
    // ending is judged before that: "_h" is cut, "_H" is not.
    const Case cases[] = {
        {"Rock_H.bdae", false, 2, CPhysicsGeom::TYPE_BOX}, // "_H" stays: rock_h.phy
        {"rock_h.bdae", false, 1, CPhysicsGeom::TYPE_BOX}, // rock.phy
        {"ROCK", false, 1, CPhysicsGeom::TYPE_BOX},
        {"rock.bdae", true, 1, CPhysicsGeom::TYPE_PLANE},  // rock_s.phy
        {"hut.bdae", true, 1, CPhysicsGeom::TYPE_BOX},     // no hut_s.phy
    };
    for (const Case& c : cases) {
        g_isDevice2Gor3G = c.lowEnd;
        CPhysicsGeom* shapes = nullptr;
        ASSERT_TRUE(CGamePhysics::LoadModelPhysics(c.model, shapes, false)) << c.model;
        EXPECT_EQ(Count(shapes), c.shapes) << c.model;
        EXPECT_EQ(shapes->m_type, c.firstType) << c.model;
        CPhysics::DeleteGeom(shapes);
    }
    // Starts as a non-null value to show that a failed load writes null to the output.
    CPhysicsGeom* none = reinterpret_cast<CPhysicsGeom*>(1);
    EXPECT_FALSE(CGamePhysics::LoadModelPhysics("reef.bdae", none, true));
    EXPECT_EQ(none, nullptr);
}

TEST_F(ModelShapesTest, InsideWallsFormTheSecondaryChainInFileOrder)
{
    CPhysicsGeom* shapes = nullptr;
    ASSERT_TRUE(CGamePhysics::LoadModelPhysics("hut.bdae", shapes, true));
    // The box of hut.phy comes first, then the shapes tagged 0 and 4 from hut_inside.phy.
    ASSERT_EQ(Count(shapes), 3);
    EXPECT_EQ(shapes->m_next->m_tag, 0);
    EXPECT_EQ(shapes->m_next->m_next->m_tag, 4);
    ASSERT_EQ(Count(shapes->m_secondary), 3);
    EXPECT_EQ(shapes->m_secondary->m_tag, 1);
    EXPECT_EQ(shapes->m_secondary->m_next->m_tag, 2);
    EXPECT_EQ(shapes->m_secondary->m_next->m_next->m_tag, 3);
    CPhysics::DeleteGeom(shapes);
}

// Flat ground at 2 over a 3 x 3 world; tile (0, 0) holds the features of each test.
class GamePhysicsTest : public testing::Test {
protected:
    GamePhysicsTest() { world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 2.0f, 128); }
    void Start()
    {
        physics.terrain = &world.Make();
        physics.terrain->UpdateTiles(V(32, 0, 32));
        physics.terrain->UpdateTiles(V(32, 0, 32));
    }
    void Tile(const TrnTileData& tile) { world.Files().Add(TilePath("reef", "terrain", 0, 0, ".trn"), tile.Bytes()); }
    void Shapes(const std::string& phy) { world.Files().Add(TilePath("reef", "phy", 0, 0, ".phy"), phy); }

    // Declared before `physics`, which keeps a plain pointer to the terrain, and therefore
    // destroyed after it.
    testkit::TerrainWorld world{3, 3};
    TestPhysics physics;
    WATER_INFO water;
};

TEST_F(GamePhysicsTest, HeightsWithoutTerrainOrTileAndWithWater)
{
    EXPECT_EQ(physics.GetHeight(5, 5, 3, 0, nullptr, nullptr, nullptr, nullptr), -10000.0f);
    TrnTileData tile;
    tile.SetAllHeights([](int, int) { return 2.0f; });
    // The second value is the water level in hundredths: 500 gives a surface at 5.
    tile.chunks[0] = {0x10000, 500, {-1, -1, -1}};
    Tile(tile);
    Start();
    EXPECT_EQ(physics.GetHeight(500, 5, 3, 0, nullptr, nullptr, nullptr, nullptr), 2.5f);
    EXPECT_EQ(physics.GetHeight(20, 20, 30, 0, nullptr, nullptr, nullptr, nullptr), 2.0f);
    V n;
    EXPECT_NEAR(physics.GetHeightWithWater(3, 3, 30, 0, &n, nullptr, true, false, nullptr, nullptr), 5.0f, 1e-4f);
    // With both flags false the result lies 1.3 below the surface: 5 - 1.3 = 3.7. The first flag
    // asks for the surface itself, the second for the ground.
    EXPECT_NEAR(physics.GetHeightWithWater(3, 3, 30, 0, &n, nullptr, false, false, nullptr, nullptr), 3.7f, 1e-4f);
    EXPECT_NEAR(physics.GetHeightWithWater(3, 3, 30, 0, &n, nullptr, false, true, nullptr, nullptr), 2.0f, 1e-4f);
}

TEST_F(GamePhysicsTest, ZeroMovesStayUnlessForced)
{
    Start();
    V p(10, 5, 10);
    // Only horizontal movement counts here, so a move of (0, 3, 0) is a zero move and p keeps its
    // height of 5.
    EXPECT_EQ(physics.Move(p, V(0, 3, 0), 0, nullptr, water, false, nullptr, true, false, 0, 1, 0), 0);
    EXPECT_EQ(p, V(10, 5, 10));
    // The sixth argument forces the move, which settles p on the ground at 2.
    EXPECT_EQ(physics.Move(p, V(0, 0, 0), 0, nullptr, water, true, nullptr, true, false, 0, 1, 0), 0);
    EXPECT_EQ(p, V(10, 2, 10));
}

TEST_F(GamePhysicsTest, AStepClimbsAtMostOneAndAHalf)
{
    // Boxes on the ground: a 1.4 step at x 12 and a 1.6 wall at z 30.
    Shapes(PhyWriter()
               .Shape(3, 0, 0, V(13, -10, 2.7f), V(1, 2, 0.7f))
               .Shape(3, 0, 0, V(13, -30, 2.8f), V(1, 2, 0.8f))
               .Bytes());
    // Shape vectors hold x, negated z, then height: centre (13, -10, 2.7) with half sizes (1, 2,
    // 0.7) spans x 12 to 14, z 8 to 12 and height 2 to 3.4.
    Start();
    V p(10.5f, 2, 10);
    _Intersect_Info info;
    EXPECT_EQ(physics.Move(p, V(2, 0, 0), 0, nullptr, water, false, &info, true, false, 0, 1, 0), 0);
    EXPECT_NEAR(p.Y, 3.4f, 1e-3f);
    EXPECT_NEAR(p.X, 12.5f, 1e-3f);
    V q(10.5f, 2, 30);
    // A rise of 1.6 is over the limit, so the move stops 0.1 before the face at x 12 and returns
    // 2.
    EXPECT_EQ(physics.Move(q, V(2, 0, 0), 0, nullptr, water, false, &info, true, false, 0, 1, 0), 2);
    EXPECT_NEAR(q.Y, 2.0f, 1e-3f);
    EXPECT_NEAR(q.X, 11.9f, 1e-3f);
    // With object walls off the wall is walked through (and onto).
    Game::m_bDisableObjPhy = true;
    V r(10.5f, 2, 30);
    EXPECT_EQ(physics.Move(r, V(2, 0, 0), 0, nullptr, water, false, &info, true, false, 0, 1, 0), 2);
    // The flag is static and no TearDown resets it, so it would leak into later tests.
    Game::m_bDisableObjPhy = false;
    EXPECT_NEAR(r.X, 12.5f, 1e-3f);
}

TEST_F(GamePhysicsTest, ASteepSlopeIsRefused)
{
    TrnTileData tile;
    // Columns are one unit apart, so the ground rises 1.7 per unit from x 10 on.
    tile.SetAllHeights([](int c, int) { return c >= 10 ? 2.0f + (c - 10) * 1.7f : 2.0f; });
    Tile(tile);
    Start();
    V p(9.8f, 2, 5);
    _Intersect_Info info;
    // The target x 10.3 is only 0.51 higher, well within a step of 1.5, so it is the slope that
    // refuses the move.
    physics.Move(p, V(0.5f, 0, 0), 0, nullptr, water, false, &info, true, false, 0, 1, 0);
    EXPECT_EQ(p, V(9.8f, 2, 5));
    EXPECT_EQ(info.normal.Y, 1.0f);
    // Downhill is fine.
    V q(12.3f, 2 + 2.3f * 1.7f, 5);
    physics.Move(q, V(-0.5f, 0, 0), 0, nullptr, water, false, &info, true, false, 0, 1, 0);
    EXPECT_NEAR(q.X, 11.8f, 1e-3f);
    EXPECT_NEAR(q.Y, 2 + 1.8f * 1.7f, 1e-2f);
}

TEST_F(GamePhysicsTest, WalkingUnderWaterKeepsToTheSurface)
{
    TrnTileData tile;
    tile.SetAllHeights([](int, int) { return 2.0f; });
    tile.chunks[0] = {0x10000, 800, {-1, -1, -1}};
    Tile(tile);
    Start();
    V p(2, 2, 2);
    // The ninth argument puts the walker on the surface at 8; without it the height is 8 - 1.3 =
    // 6.7.
    physics.Move(p, V(1, 0, 0), 0, nullptr, water, false, nullptr, true, true, 0, 1, 0);
    EXPECT_NEAR(p.Y, 8.0f, 1e-4f);
    V q(2, 2, 2);
    physics.Move(q, V(1, 0, 0), 0, nullptr, water, false, nullptr, true, false, 0, 1, 0);
    EXPECT_NEAR(q.Y, 6.7f, 1e-4f);
    EXPECT_EQ(water.state, 4);
}

TEST_F(GamePhysicsTest, FallingBodiesLandAndRisingOnesSwim)
{
    Start();
    V p(5, 2.3f, 5);
    // 2.3 - 0.1 = 2.2 is still above the ground, yet a falling body this close is set down on it
    // and 1 is returned. From the same height a rising body goes on to 2.4.
    EXPECT_EQ(physics.MoveInAir(p, V(0, -0.1f, 0), 0, nullptr, water, nullptr, 0), 1);
    EXPECT_NEAR(p.Y, 2.0f, 1e-4f);
    V q(5, 2.3f, 5);
    EXPECT_EQ(physics.MoveInAir(q, V(0, 0.1f, 0), 0, nullptr, water, nullptr, 0), 0);
    EXPECT_NEAR(q.Y, 2.4f, 1e-4f);
    V r(5, 10, 5);
    EXPECT_EQ(physics.MoveInAir(r, V(1, -1, 0), 0, nullptr, water, nullptr, 0), 0);
    EXPECT_NEAR(r.Y, 9.0f, 1e-4f);
    EXPECT_NEAR(r.X, 6.0f, 1e-4f);
}

TEST_F(GamePhysicsTest, LineTestsReachSurfacesTheyEndOn)
{
    _Intersect_Info info;
    EXPECT_FALSE(physics._IntersectTestLine(V(5, 10, 5), V(5, 2, 5), 0, nullptr, &info, true, false, false, 0));
    Start();
    // A line of no length hits nothing.
    EXPECT_FALSE(physics._IntersectTestLine(V(5, 10, 5), V(5, 10, 5), 0, nullptr, &info, true, false, false, 0));
    ASSERT_TRUE(physics._IntersectTestLine(V(5, 10, 5), V(5, 2, 5), 0, nullptr, &info, true, false, false, 0));
    // The hit point lies 0.05 above the ground at 2. The line ending at 2.1 stops short of that
    // and misses.
    EXPECT_NEAR(info.point.Y, 2.05f, 1e-4f);
    EXPECT_FALSE(physics._IntersectTestLine(V(5, 10, 5), V(5, 2.1f, 5), 0, nullptr, &info, true, false, false, 0));
}

} // namespace
