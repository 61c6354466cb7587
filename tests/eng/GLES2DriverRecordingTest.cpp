// The OpenGL ES 2.0 driver against the recording fake GL: start-up from the context's
// strings, render passes, clears and the soft draw paths, call by call.
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/GLES2Materials.h"
#include "support/ImageLogRecorder.h"
#include "support/RecordingGL.h"
#include "support/GLTestGeometry.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace test_GLES2DriverRecordingTest {

using namespace eng;
using namespace eng::video;

namespace {

// The fake must answer what the driver asks of a context at start-up, so the constructor fills
// these values before any driver exists. A test that needs another context changes them first and
// creates its driver afterwards.
struct GLES2FakeTest : ::testing::Test {
    GLES2FakeTest()
    {
        Fake.Strings[GL_VERSION] = "OpenGL ES 2.0 fake";
        Fake.Strings[GL_SHADING_LANGUAGE_VERSION] = "OpenGL ES GLSL ES 1.00";
        Fake.Strings[GL_EXTENSIONS] = "GL_OES_rgb8_rgba8";
        Fake.Strings[GL_RENDERER] = "recorder";
        Fake.Strings[GL_VENDOR] = "tests";
        // Five units is one more than the driver uses: the start-up test expects
        // getTextureUnitCount() to be 4, so this value exercises the cap.
        Fake.Integers[GL_MAX_TEXTURE_IMAGE_UNITS] = {5};
        Fake.Integers[GL_STENCIL_BITS] = {8};
        Fake.Integers[GL_MAX_VERTEX_ATTRIBS] = {16};
        // With compile and link reported as successful, the tests can build materials from empty
        // main() shaders; the fake needs no real compiler for that.
        Fake.ShaderIntegers[GL_COMPILE_STATUS] = 1;
        Fake.ProgramIntegers[GL_LINK_STATUS] = 1;
    }
    // The body of a destructor runs before the members are destroyed, so the driver is dropped
    // while Fake and Log still exist and can take whatever it calls or logs on its way out. Smart
    // pointers local to a test body are gone by then.
    ~GLES2FakeTest() override
    {
        if (Driver)
            Driver->drop();
    }
    // Hands the driver the address of Fake.Functions and keeps the pointer for the destructor to
    // drop. The result is null when start-up is refused, which is why tests assert on it. Call it
    // once per test: a second call would overwrite the pointer and the first driver would not be
    // dropped.
    COpenGLES2Driver* start()
    {
        Driver = static_cast<COpenGLES2Driver*>(createOpenGLES2Driver(nullptr, &Fake.Functions,
                                                                      core::dimension2d<int>(64, 32)));
        return Driver;
    }
    // Calls made by f alone.
    template <class F>
    std::vector<testkit::GLCall> callsOf(F&& f)
    {
        // The record is emptied first, so after this call Fake.Calls, Fake.named() and Fake.dump()
        // cover f alone. The result is a copy and stays valid when a later callsOf() empties the
        // record again.
        Fake.clear();
        f();
        return Fake.Calls;
    }

    testkit::RecordingGL Fake;
    testkit::ImageLogRecorder Log;
    // Stays null in tests that do not call start(), or where it was refused; the destructor checks
    // for that.
    COpenGLES2Driver* Driver = nullptr;
};

// A context that answers an error to every glGetError (lost, or broken) does not hold a texture
// upload or a buffer upload in an endless drain of pending errors; both fall back as on a refusal.
namespace errors {
// A counter at namespace scope, because the GL table holds plain function pointers and a
// replacement function has no object to count in. It keeps its value between uses, so reset it
// before each measured call.
int asked = 0;
// It never returns GL_NO_ERROR, so a loop that reads errors until none is left would not end on
// its own.
GLenum GL_APIENTRY alwaysAnError()
{
    ++asked;
    return GL_OUT_OF_MEMORY;
}
} // namespace errors

TEST_F(GLES2FakeTest, AContextThatAlwaysAnswersAnErrorStopsNoUpload)
{
    ASSERT_TRUE(start());
    static const u8 texel[4] = {1, 2, 3, 4};
    boost::intrusive_ptr<ITexture> t = testkit::makeRGBATexture(Driver, "lost", 1, 1, texel);
    ASSERT_TRUE(t);
    static u8 bytes[16] = {};
    boost::intrusive_ptr<IBuffer> b = Driver->createBuffer(EBT_VERTEX, EBU_STATIC, sizeof(bytes), bytes, false);
    ASSERT_TRUE(b);
    // Swapped in only after the texture and the buffer were made with the normal fake, so the
    // error answers meet the two binds below and not the set-up.
    Fake.Functions.GetError = &errors::alwaysAnError;
    errors::asked = 0;
    t->bind(false);
    EXPECT_TRUE(t->hasStateFlag(ITexture::ESF_UPLOAD_FAILED));
    // 64 is a ceiling, not the expected count: the driver may stop earlier. With a drain that has
    // no limit the test would hang in bind() and not reach this line.
    EXPECT_LE(errors::asked, 64) << "the texture's drain is bounded";
    errors::asked = 0;
    // The buffer was created as EBU_STATIC, so the EBU_MEMORY expected below can only come from
    // this bind having given up on the device buffer.
    b->bindImpl(false);
    EXPECT_EQ(b->getUsage(), EBU_MEMORY) << "the buffer falls back to client memory";
    EXPECT_LE(errors::asked, 64) << "the buffer's drain is bounded";
}

TEST_F(GLES2FakeTest, StartUpReadsTheContextsVersion)
{
    // name is the driver name expected from the version string. One that already starts with
    // "OpenGL" is kept whole, while the bare "2.0" is expected as "OpenGL 2.0". Refused versions
    // carry null, which is not compared because the loop moves on first.
    struct Case {
        const char* version;
        bool accepted;
        const char* name;
    } cases[] = {
        {"OpenGL ES 2.0 Mesa 22 (build 7)", true, "OpenGL ES 2.0 Mesa 22 (build 7)"},
        {"2.0", true, "OpenGL 2.0"},
        {"1.1", false, nullptr},
        {"no digits", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The string has to be in place before creation, since the version decides whether a
        // driver is returned at all. These drivers live in the local d and are dropped in the
        // loop; the fixture's own pointer stays null.
        Fake.Strings[GL_VERSION] = c.version;
        COpenGLES2Driver* d = static_cast<COpenGLES2Driver*>(
            createOpenGLES2Driver(nullptr, &Fake.Functions, core::dimension2d<int>(8, 8)));
        EXPECT_EQ(d != nullptr, c.accepted);
        if (!d)
            continue;
        EXPECT_STREQ(d->getDriverName().c_str(), c.name);
        EXPECT_EQ(d->getTextureUnitCount(), 4u) << "five units, capped";
        EXPECT_TRUE(d->hasCapability(0x1 | 0x2 | 0x4 | 0x800));
        // "tests" is the GL_VENDOR string set by the fixture, so the driver information is taken
        // from the vendor and not from the renderer, which is "recorder".
        EXPECT_STREQ(d->getDriverInformation().c_str(), "tests");
        d->drop();
    }
    // Without a version string nothing starts.
    Fake.Strings.erase(GL_VERSION);
    EXPECT_EQ(createOpenGLES2Driver(nullptr, &Fake.Functions, core::dimension2d<int>(8, 8)), nullptr);
    EXPECT_TRUE(Log.contains("OpenGL|ES driver init", ELL_ERROR));
}

TEST_F(GLES2FakeTest, PixelFormatsFollowTheExtensions)
{
    ASSERT_TRUE(start());
    // The fixture's extension string names GL_OES_rgb8_rgba8 and nothing else. That makes RGB8
    // usable for rendering here, and leaves BGRA textures and 24-bit depth to the substitutions
    // checked below.
    EXPECT_EQ(Driver->formatRow(EPF_R8G8B8).RenderTargetFormat, EPF_R8G8B8) << "GL_OES_rgb8_rgba8";
    EXPECT_EQ(Driver->formatRow(EPF_R8G8B8).RenderBufferFormat, (u32)GL_RGB8_OES);
    EXPECT_EQ(Driver->formatRow(EPF_B8G8R8A8).TextureFormat, EPF_R8G8B8A8) << "no BGRA extension";
    // A BGRA texture is made as RGBA, with the substitution logged.
    EXPECT_TRUE(Driver->createTexture("bgra", STextureDesc(ETT_2D, EPF_B8G8R8A8, ETL_LINEAR, 0, 4, 4, 1, false, false)));
    EXPECT_TRUE(Log.contains("creating bgra: B8G8R8A8 is not a supported texture pixel format; using R8G8B8A8 instead",
                             ELL_WARNING));
    // Once per pair of formats: the next one is made the same way, silently.
    EXPECT_TRUE(Driver->createTexture("bgra2", STextureDesc(ETT_2D, EPF_B8G8R8A8, ETL_LINEAR, 0, 4, 4, 1, false, false)));
    EXPECT_FALSE(Log.contains("creating bgra2"));
    // A depth 24 render buffer without GL_OES_depth24 is made as depth 16.
    boost::intrusive_ptr<IRenderBuffer> depth = Driver->createRenderBuffer(core::dimension2d<int>(4, 4), EPF_DEPTH24);
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->getPixelFormat(), EPF_DEPTH16);
    EXPECT_TRUE(Log.contains("using DEPTH16 instead of DEPTH24", ELL_ERROR));
}

TEST_F(GLES2FakeTest, RenderPassSendsEveryValueItCarriesOnce)
{
    ASSERT_TRUE(start());
    // set changes one value of a fresh pass state, call is the GL function that must carry it, and
    // args are the arguments expected in order. set is a plain function pointer, so the lambdas in
    // the table cannot capture anything.
    struct Case {
        const char* what;
        void (*set)(detail::renderpass::SRenderState&);
        const char* call;
        std::vector<double> args;
    } cases[] = {
        {"blend colour",
         [](detail::renderpass::SRenderState& s) {
             s.setBlendEnable(true);
             // The bytes read FF 00 00 FF from either end, which gives red 1, green 0, blue 0 and
             // alpha 1, the arguments expected below.
             s.BlendColor = 0xFF0000FFu;
         },
         "glBlendColor", {1, 0, 0, 1}},
        {"line width", [](detail::renderpass::SRenderState& s) { s.LineWidth = 3.f; }, "glLineWidth", {3}},
        {"polygon offset",
         [](detail::renderpass::SRenderState& s) {
             s.setPolygonOffsetFillEnable(true);
             s.PolygonOffsetFactor = 2.f;
             s.PolygonOffsetUnits = 4.f;
         },
         "glPolygonOffset", {2, 4}},
        {"sample coverage",
         [](detail::renderpass::SRenderState& s) {
             s.setSampleCoverageEnable(true);
             s.SampleCoverageValue = 0.5f;
         },
         "glSampleCoverage", {0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same base state, but the driver still holds the state of the
        // case before. Applying the second case may therefore also undo the blending of the first,
        // so the loop below looks for one named call instead of comparing the whole list.
        detail::renderpass::SRenderState s = testkit::passState(false, false);
        c.set(s);
        const std::vector<testkit::GLCall> first = callsOf([&] { Driver->applyRenderState(s); });
        bool found = false;
        for (const testkit::GLCall& call : first)
            if (call.Name == c.call) {
                found = true;
                ASSERT_EQ(call.Args.size(), c.args.size());
                for (size_t i = 0; i < c.args.size(); ++i)
                    EXPECT_NEAR(call.Args[i], c.args[i], 1e-6) << i;
            }
        EXPECT_TRUE(found) << c.call << "\n" << Fake.dump();
        // The same state applied twice must produce an empty record, not merely lack the call in
        // question: the driver has to compare with what it last sent.
        EXPECT_TRUE(callsOf([&] { Driver->applyRenderState(s); }).empty()) << "equal state, no call: " << Fake.dump();
    }
    // The point size of ES 2.0 lives in the cache (the shaders read it).
    detail::renderpass::SRenderState s = testkit::passState(false, false);
    // The base state is applied outside the measurement so that in the next call the point size is
    // the only difference. An empty record then means that the new size itself sent nothing.
    Driver->applyRenderState(s);
    s.PointSize = 5.f;
    EXPECT_TRUE(callsOf([&] { Driver->applyRenderState(s); }).empty());
    EXPECT_EQ(Driver->getPointSize(), 5.f);
}

TEST_F(GLES2FakeTest, ClearRestoresTheWriteMasks)
{
    ASSERT_TRUE(start());
    // glClear obeys the write masks, so with depth writes off and only four stencil bits open a
    // full clear would be incomplete unless the driver opens both masks first.
    Driver->setDepthMask(false);
    Driver->setStencilMask(0x0F);
    Fake.clear();
    // 7 asks for colour, depth and stencil together, as the three bits of the expected glClear
    // show.
    Driver->clearBuffers(7);
    std::vector<std::string> names;
    for (const testkit::GLCall& c : Fake.Calls)
        names.push_back(c.Name + (c.Args.empty() ? "" : " " + std::to_string((long)c.Args[0])));
    // The order matters: masks opened, one clear, then the earlier values put back (0x0F is the 15
    // at the end). No glColorMask appears because the test did not close the colour mask, and
    // there is nothing to open or restore.
    EXPECT_EQ(names, (std::vector<std::string>{"glDepthMask 1", "glStencilMask 255",
                                               "glClear " + std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                                                                           GL_STENCIL_BUFFER_BIT),
                                               "glDepthMask 0", "glStencilMask 15"}));
}

// A texture cleared on the device: its level is made from no data and cleared to zeros through a
// framebuffer of its own, whatever the scissor, write masks and clear colour; those are put back and
// the screen's framebuffer is bound again. A framebuffer the device refuses clears nothing.
TEST_F(GLES2FakeTest, ATextureIsClearedOnTheDeviceWithoutSendingItsLevel)
{
    ASSERT_TRUE(start());
    struct Case {
        const char* what;
        unsigned status;
        bool cleared;
    };
    const Case cases[] = {
        {"complete", GL_FRAMEBUFFER_COMPLETE, true},
        {"refused", GL_FRAMEBUFFER_UNSUPPORTED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This is what glCheckFramebufferStatus will answer, so the same steps run once with a
        // usable framebuffer and once with a refused one.
        Fake.FramebufferStatus = c.status;
        // Each of these three settings would spoil a clear to zeros if it were left in effect: the
        // scissor limits the area, the mask keeps green and alpha from being written, and the
        // clear colour is not zero.
        Driver->setScissorEnable(true);
        Driver->setColorMask(true, false, true, false);
        Driver->setClearColor(SColor(10, 20, 30, 255));
        boost::intrusive_ptr<ITexture> atlas =
            Driver->createTexture("atlas", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 64, 64, 1, false, false));
        ASSERT_TRUE(atlas);
        bool cleared = false;
        const auto calls = callsOf([&] { cleared = Driver->clearTexture(atlas); });
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(atlas->getClientData(), nullptr);
        std::vector<std::string> names;
        for (const testkit::GLCall& call : calls) {
            if (call.Name == "glTexSubImage2D")
                ADD_FAILURE() << "texels were sent";
            if (call.Name == "glTexImage2D")
                EXPECT_EQ(call.Args.back(), 0) << "the level is made from no data";
            // These calls belong to making and binding the texture, the viewport and error checks.
            // Their number and order are not what this test fixes, so they are left out and the
            // framebuffer and clear sequence can be compared exactly.
            if (call.Name == "glScissor" || call.Name == "glActiveTexture" || call.Name == "glBindTexture" ||
                call.Name == "glTexParameteri" || call.Name == "glTexImage2D" || call.Name == "glGetError" ||
                call.Name == "glGenTextures" || call.Name == "glViewport" || call.Name == "glPixelStorei")
                continue;
            // Only the first argument is kept, cut to a whole number. The restored clear colour
            // starts with 10 / 255, about 0.039, so it reads "glClearColor 0" just like the clear
            // to zeros; the full arguments are compared separately further down.
            names.push_back(call.Name + (call.Args.empty() ? "" : " " + std::to_string((long)call.Args[0])));
        }
        std::vector<std::string> want = {"glGenFramebuffers 1", "glBindFramebuffer " + std::to_string(GL_FRAMEBUFFER),
                                         "glFramebufferTexture2D " + std::to_string(GL_FRAMEBUFFER),
                                         "glCheckFramebufferStatus " + std::to_string(GL_FRAMEBUFFER)};
        // The state calls come in a mirrored order: scissor, mask, colour, then the clear, then
        // colour, mask, scissor. With a refused framebuffer none of them may appear, since no
        // state was changed.
        if (c.cleared)
            want.insert(want.end(), {"glDisable " + std::to_string(GL_SCISSOR_TEST), "glColorMask 1",
                                     "glClearColor 0", "glClear " + std::to_string(GL_COLOR_BUFFER_BIT),
                                     "glClearColor 0", "glColorMask 1", "glEnable " + std::to_string(GL_SCISSOR_TEST)});
        // Expected in both cases: a refused framebuffer is deleted as well, and the binding is set
        // again afterwards.
        want.insert(want.end(), {"glDeleteFramebuffers 1", "glBindFramebuffer " + std::to_string(GL_FRAMEBUFFER)});
        EXPECT_EQ(names, want) << Fake.dump();
        if (c.cleared) {
            // Every channel opened for the clear, the masks and colour put back as they were.
            const auto masks = Fake.named("glColorMask");
            ASSERT_EQ(masks.size(), 2u);
            EXPECT_EQ(masks[0].Args, (std::vector<double>{1, 1, 1, 1}));
            // 1, 0, 1, 0 is the setColorMask(true, false, true, false) from the top of the loop,
            // so the driver has put back the caller's mask and not simply a fully open one.
            EXPECT_EQ(masks[1].Args, (std::vector<double>{1, 0, 1, 0}));
            const auto colours = Fake.named("glClearColor");
            ASSERT_EQ(colours.size(), 2u);
            EXPECT_EQ(colours[0].Args, (std::vector<double>{0, 0, 0, 0}));
            EXPECT_NEAR(colours[1].Args[0], 10 / 255.0, 1e-6);
            EXPECT_NEAR(colours[1].Args[3], 1, 1e-6);
        }
        // The screen's framebuffer (0 here) is the one bound afterwards.
        const auto binds = Fake.named("glBindFramebuffer");
        ASSERT_FALSE(binds.empty());
        EXPECT_EQ(binds.back().Args[1], 0);
        // Undone after the checks so that making the next case's texture does not start under this
        // scissor and mask. The clear colour needs no reset, because each case sets it again.
        Driver->setScissorEnable(false);
        Driver->setColorMask(true, true, true, true);
    }
}

// The screen's depth is cleared only where it would change something, and a clear of the depth
// alone waits for the first draw that tests or writes depth: the clears and draws that reach GL.
TEST_F(GLES2FakeTest, DepthClearsReachGLOnlyWhenADrawNeedsThem)
{
    ASSERT_TRUE(start());
    // Two materials that differ in their pass state: the one drawn with depth writes must bring
    // out a waiting depth clear, the blended one without depth must not.
    boost::intrusive_ptr<CMaterial> writes = testkit::makeMaterial(
        Driver, "writes", testkit::makeGLSLShader(Driver, "writes", "void main(){}", "void main(){}"),
        testkit::passState(false, true));
    boost::intrusive_ptr<CMaterial> blends = testkit::makeMaterial(
        Driver, "blends", testkit::makeGLSLShader(Driver, "blends", "void main(){}", "void main(){}"),
        testkit::passState(true, false));
    ASSERT_TRUE(writes && blends) << (Log.lines.empty() ? "" : Log.lines.back());
    // The empty shaders read no attributes, so streams without any will do; only the vertex count
    // matters to the draw.
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0u);
    streams->setVertexCount(3);
    CPrimitiveStream p;
    p.PrimitiveType = EPT_TRIANGLES;
    p.ElementCount = 3;
    p.VertexEnd = 3;
    // The flush belongs to the step, so a draw that the driver might hold back is recorded in the
    // case that asked for it and not in the next one.
    const auto draw = [&](const boost::intrusive_ptr<CMaterial>& m) {
        Driver->setMaterial(m, 0, nullptr);
        Driver->draw(streams, p, nullptr);
        Driver->flush();
    };
    // The mask is the driver's own: 2 asks for depth alone and 3 for colour and depth, as the GL
    // bits expected in the cases show.
    const auto clear = [&](int mask) { Driver->clearBuffers(mask); };
    const std::string depth = "glClear " + std::to_string(GL_DEPTH_BUFFER_BIT);
    const std::string both = "glClear " + std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::string drawn = "glDrawArrays";
    // The cases are one running sequence on one driver, not independent checks. "A second clear
    // adds nothing" holds because the clear of the first case is still waiting, and "a clear depth
    // is not cleared again" because the case before has just cleared it. Reordering, removing or
    // inserting a case changes what the later ones should send.
    struct Case {
        const char* name;
        std::function<void()> steps;
        std::vector<std::string> sent;
    } cases[] = {
        {"a clear of the depth alone waits", [&] { clear(2); }, {}},
        {"a draw without depth leaves it waiting", [&] { draw(blends); }, {drawn}},
        {"a second clear adds nothing", [&] { clear(2); }, {}},
        {"the first draw with depth sends it first", [&] { draw(writes); }, {depth, drawn}},
        {"colour and depth go together", [&] { clear(3); }, {both}},
        {"a clear depth is not cleared again", [&] { clear(2); draw(writes); }, {drawn}},
        {"a scissored clear goes at once", [&] {
             // A scissored clear touches only part of the depth buffer, so it cannot stand as a
             // waiting clear of the whole; it must be sent while its scissor is still set.
             Driver->setScissorEnable(true);
             clear(2);
             Driver->setScissorEnable(false);
         }, {depth}},
        {"the waiting clear keeps its value", [&] {
             // The clear is asked for at 0.5 and the value goes back to 1 before anything draws.
             // The first two glClearDepthf come from these setters; at the draw the driver sets
             // 0.5 again, clears, and returns to 1 before the draw itself.
             Driver->setClearDepth(0.5f);
             clear(2);
             Driver->setClearDepth(1.f);
             draw(writes);
         }, {"glClearDepthf 0.5", "glClearDepthf 1", "glClearDepthf 0.5", depth, "glClearDepthf 1", drawn}},
        {"a swap keeps it asked for", [&] {
             // No glClear is expected from the swap, and the request survives it: the first draw
             // with depth afterwards still sends the clear ahead of itself.
             clear(2);
             Driver->swapBuffers(0);
             draw(writes);
         }, {depth, drawn}},
        {"a scissored clear to another value sends the waiting one first", [&] {
             // A whole clear to 1 is waiting when a partial clear to 0.5 arrives. Sent the other
             // way round, the whole clear would wipe out the partial one. So the driver goes back
             // to 1 and clears, then sets 0.5 and clears within the scissor; the last
             // glClearDepthf comes from the final setter.
             clear(2);
             Driver->setClearDepth(0.5f);
             Driver->setScissorEnable(true);
             clear(2);
             Driver->setScissorEnable(false);
             Driver->setClearDepth(1.f);
         }, {"glClearDepthf 0.5", "glClearDepthf 1", depth, "glClearDepthf 0.5", depth, "glClearDepthf 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sent;
        for (const testkit::GLCall& call : callsOf(c.steps)) {
            // Only clears, clear depths and draws are compared; the state calls around them are
            // ignored, so changes in material set-up do not disturb this test.
            if (call.Name == "glClear" || call.Name == "glClearDepthf") {
                std::ostringstream line;
                // A stream writes the doubles as "0.5" and "1", matching the text in the table,
                // where std::to_string would write "0.500000".
                line << call.Name << " " << call.Args[0];
                sent.push_back(line.str());
            } else if (call.Name == drawn) {
                sent.push_back(drawn);
            }
        }
        EXPECT_EQ(sent, c.sent) << Fake.dump();
    }
}

TEST_F(GLES2FakeTest, SoftQuadsAndLineModeBecomeStripsAndLoops)
{
    ASSERT_TRUE(start());
    // A program without uniforms or attributes links on the fake.
    boost::intrusive_ptr<CMaterial> m = testkit::makeMaterial(
        Driver, "plain", testkit::makeGLSLShader(Driver, "plain", "void main(){}", "void main(){}"),
        testkit::passState(false, false));
    ASSERT_TRUE(m) << (Log.lines.empty() ? "" : Log.lines.back());
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0u);
    streams->setVertexCount(8);
    static u16 indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    CPrimitiveStream p;
    p.IndexBuffer = Driver->createBuffer(EBT_INDEX, EBU_MEMORY, sizeof(indices), indices, false);
    p.IndexType = EIT_16BIT;
    p.VertexEnd = 8;
    // ES 2.0 has neither quads nor a polygon mode, so the driver has to rebuild them from other
    // primitives. Eight quad indices make two strips; a strip of 5 has 5 - 2 = 3 triangles, each a
    // line loop; 6 list indices make two loops. Points need no splitting and go in one draw.
    struct Case {
        u16 type;
        u32 elements;
        E_POLYGON_MODE mode;
        u32 glType;
        size_t draws;
    } cases[] = {
        {EPT_QUADS, 8, EPM_FILL, GL_TRIANGLE_STRIP, 2},
        {EPT_TRIANGLE_STRIP, 5, EPM_LINE, GL_LINE_LOOP, 3},
        {EPT_TRIANGLES, 6, EPM_LINE, GL_LINE_LOOP, 2},
        {EPT_TRIANGLES, 6, EPM_POINT, GL_POINTS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        detail::renderpass::SRenderState s = testkit::passState(false, false);
        s.setPolygonModeFront(c.mode);
        // The state is changed on the material's renderer before setMaterial(), so that the
        // material is set with the polygon mode of this case.
        m->getMaterialRenderer()->setRenderState(0, 0, s);
        Driver->setMaterial(m, 0, nullptr);
        p.PrimitiveType = c.type;
        p.ElementCount = c.elements;
        // Cleared after the material is set, so that only the draw is on record.
        Fake.clear();
        Driver->draw(streams, p, nullptr);
        const std::vector<testkit::GLCall> draws = Fake.named("glDrawElements");
        ASSERT_EQ(draws.size(), c.draws) << Fake.dump();
        for (const testkit::GLCall& d : draws)
            EXPECT_EQ(d.Args[0], c.glType);
    }
    // Unindexed quads go through one list of triangles.
    m->getMaterialRenderer()->setRenderState(0, 0, testkit::passState(false, false));
    Driver->setMaterial(m, 0, nullptr);
    CPrimitiveStream q;
    q.ElementCount = 8;
    q.VertexEnd = 8;
    q.PrimitiveType = EPT_QUADS;
    Fake.clear();
    Driver->draw(streams, q, nullptr);
    const std::vector<testkit::GLCall> list = Fake.named("glDrawElements");
    ASSERT_EQ(list.size(), 1u) << Fake.dump();
    EXPECT_EQ(list[0].Args[0], GL_TRIANGLES);
    // Eight vertices are two quads, and each becomes two triangles of three indices: 2 * 6 = 12.
    // The stream has no index buffer, yet glDrawElements is expected, so the indices are supplied
    // by the driver.
    EXPECT_EQ(list[0].Args[1], 12);
}

TEST_F(GLES2FakeTest, RenderTargetOverARefusedTextureIsNotMade)
{
    ASSERT_TRUE(start());
    // A 3D texture cannot be attached.
    boost::intrusive_ptr<ITexture> volume(
        new testkit::TestTexture("volume", STextureDesc(ETT_3D, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 4, false, true)),
        false);
    // The refusal is a null result. The 2D texture below has the same pixel format and flags and
    // is accepted, which shows that the format is not the reason.
    EXPECT_FALSE(Driver->createRenderTarget(volume, 0));
    boost::intrusive_ptr<ITexture> colour =
        Driver->createTexture("colour", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 1, false, true));
    EXPECT_TRUE(Driver->createRenderTarget(colour, 0));
}

} // namespace

namespace {

// A texture's rectangle uploads and unpack alignments among recorded calls; making the level
// again is a failure.
struct TextureUploads {
    std::vector<testkit::GLCall> sent, alignments;
};

// Splits a record into the two kinds of call that the rectangle tests compare, each kept in
// recorded order. A glTexImage2D is reported as a failure but does not stop the sorting, so call
// this only on records taken after the first upload.
TextureUploads SortUploads(const std::vector<testkit::GLCall>& calls)
{
    TextureUploads out;
    for (const testkit::GLCall& call : calls) {
        if (call.Name == "glTexSubImage2D")
            out.sent.push_back(call);
        if (call.Name == "glTexImage2D")
            ADD_FAILURE() << "the level was made again";
        if (call.Name == "glPixelStorei")
            out.alignments.push_back(call);
    }
    return out;
}

// An atlas that changes one cell sends that cell, not its whole level; writes between two uploads
// send their bounding box, and a plain lock the whole level again.
TEST_F(GLES2FakeTest, AtlasUploadsOnlyTheRectangleItChanged)
{
    ASSERT_TRUE(start());
    struct Rect {
        u32 x, y, w, h;
    };
    // sent is the rectangle GL should receive. For the two cells, x runs from 8 to 24 and y from 4
    // to 18, giving {8, 4, 16, 14}. The rectangle at 60, 62 is cut at the 64-texel edge to 4 by 2.
    struct Case {
        const char* what;
        E_PIXEL_FORMAT format;
        std::vector<Rect> writes; // none: a plain lock
        Rect sent;
        // Rows of three one-byte texels do not fill GL's default step of four bytes, hence 1 in
        // the EPF_A8 case. With 0 the alignment calls are not checked at all, rather than required
        // to be absent.
        int alignment; // the unpack alignment set for it, 0 for none
    };
    const Case cases[] = {
        {"one cell", EPF_R8G8B8A8, {{8, 16, 4, 2}}, {8, 16, 4, 2}, 0},
        {"two cells: their bounding box", EPF_R8G8B8A8, {{8, 16, 4, 2}, {20, 4, 4, 4}}, {8, 4, 16, 14}, 0},
        {"whole rows go without packing", EPF_R8G8B8A8, {{0, 10, 64, 3}}, {0, 10, 64, 3}, 0},
        {"a rectangle past the edge is cut", EPF_R8G8B8A8, {{60, 62, 16, 16}}, {60, 62, 4, 2}, 0},
        {"a plain lock", EPF_R8G8B8A8, {}, {0, 0, 64, 64}, 0},
        {"odd rows of one byte", EPF_A8, {{3, 5, 3, 2}}, {3, 5, 3, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<ITexture> atlas =
            Driver->createTexture("atlas", STextureDesc(ETT_2D, c.format, ETL_LINEAR, 0, 64, 64, 1, false, false));
        ASSERT_TRUE(atlas);
        // The level is made before the measurement. Otherwise its glTexImage2D would land in the
        // record and SortUploads() would report it.
        ASSERT_TRUE(atlas->lock());
        atlas->unlock();
        atlas->bind(false); // the first upload makes the whole level
        ASSERT_TRUE(atlas->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT));
        const auto calls = callsOf([&] {
            if (c.writes.empty()) {
                // A failed ASSERT inside this lambda leaves only the lambda, not the test; the
                // check on the number of uploads below still runs.
                ASSERT_TRUE(atlas->lock());
                atlas->unlock();
            }
            for (const Rect& r : c.writes) {
                ASSERT_TRUE(atlas->lockRect(r.x, r.y, r.w, r.h));
                atlas->unlock();
            }
            atlas->bind(false);
        });
        const TextureUploads uploads = SortUploads(calls);
        const std::vector<testkit::GLCall>& sent = uploads.sent;
        const std::vector<testkit::GLCall>& alignments = uploads.alignments;
        ASSERT_EQ(sent.size(), 1u) << Fake.dump();
        const std::vector<double> want = {0, double(c.sent.x), double(c.sent.y), double(c.sent.w), double(c.sent.h)};
        // The arguments follow glTexSubImage2D: the target at index 0 is skipped, then come level,
        // x, y, width and height. The leading 0 in want is the level.
        EXPECT_EQ(std::vector<double>(sent[0].Args.begin() + 1, sent[0].Args.begin() + 6), want);
        if (c.alignment) {
            ASSERT_EQ(alignments.size(), 1u);
            EXPECT_EQ(alignments[0].Args, (std::vector<double>{GL_UNPACK_ALIGNMENT, double(c.alignment)}));
        }
        // Nothing changed since: nothing is sent.
        EXPECT_TRUE(callsOf([&] { atlas->bind(false); }).empty());
    }
}

// An atlas cleared once from a borrowed block keeps no client copy: each written rectangle goes
// straight to the device, alone; one outside the level is refused without a call. A texture that
// has its client copy takes the rectangle there and sends it with its next upload.
TEST_F(GLES2FakeTest, AnAtlasWithoutAClientCopySendsEachRectangleStraightAway)
{
    ASSERT_TRUE(start());
    // taken is the result expected from writeRect(). Unlike lockRect(), which cuts the rectangle
    // at 60, 62 to the level in the test above, writeRect() refuses the same one whole, and an
    // empty one too.
    struct Case {
        const char* what;
        E_PIXEL_FORMAT format;
        u32 x, y, w, h;
        bool taken;
        int alignment; // the unpack alignment set for it, 0 for none
    };
    const Case cases[] = {
        {"one cell", EPF_R8G8B8A8, 8, 16, 4, 2, true, 0},
        {"the last corner", EPF_R8G8B8A8, 60, 62, 4, 2, true, 0},
        {"odd rows of one byte", EPF_A8, 3, 5, 3, 2, true, 1},
        {"past the edge", EPF_R8G8B8A8, 60, 62, 16, 16, false, 0},
        {"empty", EPF_R8G8B8A8, 0, 0, 0, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<ITexture> atlas =
            Driver->createTexture("atlas", STextureDesc(ETT_2D, c.format, ETL_LINEAR, 0, 64, 64, 1, false, false));
        ASSERT_TRUE(atlas);
        std::vector<u8> zeros(atlas->getClientDataSize());
        atlas->setData(zeros.data(), false, false);
        // Passing true lets the client data go once it is uploaded, where the other tests pass
        // false to keep it. The checks below make sure that the texture is now held by the device
        // alone, or the case would test the other path.
        atlas->bind(true);
        ASSERT_TRUE(atlas->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT));
        ASSERT_EQ(atlas->getClientData(), nullptr) << "the borrowed block is let go";
        // Four bytes per texel is the exact size for RGBA and more than enough for the one-byte
        // format, so one formula serves all the cases.
        const std::vector<u8> block(size_t(c.w) * c.h * 4, 0x7F);
        bool taken = false;
        const auto calls = callsOf([&] { taken = atlas->writeRect(c.x, c.y, c.w, c.h, block.data()); });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(atlas->getClientData(), nullptr) << "no client copy is made";
        const TextureUploads uploads = SortUploads(calls);
        const std::vector<testkit::GLCall>& sent = uploads.sent;
        const std::vector<testkit::GLCall>& alignments = uploads.alignments;
        // A refusal must leave no trace in GL: not even a bind or an alignment may be recorded.
        // There is no upload to compare, so the rest of the case is skipped.
        if (!c.taken) {
            EXPECT_TRUE(calls.empty()) << Fake.dump();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << Fake.dump();
        const std::vector<double> want = {0, double(c.x), double(c.y), double(c.w), double(c.h)};
        EXPECT_EQ(std::vector<double>(sent[0].Args.begin() + 1, sent[0].Args.begin() + 6), want);
        if (c.alignment) {
            ASSERT_EQ(alignments.size(), 1u);
            EXPECT_EQ(alignments[0].Args, (std::vector<double>{GL_UNPACK_ALIGNMENT, double(c.alignment)}));
        }
        EXPECT_TRUE(callsOf([&] { atlas->bind(false); }).empty()) << "nothing is left to send";
    }

    // With a client copy the rectangle lands there and goes with the next upload.
    boost::intrusive_ptr<ITexture> copied =
        Driver->createTexture("copied", STextureDesc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 64, 64, 1, false, false));
    ASSERT_TRUE(copied);
    ASSERT_TRUE(copied->lock());
    copied->unlock();
    copied->bind(false);
    const u8 texel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(copied->writeRect(5, 6, 1, 1, texel));
    const auto* level = static_cast<const u8*>(copied->getClientData());
    ASSERT_NE(level, nullptr);
    // Rows are 64 texels of 4 bytes without gaps, so texel (5, 6) starts at (6 * 64 + 5) * 4 =
    // 1556 and ends before 1560.
    EXPECT_EQ(std::vector<u8>(level + (6 * 64 + 5) * 4, level + (6 * 64 + 6) * 4), std::vector<u8>(texel, texel + 4));
    std::vector<testkit::GLCall> upload;
    for (const testkit::GLCall& call : callsOf([&] { copied->bind(false); }))
        if (call.Name == "glTexSubImage2D" || call.Name == "glTexImage2D")
            upload.push_back(call);
    // One call of either kind is allowed, and it must be the rectangle: writing one texel into the
    // client copy must not mark the whole level as changed.
    ASSERT_EQ(upload.size(), 1u) << Fake.dump();
    EXPECT_EQ(upload[0].Name, "glTexSubImage2D");
    EXPECT_EQ(std::vector<double>(upload[0].Args.begin() + 1, upload[0].Args.begin() + 6),
              (std::vector<double>{0, 5, 6, 1, 1}));
}

// A chain of levels held tight in the client copy: each level goes with an unpack alignment that
// divides its own row pitch, or GL steps its rows past the bytes we hold for it (the last level's
// past the block's end).
TEST_F(GLES2FakeTest, EachLevelOfAChainGoesWithAnAlignmentItsRowsHold)
{
    ASSERT_TRUE(start());
    struct Case {
        const char* what;
        E_PIXEL_FORMAT format;
        u32 width, height;
    };
    const Case cases[] = {
        {"rgb: the 2 x 2 level has rows of 6 bytes", EPF_R8G8B8, 8, 8},
        {"alpha: the 2 x 2 level has rows of 2 bytes", EPF_A8, 16, 16},
        {"alpha: narrow levels of one-byte rows", EPF_A8, 4, 16},
    };
    // Every call since the context was made: the alignment in effect is GL's default until set.
    int alignment = 4;
    // The position in the record runs on across the cases, together with the alignment, which GL
    // keeps until it is set again. Do not use callsOf() or Fake.clear() in this test: an emptied
    // record would no longer match this index, and alignments set earlier would be missed.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<ITexture> t =
            Driver->createTexture("chain", STextureDesc(ETT_2D, c.format, ETL_LINEAR, 0, c.width, c.height, 1, true, false));
        ASSERT_TRUE(t);
        std::vector<u8> texels(t->getClientDataSize(), 0x3C);
        t->setData(texels.data(), false, false);
        ASSERT_FALSE(t->isLevelZeroOnly());
        t->bind(false);
        int levels = 0;
        for (; seen < Fake.Calls.size(); ++seen) {
            const testkit::GLCall& call = Fake.Calls[seen];
            if (call.Name == "glPixelStorei" && call.Args[0] == GL_UNPACK_ALIGNMENT)
                alignment = int(call.Args[1]);
            if (call.Name != "glTexImage2D" && call.Name != "glTexSubImage2D")
                continue;
            const bool made = call.Name == "glTexImage2D";
            const u32 level = u32(call.Args[1]);
            // The size sits at different places: glTexImage2D has an internal format before width
            // and height, while glTexSubImage2D has the x and y offsets.
            const u32 w = u32(call.Args[made ? 3 : 4]), h = u32(call.Args[made ? 4 : 5]);
            // The alignment only decides where the next row starts, so a level of one row passes
            // with any value. For the 2 x 2 RGB level the pitch is 6 bytes: alignment 4 leaves a
            // remainder of 2 and fails, while 2 or 1 passes.
            if (h > 1)
                EXPECT_EQ(pixel_format::computePitch(c.format, w) % u32(alignment), 0u)
                    << "level " << level << " (" << w << " x " << h << ") at alignment " << alignment;
            ++levels;
        }
        // Guards the loop above, which would also pass if levels were missing: each level of the
        // chain has to be sent, and none of them twice.
        EXPECT_EQ(levels, int(t->getLevelCount())) << Fake.dump();
    }
}

// A texture whose texels only GL holds cannot be mapped for reading: no client copy of zeros is
// handed out for the next upload to send over them. A write-only map, a texture with its client
// copy and one that was never uploaded are mapped as before.
TEST_F(GLES2FakeTest, AMapThatReadsTexelsOnlyGLHoldsIsRefused)
{
    ASSERT_TRUE(start());
    const STextureDesc desc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 16, 16, 1, false, false);
    // How the texture gets to its state before the map. Released uploads and lets the client copy
    // go; WrittenStraight does the same and then writes one texel to GL; KeptCopy uploads but
    // keeps its copy; NeverUploaded has neither data set nor an upload.
    enum Road { Released, WrittenStraight, KeptCopy, NeverUploaded };
    struct Case {
        const char* what;
        Road road;
        E_BUFFER_MAP_ACCESS access;
        bool mapped;
    };
    const Case cases[] = {
        {"lock after the copy was let go", Released, EBMA_LOCAL_READ_WRITE, false},
        {"read-write map after the copy was let go", Released, EBMA_READ_WRITE, false},
        {"lock after a rectangle went straight to GL", WrittenStraight, EBMA_LOCAL_READ_WRITE, false},
        {"write-only map after the copy was let go", Released, EBMA_LOCAL_WRITE, true},
        {"lock with the client copy kept", KeptCopy, EBMA_LOCAL_READ_WRITE, true},
        {"lock before any upload", NeverUploaded, EBMA_LOCAL_READ_WRITE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is looked for in both directions below, so one left over from an earlier
        // refusal would make a case that maps fail.
        Log.clear();
        std::vector<u8> texels(size_t(16) * 16 * 4, 0x5A);
        boost::intrusive_ptr<ITexture> t = Driver->createTexture("held", desc);
        ASSERT_TRUE(t);
        if (c.road != NeverUploaded) {
            t->setData(texels.data(), false, false);
            t->bind(c.road != KeptCopy);
            ASSERT_TRUE(t->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT));
        }
        if (c.road == WrittenStraight) {
            const u8 texel[4] = {1, 2, 3, 4};
            // With the client copy gone, this texel exists in GL only. The write happens outside
            // the measured calls, so its own upload is not counted below.
            ASSERT_TRUE(t->writeRect(2, 2, 1, 1, texel));
        }
        std::vector<testkit::GLCall> uploads;
        const auto calls = callsOf([&] {
            void* p = t->map(c.access);
            EXPECT_EQ(p != nullptr, c.mapped);
            if (p)
                t->unmap();
            // The bind is part of the measurement on purpose: had a refused map left a client copy
            // of zeros behind, this is where it would be sent over GL's texels.
            t->bind(false);
        });
        for (const testkit::GLCall& call : calls)
            if (call.Name == "glTexImage2D" || call.Name == "glTexSubImage2D")
                uploads.push_back(call);
        if (c.mapped) {
            // Either upload call counts here, because the texture that was never uploaded still
            // has to make its level, while the others already have a driver object.
            EXPECT_EQ(uploads.size(), 1u) << Fake.dump();
            EXPECT_FALSE(Log.contains("held by GL only"));
            continue;
        }
        EXPECT_TRUE(uploads.empty()) << "GL's texels stay as they are\n" << Fake.dump();
        EXPECT_EQ(t->getClientData(), nullptr);
        // A refused map leaves the nesting count at zero, so the caller must not unmap after a
        // null result, as the lambda above respects.
        EXPECT_EQ(t->getMapNestingCount(), 0);
        EXPECT_TRUE(Log.contains("held by GL only", ELL_ERROR));
    }
}

TEST_F(GLES2FakeTest, RemoveUnusedDropsTexturesNothingElseHolds)
{
    ASSERT_TRUE(start());
    CTextureManager* textures = Driver->getTextureManager();
    ASSERT_NE(textures, nullptr);
    const STextureDesc desc(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 1, false, false);
    // This local pointer is the second reference that keeps the texture through removeUnused().
    // The pointer returned for "loose" below is a temporary that dies with its statement, leaving
    // the collection as its sole owner.
    boost::intrusive_ptr<ITexture> kept = textures->addTexture("kept", desc, false);
    ASSERT_TRUE(textures->addTexture("loose", desc, false));
    Driver->removeUnused();
    EXPECT_FALSE(textures->findTexture("loose")) << "only the collection held it";
    EXPECT_EQ(textures->findTexture("kept"), kept);
}

} // namespace

namespace {

TEST_F(GLES2FakeTest, DerivedMatricesAreRecomputedOnlyForTheTransformsThatChanged)
{
    ASSERT_TRUE(start());
    // The matrix starts as the identity, and elements 12 to 14 hold the translation, so this view
    // moves points by 5 in y and the world below by 2 in x.
    core::CMatrix4<float> view;
    view[13] = 5.f;
    Driver->setTransform(ETS_VIEW, view);
    core::CMatrix4<float> world;
    world[12] = 2.f;
    Driver->setTransform(ETS_WORLD, world);
    // Model-view applies the world first: (1, 0, 0) goes to (3, 5, 0).
    const core::CMatrix4<float>& mv = Driver->getDerivedMatrix(0);
    EXPECT_FLOAT_EQ(mv[12], 2.f);
    EXPECT_FLOAT_EQ(mv[13], 5.f);
    EXPECT_FLOAT_EQ(Driver->getDerivedMatrix(3)[13], -5.f) << "inverse view";
    // Bit i of the dirty mask belongs to derived matrix i: 0x9 covers model-view (0) and inverse
    // view (3). Both were read just above, and reading a derived matrix recomputes it and clears
    // its bit.
    EXPECT_FALSE(Driver->getDirtyMask() & 0x9u);
    world[12] = 7.f;
    Driver->setTransform(ETS_WORLD, world);
    EXPECT_TRUE(Driver->getDirtyMask() & 0x1u) << "model-view depends on the world";
    EXPECT_FALSE(Driver->getDirtyMask() & 0x8u) << "the inverse view does not";
    // Reading is what brings the matrix up to date, so it is asked for again after the world has
    // changed instead of relying on the value seen earlier.
    EXPECT_FLOAT_EQ(Driver->getDerivedMatrix(0)[12], 7.f);
    // A singular world leaves its cached inverse as it was.
    EXPECT_FLOAT_EQ(Driver->getDerivedMatrix(2)[12], -7.f);
    // This constructor argument leaves the elements unset, so the loop has to write all sixteen.
    // An all-zero matrix has no inverse.
    core::CMatrix4<float> zero(core::CMatrix4<float>::EM4CONST_NOTHING);
    for (u32 i = 0; i < 16; ++i)
        zero[i] = 0.f;
    Driver->setTransform(ETS_WORLD, zero);
    EXPECT_FLOAT_EQ(Driver->getDerivedMatrix(2)[12], -7.f);
    // The bit is cleared although no inverse could be computed; otherwise each later read would
    // try the same impossible inversion again.
    EXPECT_FALSE(Driver->getDirtyMask() & 0x4u);
}

// A shader whose only parameter is one automatic parameter of the vertex stage.
class OneAutomaticParameterShader : public CGLSLShader {
public:
    // Fills the base class's parameter tables by hand, so no GLSL source is needed. Both counts
    // are 1 because the only parameter is also an automatic one, and they must match the
    // one-element array allocated here.
    OneAutomaticParameterShader(CCommonGLDriverBase* driver, E_SHADER_PARAMETER_TYPE type, u8 valueType)
        : CGLSLShader(driver)
    {
        Parameters[ESS_VERTEX] = new SShaderParameterDef[1];
        Parameters[ESS_VERTEX][0].Type = (u16)type;
        Parameters[ESS_VERTEX][0].ValueType = valueType;
        Parameters[ESS_VERTEX][0].Index = 3;
        ParameterCount[ESS_VERTEX] = 1;
        AutomaticParameterCount[ESS_VERTEX] = 1;
    }
};

namespace nearfar {
GLint sent[2] = {0, 0};
// Takes the place of glUniform2iv and copies the two integers, so the test can read them after the
// call. Location and count are ignored, which is enough while the shader has a single parameter.
void GL_APIENTRY capture(GLint, GLsizei, const GLint* v)
{
    sent[0] = v[0];
    sent[1] = v[1];
}
} // namespace nearfar

// Near and far come from the stored projection; as integers they stay in range even where the
// projection gives no finite plane (the identity's far plane is 0 / 0).
TEST_F(GLES2FakeTest, CameraNearAndFarAsIntegersStayDefined)
{
    // Set before start(), so the driver finds the replacement in the table from the beginning.
    Fake.Functions.Uniform2iv = nearfar::capture;
    ASSERT_TRUE(start());
    // The expected planes fit near = -m14 / m10 and far = m14 / (1 - m10). For the first case that
    // is 1, and (-100 / 99) / (-1 / 99) = 100. With m10 = 0 and m14 = -1 the near plane is 1 / 0,
    // held at the largest integer, and far is -1 / 1. The undefined 0 / 0 of the identity becomes
    // 0.
    struct Case {
        const char* what;
        float m10, m14;
        GLint zNear, zFar;
    } cases[] = {
        {"perspective 1 to 100", 100.f / 99.f, -100.f / 99.f, 1, 100},
        {"identity: no far plane", 1.f, 0.f, 0, 0},
        {"no depth scale: an infinite near plane", 0.f, -1.f, std::numeric_limits<GLint>::max(), -1},
    };
    // The false takes over the reference the new object starts with instead of adding one, so the
    // shader is freed when this pointer goes.
    boost::intrusive_ptr<OneAutomaticParameterShader> shader(
        new OneAutomaticParameterShader(Driver, ESPT_CAMERA_NEAR_AND_FAR, ESPVT_INT2), false);
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_POSITION);
    u8 map[EVA_COUNT];
    std::memset(map, 0xFF, sizeof(map));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::CMatrix4<float> projection;
        projection[10] = c.m10;
        projection[14] = c.m14;
        Driver->setTransform(ETS_PROJECTION, projection);
        // 12345 is expected by no case, so an upload that does not happen shows as a failure and
        // cannot pass on values left from the case before.
        nearfar::sent[0] = nearfar::sent[1] = 12345;
        Driver->commitCurrentMaterialAutomaticParameters(shader.get(), streams.get(), map);
        EXPECT_EQ(nearfar::sent[0], c.zNear);
        EXPECT_EQ(nearfar::sent[1], c.zFar);
    }
}

} // namespace

}  // namespace test_GLES2DriverRecordingTest
}  // namespace
