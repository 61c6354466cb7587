/*
 * Checks how a modular skinned mesh picks one module per slot and turns the chosen modules into
 * mesh buffers. A test describes parts, categories and modules in a scene builder, and build()
 * registers the result as a file, loads it and constructs the scene. The modules' geometry and
 * materials come from callbacks in the factory, which look them up by id in the fixture's maps.
 * Modules skinned on the CPU with equal materials are merged into one buffer, whereas modules
 * skinned through a matrix palette stay apart. The modular skin must exist before modules are
 * added to it.
 */
#include "support/ResFileManagerListener.h"
#include "SkinTestScene.h"

#include "eng/collada/CModularSkinnedMesh.h"
#include "eng/collada/CModularSkinnedMeshSceneNode.h"
#include "eng/io/CAttributes.h"

#include <map>

namespace {
namespace test_ModularSkinnedMeshTest {

using namespace eng;
using namespace eng::collada;
using namespace skintest;
using testkit::ParamSpec;

namespace {

typedef authoring::SceneDatabaseBuilder::SkinVertex SV;

// Given only to the "hard" material, which with its skin streams is what sets it apart from the
// two CPU-skinned ones.
const ParamSpec kMatrices{"bone_matrices", video::ESPT_BONE_MATRICES, video::ESPVT_FLOAT4X4, 255, 8};

// The engine's factory takes the driver from the device; there is none here.
struct ModularFactory : testkit::RecordingColladaFactory {
    // Builds a real modular mesh on the factory's own driver, so Driver has to be set before a
    // scene is constructed.
    boost::intrusive_ptr<IMesh> createModularSkin(CColladaDatabase* db, SInstanceModularSkin* instance,
                                                  CRootSceneNode* root) override
    {
        return boost::intrusive_ptr<IMesh>(new CModularSkinnedMesh(*db, instance, root, -1, true, Driver), false);
    }
    // Borrowed from the fixture, whose constructor sets it; null until then.
    video::IVideoDriver* Driver = nullptr;
};

// Modules are skins over geometries of their own size, all on one bone at (1, 0, 0);
// materials "soft" and "soft2" skin on the CPU, "hard" through a matrix palette.
struct ModularSkinnedMeshTest : ::testing::Test {
    ModularSkinnedMeshTest()
    {
        driver.getTextureManager()->setTextureCreator(&makeTexture);
        factory.Driver = &driver;
        // Called later, while the scene is constructed, so parts may still be added to sizes after
        // this point. A geometry id without an entry makes at() throw.
        factory.MakeMesh = [this](SGeometry* g) {
            std::vector<V> p, n;
            for (u32 v = 0; v < sizes.at(g->Id); ++v) {
                // Vertex v lies at x = v, so a skinned position shows which vertex it came from.
                p.push_back(V(f32(v), 0, 0));
                n.push_back(V(0, 1, 0));
            }
            return vectorMesh(&driver, p, n, true);
        };
        factory.MakeMaterial = [this](SMaterial* m) { return materials.at(m->Id); };
        materials["soft"] = shaderMaterial(&driver, {}, kPositionNormal, 1);
        materials["soft2"] = shaderMaterial(&driver, {}, kPositionNormal | (1u << video::EVA_TEXCOORD0), 2);
        materials["hard"] = shaderMaterial(&driver, {kMatrices}, kPositionNormal | kSkinStreams, 3);
        // The order fixes the material indices 0, 1 and 2 that addModule relies on.
        for (const char* m : {"soft", "soft2", "hard"})
            builder.addMaterial(m);
        SNode& bone = builder.addNode("bone");
        // The joint name that addPart gives to its skins; the two must match for the skins to find
        // their bone.
        bone.ScopeId = "b0";
        bone.Position[0] = 1;
    }
    // Takes things down from the outside in: first the scene, whose reference the fixture owns,
    // then the database, and last the file's entry in the manager. The next test can then register
    // the same file name with other contents. A test that never built anything has no root and an
    // empty path.
    ~ModularSkinnedMeshTest() override
    {
        if (root)
            root->drop();
        db.reset();
        if (!path.empty())
            CResFileManager::Inst->unload(path.c_str());
    }

    // Skin controller "s" + name over geometry name.
    void addPart(const std::string& name, u32 vertices)
    {
        // Keyed by the geometry's id, which is what the mesh callback looks up.
        sizes[name] = vertices;
        builder.image().Geometries.emplace_back().Id = name;
        // Each vertex hangs on joint 0 with full weight, so skinning is just the bone's shift.
        builder.addSkin("s" + name, "#" + name, {"b0"}, 1, std::vector<SV>(vertices, SV{{0}, {1}}));
    }
    // Appends a module to a category, where its id is its position: the first module added to a
    // category is 0, the next 1. It writes through modular, which the test must have set. A
    // material name other than "soft" and "soft2" counts as "hard".
    void addModule(size_t category, const std::string& name, const char* material)
    {
        const int index = std::string(material) == "soft" ? 0 : std::string(material) == "soft2" ? 1 : 2;
        builder.addModule(*modular, category, name, "#s" + name).Materials.emplace_back().MaterialIndex = index;
    }
    // Returns null when the scene cannot be constructed, holds no modular node or has a mesh of
    // another class, so tests assert on the result before using it. The fixture keeps the root,
    // which it must drop, and the node, which belongs to the scene.
    CModularSkinnedMesh* build()
    {
        path = testkit::registerAs(builder, "modular.bdae");
        db = std::make_unique<CColladaDatabase>(path.c_str(), &factory);
        root = db->constructScene(&driver);
        node = root ? dynamic_cast<CModularSkinnedMeshSceneNode*>(
                          root->getSceneNodeFromType(CModularSkinnedMeshSceneNode::Type))
                    : nullptr;
        return node ? dynamic_cast<CModularSkinnedMesh*>(node->getMesh().get()) : nullptr;
    }
    // Copies the indices out as 16-bit values; the buffer must have an index buffer with readable
    // data.
    std::vector<u16> indices(const scene::CMeshBuffer& b)
    {
        const u16* data = static_cast<const u16*>(b.PrimitiveStream.IndexBuffer->getData());
        return std::vector<u16>(data, data + b.PrimitiveStream.ElementCount);
    }

    // First among the members so that it outlives the meshes and materials made with it.
    testkit::MaterialTestDriver driver;
    authoring::SceneDatabaseBuilder builder;
    ModularFactory factory;
    std::map<std::string, u32> sizes;
    std::map<std::string, boost::intrusive_ptr<video::CMaterial>> materials;
    // Points at a record held by the builder; the test sets it before calling addModule.
    SInstance* modular = nullptr;
    std::string path;
    std::unique_ptr<CColladaDatabase> db;
    CRootSceneNode* root = nullptr;
    CModularSkinnedMeshSceneNode* node = nullptr;
};

TEST_F(ModularSkinnedMeshTest, SoftwareModulesWithEqualMaterialsShareOneBuffer)
{
    addPart("head", 30);
    addPart("body", 24);
    addPart("tail", 10);
    // The first list names the categories, one slot each, and the second the module each slot
    // starts with.
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h", "b", "t"}, {"head", "body", "tail"});
    addModule(0, "head", "soft");
    addModule(1, "body", "soft");
    addModule(2, "tail", "soft2");
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    // Head and body have the same material and share buffer 0; tail's material differs, so it gets
    // buffer 1.
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_TRUE(mesh->needOutputBuffer());
    const CModularSkinnedMesh::SModularBuffer& first = mesh->getModularBuffer(0);
    EXPECT_TRUE(first.Merged);
    EXPECT_EQ(first.Slots, (std::vector<u32>{0, 1}));
    EXPECT_EQ(mesh->getModularBuffer(1).Slots, (std::vector<u32>{2}));
    // A buffer with a single CPU-skinned module still counts as merged, since it too needs an
    // output to skin into.
    EXPECT_TRUE(mesh->getModularBuffer(1).Merged);
    EXPECT_EQ(mesh->getMaterial(1), materials["soft2"]);
    // The second module's indices come after the first's 30 vertices.
    const std::vector<u16> merged = indices(*mesh->getMeshBuffer(0));
    ASSERT_EQ(merged.size(), 54u);
    // Each part's own indices run from its last vertex down to 0. Head therefore gives 29 to 0,
    // and body's 23 to 0 become 53 to 30 once shifted by head's 30 vertices. Without the shift,
    // body's triangles would pick up head's vertices.
    EXPECT_EQ(merged[0], 29u);
    EXPECT_EQ(merged[29], 0u);
    EXPECT_EQ(merged[30], 30u + 23u);
    EXPECT_EQ(merged[53], 30u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->VertexStreams->getVertexCount(), 54u);
}

TEST_F(ModularSkinnedMeshTest, MergedSkinningWritesEachModuleIntoItsRegion)
{
    addPart("head", 3);
    addPart("body", 2);
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h", "b"}, {"head", "body"});
    addModule(0, "head", "soft");
    addModule(1, "body", "soft");
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    // Preparing for rendering is what does the skinning, so the stream is looked up only
    // afterwards.
    ASSERT_TRUE(mesh->onPrepareBufferForRendering(EPBS_RENDER, &driver, 0) & 4);
    const video::SVertexStream* s = mesh->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_POSITION);
    ASSERT_NE(s->Buffer, nullptr);
    // A stride of 0 means tightly packed, which for a position of three floats is 12 bytes.
    const u32 stride = s->Stride ? s->Stride : 12;
    std::vector<f32> xs;
    for (u32 v = 0; v < 5; ++v) {
        V p;
        std::memcpy(&p.X, static_cast<const u8*>(s->Buffer->getData()) + s->Offset + v * stride, 12);
        xs.push_back(p.X);
    }
    // The bone moves every vertex by 1 in x.
    EXPECT_EQ(xs, (std::vector<f32>{1, 2, 3, 1, 2}));
    // Pairs with the prepare call above and gives the output buffer back.
    mesh->releaseProcessBuffer(&driver, 0);
}

TEST_F(ModularSkinnedMeshTest, HardwareModulesKeepTheirOwnBuffers)
{
    addPart("head", 4);
    addPart("body", 4);
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h", "b"}, {"head", "body"});
    addModule(0, "head", "hard");
    addModule(1, "body", "hard");
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    // Equal materials are not enough to merge: each module needs its own matrix palette at draw
    // time, so each keeps its own buffer.
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_FALSE(mesh->needOutputBuffer());
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_FALSE(mesh->getModularBuffer(i).Merged);
        EXPECT_NE(mesh->getMeshBuffer(i), nullptr);
        EXPECT_EQ(mesh->onPrepareBufferForRendering(EPBS_RENDER, &driver, i), 16u);
    }
    EXPECT_NE(mesh->getMeshBuffer(0), mesh->getMeshBuffer(1));
}

TEST_F(ModularSkinnedMeshTest, MergedBufferClosesBeforeSixteenBitIndicesRunOut)
{
    // Either part fits 16-bit indices alone, but the 80000 vertices of both exceed the 65536 such
    // an index can tell apart.
    addPart("head", 40000);
    addPart("body", 40000);
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h", "b"}, {"head", "body"});
    addModule(0, "head", "soft");
    addModule(1, "body", "soft");
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    // The second buffer counts from 0 again. Had body been appended behind head, its first index
    // would be 79999, which wraps to 14463 in 16 bits.
    EXPECT_EQ(indices(*mesh->getMeshBuffer(1))[0], 39999u);
}

TEST_F(ModularSkinnedMeshTest, NodeAttributesChooseModules)
{
    addPart("head", 3);
    addPart("fin", 3);
    addPart("body", 3);
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h", "b"}, {"head", "body"});
    // In category "h" head is 0 and fin is 1; in category "b" fin is 0 and body is 1. The same
    // name thus has a different id in each category.
    addModule(0, "head", "soft");
    addModule(0, "fin", "soft");
    addModule(1, "fin", "soft");
    addModule(1, "body", "soft2");
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getCurrentModuleId(0), 0);
    EXPECT_EQ(mesh->getCurrentModuleId(1), 1);
    // A name in two categories resolves to its index in the first.
    EXPECT_EQ(mesh->getModuleId("fin"), 1);
    EXPECT_EQ(mesh->getModuleId("nothing"), -1);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);

    io::CAttributes out;
    node->serializeAttributes(&out);
    std::vector<core::stringc> literals;
    out.getAttributeEnumerationLiteralsOfEnumeration("b", literals);
    // Two modules in the category plus the closing entry for an empty slot.
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_STREQ(literals[0].c_str(), "fin");
    EXPECT_STREQ(literals[2].c_str(), "not used (-1)");

    // Choosing what a slot holds rebuilds nothing.
    const boost::intrusive_ptr<scene::CMeshBuffer> before = mesh->getMeshBuffer(0);
    mesh->setCategoryModule(0, 0, true);
    EXPECT_EQ(mesh->getMeshBuffer(0), before);
    // Growing the slots rebuilds nothing either.
    mesh->setModuleCount(4, true);
    EXPECT_EQ(mesh->getMeshBuffer(0), before);
    EXPECT_EQ(mesh->getModuleSlotCount(), 4u);

    io::CAttributes in;
    // A null pointer ends each list of literals.
    const char* const headLiterals[] = {"head", "fin", "not used (-1)", nullptr};
    const char* const bodyLiterals[] = {"fin", "body", "not used (-1)", nullptr};
    in.addEnum("h", "fin", headLiterals, false);
    in.addEnum("b", "not used (-1)", bodyLiterals, false);
    // The choice is read by name: "fin" becomes id 1 in the first slot, and "not used (-1)"
    // empties the second.
    node->deserializeAttributes(&in);
    EXPECT_EQ(mesh->getCurrentModuleId(0), 1);
    EXPECT_EQ(mesh->getCurrentModuleId(1), -1);
    // Only slot 0 still holds a module; slot 1 was just emptied, and the two slots added by
    // setModuleCount never had one.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getModularBuffer(0).Slots, (std::vector<u32>{0}));
}

TEST_F(ModularSkinnedMeshTest, ExtraSlotsAndUnknownModulesStayEmpty)
{
    addPart("head", 3);
    // No module is called "missing", so the slot starts out empty instead of failing the load.
    modular = &builder.addModularSkin(builder.addNode("fish"), {"h"}, {"missing"});
    addModule(0, "head", "soft");
    // Adds to the one slot of category "h", giving three; it has to be set before build() writes
    // the file.
    modular->ExtraSlots = 2;
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getModuleSlotCount(), 3u);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh->getCurrentModuleId(2), -1);
    // Slots beyond the categories have no name, and neither does a module id past the end of its
    // category.
    EXPECT_EQ(mesh->getCategoryName(1), nullptr);
    EXPECT_EQ(mesh->getModuleName(0, 1), nullptr);
    // The category has one module, so id 5 is refused and the slot keeps its -1; id 0 below is
    // accepted and builds the buffer.
    mesh->setCategoryModule(0, 5, true);
    EXPECT_EQ(mesh->getCurrentModuleId(0), -1);
    mesh->setCategoryModule(0, 0, true);
    EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
}

} // namespace

}  // namespace test_ModularSkinnedMeshTest
}  // namespace
