// The second library's particle node: the record written into its system, its shared and
// own index buffers, materials, forces and the scene clock.
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/ParticleQuad.h"
#include "eng/ps/PForcesModel.h"
#include "eng/ps/PRenderData.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_GNPSNodeTest {

using namespace eng;
using namespace eng::collada;
using core::vector3df;

namespace {

// A node given its material directly, as its scene root would.
struct MaterialNode : CEngNewParticleSystemSceneNode {
    using CEngNewParticleSystemSceneNode::CEngNewParticleSystemSceneNode;
    // Appends to the protected list of the base. Call it before init, since a node without
    // materials is not prepared.
    void give(const boost::intrusive_ptr<video::CMaterial>& material) { Materials.push_back(material); }
};

// n vertices and 36 indices of a cube-like template (only the counts matter here).
boost::intrusive_ptr<scene::CMeshBuffer> Template(video::IVideoDriver* driver, u32 vertices)
{
    // Borrows the quad's stream layout and changes the vertex count; no positions are written for
    // the added vertices, so the result is fit for counting but not for drawing.
    boost::intrusive_ptr<scene::CMeshBuffer> mesh = makeParticleQuad(driver);
    mesh->VertexStreams->setVertexCount(vertices);
    // Static, so the memory outlives the call whether or not the buffer goes on pointing at it. A
    // later call with another vertex count rewrites the same array.
    static u16 indices[36];
    for (u32 i = 0; i < 36; ++i)
        indices[i] = u16(i % vertices);
    mesh->PrimitiveStream.IndexBuffer =
        driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, sizeof(indices), indices, false);
    mesh->PrimitiveStream.ElementCount = 36;
    return mesh;
}

// A scene node found by its UID.
struct Holder : testkit::RecordingSceneNode {
    // Keeps its own copy of the UID, so the pointer getUID returns is good for as long as the node
    // lives.
    explicit Holder(const char* uid) : RecordingSceneNode(uid, nullptr), Uid(uid) {}
    const char* getUID() const override { return Uid.c_str(); }
    std::string Uid;
};

// Gives the tests a recording driver, short emitter records, nodes made from them, and databases
// written to file and opened again. The driver is the first member, so it is destroyed after the
// others.
struct GNPSNodeTest : ::testing::Test {
    testkit::VideoTestDriver Driver;
    // The shared billboard buffers are static and come from this fixture's driver. A destructor's
    // body runs before its members go, so they are released while the driver still exists, and the
    // next test starts with no shared cap.
    ~GNPSNodeTest() override { CEngNewParticleSystemSceneNode::deleteSharedBuffer(); }

    // A record with the least a running system needs; other fields keep the record's defaults, and
    // there is no shape or mesh until the test adds one.
    static SGNPSEmitter Record(s32 maxParticles, s32 variation = 0)
    {
        SGNPSEmitter e;
        e.Id = "fx";
        e.MaxParticles = maxParticles;
        e.MaxParticlesVariation = variation;
        e.BirthRate = 100;
        e.Life = 10;
        return e;
    }
    // The node receives the record's address, so the caller has to keep the record in a variable
    // that outlives the node. Passing material as false leaves the node bare, to test that case.
    boost::intrusive_ptr<MaterialNode> node(const SGNPSEmitter& e, bool billboards = true, bool material = true)
    {
        boost::intrusive_ptr<MaterialNode> n(new MaterialNode(nullptr, &e, {}, nullptr), false);
        n->initParticleSystem(&Driver, billboards);
        if (material)
            n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
        return n;
    }
    template <class V>
    static V param(CEngNewParticleSystemSceneNode& n, const char* name)
    {
        return *static_cast<V*>(n.getParticleSystemParameter(name));
    }

    // The builder's database written under `name` and opened; unloaded with the fixture.
    std::vector<std::string> Paths;
    // Remembers the path before opening, so TearDown unloads the file even when an assertion ends
    // the test early.
    std::unique_ptr<CColladaDatabase> open(authoring::SceneDatabaseBuilder& builder, const std::string& name)
    {
        Paths.push_back(testkit::registerAs(builder, name));
        return std::make_unique<CColladaDatabase>(Paths.back().c_str());
    }
    // Runs after the test's locals are destroyed, so no node or database of the test still uses
    // the files unloaded here.
    void TearDown() override
    {
        for (const std::string& path : Paths)
            CResFileManager::Inst->unload(path.c_str(), true);
    }
};

} // namespace

TEST_F(GNPSNodeTest, RecordFieldsBecomeParameters)
{
    SGNPSEmitter e = Record(20);
    e.EmitterType = 0;
    // For emitter type 0 the three sizes become radius, width and height, in that order. Different
    // values show up a swap.
    e.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{3, 4, 5}});
    e.TargetSize[1] = 2;
    e.StartAngleType = 2;
    e.AtlasSize = 4;
    e.AtlasRandomPick = 1;
    e.SpinAxisType = 1;
    auto n = node(e);
    EXPECT_EQ(param<f32>(*n, "RadiusLength"), 3.0f);
    EXPECT_EQ(param<f32>(*n, "Width"), 4.0f);
    EXPECT_EQ(param<f32>(*n, "Height"), 5.0f);
    EXPECT_EQ(param<vector3df>(*n, "TargetSize"), vector3df(0, 2, 0));
    EXPECT_EQ(param<s32>(*n, "StartAngleType"), 2);
    EXPECT_EQ(param<s32>(*n, "TextureSubDiviseH"), 4);
    EXPECT_EQ(param<s32>(*n, "TextureSubDiviseV"), 4);
    EXPECT_EQ(param<s32>(*n, "TextureSubDiviseRandomPick"), 1);
    // The record has this field, but the system has no parameter of that name, so the lookup gives
    // null.
    EXPECT_EQ(n->getParticleSystemParameter("SpinAxisType"), nullptr);
    EXPECT_EQ(n->getType(), 0x67656164u);
    EXPECT_STREQ(n->getUID(), "fx");

    // Type 3 writes no shape; an atlas of 0 is one cell.
    SGNPSEmitter other = Record(20);
    other.EmitterType = 3;
    other.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{9, 0, 0}});
    auto m = node(other);
    EXPECT_EQ(param<s32>(*m, "EmitterType"), 3);
    // The shape's 9 must not arrive: the radius keeps the system's own default of 2.
    EXPECT_EQ(param<f32>(*m, "RadiusLength"), 2.0f);
    EXPECT_EQ(param<s32>(*m, "TextureSubDiviseH"), 1);
}

TEST_F(GNPSNodeTest, BillboardNodesShareIndicesForTheLargestCapWithinSixteenBits)
{
    const SGNPSEmitter a = Record(50), b = Record(200), c = Record(100), huge = Record(20000, 100);
    // Caps of 50, 200 and 100 in this order show that the shared buffer grows for the second node
    // and does not shrink for the third.
    auto first = node(a), second = node(b), third = node(c);
    ASSERT_TRUE(CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer);
    EXPECT_EQ(CEngNewParticleSystemSceneNode::BillboardMaxParticles, 200);
    // Six indices for each of 200 quads, two bytes apiece: 2400 bytes.
    EXPECT_EQ(CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer->getSize(), 1200u * 2);
    const u16* indices = static_cast<const u16*>(CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer->getData());
    // The last quad starts at vertex 199 * 4 = 796 and its last index is 799, so the larger buffer
    // is filled to its end.
    EXPECT_EQ(indices[199 * 6 + 0], 199 * 4);
    EXPECT_EQ(indices[199 * 6 + 5], 199 * 4 + 3);
    EXPECT_EQ(first->getParticleMesh(), CEngNewParticleSystemSceneNode::BillboardMeshBuffer);
    EXPECT_EQ(first->getVertexAttributeMask(), 0x60003u);

    auto big = node(huge);
    // 16-bit indices reach 65536 vertices, and at four to a quad that is 16384 quads, well below
    // the 20100 asked for.
    EXPECT_EQ(CEngNewParticleSystemSceneNode::BillboardMaxParticles, 16384);
    EXPECT_EQ(CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer->getSize(), 16384u * 12);

    CEngNewParticleSystemSceneNode::deleteSharedBuffer();
    EXPECT_FALSE(CEngNewParticleSystemSceneNode::BillboardMeshBuffer);
    EXPECT_EQ(CEngNewParticleSystemSceneNode::BillboardMaxParticles, 0);
    // Dropping the static references does not take the quad from nodes that hold their own.
    EXPECT_TRUE(first->getParticleMesh()) << "living nodes keep their quad";
}

TEST_F(GNPSNodeTest, MeshNodesOwnIndicesForCapAndSpreadWithinSixteenBits)
{
    const struct {
        s32 max, variation;
        // The copies follow the cap plus its spread, 10 + 5 = 15, unless 16-bit indices run out
        // first: 65536 / 24 = 2730 whole copies. A negative spread does not take the count below
        // the cap of 1.
        u32 vertices, copies;
    } cases[] = {{10, 5, 24, 15}, {5000, 0, 24, 65536 / 24}, {1, -3, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        const SGNPSEmitter e = Record(c.max, c.variation);
        auto n = node(e, false);
        n->setParticleMesh(Template(&Driver, c.vertices));
        // The parameter is the address of the node's smart pointer, not of the buffer, hence the
        // extra level.
        auto* out = static_cast<boost::intrusive_ptr<video::IBuffer>*>(n->getParticleSystemParameter("OutIndexBuffer"));
        ASSERT_TRUE(*out);
        EXPECT_NE(*out, CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer);
        ASSERT_EQ((*out)->getSize(), c.copies * 36 * 2);
        const u16* indices = static_cast<const u16*>((*out)->getData());
        // Copy k shifts the template's indices by k times the vertex count. For 2730 copies the
        // last index is 11 + 2729 * 24 = 65507, still within 16 bits.
        EXPECT_EQ(indices[(c.copies - 1) * 36 + 35], u16(35 % c.vertices + (c.copies - 1) * c.vertices));
        EXPECT_EQ(n->getVertexAttributeMask(), 0x20003u);
    }
}

// One vertex and 32768 indices: a copy for every vertex 16 bits reach would take 4 GiB of
// indices, and the byte count wrapped to nothing before the copies were written.
TEST_F(GNPSNodeTest, AMeshOfOneVertexAndManyIndicesGetsTheCopiesItsIndicesHold)
{
    // One copy takes 32768 * 2 = 65536 bytes of indices. Times the cap of 65536 that is 2 to the
    // power of 32, which is 0 in a 32-bit byte count.
    const u32 count = 32768;
    const std::vector<u16> many(count, 0);
    boost::intrusive_ptr<scene::CMeshBuffer> mesh = makeParticleQuad(&Driver);
    mesh->VertexStreams->setVertexCount(1);
    mesh->PrimitiveStream.IndexBuffer =
        Driver.createBuffer(video::EBT_INDEX, video::EBU_STATIC, count * 2, const_cast<u16*>(many.data()), false);
    mesh->PrimitiveStream.ElementCount = count;
    const SGNPSEmitter e = Record(65536);
    auto n = node(e, false);
    n->setParticleMesh(mesh);
    auto* out = static_cast<boost::intrusive_ptr<video::IBuffer>*>(n->getParticleSystemParameter("OutIndexBuffer"));
    ASSERT_TRUE(*out);
    // The number of copies is worked out from the buffer, because the test demands more than one
    // whole copy but leaves the exact limit open.
    const u32 copies = (*out)->getSize() / (count * 2);
    ASSERT_GT(copies, 1u);
    ASSERT_EQ((*out)->getSize(), copies * count * 2);
    const u16* indices = static_cast<const u16*>((*out)->getData());
    EXPECT_EQ(indices[count - 1], 0);
    // With one vertex per copy, the second copy's indices are 0 + 1 and the last copy's are copies
    // - 1.
    EXPECT_EQ(indices[count], 1);
    EXPECT_EQ(indices[copies * count - 1], u16(copies - 1));
}

TEST_F(GNPSNodeTest, ANodeWithoutMaterialsIsNeitherPreparedNorDrawn)
{
    const SGNPSEmitter e = Record(5);
    auto bare = node(e, true, false);
    bare->init();
    bare->onAnimate(1000);
    // The clock still runs and particles are born; it is the preparation for drawing that is
    // skipped, as the zero element count shows.
    ASSERT_FALSE(bare->getParticleSystem()->Particles.empty());
    EXPECT_EQ(bare->getParticleSystem()->getRenderData(0)->Primitives.ElementCount, 0u);
    boost::intrusive_ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(&Driver, nullptr, nullptr, nullptr, nullptr), false);
    bare->setSceneManager(manager.get());
    // Registering still reports success, so the check for materials has to hold again in render,
    // which is called directly below.
    EXPECT_TRUE(bare->onRegisterSceneNode());
    bare->render(nullptr);
    EXPECT_TRUE(Driver.callsStartingWith("draw").empty());
}

TEST_F(GNPSNodeTest, SceneTimeRunsTheSystemAndARewindReproducesIt)
{
    SGNPSEmitter e = Record(100);
    // Twenty births a second over 1.5 seconds makes 30, below the cap of 100 and far inside the
    // life of 10 seconds, so neither limit disturbs the comparison.
    e.BirthRate = 20;
    e.Speed = 2;
    e.Direction[2] = 1;
    auto n = node(e);
    // A second node from the same record draws the same random numbers, so it shows what the first
    // looked like at 1.0.
    auto reference = node(e);
    n->init();
    reference->init();
    for (u32 ms = 100; ms <= 1500; ms += 100)
        n->onAnimate(ms);
    EXPECT_EQ(n->getParticleSystem()->CurrentTime, 1.5f);
    for (u32 ms = 100; ms <= 1000; ms += 100)
        reference->onAnimate(ms);
    // Scene time is absolute and in milliseconds, so a smaller value than the last one is a
    // rewind, here from 1.5 to 1.0 seconds.
    n->onAnimate(1000);
    auto key = [](const ps::GNPSParticle& p) { return std::make_pair(p.BirthTime, p.Position.Z); };
    std::vector<std::pair<f32, f32>> got, want;
    for (const auto& p : n->getParticleSystem()->Particles)
        got.push_back(key(p));
    // The reference's births at 1.0 itself are what the rewind removes.
    for (const auto& p : reference->getParticleSystem()->Particles)
        if (p.BirthTime < 1.0f)
            want.push_back(key(p));
    // Makes sure the filter above removed something; otherwise the rewind's treatment of births at
    // 1.0 would go untested.
    EXPECT_LT(want.size(), reference->getParticleCount());
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4f);
    }
}

TEST_F(GNPSNodeTest, BoxesAreTheNodesOwn)
{
    const SGNPSEmitter e = Record(10);
    auto a = node(e), b = node(e);
    a->init();
    b->init();
    a->setPosition(vector3df(100, 0, 0));
    // The absolute transform is not refreshed by setPosition alone, and the transformed box
    // checked below depends on it.
    a->updateAbsolutePosition();
    a->onAnimate(500);
    b->onAnimate(500);
    const core::aabbox3d<f32>& boxA = a->getBoundingBox();
    const core::aabbox3d<f32>& boxB = b->getBoundingBox();
    // Both references are taken before comparing: with one box shared between nodes they would be
    // the same object, and the second call would overwrite the first result.
    EXPECT_NE(&boxA, &boxB);
    // The box is in the node's own space; moving the node by 100 shows in the transformed box
    // alone.
    EXPECT_NEAR(boxA.getCenter().X + 100, a->getTransformedBoundingBox().getCenter().X, 1e-3f);
    EXPECT_LT(boxB.getCenter().X, 10.0f);
}

TEST_F(GNPSNodeTest, AttachBindsTheForcesOfTheNamedHolders)
{
    // The forces are declared before the nodes that receive their addresses, so they are destroyed
    // after them.
    SForce gravity{"g", 0, std::make_shared<SForceParams>(SForceParams{{1, 0, 0, 0, 0, 0, 0}, 0})};
    SForce wind{"w", 1, std::make_shared<SForceParams>(SForceParams{{1, 0, 0, 0, 0, 0, 0}, 0})};
    boost::intrusive_ptr<Holder> root(new Holder("root"), false);
    boost::intrusive_ptr<Holder> holder(new Holder("forces"), false);
    root->addChild(holder.get());
    boost::intrusive_ptr<scene::ISceneNode> g(new particle_system::CGravityForceSceneNode(nullptr, &gravity), false);
    boost::intrusive_ptr<scene::ISceneNode> w(new particle_system::CWindForceSceneNode(nullptr, &wind), false);
    // An ordinary child beside the two forces, which binding has to pass over.
    boost::intrusive_ptr<Holder> other(new Holder("other"), false);
    holder->addChild(g.get());
    holder->addChild(w.get());
    holder->addChild(other.get());
    SGNPSEmitter e = Record(10);
    // Targets are UIDs behind a '#'. One names a holder, one names nothing in the tree, and one
    // has no name at all; the last two must add no force and do no harm.
    boost::intrusive_ptr<MaterialNode> n(new MaterialNode(nullptr, &e, {"#forces", "#missing", "#"}, nullptr), false);
    n->initParticleSystem(&Driver, true);
    n->attach(root.get());
    // The models are base classes of the system, so a cast reaches the one that stores the forces.
    auto* forces = dynamic_cast<ps::PForcesModel<ps::GNPSParticle>*>(n->getParticleSystem());
    ASSERT_NE(forces, nullptr);
    EXPECT_EQ(forces->Forces.size(), 2u);
}

TEST_F(GNPSNodeTest, RecordsSurviveTheDatabaseAndTheFactoryBuildsTheirNodes)
{
    authoring::SceneDatabaseBuilder builder;
    // Most fields below get values different from their neighbours, so a field written or read out
    // of order gives a wrong number rather than a lucky match.
    SGNPSEmitter e = Record(30, 2);
    e.EmitterType = 2;
    e.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{1.5f, 7, 0}});
    e.BirthRateVariation = 3;
    e.LifeVariation = 0.5f;
    e.SizeScale[2] = 0.25f;
    e.SizeScaleOverLife = 1;
    e.SpeedScale = 2;
    e.Direction[1] = 4;
    e.DirectionVariation[0] = 0.5f;
    e.StartAngleType = 1;
    e.SpinKeepAlignedToMotion = 1;
    e.SpinPhase = 45;
    e.SpinTime = 90;
    e.SpinScale = 3;
    e.SpinAxisInLocalSpace = 1;
    e.SpinAxis[2] = 1;
    e.SpinPivotPoint[0] = 0.5f;
    e.MotionRandom = 6;
    e.MotionRandomScale = 0.5f;
    e.MotionRandomScaleOverLife = 1;
    e.AtlasSize = 2;
    e.AtlasRandomPick = 1;
    builder.image().GNPSEmitters.push_back(e);
    SGNPSEmitter mesh = Record(4);
    mesh.Id = "meshfx";
    mesh.RenderKind = 1;
    mesh.Mesh = std::make_shared<SGNPSMeshRender>(SGNPSMeshRender{
        .UpVector = {0, 0, 1}, .AlignUpToVelocity = 1, .KeepAlignUpToVelocity = 0, .TargetNode = "#node"});
    builder.image().GNPSEmitters.push_back(mesh);
    testkit::registerAs(builder, "gnps_node.bdae");
    // The same file registerAs wrote; opening and unloading use one string.
    const std::string path = testkit::sceneDataDir() + "/gnps_node.bdae";
    {
        CColladaDatabase db(path.c_str());
        ASSERT_TRUE(db.getData());
        ASSERT_EQ(db.getData()->GNPSEmitters.size(), 2u);
        // Refers into the database's own data, and the node built below is given this address, so
        // both stay inside the block that holds db.
        const SGNPSEmitter& r = db.getData()->GNPSEmitters[0];
        EXPECT_EQ(r.Id, "fx");
        EXPECT_EQ(r.MaxParticlesVariation, 2);
        ASSERT_NE(r.Shape, nullptr);
        EXPECT_EQ(r.Shape->Size[1], 7.0f);
        EXPECT_EQ(r.SizeScale[2], 0.25f);
        EXPECT_EQ(r.SpinKeepAlignedToMotion, 1);
        EXPECT_EQ(r.SpinAxisInLocalSpace, 1);
        EXPECT_EQ(r.MotionRandomScaleOverLife, 1);
        EXPECT_EQ(r.AtlasRandomPick, 1);
        const SGNPSEmitter& m = db.getData()->GNPSEmitters[1];
        ASSERT_NE(m.Mesh, nullptr);
        EXPECT_EQ(m.Mesh->TargetNode, "#node");
        EXPECT_EQ(m.Mesh->UpVector[2], 1.0f);

        CColladaFactory factory;
        boost::intrusive_ptr<IParticleSystemSceneNode> made(
            factory.createEngNewParticleSystem(&db, &Driver, const_cast<SGNPSEmitter*>(&r), {}, nullptr), false);
        auto* n = dynamic_cast<CEngNewParticleSystemSceneNode*>(made.get());
        ASSERT_NE(n, nullptr);
        // For emitter type 2 the second size is the height, while for type 0 it is the width: the
        // 7 shows that the mapping depends on the type.
        EXPECT_EQ(param<f32>(*n, "Height"), 7.0f);
        EXPECT_EQ(param<f32>(*n, "BirthRateVariation"), 3.0f);
        EXPECT_EQ(param<vector3df>(*n, "Direction"), vector3df(0, 4, 0));
        EXPECT_EQ(param<s32>(*n, "SpinKeepAlignedToMotion"), 1);
        EXPECT_EQ(param<s32>(*n, "TextureSubDiviseV"), 2);
        EXPECT_EQ(param<f32>(*n, "MotionRandom"), 6.0f);
        // Flag 0 comes from the size scale and flag 3 from the motion noise scale, the two set in
        // the record; flag 1 stays off.
        EXPECT_TRUE(n->getOverLifeFlags()[0]);
        EXPECT_FALSE(n->getOverLifeFlags()[1]);
        EXPECT_TRUE(n->getOverLifeFlags()[3]);
        // The constant scales, as the animators see them: the value itself, not the curve.
        EXPECT_EQ(param<vector3df>(*n, "SizeScale"), vector3df(0, 0, 0.25f));
        EXPECT_EQ(param<f32>(*n, "SpinScale"), 3.0f);
        // The system reads scales through curves, the node exposes plain values. A constant is a
        // curve of one sample, and that sample is the node's own value, so an animator that writes
        // the value changes what the system reads without touching the curve.
        const auto* size = *static_cast<ps::SizeScaleCurve**>(n->getParticleSystem()->getParameter("SizeScale"));
        ASSERT_EQ(size->SampleCount, 1);
        EXPECT_EQ(&size->Samples[0], n->getParticleSystemParameter("SizeScale"));
    }
    CResFileManager::Inst->unload(path.c_str());
}

TEST_F(GNPSNodeTest, MeshSettingsCarryTheAlignmentFlagsBesideTheMeshName)
{
    const struct {
        u8 align, keep;
    } cases[] = {{1, 1}, {0, 0}, {0, 1}, {1, 0}};
    for (const auto& c : cases) {
        // Reads as two digits in a failure message: align 1 and keep 0 gives 10.
        SCOPED_TRACE(int(c.align) * 10 + c.keep);
        authoring::SceneDatabaseBuilder builder;
        SGNPSEmitter mesh = Record(4);
        mesh.RenderKind = 1;
        mesh.Mesh = std::make_shared<SGNPSMeshRender>(SGNPSMeshRender{.UpVector = {0, 0, 1},
                                                                      .AlignUpToVelocity = c.align,
                                                                      .KeepAlignUpToVelocity = c.keep,
                                                                      .TargetNode = "#node"});
        builder.image().GNPSEmitters.push_back(mesh);
        // Files stay loaded until TearDown, so each combination gets a name of its own and cannot
        // be answered with an earlier case's data.
        const auto db = open(builder, "gnps_align_" + std::to_string(c.align) + std::to_string(c.keep) + ".bdae");
        ASSERT_TRUE(db->getData());
        ASSERT_EQ(db->getData()->GNPSEmitters.size(), 1u);
        const SGNPSEmitter& r = db->getData()->GNPSEmitters[0];
        ASSERT_NE(r.Mesh, nullptr);
        EXPECT_EQ(r.Mesh->TargetNode, "#node");
        EXPECT_EQ(r.Mesh->UpVector[2], 1.0f);
        EXPECT_EQ(r.Mesh->AlignUpToVelocity, c.align);
        EXPECT_EQ(r.Mesh->KeepAlignUpToVelocity, c.keep);

        // The mesh bakers ask the system's context.
        auto n = node(r, false);
        EXPECT_EQ(param<s32>(*n, "AlignUpToVelocity"), c.align);
        // The keep flag is passed on as recorded even when aligning is off; how the two combine is
        // settled when the mesh is baked.
        EXPECT_EQ(param<s32>(*n, "KeepAlignUpToVelocity"), c.keep);
        EXPECT_EQ(n->getParticleSystem()->isAlignUp(), c.align != 0);
        EXPECT_EQ(n->getParticleSystem()->isKeepAlignUp(), c.keep != 0);
        EXPECT_EQ(*n->getParticleSystem()->getUpVector(), vector3df(0, 0, 1));
    }
}

TEST_F(GNPSNodeTest, InitStreamsTheAnimationDataOfTheFirstClip)
{
    // Segment 0 covers 0 to 999 and segment 1 covers 1000 to 1999, so a clip starting at 1200
    // needs segment 1. A start below 0, or one past the clip's end such as 1500 with end 800,
    // falls back to segment 0.
    const struct {
        const char* name;
        bool clip;
        int begin, end;
        int segment;
    } cases[] = {
        {"default clip", false, 0, 1999, 0},
        {"first clip", true, 1200, 1999, 1},
        {"start below 0", true, -300, 1999, 0},
        {"start past the end", true, 1500, 800, 0},
    };
    // Handed to no one below, yet it has to exist before the nodes' init and outlive them, as the
    // streaming goes through it.
    CAnimationStreamingManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        authoring::SceneDatabaseBuilder builder;
        SAnimation& a = builder.addAnimation<float>("pos", 1, {}, {}, "mover");
        // The channel has no keys of its own. These are positions in each segment's vector list:
        // times first, values second, in the order addSegment receives them.
        a.Channels[0].KeyVector = 0;
        a.Channels[0].ValueVector = 1;
        for (int i = 0; i < 2; ++i)
            builder.addSegment(1000 * i, 1000 * i + 999,
                               {authoring::SceneDatabaseBuilder::segmentVector(std::vector<s32>{1000 * i}),
                                authoring::SceneDatabaseBuilder::segmentVector(std::vector<f32>{1, 2, 3})},
                               false);
        *builder.image().DefaultClip = {"", 0, 1999};
        if (c.clip)
            builder.image().AnimationClips.Clips.push_back({"c", c.begin, c.end});
        // The letter comes from the case's place in the array, which works because c is a
        // reference into it. Each case needs its own file name.
        const auto db = open(builder, std::string("gnps_stream_") + char('a' + (&c - cases)) + ".bdae");
        const SGNPSEmitter e = Record(5);
        boost::intrusive_ptr<MaterialNode> n(new MaterialNode(db.get(), &e, {}, nullptr), false);
        n->initParticleSystem(&Driver, true);
        n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
        n->init();
        const auto* data = param<const SAnimationData*>(*n, "AnimationDatabase");
        ASSERT_NE(data, nullptr);
        // Compared by address: the node must point at the segment's data in the database, not at a
        // copy.
        EXPECT_EQ(data, &db->getData()->AnimationSegments[size_t(c.segment)].Data);
    }
    // A database that carries its animation data itself streams nothing.
    authoring::SceneDatabaseBuilder builder;
    builder.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 1, 0, 0}, "mover");
    const auto db = open(builder, "gnps_own_data.bdae");
    const SGNPSEmitter e = Record(5);
    boost::intrusive_ptr<MaterialNode> n(new MaterialNode(db.get(), &e, {}, nullptr), false);
    n->initParticleSystem(&Driver, true);
    n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
    n->init();
    EXPECT_EQ(param<const SAnimationData*>(*n, "AnimationDatabase"), nullptr);
    // The nodes of the loop are gone by now, so an empty list also shows that they gave their
    // blocks back.
    EXPECT_TRUE(manager.getBlocks().empty());
}

TEST_F(GNPSNodeTest, ColourTrackIsTheDiffuseColourThenTheEnginesDiffuseName)
{
    // The material's renderer has no diffuse parameter, so the search starts at the diffuse channel.
    const struct {
        const char* name;
        bool diffuseChannel, engineName;
        const char* engineTarget;
        const char* expected;
    } cases[] = {
        {"engine name", false, true, "particles", "byName"},
        {"diffuse channel first", true, true, "particles", "diffuse"},
        {"other material", false, true, "smoke", nullptr},
    };
    // The diffuse channel wins when both tracks exist. The name search also has to match the
    // material: a track aimed at "smoke" leaves the "particles" node without one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        authoring::SceneDatabaseBuilder builder;
        if (c.diffuseChannel)
            builder.addAnimation<u8>("diffuse", 25, {0}, {255, 0, 0, 255}, "particles").Channel.Component = 255;
        if (c.engineName)
            builder.addAnimation<u8>("byName", 104, {0}, {0, 255, 0, 255}, c.engineTarget).Channel.SubName =
                "diffusecolor";
        const auto db = open(builder, std::string("gnps_colour_") + char('a' + (&c - cases)) + ".bdae");
        const SGNPSEmitter e = Record(5);
        boost::intrusive_ptr<MaterialNode> n(new MaterialNode(db.get(), &e, {}, nullptr), false);
        n->initParticleSystem(&Driver, true);
        n->give(testkit::makeSceneMaterial(&Driver, "particles", true));
        n->init();
        const SAnimation* track = param<SAnimation*>(*n, "DiffuseColorTrack");
        // The track is the database's own object, so the pointers are compared; null stands for no
        // match.
        EXPECT_EQ(track, c.expected ? db->getAnimation(c.expected) : nullptr);
        EXPECT_EQ(n->getParticleSystem()->hasColorAnimationTrack(), c.expected != nullptr);
    }
}

TEST_F(GNPSNodeTest, ParticleNodesAreLeftOutOfClones)
{
    const SGNPSEmitter e = Record(5);
    auto n = node(e);
    // A particle node answers clone with null, and the parent's clone below has to cope with that
    // by skipping the child.
    EXPECT_EQ(n->clone(), nullptr);
    boost::intrusive_ptr<scene::ISceneNode> parent(new scene::CEmptySceneNode(), false);
    boost::intrusive_ptr<scene::ISceneNode> sibling(new scene::CEmptySceneNode(), false);
    parent->addChild(n.get());
    parent->addChild(sibling.get());
    boost::intrusive_ptr<scene::ISceneNode> copy(parent->clone(), false);
    ASSERT_TRUE(copy);
    // Two children went in, and the one left is the plain sibling.
    EXPECT_EQ(copy->getChildren().size(), 1u);
}

TEST_F(GNPSNodeTest, MeshCopiesTurnTheirUpVectorOntoTheEmissionOrTheMotion)
{
    const struct {
        u8 align, keep;
        vector3df expected;
    } cases[] = {
        {0, 0, {0, 1, 0}},  // left as modelled
        {1, 0, {1, 0, 0}},  // onto the direction of emission
        {1, 1, {0, 0, 1}},  // onto the current velocity
        {0, 1, {0, 1, 0}},  // keeping needs aligning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.align) * 10 + c.keep);
        SGNPSEmitter e = Record(4);
        // No births, so the particle pushed by hand below is the one that is baked.
        e.BirthRate = 0;
        e.RenderKind = 1;
        e.Mesh = std::make_shared<SGNPSMeshRender>(
            SGNPSMeshRender{.UpVector = {0, 1, 0}, .AlignUpToVelocity = c.align, .KeepAlignUpToVelocity = c.keep, .TargetNode = "", .Target = nullptr});
        auto n = node(e, false);
        // One vertex, one unit up the modelled up vector.
        boost::intrusive_ptr<scene::CMeshBuffer> mesh = makeParticleQuad(&Driver);
        const video::SVertexStream* at = mesh->VertexStreams->getStream(video::EVA_POSITION);
        const vector3df up(0, 1, 0);
        // Written into the first vertex before the mesh goes to the node. With one vertex and one
        // index, the baked output is a single position that shows where the up vector went.
        std::memcpy(static_cast<u8*>(at->Buffer->getData()) + at->Offset, &up, sizeof up);
        mesh->VertexStreams->setVertexCount(1);
        mesh->PrimitiveStream.ElementCount = 1;
        n->setParticleMesh(mesh);
        n->init();
        auto* system = n->getParticleSystem();
        ps::GNPSParticle p;
        p.Position = vector3df(0, 0, 0);
        // Unit size keeps the vertex one unit from the particle, and the particle sits at the
        // origin, so the baked position equals the turned up vector.
        p.Size = p.BaseSize = vector3df(1, 1, 1);
        p.Lifetime = 10;
        // Emission along X and velocity along Z: the axis of the result tells which of the two was
        // used. The speed of 3 must not stretch the copy.
        p.EmitDirection = vector3df(1, 0, 0);
        p.Velocity = vector3df(0, 0, 3);
        system->Particles.push_back(p);
        std::vector<u8> out(system->getRenderBufferSizeNeeded());
        ASSERT_FALSE(out.empty());
        system->setRenderBuffer(out.data(), out.size());
        // Asking for the render data is what fills the buffer, so this has to come after
        // setRenderBuffer and before the position is read.
        ASSERT_NE(system->getRenderData(0), nullptr);
        const video::SVertexStream* baked = system->getRenderVertexStreams()->getStream(video::EVA_POSITION);
        vector3df v;
        // The stream's offset counts from the start of the buffer handed over above; for the first
        // vertex no stride is needed.
        std::memcpy(&v, out.data() + baked->Offset, sizeof v);
        EXPECT_NEAR(v.X, c.expected.X, 1e-5f);
        EXPECT_NEAR(v.Y, c.expected.Y, 1e-5f);
        EXPECT_NEAR(v.Z, c.expected.Z, 1e-5f);
    }
}

}  // namespace test_GNPSNodeTest
}  // namespace
