/*
 * Draws a batch scene node through a recording driver and checks which batches are drawn, in what
 * order and with how many indices. The fixture puts a camera and the node under the root of a
 * scene manager, and each test fills the node's batch mesh before calling setup. Each frame ticks
 * the timer, clears the recorded calls and draws, so its result covers that frame alone. A
 * subclass of the node counts index gathering, which shows when cached indices are reused.
 */
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "support/IndexedMeshBuffer.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace test_BatchSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;

// Counts index gathering.
class CountingBatchNode : public CBatchSceneNode {
public:
    // Passes the call on, so drawing works as usual. LastGathered keeps only the latest call's
    // result; with several batches it belongs to the one gathered last.
    u32 updateIndices(u32 batch, video::IBuffer* target, const video::CPrimitiveStream& source) override
    {
        ++Gathers;
        LastGathered = CBatchSceneNode::updateIndices(batch, target, source);
        return LastGathered;
    }
    int Gathers = 0;
    u32 LastGathered = 0;
};

struct BatchSceneNodeTest : ::testing::Test {
    // Declared first and so destroyed last, after the manager and nodes that were built with it.
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<CountingBatchNode> node{new CountingBatchNode(), false};
    // Looks from the origin along +z, so triangles at positive depths are in front of it and those
    // at negative depths behind it.
    boost::intrusive_ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, V(0, 0, 0), V(0, 0, 100)), false};

    BatchSceneNodeTest()
    {
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
        manager->getRootSceneNode()->addChild(node.get());
    }
    // One batch of one triangle per segment, each at the depth given.
    void addBatch(const char* name, const std::vector<f32>& depths, bool transparent)
    {
        std::vector<V> centres;
        for (f32 z : depths)
            centres.push_back(V(0, 0, z));
        addBatchAt(name, centres, transparent);
    }
    // The same with a triangle around each centre.
    void addBatchAt(const char* name, const std::vector<V>& centres, bool transparent)
    {
        CBatchMesh& mesh = node->getBatchMesh();
        std::vector<V> positions;
        std::vector<u16> indices;
        const u32 batch = mesh.addBatch();
        for (const V& c : centres) {
            // Each triangle has its own three vertices, so the second one is indexed 3 4 5. It is
            // flat in z, which makes its box as deep as its centre.
            const u16 first = (u16)positions.size();
            positions.insert(positions.end(), {c + V(-1, -1, 0), c + V(1, -1, 0), c + V(0, 1, 0)});
            indices.insert(indices.end(), {first, u16(first + 1), u16(first + 2)});
            mesh.addSegment(3, 3, 0);
        }
        boost::intrusive_ptr<CMeshBuffer> buffer = testkit::makeIndexedMeshBuffer(&driver, positions, indices);
        // The buffer and its material get the same name; frame() reports the buffer's.
        driver.nameBuffer(buffer.get(), name);
        mesh.setBuffer(batch, buffer, testkit::makeSceneMaterial(&driver, name, transparent));
    }
    std::vector<std::string> frame()
    {
        // Values kept per timer tick, such as the mesh's dynamic box, would otherwise stay those
        // of the previous frame.
        os::Timer::tick();
        driver.clearCalls();
        manager->drawAll();
        std::vector<std::string> out;
        for (const auto& d : driver.Draws)
            out.push_back(d.Buffer);
        return out;
    }
};

TEST_F(BatchSceneNodeTest, SolidBatchesDrawOnceEachOverTheirVisibleSegments)
{
    addBatch("near", {10, 20, 30}, false);
    addBatch("far", {-10}, false); // behind the camera
    node->setup(false, &driver);
    EXPECT_EQ(node->getSolidBatchCount(), 2u);
    EXPECT_EQ(frame(), std::vector<std::string>{"near"});
    // Three visible triangles with 3 indices each. The batch behind the camera adds neither a draw
    // nor a gather after this one.
    EXPECT_EQ(node->LastGathered, 9u);
    EXPECT_EQ(node->getVisibleCount(1), 0u);

    node->getBatchMesh().getRecord(1).Visible = 0;
    frame();
    EXPECT_EQ(node->getVisibleCount(0), 2u) << "a hidden segment is never listed";
    EXPECT_EQ(node->LastGathered, 6u);
}

TEST_F(BatchSceneNodeTest, RegisteredPerBatchWithoutTheOnceSwitch)
{
    addBatch("a", {10}, false);
    addBatch("b", {20}, false);
    node->setRegisterSolidBatchesOnce(false);
    node->setup(false, &driver);
    std::vector<std::string> drawn = frame();
    std::sort(drawn.begin(), drawn.end()); // the solid list orders them by material
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b"}));
}

TEST_F(BatchSceneNodeTest, NoVisibleSolidSegmentMeansNoRegistration)
{
    addBatch("a", {-10}, false);
    node->setup(false, &driver);
    frame();
    EXPECT_TRUE(driver.callsStartingWith("world").empty()) << "the node was not rendered at all";
}

TEST_F(BatchSceneNodeTest, UnknownSegmentCullingDrawsNothing)
{
    addBatch("a", {10}, false);
    addBatch("glass", {20}, true);
    node->setup(false, &driver);
    // Cast from int because these numbers have no handling of their own. The glass batch makes the
    // check cover the transparent path as well as the solid one.
    for (int mode : {3, 5, 6, 7}) {
        node->setSegmentCulling((E_CULLING_TYPE)mode);
        EXPECT_TRUE(frame().empty()) << mode;
    }
    for (int mode : {0, 4}) {
        node->setSegmentCulling((E_CULLING_TYPE)mode);
        EXPECT_EQ(frame().size(), 2u) << mode;
    }
}

TEST_F(BatchSceneNodeTest, EachSegmentCullingModeTestsItsOwnVolume)
{
    // In view; in front of the eye but short of the near plane; beside the view cone yet
    // inside the frustum's box; behind the eye.
    addBatchAt("a", {V(0, 0, 20), V(0, 0, 0.5f), V(40, 0, 20), V(0, 0, -10)}, false);
    node->setup(false, &driver);
    const struct {
        E_CULLING_TYPE mode;
        // Each mode lets one more of the four triangles through than the one before, so 3, 6, 9
        // and 12 indices are gathered. Only with culling off is the triangle behind the eye
        // listed.
        u32 listed;
    } cases[] = {{CULLING_FRUSTUM_BOX, 1}, {CULLING_FRUSTUM_BOX_3, 2}, {CULLING_BOX, 3}, {CULLING_OFF, 4}};
    for (const auto& c : cases) {
        node->setSegmentCulling(c.mode);
        frame();
        EXPECT_EQ(node->getVisibleCount(0), c.listed) << c.mode;
        EXPECT_EQ(node->LastGathered, 3 * c.listed) << c.mode;
    }
}

TEST_F(BatchSceneNodeTest, CachedIndicesAreGatheredOnlyWhenTheVisibleSetChanges)
{
    addBatch("a", {10, 20, -30}, false);
    node->setup(false, &driver);
    frame();
    EXPECT_EQ(node->Gathers, 1);
    frame();
    EXPECT_EQ(node->Gathers, 1) << "same segments: the cache is reused";
    // One segment leaves the view, another enters: same count, new set.
    camera->setTarget(V(0, 0, -100));
    camera->updateAbsolutePosition();
    // Hiding the first two records leaves the triangle at -30, which the turned camera now sees,
    // as the only one listed: 3 indices.
    node->getBatchMesh().getRecord(0).Visible = 0;
    node->getBatchMesh().getRecord(1).Visible = 0;
    frame();
    EXPECT_EQ(node->Gathers, 2);
    EXPECT_EQ(node->LastGathered, 3u);
}

TEST_F(BatchSceneNodeTest, WithoutTheCacheEverySegmentIsListedInModesZeroAndFour)
{
    addBatch("a", {10, 20, -30}, false);
    node->setup(false, &driver);
    node->setHasVisibleIndexCache(false);
    node->setSegmentCulling(CULLING_OFF);
    frame();
    // All three triangles are gathered, even the one at -30 behind the camera: without the cache
    // these two modes do not cull by segment.
    EXPECT_EQ(node->LastGathered, 9u);
    node->setSegmentCulling(CULLING_FRUSTUM_SPHERE);
    frame();
    EXPECT_EQ(node->LastGathered, 9u);
    EXPECT_EQ(node->Gathers, 2) << "gathered every frame without the cache";
}

TEST_F(BatchSceneNodeTest, AdjacentTransparentSegmentsOfABatchShareOneDraw)
{
    // Far to near: five (40), five (30), six (20).
    addBatch("solid", {50}, false);
    addBatch("five", {40, 30}, true);
    addBatch("six", {20}, true);
    node->setup(false, &driver);
    // Solid geometry comes first even though it is the farthest. The segments at 40 and 30 are
    // neighbours in depth order and belong to one batch, so they share a draw.
    EXPECT_EQ(frame(), (std::vector<std::string>{"solid", "five", "six"}));

    // A segment of batch six between them splits batch five in two draws.
    CBatchMesh& mesh = node->getBatchMesh();
    // Setup may have reordered the batches, so the one wanted is found by its buffer's name.
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
        if (driver.bufferName(mesh.getMeshBuffer(b).get()) == "six") {
            core::aabbox3d<f32>& box = *mesh.getRecord(mesh.getBatch(b).FirstSegment).Box;
            // Only the box moves, not the vertices, as the depth order is taken from the box. The
            // order becomes five at 40, six at 35, five at 30, which takes three draws.
            box.MinEdge.Z = box.MaxEdge.Z = 35;
        }
    EXPECT_EQ(frame(), (std::vector<std::string>{"solid", "five", "six", "five"}));
}

TEST_F(BatchSceneNodeTest, AttributesRoundTrip)
{
    addBatch("a", {10}, false);
    node->setup(false, &driver);
    io::CAttributes attributes;
    node->setSegmentCulling(CULLING_FRUSTUM_BOX_3);
    node->setRegisterSolidBatchesOnce(false);
    node->serializeAttributes(&attributes);
    EXPECT_STREQ(attributes.getEnum("SegmentAutomaticCulling"), "frustum_box_3");
    EXPECT_EQ(attributes.getInt("Solid batch count"), 1);
    // The one solid batch holds a single triangle, hence 3.
    EXPECT_EQ(attributes.getInt("Max index count (solid)"), 3);
    boost::intrusive_ptr<CBatchSceneNode> other(new CBatchSceneNode(), false);
    attributes.setAttribute("HasVisibleIndexCache", false);
    // The receiving node has no batches and was never set up, so reading the attributes must not
    // depend on either.
    other->deserializeAttributes(&attributes);
    EXPECT_EQ(other->getSegmentCulling(), CULLING_FRUSTUM_BOX_3);
    EXPECT_EQ(other->getType(), ESNT_BATCH);
    EXPECT_EQ(other->getAutomaticCulling(), CULLING_FRUSTUM_BOX) << "the node's own culling is apart";
}

} // namespace

}  // namespace test_BatchSceneNodeTest
}  // namespace
