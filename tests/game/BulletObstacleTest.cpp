// Thrown items whose row makes them obstacles: the shape goes into the terrain tile under the
// item once it no longer flies, and out again with the item.
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/physics/Physics.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "authoring/PackWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/io/PackPatchReader.h"
#include "base/io/ReadResFile.h"
#include "support/ActorPackets.h"
#include "support/PhyWriter.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace bulletobstacle {

using BV = eng::core::vector3d<float>;

// A thrown item over the test's own terrain, wearing a model named like the shape file.
class ObstacleBullet : public GameItemBullet {
public:
    ObstacleBullet(TerrainTiled* terrain, const NPCPrototype* row, BV start, BV dir, bool withModel)
        : GameItemBullet(0, 7, start, {1, 1, 1}, dir, row, 1), m_terrain(terrain)
    {
        if (!withModel)
            return;
        // Folder and base name together give model/rock, the path under which SetUp() packs the
        // shape file model/rock.phy. If the two drift apart, the cases that expect an obstacle
        // find no shape.
        auto* model = new Model();
        model->m_dir = "model/";
        model->m_baseName = "rock";
        SetModel(model);
    }

protected:
    TerrainTiled* GetTerrain() const override { return m_terrain; }

private:
    TerrainTiled* m_terrain;
};

// Flight mode (flags bits 2-3) and physics mode (bits 8-9); no hits, 1 s of life once still.
NPCPrototype ObstacleRow(uint32_t flight, uint32_t physics)
{
    // Shifts bind tighter than |, so flight 2 with physics 1 gives 8 | 256 = 264. Speed c41 = 500
    // and range c42 = 1000 stand for 5 units a second over 10 units, which makes an arc last 2 s.
    NPCPrototype row;
    row.flags = flight << 2 | physics << 8;
    row.c41 = 500;
    row.c42 = 1000;
    row.c21_28[0] = 1000;
    row.c34_35[1] = 100;
    return row;
}

// Looks for the very pointer, not an equal shape. A null tile or shape gives false, so the tests
// can pass GetPhysicsGeom() on without checking it first.
bool TileHolds(const STerrainTile* tile, const CPhysicsGeom* shape)
{
    return tile && shape && std::find(tile->m_geoms.begin(), tile->m_geoms.end(), shape) != tile->m_geoms.end();
}

class BulletObstacleTest : public testing::Test {
protected:
    BulletObstacleTest() { world.Files().AddFlatTiles("reef", 0, 3, 0, 3, 2.0f, 128); }
    void SetUp() override
    {
        authoring::PackWriter pack;
        pack.add("model/rock.phy", testkit::PhyWriter().Shape(3, 0, 0, PhyVec(0, 0, 0), PhyVec(1, 50, 1)).Bytes());
        const std::string bytes = pack.build();
        // The pack reader stays in use until TearDown() while `bytes` ends with SetUp(), so the
        // file is built on a heap copy. file->drop() gives up this function's own reference once
        // the pack reader has the file.
        char* copy = new char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        IReadResFile* file = createMemoryReadFile(copy, (long)bytes.size(), "misc.bin", true);
        CPhysics::s_zipPhysics = new CPackPatchReader(file, false, false);
        file->drop();
        CPhysics::s_physicsPool = new PhysicsGeomPool();
        terrain = &world.Make();
        terrain->UpdateTiles(PhyVec(32, 0, 32));
        terrain->UpdateTiles(PhyVec(32, 0, 32));
        _ground_y = 0;
        DatabaseMgr::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
    }
    // Bullets must be gone by now, because the shape pool and the pack go here. The statics are
    // set back to null so that the next SetUp() starts from nothing; exchange(nullptr) clears the
    // DatabaseMgr pointer before the old object is deleted.
    void TearDown() override
    {
        testkit::DropActorRegistries();
        delete DatabaseMgr::s_instance.exchange(nullptr);
        RestoreMatchTuning();
        CPhysics::s_zipPhysics->drop();
        CPhysics::s_zipPhysics = nullptr;
        delete CPhysics::s_physicsPool;
        CPhysics::s_physicsPool = nullptr;
    }
    float TileSize() const { return float(terrain->GetTerrainTile(0, 0)->TileSize()); }

    testkit::TerrainWorld world{3, 3};
    TerrainTiled* terrain = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
};

// Each case first runs framesBefore frames that must find no shape, then one more that decides.
// The arc needs 10 / 5 = 2 s, or 20 frames of 100 ms, so 19 pass without a shape and the 20th
// lands it. A lying item gets its shape in its first frame.
TEST_F(BulletObstacleTest, AnItemBecomesAnObstacleOnlyOnceItLiesStill)
{
    const float tile = TileSize();
    struct Case {
        const char* what;
        uint32_t flight, physics;
        bool model;
        int framesBefore; // 100 ms frames that find no shape yet
        bool obstacle;
    } cases[] = {
        {"lying, physics mode 1", 0, 1, true, 0, true},
        {"an arc, from its landing frame", 2, 1, true, 19, true},
        {"sliding: it never lies still", 1, 1, true, 30, false},
        {"physics mode 0", 0, 0, true, 5, false},
        {"physics mode 2", 0, 2, true, 5, false},
        {"no model", 0, 1, false, 5, false},
    };
    for (const Case& c : cases) {
        // The bullet is given the row's address, so the row is declared first and outlives it.
        // Both end with the loop turn, which takes one case's shape out before the next begins.
        const NPCPrototype row = ObstacleRow(c.flight, c.physics);
        // Thrown along x from the middle of tile (0, 0): an arc lands 10 units on, in the same tile.
        ObstacleBullet bullet(terrain, &row, {tile * 0.25f, 0, tile * 0.5f}, {1, 0, 0}, c.model);
        for (int frame = 0; frame < c.framesBefore; ++frame) {
            bullet.UpdateBullet(100);
            ASSERT_EQ(bullet.GetPhysicsGeom(), nullptr) << c.what << ", frame " << frame;
        }
        bullet.UpdateBullet(100);
        EXPECT_EQ(bullet.GetPhysicsGeom() != nullptr, c.obstacle) << c.what;
        if (!c.obstacle)
            continue;
        EXPECT_TRUE(bullet.m_landed || c.flight == 0) << c.what;
        STerrainTile* under = bullet.GetPhysicsTile();
        ASSERT_NE(under, nullptr) << c.what;
        EXPECT_EQ(under, terrain->GetTerrainTile(0, 0)) << c.what;
        EXPECT_TRUE(TileHolds(under, bullet.GetPhysicsGeom())) << c.what;
        // Once is enough: later frames keep the one shape.
        CPhysicsGeom* shape = bullet.GetPhysicsGeom();
        // This further 100 ms stays inside the item's 1000 ms of life, so a changed shape or count
        // would mean the shape was added again, not that the item ended.
        const size_t held = under->m_geoms.size();
        bullet.UpdateBullet(100);
        EXPECT_EQ(bullet.GetPhysicsGeom(), shape) << c.what;
        EXPECT_EQ(under->m_geoms.size(), held) << c.what;
    }
}

// The sanitizer build shows a shape left in its tile by a deleted item.
TEST_F(BulletObstacleTest, TheObstacleGoesWithTheItem)
{
    const NPCPrototype row = ObstacleRow(0, 1);
    STerrainTile* under = terrain->GetTerrainTile(0, 0);
    const size_t before = under->m_geoms.size();
    auto* bullet = new ObstacleBullet(terrain, &row, {5, 0, 5}, {1, 0, 0}, true);
    bullet->UpdateBullet(33);
    ASSERT_TRUE(TileHolds(under, bullet->GetPhysicsGeom()));
    // Laying the shape down must leave the flag unset, otherwise the check after the delete could
    // not tell that the removal raised it.
    EXPECT_FALSE(objects->IsCollisionChanged());
    delete bullet;
    EXPECT_EQ(before, under->m_geoms.size());
    EXPECT_TRUE(objects->IsCollisionChanged()) << "units redo their ground step without the obstacle";
}

} // namespace bulletobstacle
