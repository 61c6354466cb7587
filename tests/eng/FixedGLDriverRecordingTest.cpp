// The OpenGL ES 1.1 driver against the recording fake GL: the unit of point-sprite
// coordinate replacement, the numbering of clip planes and the fog-colour shadow.
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "support/FixedMaterials.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"
#include "support/ImageLogRecorder.h"
#include "support/RecordingGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_FixedGLDriverRecordingTest {

using namespace eng;
using namespace eng::video;

namespace {

// Checks the fixed-pipeline driver by the GL calls it makes, not by pixels. The fixture gives a
// recording fake the strings and limits of a context, creates the driver on it, and the tests
// build a material, draw a single point with it and search the record. The record is cleared
// before the point is drawn, so a count covers one draw, while the state the driver remembers
// carries over to the next. Tests that draw several times rely on this, and the order of their
// draws is part of what they check. Where other extensions are needed, the driver is dropped and
// another created on the same fake.
struct FixedGLFakeTest : ::testing::Test {
    FixedGLFakeTest()
    {
        // Strings and limits have to be in place before the driver is created below: its
        // capabilities follow them, and a later change needs a new driver.
        Fake.Strings[GL_VERSION] = "OpenGL ES-CM 1.1 fake";
        Fake.Strings[GL_EXTENSIONS] = "GL_OES_point_sprite GL_OES_rgb8_rgba8";
        Fake.Strings[GL_RENDERER] = "recorder";
        Fake.Strings[GL_VENDOR] = "tests";
        Fake.Integers[GL_MAX_TEXTURE_UNITS] = {4};
        Fake.Integers[GL_MAX_CLIP_PLANES] = {6};
        Fake.Integers[GL_MAX_LIGHTS] = {8};
        Fake.Integers[GL_STENCIL_BITS] = {8};
        Driver = createOpenGLES1Driver(nullptr, &Fake.Functions1, core::dimension2d<int>(32, 32));
    }
    ~FixedGLFakeTest() override
    {
        // Creation can yield null, so the driver is dropped only if there is one. Materials and
        // textures held by a test body are locals and are gone by now.
        if (Driver)
            Driver->drop();
    }
    boost::intrusive_ptr<CMaterial> material(const char* name, const SFixedGLShaderVertexState& vs,
                                             const SFixedGLShaderFragmentState& fs)
    {
        return testkit::makeFixedMaterial(Driver, name, vs, fs);
    }
    // One point drawn with the material; the calls it made.
    std::vector<testkit::GLCall> drawPoint(const boost::intrusive_ptr<CMaterial>& m)
    {
        // Static, so the address given to createBuffer outlives this method, however the buffer
        // keeps its data.
        static float xyz[3] = {0, 0, 0};
        // Position is the one attribute allocated, which makes stream 0 the position stream. Its
        // stride of 12 is three floats of 4 bytes, tightly packed.
        boost::intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1u << EVA_POSITION);
        SVertexStream& r = (*s)[0];
        r.Buffer = Driver->createBuffer(EBT_VERTEX, EBU_MEMORY, 12, xyz, false);
        r.Type = EVAVT_FLOAT;
        r.Count = 3;
        r.Stride = 12;
        s->setVertexCount(1);
        CPrimitiveStream p;
        p.ElementCount = 1;
        p.VertexEnd = 1;
        p.IndexType = EIT_NONE;
        p.PrimitiveType = EPT_POINTS;
        // Cleared after the buffer is made and before the material is set, so the record holds
        // what setMaterial, draw and flush send. The flush has to come before the calls are
        // returned, or work still queued would be missing.
        Fake.clear();
        Driver->setMaterial(m, 0, nullptr);
        Driver->draw(s, p, nullptr);
        Driver->flush();
        return Fake.Calls;
    }
    // The argument of the last glActiveTexture before call i, or -1.
    static int unitBefore(const std::vector<testkit::GLCall>& calls, std::size_t i)
    {
        // The condition compares k and then lowers it, so the body sees i - 1 down to 0 and the
        // unsigned index does not wrap there. With i = 0 the body does not run.
        for (std::size_t k = i; k-- > 0;)
            if (calls[k].Name == "glActiveTexture")
                return (int)calls[k].Args[0] - GL_TEXTURE0;
        // Not the same as unit 0: no unit was selected within this record, and one chosen before
        // the record was cleared may still be active.
        return -1;
    }

    std::size_t fogColourCalls() const
    {
        // glFogfv can carry other fog parameters too, so the first argument decides; the
        // comparison adds 1 or 0.
        std::size_t n = 0;
        for (const testkit::GLCall& c : Fake.named("glFogfv"))
            n += c.Args[0] == GL_FOG_COLOR;
        return n;
    }

    // The driver gets a pointer to this object's function table, so the fake must outlive it. It
    // does: the destructor body drops the driver before the members are destroyed.
    testkit::RecordingGL Fake;
    testkit::ImageLogRecorder Log;
    // Owned by the fixture and given back with drop(). A test that replaces it must assign the new
    // driver before anything can leave the test, or the destructor would drop the old one twice.
    IVideoDriver* Driver = nullptr;
};

SFixedGLShaderTexEnv textured()
{
    SFixedGLShaderTexEnv env;
    env.EnvMode = ETEM_MODULATE;
    env.updateTextureFlags();
    return env;
}

} // namespace

// What the fixed pipeline can do follows the context's extensions and stencil bits; a context of
// OpenGL ES 2.0 or later is not taken.
TEST(FixedGLCapabilities, FollowTheExtensionsAndTheStencilBits)
{
    // The capability bits written as numbers, so a renumbering in the engine has to be repeated
    // here and in the 0x4 of the level-zero texture test. Examined masks out the other bits, which
    // the rows say nothing about.
    constexpr u32 Mipmaps = 0x4, Stencil = 0x8, Cube = 0x100, Framebuffers = 0x800, Equations = 0x40000,
                  Separate = 0x80000, Examined = Mipmaps | Stencil | Cube | Framebuffers | Equations | Separate;
    // Stencil can come from either source: the second row has GL_OES_stencil8 with 0 stencil bits,
    // the fourth has 8 bits without that extension, and the third has neither and lacks the bit.
    // The last row offers extensions and stencil bits but is refused for its version.
    const struct {
        const char* version;
        const char* extensions;
        int stencilBits;
        bool made;
        u32 caps;
        bool separateRefused;
    } cases[] = {
        {"OpenGL ES-CM 1.1 fake", "", 0, true, 0, false},
        {"OpenGL ES-CM 1.1 fake", "GL_OES_framebuffer_object GL_OES_stencil8", 0, true,
         Mipmaps | Stencil | Framebuffers, false},
        {"OpenGL ES-CM 1.1 fake", "GL_EXT_framebuffer_object", 0, true, Mipmaps | Framebuffers, false},
        {"OpenGL ES-CM 1.1 fake",
         "GL_OES_texture_cube_map GL_OES_blend_subtract GL_OES_blend_func_separate GL_OES_blend_equation_separate", 8,
         true, Stencil | Cube | Equations | Separate, false},
        {"OpenGL ES-CM 1.1 fake", "GL_EXT_blend_minmax GL_OES_blend_func_separate", 0, true, Equations, true},
        {"OpenGL ES-CM 1.1 fake", "GL_OES_blend_func_separate", 0, true, Separate, false},
        {"OpenGL ES 2.0 fake", "GL_OES_framebuffer_object", 8, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " / " << c.extensions << " / " << c.stencilBits);
        // A new log and fake for each row, so an error logged for one row cannot satisfy the check
        // of another.
        testkit::ImageLogRecorder log;
        testkit::RecordingGL fake;
        fake.Strings[GL_VERSION] = c.version;
        fake.Strings[GL_EXTENSIONS] = c.extensions;
        fake.Strings[GL_RENDERER] = "recorder";
        fake.Strings[GL_VENDOR] = "tests";
        fake.Integers[GL_MAX_TEXTURE_UNITS] = {4};
        fake.Integers[GL_MAX_CLIP_PLANES] = {6};
        fake.Integers[GL_MAX_LIGHTS] = {8};
        fake.Integers[GL_STENCIL_BITS] = {c.stencilBits};
        IVideoDriver* driver = createOpenGLES1Driver(nullptr, &fake.Functions1, core::dimension2d<int>(32, 32));
        // A mismatch ends the test here, so the skip below is reached just by a row that expects
        // no driver.
        ASSERT_EQ(driver != nullptr, c.made);
        if (!driver)
            continue;
        EXPECT_EQ(driver->getCapabilities() & Examined, c.caps);
        // Checked in both directions. With GL_EXT_blend_minmax and separate functions but no
        // separate equations, Separate is withheld and the error logged; with separate functions
        // alone it is granted and nothing is logged.
        EXPECT_EQ(log.contains("separate blend func without separate blend equation not supported", ELL_ERROR),
                  c.separateRefused);
        driver->drop();
    }
}

// glTexEnvi acts on the active unit, so the selection before the call decides which unit is
// changed. Both units have a texture environment but unit 1 alone asks for replacement, so the
// test looks for the value 1 sent after GL_TEXTURE1 was selected.
TEST_F(FixedGLFakeTest, CoordinateReplacementIsSetOnTheUnitThatAsksForIt)
{
    ASSERT_TRUE(Driver);
    SFixedGLShaderFragmentState fs;
    fs.setActiveUnitCount(2);
    fs.TexEnv[0] = textured();
    fs.TexEnv[1] = textured();
    fs.setCoordReplace(1, true);
    const std::vector<testkit::GLCall> calls = drawPoint(material("sprites", SFixedGLShaderVertexState(), fs));
    int replaced = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].Name == "glTexEnvi" && calls[i].Args[0] == GL_POINT_SPRITE_OES &&
            calls[i].Args[1] == GL_COORD_REPLACE_OES) {
            EXPECT_EQ(calls[i].Args[2], 1);
            EXPECT_EQ(unitBefore(calls, i), 1) << Fake.dump();
            ++replaced;
        }
    // Counted outside the loop, so a record without such a call fails too. Exactly one also rules
    // out a needless call for unit 0.
    EXPECT_EQ(replaced, 1) << Fake.dump();
}

// The fixed pipeline keeps a texture's LOD bias per unit, sent when it changes and only where the
// context offers it.
TEST_F(FixedGLFakeTest, ATexturesLodBiasReachesItsUnitOnce)
{
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "with GL_EXT_texture_lod_bias" : "without it");
        // The extension string is about to change, so the driver made from the old one has to go.
        // The material and texture of the pass before were locals of the loop and are already
        // released.
        if (Driver)
            Driver->drop();
        Fake.Strings[GL_EXTENSIONS] = offered ? "GL_OES_point_sprite GL_EXT_texture_lod_bias" : "GL_OES_point_sprite";
        Driver = createOpenGLES1Driver(nullptr, &Fake.Functions1, core::dimension2d<int>(32, 32));
        ASSERT_TRUE(Driver);
        SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(1);
        fs.TexEnv[0] = textured();
        boost::intrusive_ptr<CMaterial> m = material("biased", SFixedGLShaderVertexState(), fs);
        ASSERT_TRUE(m);
        static const u8 texel[4] = {255, 255, 255, 255};
        boost::intrusive_ptr<ITexture> t = testkit::makeRGBATexture(Driver, "biased", 1, 1, texel);
        ASSERT_TRUE(t);
        m->setParameter(m->getMaterialRenderer()->getParameterID("Texture0"), 0, t);
        // Returns the bias values in the order sent, so one comparison covers both their number
        // and their size: an empty list means no call, {1.5} means one call with 1.5.
        auto biasCalls = [&](const std::vector<testkit::GLCall>& calls) {
            std::vector<double> sent;
            for (std::size_t i = 0; i < calls.size(); ++i)
                if (calls[i].Name == "glTexEnvf" && calls[i].Args[0] == GL_TEXTURE_FILTER_CONTROL_EXT &&
                    calls[i].Args[1] == GL_TEXTURE_LOD_BIAS_EXT) {
                    // Unit 0: selected in this draw, or still selected from before.
                    EXPECT_LE(unitBefore(calls, i), 0) << Fake.dump();
                    sent.push_back(calls[i].Args[2]);
                }
            return sent;
        };
        // Both values are exact in binary, so they survive the way from float to double and can be
        // compared for equality.
        const std::vector<double> none, first{1.5}, second{-0.5};
        t->setLODBias(1.5f);
        // With the extension the three draws send {1.5}, {} and {-0.5}; without it all three send
        // nothing. The middle draw depends on the driver remembering the bias from the first.
        EXPECT_EQ(biasCalls(drawPoint(m)), offered ? first : none);
        EXPECT_EQ(biasCalls(drawPoint(m)), none) << "unchanged";
        t->setLODBias(-0.5f);
        EXPECT_EQ(biasCalls(drawPoint(m)), offered ? second : none);
    }
}

// A texture given as level 0 alone with a mipmap filter: where the context can make the other levels
// they are made and the filter stays; where it cannot, the filter falls back to Nearest with a log
// line, so that the texture is not incomplete.
TEST_F(FixedGLFakeTest, ALevelZeroTextureWithoutMipmapGenerationIsFilteredNearest)
{
    for (const bool generation : {true, false}) {
        SCOPED_TRACE(generation ? "with frame buffer objects" : "without");
        if (Driver)
            Driver->drop();
        // The log is shared by both passes and by the driver the fixture made first, so old lines
        // would spoil the check at the end.
        Log.clear();
        Fake.Strings[GL_EXTENSIONS] = generation ? "GL_OES_framebuffer_object" : "";
        Driver = createOpenGLES1Driver(nullptr, &Fake.Functions1, core::dimension2d<int>(32, 32));
        ASSERT_TRUE(Driver);
        ASSERT_EQ(Driver->hasCapability(0x4), generation);
        boost::intrusive_ptr<ITexture> t =
            Driver->createTexture("mipmapped", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 1, true, false));
        ASSERT_TRUE(t);
        // A 4 x 4 texture has levels of 4, 2 and 1. Without a level beyond 0 there would be
        // nothing to generate or to fall back from.
        ASSERT_GE(t->getLevelCount(), 2u);
        // The 64 bytes are level 0 and no more: 4 x 4 texels of 4 bytes.
        t->setData(new u8[64](), true, true);
        t->setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
        // Cleared after the data and the filter are set, so the calls counted below have to come
        // from bind.
        Fake.clear();
        t->bind(false);
        // The last value sent is the one GL keeps, so earlier ones are overwritten in the loop.
        // The start of -1 is no GL filter, so a bind that sends none fails.
        double lastMin = -1;
        for (const testkit::GLCall& c : Fake.named("glTexParameteri"))
            if (c.Args[1] == GL_TEXTURE_MIN_FILTER)
                lastMin = c.Args[2];
        EXPECT_EQ(lastMin, generation ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST) << Fake.dump();
        EXPECT_EQ(Fake.count("glGenerateMipmapOES"), generation ? 1u : 0u) << Fake.dump();
        EXPECT_EQ(Log.contains("no mipmap generation", ELL_ERROR), !generation);
    }
}

// Plane 2 is used because with plane 0 a lost index would go unnoticed: GL_CLIP_PLANE0 + 0 is
// right either way. Placing and enabling must both name GL_CLIP_PLANE0 + 2.
TEST_F(FixedGLFakeTest, AClipPlaneIsEnabledAndPlacedUnderOneNumber)
{
    ASSERT_TRUE(Driver);
    boost::intrusive_ptr<CMaterial> m = testkit::makeFixedClipMaterial(Driver, 2);
    ASSERT_TRUE(m);
    drawPoint(m);
    // An assertion, not an expectation, because the next line reads element 0 of the list.
    ASSERT_EQ(Fake.count("glClipPlanef"), 1u) << Fake.dump();
    EXPECT_EQ(Fake.named("glClipPlanef")[0].Args[0], GL_CLIP_PLANE0 + 2);
    bool enabled = false;
    // glEnable serves other switches too, so the range keeps the six plane numbers the fake
    // reports, 0 to 5.
    for (const testkit::GLCall& c : Fake.named("glEnable"))
        if (c.Args[0] >= GL_CLIP_PLANE0 && c.Args[0] < GL_CLIP_PLANE0 + 6) {
            EXPECT_EQ(c.Args[0], GL_CLIP_PLANE0 + 2);
            enabled = true;
        }
    EXPECT_TRUE(enabled) << Fake.dump();
}

// GL starts with the fog colour (0, 0, 0, 0). If the driver's shadow started at another colour,
// that colour would be skipped as already set while GL still held its own.
TEST_F(FixedGLFakeTest, TheFogColourShadowStartsAtTheDefaultOfGL)
{
    ASSERT_TRUE(Driver);
    SFixedGLShaderVertexState vs;
    vs.setFogMode(EFM_LINEAR);
    boost::intrusive_ptr<CMaterial> m = material("fogged", vs, SFixedGLShaderFragmentState());
    ASSERT_TRUE(m);
    CGlobalMaterialParameterManager* g = Driver->getGlobalMaterialParameterManager();
    // GL's own fog colour needs no call; another colour does, once.
    g->setParameter(g->getId("FogColor0"), 0, SColor(0, 0, 0, 0));
    drawPoint(m);
    EXPECT_EQ(fogColourCalls(), 0u) << Fake.dump();
    // The parameter belongs to the driver, not the material, so the same material picks it up at
    // its next draw. The record is cleared in between, so the 1 below is for this draw alone.
    g->setParameter(g->getId("FogColor0"), 0, SColor(255, 0, 0, 255));
    drawPoint(m);
    EXPECT_EQ(fogColourCalls(), 1u) << Fake.dump();
}

// A material's lighting switch turns GL lighting off for a lit shader and on again, sending only
// real changes; a shader without lights stays unlit whatever the switch says.
TEST_F(FixedGLFakeTest, AMaterialSwitchesLightingOffForItsLitShader)
{
    ASSERT_TRUE(Driver);
    SFixedGLShaderVertexState lit;
    lit.setLightCount(1);
    boost::intrusive_ptr<CMaterial> a = material("litA", lit, SFixedGLShaderFragmentState());
    boost::intrusive_ptr<CMaterial> b = material("litB", lit, SFixedGLShaderFragmentState());
    boost::intrusive_ptr<CMaterial> plain = material("plain", SFixedGLShaderVertexState(), SFixedGLShaderFragmentState());
    ASSERT_TRUE(a && b && plain);
    // The counts of a row hold only after the rows before it, so rows cannot be moved or removed
    // alone. For example, "plain" sends nothing after b left lighting off, but one glDisable after
    // a left it on.
    struct Step {
        const char* what;
        boost::intrusive_ptr<CMaterial> m;
        bool light;
        std::size_t enables, disables;
    } steps[] = {
        {"lit, switch on", a, true, 1, 0},
        {"the same material switched off", a, false, 0, 1},
        {"drawn again switched off", a, false, 0, 0},
        {"switched on again", a, true, 1, 0},
        {"another lit material switched off", b, false, 0, 1},
        {"no lights in the shader, switch on", plain, true, 0, 0},
        {"back to the lit one", a, true, 1, 0},
        {"from lit to no lights", plain, true, 0, 1},
    };
    // Counts the calls of one name that concern GL_LIGHTING, since other switches go through the
    // same two functions.
    const auto lighting = [this](const char* name) {
        std::size_t n = 0;
        for (const testkit::GLCall& c : Fake.named(name))
            n += c.Args[0] == GL_LIGHTING;
        return n;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The switch is set before drawPoint, which sets the material again and so lets the driver
        // compare it with the lighting state it last sent.
        s.m->setLightEnable(s.light);
        drawPoint(s.m);
        EXPECT_EQ(lighting("glEnable"), s.enables) << Fake.dump();
        EXPECT_EQ(lighting("glDisable"), s.disables) << Fake.dump();
    }
}

}  // namespace test_FixedGLDriverRecordingTest
}  // namespace
