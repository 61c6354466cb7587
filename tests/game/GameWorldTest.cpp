/*
 * Checks world files from raw bytes up to the scene they build. The record tests patch or shorten
 * the bytes of a written file and parse them straight into a local CGameWorld. The load tests go
 * through the static functions of Game, which share one current world, its recorded name and a
 * pack reader, so the fixtures unload the world before and after each test. One test opens files
 * on a second thread while the world changes, and the last loads a world with a display and scene
 * manager in place and looks at the entities and fog it leaves.
 */
#include "Common/thread/CLoadingThread.h"
#include "Game/app/GameThread.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityTerrain.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/GameWorld.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "support/GameDisplayFixture.h"
#include "support/TempDir.h"
#include "authoring/TerrainWorldWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using authoring::WldFile;

// Callers pass the temporary that Bytes() returns. It lives until the whole call expression ends,
// so the pointer holds during Read but must not be kept after it.
bool ReadWld(const std::string& bytes, CGameWorld& world)
{
    return world.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Overwrites four bytes in place, lowest byte first: 500 (0x1F4) becomes F4 01 00 00. The string
// must already reach at + 4, as nothing is appended.
void PutU32(std::string& bytes, size_t at, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = char(v >> (8 * b));
}

TEST(WorldFile, FillsTheRecordFromNameGridAndBounds)
{
    WldFile f;
    f.name = "sea_01";
    f.minX = -3;
    f.maxX = 5;
    // The lowest signed 16-bit value must come back with its sign.
    f.minZ = -32768;
    f.maxZ = 7;
    // The three grid values land in order in the patch shift, the cell shift and the cell size; 2,
    // 4, 2 differ from the 3, 3, 1 of a fresh record, so a value that was not read would show.
    f.grid[0] = 2;
    f.grid[1] = 4;
    f.grid[2] = 2;
    CGameWorld w;
    ASSERT_TRUE(ReadWld(f.Bytes(), w));
    EXPECT_STREQ(w.m_name, "sea_01");
    EXPECT_EQ(w.m_tileMinX, -3);
    EXPECT_EQ(w.m_tileMaxX, 5);
    EXPECT_EQ(w.m_tileMinZ, -32768);
    EXPECT_EQ(w.m_tileMaxZ, 7);
    EXPECT_EQ(w.m_patchShift, 2);
    EXPECT_EQ(w.m_cellShift, 4);
    EXPECT_EQ(w.m_cellSize, 2);
}

TEST(WorldFile, AShortGridBlockReplacesOnlyItsLeadingBytes)
{
    WldFile f;
    f.grid[0] = 2;
    // Four bytes cover only the first grid value, so the other two keep what a fresh record starts
    // with, 3 and 1.
    f.gridBytes = 4;
    CGameWorld fresh;
    ASSERT_TRUE(ReadWld(f.Bytes(), fresh));
    EXPECT_EQ(fresh.m_patchShift, 2);
    EXPECT_EQ(fresh.m_cellShift, 3);
    EXPECT_EQ(fresh.m_cellSize, 1);
    // Over an earlier world, the values the block does not cover stay.
    CGameWorld earlier;
    earlier.m_cellShift = 5;
    earlier.m_cellSize = 9;
    // Five bytes cover the first value and the lowest byte of the second. Of 0x104 only the 04
    // arrives and replaces the low byte of the earlier 5, which gives 4; a whole read would give
    // 260.
    f.gridBytes = 5;
    f.grid[1] = 0x104;
    ASSERT_TRUE(ReadWld(f.Bytes(), earlier));
    EXPECT_EQ(earlier.m_cellShift, 4);
    EXPECT_EQ(earlier.m_cellSize, 9);
}

TEST(WorldFile, EqualBoundsLimitNothing)
{
    CGameWorld w;
    // An equal minimum and maximum switch the limit off for that axis, so x may be -100 or 100.
    // The z range stays in force and excludes its maximum: with 0 to 2, rows 0 and 1 are inside
    // while 2 and -1 are outside.
    w.m_tileMinX = w.m_tileMaxX = 0;
    w.m_tileMinZ = 0;
    w.m_tileMaxZ = 2;
    EXPECT_FALSE(w.IsTileOutside(-100, 1));
    EXPECT_FALSE(w.IsTileOutside(100, 0));
    EXPECT_TRUE(w.IsTileOutside(0, 2));
    EXPECT_TRUE(w.IsTileOutside(0, -1));
}

TEST(WorldFile, BrokenFilesAreRefusedAndLeaveTheRecord)
{
    // Each case damages one header word of an otherwise good file: the name's length is at byte 8
    // and its offset at 12, the grid's length at 16 and its offset at 20. The wrapping cases hold
    // values near the 32-bit limit, where offset plus length overflows to a small number and would
    // pass a plain check against the file's end.
    const std::string good = WldFile().Bytes();
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"name of 128 bytes", 8, 128},
        {"name past the end", 12, uint32_t(good.size()) - 3},
        {"name offset wrapping", 12, 0xFFFFFFFFu},
        {"grid of 13 bytes", 16, 13},
        {"grid past the end", 20, uint32_t(good.size()) - 11},
        {"grid length wrapping", 16, 0xFFFFFFF8u},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        PutU32(bytes, c.at, c.value);
        CGameWorld w;
        // The name and the default patch shift of 3 must both survive, so a refused file may not
        // leave a half-filled record behind.
        std::strcpy(w.m_name, "kept");
        EXPECT_FALSE(ReadWld(bytes, w)) << c.what;
        EXPECT_STREQ(w.m_name, "kept") << c.what;
        EXPECT_EQ(w.m_patchShift, 3) << c.what;
    }
    CGameWorld w;
    // A file cut off after 31 bytes is refused, and so is an empty one with a null pointer.
    EXPECT_FALSE(ReadWld(good.substr(0, 31), w));
    EXPECT_FALSE(w.Read(nullptr, 0));
}

// World files in a temporary resource directory, no "map.bin" there.
class WorldLoadTest : public ::testing::Test {
protected:
    // The current world is static and outlives a test, so one left by an earlier test is dropped
    // before the resource directory moves.
    void SetUp() override
    {
        Game::UnloadCurrentWorld();
        SetApplicationResourceDir(dir.path().c_str());
    }
    // The temporary directory is a member and goes only after this, so the reader is released
    // while its files still exist.
    void TearDown() override
    {
        Game::UnloadCurrentWorld();
        Game::ReleaseWorldReader();
        SetApplicationResourceDir("");
    }
    void Put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(testkit::WriteFileBytes(dir.file(path), bytes)); }

    testkit::TempDir dir;
};

TEST_F(WorldLoadTest, LoadsAWorldAndASecondLoadOfItDoesNothing)
{
    WldFile f;
    f.name = "aquarium";
    f.maxX = 2;
    Put("world/aquarium.wld", f.Bytes());
    ASSERT_TRUE(Game::LoadGameWorld("world/aquarium.wld"));
    ASSERT_NE(Game::m_pWorld, nullptr);
    EXPECT_STREQ(Game::m_pWorld->m_name, "aquarium");
    // The recorded name is the file name without its folder.
    EXPECT_STREQ(Game::m_loadedWorldName, "aquarium.wld");
    EXPECT_EQ(&CGameWorld::Loaded(), Game::m_pWorld);
    CGameWorld* first = Game::m_pWorld;
    // The file says 2, so 40 marks the record in memory. It would fall back to 2 if either the
    // second load or the change to the same world read the file again.
    first->m_tileMaxX = 40;
    EXPECT_TRUE(Game::LoadGameWorld("world/aquarium.wld"));
    EXPECT_EQ(Game::m_pWorld, first);
    EXPECT_EQ(Game::m_pWorld->m_tileMaxX, 40);
    EXPECT_TRUE(Game::ChangeGameWorld("world/aquarium.wld"));
    EXPECT_EQ(Game::m_pWorld->m_tileMaxX, 40);
}

TEST_F(WorldLoadTest, AMissingOrBrokenFileRecordsNothing)
{
    EXPECT_FALSE(Game::LoadGameWorld("world/none.wld"));
    EXPECT_EQ(Game::m_pWorld, nullptr);
    EXPECT_STREQ(Game::m_loadedWorldName, "");
    std::string broken = WldFile().Bytes();
    // Overwrites the name's length with 500, more than a name may have. The failed load must not
    // record the file's name, or the later load of the same path would count as already done.
    PutU32(broken, 8, 500);
    Put("world/broken.wld", broken);
    EXPECT_FALSE(Game::LoadGameWorld("world/broken.wld"));
    EXPECT_EQ(Game::m_pWorld, nullptr);
    EXPECT_STREQ(Game::m_loadedWorldName, "");
    // A later good file loads.
    Put("world/broken.wld", WldFile().Bytes());
    EXPECT_TRUE(Game::LoadGameWorld("world/broken.wld"));
    EXPECT_NE(Game::m_pWorld, nullptr);
}

TEST_F(WorldLoadTest, AChangeWithoutAWorldLoadsFullyAndOneWithAWorldKeepsUncoveredGrid)
{
    WldFile a;
    a.name = "sea_a";
    a.grid[1] = 2;
    Put("world/sea_a.wld", a.Bytes());
    WldFile b;
    b.name = "sea_b";
    // This file covers only the first grid value. After the change the patch shift is 4, while the
    // cell shift stays at the 2 of sea_a instead of going back to the default 3.
    b.grid[0] = 4;
    b.gridBytes = 4;
    Put("world/sea_b.wld", b.Bytes());
    ASSERT_TRUE(Game::ChangeGameWorld("world/sea_a.wld"));
    ASSERT_NE(Game::m_pWorld, nullptr);
    EXPECT_STREQ(Game::m_pWorld->m_name, "sea_a");
    CGameWorld* record = Game::m_pWorld;
    ASSERT_TRUE(Game::ChangeGameWorld("world/sea_b.wld"));
    // A change refills the same record, so pointers to it stay good.
    EXPECT_EQ(Game::m_pWorld, record);
    EXPECT_STREQ(Game::m_pWorld->m_name, "sea_b");
    EXPECT_EQ(Game::m_pWorld->m_patchShift, 4);
    EXPECT_EQ(Game::m_pWorld->m_cellShift, 2);
    EXPECT_STREQ(Game::m_loadedWorldName, "sea_b.wld");
    // A refused change leaves the record and the name of the world in force.
    Put("world/sea_c.wld", "short");
    EXPECT_FALSE(Game::ChangeGameWorld("world/sea_c.wld"));
    EXPECT_STREQ(Game::m_pWorld->m_name, "sea_b");
    EXPECT_STREQ(Game::m_loadedWorldName, "sea_b.wld");
}

TEST_F(WorldLoadTest, UnloadForgetsTheWorldAndTheNextLoadProceeds)
{
    Put("world/aquarium.wld", WldFile().Bytes());
    ASSERT_TRUE(Game::LoadGameWorld("world/aquarium.wld"));
    EXPECT_TRUE(Game::UnloadCurrentWorld());
    EXPECT_EQ(Game::m_pWorld, nullptr);
    EXPECT_STREQ(Game::m_loadedWorldName, "");
    // The record can still be reached with no world in force and then shows the default patch
    // shift.
    EXPECT_EQ(CGameWorld::Loaded().m_patchShift, 3);
    ASSERT_TRUE(Game::LoadGameWorld("world/aquarium.wld"));
    EXPECT_NE(Game::m_pWorld, nullptr);
}

TEST_F(WorldLoadTest, WorldFilesComeFromMapBinWhenItOpens)
{
    authoring::WorldFiles files;
    WldFile f;
    f.name = "packed";
    files.Add("world/sea.wld", f.Bytes());
    ASSERT_TRUE(files.WritePack(dir.file("map.bin")));
    // The same path also exists as a loose file with another name inside, so "packed" proves that
    // the pack comes first.
    Put("world/sea.wld", WldFile().Bytes());
    ASSERT_TRUE(Game::LoadGameWorld("world/sea.wld"));
    EXPECT_NE(Game::m_pWorldReader, nullptr);
    EXPECT_STREQ(Game::m_pWorld->m_name, "packed");
    // The caller owns an opened file and must release it. A path the pack does not hold gives
    // null.
    ILoadingFile* file = Game::OpenWorldFile("world/sea.wld", false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), long(f.Bytes().size()));
    file->release();
    EXPECT_EQ(Game::OpenWorldFile("world/other.wld", false), nullptr);
}

// The loading thread reads a tile's files while the game thread moves from world to world, each
// change renewing the pack reader: every open finds the file and reads it whole.
TEST_F(WorldLoadTest, TheLoadingThreadReadsWorldFilesWhileTheWorldChanges)
{
    authoring::WorldFiles files;
    WldFile a, b;
    a.name = "sea_a";
    b.name = "sea_b";
    const std::string path = "world/sea_a/terrain/0000_0000.trn";
    std::string tile(1 << 20, '\0');
    // The pattern repeats every 251 bytes, which no power of two divides evenly, so a block read
    // from a wrong offset shows up: byte 0 is 0 but byte 4096 is 58.
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = char((i * 7) % 251);
    files.Add("world/sea_a.wld", a.Bytes()).Add("world/sea_b.wld", b.Bytes()).Add(path, tile);
    ASSERT_TRUE(files.WritePack(dir.file("map.bin")));
    ASSERT_TRUE(Game::LoadGameWorld("world/sea_a.wld"));

    // Relaxed: the flags must not order the two threads' use of the reader for a race detector.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, failures{0};
    std::thread loader([&] {
        std::vector<char> got(tile.size());
        while (!stop.load(std::memory_order_relaxed)) {
            ILoadingFile* file = Game::OpenWorldFile(path.c_str(), false);
            // A null file ends the test at once, and the bytes are compared only after a
            // full-length read.
            const bool whole = file && file->getSize() == long(tile.size()) &&
                               file->read(got.data(), int(got.size())) == int(got.size()) &&
                               std::equal(got.begin(), got.end(), tile.begin());
            if (file)
                file->release();
            (whole ? reads : failures).fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The changes begin once the loader has begun.
    while (reads.load(std::memory_order_relaxed) + failures.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    // A failed change ends the loop instead of asserting, because leaving the test with the thread
    // still running would end the whole program.
    bool changed = true;
    // The start is sea_a and even steps go to sea_b, so each step really changes the world and
    // none is skipped as already loaded.
    for (int i = 0; changed && i < 200; ++i)
        changed = Game::ChangeGameWorld(i % 2 ? "world/sea_a.wld" : "world/sea_b.wld");
    stop.store(true, std::memory_order_relaxed);
    // The thread uses the locals by reference, so it must finish before they go; after the join
    // the counts are final too.
    loader.join();
    EXPECT_TRUE(changed);
    EXPECT_EQ(failures.load(), 0);
}

class WorldSkeletonTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        Game::UnloadCurrentWorld();
        SetApplicationResourceDir(dir.path().c_str());
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
    }
    // The world is unloaded while the game and its scene manager still exist, and the display goes
    // last because both were built on it.
    void TearDown() override
    {
        Game::UnloadCurrentWorld();
        Game::ReleaseWorldReader();
        delete game;
        SetApplicationResourceDir("");
        GameDisplayFixture::TearDown();
    }

    // Searches only the direct children of the root, which must exist, and gives null when no name
    // matches.
    Entity* Child(const char* name) const
    {
        for (Entity* e : sceneMgr->m_rootEntity->m_children)
            if (e->m_name == name)
                return e;
        return nullptr;
    }

    testkit::TempDir dir;
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
};

TEST_F(WorldSkeletonTest, TheAquariumBuildsRootCameraTerrainSkyboxAndFog)
{
    WldFile f;
    f.name = "aquarium";
    ASSERT_TRUE(testkit::WriteFileBytes(dir.file("world/aquarium.wld"), f.Bytes()));
    // Removes any root there already, so the one found below was made by the load.
    sceneMgr->DestroyRootEntity();
    ASSERT_TRUE(Game::LoadGameWorld("world/aquarium.wld"));
    ASSERT_NE(sceneMgr->m_rootEntity, nullptr);
    Entity* camera = Child("MainCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(sceneMgr->GetActiveCamera(), camera);
    EXPECT_NE(Child("Terrain"), nullptr);
    EXPECT_EQ(sceneMgr->GetTerrain(), Child("Terrain"));
    EXPECT_NE(Child("Skybox"), nullptr);
    // The fog is read back from the driver's global material parameters: X is its start and Y its
    // end.
    auto* params = driver->getGlobalMaterialParameterManager();
    ASSERT_NE(params, nullptr);
    eng::core::vector2d<float> startEnd;
    ASSERT_TRUE(params->getParameter(params->getId("FogStartEnd0"), 0, startEnd));
    EXPECT_FLOAT_EQ(startEnd.X, 52.0f);
    EXPECT_FLOAT_EQ(startEnd.Y, 90.0f);
    eng::video::SColor colour;
    ASSERT_TRUE(params->getParameter(params->getId("FogColor0"), 0, colour));
    EXPECT_EQ(colour.getRed(), 236u);
    EXPECT_EQ(colour.getGreen(), 207u);
    EXPECT_EQ(colour.getBlue(), 28u);
    Game::UnloadCurrentWorld();
    EXPECT_EQ(sceneMgr->m_rootEntity, nullptr);
    // The active camera is cleared along with the root, so no pointer to the destroyed camera
    // entity stays behind.
    EXPECT_EQ(sceneMgr->GetActiveCamera(), nullptr);
}

} // namespace
