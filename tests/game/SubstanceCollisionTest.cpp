/*
 * Checks how a body's collision shape enters and leaves the terrain tile under it. The fixture
 * builds a pack with one shape file in memory, installs it as the global physics archive and loads
 * flat tiles. Each test names a body's model, tries to register it and compares the tile's shape
 * list with what the body reports. Registration ties three objects together: the tile lists the
 * shape, the shape points to its owner, and the body remembers both shape and tile. The tests undo
 * these ties from either side, through the body or through the terrain.
 */
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/physics/Physics.h"
#include "Game/game/entities/Actors/SubstanceObject.h"
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "authoring/PackWriter.h"
#include "support/PhyWriter.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A body over the test's own terrain.
class CollidingBody : public SubstanceObject {
public:
    explicit CollidingBody(TerrainTiled* terrain) : m_terrain(terrain) {}

    // A model named like the given file, as a loader would leave it.
    void GiveModel(const char* dir, const char* base)
    {
        m_pModel = new Model();
        // Directory and base name together select the shape file: "model/" and "rock" lead to the
        // pack entry "model/rock.phy".
        m_pModel->m_dir = dir;
        m_pModel->m_baseName = base;
    }

protected:
    TerrainTiled* GetTerrain() const override { return m_terrain; }

private:
    // Borrowed: the fixture's world holds the terrain, and one test resets that world while a body
    // still exists.
    TerrainTiled* m_terrain;
};

// Compares addresses, so an equal shape elsewhere does not count. A null tile gives false.
bool TileHolds(const STerrainTile* tile, const CPhysicsGeom* shape)
{
    return tile && std::find(tile->m_geoms.begin(), tile->m_geoms.end(), shape) != tile->m_geoms.end();
}

class SubstanceCollisionTest : public testing::Test {
protected:
    SubstanceCollisionTest() { world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 2.0f, 128); }
    void SetUp() override
    {
        authoring::PackWriter pack;
        // The y value of 50 takes the shape far above the flat ground at height 2, so the ground
        // alone cannot satisfy the later check on the top of the tile's box.
        pack.add("model/rock.phy",
                 testkit::PhyWriter().Shape(3, 0, 0, PhyVec(0, 0, 0), PhyVec(1, 50, 1)).Bytes());
        const std::string bytes = pack.build();
        // The file deletes its buffer when it is dropped (the `true` below), so it needs a new[]
        // block of its own and not the string's storage.
        char* copy = new char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        IReadResFile* file = createMemoryReadFile(copy, (long)bytes.size(), "misc.bin", true);
        CPhysics::s_zipPhysics = new CPackPatchReader(file, false, false);
        // Gives up only this function's reference; the reader goes on using the file until
        // TearDown drops the reader.
        file->drop();
        CPhysics::s_physicsPool = new PhysicsGeomPool();
        terrain = &world.Make();
        terrain->UpdateTiles(PhyVec(32, 0, 32));
        terrain->UpdateTiles(PhyVec(32, 0, 32));
    }
    void TearDown() override
    {
        // The world member is destroyed after this call, so a test must have let go of its body's
        // shapes before the pool is deleted here.
        CPhysics::s_zipPhysics->drop();
        CPhysics::s_zipPhysics = nullptr;
        delete CPhysics::s_physicsPool;
        CPhysics::s_physicsPool = nullptr;
    }
    // The tile size in world units.
    float TileSize() const { return float(terrain->GetTerrainTile(0, 0)->TileSize()); }

    testkit::TerrainWorld world{3, 3};
    TerrainTiled* terrain = nullptr;
};

TEST_F(SubstanceCollisionTest, TheShapeGoesIntoTheTileUnderTheBodyAndComesOutAgain)
{
    CollidingBody body(terrain);
    const float tile = TileSize();
    // 1.5 tiles along x and 0.5 along z is the middle of tile (1, 0). The move comes before
    // registering because the position at that moment decides the tile.
    body.SetPosition(tile * 1.5f, 0, tile * 0.5f);
    body.GiveModel("model/", "rock");
    STerrainTile* under = terrain->GetTerrainTile(1, 0);
    ASSERT_NE(under, nullptr);
    const size_t before = under->m_geoms.size();

    ASSERT_TRUE(body.RegisterPhyiscs());
    CPhysicsGeom* shape = body.GetPhysicsGeom();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(body.IsPhysicsRegistered());
    EXPECT_EQ(body.GetPhysicsTile(), under);
    EXPECT_TRUE(TileHolds(under, shape));
    EXPECT_EQ(shape->m_owner, &body);
    EXPECT_FALSE(TileHolds(terrain->GetTerrainTile(0, 0), shape));
    // The shape stands at the body and the tile's box reaches its top.
    EXPECT_TRUE(shape->m_chainBox.isPointInside(PhyVec(tile * 1.5f, 1, tile * 0.5f)));
    EXPECT_GE(under->m_box.MaxEdge.Y, shape->m_chainBox.MaxEdge.Y);

    // Registering again keeps one shape, not two.
    ASSERT_TRUE(body.RegisterPhyiscs());
    EXPECT_EQ(before + 1, under->m_geoms.size());

    // A body that drifted into another tile still takes its shape out of the one it went into.
    body.SetPosition(tile * 0.5f, 0, tile * 0.5f);
    body.UnRegisterPhyiscs();
    EXPECT_EQ(before, under->m_geoms.size());
    EXPECT_EQ(body.GetPhysicsGeom(), nullptr);
    EXPECT_FALSE(body.IsPhysicsRegistered());
    EXPECT_EQ(body.GetPhysicsTile(), nullptr);
}

TEST_F(SubstanceCollisionTest, NoModelShapeOrTileMeansNoCollision)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row spoils one condition and keeps the others good. The last two matter because
    // converting NaN or 1e30 to int is undefined in C++, so such a position has to be refused
    // before it becomes a tile index.
    struct Case {
        const char* what;
        bool model;
        const char* base;
        float x, z;
    } cases[] = {
        {"no model", false, "rock", 10, 10},
        {"no shape file", true, "coral", 10, 10},
        {"outside the loaded window", true, "rock", 1e6f, 10},
        {"not a number", true, "rock", nan, 10},
        {"beyond the int range", true, "rock", 10, 1e30f},
    };
    for (const Case& c : cases) {
        CollidingBody body(terrain);
        body.SetPosition(c.x, 0, c.z);
        if (c.model)
            body.GiveModel("model/", c.base);
        EXPECT_FALSE(body.RegisterPhyiscs()) << c.what;
        EXPECT_EQ(body.GetPhysicsGeom(), nullptr) << c.what;
        EXPECT_FALSE(body.IsPhysicsRegistered()) << c.what;
        // Unregistering must also be harmless for a body that never got a shape.
        body.UnRegisterPhyiscs();
    }
}

// The sanitizer build shows a shape left behind by a gone body, or used after its tile went.
TEST_F(SubstanceCollisionTest, BodiesAndTilesThatGoLeaveNoDanglingShape)
{
    STerrainTile* under = terrain->GetTerrainTile(0, 0);
    const size_t before = under->m_geoms.size();
    {
        // The inner scope ends the body while the terrain lives on, so its destruction alone has
        // to remove the shape.
        CollidingBody body(terrain);
        body.SetPosition(5, 0, 5);
        body.GiveModel("model/", "rock");
        ASSERT_TRUE(body.RegisterPhyiscs());
    }
    EXPECT_EQ(before, under->m_geoms.size()) << "a destroyed body takes its shape along";

    CollidingBody body(terrain);
    body.SetPosition(5, 0, 5);
    body.GiveModel("model/", "rock");
    ASSERT_TRUE(body.RegisterPhyiscs());
    body.Disappear();
    EXPECT_EQ(before, under->m_geoms.size()) << "a disappearing body stops colliding";

    ASSERT_TRUE(body.RegisterPhyiscs());
    // Here the terrain goes first, while the body is still registered. `under` dangles from this
    // point on, so the checks below ask only the body.
    world.Reset();
    EXPECT_EQ(body.GetPhysicsGeom(), nullptr) << "the tile deleted the shape";
    EXPECT_FALSE(body.IsPhysicsRegistered());
    EXPECT_EQ(body.GetPhysicsTile(), nullptr);
    body.UnRegisterPhyiscs();
    body.UpdateModel(33);
}

} // namespace
