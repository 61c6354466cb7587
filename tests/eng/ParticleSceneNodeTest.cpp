// The standard particle node of a scene database: its system configured from the emitter
// record, registered and drawn while particles live, its forces found from the root.
#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/collada/ParticleEmitterParameters.h"
#include "eng/collada/SParticleAnimationScaling.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PRenderData.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace test_ParticleSceneNodeTest {

using namespace eng;
using namespace eng::collada;

namespace {

typedef core::vector3df V;

// A node given its material directly, as its scene root would.
struct MaterialNode : CParticleSystemSceneNode {
    using CParticleSystemSceneNode::CParticleSystemSceneNode;
    // Appends straight to the inherited list, so a test gets a drawable node without running
    // attach. A node that never gets this call keeps an empty list, which the registration test
    // uses as its counterexample.
    void give(const boost::intrusive_ptr<video::CMaterial>& material) { Materials.push_back(material); }
};

// Records the passes nodes register in.
class RegistrationRecorder : public scene::CSceneManager {
public:
    // Only the driver is supplied; the other four collaborators are null, so tests must stay on
    // paths that do without them.
    explicit RegistrationRecorder(video::IVideoDriver* driver)
        : CSceneManager(driver, nullptr, nullptr, nullptr, nullptr)
    {
    }
    // Notes the pass and layer before forwarding, so a call is recorded whatever the base class
    // decides, and the caller still gets the base result.
    bool registerNodeForRendering(scene::ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                                  void* data, scene::E_SCENE_NODE_RENDER_PASS pass, const V* position,
                                  s32 layer) override
    {
        Passes.push_back(pass);
        Layers.push_back(layer);
        return CSceneManager::registerNodeForRendering(node, material, data, pass, position, layer);
    }
    // Filled together with Layers, so equal indices in the two lists belong to the same
    // registration.
    std::vector<int> Passes;
    std::vector<s32> Layers;
};

// Baseline record that the tests adjust. The birth rate is high against a small cap and the life
// is long, so a node with a cap of 10 is full, with none expired, once it has been animated to
// 1000.
SEmitter Fountain(s32 cap)
{
    SEmitter e;
    e.Id = "Fountain";
    e.Shape = std::make_shared<SEmitterShape>(SEmitterShape{3});
    e.MaxParticles = cap;
    e.BirthRate = 1000;
    e.Life = 10;
    e.TargetSize = 1;
    e.Speed = 1;
    e.DirectionType = 1;
    e.Direction[1] = 1;
    return e;
}

// Reads a parameter by name through an untyped pointer. T must be the type the system stores under
// that name, since the cast cannot check it. A missing name is recorded as a failure and yields
// T(), so the test carries on instead of dereferencing null.
template <class T>
T Param(CParticleSystemSceneNode& node, const char* name)
{
    const void* at = node.getParticleSystemParameter(name);
    EXPECT_NE(at, nullptr) << name;
    return at ? *static_cast<const T*>(at) : T();
}

// Tells the primitives drawn this frame.
struct CountingDriver : testkit::SceneTestDriver {
    using IVideoDriver::getFramePrimitives;
};

// The nodes share one static buffer, so it is dropped before and after each test to keep one
// test's size or driver from reaching the next. The destructor body runs before the members are
// destroyed, so Driver still exists when the buffer goes.
struct ParticleSceneNodeTest : ::testing::Test {
    CountingDriver Driver;
    std::vector<SEmitter> Emitters;
    ParticleSceneNodeTest() { CParticleSystemSceneNode::deleteSharedBuffer(); }
    ~ParticleSceneNodeTest() override { CParticleSystemSceneNode::deleteSharedBuffer(); }

    // Builds a node over a stored copy of the record. Pass billboards as false when the test sets
    // a particle mesh itself, and material as false for a node that must not be drawn.
    boost::intrusive_ptr<MaterialNode> node(const SEmitter& emitter, bool billboards = true, bool material = true)
    {
        // The node is given the address of an element, so the vector must not reallocate while
        // nodes live. Sixteen slots cover the largest user, the parameter table with ten rows and
        // one extra node; a seventeenth call in one test would move the records.
        Emitters.reserve(16);
        Emitters.push_back(emitter);
        // The false adopts the reference that comes with new; adding another would leak the node.
        // "#holder" names the node under which attach looks for forces.
        boost::intrusive_ptr<MaterialNode> n(new MaterialNode(nullptr, &Emitters.back(), {"#holder"}, nullptr), false);
        n->initParticleSystem(&Driver, billboards);
        if (material)
            n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
        return n;
    }
};

} // namespace

// Each row edits a fresh baseline record, builds a node from it and checks the parameters by name,
// so rows cannot influence one another.
TEST_F(ParticleSceneNodeTest, RecordFieldsBecomeNamedParameters)
{
    struct Row {
        const char* what;
        std::function<void(SEmitter&)> edit;
        std::function<void(CParticleSystemSceneNode&)> check;
    } rows[] = {
        {"box domain",
         [](SEmitter& e) {
             // For a box the three sizes go, in order, to RadiusLength, Width and Height.
             e.EmitterType = 0;
             e.DomainSize[0] = 1, e.DomainSize[1] = 2, e.DomainSize[2] = 3;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<s32>(n, "EmitterType"), 0);
             EXPECT_EQ(Param<f32>(n, "RadiusLength"), 1);
             EXPECT_EQ(Param<f32>(n, "Width"), 2);
             EXPECT_EQ(Param<f32>(n, "Height"), 3);
         }},
        {"cylinder domain",
         [](SEmitter& e) {
             // For a cylinder the second size is the height, unlike the box, where it is the
             // width. The 6 must not turn up in Width.
             e.EmitterType = 2;
             e.DomainSize[0] = 4, e.DomainSize[1] = 5, e.DomainSize[2] = 6;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<f32>(n, "RadiusLength"), 4);
             EXPECT_EQ(Param<f32>(n, "Height"), 5);
             EXPECT_EQ(Param<f32>(n, "Width"), 2) << "left at the model's default";
         }},
        {"direction with its variation",
         [](SEmitter& e) {
             // The first three entries form the vector and the fourth is the variation.
             e.DirectionType = 1;
             e.Direction[0] = 1, e.Direction[1] = 2, e.Direction[2] = 3, e.Direction[3] = 0.5f;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<V>(n, "Direction"), V(1, 2, 3));
             EXPECT_EQ(Param<f32>(n, "DirectionVariation"), 0.5f);
         }},
        {"variation only",
         [](SEmitter& e) {
             // With type 2 the variation is taken from entry 1, so 0.25 is expected and the 9 in
             // entry 3 is ignored. Entry 1 must not leak into the direction either, which stays
             // zero.
             e.DirectionType = 2;
             e.Direction[1] = 0.25f, e.Direction[3] = 9;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<f32>(n, "DirectionVariation"), 0.25f);
             EXPECT_EQ(Param<V>(n, "Direction"), V(0, 0, 0));
         }},
        {"undirected", [](SEmitter& e) { e.DirectionType = 0, e.Direction[0] = 7; },
         [](CParticleSystemSceneNode& n) { EXPECT_EQ(Param<V>(n, "Direction"), V(0, 0, 0)); }},
        {"no scale multiplier", [](SEmitter& e) { e.AnimScaleMultiplier = 0; },
         [](CParticleSystemSceneNode& n) { EXPECT_EQ(Param<f32>(n, "AnimScaleMultiplier"), 1.0f); }},
        {"scale multiplier and track mapping",
         [](SEmitter& e) {
             // A nonzero multiplier passes through unchanged, while the row above shows that 0 is
             // replaced by 1.
             e.AnimScaleMultiplier = 3;
             e.AnimKeyMappingType = 1;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<f32>(n, "AnimScaleMultiplier"), 3.0f);
             EXPECT_EQ(Param<SParticleAnimationScaling::E_METHOD>(n, "AnimKeyMappingType"),
                       SParticleAnimationScaling::EM_LIFE);
         }},
        {"given spin axis",
         [](SEmitter& e) {
             // Type 1 uses the record's axis, with entry 3 as its variation.
             e.SpinAxisType = 1;
             e.SpinAxis[0] = 1, e.SpinAxis[3] = 0.5f;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<s32>(n, "SpinAxisType"), 1);
             EXPECT_EQ(Param<V>(n, "SpinAxis"), V(1, 0, 0));
             EXPECT_EQ(Param<f32>(n, "SpinAxisVariation"), 0.5f);
         }},
        {"spin along the velocity",
         [](SEmitter& e) {
             // The same axis data as in the row above, but type 2 ignores it: axis and variation
             // both stay zero.
             e.SpinAxisType = 2;
             e.SpinAxis[0] = 1, e.SpinAxis[3] = 0.5f;
         },
         [](CParticleSystemSceneNode& n) {
             EXPECT_EQ(Param<s32>(n, "SpinAxisType"), 2);
             EXPECT_EQ(Param<V>(n, "SpinAxis"), V(0, 0, 0));
             EXPECT_EQ(Param<f32>(n, "SpinAxisVariation"), 0.0f);
         }},
        {"births, life and size",
         [](SEmitter& e) {
             e.BirthRate = 12, e.LifeVariation = 0.5f, e.SizeFadeTime = 2, e.SpeedVariation = 0.125f;
         },
         [](CParticleSystemSceneNode& n) {
             // This 10 comes from the cap of the baseline record, not from the row's edit.
             EXPECT_EQ(Param<s32>(n, "MaxParticles"), 10);
             EXPECT_EQ(Param<f32>(n, "BirthRate"), 12);
             EXPECT_EQ(Param<f32>(n, "LifeVariation"), 0.5f);
             EXPECT_EQ(Param<f32>(n, "SizeFadeTime"), 2);
             EXPECT_EQ(Param<f32>(n, "SpeedVariation"), 0.125f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SEmitter e = Fountain(10);
        // The edit has to come first, because the parameters are filled from the record while the
        // node is set up.
        row.edit(e);
        auto n = node(e);
        row.check(*n);
    }
    auto n = node(Fountain(10));
    EXPECT_EQ(n->getParticleSystemParameter("NoSuchParameter"), nullptr);
    n->getParticleSystem()->setParameter("NoSuchParameter", 5.0f);
    EXPECT_EQ(n->getParticleSystemParameter("NoSuchParameter"), nullptr) << "an unknown name stores nothing";
}

TEST_F(ParticleSceneNodeTest, IdentityAndCulling)
{
    auto n = node(Fountain(10));
    // The type packs four characters with the first in the lowest byte, giving 0x70657364.
    EXPECT_EQ(n->getType(), u32('d') | u32('s') << 8 | u32('e') << 16 | u32('p') << 24);
    EXPECT_STREQ(n->getUID(), "Fountain");
    EXPECT_EQ(n->getAutomaticCulling(), scene::CULLING_FRUSTUM_BOX);
}

// Registered for the transparent pass only while particles live and a material prepared it.
TEST_F(ParticleSceneNodeTest, RegistersOnlyWithLiveParticles)
{
    boost::intrusive_ptr<RegistrationRecorder> manager(new RegistrationRecorder(&Driver), false);
    auto bare = node(Fountain(10), true, false);
    auto ready = node(Fountain(10));
    for (auto* n : {bare.get(), ready.get()}) {
        // The nodes have to hang under this manager's root for their registrations to reach the
        // recorder.
        manager->getRootSceneNode()->addChild(n);
        n->init();
    }
    ready->onRegisterSceneNode();
    EXPECT_TRUE(manager->Passes.empty()) << "no live particles yet";
    for (auto* n : {bare.get(), ready.get()})
        n->onAnimate(1000);
    // Proves that the bare node has live particles, so the empty list below can only come from its
    // missing material.
    ASSERT_EQ(bare->getParticleCount(), 10u);
    bare->onRegisterSceneNode();
    EXPECT_TRUE(manager->Passes.empty()) << "a node without materials is not drawn";
    ready->onRegisterSceneNode();
    ASSERT_EQ(manager->Passes.size(), 1u);
    EXPECT_EQ(manager->Passes[0], scene::RENDER_PASS_TRANSPARENT);
    // The largest signed 32-bit value, so no layer can be higher.
    EXPECT_EQ(manager->Layers[0], 0x7FFFFFFF);
}

// The drawn count stays within the shared indices, the 16-bit reach and the live particles.
TEST_F(ParticleSceneNodeTest, RenderDrawsTheLiveParticlesWithinTheIndices)
{
    boost::intrusive_ptr<RegistrationRecorder> manager(new RegistrationRecorder(&Driver), false);
    // Each particle takes four vertices and two triangles. 16-bit indices reach 65536 vertices,
    // which is 65536 / 4 = 16384 particles, so a cap of 20000 draws 32768 triangles and a cap of
    // 300 draws 600.
    const struct {
        s32 cap;
        u32 drawn;
    } cases[] = {{300, 300}, {20000, 16384}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        SEmitter e = Fountain(c.cap);
        // Raised a hundredfold so that even the cap of 20000 is full at time 1000, as the
        // assertion on the count requires.
        e.BirthRate = 100000;
        auto n = node(e);
        manager->getRootSceneNode()->addChild(n.get());
        n->init();
        n->onAnimate(1000);
        ASSERT_EQ(n->getParticleCount(), u32(c.cap));
        Driver.Draws.clear();
        // The driver's counter runs on across the cases, so only the difference around render
        // belongs to this draw.
        const u32 before = Driver.getFramePrimitives();
        n->render(nullptr);
        ASSERT_EQ(Driver.Draws.size(), 1u);
        EXPECT_EQ(Driver.Draws[0].Material, "particles");
        EXPECT_EQ(Driver.getFramePrimitives() - before, 2 * c.drawn);
        // Takes the node out of the tree, so the next case starts with an empty root.
        n->remove();
    }
}

TEST_F(ParticleSceneNodeTest, MeshSystemsCopyTheMeshIndicesWithinSixteenBits)
{
    boost::intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(
        (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0), &Driver, 1.0f);
    ASSERT_TRUE(cube);
    boost::intrusive_ptr<scene::CMeshBuffer> mesh = cube->getMeshBuffer(0);
    const u32 v = mesh->VertexStreams->getVertexCount(), n = mesh->PrimitiveStream.ElementCount;
    auto few = node(Fountain(10), false);
    few->setParticleMesh(mesh);
    typedef boost::intrusive_ptr<video::IBuffer> Buffer;
    auto* indices = static_cast<Buffer*>(few->getParticleSystemParameter("OutIndexBuffer"));
    ASSERT_TRUE(indices && *indices);
    // Ten copies of n indices at two bytes each.
    EXPECT_EQ((*indices)->getSize(), 10 * n * 2);
    const u16* copied = static_cast<const u16*>((*indices)->getData());
    const u8* meshIndices = static_cast<const u8*>(mesh->PrimitiveStream.IndexBuffer->getData());
    // The offset counts bytes, so it is added to the byte pointer before the cast to 16-bit
    // indices.
    const u16* first = reinterpret_cast<const u16*>(meshIndices + mesh->PrimitiveStream.IndexOffset);
    // Looks at the second index of the tenth and last copy. Copy 9 refers to its own vertices,
    // which begin 9 * v after those of copy 0.
    EXPECT_EQ(copied[9 * n + 1], first[1] + 9 * v) << "copy i is shifted by i vertices";

    auto many = node(Fountain(65536), false);
    // Asks for far more copies than 16-bit indices can address. Only whole copies count: a mesh of
    // 24 vertices, for instance, would get 65536 / 24 = 2730.
    many->setParticleMesh(mesh);
    indices = static_cast<Buffer*>(many->getParticleSystemParameter("OutIndexBuffer"));
    ASSERT_TRUE(indices && *indices);
    EXPECT_EQ((*indices)->getSize(), (65536 / v) * n * 2) << "no copy past the 16-bit reach";
}

TEST_F(ParticleSceneNodeTest, AttachBindsTheForcesUnderTheNamedNode)
{
    SForce gravity{"g", 0, std::make_shared<SForceParams>(SForceParams{{1, 0, 0, 0, 0, 0, 0}, 0})};
    boost::intrusive_ptr<scene::ISceneNode> root(new CSceneNode(), false);
    SNode holderRecord;
    // Matches the "#holder" reference that the fixture gives each node, without the leading sign.
    holderRecord.Id = "holder";
    boost::intrusive_ptr<CSceneNode> holder(new CSceneNode(&holderRecord), false);
    root->addChild(holder.get());
    boost::intrusive_ptr<particle_system::CGravityForceSceneNode> force(
        new particle_system::CGravityForceSceneNode(nullptr, &gravity), false);
    holder->addChild(force.get());
    // A plain child beside the force, to show that attach picks children by kind and does not take
    // whatever it finds.
    boost::intrusive_ptr<CSceneNode> other(new CSceneNode(), false);
    holder->addChild(other.get());

    auto n = node(Fountain(10));
    n->init();
    n->attach(root.get());
    // A cast to a reference throws if the system has no forces model, so a wrong kind of system
    // fails the test here.
    auto& forces = dynamic_cast<ps::PForcesModel<ps::SParticle>&>(*n->getParticleSystem());
    EXPECT_EQ(forces.Forces.size(), 1u) << "the force child, not the other child";
}

// The box follows the particles in world space; the local box is moved by the node's position.
TEST_F(ParticleSceneNodeTest, BoxesComeFromTheSystem)
{
    SEmitter e = Fountain(10);
    // Without speed and with a zero domain size the particles stay where they are born, at the
    // node. The centre is therefore known: 5 in world space and 0 in the local box.
    e.Speed = 0;
    e.EmitterType = 1;
    e.DomainSize[0] = 0;
    auto n = node(e);
    n->setPosition(V(5, 0, 0));
    // Particles are placed in world space, so the absolute position must be current before the
    // first animation step.
    n->updateAbsolutePosition();
    n->init();
    n->onAnimate(1000);
    ASSERT_EQ(n->getParticleCount(), 10u);
    const core::aabbox3d<f32> world = n->getTransformedBoundingBox();
    EXPECT_NEAR(world.getCenter().X, 5, 1e-4f);
    EXPECT_NEAR(n->getBoundingBox().getCenter().X, 0, 1e-4f);
    // The two boxes differ by a shift only, so their extents agree.
    EXPECT_NEAR(n->getBoundingBox().getExtent().X, world.getExtent().X, 1e-4f);
}

TEST_F(ParticleSceneNodeTest, RewoundTimeReplaysTheSameParticles)
{
    SEmitter e = Fountain(50);
    e.BirthRate = 20;
    // Direction and speed both vary at random here. Without such draws the replay would match even
    // if the random sequence were not restarted.
    e.DirectionType = 1;
    e.Direction[3] = 0.5f;
    e.SpeedVariation = 0.5f;
    auto n = node(e);
    n->init();
    auto positions = [&] {
        std::vector<V> out;
        for (const ps::SParticle& p : n->getParticleSystem()->Particles)
            out.push_back(p.Position);
        return out;
    };
    for (u32 t : {500u, 1000u, 1500u})
        n->onAnimate(t);
    const std::vector<V> first = positions();
    // Two empty lists would compare equal, so the first run must have produced particles.
    ASSERT_FALSE(first.empty());
    // Going back in time restarts the system. The same three steps follow, so both runs split the
    // time alike and must make the same draws in the same order.
    n->onAnimate(0);
    for (u32 t : {500u, 1000u, 1500u})
        n->onAnimate(t);
    EXPECT_EQ(positions(), first);
}

}  // namespace test_ParticleSceneNodeTest
}  // namespace
