/*
 * Checks how scene nodes prepare, share and animate billboard particle systems. A node gets its
 * cap from the emitter record and its material before init, which makes or grows static buffers
 * sized for the largest cap so far; onAnimate then runs the simulation, and the render data draws
 * over the shared indices. Because those buffers are static, they outlive single nodes and must be
 * deleted between tests.
 */
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/ps/PRenderData.h"
#include "support/SceneTestSupport.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

namespace {
namespace test_ParticleNodeSharedBillboardsTest {

using namespace eng;
using namespace eng::collada;

namespace {

// A node given its material directly, as its scene root would.
struct MaterialNode : CParticleSystemSceneNode {
    using CParticleSystemSceneNode::CParticleSystemSceneNode;
    // Has to happen before init, since a node without materials is left unprepared there.
    void give(const boost::intrusive_ptr<video::CMaterial>& material) { Materials.push_back(material); }
};

struct SharedBillboardsTest : ::testing::Test {
    testkit::VideoTestDriver Driver;
    SEmitter Emitter;
    // Other tests' billboard systems may have left the shared buffers grown.
    SharedBillboardsTest() { CParticleSystemSceneNode::deleteSharedBuffer(); }
    // A destructor's body runs before the members are destroyed, so the shared buffers are
    // released while Driver still exists.
    ~SharedBillboardsTest() override { CParticleSystemSceneNode::deleteSharedBuffer(); }

    boost::intrusive_ptr<MaterialNode> node(s32 maxParticles, bool material = true)
    {
        // The node reads its cap from the record when it makes its system.
        Emitter.MaxParticles = maxParticles;
        // The false tells the pointer to take over the reference the new node starts with rather
        // than add another, which would leak the node.
        boost::intrusive_ptr<MaterialNode> n(new MaterialNode(nullptr, &Emitter, {}, nullptr), false);
        n->initParticleSystem(&Driver, true);
        // At this rate one animated second earns 1000 births, enough to fill each cap used here.
        n->getParticleSystem()->setParameter("BirthRate", 1000.0f);
        n->getParticleSystem()->setParameter("Life", 10.0f);
        if (material)
            n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
        return n;
    }
};

} // namespace

TEST_F(SharedBillboardsTest, SystemsShareIndicesForTheLargestCap)
{
    auto small = node(100), large = node(300), bare = node(50, false);
    bare->init();
    bare->onAnimate(1000);
    ASSERT_FALSE(bare->getParticleSystem()->Particles.empty());
    EXPECT_EQ(bare->getParticleSystem()->getRenderData(0)->Primitives.ElementCount, 0u)
        << "a node without materials stays unprepared";
    small->init();
    large->init();
    ASSERT_TRUE(CParticleSystemSceneNode::OutBillboardIndexBuffer);
    // Six 16-bit indices per quad: 300 * 6 * 2 = 3600 bytes. The buffer was first made for 100
    // particles and had to grow for the second node.
    EXPECT_EQ(CParticleSystemSceneNode::OutBillboardIndexBuffer->getSize(), 1800u * 2);
    EXPECT_EQ(CParticleSystemSceneNode::BillboardMaxParticles, 300u);
    const u16* indices = static_cast<const u16*>(CParticleSystemSceneNode::OutBillboardIndexBuffer->getData());
    // Particle 299 owns vertices 1196 to 1199, and its last index names the last of them.
    EXPECT_EQ(indices[299 * 6 + 5], 299 * 4 + 3);
    EXPECT_EQ(small->getParticleMesh(), CParticleSystemSceneNode::BillboardMeshBuffer);
    // The first system draws its full cap over the grown buffer.
    small->onAnimate(1000);
    auto* system = small->getParticleSystem();
    ASSERT_EQ(system->Particles.size(), 100u);
    // The system writes into this memory, so it must hold the full cap and stay alive while the
    // render data is built.
    std::vector<u8> room(100 * system->getRenderData(0)->BytesPerParticle);
    system->setRenderBuffer(room.data(), room.size());
    EXPECT_EQ(system->getRenderData(0)->Primitives.ElementCount, 600u);
    EXPECT_EQ(system->getRenderData(0)->Primitives.IndexBuffer, CParticleSystemSceneNode::OutBillboardIndexBuffer);

    CParticleSystemSceneNode::deleteSharedBuffer();
    EXPECT_FALSE(CParticleSystemSceneNode::OutBillboardIndexBuffer);
    EXPECT_EQ(CParticleSystemSceneNode::BillboardMaxParticles, 0u);
}

TEST_F(SharedBillboardsTest, AnimationAdvancesTheSystemInSeconds)
{
    auto n = node(5);
    n->onAnimate(2000);
    EXPECT_EQ(n->getParticleSystem()->CurrentTime, 2.0f);
    // Comparing addresses shows that the system points at the node's own matrix, so it follows the
    // node without being told of each move.
    EXPECT_EQ(n->getParticleSystem()->getWorldMatrixPtr(), &n->getAbsoluteTransformation());
    EXPECT_EQ(n->getParticleSystem()->Particles.size(), 5u);
    EXPECT_NE(n->getParticleSystemParameter("Speed"), nullptr);
    // Parameter names are case-sensitive, and an unknown one gives null.
    EXPECT_EQ(n->getParticleSystemParameter("speed"), nullptr);
}

}  // namespace test_ParticleNodeSharedBillboardsTest
}  // namespace
