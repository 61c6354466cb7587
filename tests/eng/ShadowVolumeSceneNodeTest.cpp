/*
 * Builds shadow volumes from small meshes and lights and checks which volumes arise, their
 * geometry, the techniques they draw with and the file they are saved to. A test adds lights to
 * the driver, hangs a shadow node under the caster, calls updateShadowVolumes() and then reads,
 * renders or saves the result. The shadow material and the count of its users are static and
 * shared by all shadow nodes. The fixture therefore sets the material before each test and removes
 * the nodes before letting it go.
 */
#include "eng/io/CMemoryWriteFile.h"
#include "eng/scene/CAnimatedMeshSceneNode.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CShadowVolumeSceneNode.h"
#include "support/ImageLogRecorder.h"
#include "support/IndexedMeshBuffer.h"
#include "support/SceneTestSupport.h"
#include "support/ShadowVolumeFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace test_ShadowVolumeSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3df V;

// A driver that can draw stencil shadows, with the given stencil bits.
class StencilDriver : public testkit::SceneTestDriver {
public:
    explicit StencilDriver(u8 stencilBits = 8)
    {
        // Added to the base driver's flags, leaving its other capabilities in place.
        CapabilityFlags |= EC_STENCIL_SHADOWS;
        StencilBits = stencilBits;
    }
};

// The shadow effect's five techniques, in an order that gives each its own id.
const char* const ShadowTechniques[] = {"DrawShadowZone", "DepthFailSecondPass", "DepthFailFirstPass",
                                        "DepthPassSecondPass", "DepthPassFirstPass"};

// The position in the list becomes the technique's id, so a test can turn the id of a recorded
// draw back into a name through ShadowTechniques.
boost::intrusive_ptr<video::CMaterial> makeShadowMaterial(video::IVideoDriver* driver)
{
    using namespace video::detail::material_renderer_manager;
    STechniqueList list(5);
    for (u32 t = 0; t < 5; ++t) {
        list[t].Name = ShadowTechniques[t];
        // Each technique gets one default pass without a shader, as the tests look only at which
        // technique is drawn.
        list[t].Passes.emplace_back();
    }
    return video::CMaterial::allocate(
        video::CMaterialRenderer::allocate(driver, 0, "ShadowVolume", list, 0, nullptr, 0, 0, nullptr), "shadow");
}

// Each face has its own four corners, giving 24 vertices and 12 triangles, so neighbouring faces
// share no vertex.
boost::intrusive_ptr<CMeshBuffer> makeCube(video::IVideoDriver* driver)
{
    std::vector<V> positions;
    std::vector<u16> indices;
    testkit::makeSeparateFaceCube(positions, indices);
    return testkit::makeIndexedMeshBuffer(driver, positions, indices);
}

// The triangle lies in the plane z = 0 and winds counter-clockwise seen from +z, so a light at
// positive z is on its front side.
boost::intrusive_ptr<CMeshBuffer> makeTriangle(video::IVideoDriver* driver)
{
    return testkit::makeIndexedMeshBuffer(driver, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {0, 1, 2});
}

struct ShadowVolumeSceneNodeTest : ::testing::Test {
    // The driver is a member and thus already built when this body runs. The material has to be in
    // place before a shadow node is made.
    ShadowVolumeSceneNodeTest() { IShadowVolumeSceneNode::Material = makeShadowMaterial(&driver); }
    ~ShadowVolumeSceneNodeTest() override
    {
        // The nodes go first, as they use the material. Both steps run before the members are
        // destroyed, so the driver still exists when its material is released.
        caster->removeAll();
        IShadowVolumeSceneNode::Material = nullptr;
    }

    boost::intrusive_ptr<CMesh> mesh(std::initializer_list<boost::intrusive_ptr<CMeshBuffer>> buffers)
    {
        boost::intrusive_ptr<CMesh> m(new CMesh(), false);
        for (const auto& b : buffers)
            m->addMeshBuffer(b, nullptr, nullptr);
        return m;
    }
    // Takes the type as a plain number so that tests can loop over the bits. After drop() the
    // caster holds the only reference, so the returned pointer is valid until the caster removes
    // its children.
    CShadowVolumeSceneNode* addShadow(const boost::intrusive_ptr<const IMesh>& m, u8 type, f32 infinity = 100)
    {
        CShadowVolumeSceneNode* node =
            new CShadowVolumeSceneNode(&driver, m, -1, (E_SHADOW_VOLUME_TYPE)type, infinity);
        caster->addChild(node);
        node->drop();
        return node;
    }
    // The default radius of 100 keeps lights near the origin well in reach, since a light casts up
    // to twice its radius.
    boost::intrusive_ptr<video::CLight> addLight(video::E_LIGHT_TYPE type, const V& at, f32 radius = 100,
                                                 bool casts = true)
    {
        boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
        light->Type = (u16)type;
        light->Radius = radius;
        light->CastShadows = casts;
        light->getOwnTransformation()->setTranslation(at);
        driver.addDynamicLight(light);
        return light;
    }

    // Declared first so that it is destroyed last, after the caster and its children.
    StencilDriver driver;
    testkit::ImageLogRecorder log;
    boost::intrusive_ptr<CEmptySceneNode> caster{new CEmptySceneNode(), false};
};

} // namespace

TEST_F(ShadowVolumeSceneNodeTest, TheTypeBitsChooseGeometryMethodAndCounting)
{
    // The upper four bits repeat the meanings of the lower four for geometry that is not static: 2
    // and 32 are both depth-fail without silhouette, and 8 and 128 are both depth-fail with
    // silhouette.
    struct Case {
        u8 type;
        bool staticGeometry, depthFail, silhouette;
    } cases[] = {{1, true, false, false},  {2, true, true, false},   {4, true, false, true},
                 {8, true, true, true},    {16, false, false, false}, {32, false, true, false},
                 {64, false, false, true}, {128, false, true, true}};
    for (const Case& c : cases) {
        // No mesh is needed, because only the decoding of the type is looked at.
        CShadowVolumeSceneNode* node = addShadow(nullptr, c.type);
        EXPECT_EQ(node->isStaticGeometry(), c.staticGeometry) << int(c.type);
        EXPECT_EQ(node->isDepthFail(), c.depthFail) << int(c.type);
        EXPECT_EQ(node->isSilhouette(), c.silhouette) << int(c.type);
        EXPECT_EQ(node->getType(), ESNT_SHADOW_VOLUME);
    }
    // The caster keeps all eight nodes alive, and each counts as one user of the shared material.
    EXPECT_EQ(IShadowVolumeSceneNode::MaterialCount, 8);
    caster->removeAll();
    EXPECT_EQ(IShadowVolumeSceneNode::MaterialCount, 0);
    EXPECT_FALSE(IShadowVolumeSceneNode::Material); // released with the last node
}

TEST_F(ShadowVolumeSceneNodeTest, EveryLitTriangleGivesEighteenIndicesOrTwentyFourWithCaps)
{
    // This point lies beyond the +x, +y and +z faces and behind the other three.
    addLight(video::ELT_POINT, V(3, 5, 7));
    for (u8 type : {16, 32}) {
        CShadowVolumeSceneNode* node = addShadow(mesh({makeCube(&driver)}), type);
        node->updateShadowVolumes();
        ASSERT_EQ(node->getShadowVolumesUsed(), 1u);
        const CShadowVolumeSceneNode::SShadowVolume& volume = node->getShadowVolume(0);
        // The +x, +y and +z faces are lit: six triangles.
        EXPECT_EQ(volume.IndexCount, 6u * (type == 32 ? 24 : 18));
        // Room for each of the 24 cube vertices twice, once in place and once projected.
        EXPECT_EQ(volume.VertexCapacity, 48u);
        EXPECT_EQ(volume.Primitives.ElementCount, volume.IndexCount);
        EXPECT_EQ(volume.Primitives.IndexType, video::EIT_16BIT);
        // MinIndex is inclusive and IndexEnd exclusive, and no index may leave that range.
        for (u32 i = 0; i < volume.IndexCount; ++i) {
            EXPECT_GE(volume.Indices[i], volume.MinIndex);
            EXPECT_LT(volume.Indices[i], volume.IndexEnd);
        }
    }
}

TEST_F(ShadowVolumeSceneNodeTest, ProjectionsReachInfinityUnnormalisedForDepthPassAndNormalisedForDepthFail)
{
    const V light(0, 0, 2);
    addLight(video::ELT_POINT, light);
    for (u8 type : {16, 32}) {
        CShadowVolumeSceneNode* node = addShadow(mesh({makeTriangle(&driver)}), type, 10);
        node->updateShadowVolumes();
        const CShadowVolumeSceneNode::SShadowVolume& volume = node->getShadowVolume(0);
        // Vertex 1 at (1, 0, 0); with depth-fail its cap first moved it half a unit away from the light.
        const V v(1, 0, 0);
        // Points from the vertex to the light, here (-1, 0, 2), so subtracting it moves the vertex
        // away from the light.
        V d = light - v;
        if (type == 32)
            d.normalize();
        // Depth-pass scales the raw vector: (1, 0, 0) - 10 * (-1, 0, 2) = (11, 0, -20). Depth-fail
        // divides by the length, about 2.236, and goes 10 + 0.5 units, to about (5.696, 0,
        // -9.391).
        const V expected = v - d * (type == 32 ? 10.5f : 10.0f);
        // Vertices are stored in pairs, the original at 2 * i and its projection at 2 * i + 1, so
        // vertex 1 is projected to entry 3.
        EXPECT_NEAR(volume.Vertices[3].X, expected.X, 1e-4f) << int(type);
        EXPECT_NEAR(volume.Vertices[3].Z, expected.Z, 1e-4f) << int(type);
    }
}

TEST_F(ShadowVolumeSceneNodeTest, LightsCastWithinTwiceTheirRadiusAndDirectionalOnesAlways)
{
    // A radius of 10 reaches 20 units: 19.9 casts and 20.1 does not. The directional light casts
    // from 500 units with a radius of 1, since distance does not count for it. An ambient light
    // casts nothing even close by, and neither does a light with casting switched off.
    struct Case {
        video::E_LIGHT_TYPE type;
        V at;
        f32 radius;
        bool casts;
        u32 volumes;
    } cases[] = {
        {video::ELT_POINT, V(0, 0, 19.9f), 10, true, 1},
        {video::ELT_SPOT, V(0, 0, 20.1f), 10, true, 0},
        {video::ELT_POINT, V(0, 0, 5), 10, false, 0},
        {video::ELT_DIRECTIONAL, V(0, 0, 500), 1, false, 1},
        {video::ELT_AMBIENT, V(0, 0, 1), 10, true, 0},
    };
    for (const Case& c : cases) {
        // Lights stay in the driver between cases, so without this an earlier one would add its
        // own volumes.
        driver.deleteAllDynamicLights();
        addLight(c.type, c.at, c.radius, c.casts);
        CShadowVolumeSceneNode* node = addShadow(mesh({makeTriangle(&driver)}), 16);
        node->updateShadowVolumes();
        EXPECT_EQ(node->getShadowVolumesUsed(), c.volumes) << int(c.type) << " " << c.at.Z;
    }
}

TEST_F(ShadowVolumeSceneNodeTest, EntriesFollowLightsThenBuffersAndStayForReuse)
{
    boost::intrusive_ptr<CMeshBuffer> small = makeTriangle(&driver), big = makeCube(&driver);
    CShadowVolumeSceneNode* node = addShadow(mesh({small, big}), 16);
    addLight(video::ELT_POINT, V(3, 5, 7));
    addLight(video::ELT_POINT, V(-3, 5, 7));
    node->updateShadowVolumes();
    ASSERT_EQ(node->getShadowVolumesUsed(), 4u);
    // The buffers run inside the lights: triangle and cube for the first light, then both again
    // for the second. Capacities are twice the vertex counts, 2 * 3 = 6 and 2 * 24 = 48.
    const u32 capacities[] = {6, 48, 6, 48};
    // The addresses are kept to show later that the same entries are used again and not rebuilt
    // elsewhere.
    const CShadowVolumeSceneNode::SShadowVolume* entries[4];
    for (u32 i = 0; i < 4; ++i) {
        entries[i] = &node->getShadowVolume(i);
        EXPECT_EQ(entries[i]->VertexCapacity, capacities[i]);
    }
    // Different lights light different cube faces.
    EXPECT_NE(std::vector<u16>(entries[1]->Indices.get(), entries[1]->Indices.get() + entries[1]->IndexCount),
              std::vector<u16>(entries[3]->Indices.get(), entries[3]->Indices.get() + entries[3]->IndexCount));

    driver.deleteAllDynamicLights();
    addLight(video::ELT_POINT, V(3, 5, 7));
    node->updateShadowVolumes();
    // One light and two buffers need two entries. The other two remain allocated, so entry 3 can
    // still be read below although it is past the used count.
    EXPECT_EQ(node->getShadowVolumesUsed(), 2u);
    EXPECT_EQ(&node->getShadowVolume(0), entries[0]);
    EXPECT_EQ(&node->getShadowVolume(3), entries[3]);

    driver.clearCalls();
    // The pass number travels as a pointer value. Only the two used entries may be drawn; the
    // leftover ones still hold volumes of a light that is gone.
    node->render((void*)1);
    EXPECT_EQ(driver.Draws.size(), 2u);
}

TEST_F(ShadowVolumeSceneNodeTest, PassesDrawTheTechniquesOfTheirMethod)
{
    addLight(video::ELT_POINT, V(3, 5, 7));
    for (u8 type : {16, 32}) {
        CShadowVolumeSceneNode* node = addShadow(mesh({makeCube(&driver)}), type);
        node->updateShadowVolumes();
        // Index 0 is the technique for pass 1 and index 1 the one for pass 2.
        const char* names[2] = {type == 32 ? "DepthFailFirstPass" : "DepthPassFirstPass",
                                type == 32 ? "DepthFailSecondPass" : "DepthPassSecondPass"};
        for (int pass = 1; pass <= 2; ++pass) {
            driver.clearCalls();
            node->render((void*)(std::uintptr_t)pass);
            ASSERT_EQ(driver.Draws.size(), 1u);
            const u8 technique = driver.Draws[0].Technique;
            // Guards the lookup in the five names on the next line.
            ASSERT_LT(technique, 5);
            EXPECT_STREQ(ShadowTechniques[technique], names[pass - 1]);
        }
    }
    // In this material the shadow zone technique stands at index 0, and TechniqueDraw must have
    // found it there.
    EXPECT_STREQ(ShadowTechniques[IShadowVolumeSceneNode::TechniqueDraw], "DrawShadowZone");
}

TEST_F(ShadowVolumeSceneNodeTest, NothingIsBuiltWithoutACasterOrUnreadableBuffers)
{
    // A directional light reaches everything, so distance cannot be the reason for a missing
    // volume below.
    addLight(video::ELT_DIRECTIONAL, V(0, 0, 0));
    // Never added to a parent, and so without a caster whose shadow it could be.
    boost::intrusive_ptr<CShadowVolumeSceneNode> orphan(
        new CShadowVolumeSceneNode(&driver, mesh({makeTriangle(&driver)}), -1, ESVT_ZPASS, 10), false);
    orphan->updateShadowVolumes();
    EXPECT_EQ(orphan->getShadowVolumesUsed(), 0u);

    boost::intrusive_ptr<CMeshBuffer> bad = makeTriangle(&driver);
    // The index buffer holds three indices, so a reader trusting this count would run far past its
    // end. The buffer must be skipped with an error.
    bad->PrimitiveStream.ElementCount = 1000; // reaches past its index buffer
    CShadowVolumeSceneNode* node = addShadow(mesh({bad}), 16);
    node->updateShadowVolumes();
    EXPECT_EQ(node->getShadowVolumesUsed(), 0u);
    EXPECT_TRUE(log.contains("casts no shadow", ELL_ERROR));
}

TEST_F(ShadowVolumeSceneNodeTest, SavesTheVolumesAsSTSVInBothByteOrders)
{
    addLight(video::ELT_POINT, V(0, 0, 5));
    caster->setPosition(V(10, 0, 0));
    // The saved vertices are placed by the caster's absolute transformation, so it is brought up
    // to date first.
    caster->updateAbsolutePosition();
    CShadowVolumeSceneNode* node = addShadow(mesh({makeTriangle(&driver)}), 16, 10);

    io::CMemoryWriteFile nothing;
    // No update has run yet, so with false there is nothing to write and the file stays empty.
    // With true, below, save() yields the volumes without a separate update call.
    EXPECT_EQ(node->save(&nothing, false, core::CMatrix4<f32>(), os::EE_LITTLE), 0u);
    EXPECT_EQ(nothing.getBufferSize(), 0u);

    testkit::ShadowVolumeFile files[2];
    std::vector<u8> bytes[2];
    for (int e = 0; e < 2; ++e) {
        io::CMemoryWriteFile file;
        // The return value is the number of bytes written. Order 0 is little-endian and order 1
        // big-endian.
        const u32 written = node->save(&file, true, core::CMatrix4<f32>(), (os::E_ENDIAN)e);
        EXPECT_EQ(written, file.getBufferSize());
        bytes[e].assign(file.getBuffer(), file.getBuffer() + file.getBufferSize());
        ASSERT_TRUE(testkit::readShadowVolumeFile(bytes[e].data(), bytes[e].size(), files[e]));
        EXPECT_EQ(files[e].BigEndian, e == 1);
    }
    const testkit::ShadowVolumeFile& f = files[0];
    // The four letters are followed by the 16-bit value 0x1234, whose byte order tells a reader
    // how the rest is stored: 34 12 for little-endian, 12 34 for big-endian.
    EXPECT_EQ(std::string((const char*)bytes[0].data(), 6), std::string("STSV\x34\x12", 6));
    EXPECT_EQ(std::string((const char*)bytes[1].data(), 6), std::string("STSV\x12\x34", 6));
    EXPECT_FALSE(f.DepthFail);
    EXPECT_EQ(f.Box.MinEdge, V(-1, -1, -1));
    EXPECT_EQ(f.Box.MaxEdge, V(1, 1, 1));
    // Three side quads over the triangle's three corners and their projections.
    ASSERT_EQ(f.Indices.size(), 18u);
    ASSERT_EQ(f.Vertices.size(), 6u);
    EXPECT_EQ(f.RangeEnd, 6);
    // Numbered in order of first use, moved by the caster's transformation.
    EXPECT_EQ(std::vector<u16>(f.Indices.begin(), f.Indices.begin() + 3), (std::vector<u16>{0, 1, 2}));
    EXPECT_EQ(f.Vertices[0], V(10, 0, 0));
    // The corner (1, 0, 0) moved by the caster's 10 units along x.
    EXPECT_EQ(f.Vertices[2], V(11, 0, 0));
    // Once the byte order is undone, both files must hold the same geometry.
    EXPECT_EQ(files[1].Vertices, f.Vertices);
    EXPECT_EQ(files[1].Indices, f.Indices);
}

TEST_F(ShadowVolumeSceneNodeTest, AnAnimatedMeshTakesOneShadowChildWhenTheDriverHasStencils)
{
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false);
    // A mesh with a single unchanging frame: getMesh() ignores its arguments. Frame must be set
    // before use, because several methods read through it without a check.
    struct StillMesh : public IAnimatedMesh {
        boost::intrusive_ptr<CMesh> Frame;
        u32 getFrameCount() const override { return 1; }
        E_ANIMATED_MESH_TYPE getMeshType() const override { return EAMT_UNKNOWN; }
        boost::intrusive_ptr<IMesh> getMesh(s32, s32, s32, s32) override { return Frame; }
        boost::intrusive_ptr<IMesh> clone() const override { return nullptr; }
        u32 getMeshBufferCount() const override { return Frame->getMeshBufferCount(); }
        boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(u32 i) const override { return Frame->getMeshBuffer(i); }
        boost::intrusive_ptr<video::CMaterial> getMaterial(u32) const override { return nullptr; }
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32) const override
        {
            return nullptr;
        }
        void setMaterial(u32, const boost::intrusive_ptr<video::CMaterial>&,
                         const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>&) override
        {
        }
        const core::aabbox3d<f32>& getBoundingBox() const override { return Frame->getBoundingBox(); }
        void setBoundingBox(const core::aabbox3d<f32>&) override {}
    };
    boost::intrusive_ptr<StillMesh> still(new StillMesh(), false);
    still->Frame = mesh({makeTriangle(&driver)});
    boost::intrusive_ptr<CAnimatedMeshSceneNode> node(new CAnimatedMeshSceneNode(still), false);
    manager->getRootSceneNode()->addChild(node.get());

    // Null stands for the node's own mesh, which is how the update below still gives one volume.
    // The true asks for depth-fail.
    IShadowVolumeSceneNode* shadow = node->addShadowVolumeSceneNode(nullptr, 7, true, 50);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(node->getShadow(), shadow);
    EXPECT_EQ(shadow->getParent(), node.get());
    // Only the parent holds the shadow. The returned pointer is borrowed and ends with the child.
    EXPECT_EQ(shadow->getReferenceCount(), 1);
    EXPECT_TRUE(static_cast<CShadowVolumeSceneNode*>(shadow)->isDepthFail());
    // A second shadow is refused with null and a warning, and the first one stays.
    EXPECT_FALSE(node->addShadowVolumeSceneNode(nullptr, 8, false, 50));
    EXPECT_TRUE(log.contains("This node already has a shadow.", ELL_WARNING));

    addLight(video::ELT_DIRECTIONAL, V(0, 0, 0));
    shadow->updateShadowVolumes();
    EXPECT_EQ(static_cast<CShadowVolumeSceneNode*>(shadow)->getShadowVolumesUsed(), 1u);
    node->removeAll();
    // Removing the children destroys the shadow, so the node must forget its pointer as well.
    EXPECT_FALSE(node->getShadow());

    // This driver lacks the stencil capability, and the same request must then give null.
    testkit::SceneTestDriver plain;
    boost::intrusive_ptr<CSceneManager> other(new CSceneManager(&plain, nullptr, nullptr, nullptr, nullptr), false);
    boost::intrusive_ptr<CAnimatedMeshSceneNode> flat(new CAnimatedMeshSceneNode(still), false);
    other->getRootSceneNode()->addChild(flat.get());
    EXPECT_FALSE(flat->addShadowVolumeSceneNode(nullptr, 7, false, 50));
}

}  // namespace test_ShadowVolumeSceneNodeTest
}  // namespace
