/*
 * Tests the mesh cache and the bounding boxes of the meshes it stores. Meshes are registered under
 * a name and then looked up by name, by position or by pointer, and the tests follow how adding,
 * renaming and clearing change those answers. Clearing depends on reference counts, so the
 * pointers a test keeps decide which meshes survive.
 */
#include "eng/os/Printer.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshCache.h"
#include "support/MaterialTestSupport.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

namespace {
namespace test_MeshCacheTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef boost::intrusive_ptr<IAnimatedMesh> AnimatedPtr;

AnimatedPtr makeMesh()
{
    // Passing false adopts the new object without adding a reference. An extra one would never be
    // released, and the mesh would look used to clearUnusedMeshes().
    return AnimatedPtr(new SAnimatedMesh(boost::intrusive_ptr<IMesh>(new CMesh(), false)), false);
}

struct MeshCacheTest : ::testing::Test {
    // Declared before the cache, so it is destroyed after it; the cache is built with a pointer to
    // this driver.
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<CMeshCache> cache{new CMeshCache(&driver), false};
};

} // namespace

TEST_F(MeshCacheTest, NamesAreFoundWhateverTheirCaseAndKeptInOrder)
{
    AnimatedPtr b = makeMesh(), a = makeMesh(), c = makeMesh();
    cache->addMesh("B.bdae", b);
    cache->addMesh("Models/A.bdae", a);
    cache->addMesh("c.bdae", c);
    // The table mixes other spellings of stored names with misses: an unknown name, an empty one,
    // null, and a stored name with one character too many.
    const struct {
        const char* key;
        IAnimatedMesh* mesh;
    } lookups[] = {{"b.bdae", b.get()}, {"B.BDAE", b.get()},           {"models/a.BDAE", a.get()},
                   {"C.bdae", c.get()}, {"d.bdae", nullptr},           {"", nullptr},
                   {nullptr, nullptr},  {"models/a.bdae2", nullptr}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.key ? l.key : "(null)");
        EXPECT_EQ(cache->getMeshByFilename(l.key).get(), l.mesh);
    }
    // Positions follow the lowercased names, not the order of adding: b.bdae, c.bdae,
    // models/a.bdae.
    EXPECT_EQ(cache->getMeshByIndex(0), b);
    EXPECT_EQ(cache->getMeshByIndex(1), c);
    EXPECT_EQ(cache->getMeshByIndex(2), a);
    EXPECT_FALSE(cache->getMeshByIndex(3));
    EXPECT_STREQ(cache->getMeshFilename(a.get()), "models/a.bdae");
    // The mesh inside an animated mesh also leads to the name of its entry.
    EXPECT_STREQ(cache->getMeshFilename(a->getMesh(0).get()), "models/a.bdae");
    EXPECT_EQ(cache->getMeshFilename(7u), nullptr);
}

TEST_F(MeshCacheTest, RenamedMeshIsFoundByTheNameItWasGiven)
{
    AnimatedPtr a = makeMesh(), z = makeMesh();
    cache->addMesh("a", a);
    cache->addMesh("z", z);
    EXPECT_TRUE(cache->setMeshFilename(a.get(), "Zebra"));
    EXPECT_EQ(cache->getMeshByFilename("Zebra"), a);
    // Renaming has to move the entry: "zebra" sorts after "z", so the mesh goes from position 0 to
    // 1. Left in place, it would break the order by name.
    EXPECT_EQ(cache->getMeshByIndex(1), a);
    EXPECT_FALSE(cache->setMeshFilename(5u, "x"));
    EXPECT_TRUE(cache->setMeshFilename(z->getMesh(0).get(), "b"));
    EXPECT_EQ(cache->getMeshByFilename("B"), z);
}

TEST_F(MeshCacheTest, NullMeshesAreRefusedAndUnusedOnesDropped)
{
    testkit::ScopedMaterialLog log;
    EXPECT_FALSE(cache->addMesh("nothing", nullptr));
    EXPECT_EQ(cache->getMeshCount(), 0u);
    EXPECT_EQ(log.Log.levelOf("mesh cache"), (int)ELL_ERROR);

    AnimatedPtr kept = makeMesh();
    cache->addMesh("kept", kept);
    cache->addMesh("dropped", makeMesh());
    // A repeated name does not replace the earlier entry, so the count reaches 3.
    cache->addMesh("kept", makeMesh());
    EXPECT_EQ(cache->getMeshCount(), 3u);
    // Only the mesh that the test still holds through kept survives. The two temporaries,
    // including the second one named "kept", are referenced by the cache alone.
    cache->clearUnusedMeshes();
    ASSERT_EQ(cache->getMeshCount(), 1u);
    EXPECT_EQ(cache->getMeshByIndex(0), kept);
    cache->removeMesh(kept.get());
    EXPECT_EQ(cache->getMeshCount(), 0u);
    // The cast picks the overload for animated meshes; removing null has to be harmless.
    cache->removeMesh((IAnimatedMesh*)nullptr);
}

TEST_F(MeshCacheTest, ShapesAreBuiltOnceByName)
{
    AnimatedPtr arrow = cache->addArrowMesh(DefaultShapeAttributes, "Arrow", video::SColor(0xFFFFFFFF),
                                            video::SColor(0xFFFF0000), 8, 8, 10, 6, 0.5f, 1);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->getFrameCount(), 1u);
    EXPECT_EQ(arrow->getMeshBufferCount(), 2u);
    EXPECT_NEAR(arrow->getBoundingBox().MaxEdge.Y, 10, 1e-5f);
    // The name matches apart from case, so the first arrow comes back and the new colours and
    // sizes are ignored.
    AnimatedPtr again = cache->addArrowMesh(DefaultShapeAttributes, "arrow", video::SColor(0), video::SColor(0), 3,
                                            3, 1, 1, 1, 1);
    EXPECT_EQ(again, arrow);
    EXPECT_TRUE(cache->addSphereMesh(DefaultShapeAttributes, "ball", 1, 8, 8));
    EXPECT_FALSE(cache->addSphereMesh(DefaultShapeAttributes, nullptr, 1, 8, 8));
    EXPECT_FALSE(cache->addTerrainMesh("terrain", nullptr, nullptr, core::dimension2d<f32>(1, 1), 1,
                                       core::dimension2d<int>(1, 1)));
    // Only the arrow and the ball count; the sphere without a name and the terrain without images
    // added nothing.
    EXPECT_EQ(cache->getMeshCount(), 2u);
}

TEST(MeshTest, BoxesOfMeshesAndAnimatedMeshes)
{
    CMesh empty;
    // A new mesh starts with a box from -1 to 1, and recalculating without any buffers collapses
    // it to the origin.
    EXPECT_EQ(empty.getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1));
    empty.recalculateBoundingBox();
    EXPECT_EQ(empty.getBoundingBox(), core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(empty.getMeshBuffer(0));
    EXPECT_FALSE(empty.getMaterial(0));

    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<CMesh> cube = createCubeMesh(DefaultShapeAttributes, &driver, 2);
    boost::intrusive_ptr<CMesh> big = createCubeMesh(DefaultShapeAttributes, &driver, 4);
    SAnimatedMesh animated(cube);
    animated.addMesh(big);
    animated.recalculateBoundingBox();
    // The box spans all frames: edge lengths 2 and 4 reach 1 and 2 from the centre, so the larger
    // cube decides.
    EXPECT_EQ(animated.getBoundingBox(), core::aabbox3d<f32>(-2, -2, -2, 2, 2, 2));
    EXPECT_EQ(animated.getMesh(1), big);
    EXPECT_FALSE(animated.getMesh(2));
    boost::intrusive_ptr<IMesh> copy = cube->clone();
    // The clone shares its buffers with the source, so changing a buffer through one mesh affects
    // both.
    EXPECT_EQ(copy->getMeshBuffer(0), cube->getMeshBuffer(0));
    SAnimatedMesh none;
    EXPECT_EQ(none.getMeshBufferCount(), 0u);
    EXPECT_EQ(none.getBoundingBox(), core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
}

}  // namespace test_MeshCacheTest
}  // namespace
