/*
 * Builds small skinned scenes in memory and checks which technique a mesh picks, what positions,
 * bone parameters and bounding boxes it yields, and which skins are refused. A test first sets a
 * material, whose parameters and vertex attributes steer the choice of technique, then adds bones
 * and a skin, changes the skin if it needs to, and only then builds the mesh. The technique is
 * chosen and the bone data passed on when the mesh is skinned or a buffer prepared, so one of
 * these comes before the checks on them. Expected values come from the bones' world matrices or
 * are worked out by hand. Loops over cases give each case its own scene and file name, so that
 * nothing carries over.
 */
#include "support/ResFileManagerListener.h"
#include "SkinTestScene.h"

#include "eng/collada/CColladaHardwareSkinTechniques.h"
#include "eng/collada/CColladaSoftwareSkinTechnique.h"
#include "eng/core/vector4d.h"
#include "support/ImageLogRecorder.h"

#include <cmath>
#include <functional>
#include <typeinfo>

namespace {
namespace test_SkinnedMeshTest {

using namespace eng;
using namespace eng::collada;
using namespace skintest;
using testkit::ParamSpec;

namespace {

typedef authoring::SceneDatabaseBuilder::SkinVertex SV;

const ParamSpec kMatrices{"bone_matrices", video::ESPT_BONE_MATRICES, video::ESPVT_FLOAT4X4, 255, 8};
const ParamSpec kBoneTexture{"bone_texture", video::ESPT_BONE_TEXTURE, video::ESPVT_SAMPLER2D, 255, 1};
const ParamSpec kBoneTextureParams{"bone_texture_params", video::ESPT_BONE_TEXTURE_PARAMS, video::ESPVT_FLOAT, 255, 1};
// The two quaternion arrays share a type and are told apart by the fourth value, 0 here and 1 for
// the next. Giving the same one twice does not make a usable pair, as the technique test shows.
const ParamSpec kQuat0{"bone_quat0", video::ESPT_BONE_QUATERNIONS, video::ESPVT_FLOAT4, 0, 8};
const ParamSpec kQuat1{"bone_quat1", video::ESPT_BONE_QUATERNIONS, video::ESPVT_FLOAT4, 1, 8};
const ParamSpec kWeightMask{"weight_mask", video::ESPT_WEIGHT_MASK, video::ESPVT_FLOAT4, 255, 1};

// These are the attributes the hardware cases ask for. Without the skin weights among them, a
// palette material falls back to software skinning.
const u32 kAll = kPositionNormal | kSkinStreams;

struct SkinnedMeshTest : ::testing::Test, SkinScene {
    // Two bones, every vertex on both.
    CSkinnedMesh* twoBoneMesh(const std::vector<ParamSpec>& params, u32 attributes, u8 influences = 2)
    {
        // The material has to be in place before build(). The vertices cover three cases: ordinary
        // weights, a first weight of 0, and weights that sum to 0.75 with bone 1 named first.
        material = shaderMaterial(&driver, params, attributes);
        addSkin({{V(1, 0, 0), 0}, {V(0, 2, 0), 90}}, influences,
                {SV{{0, 1, 0, 0}, {0.7f, 0.3f, 0, 0}}, SV{{0, 1, 0, 0}, {0, 0.5f, 0, 0}},
                 SV{{1, 0, 0, 0}, {0.5f, 0.25f, 0, 0}}});
        return build();
    }
};

TEST_F(SkinnedMeshTest, TechniqueIsTheFirstThatTakesTheRenderTechnique)
{
    // In the first case the palette is listed before the texture and the texture still wins, so
    // the order that counts is that of the techniques and not that of the parameters. Software
    // skinning takes whatever no hardware technique accepts.
    struct Case {
        const char* what;
        std::vector<ParamSpec> params;
        u32 attributes;
        const std::type_info& technique;
    } cases[] = {
        {"bone texture before the palette", {kMatrices, kBoneTexture}, kAll,
         typeid(detail::CColladaHardwareTextureSkinTechnique)},
        {"matrix palette", {kMatrices, kWeightMask}, kAll, typeid(detail::CColladaHardwareMatrixSkinTechnique)},
        {"palette without skin weights", {kMatrices}, kAll & ~(1u << video::EVA_SKIN_WEIGHTS),
         typeid(detail::CColladaSoftwareSkinTechnique)},
        {"dual quaternions", {kQuat0, kQuat1}, kAll, typeid(detail::CColladaHardwareQuatSkinTechnique)},
        {"two quaternions of one sub-id", {kQuat0, kQuat0}, kAll, typeid(detail::CColladaSoftwareSkinTechnique)},
        {"no bone parameter", {}, kAll, typeid(detail::CColladaSoftwareSkinTechnique)},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinScene scene;
        scene.material = shaderMaterial(&scene.driver, c.params, c.attributes);
        scene.addSkin({{V(0, 0, 0), 0}}, 1, {SV{{0}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
        CSkinnedMesh* mesh = scene.build(("technique" + std::to_string(file++) + ".bdae").c_str());
        ASSERT_NE(mesh, nullptr);
        // No technique is asked for before this call, since skinning is what chooses it.
        mesh->skin(0);
        ASSERT_NE(mesh->getTechnique(0), nullptr);
        const auto& technique = *mesh->getTechnique(0);
        EXPECT_EQ(typeid(technique), c.technique);
        // Only software skinning writes finished vertices and so needs somewhere to put them. The
        // hardware techniques leave that work to the shader.
        EXPECT_EQ(mesh->needOutputBuffer(), c.technique == typeid(detail::CColladaSoftwareSkinTechnique));
    }
}

TEST_F(SkinnedMeshTest, SoftwareSkinningMatchesReferenceMath)
{
    CSkinnedMesh* mesh = twoBoneMesh({}, kPositionNormal);
    ASSERT_NE(mesh, nullptr);
    SSkin& skin = *builder.image().Controllers.back().Skin;
    (void)skin;
    const std::vector<V> p = skinned(*mesh);
    const std::vector<V> n = skinned(*mesh, video::EVA_NORMAL);
    ASSERT_EQ(p.size(), 3u);
    ASSERT_EQ(n.size(), 3u);
    // The reference uses the bones' world matrices alone. That holds because twoBoneMesh() sets
    // neither an inverse bind matrix nor a bind shape, so both stay at the identity.
    const f32* b0 = root->getSceneNodeFromName("bone0")->getAbsoluteTransformation().pointer();
    const f32* b1 = root->getSceneNodeFromName("bone1")->getAbsoluteTransformation().pointer();
    // Weights (0.7, 0.3) on bones 0 and 1.
    expectNear(p[0], transform(b0, positions[0]) * 0.7f + transform(b1, positions[0]) * 0.3f);
    // The false leaves the translation out: a normal turns with its bone but does not move with
    // it.
    expectNear(n[0], transform(b0, normals[0], false) * 0.7f + transform(b1, normals[0], false) * 0.3f);
    // A first weight of 0 ends the list: the vertex lands at the origin.
    expectNear(p[1], V(0, 0, 0));
    // The second weight of this vertex is 0.5 on bone 1. It is never reached, because the list has
    // already ended at the first.
    expectNear(n[1], V(0, 0, 0));
    // Weights that do not sum to 1 are used as stored.
    expectNear(p[2], transform(b1, positions[2]) * 0.5f + transform(b0, positions[2]) * 0.25f);
    // Blended normals are not renormalised.
    EXPECT_LT(n[2].getLength(), 0.99f);
}

TEST_F(SkinnedMeshTest, InverseBindAndBindShapeMatricesApplyInOrder)
{
    material = shaderMaterial(&driver, {}, kPositionNormal);
    SSkin& skin = addSkin({{V(0, 0, 5), 90}}, 1, {SV{{0}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
    // Inverse bind: a translation; bind shape: a scale by 2.
    skin.InverseBindMatrices[0].M[13] = -1;
    // The diagonal holds the scale and element 13 the y translation, so the two matrices do not
    // commute and a wrong order shows in the result.
    skin.BindShapeMatrix.M[0] = skin.BindShapeMatrix.M[5] = skin.BindShapeMatrix.M[10] = 2;
    CSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    const std::vector<V> p = skinned(*mesh);
    ASSERT_EQ(p.size(), 3u);
    const f32* bone = root->getSceneNodeFromName("bone0")->getAbsoluteTransformation().pointer();
    // A vertex goes through the bind shape, then the inverse bind, then the bone. A y of 1 becomes
    // 2 and then 1; the other order would give 0 and stay there.
    const f32 inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const f32 shape[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (u32 v = 0; v < 3; ++v)
        expectNear(p[v], transform(bone, transform(inverse, transform(shape, positions[v]))));
}

TEST_F(SkinnedMeshTest, DualQuaternionsCarryTheSkinningTransform)
{
    CSkinnedMesh* mesh = twoBoneMesh({kQuat0, kQuat1, kWeightMask}, kAll);
    ASSERT_NE(mesh, nullptr);
    // Preparing the buffer is what writes the quaternions into the material, so it comes before
    // the parameters are read.
    mesh->onPrepareBufferForRendering(EPBS_RENDER, &driver, 0);
    const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
    for (u32 b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        // The quaternions are compared by what they do and not by their components, because q and
        // -q stand for the same rotation. Negating both parts leaves the translation unchanged
        // too.
        core::vector4d<f32> real, dual;
        ASSERT_TRUE(material->getParameter(renderer.getParameterID("bone_quat0"), b, real));
        ASSERT_TRUE(material->getParameter(renderer.getParameterID("bone_quat1"), b, dual));
        const core::CMatrix4<f32>& bone =
            root->getSceneNodeFromName(b ? "bone1" : "bone0")->getAbsoluteTransformation();
        // Rotation: the quaternion's matrix turns a point as the bone does.
        const core::CMatrix4<f32> turn = core::quaternion(real.X, real.Y, real.Z, real.W).getMatrix();
        // Three different components make a swapped axis or a wrong sign visible. The false again
        // keeps the translation out, which is checked separately below.
        expectNear(transform(turn.pointer(), V(1, 2, 3), false), transform(bone.pointer(), V(1, 2, 3), false));
        // Translation t = 2 dual conj(real).
        const f32 tx = 2 * (-dual.W * real.X + dual.X * real.W - dual.Y * real.Z + dual.Z * real.Y);
        const f32 ty = 2 * (-dual.W * real.Y + dual.Y * real.W - dual.Z * real.X + dual.X * real.Z);
        const f32 tz = 2 * (-dual.W * real.Z + dual.Z * real.W - dual.X * real.Y + dual.Y * real.X);
        // Bone 0 stands unturned at (1, 0, 0). A real part of (0, 0, 0, 1) with a dual part of
        // (0.5, 0, 0, 0) carries that, as tx = 2 * 0.5 * 1 = 1.
        expectNear(V(tx, ty, tz), bone.getTranslation());
    }
}

TEST_F(SkinnedMeshTest, MatrixPaletteAndWeightMaskReachTheMaterial)
{
    CSkinnedMesh* mesh = twoBoneMesh({kMatrices, kWeightMask}, kAll, 3);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->onPrepareBufferForRendering(EPBS_RENDER, &driver, 0), 16u);
    const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
    // Three influences give a mask of three ones and a zero. The zero matters because OpenGL fills
    // the missing fourth component of a three-float attribute with 1, which a shader would
    // otherwise read as a full weight.
    core::vector4d<f32> mask;
    ASSERT_TRUE(material->getParameter(renderer.getParameterID("weight_mask"), 0, mask));
    EXPECT_EQ(mask.X, 1.f);
    EXPECT_EQ(mask.Y, 1.f);
    EXPECT_EQ(mask.Z, 1.f);
    EXPECT_EQ(mask.W, 0.f);
    const video::CVertexStreams& streams = *mesh->getMeshBuffer(0)->VertexStreams;
    const video::SVertexStream* weights = streams.getStream(video::EVA_SKIN_WEIGHTS);
    // A vertex starts with four index bytes, followed by three float weights: 4 + 3 * 4 = 16 bytes
    // of stride. There are four indices however few influences are used, which keeps the floats
    // aligned.
    EXPECT_EQ(weights->Offset, 4u);
    EXPECT_EQ(weights->Count, 3u);
    EXPECT_EQ(weights->Stride, 16u);
    EXPECT_EQ(weights->Type, video::EVAVT_FLOAT);
    const video::SVertexStream* indices = streams.getStream(video::EVA_SKIN_INDICES);
    EXPECT_EQ(indices->Count, 4u);
    EXPECT_EQ(indices->Type, video::EVAVT_UBYTE);
    EXPECT_EQ(indices->Buffer, weights->Buffer);
    // A hardware technique makes the weight buffer a device buffer.
    EXPECT_EQ(weights->Buffer->getUsage(), video::EBU_STATIC);
    // The proxy reads the other attributes from the source buffer.
    EXPECT_NE(streams.getStream(video::EVA_POSITION)->Buffer, nullptr);
}

TEST_F(SkinnedMeshTest, BoneTextureWidthFollowsTheDriversSizes)
{
    // Five bones of four texels need 20. Without support for other sizes the width goes up to the
    // next power of two, 32, and the texel width is 1 / 32 = 0.03125 instead of 1 / 20 = 0.05.
    struct Case {
        u32 caps;
        u32 width;
        f32 texel;
    } cases[] = {{0, 32, 0.03125f}, {video::IVideoDriver::EC_NON_POWER_OF_TWO_TEXTURES, 20, 0.05f}};
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SkinScene scene;
        // The capabilities are set before the mesh is built and skinned, so the texture is sized
        // by them.
        scene.driver.setCapabilities(c.caps);
        scene.material = shaderMaterial(&scene.driver, {kBoneTexture, kBoneTextureParams}, kAll);
        // Bone b stands at x = b + 1, so each matrix in the texture can be told from its
        // neighbours. The first vertex uses the last bone.
        scene.addSkin({{V(1, 0, 0)}, {V(2, 0, 0)}, {V(3, 0, 0)}, {V(4, 0, 0)}, {V(5, 0, 0)}}, 1,
                      {SV{{4}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
        CSkinnedMesh* mesh = scene.build(("texture" + std::to_string(file++) + ".bdae").c_str());
        ASSERT_NE(mesh, nullptr);
        mesh->skin(0);
        const boost::intrusive_ptr<video::ITexture>& texture = mesh->getCache().BoneTexture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getSize().Width, c.width);
        EXPECT_EQ(texture->getSize().Height, 1u);
        EXPECT_EQ(mesh->getTextureTechnique().getTexelWidth(), c.texel);
        f32 texel = 0;
        const video::CMaterialRenderer& renderer = *scene.material->getMaterialRenderer();
        ASSERT_TRUE(scene.material->getParameter(renderer.getParameterID("bone_texture_params"), 0, texel));
        EXPECT_EQ(texel, c.texel);
        // Bone 4's translation is the fourth texel of its four.
        const f32* data = static_cast<const f32*>(texture->getClientData());
        ASSERT_NE(data, nullptr);
        // A bone fills 16 floats, so bone 4 starts at 64. Its x translation is at 76 and the
        // closing 1 of the matrix at 79.
        EXPECT_EQ(data[16 * 4 + 12], 5.f);
        EXPECT_EQ(data[16 * 4 + 15], 1.f);
    }
}

TEST_F(SkinnedMeshTest, BoneTextureThatCannotBeMadeSkipsTheUpdate)
{
    // Without a creator the driver cannot make a texture, which forces the failure this test is
    // about.
    driver.getTextureManager()->setTextureCreator(nullptr);
    CSkinnedMesh* mesh = twoBoneMesh({kBoneTexture}, kAll);
    ASSERT_NE(mesh, nullptr);
    testkit::ImageLogRecorder log;
    mesh->skin(0);
    EXPECT_EQ(mesh->getCache().BoneTexture, nullptr);
    // The flag stays set because the update has not been done. Clearing it would mark bone data as
    // current that no texture holds.
    EXPECT_TRUE(mesh->getCache().DirtyFlags & SSkinCache::ED_BONE_TEXTURE);
}

TEST_F(SkinnedMeshTest, BoundingBoxComesFromTheBones)
{
    // Without per-bone boxes: the box of the bone positions, recomputed only when dirty.
    CSkinnedMesh* mesh = twoBoneMesh({}, kPositionNormal);
    ASSERT_NE(mesh, nullptr);
    // The bones stand at (1, 0, 0) and (0, 2, 0), so each of them supplies one of the zeros in the
    // lower corner and one of the upper limits.
    EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3d<f32>(0, 0, 0, 1, 2, 0));
    root->getSceneNodeFromName("bone1")->setPosition(V(0, 7, 0));
    root->getSceneNodeFromName("bone1")->updateAbsolutePosition(false);
    // Moving the bone does not touch the stored box: it still ends at 2 until onAnimate() has it
    // computed again.
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge.Y, 2.f);
    mesh->onAnimate(0);
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge.Y, 7.f);
    // The node's box is the mesh's, already in world space.
    EXPECT_EQ(node->getTransformedBoundingBox(), mesh->getBoundingBox());
}

TEST_F(SkinnedMeshTest, EveryBoneOfA256BoneSkinHasItsBox)
{
    material = shaderMaterial(&driver, {}, kPositionNormal);
    // The highest index, 255, still fits into a byte but the count of 256 does not; a count or
    // loop variable of 8 bits would wrap to 0. The last bone stands apart from the others so that
    // leaving it out changes the box.
    std::vector<Bone> bones(256);
    bones[255].Position = V(100, 0, 0);
    SSkin& skin = addSkin(bones, 1, {SV{{255}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
    skin.HasBoneBoxes = 1;
    for (u32 b = 0; b < 256; ++b)
        skin.BoneBoxes.insert(skin.BoneBoxes.end(), {-1, -1, -1, 1, 1, 1});
    CSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    // The last bone's box runs from 99 to 101 in x and the others from -1 to 1, so the union ends
    // at 101.
    EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 101, 1, 1));
}

TEST_F(SkinnedMeshTest, MissingBoneCountsAsTheIdentity)
{
    material = shaderMaterial(&driver, {}, kPositionNormal);
    SSkin& skin = addSkin({{V(3, 0, 0)}}, 1, {SV{{0}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
    // No node has this scope id, so the skin finds no bone. The node at x = 3 is still in the
    // scene, and the result would be shifted by 3 if it were used.
    skin.BoneScopeIds[0] = "nowhere";
    CSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    const std::vector<V> p = skinned(*mesh);
    ASSERT_EQ(p.size(), 3u);
    for (u32 v = 0; v < 3; ++v)
        expectNear(p[v], positions[v]);
    // The identity has no translation, so the missing bone adds the origin as a single point.
    EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3d<f32>(0, 0, 0, 0, 0, 0));
}

TEST_F(SkinnedMeshTest, SkinWithoutBonesHasAnEmptyBox)
{
    material = shaderMaterial(&driver, {}, kPositionNormal);
    addSkin({}, 0, {});
    // With no influences a vertex still has its four index bytes, and three vertices need 12. A
    // shorter array would have the skin refused before its box could be asked for.
    builder.image().Controllers.back().Skin->VertexData.assign(12, 0);
    CSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    const core::aabbox3d<f32>& box = mesh->getBoundingBox();
    // An empty box is inside out, with its lower edge above its upper one, so that adding a first
    // point to it would set both.
    EXPECT_GT(box.MinEdge.X, box.MaxEdge.X);
}

TEST_F(SkinnedMeshTest, TransformIsTheIdentityWhileSkinningIsOn)
{
    material = shaderMaterial(&driver, {}, kPositionNormal);
    SSkin& skin = addSkin({{V(0, 0, 0)}}, 1, {SV{{0}, {1}}, SV{{0}, {1}}, SV{{0}, {1}}});
    skin.BindShapeMatrix.M[12] = 4;
    // The last node is the one that carries the mesh. Its offset of 10 in y and the bind shape's 4
    // in x lie on different axes, so each can be recognised in the sum.
    builder.image().VisualScenes.front().Nodes.back().Position[1] = 10;
    CSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    // Skinned vertices are already in world space through their bones. Applying the node's
    // transformation as well would move them a second time.
    EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
    mesh->setIsSkinningEnabled(false);
    EXPECT_EQ(node->getAbsoluteTransformation().getTranslation(), V(4, 10, 0));
    // The output buffer draws the unskinned positions meanwhile.
    EXPECT_NE(mesh->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_POSITION)->Buffer, nullptr);
    mesh->setIsSkinningEnabled(true);
    EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
    // With skinning on again, the position stream has no buffer outside of preparation, and the
    // unskinned positions are no longer drawn.
    EXPECT_EQ(mesh->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_POSITION)->Buffer, nullptr);
}

TEST_F(SkinnedMeshTest, NewMaterialChoosesAgain)
{
    CSkinnedMesh* mesh = twoBoneMesh({}, kPositionNormal);
    ASSERT_NE(mesh, nullptr);
    mesh->skin(0);
    EXPECT_TRUE(mesh->needOutputBuffer());
    // The mesh has already settled on software skinning. A new material has to undo that choice,
    // and the next skin() picks the palette and gives up the output buffer.
    mesh->setMaterial(0, shaderMaterial(&driver, {kMatrices}, kAll, 2), nullptr);
    mesh->skin(0);
    ASSERT_NE(mesh->getTechnique(0), nullptr);
    const auto& technique = *mesh->getTechnique(0);
    EXPECT_EQ(typeid(technique), typeid(detail::CColladaHardwareMatrixSkinTechnique));
    EXPECT_FALSE(mesh->needOutputBuffer());
}

TEST_F(SkinnedMeshTest, SkinsThatDoNotHoldTogetherAreRefused)
{
    // Each case starts from the same valid skin of two bones and three vertices and breaks one
    // thing. With one influence a vertex takes 8 bytes, four indices and a float, so byte 8 is the
    // first index of vertex 1, and 2 is the first number past the bones. Cutting the data to 8
    // bytes leaves enough for one vertex only.
    struct Case {
        const char* what;
        std::function<void(SSkin&)> spoil;
        const char* log;
    } cases[] = {
        {"five influences", [](SSkin& s) { s.InfluenceCount = 5; }, "more than 4 influences"},
        {"bone index past the bones", [](SSkin& s) { s.VertexData[4 + 1 * 8] = 0, s.VertexData[8] = 2; },
         "bone index past the bones"},
        {"inverse bind matrices missing", [](SSkin& s) { s.InverseBindMatrices.pop_back(); }, "inverse bind"},
        {"source names nothing", [](SSkin& s) { s.Source = "#nothing"; }, "neither a geometry nor a controller"},
        {"bone data shorter than the geometry", [](SSkin& s) { s.VertexData.resize(8); }, "bone data for"},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinScene scene;
        scene.material = shaderMaterial(&scene.driver, {}, kPositionNormal);
        // The skin is spoiled after it has been added and before build() reads it.
        c.spoil(scene.addSkin({{V(0, 0, 0)}, {V(1, 0, 0)}}, 1, {SV{{0}, {1}}, SV{{1}, {1}}, SV{{0}, {1}}}));
        testkit::ImageLogRecorder log;
        CSkinnedMesh* mesh = scene.build(("refused" + std::to_string(file++) + ".bdae").c_str());
        // A refusal may show as no mesh at all or as a mesh without a buffer. The logged error
        // then tells that it was refused for the expected reason.
        EXPECT_TRUE(mesh == nullptr || mesh->getMeshBuffer(0) == nullptr);
        EXPECT_TRUE(log.contains(c.log, ELL_ERROR));
    }
}

} // namespace

}  // namespace test_SkinnedMeshTest
}  // namespace
