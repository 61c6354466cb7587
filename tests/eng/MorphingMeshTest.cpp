/*
 * Checks that a morphing mesh blends a base mesh with weighted targets, for normals as well as
 * positions. Most tests write a morph controller into a scene builder, load it as a database file
 * and let the factory's callback supply two-vertex meshes by geometry id. The mesh is then
 * initialized, prepared for rendering, and its output vertices are read back and compared.
 * Preparing is the step that morphs, so weights set before it take effect in it. The last tests
 * cover controllers whose base is missing or leads back to themselves.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CMorphingMesh.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/IMesh.h"
#include "eng/video/IBuffer.h"
#include "support/OneBufferMesh.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
namespace test_MorphingMeshTest {

using namespace eng;
using namespace eng::collada;

namespace {

typedef core::vector3d<f32> V;

// A database mesh of one buffer: positions and normals of a few vertices, unindexed.
boost::intrusive_ptr<collada::IMesh> VectorMesh(video::IVideoDriver* driver, const std::vector<V>& positions,
                                                const std::vector<V>& normals)
{
    const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
    // Positions set the vertex count, so normals must have at least as many entries.
    const u32 n = (u32)positions.size();
    boost::intrusive_ptr<video::IBuffer> data =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = video::CVertexStreams::allocate(mask);
    // The stride comes from the stream setup, while the copies below rely on the position lying at
    // byte 0 and the normal at byte 12.
    const u16 stride = buffer->VertexStreams->setupStreams(data, mask);
    buffer->VertexStreams->setVertexCount(n);
    u8* memory = new u8[(size_t)stride * n]();
    for (u32 v = 0; v < n; ++v) {
        // Copies X, Y and Z in one go, which needs the three floats to lie next to each other in
        // the vector.
        std::memcpy(memory + v * stride, &positions[v].X, 12);
        std::memcpy(memory + v * stride + 12, &normals[v].X, 12);
    }
    data->reset(stride * n, memory, true);
    // With no index buffer, the element count is simply the number of vertices.
    buffer->PrimitiveStream.ElementCount = n;
    buffer->PrimitiveStream.VertexEnd = n;
    return boost::intrusive_ptr<collada::IMesh>(new testkit::OneBufferMesh(buffer), false);
}

// A morph of "base" with targets "t1" and "t2", each a two-vertex mesh, from a database.
struct MorphingMeshTest : ::testing::Test {
    MorphingMeshTest()
    {
        // The two targets push along different axes, so a swapped or missing weight shows up in a
        // different component.
        meshes["base"] = {V(1, 2, 3), V(4, 5, 6)};
        meshes["t1"] = {V(10, 0, 0), V(0, 10, 0)};
        meshes["t2"] = {V(0, 0, 100), V(100, 0, 0)};
        for (const char* id : {"base", "t1", "t2"})
            builder.image().Geometries.emplace_back().Id = id;
        factory.MakeMesh = [this](SGeometry* g) {
            const std::vector<V>& p = meshes.at(g->Id);
            // Each vertex takes the other vertex's position as its normal. Normals thus blend to
            // other values than positions, and a mix-up of the two streams is noticed. Each mesh
            // needs two vertices for this.
            return VectorMesh(&driver, p, {p[1], p[0]});
        };
    }
    ~MorphingMeshTest() override { CResFileManager::Inst->unload(path.c_str()); }

    // Loads a morph of the base with the given weights and returns it, or null if the controller
    // is not a morphing mesh. Method 0 is the normalized blend and 1 the relative one. The
    // controller is appended to the builder, so a test that calls this repeatedly clears the
    // controllers first, or the file would hold several named "morph".
    boost::intrusive_ptr<CMorphingMesh> make(s32 method, std::vector<f32> weights)
    {
        // A fresh file each time: the manager keeps loaded databases by path.
        db.reset();
        if (!path.empty())
            CResFileManager::Inst->unload(path.c_str());
        SController& c = builder.image().Controllers.emplace_back();
        c.Id = "morph";
        // Kind 1 marks a morph, which is read from Morph; the skin further down uses kind 0 and
        // Skin.
        c.Kind = 1;
        c.Morph = std::make_shared<SMorph>(SMorph{"#base", method, {"#t1", "#t2"}, weights});
        testkit::registerAs(builder, "morph.bdae");
        path = testkit::sceneDataDir() + "/morph.bdae";
        db = std::make_unique<CColladaDatabase>(path.c_str(), &factory);
        boost::intrusive_ptr<IMesh> mesh = db->constructController(&driver, "morph", nullptr);
        // Takes a second reference, because the local pointer releases its own on return. A failed
        // cast gives an empty pointer.
        return boost::intrusive_ptr<CMorphingMesh>(dynamic_cast<CMorphingMesh*>(mesh.get()));
    }
    // Vertex v of the morph's own positions (or normals).
    static V Out(const CMorphingMesh& m, u32 v, video::E_VERTEX_ATTRIBUTE a = video::EVA_POSITION)
    {
        const video::SVertexStream* s = m.getMeshBuffer(0)->VertexStreams->getStream(a);
        // Steps by the stream's stride, or by 12 bytes when it is 0 and the vectors are packed.
        const u8* p = static_cast<const u8*>(s->Buffer->getData()) + s->Offset + v * (s->Stride ? s->Stride : 12);
        V out;
        std::memcpy(&out.X, p, 12);
        return out;
    }
    static void ExpectNear(const V& a, const V& b)
    {
        EXPECT_NEAR(a.X, b.X, 1e-4f);
        EXPECT_NEAR(a.Y, b.Y, 1e-4f);
        EXPECT_NEAR(a.Z, b.Z, 1e-4f);
    }

    testkit::SceneTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    testkit::RecordingColladaFactory factory;
    std::map<std::string, std::vector<V>> meshes;
    std::string path;
    // Last, so it is destroyed before the factory and the driver it works with.
    std::unique_ptr<CColladaDatabase> db;
};

TEST_F(MorphingMeshTest, WeightsBlendPositionsAndNormals)
{
    // The last three numbers are the share each mesh should have in the result. Normalized, the
    // base gets what the targets leave: 1 - 0.25 - 0.5 = 0.25. Relative, the base always counts in
    // full and the targets are added on top.
    struct Case {
        const char* what;
        s32 method;
        std::vector<f32> weights;
        f32 base, t1, t2;
    } cases[] = {
        {"normalized", 0, {0.25f, 0.5f}, 0.25f, 0.25f, 0.5f},
        {"relative", 1, {0.25f, 0.5f}, 1.0f, 0.25f, 0.5f},
        {"normalized, no base left", 0, {0.5f, 0.5f}, 0.0f, 0.5f, 0.5f},
        {"a zero weight is skipped", 1, {0.0f, 0.5f}, 1.0f, 0.0f, 0.5f},
        {"a tiny weight is still added", 1, {0.0f, 1e-7f}, 1.0f, 0.0f, 1e-7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        builder.image().Controllers.clear();
        boost::intrusive_ptr<CMorphingMesh> m = make(c.method, c.weights);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getName(), "morph");
        // The base counts as target 0, so two targets make three.
        EXPECT_EQ(m->getTargetCount(), 3u);
        m->init(&driver, false);
        // Initialized with false, the mesh holds an output buffer from the start, so the prepare
        // call for registering is enough to morph.
        ASSERT_TRUE(m->isHeld(0));
        EXPECT_EQ(m->onPrepareBufferForRendering(EPBS_REGISTER, &driver, 0), 16u) << "the base's answer";
        for (u32 v = 0; v < 2; ++v) {
            // For the normalized case, vertex 0 is (1, 2, 3) * 0.25 + (10, 0, 0) * 0.25 + (0, 0,
            // 100) * 0.5 = (2.75, 0.5, 50.75).
            const V want = meshes["base"][v] * c.base + meshes["t1"][v] * c.t1 + meshes["t2"][v] * c.t2;
            ExpectNear(Out(*m, v), want);
            // Index 1 - v follows the swap made when the meshes were built.
            const V wantNormal =
                meshes["base"][1 - v] * c.base + meshes["t1"][1 - v] * c.t1 + meshes["t2"][1 - v] * c.t2;
            ExpectNear(Out(*m, v, video::EVA_NORMAL), wantNormal);
        }
    }
}

TEST_F(MorphingMeshTest, HeldBufferFollowsWeightsWrittenInPlace)
{
    boost::intrusive_ptr<CMorphingMesh> m = make(1, {0.0f, 0.0f});
    ASSERT_TRUE(m);
    m->init(&driver, false);
    m->onPrepareBufferForRendering(EPBS_REGISTER, &driver, 0);
    // With both weights at 0 in relative mode, the output is the base itself.
    ExpectNear(Out(*m, 0), V(1, 2, 3));

    // An unchanged weight set is not morphed again: a scribbled output stays.
    const video::SVertexStream* s = m->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_POSITION);
    f32* first = reinterpret_cast<f32*>(static_cast<u8*>(s->Buffer->getData()) + s->Offset);
    // A value no blend here can produce, so finding it again proves the output was not rewritten.
    first[0] = -99;
    m->onPrepareBufferForRendering(EPBS_REGISTER, &driver, 0);
    EXPECT_EQ(Out(*m, 0).X, -99.0f);

    *m->getTargetWeight(1) = 1.0f; // as an animator does
    // Nobody tells the mesh that the weight changed; preparing it has to notice by itself. Weight
    // 1 belongs to the first target, as 0 is the base, so vertex 0 becomes (1, 2, 3) + (10, 0, 0).
    m->onPrepareBufferForRendering(EPBS_REGISTER, &driver, 0);
    ExpectNear(Out(*m, 0), V(11, 2, 3));
}

TEST_F(MorphingMeshTest, OwnBuffersShareTheBaseButPositionsAndNormals)
{
    boost::intrusive_ptr<CMorphingMesh> m = make(1, {0.5f, 0.5f});
    ASSERT_TRUE(m);
    m->init(&driver, true);
    // Initialized with true, the mesh has buffers with vertex counts but no output memory yet.
    EXPECT_FALSE(m->isHeld(0));
    boost::intrusive_ptr<scene::CMeshBuffer> own = m->getMeshBuffer(0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->VertexStreams->getVertexCount(), 2u);
    EXPECT_EQ(own->PrimitiveStream.VertexEnd, 2u);
    // There is one buffer and there are three weights, so buffer 1 and weight 3 are just past the
    // end and give null.
    EXPECT_EQ(m->getMeshBuffer(1), nullptr);
    EXPECT_EQ(m->getTargetWeight(3), nullptr);

    // Drawn without a held buffer: the frame's temporary buffer is morphed and then given back.
    m->onPrepareBufferForRendering(EPBS_RENDER, &driver, 0);
    EXPECT_TRUE(m->isHeld(0));
    // (4, 5, 6) + (0, 5, 0) + (50, 0, 0) gives (54, 10, 6).
    ExpectNear(Out(*m, 1), V(4, 5, 6) + V(0, 10, 0) * 0.5f + V(100, 0, 0) * 0.5f);
    // Must follow the check above, since the morphed vertices belong to the temporary buffer that
    // goes back here.
    m->releaseProcessBuffer(&driver, 0);
    EXPECT_FALSE(m->isHeld(0));
}

// A weight track's sub-index counts the record's targets; the base before them is not one.
TEST_F(MorphingMeshTest, WeightTracksDriveTheirMorphTargetInABuiltScene)
{
    SController& c = builder.image().Controllers.emplace_back();
    c.Id = "morph";
    c.Kind = 1;
    // Both weights start at 0, so whatever the targets contribute at the end came from the
    // animation.
    c.Morph = std::make_shared<SMorph>(SMorph{"#base", 1, {"#t1", "#t2"}, {0.0f, 0.0f}});
    SNode& holder = builder.addNode("holder");
    builder.addInstance(holder, EIK_CONTROLLER, "#morph");
    // The tracks are added out of order on purpose: the animator's target 0 drives component 1 and
    // its target 1 drives component 0.
    builder.addAnimation<float>("second", 14, {0}, {0.5f}, "morph").Channel.Component = 1;
    builder.addAnimation<float>("first", 14, {0}, {0.25f}, "morph").Channel.Component = 0;
    // Component 2 would be a third target, which the record lacks.
    builder.addAnimation<float>("beyond", 14, {0}, {1.0f}, "morph").Channel.Component = 2;
    path = testkit::registerAs(builder, "bound-morph.bdae");
    db = std::make_unique<CColladaDatabase>(path.c_str(), &factory);
    CRootSceneNode* root = db->constructScene(&driver, true);
    ASSERT_NE(root, nullptr);
    auto* m = dynamic_cast<CMorphingMesh*>(root->getMorphingMesh("morph"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<CSceneNodeAnimator*>(root->getAnimators()[0]);
    ASSERT_NE(animator, nullptr);
    // The track without a target still takes its place, so the numbering of the others does not
    // shift.
    ASSERT_EQ(animator->getTargetCount(), 3);
    // Component 1 lands on weight 2 and component 0 on weight 1, one higher each because the base
    // holds weight 0.
    EXPECT_EQ(animator->getTarget(0), m->getTargetWeight(2));
    EXPECT_EQ(animator->getTarget(1), m->getTargetWeight(1));
    EXPECT_EQ(animator->getTarget(2), nullptr) << "the record has two targets";

    // Writes 0.5 and 0.25 straight into the mesh's weights; the track with a null target must be
    // passed over.
    animator->computeAnimationValues(0);
    m->onPrepareBufferForRendering(EPBS_RENDER, &driver, 0);
    // (1, 2, 3) + (2.5, 0, 0) + (0, 0, 50) gives (3.5, 2, 53).
    ExpectNear(Out(*m, 0), meshes["base"][0] + meshes["t1"][0] * 0.25f + meshes["t2"][0] * 0.5f);
    m->releaseProcessBuffer(&driver, 0);
    // The test owns this reference and gives it up while the database still exists.
    root->drop();
}

TEST_F(MorphingMeshTest, MissingBaseGivesAnEmptyMesh)
{
    SController c;
    c.Id = "lost";
    c.Kind = 1;
    // With a record whose base is missing, and with no record at all.
    for (auto morph : {std::make_shared<SMorph>(SMorph{"#nothing", 0, {"#t1"}, {0.5f}}), std::shared_ptr<SMorph>()}) {
        c.Morph = morph;
        CMorphingMesh m(nullptr, &driver, c, nullptr);
        // Initializing, preparing and morphing must all cope with having no buffers, even though
        // the callers pass index 0.
        m.init(&driver, false);
        EXPECT_EQ(m.getMeshBufferCount(), 0u);
        EXPECT_EQ(m.onPrepareBufferForRendering(EPBS_REGISTER, &driver, 0), 0u);
        m.morph(0);
    }
}

// A controller's source leads back to the controller: a refused base, not endless construction.
TEST_F(MorphingMeshTest, ControllerWhoseSourceLeadsBackToItselfHasNoBase)
{
    // The two sources are written into the controllers "loop" and "skin", and the last field names
    // the one to construct.
    struct Case {
        const char* what;
        const char* morphSource;
        const char* skinSource;
        const char* built;
    } cases[] = {
        {"a morph of itself", "#loop", "#base", "loop"},
        {"a skin of itself", "#base", "#skin", "skin"},
        {"a morph of a skin of the morph", "#skin", "#loop", "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.reset();
        if (!path.empty())
            CResFileManager::Inst->unload(path.c_str());
        // The controllers of the previous case would otherwise stay in the file under the same
        // ids.
        builder.image().Controllers.clear();
        SController& morph = builder.image().Controllers.emplace_back();
        morph.Id = "loop";
        morph.Kind = 1;
        morph.Morph = std::make_shared<SMorph>(SMorph{c.morphSource, 1, {"#t1"}, {0.5f}});
        SController& skin = builder.image().Controllers.emplace_back();
        skin.Id = "skin";
        skin.Kind = 0;
        skin.Skin = std::make_shared<SSkin>();
        // In the third case the circle has two steps: the morph asks for the skin, and the skin
        // asks for the morph still under construction. The skin is refused, which leaves the morph
        // without a base.
        skin.Skin->Source = c.skinSource;
        path = testkit::registerAs(builder, "loop.bdae");
        db = std::make_unique<CColladaDatabase>(path.c_str(), &factory);
        // A skin without its source is refused; a morph without its base is empty.
        boost::intrusive_ptr<IMesh> mesh = db->constructController(&driver, c.built, nullptr);
        // Compares against a std::string so that the text is compared and not the two pointers.
        EXPECT_EQ(bool(mesh), c.built == std::string("loop"));
        if (mesh) {
            EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
            // The empty morph must also get through initialization.
            mesh->init(&driver, false);
        }
        // Once the first construction is over, the controller is not taken for its own source.
        EXPECT_EQ(bool(db->constructController(&driver, c.built, nullptr)), bool(mesh));
    }
}

} // namespace

}  // namespace test_MorphingMeshTest
}  // namespace
