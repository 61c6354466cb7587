// The OpenGL ES 1.1 driver on Mesa: the same scenes drawn through it and through the
// OpenGL ES 2.0 driver read back the same pixels.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "support/FixedMaterials.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"
#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace test_FixedGLDriverTest {

using namespace eng;
using namespace eng::video;

namespace {

// Draws small scenes on headless Mesa contexts and reads pixels back. A scene is a function that
// takes a driver and a flag, and builds either a fixed-pipeline material or a GLSL one that
// computes the same colour; render() runs it on a fresh context, and the comparison test holds
// both results against each other and against worked-out colours. The remaining tests drive a
// context directly to check start-up, recovery from outside GL calls, index lists in client memory
// and the lighting switch. Sample positions count from the top left and are turned over for
// ReadPixels. A context has to outlive its driver, so it is declared first.
constexpr int W = 64, H = 64;

// The layout is repeated as byte offsets in makeStreams: position at 0, normal at 12, colour at
// 24, texture coordinates at 28, 36 bytes in all. A field added or moved here has to be changed
// there too.
struct SVertex {
    float X, Y, Z;
    float NX, NY, NZ;
    // Read as four bytes in memory order, red first, so on a little-endian machine the hex value
    // is written alpha, blue, green, red: 0xFF0000FF is opaque red.
    u32 Color;
    float U, V;
};

// Position, normal, colour and two texture coordinate sets (both from U, V) in one buffer.
boost::intrusive_ptr<CVertexStreams> makeStreams(IVideoDriver* driver, const std::vector<SVertex>& vertices)
{
    // Both texture coordinate sets point at offset 28, so a second unit samples at the same place
    // as the first. The GLSL scenes count on this when they use one varying for two textures.
    return testkit::makeInterleavedStreams(driver, vertices.data(), (u32)vertices.size(), sizeof(SVertex),
                                           {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
                                            {EVA_NORMAL, 12, EVAVT_FLOAT, 3},
                                            {EVA_COLOR0, 24, EVAVT_UBYTE, 4},
                                            {EVA_TEXCOORD0, 28, EVAVT_FLOAT, 2},
                                            {EVA_TEXCOORD1, 28, EVAVT_FLOAT, 2}},
                                           2);
}

// A screen-filling quad facing +z at depth z, of one colour, texture coordinates 0 to 1.
std::vector<SVertex> screenQuad(float z, u32 color = 0xFFFFFFFFu)
{
    // Strip order: top left, top right, bottom left, bottom right, so the triangles 0-1-2 and
    // 1-2-3 cover the screen. V is 0 at the top, which puts the first row of a texture's data at
    // the top of the picture.
    return {{-1, 1, z, 0, 0, 1, color, 0, 0},
            {1, 1, z, 0, 0, 1, color, 1, 0},
            {-1, -1, z, 0, 0, 1, color, 0, 1},
            {1, -1, z, 0, 0, 1, color, 1, 1}};
}

// Builds new streams for the quad on every call. It ends with a flush so that the pixels can be
// read as soon as it returns.
void drawQuad(IVideoDriver* driver, const boost::intrusive_ptr<CMaterial>& material, float z, u32 color = 0xFFFFFFFFu)
{
    CPrimitiveStream p;
    // Without indices the four vertices are taken in order, and a strip of four makes two
    // triangles.
    p.ElementCount = 4;
    p.VertexEnd = 4;
    p.IndexType = EIT_NONE;
    p.PrimitiveType = EPT_TRIANGLE_STRIP;
    driver->setMaterial(material, 0, nullptr);
    driver->draw(makeStreams(driver, screenQuad(z, color)), p, nullptr);
    driver->flush();
}

boost::intrusive_ptr<ITexture> solidTexture(IVideoDriver* driver, const char* name, const u8 rgba[4])
{
    // With a single texel the colour is the same at all texture coordinates from 0 to 1, so a
    // scene using it does not depend on filtering.
    return testkit::makeRGBATexture(driver, name, 1, 1, rgba);
}

// A 2 x 2 texture: red, green on top; blue, white below.
boost::intrusive_ptr<ITexture> checker(IVideoDriver* driver)
{
    // The quarter points sampled by the tests fall almost on the texel centres. Pixel 16 of 64 is
    // at u = 16.5 / 64 = 0.258 against a centre of 0.25, so even linear filtering would mix in
    // under 2 percent of the neighbour, about 4 of 255.
    static const u8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return testkit::makeRGBATexture(driver, "checker", 2, 2, texels);
}

// One unit modulating its texture with the vertex colour, as the fixed pipeline starts.
SFixedGLShaderTexEnv modulateUnit()
{
    SFixedGLShaderTexEnv env;
    env.EnvMode = ETEM_MODULATE;
    env.updateTextureFlags();
    return env;
}

boost::intrusive_ptr<CMaterial> glslMaterial(IVideoDriver* driver, const char* name, const char* vertex,
                                             const char* fragment)
{
    return testkit::makeMaterial(driver, name, testkit::makeGLSLShader(driver, name, vertex, fragment),
                                 testkit::passState(false, false));
}

void setTexture(const boost::intrusive_ptr<CMaterial>& m, const char* name, const boost::intrusive_ptr<ITexture>& t)
{
    // The parameter is looked up by name in the material's own renderer, so the same call serves
    // the fixed materials and the GLSL ones, whose sampler uniforms carry that name.
    m->setParameter(m->getMaterialRenderer()->getParameterID(name), 0, t);
}

// vPos passes on the position before any transformation. The fog and clip scenes use it as eye
// position, which holds because the scenes set no matrices.
const char* const PlainVertex = "attribute vec4 Vertex;\n"
                                "attribute vec4 Color;\n"
                                "attribute vec2 TexCoord0;\n"
                                "uniform mat4 WorldViewProjectionMatrix;\n"
                                "varying vec4 vColor;\n"
                                "varying vec2 vUV;\n"
                                "varying vec3 vPos;\n"
                                "void main() { vColor = Color; vUV = TexCoord0; vPos = Vertex.xyz;\n"
                                "  gl_Position = WorldViewProjectionMatrix * Vertex; }\n";

// --- the scenes ------------------------------------------------------------------

// Texture0 modulated by the vertex colour.
boost::intrusive_ptr<CMaterial> texturedMaterial(IVideoDriver* d, bool fixed)
{
    // Both branches have to compute texture times vertex colour. A change to one needs the same
    // change to the other, or the comparison of the two drivers loses its meaning.
    boost::intrusive_ptr<CMaterial> m;
    if (fixed) {
        SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(1);
        fs.TexEnv[0] = modulateUnit();
        m = testkit::makeFixedMaterial(d, "textured", SFixedGLShaderVertexState(), fs);
    } else {
        m = glslMaterial(d, "textured", testkit::TexturedVertexShader,
                         "precision mediump float;\n"
                         "uniform sampler2D Texture0;\n"
                         "varying vec4 vColor;\n"
                         "varying vec2 vUV;\n"
                         "void main() { gl_FragColor = texture2D(Texture0, vUV) * vColor; }\n");
    }
    return m;
}

void texturedQuad(IVideoDriver* d, bool fixed)
{
    boost::intrusive_ptr<CMaterial> m = texturedMaterial(d, fixed);
    ASSERT_TRUE(m);
    // The grey is 128 in each channel, so a full texel channel comes out as 255 * 128 / 255 = 128.
    // The red texel gives (128, 0, 0) and the white one (128, 128, 128), as the scene's samples
    // expect.
    setTexture(m, "Texture0", checker(d));
    // Half-grey vertices: the texture is modulated by the vertex colour.
    drawQuad(d, m, 0.f, 0xFF808080u);
}

// A green directional light at 60 degrees from a quad facing +z: the quad's diffuse is half green.
void addGreenLight(IVideoDriver* d)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    light->Type = ELT_DIRECTIONAL;
    // Ambient and specular are black, so the diffuse term alone decides the colour.
    light->AmbientColor = SColorf(0.f, 0.f, 0.f, 1.f);
    light->DiffuseColor = SColorf(0.f, 1.f, 0.f, 1.f);
    light->SpecularColor = SColorf(0.f, 0.f, 0.f, 1.f);
    // Written in place in the light's own matrix. The axis set below has unit length, 0.75 + 0.25
    // = 1, so its dot product with the normal is the cosine itself.
    core::CMatrix4<float>* t = light->getOwnTransformation();
    ASSERT_NE(t, nullptr);
    // Direction axis (elements 8 to 10) at 60 degrees from the quad's normal: cos = 0.5.
    (*t)[8] = 0.8660254f;
    (*t)[9] = 0.f;
    (*t)[10] = 0.5f;
    // Earlier lights are removed first, so this one is the only dynamic light when a shader with a
    // light count of 1 is drawn.
    d->deleteAllDynamicLights();
    d->addDynamicLight(light);
}

// A white material lit by one light, without ambient, emission or specular; with colour material
// the vertex colour stands for its ambient and diffuse colours.
boost::intrusive_ptr<CMaterial> fixedLitMaterial(IVideoDriver* d, bool colorMaterial = false)
{
    SFixedGLShaderVertexState vs;
    vs.setLightCount(1);
    // Off, the diffuse and ambient colours set below apply; on, the vertex colour takes their
    // place. The lighting-switch test turns it on.
    vs.setColorMaterialEnable(colorMaterial);
    boost::intrusive_ptr<CMaterial> m = testkit::makeFixedMaterial(d, "lit", vs, SFixedGLShaderFragmentState());
    // The lookups below go through the material's renderer, so a failed creation is passed on as
    // null for the caller to assert on.
    if (!m)
        return nullptr;
    const CMaterialRenderer& r = *m->getMaterialRenderer();
    // White diffuse with the other terms black leaves light colour times cosine: green 255 * 0.5,
    // about 128, and nothing in red or blue.
    m->setParameter(r.getParameterID(ESPT_DIFFUSE_COLOR), 0, SColor(255, 255, 255, 255));
    m->setParameter(r.getParameterID(ESPT_AMBIENT_COLOR), 0, SColor(0, 0, 0, 255));
    m->setParameter(r.getParameterID(ESPT_EMISSION_COLOR), 0, SColor(0, 0, 0, 255));
    m->setParameter(r.getParameterID(ESPT_SPECULAR_COLOR), 0, SColor(0, 0, 0, 255));
    return m;
}

void vertexLitMesh(IVideoDriver* d, bool fixed)
{
    // The light goes in before the material is made and drawn, and both branches use it: the fixed
    // one through GL lighting, the GLSL one through its LightDirection and LightDiffuseColor
    // uniforms.
    addGreenLight(d);
    boost::intrusive_ptr<CMaterial> m;
    if (fixed) {
        m = fixedLitMaterial(d);
    } else {
        // The diffuse term written out: dot((0, 0, 1), (0.866, 0, 0.5)) = 0.5, times the green
        // light gives (0, 0.5, 0). The max keeps a surface facing away from the light at black.
        m = glslMaterial(d, "lit",
                         "attribute vec4 Vertex;\n"
                         "attribute vec3 Normal;\n"
                         "uniform mat4 WorldViewProjectionMatrix;\n"
                         "uniform vec4 LightDirection;\n"
                         "uniform vec4 LightDiffuseColor;\n"
                         "varying vec4 vColor;\n"
                         "void main() {\n"
                         "  vColor = vec4(LightDiffuseColor.rgb * max(dot(Normal, LightDirection.xyz), 0.0), 1.0);\n"
                         "  gl_Position = WorldViewProjectionMatrix * Vertex; }\n",
                         testkit::ColorFragmentShader);
    }
    ASSERT_TRUE(m);
    drawQuad(d, m, 0.f);
    // The lights are kept by the driver and not by the material, so they are taken out again once
    // the mesh is drawn.
    d->deleteAllDynamicLights();
}

void linearFog(IVideoDriver* d, bool fixed)
{
    boost::intrusive_ptr<CMaterial> m;
    if (fixed) {
        SFixedGLShaderVertexState vs;
        vs.setFogMode(EFM_LINEAR);
        CGlobalMaterialParameterManager* g = d->getGlobalMaterialParameterManager();
        g->setParameter(g->getId("FogColor0"), 0, SColor(0, 0, 255, 255));
        // Start 0 and end 1 give GL's linear factor (end - depth) / (end - start) = (1 - 0.5) / 1
        // = 0.5 for the quad drawn below. Half red and half blue make (128, 0, 128). The shader's
        // 1 - abs(z) is the same formula for this range.
        g->setParameter(g->getId("FogStartEnd0"), 0, core::vector2d<float>(0.f, 1.f));
        m = testkit::makeFixedMaterial(d, "fog", vs, SFixedGLShaderFragmentState());
    } else {
        // Linear fog from 0 to 1 in eye depth towards blue, written out.
        m = glslMaterial(d, "fog", PlainVertex,
                         "precision mediump float;\n"
                         "varying vec4 vColor;\n"
                         "varying vec3 vPos;\n"
                         "void main() { float f = clamp(1.0 - abs(vPos.z), 0.0, 1.0);\n"
                         "  gl_FragColor = vec4(mix(vec3(0.0, 0.0, 1.0), vColor.rgb, f), 1.0); }\n");
    }
    ASSERT_TRUE(m);
    // Depth runs from 0 to 1 in the engine: the quad is half-way, fogged by half.
    drawQuad(d, m, 0.5f, 0xFF0000FFu);
}

void twoUnitsCombined(IVideoDriver* d, bool fixed)
{
    boost::intrusive_ptr<CMaterial> m;
    if (fixed) {
        SFixedGLShaderFragmentState fs;
        // Two units have to be active, or the second environment and its texture would take no
        // part in the result.
        fs.setActiveUnitCount(2);
        fs.TexEnv[0] = modulateUnit();
        // Unit 1 adds its texture to the previous unit's result through the combiner.
        SFixedGLShaderTexEnv add;
        // In combine mode the sources are named one by one. ADD takes argument 0 from this unit's
        // texture and argument 1 from what unit 0 produced, so the order of the units matters, not
        // that of the two arguments.
        add.EnvMode = ETEM_COMBINE;
        add.setRGBMode(ETCM_ADD);
        add.setRGBSource(0, ETCS_TEXTURE);
        add.setRGBSource(1, ETCS_PREVIOUS);
        add.updateTextureFlags();
        fs.TexEnv[1] = add;
        m = testkit::makeFixedMaterial(d, "combined", SFixedGLShaderVertexState(), fs);
    } else {
        m = glslMaterial(d, "combined", PlainVertex,
                         "precision mediump float;\n"
                         "uniform sampler2D Texture0;\n"
                         "uniform sampler2D Texture1;\n"
                         "varying vec4 vColor;\n"
                         "varying vec2 vUV;\n"
                         "void main() { gl_FragColor = vec4((texture2D(Texture0, vUV) * vColor).rgb +\n"
                         "  texture2D(Texture1, vUV).rgb, 1.0); }\n");
    }
    ASSERT_TRUE(m);
    // The channels do not overlap and stay below 255, so no sum is clamped: (200, 0, 0) + (0, 100,
    // 0) = (200, 100, 0). A missing unit shows as a zero in its own channel.
    const u8 red[4] = {200, 0, 0, 255}, green[4] = {0, 100, 0, 255};
    setTexture(m, "Texture0", solidTexture(d, "red", red));
    setTexture(m, "Texture1", solidTexture(d, "green", green));
    drawQuad(d, m, 0.f);
}

void clipPlane(IVideoDriver* d, bool fixed)
{
    // The shader imitates the plane by discarding fragments with x below 0. The left half keeps
    // the black of the clear and the right half shows the vertex colour 0xFF00FFFF, which is
    // yellow in red-first byte order.
    boost::intrusive_ptr<CMaterial> m =
        fixed ? testkit::makeFixedClipMaterial(d, 0)
              : glslMaterial(d, "clip", PlainVertex,
                             "precision mediump float;\n"
                             "varying vec4 vColor;\n"
                             "varying vec3 vPos;\n"
                             "void main() { if (vPos.x < 0.0) discard; gl_FragColor = vColor; }\n");
    ASSERT_TRUE(m);
    drawQuad(d, m, 0.f, 0xFF00FFFFu);
    d->setMaterial(nullptr, 0, nullptr);
}

// A position counted from the top left and the colour expected there, 0 to 255 per channel. Alpha
// is not compared, so a scene's two materials may differ in it.
struct SSample {
    int X, Y;
    int R, G, B;
};

// The flag given to Draw chooses the fixed-pipeline material when true and the GLSL one when
// false; it has to match the kind of driver passed with it.
struct SScene {
    const char* Name;
    std::function<void(IVideoDriver*, bool)> Draw;
    std::vector<SSample> Samples;
};

// Samples lie well inside areas of one colour. For the clip plane, pixel 16 is at x = 16.5 / 32 -
// 1 = -0.48 and is cut away, while pixel 48 is at x = 0.52 and is kept.
const SScene Scenes[] = {
    {"textured quad",
     texturedQuad,
     {{W / 4, H / 4, 128, 0, 0}, {3 * W / 4, H / 4, 0, 128, 0}, {W / 4, 3 * H / 4, 0, 0, 128},
      {3 * W / 4, 3 * H / 4, 128, 128, 128}}},
    {"vertex-lit mesh", vertexLitMesh, {{W / 2, H / 2, 0, 128, 0}}},
    {"linear fog", linearFog, {{W / 2, H / 2, 128, 0, 128}}},
    {"two texture units combined", twoUnitsCombined, {{W / 2, H / 2, 200, 100, 0}}},
    {"clip plane", clipPlane, {{W / 4, H / 2, 0, 0, 0}, {3 * W / 4, H / 2, 255, 255, 0}}},
};

// A headless W x H context of the API.
bool createContext(platform::GLContext& ctx, platform::GLApi api)
{
    platform::GLContextParams p;
    p.width = W;
    p.height = H;
    p.api = api;
    return ctx.Create(p);
}

// Draws the scene on a fresh context of the API and reads the samples back.
std::vector<std::vector<int>> render(const SScene& scene, bool fixed)
{
    // Declared before the driver is made, and the driver is dropped before the return destroys it.
    // A new context for each call keeps GL state from passing between scenes.
    platform::GLContext ctx;
    std::vector<std::vector<int>> out;
    if (!createContext(ctx, fixed ? platform::GLApi::ES1 : platform::GLApi::ES2)) {
        // The ASSERT macros need a function that returns void, so the failure is recorded by hand.
        // The empty result then stops the caller at its size check before it reads a sample.
        ADD_FAILURE() << "no headless context";
        return out;
    }
    IVideoDriver* d = fixed ? createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H))
                            : createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(W, H));
    if (!d) {
        ADD_FAILURE() << "no driver";
        return out;
    }
    // The black clear is also the colour expected where a scene draws nothing, as in the cut half
    // of the clip-plane scene.
    d->beginScene(true, true, SColor(0, 0, 0, 255));
    scene.Draw(d, fixed);
    // Read before endScene, while the frame just drawn is still in the buffer.
    for (const SSample& s : scene.Samples) {
        u8 px[4] = {};
        // ReadPixels counts rows from the bottom, so the sample's row is turned over: y = 16 from
        // the top is row 64 - 1 - 16 = 47.
        if (fixed)
            ctx.GLES1()->ReadPixels(s.X, H - 1 - s.Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            ctx.GLES2()->ReadPixels(s.X, H - 1 - s.Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        out.push_back({px[0], px[1], px[2]});
    }
    d->endScene();
    d->drop();
    return out;
}

::testing::AssertionResult within(const std::vector<int>& got, int r, int g, int b, int tolerance)
{
    // The size is tested first, so an empty result is reported as "no pixel" instead of being
    // indexed. The tolerance is per channel and inclusive: with 4, a 124 passes against 128 and a
    // 123 does not.
    if (got.size() == 3 && std::abs(got[0] - r) <= tolerance && std::abs(got[1] - g) <= tolerance &&
        std::abs(got[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    if (got.size() != 3)
        return ::testing::AssertionFailure() << "no pixel";
    return ::testing::AssertionFailure() << "pixel " << got[0] << " " << got[1] << " " << got[2];
}

} // namespace

TEST(FixedGLDriverTest, StartsOnAnES1ContextAndClears)
{
    testkit::ImageLogRecorder log;
    platform::GLContext ctx;
    ASSERT_TRUE(createContext(ctx, platform::GLApi::ES1));
    IVideoDriver* d = createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDriverType(), EDT_OGLES1);
    // OpenGL ES 1.1 guarantees at least one user clip plane, and 6 is the most this test accepts
    // from the driver.
    EXPECT_GE(d->getMaxUserClipPlanes(), 1u);
    EXPECT_LE(d->getMaxUserClipPlanes(), 6u);
    // Nothing is drawn in this test, so the pixel read below is the clear colour itself. Three
    // different channel values would also show a swap of red and blue.
    ASSERT_TRUE(d->beginScene(true, true, SColor(200, 40, 10, 255)));
    u8 px[4] = {};
    ctx.GLES1()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_TRUE(within({px[0], px[1], px[2]}, 200, 40, 10, 2));
    EXPECT_TRUE(d->endScene());
    d->drop();
    // A missing function table must be refused with null, as the callers that test the returned
    // driver rely on.
    EXPECT_EQ(createOpenGLES1Driver(nullptr, nullptr, core::dimension2d<int>(W, H)), nullptr);
}

TEST(FixedGLDriverTest, SameScenesSamePixelsOnBothDrivers)
{
    testkit::ImageLogRecorder log;
    for (const SScene& scene : Scenes) {
        SCOPED_TRACE(scene.Name);
        const std::vector<std::vector<int>> es1 = render(scene, true);
        const std::vector<std::vector<int>> es2 = render(scene, false);
        // Both sizes are asserted because the loop indexes the two results by the scene's samples.
        // A render without a context or driver returns an empty list and ends the test here.
        ASSERT_EQ(es1.size(), scene.Samples.size());
        ASSERT_EQ(es2.size(), scene.Samples.size());
        for (std::size_t i = 0; i < scene.Samples.size(); ++i) {
            const SSample& s = scene.Samples[i];
            SCOPED_TRACE(::testing::Message() << "sample " << s.X << "," << s.Y);
            // Two checks, since the drivers could agree on a wrong picture: they must be within 4
            // of each other, and the fixed one within 8 of the worked-out colour. The wider margin
            // leaves room for rounding such as 127.5 to 127 or 128.
            EXPECT_TRUE(within(es1[i], es2[i][0], es2[i][1], es2[i][2], 4)) << "ES 1.1 against ES 2.0";
            EXPECT_TRUE(within(es1[i], s.R, s.G, s.B, 8)) << "ES 1.1 against the expected colour";
        }
    }
}

// GL code outside the driver leaves the context in another state; after restoreShadowState the
// driver draws what it would have drawn, on both API levels, even where its caches skip equal values.
TEST(FixedGLDriverTest, RestoreShadowStateUndoesForeignGLCalls)
{
    testkit::ImageLogRecorder log;
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "ES 1.1" : "ES 2.0");
        platform::GLContext ctx;
        ASSERT_TRUE(createContext(ctx, fixed ? platform::GLApi::ES1 : platform::GLApi::ES2));
        IVideoDriver* d = fixed ? createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H))
                                : createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(W, H));
        ASSERT_NE(d, nullptr);
        boost::intrusive_ptr<CMaterial> m = texturedMaterial(d, fixed);
        ASSERT_TRUE(m);
        static const u8 blue[4] = {0, 0, 255, 255};
        // Blue for the first draw and the checker for the second make a stale binding visible. If
        // the driver still believed unit 0 was active, the checker would go to unit 1 and the quad
        // would stay blue.
        setTexture(m, "Texture0", solidTexture(d, "blue", blue));
        ASSERT_TRUE(d->beginScene(true, true, SColor(0, 0, 0, 255)));
        // This first draw fills the driver's caches. Without it the foreign calls below would
        // contradict nothing the driver had remembered.
        drawQuad(d, m, 0.f);

        // A quarter viewport, another active unit and, in ES 1.1, another matrix stack and client unit.
        if (fixed) {
            // Only the lower left quarter would be drawn if this viewport stayed in force, so the
            // samples in the other quarters would miss their colours.
            ctx.GLES1()->Viewport(0, 0, W / 2, H / 2);
            ctx.GLES1()->ActiveTexture(GL_TEXTURE1);
            ctx.GLES1()->ClientActiveTexture(GL_TEXTURE1);
            ctx.GLES1()->MatrixMode(GL_PROJECTION);
        } else {
            ctx.GLES2()->Viewport(0, 0, W / 2, H / 2);
            ctx.GLES2()->ActiveTexture(GL_TEXTURE1);
        }
        // Has to come after the foreign calls and before the next use of the driver, which would
        // otherwise skip state it believes is still set.
        d->restoreShadowState();

        d->clearBuffers(3);
        setTexture(m, "Texture0", checker(d));
        drawQuad(d, m, 0.f);
        // The vertices are white here, so the texels appear at full strength, 255 and not the 128
        // of the textured scene.
        const SSample samples[] = {{W / 4, H / 4, 255, 0, 0}, {3 * W / 4, H / 4, 0, 255, 0},
                                   {W / 4, 3 * H / 4, 0, 0, 255}, {3 * W / 4, 3 * H / 4, 255, 255, 255}};
        for (const SSample& sample : samples) {
            u8 px[4] = {};
            if (fixed)
                ctx.GLES1()->ReadPixels(sample.X, H - 1 - sample.Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            else
                ctx.GLES2()->ReadPixels(sample.X, H - 1 - sample.Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            EXPECT_TRUE(within({px[0], px[1], px[2]}, sample.R, sample.G, sample.B, 8))
                << "at " << sample.X << "," << sample.Y;
        }
        d->endScene();
        // The material is released before the driver it was made with is dropped.
        m = nullptr;
        d->drop();
    }
}

// Index lists the driver makes in client memory (unindexed quads, the line loops of a fan) are drawn
// with no index buffer bound, whatever the draw before left bound; a fan's own indices are read
// from its buffer's client copy even when GL holds the buffer.
TEST(FixedGLDriverTest, ClientIndexListsAreNotReadFromTheLastIndexBuffer)
{
    testkit::ImageLogRecorder log;
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "ES 1.1" : "ES 2.0");
        platform::GLContext ctx;
        ASSERT_TRUE(createContext(ctx, fixed ? platform::GLApi::ES1 : platform::GLApi::ES2));
        IVideoDriver* d = fixed ? createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H))
                                : createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(W, H));
        ASSERT_NE(d, nullptr);
        boost::intrusive_ptr<CMaterial> m =
            fixed ? testkit::makeFixedMaterial(d, "plain", SFixedGLShaderVertexState(), SFixedGLShaderFragmentState())
                  : glslMaterial(d, "plain", testkit::ColorVertexShader, testkit::ColorFragmentShader);
        ASSERT_TRUE(m);
        // Reads one red channel at a position counted from the top left. Black and green both give
        // 0 there, so 255 can come from the red geometry alone.
        auto red = [&](int x, int y) {
            u8 px[4] = {};
            if (fixed)
                ctx.GLES1()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            else
                ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            return (int)px[0];
        };
        static u16 indices[4] = {0, 1, 2, 3};
        CPrimitiveStream indexed;
        // A static index buffer, so that GL may hold it and leave it bound for the draw that
        // follows. That leftover binding is what the test is about.
        indexed.IndexBuffer = d->createBuffer(EBT_INDEX, EBU_STATIC, sizeof(indices), indices, false);
        indexed.IndexType = EIT_16BIT;
        indexed.VertexEnd = 4;
        const u32 green = 0xFF00FF00u, redColour = 0xFF0000FFu;
        // The four corners of [-0.5, 0.5] in order round the square: a fan and a quad alike.
        auto square = [](u32 colour) {
            return std::vector<SVertex>{{-0.5f, 0.5f, 0, 0, 0, 1, colour, 0, 0},
                                        {0.5f, 0.5f, 0, 0, 0, 1, colour, 0, 0},
                                        {0.5f, -0.5f, 0, 0, 0, 1, colour, 0, 0},
                                        {-0.5f, -0.5f, 0, 0, 0, 1, colour, 0, 0}};
        };
        ASSERT_TRUE(d->beginScene(true, true, SColor(0, 0, 0, 255)));
        // Set once for both draws below, with no flush between them, so the quad list directly
        // follows the indexed triangle.
        d->setMaterial(m, 0, nullptr);
        // A triangle from the GL index buffer, then a quad list without indices.
        indexed.ElementCount = 3;
        indexed.PrimitiveType = EPT_TRIANGLES;
        d->draw(makeStreams(d, square(green)), indexed, nullptr);
        CPrimitiveStream quads;
        quads.ElementCount = 4;
        quads.VertexEnd = 4;
        quads.IndexType = EIT_NONE;
        quads.PrimitiveType = EPT_QUADS;
        d->draw(makeStreams(d, square(redColour)), quads, nullptr);
        d->flush();
        // Pixel (24, 40) lies at about (-0.23, -0.27), in the lower left half that the green
        // triangle leaves free. It turns red only if the quad list is drawn from its own indices.
        EXPECT_EQ(red(W / 2 - 8, H / 2 + 8), 255) << "the quad list covers the square";

        // In line mode the fan of the GL index buffer is drawn as loops round its triangles.
        d->clearBuffers(1);
        // The line mode goes into the render state of the material's renderer, so the material is
        // set again afterwards for the next draw.
        detail::renderpass::SRenderState lines = testkit::passState(false, false);
        lines.setPolygonModeFront(EPM_LINE);
        m->getMaterialRenderer()->setRenderState(0, 0, lines);
        d->setMaterial(m, 0, nullptr);
        // All four indices now: the fan gives the triangles 0-1-2 and 0-2-3, each drawn as a loop
        // of its own.
        indexed.ElementCount = 4;
        indexed.PrimitiveType = EPT_TRIANGLE_FAN;
        d->draw(makeStreams(d, square(redColour)), indexed, nullptr);
        d->flush();
        // The upper edge at y = 0.5 falls at (1 - 0.5) * 32 = 16, right between two rows of
        // pixels. Rows 15 to 17 are searched and the brightest taken, so the rounding of the line
        // does not matter.
        int edge = 0;
        for (int y = H / 4 - 1; y <= H / 4 + 1; ++y)
            edge = std::max(edge, red(W / 2, y));
        EXPECT_EQ(edge, 255) << "the fan's upper edge";
        // The same pixel as before, which lies off the square's outline and off the diagonal the
        // two loops share. A filled fan would turn it red.
        EXPECT_EQ(red(W / 2 - 8, H / 2 + 8), 0) << "a loop is not filled";
        d->endScene();
        m = nullptr;
        d->drop();
    }
}

// The material's lighting switch on Mesa: off, the lit quad shows its white vertex colour and GL
// lighting is off; on again, the same material shows the half-green light.
TEST(FixedGLDriverTest, AMaterialSwitchedOffDrawsItsLitShaderUnlit)
{
    testkit::ImageLogRecorder log;
    platform::GLContext ctx;
    ASSERT_TRUE(createContext(ctx, platform::GLApi::ES1));
    IVideoDriver* d = createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H));
    ASSERT_NE(d, nullptr);
    addGreenLight(d);
    // Colour material is on, so the white vertices also serve as the diffuse colour: the lit
    // result is half of the green light, and the unlit one the plain white.
    boost::intrusive_ptr<CMaterial> m = fixedLitMaterial(d, true);
    ASSERT_TRUE(m);
    // Off, on and off again, so both directions are checked on one material. The last row would
    // fail if lighting, once enabled, stayed on.
    const struct {
        bool light;
        int r, g, b;
    } cases[] = {{false, 255, 255, 255}, {true, 0, 128, 0}, {false, 255, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light ? "switched on" : "switched off");
        // Each pass clears to black first, so a quad that was not drawn cannot pass with the
        // colour of the pass before.
        ASSERT_TRUE(d->beginScene(true, true, SColor(0, 0, 0, 255)));
        m->setLightEnable(c.light);
        drawQuad(d, m, 0.f);
        // Asks GL itself and not the driver, so a driver whose own record disagrees with the
        // context is caught even where the pixel looks right.
        EXPECT_EQ(ctx.GLES1()->IsEnabled(GL_LIGHTING) == GL_TRUE, c.light);
        u8 px[4] = {};
        ctx.GLES1()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_TRUE(within({px[0], px[1], px[2]}, c.r, c.g, c.b, 8));
        d->endScene();
    }
    // The light and the material are let go before the driver, and the driver before the context,
    // which is destroyed at the end of the test.
    d->deleteAllDynamicLights();
    m = nullptr;
    d->drop();
}

}  // namespace test_FixedGLDriverTest
}  // namespace
