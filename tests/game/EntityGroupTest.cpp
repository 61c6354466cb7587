/*
 * Checks how the object file of a terrain tile is parsed and how a group turns its records into
 * entities. Parser cases build bytes with ItmFile, damage a chosen field and look at what
 * TileObjectFile reports. Group cases write such a file into the fixture's folder, then let Load
 * place everything at once or let repeated UpdateLoad calls work through the records. Where
 * collision is expected, the group's tile must be set before Load, because the shapes are
 * registered on it.
 */
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/GameThreadId.h"
#include "Game/app/GameThread.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/TerrainTile.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/TileObjectFile.h"
#include "authoring/TileObjectWriter.h"
#include "support/ModelTestFixture.h"
#include "support/FolderLoadingFiles.h"
#include "support/PhyWriter.h"
#include "support/ScopedLoadingThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using authoring::ItmFile;
using eng::core::vector3d;

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Overwrites four bytes in place, lowest first, so 1000 becomes E8 03 00 00. The string must
// already reach at + 4.
void Put32At(std::string& s, size_t at, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        s[at + (size_t)b] = char(v >> (8 * b));
}

// Two records of kinds 2 and 8, each naming its own entry. The 17 characters of the first name fix
// where its closing 0 sits, which BrokenFilesAreRefused relies on.
ItmFile TwoNames()
{
    ItmFile f;
    f.names = {"Model/Rock_A.BDAE", "fx/bubbles.beff"};
    f.Add(2, 0, 1, 0, 1).Add(8, 1, 2, 0, 2);
    return f;
}

TEST(TileObjectFileTest, NamesAreLoweredAndIndexesBelowOneTakeTheFirst)
{
    TileObjectFile file;
    ASSERT_TRUE(file.Parse(Bytes(TwoNames().Bytes()), "t.itm"));
    EXPECT_EQ(file.RecordCount(), 2);
    EXPECT_STREQ(file.Name(0), "model/rock_a.bdae");
    EXPECT_STREQ(file.Name(1), "fx/bubbles.beff");
    // With two names, -1 and 0 both fold to slot 0, 1 is kept, and 2 or 32767 give -1 because no
    // such name exists.
    for (auto [index, slot] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {1, 1}, {2, -1}, {32767, -1}})
        EXPECT_EQ(file.NameSlot(index), slot) << index;
    // Name takes a slot rather than a record's index, so -1 is not folded to the first name here;
    // it yields null, which suits the -1 that NameSlot gives for an unknown index.
    EXPECT_EQ(file.Name(-1), nullptr);
    EXPECT_EQ(file.Record(1).kind, 8);
    EXPECT_EQ(file.Record(1).position, vector3d<float>(2, 0, 2));
}

TEST(TileObjectFileTest, AnEmptyFileIsAccepted)
{
    TileObjectFile file;
    ASSERT_TRUE(file.Parse(Bytes(ItmFile().Bytes()), "empty.itm"));
    EXPECT_EQ(file.RecordCount(), 0);
    EXPECT_EQ(file.NameCount(), 0);
}

TEST(TileObjectFileTest, BrokenFilesAreRefused)
{
    const std::string good = TwoNames().Bytes();
    // The name table starts after a 24-byte header, two records of 56 bytes and 4 more bytes, at
    // 140. Its two 4-byte entries tell where the names end, so the characters begin at 148 and the
    // first name's closing 0 is at 148 + 17 = 165.
    const size_t offsets = 24 + 2 * 56 + 4;
    const size_t block = offsets + 8;
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    };
    // Bytes 16 and 20 hold the record and name counts. The large values also probe the size
    // arithmetic: 0x40000000 entries of 4 bytes come to 2^32, which wraps to 0 in 32 bits. In the
    // table, 0 as the first end leaves an empty name, and 3 as the second end lies before the
    // first.
    const std::vector<Case> cases = {
        {"shorter than the header", [](std::string& s) { s.resize(20); }},
        {"negative record count", [](std::string& s) { Put32At(s, 16, 0xFFFFFFFFu); }},
        {"records past the end", [](std::string& s) { Put32At(s, 16, 0x7FFFFFFFu); }},
        {"negative name count", [](std::string& s) { Put32At(s, 20, 0x80000000u); }},
        {"name offsets past the end", [](std::string& s) { Put32At(s, 20, 0x40000000u); }},
        {"a name ending past the block", [=](std::string& s) { Put32At(s, offsets + 4, 4096); }},
        {"names out of order", [=](std::string& s) { Put32At(s, offsets + 4, 3); }},
        {"an empty name", [=](std::string& s) { Put32At(s, offsets, 0); }},
        {"a name without its 0", [=](std::string& s) { s[block + 17] = 'x'; }},
        {"the block cut short", [](std::string& s) { s.resize(s.size() - 1); }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.spoil(bytes);
        TileObjectFile file;
        EXPECT_FALSE(file.Parse(Bytes(bytes), "bad.itm")) << c.what;
        EXPECT_EQ(file.RecordCount(), 0) << c.what;
    }
}

TEST(TileObjectFileTest, PoolKeysMixSignedBytes)
{
    // The key of "a" is 0x61 above 0x9e3779b9. The byte E9 counts as -23 and gives 0x9e3779a2;
    // read as 233 it would give 0x9e377aa2, so the key must not depend on whether plain char is
    // signed.
    const std::vector<std::pair<const char*, uint32_t>> golden = {
        {"", 0u}, {"a", 0x9e377a1au}, {"ab", 0xcd94a53bu}, {"\xe9", 0x9e3779a2u}, {"model/rock.bdae", 0x6e2de35fu}};
    for (const auto& [name, key] : golden)
        EXPECT_EQ(TileObjectFile::PoolKey(name), key) << name;
}

// Files of the fixture's folder, read whole.
// A tile (1, 2) of world "reef" whose objects are the fish model.
class EntityGroupTest : public testkit::ModelTestFixture {
protected:
    // The thread switch is saved before it is turned off, so TearDown can restore whatever was
    // set. The one test that needs a worker turns it on itself.
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        SetApplicationResourceDir(dir.path().c_str());
        savedThreadSwitch = CLoadingThread::s_enableLoadingThread;
        CLoadingThread::s_enableLoadingThread = false;
        // Models made for a tile stay hidden by distance otherwise.
        Model::s_EnableLodHide = false;
        testkit::LoadingFolder() = dir.path();
        gameThreadId = pthread_self();
        CLoadingThread::SetFileOpener(&testkit::OpenFolderLoadingFile);
        WriteFish();
    }
    void TearDown() override
    {
        CLoadingThread::s_enableLoadingThread = savedThreadSwitch;
        CLoadingThread::SetFileOpener(nullptr);
        CLoadingThread::ResetForTests();
        gameThreadId = 0;
        SetApplicationResourceDir("");
        ModelTestFixture::TearDown();
    }
    std::string WriteTile(const ItmFile& f)
    {
        const std::string path = "world/reef/items/0001_0002.itm";
        EXPECT_TRUE(testkit::WriteFileBytes(dir.file(path), f.Bytes()));
        return path;
    }
    EntityGroup* NewGroup() { return sceneMgr->AddEntityGroup(1, 2); }
    static ItmFile Fish(int records, const char* name = "model/fish/shark_h.bdae")
    {
        ItmFile f;
        f.names = {name};
        for (int i = 0; i < records; ++i)
            f.Add(2, 0, float(i), 0, 1);
        return f;
    }

    bool savedThreadSwitch = true;
};

TEST_F(EntityGroupTest, LoadAllPlacesEveryObjectInItsTile)
{
    ItmFile f;
    f.names = {"MODEL/fish/Shark_H.bdae"};
    // Index -1 falls back to the first name and so makes an entity, while kind 99 and name index 3
    // make none: four records processed, two children.
    f.Add(2, 0, 4, 1, 5).Add(2, -1, 6, 1, 7).Add(99, 0, 0, 0, 0).Add(2, 3, 0, 0, 0);
    EntityGroup* group = NewGroup();
    ASSERT_TRUE(group->Load(WriteTile(f).c_str(), true));
    EXPECT_EQ(group->ProcessedCount(), 4) << "a strange kind and an unknown name still count";
    ASSERT_EQ(group->m_children.size(), 2u);
    auto* first = static_cast<Entity3D*>(group->m_children[0]);
    EXPECT_EQ(first->m_id, 1);
    EXPECT_EQ(group->m_children[1]->m_id, 2);
    // Tiles are 64 units wide here, so tile (1, 2) adds 64 to x and 128 to z, giving (68, 1, 133).
    EXPECT_EQ(first->GetPosition(), vector3d<float>(4 + 64, 1, 5 + 128));
    EXPECT_TRUE(first->IsRegistered());
    // The key comes from the lowered name although the file spells it in mixed case; otherwise
    // equal models would get different keys.
    EXPECT_EQ(first->m_poolKey, TileObjectFile::PoolKey("model/fish/shark_h.bdae"));
    EXPECT_TRUE(group->IsLightsOn());
    EXPECT_TRUE(group->UpdateLoad());
}

TEST_F(EntityGroupTest, AFileWithoutRecordsIsLoadedAtOnce)
{
    EntityGroup* group = NewGroup();
    ASSERT_TRUE(group->Load(WriteTile(ItmFile()).c_str(), false));
    EXPECT_TRUE(group->DoLoad(false));
    EXPECT_TRUE(group->UpdateLoad());
    EXPECT_TRUE(group->m_children.empty());
}

TEST_F(EntityGroupTest, MissingOrBrokenFilesLeaveTheGroupEmpty)
{
    EntityGroup* group = NewGroup();
    EXPECT_FALSE(group->Load(nullptr, true));
    EXPECT_FALSE(group->Load("world/reef/items/0009_0009.itm", true));
    std::string bytes = Fish(2).Bytes();
    Put32At(bytes, 16, 1000);
    ASSERT_TRUE(testkit::WriteFileBytes(dir.file("world/reef/items/0001_0002.itm"), bytes));
    EXPECT_FALSE(group->Load("world/reef/items/0001_0002.itm", true));
    // A failed load still reports itself finished, so a caller polling UpdateLoad does not wait
    // forever.
    EXPECT_TRUE(group->UpdateLoad());
    EXPECT_TRUE(group->m_children.empty());
}

TEST_F(EntityGroupTest, EachFrameMakesAtMostItsStepBudget)
{
    struct Case {
        int records;
        int budget;
    };
    // The budget depends on the record count: 40 records go 2 to a frame and need 20 frames, while
    // 10 and 1 go one at a time. The named model does not exist, so progress must count attempts
    // rather than entities made.
    for (const Case& c : std::vector<Case>{{40, 2}, {10, 1}, {1, 1}}) {
        EntityGroup* group = NewGroup();
        ASSERT_TRUE(group->Load(WriteTile(Fish(c.records, "model/fish/missing.bdae")).c_str(), false));
        EXPECT_EQ(group->StepBudget(), c.budget) << c.records;
        int frames = 0;
        while (!group->UpdateLoad() && frames < 100) {
            ++frames;
            EXPECT_EQ(group->ProcessedCount(), frames * c.budget) << c.records;
        }
        EXPECT_EQ(group->ProcessedCount(), c.records) << "failed records still finish the tile";
        EXPECT_TRUE(group->m_children.empty());
        group->Destroy();
    }
}

TEST_F(EntityGroupTest, CollisionIsRegisteredAtOnceWithClonesForRepeatedNames)
{
    // The collision file drops the model's _h suffix: shark_h.bdae is paired with shark.phy.
    testkit::PhyWriter phy;
    phy.Shape(CPhysicsGeom::TYPE_BOX, 0, 0, {0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(testkit::WriteFileBytes(dir.file("model/fish/shark.phy"), phy.Bytes()));
    ItmFile f = Fish(2);
    // The second record uses the same name at double x scale, so its shape must be a clone;
    // stretching a shared one would widen the first as well.
    f.records[1].scale[0] = 2;
    STerrainTile tile(1, 2);
    EntityGroup* group = NewGroup();
    group->m_tile = &tile;
    ASSERT_TRUE(group->Load(WriteTile(f).c_str(), true));
    ASSERT_EQ(tile.m_geoms.size(), 2u);
    CPhysicsGeom* one = tile.m_geoms[0];
    CPhysicsGeom* two = tile.m_geoms[1];
    EXPECT_EQ(one->GetEntityIndex(), 0);
    EXPECT_EQ(two->GetEntityIndex(), 1);
    const float width1 = one->m_chainBox.MaxEdge.X - one->m_chainBox.MinEdge.X;
    const float width2 = two->m_chainBox.MaxEdge.X - two->m_chainBox.MinEdge.X;
    EXPECT_NEAR(width2, 2 * width1, 1e-3f) << "only a scale other than one stretches the shape";
    EXPECT_NEAR(one->m_chainBox.getCenter().X, 64.0f, 1e-3f);
    ASSERT_EQ(group->m_children.size(), 2u);
    EXPECT_EQ(static_cast<Entity3D*>(group->m_children[0])->GetPhysicsGeom(), one);
    EXPECT_EQ(static_cast<Entity3D*>(group->m_children[1])->GetPhysicsGeom(), two);
    // The tile lives on this function's stack, so the group has to go here, before the tile does,
    // and not in TearDown.
    group->Destroy();
}

// A world of 2-unit cells has tiles 128 units wide: tile (1, 2) starts at x 128, z 256, and its
// objects and their collision are placed there.
TEST_F(EntityGroupTest, ObjectsFollowTheWorldsCellSize)
{
    testkit::PhyWriter phy;
    phy.Shape(CPhysicsGeom::TYPE_BOX, 0, 0, {0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(testkit::WriteFileBytes(dir.file("model/fish/shark.phy"), phy.Bytes()));
    ItmFile f;
    f.names = {"model/fish/shark_h.bdae"};
    f.Add(2, 0, 4, 1, 5);
    STerrainTile tile(1, 2, 2);
    EntityGroup* group = NewGroup();
    group->m_tile = &tile;
    ASSERT_TRUE(group->Load(WriteTile(f).c_str(), true));
    ASSERT_EQ(group->m_children.size(), 1u);
    EXPECT_EQ(group->m_children[0]->GetPosition(), vector3d<float>(4 + 128, 1, 5 + 256));
    ASSERT_EQ(tile.m_geoms.size(), 1u);
    EXPECT_NEAR(tile.m_geoms[0]->m_chainBox.getCenter().X, 132.0f, 1e-3f);
    EXPECT_NEAR(tile.m_geoms[0]->m_chainBox.getCenter().Z, 261.0f, 1e-3f);
    // With 64-unit tiles, tile (1, 2) would end at x 128 and leave the model at 132 outside.
    EXPECT_EQ(group->m_children[0]->m_flags & Entity::EF_INSIDE_TILE, (uint32_t)Entity::EF_INSIDE_TILE)
        << "the model lies inside its wider tile";
    group->Destroy();
}

TEST_F(EntityGroupTest, HidingForAHouseRemembersOnlyWhatItHid)
{
    EntityGroup* group = NewGroup();
    ASSERT_TRUE(group->Load(WriteTile(Fish(2)).c_str(), true));
    ASSERT_EQ(group->m_children.size(), 2u);
    Model* second = static_cast<Entity3D*>(group->m_children[1])->GetModel();
    second->GetRootNode()->setVisible(false);
    group->HideChildren(true);
    EXPECT_EQ(group->HiddenNodes().size(), 1u);
    group->HideChildren(true);
    EXPECT_EQ(group->HiddenNodes().size(), 1u) << "nothing visible is left to hide";
    group->HideChildren(false);
    EXPECT_TRUE(group->HiddenNodes().empty());
    EXPECT_TRUE(static_cast<Entity3D*>(group->m_children[0])->GetModel()->GetRootNode()->isVisible());
    EXPECT_FALSE(second->GetRootNode()->isVisible()) << "what was hidden before stays hidden";
}

// Holds every read on the loading thread until released.
std::atomic<bool> s_gateOpen{false};
std::atomic<int> s_opened{0};
// Runs on the worker. The count rises before the wait, which tells the test that a read has begun;
// the null return then means there is no file.
ILoadingFile* GatedNoFile(const char*, int)
{
    ++s_opened;
    while (!s_gateOpen.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

TEST_F(EntityGroupTest, AGroupDestroyedWithQueuedJobsHearsNothingMore)
{
    CLoadingThread::s_enableLoadingThread = true;
    s_gateOpen = false;
    s_opened = 0;
    testkit::ScopedLoadingThread loader{&GatedNoFile};
    // Three records share one name and the fourth has another, so four objects need just two jobs.
    ItmFile f = Fish(3);
    f.names.push_back("model/fish/other.bdae");
    f.Add(2, 1, 9, 0, 9);
    EntityGroup* group = NewGroup();
    ASSERT_TRUE(group->Load(WriteTile(f).c_str(), false));
    EXPECT_EQ(group->PendingJobCount(), 2u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the worker is held inside a read, so Destroy meets one job in progress and one
    // still queued.
    while (s_opened.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    group->Destroy();
    s_gateOpen = true;
    // Both jobs leave the worker's queue and the cancel list without calling back.
    while ((CMultiThread::s_instance->PendingJobs() > 0 || CLoadingThread::CancelledCount() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        CLoadingThread::ProcessFinished();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(CLoadingThread::CancelledCount(), 0u);
    EXPECT_TRUE(CLoadingThread::ProcessFinished());
    EXPECT_EQ(sceneMgr->GetEntityGroup(1, 2), nullptr);
}

} // namespace
