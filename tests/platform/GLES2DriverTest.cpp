// The OpenGL ES 2.0 driver drawing on Mesa (headless EGL), pixels read back.
#include "Game/platform/linux/GLContext.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"
#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace eng;
using namespace eng::video;

namespace {

// The tests count on this size: pixel() flips y with H, the wrap test divides the width into
// quarters of 16 pixels, and the viewport test expects 64 itself as a colour value. Changing
// either number means recomputing the expected colours.
constexpr int W = 64, H = 64;

// The layout is tied to the offsets in makeStreams(): three floats end at byte 12, the colour
// takes bytes 12 to 15, and the coordinates start at byte 16. A new or moved field has to be
// matched there.
struct SVertex {
    float X, Y, Z;
    u32 Color;
    float U, V;
};

// Position, colour and texture coordinate 0 interleaved in one buffer of the given usage.
// With decode, the positions are quantised: scale and offset (decode[0], decode[1]) give the real ones.
boost::intrusive_ptr<CVertexStreams> makeStreams(IVideoDriver* driver, const std::vector<SVertex>& vertices,
                                                 E_BUFFER_USAGE usage, const core::vector3d<f32>* decode = nullptr)
{
    // The stride is sizeof(SVertex). The colour is read as four separate bytes, so on a
    // little-endian machine 0xFF0000FF is the sequence FF 00 00 FF, opaque red, and 0xFF00FF00 is
    // opaque green.
    return testkit::makeInterleavedStreams(
        driver, vertices.data(), (u32)vertices.size(), sizeof(SVertex),
        {{EVA_POSITION, 0, EVAVT_FLOAT, 3}, {EVA_COLOR0, 12, EVAVT_UBYTE, 4}, {EVA_TEXCOORD0, 16, EVAVT_FLOAT, 2}}, 1,
        usage, decode);
}

// Describes a draw that takes the vertices in stored order, without an index buffer. The count is
// both the number of elements and the end of the vertex range; fields not set here keep what
// CPrimitiveStream constructs them with.
CPrimitiveStream unindexed(u32 count, E_PRIMITIVE_TYPE type)
{
    CPrimitiveStream p;
    p.ElementCount = count;
    p.VertexEnd = count;
    p.IndexType = EIT_NONE;
    p.PrimitiveType = (u16)type;
    return p;
}

// A quad over clip space [x1, x2] x [y1, y2] with texture coordinates [0, uMax] x [0, 1].
std::vector<SVertex> quad(float x1, float y1, float x2, float y2, float uMax, u32 color = 0xFFFFFFFFu)
{
    // The corners zigzag (x1 y1, x2 y1, x1 y2, x2 y2) because the quad is drawn as a triangle
    // strip; going round the outline instead would leave part of it uncovered. v is 0 at y1, so
    // callers that pass y1 = 1 and y2 = -1 get the texture's first row at the top of the screen.
    return {{x1, y1, 0, color, 0, 0}, {x2, y1, 0, color, uMax, 0}, {x1, y2, 0, color, 0, 1}, {x2, y2, 0, color, uMax, 1}};
}

// Gives each test its own context and driver. A test usually begins a scene, draws through
// drawWith(), which also flushes, and compares pixel() with near() before it ends the scene.
struct GLES2DriverTest : ::testing::Test {
    void SetUp() override
    {
        platform::GLContextParams p;
        p.width = W;
        p.height = H;
        p.api = platform::GLApi::ES2;
        // A failed ASSERT leaves SetUp() at once and googletest skips the test body, but
        // TearDown() still runs.
        ASSERT_TRUE(Ctx.Create(p)) << "no headless OpenGL ES 2.0 context";
        Driver = createOpenGLES2Driver(nullptr, Ctx.GLES2(), core::dimension2d<int>(W, H));
        ASSERT_NE(Driver, nullptr);
    }
    void TearDown() override
    {
        // Driver is still null when SetUp() stopped early. The drop happens here, not in a
        // destructor, so the driver is released while Ctx, a member of the fixture, still exists.
        if (Driver)
            Driver->drop();
    }

    // RGBA of the pixel at (x, y), y counted from the top.
    std::vector<int> pixel(int x, int y)
    {
        // glReadPixels counts rows from the bottom, hence the flip: pixel(x, 0) reads GL row 63.
        // It reads the framebuffer bound at that moment, so draws must have been flushed and a
        // pushed render target popped before the screen is checked.
        u8 px[4] = {};
        Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }
    // Each channel may be off by 3, which absorbs rounding such as 0.5 * 255 = 127.5 against an
    // expected 128. Alpha is not compared. The result type lets a failing EXPECT_TRUE print the
    // colour that was read.
    static ::testing::AssertionResult near(const std::vector<int>& got, int r, int g, int b)
    {
        if (std::abs(got[0] - r) <= 3 && std::abs(got[1] - g) <= 3 && std::abs(got[2] - b) <= 3)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel " << got[0] << " " << got[1] << " " << got[2];
    }
    boost::intrusive_ptr<CMaterial> colorMaterial()
    {
        return testkit::makeColourMaterial(Driver);
    }
    boost::intrusive_ptr<CMaterial> texturedMaterial(const boost::intrusive_ptr<ITexture>& texture)
    {
        // The result is null if the material could not be made; the texture is then not set.
        boost::intrusive_ptr<CMaterial> m = testkit::makeMaterial(
            Driver, "textured",
            testkit::makeGLSLShader(Driver, "textured", testkit::TexturedVertexShader, testkit::TexturedFragmentShader),
            testkit::passState(false, false));
        // The sampler is found by its type, the first texture parameter from id 0 on, so the
        // shader's name for it does not matter here.
        if (m)
            m->setParameter(m->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0), 0, texture);
        return m;
    }
    // A 2 x 2 texture: red, green in the top row; blue, white below.
    boost::intrusive_ptr<ITexture> checker(E_TEXTURE_FILTER_TYPE filter, E_TEXTURE_WRAP_MODE wrap)
    {
        // Four texels of four bytes, row by row. Both sides are powers of two, which OpenGL ES 2.0
        // requires for the repeat and mirror wrap modes.
        static const u8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        boost::intrusive_ptr<ITexture> t = testkit::makeRGBATexture(Driver, "checker", 2, 2, texels);
        if (!t)
            return t;
        // The quads here magnify the texture, but both filters are set so that the result does not
        // hang on which one applies. Neither nearest nor linear filtering needs mipmaps.
        t->setMinFilter(filter);
        t->setMagFilter(filter);
        t->setWrapU(wrap);
        t->setWrapV(wrap);
        return t;
    }
    // A 1 x 1 texture of that colour.
    boost::intrusive_ptr<ITexture> solidTexture(const char* name, const u8 rgba[4])
    {
        // With a single texel the colour is the same at every coordinate, so a test using it
        // depends only on which texture a sampler reads.
        return testkit::makeRGBATexture(Driver, name, 1, 1, rgba);
    }
    // Draws the vertices as one triangle strip, three giving a triangle and four a quad. The flush
    // makes the result visible to a pixel() call that follows.
    void drawWith(const boost::intrusive_ptr<CMaterial>& material, const std::vector<SVertex>& vertices,
                  E_BUFFER_USAGE usage = EBU_STATIC)
    {
        Driver->setMaterial(material, 0, nullptr);
        Driver->draw(makeStreams(Driver, vertices, usage), unindexed((u32)vertices.size(), EPT_TRIANGLE_STRIP), nullptr);
        Driver->flush();
    }

    platform::GLContext Ctx;
    // The fixture owns one reference, taken from createOpenGLES2Driver() in SetUp() and given up
    // by drop() in TearDown().
    IVideoDriver* Driver = nullptr;
    testkit::ImageLogRecorder Log;
};

TEST_F(GLES2DriverTest, StartsOnTheContextAndClears)
{
    EXPECT_EQ(Driver->getDriverType(), EDT_OGLES2);
    // rfind with position 0 can only match at the very start, so this asks whether the name begins
    // with "OpenGL ES".
    EXPECT_EQ(std::string(Driver->getDriverName().c_str()).rfind("OpenGL ES", 0), 0u);
    EXPECT_TRUE(Driver->hasCapability(0x1 | 0x800));
    EXPECT_LE(Driver->getTextureUnitCount(), 4u);
    EXPECT_EQ(Driver->getScreenSize(), core::dimension2d<int>(W, H));
    ASSERT_TRUE(Driver->beginScene(true, true, SColor(200, 40, 10, 255)));
    // Two opposite corners show that the clear covers the whole surface, and three different
    // channel values would expose swapped channels.
    EXPECT_TRUE(near(pixel(0, 0), 200, 40, 10));
    EXPECT_TRUE(near(pixel(W - 1, H - 1), 200, 40, 10));
    EXPECT_TRUE(Driver->endScene());
}

TEST_F(GLES2DriverTest, ColouredTriangleFromDeviceAndClientMemory)
{
    // The same triangle is drawn from both kinds of buffer and must look the same.
    for (E_BUFFER_USAGE usage : {EBU_STATIC, EBU_MEMORY}) {
        SCOPED_TRACE(usage);
        Driver->beginScene(true, true, SColor(0, 0, 0, 255));
        boost::intrusive_ptr<CMaterial> m = colorMaterial();
        ASSERT_TRUE(m);
        // Lower left half of the screen, red (colours are bytes r g b a in memory).
        const u32 red = 0xFF0000FFu;
        drawWith(m, {{-1, -1, 0, red, 0, 0}, {1, -1, 0, red, 0, 0}, {-1, 1, 0, red, 0, 0}}, usage);
        // The slanted edge runs from the top left corner to the bottom right one. Pixel (4, 60)
        // lies well below it and (60, 4) well above, so neither depends on how the edge itself is
        // rasterised.
        EXPECT_TRUE(near(pixel(4, H - 4), 255, 0, 0)) << "inside";
        EXPECT_TRUE(near(pixel(W - 4, 4), 0, 0, 0)) << "outside";
        Driver->endScene();
        // Read after endScene(). The second round also expects 1, so the count must start afresh
        // for each scene.
        EXPECT_EQ(Driver->getDrawCallCount(), 1u);
    }
}

TEST_F(GLES2DriverTest, TexturedQuadSamplesWithEachFilterAndWrap)
{
    // The quad's u runs from 0 to 2: the right half shows what the wrap mode makes of u > 1.
    struct Case {
        E_TEXTURE_WRAP_MODE wrap;
        int red[4];  // per quarter of the width, on the top row: red (1) or green (0)
    } cases[] = {
        {ETWM_REPEAT, {1, 0, 1, 0}},
        {ETWM_CLAMP_TO_EDGE, {1, 0, 0, 0}},
        {ETWM_MIRROR, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap);
        Driver->beginScene(true, true, SColor(0, 0, 0, 255));
        drawWith(texturedMaterial(checker(ETFT_NEAREST, c.wrap)), quad(-1, 1, 1, -1, 2.f));
        // The samples at x = 8, 24, 40 and 56 have u of about 0.27, 0.77, 1.27 and 1.77, where u
        // below 0.5 is red and above is green. Repeat turns the last two into 0.27 and 0.77 (red,
        // green), clamping holds both at the right edge (green, green), and mirroring gives 0.73
        // and 0.23 (green, red).
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(c.red[q] ? near(pixel(q * 16 + 8, 8), 255, 0, 0) : near(pixel(q * 16 + 8, 8), 0, 255, 0))
                << "quarter " << q;
        EXPECT_TRUE(near(pixel(8, H - 8), 0, 0, 255)) << "bottom row of the texture";
        Driver->endScene();
    }
    // Linear filtering mixes the neighbours between the texel centres.
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    // At x = 32, u is about 0.51, nearly midway between the texel centres at 0.25 and 0.75, so red
    // and green both come out near half. Row 8 lies above the centre of the top texel row;
    // clamping keeps the bottom row from being mixed in.
    drawWith(texturedMaterial(checker(ETFT_LINEAR, ETWM_CLAMP_TO_EDGE)), quad(-1, 1, 1, -1, 1.f));
    const std::vector<int> mid = pixel(W / 2, 8);
    // The wide limits only have to rule out nearest filtering, which would give 0 or 255 in each
    // channel.
    EXPECT_GT(mid[0], 60);
    EXPECT_LT(mid[0], 200);
    EXPECT_GT(mid[1], 60);
    EXPECT_LT(mid[1], 200);
    Driver->endScene();
}

TEST_F(GLES2DriverTest, TwoSamplersOfOnePassGetTheirOwnUnits)
{
    // Each sampler supplies a different channel, so mistakes can be told apart: both reading the
    // red texture gives red, both reading the green one gives green, and swapped textures give
    // black. Only the right assignment gives yellow.
    const char* fragment = "precision mediump float;\n"
                           "uniform sampler2D Texture;\n"
                           "uniform sampler2D Texture1;\n"
                           "varying vec4 vColor;\n"
                           "varying vec2 vUV;\n"
                           "void main() { gl_FragColor = vec4(texture2D(Texture, vUV).r, texture2D(Texture1, vUV).g, 0.0, 1.0); }\n";
    boost::intrusive_ptr<CMaterial> m = testkit::makeMaterial(
        Driver, "two", testkit::makeGLSLShader(Driver, "two", testkit::TexturedVertexShader, fragment),
        testkit::passState(false, false));
    ASSERT_TRUE(m);
    const CMaterialRenderer& r = *m->getMaterialRenderer();
    const u16 first = r.getParameterID(ESPT_TEXTURE, 0);
    // The search resumes just after the first match; starting at 0 again would return the same
    // sampler. 0xFFFF means that none was found.
    const u16 second = r.getParameterID(ESPT_TEXTURE, (u16)(first + 1));
    ASSERT_NE(second, 0xFFFF);
    const u8 red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    m->setParameter(first, 0, solidTexture("red", red));
    m->setParameter(second, 0, solidTexture("green", green));
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    drawWith(m, quad(-1, 1, 1, -1, 1.f));
    EXPECT_TRUE(near(pixel(W / 2, H / 2), 255, 255, 0)) << "red from one unit, green from the other";
    Driver->endScene();
}

// The material renderer is assembled by hand here so that one sampler can be bound to a material
// parameter and the other to a global one within the same pass.
TEST_F(GLES2DriverTest, SamplersAreNumberedOncePerPassAcrossMaterialAndGlobals)
{
    const char* fragment =
        "precision mediump float;\n"
        "uniform sampler2D Texture;\n"
        "uniform sampler2D GlobalTexture;\n"
        "varying vec4 vColor;\n"
        "varying vec2 vUV;\n"
        "void main() { gl_FragColor = vec4(texture2D(Texture, vUV).g, texture2D(GlobalTexture, vUV).b, 0.0, 1.0); }\n";
    boost::intrusive_ptr<CGLSLShader> shader =
        testkit::makeGLSLShader(Driver, "globals", testkit::TexturedVertexShader, fragment);
    ASSERT_TRUE(shader);
    CGlobalMaterialParameterManager* globals = Driver->getGlobalMaterialParameterManager();
    const u16 gid = globals->addParameter("GlobalTexture", ESPT_TEXTURE, ESPVT_SAMPLER2D, 1, 0);
    ASSERT_NE(gid, 0xFFFF);
    // The material's texture and a global sampler (unset: the missing-texture place-holder).
    SShaderParameterDef def;
    def.Name = "Texture";
    def.Type = ESPT_TEXTURE;
    def.ValueType = ESPVT_SAMPLER2D;
    def.ArraySize = 1;
    def.Index = 0;
    const SShaderParameterDef* defs[1] = {&def};
    // One entry for each shader parameter. Those whose names are not matched below stay unbound.
    std::vector<u16> bindings(shader->getTotalParameterCount(), UnboundParameter);
    // The index within the vertex stage is used directly as the index into bindings, so this
    // relies on that stage's parameters coming first in the table.
    for (u16 i = 0; i < shader->getParameterCount(ESS_VERTEX); ++i) {
        const std::string name = shader->getParameterDef(i, ESS_VERTEX)->Name.c_str();
        if (name == "Texture")
            bindings[i] = 0;
        else if (name == "GlobalTexture")
            bindings[i] = (u16)(0x8000 | gid);
    }
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "t";
    detail::material_renderer_manager::SPassDesc pass;
    pass.RenderState = testkit::passState(false, false);
    pass.Shader = shader;
    pass.HasShaderParameters = true;
    list[0].Passes.push_back(pass);
    boost::intrusive_ptr<CMaterialRenderer> r = CMaterialRenderer::allocate(
        Driver, 0, "globals", list, 1, defs, sizeof(void*), (u16)bindings.size(), bindings.data(), globals);
    ASSERT_TRUE(r);
    boost::intrusive_ptr<CMaterial> m = CMaterial::allocate(r, "m");
    const u8 green[4] = {0, 255, 0, 255};
    // The parameter id is 0 because the renderer was given a single definition.
    m->setParameter(0, 0, solidTexture("green", green));
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    drawWith(m, quad(-1, 1, 1, -1, 1.f));
    // Red shows the green channel of the material's texture, and green shows the place-holder's
    // blue channel, about 128. Had both samplers read the material's texture, green would be 0.
    EXPECT_TRUE(near(pixel(W / 2, H / 2), 255, 128, 0)) << "green from the material, the place-holder from the global";
    Driver->endScene();
    // Leaves the driver without a current material before the local material, renderer and shader
    // references go out of scope.
    Driver->setMaterial(nullptr, 0, nullptr);
}

TEST_F(GLES2DriverTest, AutomaticViewportParametersAndPositionDecoding)
{
    // The shader writes the viewport values as colours: a width and a height of 64, divided by
    // 255, read back as 64, and 32 / 64 = 0.5 reads back as about 128.
    const char* fragment = "precision mediump float;\n"
                           "uniform vec4 Viewport;\n"
                           "uniform vec2 ViewportSize;\n"
                           "uniform vec2 ViewportDimensionInv;\n"
                           "varying vec4 vColor;\n"
                           "void main() { gl_FragColor = vec4(Viewport.z / 255.0, ViewportSize.y / 255.0,\n"
                           "    ViewportDimensionInv.x * 32.0, 1.0); }\n";
    boost::intrusive_ptr<CMaterial> m = testkit::makeMaterial(
        Driver, "viewport", testkit::makeGLSLShader(Driver, "viewport", testkit::ColorVertexShader, fragment),
        testkit::passState(false, false));
    ASSERT_TRUE(m);
    // A quad stored at half size with a decode scale of 2 covers the whole screen.
    const core::vector3d<f32> decode[4] = {{2, 2, 2}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
    // A copy taken before the draw, for the comparison after it.
    const core::CMatrix4<float> world = Driver->getTransform(ETS_WORLD);
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    // The steps of drawWith() are written out because that helper has no way to pass the decode
    // values.
    Driver->setMaterial(m, 0, nullptr);
    Driver->draw(makeStreams(Driver, quad(-0.5f, 0.5f, 0.5f, -0.5f, 1.f), EBU_STATIC, decode),
                 unindexed(4, EPT_TRIANGLE_STRIP), nullptr);
    Driver->flush();
    // Without decoding, the quad would cover only pixels 16 to 47 in each direction and this
    // corner would still be black.
    EXPECT_TRUE(near(pixel(1, 1), 64, 64, 128)) << "viewport 64 x 64 at a corner the decoded quad reaches";
    EXPECT_TRUE(Driver->getTransform(ETS_WORLD) == world) << "the decode lasts for the draw only";
    Driver->endScene();
}

TEST_F(GLES2DriverTest, VertexLitMeshFollowsTheLight)
{
    // The shader uses the direction without negating it, so a light direction equal to the normal
    // gives full brightness and the opposite one is clamped to 0.
    const char* vertex = "attribute vec4 Vertex;\n"
                         "attribute vec3 Normal;\n"
                         "uniform mat4 WorldViewProjectionMatrix;\n"
                         "uniform vec4 LightDirection;\n"
                         "uniform vec4 LightDiffuseColor;\n"
                         "varying vec4 vColor;\n"
                         "void main() {\n"
                         "  vColor = LightDiffuseColor * max(dot(Normal, LightDirection.xyz), 0.0);\n"
                         "  gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
    boost::intrusive_ptr<CMaterial> m = testkit::makeMaterial(
        Driver, "lit", testkit::makeGLSLShader(Driver, "lit", vertex, testkit::ColorFragmentShader),
        testkit::passState(false, false));
    ASSERT_TRUE(m);
    // The light uniforms are fed from the first dynamic light.
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    light->Type = ELT_DIRECTIONAL;
    light->DiffuseColor = SColorf(0.f, 1.f, 0.f, 1.f);
    // The pointer is kept because the light is turned round through it later, after it has been
    // handed to the driver.
    core::CMatrix4<float>* t = light->getOwnTransformation();
    ASSERT_NE(t, nullptr);
    // Direction axis (elements 8 to 10) along +z, the quad's normal.
    (*t)[8] = 0.f;
    (*t)[9] = 0.f;
    (*t)[10] = 1.f;
    // Removes other lights first, so that the one added next is the first dynamic light, which
    // feeds the uniforms.
    Driver->deleteAllDynamicLights();
    Driver->addDynamicLight(light);
    // Position and normal: the normal takes the colour's place in a second stream set.
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0, 1u << EVA_NORMAL);
    // Each row is one vertex of 24 bytes: the position in the first 12, the normal (0, 0, 1) in
    // the rest.
    const float data[4][6] = {{-1, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1}, {-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 0, 1}};
    boost::intrusive_ptr<IBuffer> buffer = Driver->createBuffer(EBT_VERTEX, EBU_STATIC, sizeof(data),
                                                                const_cast<float*>(&data[0][0]), false);
    // Both attributes read the same buffer with the same stride and differ only in their offset.
    for (E_VERTEX_ATTRIBUTE a : {EVA_POSITION, EVA_NORMAL}) {
        SVertexStream* s = streams->getStream(a);
        s->Buffer = buffer;
        s->Offset = a == EVA_POSITION ? 0 : 12;
        s->Type = EVAVT_FLOAT;
        s->Count = 3;
        s->Stride = 24;
    }
    streams->setVertexCount(4);
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    Driver->setMaterial(m, 0, nullptr);
    Driver->draw(streams, unindexed(4, EPT_TRIANGLE_STRIP), nullptr);
    Driver->flush();
    EXPECT_TRUE(near(pixel(W / 2, H / 2), 0, 255, 0)) << "lit head-on";
    (*t)[10] = -1.f;
    // The material is set again after the light has turned, before the second draw. There is no
    // clear in between, so this draw has to paint black over the green quad; green left in the
    // centre would mean a stale light direction or a missing draw.
    Driver->setMaterial(m, 0, nullptr);
    Driver->draw(streams, unindexed(4, EPT_TRIANGLE_STRIP), nullptr);
    Driver->flush();
    EXPECT_TRUE(near(pixel(W / 2, H / 2), 0, 0, 0)) << "lit from behind";
    Driver->endScene();
}

TEST_F(GLES2DriverTest, RenderToTextureIsDrawnBackToTheScreen)
{
    boost::intrusive_ptr<ITexture> target =
        Driver->createTexture("rtt", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 32, 32, 1, false, true));
    ASSERT_TRUE(target);
    boost::intrusive_ptr<IRenderTarget> rt = Driver->createRenderTarget(target, 0);
    ASSERT_TRUE(rt);
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    Driver->pushRenderTarget(rt);
    // While the target is pushed, the screen size is the target's; after the pop it must be the
    // window's again.
    EXPECT_EQ(Driver->getScreenSize(), core::dimension2d<int>(32, 32));
    Driver->setClearColor(SColor(0, 0, 255, 255));
    Driver->clearBuffers(1);
    // A red band along the top of the target: the target's top row must come back on top.
    const u32 red = 0xFF0000FFu;
    // The band spans y from 0.5 to 1, the top quarter: 8 of the target's 32 rows, and 16 rows once
    // stretched over the screen. GL stores the top of a rendered image at v = 1, while the quad
    // below puts v = 0 at the top, so without compensation in the driver the band would come back
    // at the bottom.
    drawWith(colorMaterial(), {{-1, 1, 0, red, 0, 0}, {1, 1, 0, red, 0, 0}, {-1, 0.5f, 0, red, 0, 0}, {1, 0.5f, 0, red, 0, 0}});
    Driver->popRenderTarget();
    EXPECT_EQ(Driver->getScreenSize(), core::dimension2d<int>(W, H));
    // Clears the window to black, so that the blue and red checked below can only come from the
    // textured quad.
    Driver->setClearColor(SColor(0, 0, 0, 255));
    Driver->clearBuffers(1);
    target->setMinFilter(ETFT_NEAREST);
    target->setMagFilter(ETFT_NEAREST);
    drawWith(texturedMaterial(target), quad(-1, 1, 1, -1, 1.f));
    EXPECT_TRUE(near(pixel(W / 2, H - 4), 0, 0, 255)) << "the target's clear colour";
    EXPECT_TRUE(near(pixel(W / 2, 4), 255, 0, 0)) << "the band stays on top";
    Driver->endScene();
}

TEST_F(GLES2DriverTest, TwoDImageRectangleAndGradient)
{
    // Declared before d2 and therefore destroyed after it.
    testkit::Scoped2DEffects effects(Driver);
    C2DDriver d2(Driver);
    boost::intrusive_ptr<ITexture> image = checker(ETFT_NEAREST, ETWM_CLAMP_TO_EDGE);

    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    Driver->beginScene2D();
    d2.draw2DRectangle(SColor(255, 255, 0, 255), core::rect<int>(0, 0, 16, 16), nullptr);
    // The whole image stretched over 32 x 32 pixels at (32, 0).
    d2.set2DTexture(image, false);
    // Each texel covers 16 x 16 pixels, the columns meeting at x = 48 and the rows at y = 16.
    Driver->draw2DRectangle(core::rect<int>(32, 0, 64, 32), core::rect<int>(0, 0, 2, 2), nullptr, nullptr);
    // Must come after the stretched image, since it overdraws its top left 2 x 2 pixels. The
    // stretched image alone would be red in all four.
    d2.draw2DImage(image, core::position2d<int>(32, 0), core::rect<int>(0, 0, 2, 2), nullptr, SColor(0xFFFFFFFFu),
                   false);
    // Left-to-right gradient from black to blue below.
    const SColor black(0, 0, 0, 255), blue(0, 0, 255, 255);
    // The first two corner colours belong to the left side and the last two to the right.
    d2.draw2DRectangle(core::rect<int>(0, 32, 64, 64), black, black, blue, blue, nullptr);
    // A rectangle clipped away entirely.
    const core::rect<int> clip(0, 0, 4, 4);
    // The clip ends at 4 and the rectangle starts at 40, so they do not overlap. The check at (50,
    // 50) would find magenta if the clip were ignored.
    d2.draw2DRectangle(SColor(255, 0, 255, 255), core::rect<int>(40, 40, 60, 60), &clip);
    Driver->endScene2D();
    // Needed before the pixels are read: this test draws directly and not through drawWith(),
    // which would flush.
    Driver->flush();

    EXPECT_TRUE(near(pixel(8, 8), 255, 255, 0)) << "rectangle in screen pixels from the top left";
    EXPECT_TRUE(near(pixel(20, 8), 0, 0, 0));
    // The 1:1 image over the stretched one: texel for pixel.
    EXPECT_TRUE(near(pixel(32, 0), 255, 0, 0)) << "the texture's first texel at the image's top left";
    EXPECT_TRUE(near(pixel(33, 0), 0, 255, 0));
    EXPECT_TRUE(near(pixel(32, 1), 0, 0, 255));
    EXPECT_TRUE(near(pixel(33, 1), 255, 255, 255));
    EXPECT_TRUE(near(pixel(44, 4), 255, 0, 0)) << "stretched image, upper left";
    EXPECT_TRUE(near(pixel(60, 28), 255, 255, 255)) << "stretched image, lower right";
    const std::vector<int> left = pixel(2, 48), right = pixel(61, 48);
    // Blue grows with x: about 10 at x = 2 and 245 at x = 61, so the limits leave room for
    // rounding.
    EXPECT_LT(left[2], 30);
    EXPECT_GT(right[2], 220);
    // The gradient must show through unchanged: 255 * 50 / 64 is 199 in integers, and the value at
    // the pixel's centre, about 201, is within the tolerance of near().
    EXPECT_TRUE(near(pixel(50, 50), 0, 0, 255 * 50 / 64)) << "nothing of the clipped rectangle";
    ASSERT_TRUE(d2.getTextureMaterial());
    boost::intrusive_ptr<ITexture> held;
    d2.freeTextures();
    d2.getTextureMaterial()->getParameter(d2.getTextureMaterial()->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0),
                                          0, held);
    EXPECT_FALSE(held) << "freeTextures lets go of the image";
    Driver->endScene();
}

TEST_F(GLES2DriverTest, ScreenShotHasTheTopRowFirst)
{
    Driver->beginScene(true, true, SColor(0, 0, 0, 255));
    const u32 green = 0xFF00FF00u;
    // y from 0.5 to 1 covers the top 16 of the 64 rows, screen rows 0 to 15.
    drawWith(colorMaterial(), {{-1, 1, 0, green, 0, 0}, {1, 1, 0, green, 0, 0}, {-1, 0.5f, 0, green, 0, 0},
                               {1, 0.5f, 0, green, 0, 0}});
    // The cast is unchecked; it holds because SetUp() made the driver with
    // createOpenGLES2Driver().
    auto* gl2 = static_cast<COpenGLES2Driver*>(Driver);
    boost::intrusive_ptr<CImage> shot = gl2->createScreenShot(nullptr);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->getDimension(), core::dimension2d<s32>(W, H));
    const u8* top = (const u8*)shot->getData();
    // Rows are stepped by the image's pitch in bytes, which need not equal the width times the
    // pixel size.
    const u8* bottom = top + (size_t)(H - 1) * shot->getPitch();
    // Byte 1 of a pixel is taken as its green channel.
    EXPECT_EQ(top[1], 255) << "green band in the first row";
    EXPECT_EQ(bottom[1], 0);
    // A part of the screen: the rectangle in screen coordinates.
    const core::rect<int> area(0, 8, 4, 24);
    boost::intrusive_ptr<CImage> part = gl2->createScreenShot(&area);
    ASSERT_TRUE(part);
    ASSERT_EQ(part->getDimension(), core::dimension2d<s32>(4, 16));
    const u8* partTop = (const u8*)part->getData();
    EXPECT_EQ(partTop[1], 255) << "row 8 is in the band";
    // Row 15 of the part is screen row 8 + 15 = 23.
    EXPECT_EQ(partTop[(size_t)15 * part->getPitch() + 1], 0) << "row 23 is below it";
    Driver->endScene();
}

} // namespace
