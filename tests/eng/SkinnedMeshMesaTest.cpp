// One pose of a skinned bar drawn on Mesa (headless EGL): through each hardware skinning
// technique with our own GLSL on OpenGL ES 2.0, and skinned on the CPU on OpenGL ES 1.1;
// all read back the same picture.
#include "support/ResFileManagerListener.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSkinnedMesh.h"
#include "eng/collada/CSkinnedMeshSceneNode.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"
#include "support/OneBufferMesh.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {
namespace test_SkinnedMeshMesaTest {

using namespace eng;
using namespace eng::collada;

namespace {

// The row numbers 26 and 39 in the first test are worked out for a height of 64 and have to move
// with H. The pixel counts W * H / 40 and W * H / 100 follow by themselves, as 102 and 40 here.
constexpr int W = 64, H = 64;
typedef core::vector3d<f32> V;
typedef std::vector<u8> Picture;

// Everything the bar covers comes out white and the clear colour is black, so one channel of a
// pixel is enough to tell covered from uncovered.
const char* const kFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// The mask multiplies the weights so that influences the skin does not have count as 0. The
// shaders built on this text read only x and y, which is enough because the skin in drawPose() has
// two influences for each vertex.
const char* const kCommon = "attribute vec4 Vertex;\n"
                            "attribute vec4 skinweights;\n"
                            "attribute vec4 skinindices;\n"
                            "uniform mat4 WorldViewProjectionMatrix;\n"
                            "uniform vec4 weight_mask;\n";

// Each bone matrix is applied to the full Vertex, translation included, and the results are
// blended afterwards. The w of the sum is thrown away and replaced by 1.0, so only the blended
// position reaches the projection. The array holds two matrices, the number of bones in
// drawPose().
const std::string kPalette = std::string(kCommon) +
                             "uniform mat4 bone_matrices[2];\n"
                             "void main() {\n"
                             "  vec4 w = skinweights * weight_mask;\n"
                             "  vec4 p = vec4(0.0);\n"
                             "  p += w.x * (bone_matrices[int(skinindices.x)] * Vertex);\n"
                             "  p += w.y * (bone_matrices[int(skinindices.y)] * Vertex);\n"
                             "  gl_Position = WorldViewProjectionMatrix * vec4(p.xyz, 1.0);\n"
                             "}\n";

// Engine quaternions turn by their conjugate's standard rotation.
const std::string kQuaternions = std::string(kCommon) +
                                 "uniform vec4 bone_quat0[2];\n"
                                 "uniform vec4 bone_quat1[2];\n"
                                 "void main() {\n"
                                 "  vec4 w = skinweights * weight_mask;\n"
                                 "  int a = int(skinindices.x), b = int(skinindices.y);\n"
                                 "  vec4 r = w.x * bone_quat0[a] + w.y * bone_quat0[b];\n"
                                 "  vec4 d = w.x * bone_quat1[a] + w.y * bone_quat1[b];\n"
                                 "  float n = length(r); r /= n; d /= n;\n"
                                 "  vec3 u = -r.xyz;\n"
                                 "  vec3 v = Vertex.xyz + 2.0 * cross(u, cross(u, Vertex.xyz) + r.w * Vertex.xyz);\n"
                                 "  vec3 t = 2.0 * (r.w * d.xyz - d.w * r.xyz - cross(d.xyz, r.xyz));\n"
                                 "  gl_Position = WorldViewProjectionMatrix * vec4(v + t, 1.0);\n"
                                 "}\n";

// A bone takes four neighbouring texels, one for each matrix column, and the parameter is the
// width of one texel. The added 0.5 aims at the middle of a texel: with a width of 1/8, bone 1
// starts at (4 + 0.5) / 8 = 0.5625. Level 0 is named outright because a vertex shader has no
// derivatives to choose a level from.
const std::string kTexture = std::string(kCommon) +
                             "uniform sampler2D bone_texture;\n"
                             "uniform float bone_texture_params;\n"
                             "mat4 bone(float i) {\n"
                             "  float u = (4.0 * i + 0.5) * bone_texture_params;\n"
                             "  return mat4(texture2DLod(bone_texture, vec2(u, 0.5), 0.0),\n"
                             "              texture2DLod(bone_texture, vec2(u + bone_texture_params, 0.5), 0.0),\n"
                             "              texture2DLod(bone_texture, vec2(u + 2.0 * bone_texture_params, 0.5), 0.0),\n"
                             "              texture2DLod(bone_texture, vec2(u + 3.0 * bone_texture_params, 0.5), 0.0));\n"
                             "}\n"
                             "void main() {\n"
                             "  vec4 w = skinweights * weight_mask;\n"
                             "  vec4 p = w.x * (bone(skinindices.x) * Vertex) + w.y * (bone(skinindices.y) * Vertex);\n"
                             "  gl_Position = WorldViewProjectionMatrix * vec4(p.xyz, 1.0);\n"
                             "}\n";

// A bar from x -1 to 1: the left end on bone 0, the middle on both, the right end on bone 1.
boost::intrusive_ptr<collada::IMesh> barMesh(video::IVideoDriver* driver)
{
    using namespace video;
    // Each x gets a lower and then an upper vertex, so 0 and 1 are the left end, 2 and 3 the
    // middle, 4 and 5 the right end. The skin's vertex list and the triangles both rely on this
    // order.
    const f32 xs[3] = {-1, 0, 1};
    // Position, normal, then a white colour (as a float's bits).
    std::vector<f32> data;
    f32 white;
    // The bits have to be copied, not converted: assigning 0xFFFFFFFF to an f32 would round it to
    // 4294967296.0, whose four bytes are not 255 each.
    const u32 bits = 0xFFFFFFFFu;
    std::memcpy(&white, &bits, 4);
    for (f32 x : xs)
        for (f32 y : {-0.25f, 0.25f})
            data.insert(data.end(), {x, y, 0, 0, 0, -1, white});
    // These are the attributes in the order in which data holds them: 3 + 3 + 1 floats make 28
    // bytes for each vertex and 168 for all six.
    const u32 mask = (1u << EVA_POSITION) | (1u << EVA_NORMAL) | (1u << EVA_COLOR0);
    boost::intrusive_ptr<IBuffer> vertices = driver->createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
    // Nothing here deletes this array. It goes to reset() below, once the streams have been laid
    // out over the still empty buffer.
    u8* bytes = new u8[data.size() * 4];
    std::memcpy(bytes, data.data(), data.size() * 4);
    // With false the pointer takes over the reference the new object already has. Adding another
    // one would keep the buffer alive for good.
    boost::intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(), false);
    buffer->VertexStreams = CVertexStreams::allocate(mask);
    buffer->VertexStreams->setupStreams(vertices, mask);
    buffer->VertexStreams->setVertexCount(6);
    vertices->reset(u32(data.size() * 4), bytes, true);
    // Two quads share the edge from 2 to 3. All four triangles run the same way round, clockwise
    // with x to the right and y up, so the bar has one consistent front.
    static const u16 triangles[12] = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    u16* indices = new u16[12];
    std::memcpy(indices, triangles, sizeof triangles);
    CPrimitiveStream& p = buffer->PrimitiveStream;
    p.IndexBuffer = driver->createBuffer(EBT_INDEX, EBU_MEMORY, sizeof triangles, indices, true);
    p.IndexType = EIT_16BIT;
    // This counts indices, not triangles, and VertexEnd is one past the highest index used, which
    // is 5.
    p.ElementCount = 12;
    p.VertexEnd = 6;
    p.PrimitiveType = EPT_TRIANGLES;
    return boost::intrusive_ptr<collada::IMesh>(new testkit::OneBufferMesh(buffer), false);
}

// The uniforms named in the vertex text decide which hardware technique the mesh picks later. The
// fragment part is the same for all of them.
boost::intrusive_ptr<video::CMaterial> glsl(video::IVideoDriver* driver, const std::string& vertex)
{
    return testkit::makeMaterial(driver, "skin", testkit::makeGLSLShader(driver, "skin", vertex.c_str(), kFragment),
                                 testkit::passState(false, false));
}

// The material declares no bone parameter, so a mesh drawn with it is skinned on the CPU. The
// result is null when the driver has no fixed-function shader manager or the renderer cannot be
// begun.
boost::intrusive_ptr<video::CMaterial> fixedFunction(video::IVideoDriver* driver, u32 colorGen = 0)
{
    using namespace video;
    SFixedGLShaderVertexState vertex;
    vertex.setColorGen(colorGen);
    auto* shaders = dynamic_cast<CFixedGLShaderManager*>(driver->getShaderManager());
    CMaterialRendererManager* manager = driver->getMaterialRendererManager();
    if (!shaders || !manager || !manager->beginMaterialRenderer("skin", true))
        return nullptr;
    // The calls nest: the pass goes into the open technique, the technique into the open renderer,
    // and only the ended renderer yields an instance.
    manager->beginTechnique("main", true);
    manager->addRenderPass(shaders->createShader(nullptr, vertex, SFixedGLShaderFragmentState()),
                           testkit::passState(false, false));
    manager->endTechnique(true, 0);
    return manager->getMaterialInstance(manager->endMaterialRenderer(), true);
}

// Pixels stays empty when no picture could be drawn, and the callers test for that. Technique
// holds the type name of the technique used, which may be mangled, so it is searched for a part of
// the class name and not compared whole.
struct Drawing {
    Picture Pixels;
    std::string Technique;
};

// The bar, its right bone turned by 45 degrees, seen from z = -3.
Drawing drawPose(platform::GLApi api,
                 const std::function<boost::intrusive_ptr<video::CMaterial>(video::IVideoDriver*)>& makeMaterial)
{
    Drawing out;
    platform::GLContext context;
    video::IVideoDriver* driver = testkit::CreateMesaDriver(context, api, W, H);
    if (!driver)
        return out;
    {
        // This inner block makes the factory and the material release what they hold before
        // driver->drop(). The context is declared outside it and outlives the driver.
        authoring::SceneDatabaseBuilder builder;
        testkit::RecordingColladaFactory factory;
        boost::intrusive_ptr<video::CMaterial> material = makeMaterial(driver);
        // The geometry in the image carries nothing but its id. The vertices come from barMesh(),
        // whatever geometry the factory is asked for.
        factory.MakeMesh = [&](SGeometry*) { return barMesh(driver); };
        factory.MakeMaterial = [&](SMaterial*) { return material; };
        builder.image().Geometries.emplace_back().Id = "g";
        builder.addMaterial("m");
        SNode& b0 = builder.addNode("bone0");
        b0.ScopeId = "b0";
        SNode& b1 = builder.addNode("bone1");
        b1.ScopeId = "b1";
        // A quaternion holds half the angle, so 45 degrees needs pi / 8: z is about 0.383 and w
        // about 0.924. Only z and w are set, which keeps the turn in the plane of the picture.
        b1.Rotation[2] = std::sin(3.14159265f / 8);
        b1.Rotation[3] = std::cos(3.14159265f / 8);
        SNode& body = builder.addNode("body");
        builder.addInstance(body, EIK_CONTROLLER, "#skin").Materials.emplace_back().MaterialIndex = 0;
        typedef authoring::SceneDatabaseBuilder::SkinVertex SV;
        // The right end names bone 1 first, with weight 1, and bone 0 second, with weight 0.
        // Writing it as bones {0, 1} with weights {0, 1} would break the software path, where a
        // first weight of 0 ends the list and leaves the vertex at the origin.
        builder.addSkin("skin", "#g", {"b0", "b1"}, 2,
                        {SV{{0, 1}, {1, 0}}, SV{{0, 1}, {1, 0}}, SV{{0, 1}, {0.5f, 0.5f}}, SV{{0, 1}, {0.5f, 0.5f}},
                         SV{{1, 0}, {1, 0}}, SV{{1, 0}, {1, 0}}});
        const std::string path = testkit::registerAs(builder, "skin_mesa.bdae");
        {
            // The database has a block of its own so that it is gone before its file is unloaded
            // below.
            CColladaDatabase db(path.c_str(), &factory);
            boost::intrusive_ptr<scene::CSceneManager> manager(
                new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
            // The root comes back as a plain pointer with a reference that this function has to
            // give up, which is why it is dropped even when there was no material to draw with.
            CRootSceneNode* root = db.constructScene(driver);
            if (root && material) {
                manager->getRootSceneNode()->addChild(root);
                boost::intrusive_ptr<scene::CCameraSceneNode> camera(
                    new scene::CCameraSceneNode(-1, V(0, 0, -3), V(0, 0, 0)), false);
                manager->getRootSceneNode()->addChild(camera.get());
                manager->setActiveCamera(camera.get());
                driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
                manager->drawAll();
                driver->flush();
                // Four bytes a pixel make rows of 256 bytes, so no pack alignment can add padding.
                // OpenGL puts row 0 at the bottom of the picture. The read happens after the flush
                // and while the scene is still open.
                out.Pixels.resize(W * H * 4);
                if (api == platform::GLApi::ES2)
                    context.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, out.Pixels.data());
                else
                    context.GLES1()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, out.Pixels.data());
                driver->endScene();
                // The technique is asked for after drawing, because a mesh chooses it when it is
                // skinned.
                auto* node = dynamic_cast<CSkinnedMeshSceneNode*>(root->getSceneNodeFromType(CSkinnedMeshSceneNode::Type));
                auto* mesh = node ? dynamic_cast<CSkinnedMesh*>(node->getMesh().get()) : nullptr;
                if (mesh && mesh->getTechnique(0)) {
                    const auto& technique = *mesh->getTechnique(0);
                    out.Technique = typeid(technique).name();
                }
                // The root leaves the manager's scene first. The drop below then gives up the
                // reference from constructScene().
                root->remove();
            }
            if (root)
                root->drop();
        }
        // Every call registers its image under the same name, so this one is taken out before the
        // next call brings its own.
        CResFileManager::Inst->unload(path.c_str());
    }
    driver->drop();
    return out;
}

// Counts the pixels whose red byte is above 128 in the rows from firstRow up to, but not
// including, endRow. Row 0 is the lowest.
int whitePixels(const Picture& p, int firstRow, int endRow)
{
    int n = 0;
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < W; ++x)
            n += p[4 * (y * W + x)] > 128;
    return n;
}

// Counts the pixels that are covered in one picture and not in the other; small differences in
// shade do not matter. The loop runs over the size of a, so b must be at least as large.
int differences(const Picture& a, const Picture& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        n += (a[i] > 128) != (b[i] > 128);
    return n;
}

} // namespace

TEST(SkinnedMeshMesaTest, EveryTechniqueDrawsTheSamePose)
{
    // The software picture is the reference for all the others. The lambda is needed because a
    // default argument is lost when a function is put into a std::function, and fixedFunction()
    // takes two parameters.
    const Drawing software =
        drawPose(platform::GLApi::ES1, [](video::IVideoDriver* d) { return fixedFunction(d); });
    if (software.Pixels.empty())
        GTEST_SKIP() << "no headless OpenGL ES 1.1 context";
    EXPECT_NE(software.Technique.find("Software"), std::string::npos) << software.Technique;
    // The turned end leaves the rows of the bar at rest (about 28 to 36 from the bottom).
    EXPECT_GT(whitePixels(software.Pixels, 0, 26) + whitePixels(software.Pixels, 39, H), 10);
    // The bar has to cover more than 102 of the 4096 pixels; otherwise two nearly empty pictures
    // would pass as equal below.
    EXPECT_GT(whitePixels(software.Pixels, 0, H), W * H / 40);

    // The last column is a part of the technique's class name. It proves that the shader really
    // took the path it is meant to test and did not fall back to software skinning.
    const struct {
        const char* what;
        std::string shader;
        const char* technique;
    } cases[] = {
        {"matrix palette", kPalette, "Matrix"},
        {"dual quaternions", kQuaternions, "Quat"},
        {"bones in a texture", kTexture, "Texture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawing hardware =
            drawPose(platform::GLApi::ES2, [&](video::IVideoDriver* d) { return glsl(d, c.shader); });
        // Unlike a missing OpenGL ES 1.1 context, which skips the test, a missing OpenGL ES 2.0
        // picture is a failure.
        ASSERT_FALSE(hardware.Pixels.empty());
        EXPECT_NE(hardware.Technique.find(c.technique), std::string::npos) << hardware.Technique;
        // Up to 40 pixels may differ, which leaves room for rounding along the edges of the bar
        // between the CPU's and the shaders' arithmetic.
        EXPECT_LE(differences(hardware.Pixels, software.Pixels), W * H / 100);
    }
}

// Fixed-function lighting through a vertex colour: the light's direction (mode 1) or the way to
// its position (mode 2), brought into each vertex's bind space, becomes Color0.
TEST(SkinnedMeshMesaTest, LightColourOnOpenGLES1)
{
    // The expected colours are a unit direction mapped from -1..1 to 0..1. The directional light
    // (0, 0, 2) shortens to (0, 0, 1) and gives (0.5, 0.5, 1); its length of 2 would show if it
    // were not normalised. From the vertex read below, the positional light lies along (0, 10.25,
    // 0), which gives (0.5, 1, 0.5).
    const struct {
        const char* what;
        u32 mode;
        V light;
        V colour;
    } cases[] = {
        {"directional", 1, V(0, 0, 2), V(0.5f, 0.5f, 1.0f)},
        {"positional", 2, V(0, 10, 0), V(0.5f, 1.0f, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context and driver for each case keep the first case's light out of the second.
        platform::GLContext context;
        video::IVideoDriver* driver = testkit::CreateMesaDriver(context, platform::GLApi::ES1, W, H);
        if (!driver)
            GTEST_SKIP() << "no headless OpenGL ES 1.1 context";
        {
            video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager();
            boost::intrusive_ptr<video::CLight> light;
            // This yields the light object held by the driver's global parameter. Changing its
            // transformation in place is enough, so nothing is set back afterwards.
            ASSERT_TRUE(globals->getParameter(globals->getId("DynamicLight0"), 0, light));
            ASSERT_TRUE(light && light->getOwnTransformation());
            core::CMatrix4<f32>& t = *light->getOwnTransformation();
            t.makeIdentity();
            if (c.mode == 1) {
                // The direction is taken from elements 8 to 10, the matrix's z axis, while a
                // position sits in the translation.
                t[8] = c.light.X, t[9] = c.light.Y, t[10] = c.light.Z;
            } else {
                t.setTranslation(c.light);
            }
            authoring::SceneDatabaseBuilder builder;
            testkit::RecordingColladaFactory factory;
            boost::intrusive_ptr<video::CMaterial> material = fixedFunction(driver, c.mode);
            ASSERT_TRUE(material);
            factory.MakeMesh = [&](SGeometry*) { return barMesh(driver); };
            factory.MakeMaterial = [&](SMaterial*) { return material; };
            builder.image().Geometries.emplace_back().Id = "g";
            builder.addMaterial("m");
            // The only bone stays at the identity, so bind space and world space agree and the
            // expected colours follow straight from the light's world values.
            builder.addNode("bone0").ScopeId = "b0";
            builder.addInstance(builder.addNode("body"), EIK_CONTROLLER, "#skin").Materials.emplace_back().MaterialIndex = 0;
            typedef authoring::SceneDatabaseBuilder::SkinVertex SV;
            builder.addSkin("skin", "#g", {"b0"}, 1, std::vector<SV>(6, SV{{0}, {1}}));
            const std::string path = testkit::registerAs(builder, "skin_light.bdae");
            {
                CColladaDatabase db(path.c_str(), &factory);
                CRootSceneNode* root = db.constructScene(driver);
                ASSERT_NE(root, nullptr);
                auto* node = dynamic_cast<CSkinnedMeshSceneNode*>(root->getSceneNodeFromType(CSkinnedMeshSceneNode::Type));
                auto* mesh = node ? dynamic_cast<CSkinnedMesh*>(node->getMesh().get()) : nullptr;
                ASSERT_NE(mesh, nullptr);
                // The buffer is prepared by hand instead of through a draw, so that the generated
                // stream can be read here. releaseProcessBuffer() ends this once the colour has
                // been checked.
                ASSERT_TRUE(mesh->onPrepareBufferForRendering(EPBS_RENDER, driver, 0) & 4);
                // The generated colour is four floats, not the packed four bytes of the source
                // mesh. A stride of 0 means tightly packed, so vertex 2 then starts 2 * 16 = 32
                // bytes after the offset.
                const video::SVertexStream* colour =
                    mesh->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_COLOR0);
                ASSERT_NE(colour->Buffer, nullptr);
                // Vertex 2 lies at x = 0, y = -0.25: the way to (0, 10, 0) is still straight up.
                const u8* at = static_cast<const u8*>(colour->Buffer->getData()) + colour->Offset +
                               2 * (colour->Stride ? colour->Stride : 16);
                f32 rgba[4];
                std::memcpy(rgba, at, 16);
                // Vertex 2 suits both cases because its x is 0. Vertex 0, at x = -1, would see the
                // positional light along (1, 10.25, 0) and get a red of about 0.549.
                EXPECT_NEAR(rgba[0], c.colour.X, 1e-4f);
                EXPECT_NEAR(rgba[1], c.colour.Y, 1e-2f);
                EXPECT_NEAR(rgba[2], c.colour.Z, 1e-2f);
                EXPECT_EQ(rgba[3], 1.0f);
                mesh->releaseProcessBuffer(driver, 0);
                // The scene is dropped while the database it was built from still exists.
                root->drop();
            }
            CResFileManager::Inst->unload(path.c_str());
        }
        driver->drop();
    }
}

}  // namespace test_SkinnedMeshMesaTest
}  // namespace
