// The heightmap terrain: grid building, smoothing, normals, transforms, attributes, and the
// per-patch levels of detail with their stitched index lists.
#include "eng/io/CAttributes.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/scene/TerrainGridView.h"
#include "support/ImageFixtures.h"
#include "support/SceneTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>

namespace {
namespace test_TerrainSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;

// One bit per vertex attribute, shifted by the attribute's enum value. make passes the whole set,
// so the terrain gets two sets of texture coordinates, normals and colours.
const u32 kAllAttributes = (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_TEXCOORD1) |
                           (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0);

// An 8-bit RGB PNG whose pixel (column, row) has grey value grey(column, row).
testkit::ImageBytes greyPng(u32 width, u32 height, const std::function<u8(u32, u32)>& grey)
{
    testkit::ImageBytes rows;
    // Rows are the outer loop because PNG stores its pixels row by row. The same grey value goes
    // in three times, once for each of red, green and blue.
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            rows.insert(rows.end(), 3, grey(x, y));
    // In PNG, colour type 2 with bit depth 8 means three bytes a pixel, which is what the loop has
    // collected.
    return testkit::encodePng(width, height, 2, 8, rows);
}

// Members are destroyed in reverse order of declaration, so the nodes and the manager let go
// before the file system and the driver they were given. Driver must therefore stay above Manager.
struct TerrainTest : ::testing::Test {
    TerrainTest()
    {
        // The false makes the smart pointer take over the reference the new object starts with
        // instead of adding one, which would never be dropped.
        Manager = boost::intrusive_ptr<CSceneManager>(new CSceneManager(&Driver, FileSystem, nullptr, nullptr, nullptr),
                                                      false);
    }

    // Adds a terrain without a heightmap to the scene. Node always refers to the latest one made,
    // and drawnIndices reads that one. The returned pointer is borrowed.
    CTerrainSceneNode* make(E_TERRAIN_PATCH_SIZE size = ETPS_17, s32 lods = 4, V scale = V(1, 1, 1))
    {
        Node = boost::intrusive_ptr<CTerrainSceneNode>(
            new CTerrainSceneNode(FileSystem, 7, kAllAttributes, lods, size, V(0, 0, 0), core::quaternion(), scale),
            false);
        Manager->getRootSceneNode()->addChild(Node.get());
        return Node.get();
    }
    // The name given to the memory file becomes the node's heightmap name after a successful load,
    // which the refusal test relies on.
    bool load(CTerrainSceneNode* node, const testkit::ImageBytes& png, s32 smooth = 0, const char* name = "h.png")
    {
        io::IReadFile* file = io::createMemoryReadFile(png.data(), (long)png.size(), name, false);
        const bool ok = node->loadHeightMap(file, video::SColor(0xFFFFFFFFu), smooth);
        // The file is dropped here whether or not the load worked, so the result is saved first.
        file->drop();
        return ok;
    }
    CTerrainSceneNode* flat(u32 side, E_TERRAIN_PATCH_SIZE size = ETPS_17)
    {
        CTerrainSceneNode* node = make(size);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
        // failed load is reported, but the node is still returned.
        EXPECT_TRUE(load(node, greyPng(side, side, [](u32, u32) { return 255; })));
        return node;
    }
    // A camera at eye looking at target, active, its frustum current.
    void look(const V& eye, const V& target)
    {
        // The camera is created once and then moved, so successive calls in a test count as
        // movements of the same active camera.
        if (!Camera) {
            Camera = boost::intrusive_ptr<CCameraSceneNode>(new CCameraSceneNode(-1, eye, target), false);
            Camera->setFarValue(3000);
            Manager->getRootSceneNode()->addChild(Camera.get());
            Manager->setActiveCamera(Camera.get());
        }
        Camera->setPosition(eye);
        Camera->setTarget(target);
        // No frame is run in these tests, so the position and the matrices are brought up to date
        // by hand before onRegisterSceneNode uses the camera.
        Camera->updateAbsolutePosition();
        Camera->recalculateMatrices();
    }
    // Copies out the indices that would be drawn now, widened to 32 bits whatever the buffer's
    // index type. Only ElementCount entries are read, since that count changes with the levels of
    // detail.
    std::vector<u32> drawnIndices() const
    {
        const video::CPrimitiveStream& p = Node->getRenderBuffer()->PrimitiveStream;
        std::vector<u32> out;
        const u8* data = static_cast<const u8*>(p.IndexBuffer->getData());
        for (u32 i = 0; i < p.ElementCount; ++i)
            out.push_back(p.IndexType == video::EIT_32BIT ? reinterpret_cast<const u32*>(data)[i]
                                                          : reinterpret_cast<const u16*>(data)[i]);
        return out;
    }

    testkit::SceneTestDriver Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem{io::createFileSystem(), false};
    boost::intrusive_ptr<CSceneManager> Manager;
    boost::intrusive_ptr<CTerrainSceneNode> Node;
    boost::intrusive_ptr<CCameraSceneNode> Camera;
};

} // namespace

// 129 samples a side make 128 cells, and 128 / 16 gives 8 patches a side. A patch of size 17
// covers 16 cells, because neighbours share their border vertices.
TEST_F(TerrainTest, WhiteHeightmapGivesAFlatGridOfPatchesWithUpNormals)
{
    CTerrainSceneNode* node = flat(129);
    EXPECT_EQ(node->getGridSize(), 129);
    EXPECT_EQ(node->getPatchesPerSide(), 8);
    EXPECT_EQ(node->getLodCount(), 4);
    // The thresholds are squared distances: 17, 34, 68 and 85 units, that is 1, 2, 4 and 5 times
    // the patch size.
    EXPECT_EQ(node->getLodThresholds(), (std::vector<f64>{289, 1156, 4624, 7225}));
    // 129 * 129 is 16641 vertices, few enough for 16-bit indices.
    EXPECT_EQ(node->getRenderBuffer()->PrimitiveStream.IndexType, video::EIT_16BIT);
    terrain::CGridView grid(node->getMesh()->getMeshBuffer(0));
    // A step of 97 samples the grid without checking each vertex, and as it shares no factor with
    // 129 the samples spread over the columns.
    for (u32 v = 0; v < 129u * 129u; v += 97) {
        EXPECT_NEAR(grid.position(v).Y, 255.0f, 0.01f);
        EXPECT_TRUE(grid.normal(v).equals(V(0, 1, 0)));
    }
    EXPECT_NEAR(node->getBoundingBox().MaxEdge.X, 128, 1e-3);
    EXPECT_TRUE(node->getPivot().equals(V(64, 255, 64), 0.01f));
}

// Vertices are numbered x * side + z. Grid x takes its height from image column side - 1 - x, so
// with grey = column * 10 the first x gets 8 * 10 = 80.
TEST_F(TerrainTest, ColumnsAreMirroredAsTheTextureCoordinatesAre)
{
    CTerrainSceneNode* node = make();
    ASSERT_TRUE(load(node, greyPng(9, 9, [](u32 column, u32) { return (u8)(column * 10); })));
    terrain::CGridView grid(node->getMesh()->getMeshBuffer(0));
    EXPECT_NEAR(grid.position(0 * 9 + 3).Y, 80.0f, 0.01f); // x = 0 reads the last column
    EXPECT_NEAR(grid.position(8 * 9 + 3).Y, 0.0f, 0.01f);  // x = 8 reads the first
}

TEST_F(TerrainTest, OneSmoothingPassSeesTheHeightsItAlreadyChanged)
{
    // A spike at grid (2, 2): column 9 - 1 - 2 = 6, row 2.
    CTerrainSceneNode* node = make();
    ASSERT_TRUE(load(node, greyPng(9, 9, [](u32 c, u32 r) { return (u8)(c == 6 && r == 2 ? 255 : 0); }), 1));
    terrain::CGridView grid(node->getMesh()->getMeshBuffer(0));
    // Smoothing replaces a height with the average of its four neighbours, in place. The vertices
    // (2, 1) and (1, 2) come before the spike and each become h / 4. The spike itself then
    // averages h / 4, h / 4, 0 and 0, which is h / 8. Working from a copy of the old heights would
    // give 0 there.
    const f32 h = 255;
    EXPECT_NEAR(grid.position(2 * 9 + 1).Y, h / 4, 0.01f);
    EXPECT_NEAR(grid.position(1 * 9 + 2).Y, h / 4, 0.01f);
    EXPECT_NEAR(grid.position(2 * 9 + 2).Y, h / 8, 0.01f);
}

TEST_F(TerrainTest, UnusableHeightmapsAreRefusedAndKeepTheGrid)
{
    CTerrainSceneNode* node = flat(17);
    const u8 junk[] = {1, 2, 3, 4, 5};
    io::IReadFile* file = io::createMemoryReadFile(junk, sizeof(junk), "junk.png", false);
    EXPECT_FALSE(node->loadHeightMap(file));
    file->drop();
    // This one is a valid image, but a single sample spans no cell. It has its own name so that
    // the last check shows a refused load does not replace the stored name.
    EXPECT_FALSE(load(node, greyPng(1, 1, [](u32, u32) { return 9; }), 0, "one.png"));
    EXPECT_EQ(node->getGridSize(), 17);
    EXPECT_STREQ(node->getHeightmapName(), "h.png");
}

TEST_F(TerrainTest, LevelFollowsTheSquaredDistanceOfThePatchCentre)
{
    CTerrainSceneNode* node = flat(17);
    const V centre = node->getPatches()[0].Centre;
    const struct {
        f32 distance;
        s32 lod;
        u32 indices;
    } cases[] = {{20, 0, 1536}, {40, 1, 384}, {70, 2, 96}, {90, 3, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The target is a hair off the centre so that the camera does not look exactly straight
        // down, which would line the view up with the vertical axis.
        look(centre + V(0, c.distance, 0), centre + V(0.01f, 0, 0));
        // Forces the levels to be computed again, so that no case depends on how far the camera
        // moved since the one before.
        node->ForceLodUpdate = true;
        node->onRegisterSceneNode();
        EXPECT_EQ(node->getPatches()[0].Lod, c.lod);
        EXPECT_EQ(node->getDrawIndexCount(), c.indices);
        EXPECT_EQ(node->getRenderBuffer()->PrimitiveStream.ElementCount, c.indices);
    }
}

TEST_F(TerrainTest, ThresholdsKeptFromBeforeTheFirstHeightmapLeaveEveryPatchAtLevelZero)
{
    // Kept thresholds from before any heightmap: there are none for the four levels.
    CTerrainSceneNode* node = make();
    // Must be set before the load, which would otherwise fill in the thresholds. From 90 units up
    // the patch would then be at level 3, as in the test above.
    node->OverrideThresholds = true;
    ASSERT_TRUE(load(node, greyPng(17, 17, [](u32, u32) { return 255; })));
    ASSERT_TRUE(node->getLodThresholds().empty());
    const V centre = node->getPatches()[0].Centre;
    look(centre + V(0, 90, 0), centre + V(0.01f, 0, 0));
    node->onRegisterSceneNode();
    EXPECT_EQ(node->getPatches()[0].Lod, 0);
    EXPECT_EQ(node->getDrawIndexCount(), 1536u);
}

TEST_F(TerrainTest, SmallCameraMovesKeepTheLevelsAndTenUnitsRecomputeThem)
{
    CTerrainSceneNode* node = flat(17);
    const V centre = node->getPatches()[0].Centre;
    // 30 * 30 = 900 is below 1156, so the patch starts at level 0.
    const V eye = centre + V(0, 30, 0);
    look(eye, centre + V(0.01f, 0, 0));
    node->onRegisterSceneNode();
    ASSERT_EQ(node->getPatches()[0].Lod, 0);
    // Far enough for level 1, but within every threshold of the last computation.
    look(eye + V(9, 9, 9), centre + V(9.01f, 9, 9));
    node->onRegisterSceneNode();
    EXPECT_EQ(node->getPatches()[0].Lod, 0);
    // Ten units on Y from the eye of the last computation, not from the previous look, where Y
    // differs by only 1. 40 * 40 = 1600 now gives level 1.
    look(eye + V(0, 10, 0), centre + V(0.01f, 10, 0));
    node->onRegisterSceneNode();
    EXPECT_EQ(node->getPatches()[0].Lod, 1);
}

TEST_F(TerrainTest, PatchesOutsideTheViewBoxAreHiddenAndDrawNothing)
{
    CTerrainSceneNode* node = flat(33);
    // The terrain spans z from 0 to 32 and the camera at z = -500 looks further towards negative
    // z, so all four patches are behind it. Level -1 marks a hidden patch.
    look(V(16, 300, -500), V(16, 300, -1000));
    node->onRegisterSceneNode();
    for (s32 p = 0; p < 4; ++p)
        EXPECT_EQ(node->getPatches()[p].Lod, -1);
    EXPECT_EQ(node->getDrawIndexCount(), 0u);
}

TEST_F(TerrainTest, NeighbouringPatchesUseTheSameVerticesOnTheirSharedBorder)
{
    // Levels grow with the distance from patch (0, 0): every pair of levels 0..3 meets somewhere.
    CTerrainSceneNode* node = flat(129);
    const V centre = node->getPatches()[0].Centre;
    look(centre + V(0, 20, 0), centre + V(0.01f, 0, 0));
    node->onRegisterSceneNode();
    const std::vector<u32> indices = drawnIndices();
    // q is the number of cells along a patch side and n the number of vertices along a grid side.
    const s32 sides = node->getPatchesPerSide(), q = 16, n = 129;
    // Which vertices each patch's triangles use, in drawing order.
    std::vector<std::set<u32>> used(sides * sides);
    std::set<s32> levels;
    size_t at = 0;
    for (s32 p = 0; p < sides * sides; ++p) {
        const s32 lod = node->getPatches()[p].Lod;
        levels.insert(lod);
        // Stitching changes which vertices a patch's triangles use but not how many indices it
        // has, so the level alone tells where the next patch's indices start.
        const size_t count = lod < 0 ? 0 : (size_t)(q >> lod) * (q >> lod) * 6;
        // Keeps the iterators in the next line within the vector if the counts do not add up.
        ASSERT_LE(at + count, indices.size());
        used[p].insert(indices.begin() + at, indices.begin() + at + count);
        at += count;
    }
    EXPECT_EQ(at, indices.size());
    // Also shows that no patch is hidden, since -1 would be in the set.
    EXPECT_EQ(levels, (std::set<s32>{0, 1, 2, 3}));
    // Picks the vertices lying on one grid line: with alongX true those whose x, v / n, equals
    // line, otherwise those whose z, v % n, does.
    auto onLine = [&](const std::set<u32>& vertices, bool alongX, s32 line) {
        std::set<u32> out;
        for (u32 v : vertices)
            if ((alongX ? (s32)v / n : (s32)v % n) == line)
                out.insert(v);
        return out;
    };
    for (s32 i = 0; i < sides; ++i)
        for (s32 j = 0; j < sides; ++j) {
            SCOPED_TRACE(testing::Message() << "patch " << i << "," << j);
            if (i + 1 < sides) {
                // Both sides must use exactly the same border vertices, or cracks would open where
                // levels differ. For patches (0, 0) and (1, 0) the border is x = 16, vertices 2064
                // to 2080.
                EXPECT_EQ(onLine(used[i * sides + j], true, (i + 1) * q),
                          onLine(used[(i + 1) * sides + j], true, (i + 1) * q));
            }
            if (j + 1 < sides) {
                EXPECT_EQ(onLine(used[i * sides + j], false, (j + 1) * q),
                          onLine(used[i * sides + j + 1], false, (j + 1) * q));
            }
        }
}

TEST_F(TerrainTest, TransformsMoveTheDrawnGridAboutThePivot)
{
    CTerrainSceneNode* node = flat(17);
    node->setPosition(V(100, 0, 0));
    // The view is made once and keeps reading the render buffer, so the later checks see each
    // transform without a new view.
    terrain::CGridView drawn(node->getRenderBuffer());
    EXPECT_TRUE(drawn.position(0).equals(V(100, 255, 0), 0.01f));
    EXPECT_TRUE(node->getBoundingBox().MinEdge.equals(V(100, 255, 0), 0.01f));
    // A half turn about Y swaps the corners around the centre, which stays put.
    core::quaternion half;
    half.fromAngleAxis(3.14159265f, V(0, 1, 0));
    node->setRotation(half);
    // The pivot is the grid centre (8, 255, 8) moved by 100 on X. Corner 0 lies at (-8, 0, -8)
    // from it, and a half turn makes that (8, 0, 8), hence (116, 255, 16).
    EXPECT_TRUE(drawn.position(0).equals(V(116, 255, 16), 0.01f));
    EXPECT_TRUE(node->getPivot().equals(V(108, 255, 8), 0.01f));
    node->setScale(V(2, 1, 2));
    // Thresholds are squared distances, so doubling the horizontal scale multiplies them by 4.
    EXPECT_EQ(node->getLodThresholds()[0], 289.0 * 4);
}

TEST_F(TerrainTest, AttributesRoundTripThroughTheHeightmapFile)
{
    testkit::TempDir dir;
    const testkit::ImageBytes png = greyPng(17, 17, [](u32, u32) { return 100; });
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the node opens it.
    std::ofstream(dir.file("hm.png"), std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());

    boost::intrusive_ptr<io::IAttributes> attributes(new io::CAttributes(), false);
    attributes->addString("Heightmap", dir.file("hm.png").c_str());
    attributes->addFloat("TextureScale1", 0.0f); // taken as 1
    attributes->addFloat("TextureScale2", 4.0f);
    CTerrainSceneNode* node = make();
    node->deserializeAttributes(attributes.get());
    EXPECT_EQ(node->getGridSize(), 17);
    EXPECT_FLOAT_EQ(node->getTextureScale1(), 1.0f);
    EXPECT_FLOAT_EQ(node->getTextureScale2(), 4.0f);

    boost::intrusive_ptr<io::IAttributes> saved(new io::CAttributes(), false);
    node->serializeAttributes(saved.get());
    EXPECT_EQ(saved->getString("Heightmap"), dir.file("hm.png").c_str());
    EXPECT_FLOAT_EQ(saved->getFloat("TextureScale2"), 4.0f);

    // A heightmap that cannot be opened leaves the grid and still applies the scales.
    attributes->setAttribute("Heightmap", "missing.png");
    attributes->setAttribute("TextureScale1", 2.0f);
    node->deserializeAttributes(attributes.get());
    EXPECT_EQ(node->getGridSize(), 17);
    EXPECT_FLOAT_EQ(node->getTextureScale1(), 2.0f);
}

TEST_F(TerrainTest, CloneUsesPatchSizeSeventeenAndReloadsTheHeightmap)
{
    testkit::TempDir dir;
    const testkit::ImageBytes png = greyPng(33, 33, [](u32, u32) { return 50; });
    std::ofstream(dir.file("hm.png"), std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
    CTerrainSceneNode* node = make(ETPS_33);
    // A real file is needed here because the clone loads its heightmap again by name.
    io::IReadFile* file = FileSystem->createAndOpenFile(dir.file("hm.png").c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(node->loadHeightMap(file));
    file->drop();
    EXPECT_EQ(node->getPatchesPerSide(), 1);

    CTerrainSceneNode* copy = static_cast<CTerrainSceneNode*>(node->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), Manager->getRootSceneNode());
    EXPECT_EQ(copy->getGridSize(), 33);
    // The same 32 cells split into patches of 16 instead of 32, so two a side where the original
    // has one.
    EXPECT_EQ(copy->getPatchesPerSide(), 2);
    EXPECT_EQ(copy->getID(), 7);
}

}  // namespace test_TerrainSceneNodeTest
}  // namespace
