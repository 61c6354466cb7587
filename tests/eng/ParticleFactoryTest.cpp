/*
 * Checks how a collada factory turns emitter and force records into scene nodes. The fixture tests
 * fill records in memory, pass them to the factory with no database, and read back the node's
 * axes, particle mesh or force values. The last test takes the longer path: it puts records into a
 * scene builder, registers the result under a file name, loads it through a database, compares the
 * fields and then builds nodes whose mesh comes from another scene node. Nodes come back holding
 * one reference, which a small owner type drops when its scope ends.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/IMesh.h"
#include "eng/io/CAttributes.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMesh.h"
#include "support/OneBufferMesh.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_ParticleFactoryTest {

using namespace eng;
using namespace eng::collada;

namespace {

typedef core::vector3d<f32> V;

// A node made by the plain factory, dropped at the end.
template <class Node>
struct Made {
    // Takes over the reference the factory hands out and adds none of its own. A copy would drop
    // the same reference a second time, so keep one of these per node; the helpers below return a
    // temporary that becomes the caller's object.
    explicit Made(Node* n) : node(n) {}
    ~Made()
    {
        // Null must be let through, because a test can check for a null node only after it has
        // been wrapped.
        if (node)
            node->drop();
    }
    Node* operator->() const { return node; }
    Node* node;
};

// googletest builds a new fixture for each test, so driver and factory carry nothing over. The
// nodes are locals of the test body and are dropped before either member is destroyed.
struct ParticleFactoryTest : ::testing::Test {
    // Passes null for the database, so only what the record holds can shape the node, and one
    // force name that a later test reads back. The const_cast is there because the factory takes a
    // non-const pointer. The records live in the calling test and outlast the node.
    Made<IParticleSystemSceneNode> classic(const SEmitter& emitter)
    {
        return Made<IParticleSystemSceneNode>(
            factory.createParticleSystem(nullptr, &driver, const_cast<SEmitter*>(&emitter), {"wind"}, nullptr));
    }
    // Does the same for the second record type, with an empty list of force names.
    Made<IParticleSystemSceneNode> second(const SGNPSEmitter& emitter)
    {
        return Made<IParticleSystemSceneNode>(
            factory.createEngNewParticleSystem(nullptr, &driver, const_cast<SGNPSEmitter*>(&emitter), {}, nullptr));
    }
    // Makes a record of shape 3, which the factory turns into billboards. It is static so that the
    // database test, which does not use the fixture, can call it too.
    static SEmitter Billboards(u32 flags, s32 mode, V a, V b)
    {
        SEmitter e;
        e.Id = "e";
        e.Shape = std::make_shared<SEmitterShape>(SEmitterShape{3, flags, mode});
        // Copies through the address of X, so X, Y and Z must lie next to each other and the
        // record's axis array must be no larger than the vector.
        std::memcpy(e.Shape->AxisA, &a.X, sizeof(e.Shape->AxisA));
        std::memcpy(e.Shape->AxisB, &b.X, sizeof(e.Shape->AxisB));
        return e;
    }

    testkit::SceneTestDriver driver;
    CColladaFactory factory;
};

// In mode 1, flag bit 2 takes axis A as the right axis and bit 4 takes axis B as the up axis, so 6
// sets both. An axis is scaled to length one and then halved: (0, 0, 4) becomes (0, 0, 1) and then
// (0, 0, 0.5). A zero axis has no direction and has to come out as zero, not as the result of a
// division by its length. Mode 9 leaves everything off although its flags are 6.
TEST_F(ParticleFactoryTest, ClassicBillboardAxesAreNormalizedAndHalved)
{
    struct Case {
        const char* what;
        SEmitter emitter;
        bool align, right, up;
        V rightAxis, upAxis;
    } cases[] = {
        {"mode 1 with both axes", Billboards(6, 1, V(0, 0, 4), V(2, 0, 0)), false, true, true, V(0, 0, 0.5f),
         V(0.5f, 0, 0)},
        {"mode 1 with axis A only", Billboards(2, 1, V(0, 3, 0), V(2, 0, 0)), false, true, false, V(0, 0.5f, 0),
         V()},
        {"mode 2 with a zero axis", Billboards(1, 2, V(), V()), false, false, true, V(), V()},
        {"mode 3 aligns to the velocity", Billboards(1, 3, V(1, 0, 0), V(0, 1, 0)), true, false, true, V(), V()},
        {"no orientation", Billboards(0, 1, V(1, 0, 0), V(0, 1, 0)), false, false, false, V(), V()},
        {"an unknown mode", Billboards(6, 9, V(1, 0, 0), V(0, 1, 0)), false, false, false, V(), V()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Made<IParticleSystemSceneNode> node = classic(c.emitter);
        // Stops the test before the checks below call through a null node.
        ASSERT_NE(node.node, nullptr);
        EXPECT_TRUE(node->isInitialized());
        EXPECT_TRUE(node->isBillboard());
        const SParticleAxes& axes = node->getAxes();
        EXPECT_EQ(axes.AlignToVelocity, c.align);
        EXPECT_EQ(axes.FixedRightAxis, c.right);
        EXPECT_EQ(axes.FixedUpAxis, c.up);
        EXPECT_EQ(axes.RightAxis, c.rightAxis);
        EXPECT_EQ(axes.UpAxis, c.upAxis);
    }
}

// The pairs are kind and shape. Kind 0 gives a mesh for shapes 1, 2 and 7 and a quad for shape 4;
// shapes 5 and 6, and shape 1 under kind 1, give a node that exists but is not initialized. A
// vertex count of 0 means that the count is not checked, as for shape 7, whose mesh must still
// exist.
TEST_F(ParticleFactoryTest, ShapesGetTheirMeshAndUnknownShapesNothing)
{
    struct Case {
        s32 kind, shape;
        bool initialized;
        u32 vertices;
    } cases[] = {{0, 1, true, 24}, {0, 7, true, 0}, {0, 2, true, 24}, {0, 5, false, 0},
                 {0, 6, false, 0}, {1, 1, false, 0}, {0, 4, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.shape));
        SEmitter e;
        e.Kind = c.kind;
        e.Shape = std::make_shared<SEmitterShape>(SEmitterShape{c.shape});
        Made<IParticleSystemSceneNode> node = classic(e);
        EXPECT_EQ(node->isInitialized(), c.initialized);
        // Worked out from kind and shape, apart from the table's initialized column, so a node
        // that reports the right state but lacks its mesh still fails.
        const bool meshShape = c.kind == 0 && (c.shape == 1 || c.shape == 2 || c.shape == 7);
        const bool quadShape = c.kind == 0 && (c.shape == 3 || c.shape == 4);
        EXPECT_EQ((bool)node->getParticleMesh(), meshShape || quadShape) << "billboards share one quad";
        if (meshShape) {
            EXPECT_FALSE(node->isBillboard());
            if (c.vertices) {
                EXPECT_EQ(node->getParticleMesh()->VertexStreams->getVertexCount(), c.vertices);
            }
        }
    }
    SEmitter e;
    Made<IParticleSystemSceneNode> node = classic(e);
    // The cast is unchecked and relies on the factory making this concrete class for the plain
    // emitter record. It is needed to reach the force names, which the fixture passed in as a list
    // of one.
    EXPECT_EQ(static_cast<CParticleSystemSceneNode*>(node.node)->getForceNames(), std::vector<std::string>{"wind"});
}

// Six quads of four corners give 24 vertices, and two triangles per quad give 6 * 2 * 3 = 36
// indices, or 72 bytes at two bytes each. Vertex v is corner v % 4 of quad v / 4, which is how to
// read the single vertices checked below: 9 is corner 1 of quad 2.
TEST_F(ParticleFactoryTest, CrossedPlanesAreSixWhiteTexturedQuads)
{
    SEmitter e;
    e.Shape = std::make_shared<SEmitterShape>(SEmitterShape{2});
    Made<IParticleSystemSceneNode> node = classic(e);
    boost::intrusive_ptr<scene::CMeshBuffer> mesh = node->getParticleMesh();
    ASSERT_TRUE(mesh);
    const video::CPrimitiveStream& p = mesh->PrimitiveStream;
    EXPECT_EQ(p.ElementCount, 36u);
    EXPECT_EQ(p.IndexType, video::EIT_16BIT);
    EXPECT_EQ(p.PrimitiveType, video::EPT_TRIANGLES);
    ASSERT_TRUE(p.IndexBuffer);
    // The size is asserted before the raw index reads that follow, which would run past the end of
    // a shorter buffer.
    ASSERT_EQ(p.IndexBuffer->getSize(), 72u);
    const u16* index = static_cast<const u16*>(p.IndexBuffer->getData());
    for (u16 q = 0; q < 6; ++q) {
        // Both triangles start at the quad's first corner: quad 5 gives 20, 21, 22 and 20, 22, 23,
        // so the last index is the last of the 24 vertices.
        const u16 expected[6] = {u16(4 * q), u16(4 * q + 1), u16(4 * q + 2), u16(4 * q), u16(4 * q + 2),
                                 u16(4 * q + 3)};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(index[6 * q + i], expected[i]) << "quad " << q;
    }

    video::CVertexStreams& streams = *mesh->VertexStreams;
    ASSERT_EQ(streams.getVertexCount(), 24u);
    const video::SVertexStream* pos = streams.getStream(video::EVA_POSITION);
    const video::SVertexStream* tex = streams.getStream(video::EVA_TEXCOORD0);
    const video::SVertexStream* normal = streams.getStream(video::EVA_NORMAL);
    const video::SVertexStream* colour = streams.getStream(video::EVA_COLOR0);
    // This one base address serves all four streams, so the reads below hold only while position,
    // texture coordinate, normal and colour lie in the same buffer and differ just in offset and
    // stride.
    const u8* base = static_cast<const u8*>(pos->Buffer->getData());
    auto at = [&](const video::SVertexStream* s, u32 v) { return base + (std::size_t)v * s->Stride + s->Offset; };
    auto vec = [&](const video::SVertexStream* s, u32 v) {
        V out;
        // Copied as bytes, so the read does not depend on how the vertex data is aligned; 12 is
        // the size of three floats.
        std::memcpy(&out.X, at(s, v), 12);
        return out;
    };
    // The sampled vertices show quads 0, 2 and 4 in the planes z = 0, y = 0 and x = 0, and quads
    // 1, 3 and 5 facing the negative side of those same axes.
    EXPECT_EQ(vec(pos, 0), V(-0.5f, -0.5f, 0));
    EXPECT_EQ(vec(pos, 2), V(0.5f, 0.5f, 0));
    EXPECT_EQ(vec(normal, 4), V(0, 0, -1));
    EXPECT_EQ(vec(pos, 9), V(-0.5f, 0, 0.5f));
    EXPECT_EQ(vec(normal, 12), V(0, -1, 0));
    EXPECT_EQ(vec(pos, 19), V(0, 0.5f, -0.5f));
    EXPECT_EQ(vec(normal, 23), V(-1, 0, 0));
    for (u32 q = 0; q < 6; ++q) {
        // The bounds start reversed, so the checks after the loop pass only if some corner of the
        // quad really reaches u = 0 and some corner reaches v = 1, with none beyond.
        f32 uvMin[2] = {1, 1}, uvMax[2] = {0, 0};
        for (u32 c = 0; c < 4; ++c) {
            f32 uv[2];
            std::memcpy(uv, at(tex, 4 * q + c), 8);
            for (int k = 0; k < 2; ++k) {
                uvMin[k] = std::min(uvMin[k], uv[k]);
                uvMax[k] = std::max(uvMax[k], uv[k]);
            }
            // White with full alpha is all ones, so reading the four bytes as one integer gives
            // the same value in either byte order.
            u32 rgba;
            std::memcpy(&rgba, at(colour, 4 * q + c), 4);
            EXPECT_EQ(rgba, 0xFFFFFFFFu) << "vertex " << 4 * q + c;
        }
        EXPECT_EQ(uvMin[0], 0.0f);
        EXPECT_EQ(uvMax[1], 1.0f) << "quad " << q;
    }
}

// Axis A is (0, 2, 0) and axis B is (0, 0, -6) throughout, so the expected (0, 0.5, 0) and (0, 0,
// -0.5) show the same scaling as in the classic nodes. In mode 2 an axis A without its given mark
// is left out; mode 1 takes B as the up axis even without a mark; mode 0 aligns to the velocity
// and keeps both start axes. With orientation off, mode and marks are ignored, but the node is
// still a billboard.
TEST_F(ParticleFactoryTest, SecondLibraryBillboardModes)
{
    auto make = [](u8 on, u8 mode, u8 flag, u8 aGiven, u8 bGiven) {
        SGNPSEmitter e;
        e.Billboard = std::make_shared<SGNPSBillboardRender>(
            SGNPSBillboardRender{on, mode, flag, aGiven, bGiven, {0, 2, 0}, {0, 0, -6}});
        return e;
    };
    // The axes a system has before a record changes them: x and y at half length.
    const V R0(0.5f, 0, 0), U0(0, 0.5f, 0);
    struct Case {
        const char* what;
        SGNPSEmitter emitter;
        bool align, right, up, local;
        V rightAxis, upAxis;
    } cases[] = {
        {"mode 2, both axes, local", make(1, 2, 1, 1, 1), false, true, true, true, V(0, 0.5f, 0), V(0, 0, -0.5f)},
        {"mode 2, axis B only", make(1, 2, 0, 0, 1), false, false, true, false, R0, V(0, 0, -0.5f)},
        {"mode 1", make(1, 1, 0, 0, 0), false, false, true, false, R0, V(0, 0, -0.5f)},
        {"mode 0", make(1, 0, 0, 0, 0), true, false, true, false, R0, U0},
        {"off", make(0, 2, 1, 1, 1), false, false, false, false, R0, U0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Made<IParticleSystemSceneNode> node = second(c.emitter);
        EXPECT_TRUE(node->isBillboard());
        // The system's own axes, which start as the render data sets them.
        const auto& axes = *static_cast<CEngNewParticleSystemSceneNode*>(node.node)->getParticleSystem();
        EXPECT_EQ(axes.AlignToVelocity, c.align);
        EXPECT_EQ(axes.FixedRightAxis, c.right);
        EXPECT_EQ(axes.FixedUpAxis, c.up);
        EXPECT_EQ(axes.AxesInLocalSpace, c.local);
        EXPECT_EQ(axes.RightAxis, c.rightAxis);
        EXPECT_EQ(axes.UpAxis, c.upAxis);
    }
    SGNPSEmitter other;
    // A render kind the factory does not handle still yields a node, so a caller has to ask
    // isInitialized and cannot rely on a null result.
    other.RenderKind = 7;
    Made<IParticleSystemSceneNode> node = second(other);
    EXPECT_FALSE(node->isInitialized());
}

// The seven values are positional and their meaning depends on the force. For gravity the first
// two are strength and decay, and the type is the integer after the array. For wind the third
// value is the type and the fourth to sixth are turbulence, frequency and scale. For the deflector
// the fifth is the inherited velocity and the last is the length.
TEST_F(ParticleFactoryTest, ForceNodesCarryTheirParameters)
{
    SForce gravity{"g", 0, std::make_shared<SForceParams>(SForceParams{{1.5f, 0.25f, 0, 0, 0, 0, 0}, 1})};
    SForce wind{"w", 1, std::make_shared<SForceParams>(SForceParams{{2, 3, 1, 4, 5, 6, 0}, 0})};
    SForce deflector{"d", 2, std::make_shared<SForceParams>(SForceParams{{0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 10, 20}, 0})};
    Made<scene::ISceneNode> g(factory.createParticleSystemGravityForce(nullptr, &gravity));
    Made<scene::ISceneNode> w(factory.createParticleSystemWindForce(nullptr, &wind));
    Made<scene::ISceneNode> d(factory.createParticleSystemDeflectorForce(nullptr, &deflector));
    // The nodes are held as plain scene nodes, so the dynamic casts also check which class was
    // built; the assert below stops the test if one of them is null.
    auto* gn = dynamic_cast<particle_system::CGravityForceSceneNode*>(g.node);
    auto* wn = dynamic_cast<particle_system::CWindForceSceneNode*>(w.node);
    auto* dn = dynamic_cast<particle_system::CDeflectorForceSceneNode*>(d.node);
    ASSERT_TRUE(gn && wn && dn);
    EXPECT_EQ(gn->getType(), 0x66656164u);
    EXPECT_EQ(gn->getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1));
    // Addresses are compared, not matrices: the force reads the node's own transformation, so a
    // node that moves takes its force along.
    EXPECT_EQ(gn->getFrame(), &gn->getAbsoluteTransformation());
    EXPECT_EQ(gn->Strength, 1.5f);
    EXPECT_EQ(gn->Decay, 0.25f);
    EXPECT_EQ(gn->Type, 1);
    EXPECT_EQ(wn->Turbulence, 4.0f);
    EXPECT_EQ(wn->Scale, 6.0f);
    EXPECT_EQ(wn->Type, 1) << "the third value, stored last";
    EXPECT_EQ(dn->Length, 20.0f);

    io::CAttributes attributes;
    wn->serializeAttributes(&attributes);
    EXPECT_FALSE(attributes.existsAttribute("type")) << "the wind's third value is not exposed";
    EXPECT_EQ(attributes.getFloat("frequency"), 5.0f);
    // The set still holds what the node wrote, with only the strength replaced, so reading it back
    // tests one change within a full set.
    attributes.setAttribute("strength", 9.0f);
    wn->deserializeAttributes(&attributes);
    EXPECT_EQ(wn->Strength, 9.0f);
    io::CAttributes deflectorAttributes;
    dn->serializeAttributes(&deflectorAttributes);
    EXPECT_EQ(deflectorAttributes.getFloat("inheritVelocity"), 0.4f);
    io::CAttributes gravityAttributes;
    gn->serializeAttributes(&gravityAttributes);
    // Gravity, unlike wind, does expose its type.
    EXPECT_EQ(gravityAttributes.getInt("type"), 1);
}

// The fractions used here, such as 0.125 and 0.75, are exact in binary, so the equality checks
// after loading need no tolerance.
TEST(ParticleDatabaseTest, EmitterAndForceRecordsSurviveTheFile)
{
    authoring::SceneDatabaseBuilder builder;
    SEmitter classic = ParticleFactoryTest::Billboards(6, 1, V(0, 0, 4), V(2, 0, 0));
    classic.Id = "classic";
    classic.EmitterType = 2;
    classic.DomainSize[1] = 3;
    classic.MaxParticles = 300;
    classic.BirthRate = 40;
    classic.SpeedVariation = 0.5f;
    classic.DirectionType = 1;
    classic.Direction[3] = 0.25f;
    classic.AnimKeyMappingType = 1;
    classic.AnimOffset = 0.125f;
    classic.AnimScaleMultiplierVariation = 2;
    classic.SpinPhaseVariation = 0.75f;
    classic.SpinAxisType = 1;
    classic.SpinAxis[3] = 0.5f;
    // The order of these pushes fixes the indices used after loading: 0 is the classic emitter, 1
    // the instanced one and 2 the one whose node is absent.
    builder.image().Emitters.push_back(classic);
    SEmitter instanced;
    instanced.Id = "instanced";
    instanced.Kind = 2;
    instanced.Instanced = std::make_shared<SEmitterTarget>(SEmitterTarget{"#holder"});
    builder.image().Emitters.push_back(instanced);
    SEmitter lost = instanced;
    lost.Id = "lost";
    // The copied record shares its target object with the first one, so a new object is put in its
    // place; writing to the shared target would change both records.
    lost.Instanced = std::make_shared<SEmitterTarget>(SEmitterTarget{"#nowhere"});
    builder.image().Emitters.push_back(lost);
    // A target is found in two steps: the emitter names the node, and the node's instance names
    // the geometry, so "#holder" leads to "#geo".
    builder.addInstance(builder.addNode("holder"), EIK_GEOMETRY, "#geo");
    SGNPSEmitter billboards;
    billboards.Id = "new";
    // Axis B is marked as not given yet has values, and its third one, 6, is expected back after
    // loading.
    billboards.Billboard = std::make_shared<SGNPSBillboardRender>(SGNPSBillboardRender{1, 2, 1, 1, 0, {1, 2, 3}, {4, 5, 6}});
    builder.image().GNPSEmitters.push_back(billboards);
    SGNPSEmitter meshes;
    meshes.Id = "newmesh";
    meshes.RenderKind = 1;
    meshes.Mesh = std::make_shared<SGNPSMeshRender>();
    meshes.Mesh->TargetNode = "#holder";
    builder.image().GNPSEmitters.push_back(meshes);
    builder.image().Forces.push_back(SForce{"g", 0, std::make_shared<SForceParams>(SForceParams{{1.5f, 0.25f, 0, 0, 0, 0, 0}, 3})});
    builder.image().Forces.push_back(SForce{"w", 1, std::make_shared<SForceParams>(SForceParams{{2, 3, 1, 4, 5, 6, 7}, 0})});
    // Empty but for its id: the mesh comes from the MakeMesh callback below, so the geometry only
    // has to be found by name.
    builder.image().Geometries.emplace_back();
    builder.image().Geometries.back().Id = "geo";
    testkit::registerAs(builder, "particles.bdae");
    const std::string path = testkit::sceneDataDir() + "/particles.bdae";
    {
        // This scope ends the lives of the database, factory and driver before the path is
        // unloaded at the end of the test.
        testkit::SceneTestDriver driver;
        testkit::RecordingColladaFactory factory;
        // A null mesh acts as a geometry that cannot be built. The callback is set before the
        // database is opened, so it is in place for any call made while loading.
        factory.MakeMesh = [&](SGeometry*) {
            return boost::intrusive_ptr<collada::IMesh>();
        };
        CColladaDatabase db(path.c_str(), &factory);
        ASSERT_TRUE(db.getData());
        const SCollada& d = *db.getData();
        ASSERT_EQ(d.Emitters.size(), 3u);
        const SEmitter& e = d.Emitters[0];
        ASSERT_NE(e.Shape, nullptr);
        EXPECT_EQ(e.Shape->Shape, 3);
        EXPECT_EQ(e.Shape->OrientationFlags, 6u);
        EXPECT_EQ(e.Shape->AxisA[2], 4.0f);
        EXPECT_EQ(e.Shape->AxisB[0], 2.0f);
        EXPECT_EQ(e.EmitterType, 2);
        EXPECT_EQ(e.DomainSize[1], 3.0f);
        EXPECT_EQ(e.MaxParticles, 300);
        EXPECT_EQ(e.BirthRate, 40.0f);
        EXPECT_EQ(e.SpeedVariation, 0.5f);
        EXPECT_EQ(e.DirectionType, 1);
        EXPECT_EQ(e.Direction[3], 0.25f);
        EXPECT_EQ(e.AnimKeyMappingType, 1);
        EXPECT_EQ(e.AnimOffset, 0.125f);
        EXPECT_EQ(e.AnimScaleMultiplierVariation, 2.0f);
        EXPECT_EQ(e.SpinPhaseVariation, 0.75f);
        EXPECT_EQ(e.SpinAxisType, 1);
        EXPECT_EQ(e.SpinAxis[3], 0.5f);
        EXPECT_EQ(e.target(), nullptr) << "only instanced emitters name a node";
        EXPECT_EQ(d.Emitters[1].Kind, 2);
        ASSERT_NE(d.Emitters[1].Instanced, nullptr);
        EXPECT_EQ(d.Emitters[1].Instanced->TargetNode, "#holder");
        ASSERT_NE(d.Emitters[1].target(), nullptr) << "the loader finds the named node's instance";
        EXPECT_EQ(d.Emitters[1].target()->Url, "#geo");
        EXPECT_EQ(d.Emitters[2].target(), nullptr) << "a node that is not there";
        ASSERT_EQ(d.GNPSEmitters.size(), 2u);
        ASSERT_NE(d.GNPSEmitters[0].Billboard, nullptr);
        const SGNPSBillboardRender& b = *d.GNPSEmitters[0].Billboard;
        EXPECT_EQ(b.OrientationOn, 1);
        EXPECT_EQ(b.Mode, 2);
        EXPECT_EQ(b.Flag, 1);
        EXPECT_EQ(b.AxisAGiven, 1);
        EXPECT_EQ(b.AxisBGiven, 0);
        EXPECT_EQ(b.AxisB[2], 6.0f);
        EXPECT_EQ(d.GNPSEmitters[1].RenderKind, 1);
        ASSERT_NE(d.GNPSEmitters[1].target(), nullptr);
        EXPECT_EQ(d.GNPSEmitters[1].target()->Url, "#geo");
        ASSERT_EQ(d.Forces.size(), 2u);
        ASSERT_TRUE(d.Forces[0].Params && d.Forces[1].Params);
        EXPECT_EQ(d.Forces[0].Params->GravityType, 3);
        EXPECT_EQ(d.Forces[0].Params->Values[1], 0.25f);
        EXPECT_EQ(d.Forces[1].Params->Values[6], 7.0f);

        // A geometry that cannot be built, or no target, leaves the node without a particle mesh.
        for (size_t i : {1, 2}) {
            Made<IParticleSystemSceneNode> node(
                factory.createParticleSystem(&db, &driver, const_cast<SEmitter*>(&d.Emitters[i]), {}, nullptr));
            // Emitter 1 does find its geometry, but MakeMesh returns null; emitter 2 has no target
            // at all. Both end in the same uninitialized state.
            EXPECT_FALSE(node->isInitialized());
        }
        boost::intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(1u << video::EVA_POSITION, &driver, 1.0f);
        // Replacing the callback must change the outcome for the same emitter 1, so the earlier
        // null result may not be remembered.
        factory.MakeMesh = [&](SGeometry* g) {
            EXPECT_EQ(g->Id, "geo");
            // The false makes the pointer take over the reference that comes with new instead of
            // adding another.
            return boost::intrusive_ptr<collada::IMesh>(new testkit::OneBufferMesh(cube->getMeshBuffer(0)), false);
        };
        Made<IParticleSystemSceneNode> classicMesh(
            factory.createParticleSystem(&db, &driver, const_cast<SEmitter*>(&d.Emitters[1]), {}, nullptr));
        // Compares buffer addresses, so the node must share the cube's buffer and not hold a copy.
        EXPECT_EQ(classicMesh->getParticleMesh(), cube->getMeshBuffer(0));
        EXPECT_FALSE(classicMesh->isBillboard());
        Made<IParticleSystemSceneNode> newMesh(factory.createEngNewParticleSystem(
            &db, &driver, const_cast<SGNPSEmitter*>(&d.GNPSEmitters[1]), {}, nullptr));
        EXPECT_EQ(newMesh->getParticleMesh(), cube->getMeshBuffer(0));
    }
    // The file manager is reached through a static instance that outlives this test, so the path
    // is released by hand.
    CResFileManager::Inst->unload(path.c_str());
}

} // namespace

}  // namespace test_ParticleFactoryTest
}  // namespace
