/*
 * Runs the GL view on real EGL contexts and checks the frame buffers it builds by drawing into
 * them and reading the pixels back. The usual path is to set the wanted bits, call initWithLayer,
 * then createFrameBuffer, draw, flush and read. Colour bits must be set before initWithLayer,
 * while depth, stencil and sample requests are read by createFrameBuffer in the headless tests.
 * Headless tests cover both GL generations where they can; the tests on a window skip themselves
 * without a display. Views share a static instance pointer and an initialised flag, so some tests
 * reset or check these.
 */
#include "Game/platform/linux/EngGLView.h"
#include "Game/platform/linux/GameSurface.h"
#include "eng/CIPhoneOSDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using platform::EngGLLayer;
using platform::EngGLView;
using platform::GLApi;

namespace {

// Layer for a view without a window. The default 64 x 48 has unequal sides, so swapped width and
// height would be noticed.
EngGLLayer Headless(GLApi api, int w = 64, int h = 48)
{
    EngGLLayer layer;
    layer.width = w;
    layer.height = h;
    layer.headless = true;
    layer.api = api;
    return layer;
}

// The few GL queries and draws the tests make, through whichever table the view's context has.
struct TestGL {
    // Copies the table pointers once, so it has to be made after initWithLayer; the methods take
    // gl1 for granted whenever gl2 is null.
    explicit TestGL(EngGLView& v) : view(v), gl2(v.getGLES2()), gl1(v.getGLES1()) {}

    GLint Integer(GLenum name) const
    {
        // GL leaves the output alone when it refuses a query, so a result of -1 shows up as a
        // failed query.
        GLint value = -1;
        gl2 ? gl2->GetIntegerv(name, &value) : gl1->GetIntegerv(name, &value);
        return value;
    }
    GLint RenderbufferParam(GLuint rb, GLenum name) const
    {
        GLint value = -1;
        if (gl2) {
            // The parameters are read from the bound render buffer. The binding is left on rb
            // afterwards, which a test that adds its own render buffer calls has to allow for.
            gl2->BindRenderbuffer(GL_RENDERBUFFER, rb);
            gl2->GetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
        } else {
            gl1->BindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
            gl1->GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, name, &value);
        }
        return value;
    }
    // Answers for the frame buffer bound at the moment; GL_NONE means that nothing is attached
    // there.
    GLint AttachmentType(GLenum attachment) const
    {
        return AttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES);
    }
    GLint AttachmentName(GLenum attachment) const
    {
        return AttachmentParameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES);
    }
    // The attachment parameter through whichever generation is loaded (each names it its own way).
    GLint AttachmentParameter(GLenum attachment, GLenum core, GLenum oes) const
    {
        GLint value = -1;
        if (gl2)
            gl2->GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, core, &value);
        else
            gl1->GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, attachment, oes, &value);
        return value;
    }
    GLenum Status() const
    {
        return gl2 ? gl2->CheckFramebufferStatus(GL_FRAMEBUFFER) : gl1->CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    }
    bool IsFramebuffer(GLuint fb) const { return gl2 ? gl2->IsFramebuffer(fb) : gl1->IsFramebufferOES(fb); }
    bool IsRenderbuffer(GLuint rb) const { return gl2 ? gl2->IsRenderbuffer(rb) : gl1->IsRenderbufferOES(rb); }
    // Clears depth and stencil along with colour, so buffers that do not fit together would also
    // show up as a GL error.
    void Clear(float r, float g, float b, float a) const
    {
        if (gl2) {
            gl2->ClearColor(r, g, b, a);
            gl2->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        } else {
            gl1->ClearColor(r, g, b, a);
            gl1->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
    }
    // Reading the error also resets it, so one check at the end of a test covers the GL calls made
    // since the last read.
    GLenum Error() const { return gl2 ? gl2->GetError() : gl1->GetError(); }

    EngGLView& view;
    const eng::video::GLES2Functions* gl2;
    const eng::video::GLES1Functions* gl1;
};

struct ViewRgba {
    int r, g, b, a;
};

::testing::AssertionResult AllPixels(const std::vector<uint8_t>& px, ViewRgba want, int tolerance = 1)
{
    // Without this an empty read would pass, because the loop below would find no wrong pixel.
    if (px.empty())
        return ::testing::AssertionFailure() << "no pixels";
    // Stops at the first pixel with a channel further off than the tolerance. With 51 wanted and a
    // tolerance of 2, 49 to 53 pass. Both differences are tested, so a value too high and one too
    // low are caught alike.
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const int got[4] = {px[i], px[i + 1], px[i + 2], px[i + 3]};
        const int exp[4] = {want.r, want.g, want.b, want.a};
        for (int c = 0; c < 4; ++c)
            if (got[c] - exp[c] > tolerance || exp[c] - got[c] > tolerance)
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " is (" << got[0] << "," << got[1] << ","
                                                     << got[2] << "," << got[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

class GLViewApiTest : public ::testing::TestWithParam<GLApi> {};

TEST_P(GLViewApiTest, HeadlessViewDrawsIntoItsOwnCompleteFramebufferAndPresents)
{
    // The flag is static and an earlier test in the same process may have set it, so it is cleared
    // to show that this view sets it again.
    eng::CIPhoneOSDevice::resetEngGLViewInitialized();
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GetParam()))) << "an EGL display is needed for this test";
    EXPECT_EQ(view.getContext().Api(), GetParam());
    EXPECT_EQ(EngGLView::EngViewInstance(), &view);
    EXPECT_TRUE(eng::CIPhoneOSDevice::isEngGLViewInitialized());

    ASSERT_TRUE(view.createFrameBuffer());
    TestGL gl(view);
    EXPECT_NE(view.getViewFramebuffer(), 0u) << "drivers expect a non-zero binding";
    // Creation leaves the view's frame buffer bound, so a caller can draw without binding
    // anything.
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer());
    EXPECT_EQ(gl.Status(), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(view.getBackingWidth(), 64);
    EXPECT_EQ(view.getBackingHeight(), 48);
    EXPECT_EQ(view.getResolveFramebuffer(), 0u);

    gl.Clear(0.0f, 1.0f, 0.0f, 1.0f);
    // The picture is read back after presenting, so this also covers that flush leaves it readable
    // in a headless view.
    view.flush();
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer()) << "drawing goes on after flush";
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, {0, 255, 0, 255}));

    gl.Clear(0.2f, 0.4f, 0.6f, 1.0f);
    view.flush();
    ASSERT_TRUE(view.readPixels(px));
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153; the wider tolerance allows for rounding in the
    // driver.
    EXPECT_TRUE(AllPixels(px, {51, 102, 153, 255}, 2));
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
}

// Sets the capabilities by hand and checks which formats the view picks for each request. A driver
// may refuse separate depth and stencil buffers, so the checks accept the view's fallback as well
// as the first choice.
TEST_P(GLViewApiTest, EveryDepthAndStencilChoiceGivesACompleteFramebuffer)
{
    struct Case {
        const char* name;
        bool packed, depth24, stencil8;
        int depthBits, stencilBits;
        GLenum depthFormat;
        GLenum stencilFormat; // 0: none; GL_DEPTH24_STENCIL8_OES: the depth buffer serves
    };
    const GLenum packedFormat = GL_DEPTH24_STENCIL8_OES;
    const std::vector<Case> cases = {
        {"packed", true, true, true, 24, 8, packedFormat, packedFormat},
        {"depth24 with separate stencil", false, true, true, 24, 8, GL_DEPTH_COMPONENT24_OES, GL_STENCIL_INDEX8_OES},
        {"depth24 alone", true, true, true, 24, 0, GL_DEPTH_COMPONENT24_OES, 0},
        {"24 asked without depth24", false, false, false, 24, 0, GL_DEPTH_COMPONENT16, 0},
        {"depth16 with stencil", true, true, true, 16, 8, GL_DEPTH_COMPONENT16, GL_STENCIL_INDEX8_OES},
        {"game's choice", true, true, true, 16, 0, GL_DEPTH_COMPONENT16, 0},
        {"no depth asked still gets 16", true, true, true, 0, 0, GL_DEPTH_COMPONENT16, 0},
    };
    // One view serves all the cases, so every createFrameBuffer after the first also has to
    // replace the previous buffers.
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GetParam(), 32, 16)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngGLView::Capabilities caps;
        caps.PackedDepth24Stencil8Supported = c.packed;
        caps.Depth24Supported = c.depth24;
        caps.Stencil8Supported = c.stencil8;
        // Overrides what the context reported, so a case can pretend that a format is lacking even
        // where the driver has it.
        view.setCapabilities(caps);
        view.setRequestedDepthBits(c.depthBits);
        view.setRequestedStencilBits(c.stencilBits);
        ASSERT_TRUE(view.createFrameBuffer());
        // Made anew for each case; binding a render buffer through it does not disturb the frame
        // buffer.
        TestGL gl(view);
        EXPECT_EQ(gl.Status(), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        ASSERT_NE(view.getDepthRenderbuffer(), 0u);
        // Skipped only when a separate stencil was expected and is missing. The fallback may then
        // have swapped the depth buffer for a packed one, and the branch below checks its format
        // instead.
        if (view.getStencilRenderbuffer() != 0 || !c.stencilFormat || c.stencilFormat == packedFormat) {
            EXPECT_EQ((GLenum)gl.RenderbufferParam(view.getDepthRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                      c.depthFormat);
        }
        EXPECT_EQ((GLuint)gl.AttachmentName(GL_DEPTH_ATTACHMENT), view.getDepthRenderbuffer());
        if (c.stencilFormat && c.stencilFormat != packedFormat && view.getStencilRenderbuffer() == 0) {
            // The driver refused separate depth and stencil buffers: one packed buffer serves
            // where there is one, else there is no stencil.
            if (c.packed) {
                EXPECT_EQ((GLenum)gl.RenderbufferParam(view.getDepthRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                          packedFormat);
                // The same name at both attachment points shows that one buffer holds depth and
                // stencil.
                EXPECT_EQ((GLuint)gl.AttachmentName(GL_STENCIL_ATTACHMENT), view.getDepthRenderbuffer());
            } else {
                EXPECT_EQ((GLenum)gl.RenderbufferParam(view.getDepthRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                          c.depthFormat);
                EXPECT_EQ(gl.AttachmentType(GL_STENCIL_ATTACHMENT), GL_NONE);
            }
        } else if (c.stencilFormat == packedFormat) {
            // In the packed case the view reports no stencil buffer of its own, yet the attachment
            // is not empty: it names the depth buffer.
            EXPECT_EQ(view.getStencilRenderbuffer(), 0u);
            EXPECT_EQ((GLuint)gl.AttachmentName(GL_STENCIL_ATTACHMENT), view.getDepthRenderbuffer());
        } else if (c.stencilFormat) {
            ASSERT_NE(view.getStencilRenderbuffer(), 0u);
            EXPECT_EQ((GLenum)gl.RenderbufferParam(view.getStencilRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                      c.stencilFormat);
            EXPECT_EQ((GLuint)gl.AttachmentName(GL_STENCIL_ATTACHMENT), view.getStencilRenderbuffer());
        } else {
            EXPECT_EQ(view.getStencilRenderbuffer(), 0u);
            // No stencil was asked for, so nothing may stay attached from the case before.
            EXPECT_EQ(gl.AttachmentType(GL_STENCIL_ATTACHMENT), GL_NONE);
        }
        // Clear and present work with every choice.
        gl.Clear(1.0f, 0.0f, 1.0f, 1.0f);
        view.flush();
        std::vector<uint8_t> px;
        ASSERT_TRUE(view.readPixels(px));
        EXPECT_TRUE(AllPixels(px, {255, 0, 255, 255}));
        EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
    }
}

TEST_P(GLViewApiTest, LayerColourFollowsTheRequestedScreenBits)
{
    // 16 and 17 lie on either side of the switch: 16 gives GL_RGB565 and 17 already gives
    // GL_RGBA8_OES.
    for (int bits : {16, 17, 32}) {
        SCOPED_TRACE(bits);
        EngGLView view;
        // Set before initWithLayer, because the colour buffer is made together with the layer.
        view.setRequestedScreenBits(bits);
        ASSERT_TRUE(view.initWithLayer(Headless(GetParam(), 16, 16)));
        ASSERT_TRUE(view.createFrameBuffer());
        TestGL gl(view);
        EXPECT_EQ((GLenum)gl.RenderbufferParam(view.getViewRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                  (GLenum)EngGLView::colourFormatFor(bits));
        gl.Clear(1.0f, 1.0f, 0.0f, 1.0f);
        view.flush();
        std::vector<uint8_t> px;
        ASSERT_TRUE(view.readPixels(px));
        // Yellow uses only 0 and full intensity, which 5 or 6 bits hold exactly, and a format
        // without alpha reads back as opaque. One expected value therefore fits both formats.
        EXPECT_TRUE(AllPixels(px, {255, 255, 0, 255}));
    }
}

TEST_P(GLViewApiTest, RecreatingTheFramebufferWarnsAndLeaksNothing)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GetParam(), 16, 16)));
    ASSERT_TRUE(view.createFrameBuffer());
    TestGL gl(view);
    const GLuint oldFramebuffer = view.getViewFramebuffer();
    const GLuint oldDepth = view.getDepthRenderbuffer();
    // Belongs to the context, not to the view, so it is the one old name that has to survive what
    // follows.
    const GLuint layerColour = view.getViewRenderbuffer();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(view.createFrameBuffer());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Warning, recreating a framebuffer that already exists, possible memory leak."),
              std::string::npos);
    EXPECT_EQ(gl.Status(), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    // GL may hand a freed name out again. Only when the new name differs does the old one have to
    // be gone.
    if (view.getViewFramebuffer() != oldFramebuffer) {
        EXPECT_FALSE(gl.IsFramebuffer(oldFramebuffer));
    }
    if (view.getDepthRenderbuffer() != oldDepth) {
        EXPECT_FALSE(gl.IsRenderbuffer(oldDepth));
    }

    view.destroyFrameBuffer();
    EXPECT_EQ(view.getViewFramebuffer(), 0u);
    // The view forgets the colour buffer's name without deleting the buffer.
    EXPECT_EQ(view.getViewRenderbuffer(), 0u);
    EXPECT_EQ(view.getDepthRenderbuffer(), 0u);
    EXPECT_EQ(view.getStencilRenderbuffer(), 0u);
    // The window's colour buffer is the context's and outlives our frame buffer.
    EXPECT_TRUE(gl.IsRenderbuffer(layerColour));
    std::vector<uint8_t> px;
    // Reading still works, because the pixels come from the context's colour buffer and not from
    // the frame buffer just destroyed.
    EXPECT_TRUE(view.readPixels(px));
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, GLViewApiTest, ::testing::Values(GLApi::ES2, GLApi::ES1),
                         [](const ::testing::TestParamInfo<GLApi>& info) {
                             // Test names may hold only letters, digits and underscores and have
                             // to differ within the suite.
                             return info.param == GLApi::ES2 ? std::string("ES2") : std::string("ES1");
                         });

// Draws the lower-left half of the frame (a triangle whose long edge is the diagonal) in
// red over black and counts the pixels that are neither: the smoothed edge.
int CountEdgePixels(EngGLView& view)
{
    // Needs an OpenGL ES 2.0 view with its frame buffer created and bound; on an ES 1.1 view this
    // pointer would be null.
    const auto* gl = view.getGLES2();
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    GLuint v = gl->CreateShader(GL_VERTEX_SHADER);
    gl->ShaderSource(v, 1, &vs, nullptr);
    gl->CompileShader(v);
    GLuint f = gl->CreateShader(GL_FRAGMENT_SHADER);
    gl->ShaderSource(f, 1, &fs, nullptr);
    gl->CompileShader(f);
    GLuint program = gl->CreateProgram();
    gl->AttachShader(program, v);
    gl->AttachShader(program, f);
    // Has to come before the link, which is when attribute locations are settled; the vertex setup
    // below uses 0.
    gl->BindAttribLocation(program, 0, "p");
    gl->LinkProgram(program);
    GLint linked = 0;
    gl->GetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    gl->UseProgram(program);
    // Lower left, lower right and upper left corners, two coordinates each.
    const GLfloat triangle[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f};
    gl->ClearColor(0.f, 0.f, 0.f, 1.f);
    gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->EnableVertexAttribArray(0);
    // The data is read from this array in our own memory, with no buffer object bound, so the
    // array has to live until DrawArrays has run.
    gl->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
    gl->DrawArrays(GL_TRIANGLES, 0, 3);
    gl->DisableVertexAttribArray(0);
    // A program in use would only be marked for deletion, so it is released first.
    gl->UseProgram(0);
    gl->DeleteProgram(program);
    gl->DeleteShader(v);
    gl->DeleteShader(f);
    // A multisampled picture reaches the readable buffer only through the resolve in flush.
    view.flush();
    std::vector<uint8_t> px;
    EXPECT_TRUE(view.readPixels(px));
    int edge = 0;
    // Looks at red alone. Pixels near 0 or 255 count as background or triangle; with 4 samples,
    // one covered sample gives about 64 and counts as edge.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i] > 8 && px[i] < 247)
            ++edge;
    return edge;
}

// Drawing goes to a multisampled frame buffer, and flush resolves it into a second one that holds
// the window's colour buffer. The test looks at both sides: the binding and sample counts on the
// drawing side, the pixels read back on the window side.
TEST(GLViewTest, MultisampledViewResolvesIntoTheWindow)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GLApi::ES2, 64, 48)));
    ASSERT_NE(view.getMultisampleWay(), EngGLView::MultisampleWay::None)
        << "this OpenGL ES 2.0 context offers no multisampled frame buffer";
    view.setActivateMSAA(true);
    view.setDesiredMSAA(4);
    view.setRequestedDepthBits(24);
    view.setRequestedStencilBits(8);
    ASSERT_TRUE(view.createFrameBuffer());
    TestGL gl(view);
    EXPECT_EQ(view.getSamples(), 4);
    ASSERT_NE(view.getResolveFramebuffer(), 0u);
    EXPECT_NE(view.getViewFramebuffer(), view.getResolveFramebuffer());
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer());
    EXPECT_EQ(gl.Status(), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(gl.Integer(GL_SAMPLES), 4);
    EXPECT_EQ(gl.RenderbufferParam(view.getViewRenderbuffer(), GL_RENDERBUFFER_SAMPLES_APPLE), 4);
    EXPECT_NE(view.getResolveColorbuffer(), 0u) << "the window's colour buffer takes the resolve";

    // Drawing reaches the window only through the resolve.
    gl.Clear(0.f, 0.f, 1.f, 1.f);
    view.flush();
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, {0, 0, 255, 255}));
    gl.Clear(1.f, 1.f, 1.f, 1.f);
    // Reads the window's colour buffer, so the white just drawn into the multisampled buffer is
    // not there yet and the blue of the last flush remains.
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, {0, 0, 255, 255})) << "not presented yet";
    view.flush();
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, {255, 255, 255, 255}));

    EXPECT_GT(CountEdgePixels(view), 0) << "the diagonal edge is smoothed";
    // Flushing and reading back bind other frame buffers on the way; the drawing one has to be
    // bound again afterwards.
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer());
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
}

TEST(GLViewTest, SampleCountIsHeldToTheDriversMaximumAndZeroMeansSingleSampled)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GLApi::ES2, 32, 32)));
    ASSERT_NE(view.getMultisampleWay(), EngGLView::MultisampleWay::None);
    GLint maxSamples = 0;
    view.getGLES2()->GetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
    // Guards the next step: with a maximum of 0, four times that would be 0 and would test
    // nothing.
    ASSERT_GT(maxSamples, 0);

    view.setActivateMSAA(true);
    // Well past the limit; the view lowers the number to the maximum instead of failing.
    view.setDesiredMSAA(maxSamples * 4);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_EQ(view.getSamples(), maxSamples);

    // Multisampling stays activated, so it is the count of 0 alone that selects the single-sampled
    // path. Creating again also has to remove the resolve frame buffer of the first round.
    view.setDesiredMSAA(0);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_EQ(view.getSamples(), 0);
    EXPECT_EQ(view.getResolveFramebuffer(), 0u);
    EXPECT_EQ(CountEdgePixels(view), 0) << "single-sampled edges are hard";
}

TEST(GLViewTest, OpenGLES1ViewWithoutAMultisampleWayDrawsSingleSampled)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GLApi::ES1, 16, 16)));
    if (view.getMultisampleWay() != EngGLView::MultisampleWay::None)
        GTEST_SKIP() << "this OpenGL ES 1.1 has GL_APPLE_framebuffer_multisample";
    // A request the context cannot meet is no error: creation succeeds, the sample count stays 0
    // and no resolve frame buffer is made.
    view.setActivateMSAA(true);
    view.setDesiredMSAA(4);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_EQ(view.getSamples(), 0);
    EXPECT_EQ(view.getResolveFramebuffer(), 0u);
    TestGL gl(view);
    gl.Clear(0.f, 1.f, 1.f, 1.f);
    view.flush();
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_TRUE(AllPixels(px, {0, 255, 255, 255}));
}

TEST(GLViewTest, AutoTakesOpenGLES2First)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GLApi::Auto, 8, 8)));
    EXPECT_EQ(view.getContext().Api(), GLApi::ES2);
    EXPECT_NE(view.getGLES2(), nullptr);
    // Only the table of the chosen generation is offered, which is what TestGL's choice by null
    // pointer relies on.
    EXPECT_EQ(view.getGLES1(), nullptr);
}

TEST(GLViewTest, CapabilitiesComeFromWholeExtensionNames)
{
    using Caps = EngGLView::Capabilities;
    // The second argument tells whether the context is OpenGL ES 2.0, where 8-bit stencil needs no
    // extension.
    Caps c = EngGLView::capabilitiesFromExtensions("GL_OES_depth24 GL_OES_packed_depth_stencil GL_OES_stencil8", false);
    EXPECT_TRUE(c.Depth24Supported);
    EXPECT_TRUE(c.PackedDepth24Stencil8Supported);
    EXPECT_TRUE(c.Stencil8Supported);
    EXPECT_FALSE(c.Stencil1Supported || c.Stencil4Supported || c.Depth32Supported) << "never set";

    // Both names begin with a real extension name but go on after it, so a plain substring search
    // would wrongly accept them.
    c = EngGLView::capabilitiesFromExtensions("GL_OES_depth24x GL_OES_stencil8_more", false);
    EXPECT_FALSE(c.Depth24Supported);
    EXPECT_FALSE(c.Stencil8Supported);
    // Stencil index 8 comes with OpenGL ES 2.0 whatever the string says.
    EXPECT_TRUE(EngGLView::capabilitiesFromExtensions("", true).Stencil8Supported);
    EXPECT_FALSE(EngGLView::capabilitiesFromExtensions("", false).Stencil8Supported);

    EXPECT_EQ(EngGLView::colourFormatFor(16), (unsigned)GL_RGB565);
    EXPECT_EQ(EngGLView::colourFormatFor(17), (unsigned)GL_RGBA8_OES);

    // With no capabilities at all, a request for 24 and 8 shrinks to 16-bit depth and no stencil.
    Caps none;
    EngGLView::DepthStencilChoice d = EngGLView::chooseDepthStencil(none, 24, 8);
    EXPECT_EQ(d.depthFormat, (unsigned)GL_DEPTH_COMPONENT16);
    EXPECT_EQ(d.stencilFormat, 0u) << "no stencil without support";
    EXPECT_FALSE(d.packed);
    Caps all;
    all.Stencil8Supported = all.Depth24Supported = all.PackedDepth24Stencil8Supported = true;
    // Packed storage is available but comes only with 24-bit depth, so a request for 16 and 8 gets
    // two separate buffers.
    d = EngGLView::chooseDepthStencil(all, 16, 8);
    EXPECT_EQ(d.depthFormat, (unsigned)GL_DEPTH_COMPONENT16);
    EXPECT_EQ(d.stencilFormat, (unsigned)GL_STENCIL_INDEX8);
    EXPECT_FALSE(d.packed);
    d = EngGLView::chooseDepthStencil(all, 24, 8);
    EXPECT_TRUE(d.packed);
    EXPECT_EQ(d.depthFormat, (unsigned)GL_DEPTH24_STENCIL8_OES);
    // 0 here does not mean that stencil is lacking: the packed depth format carries it, which
    // packed tells the caller.
    EXPECT_EQ(d.stencilFormat, 0u);
    d = EngGLView::chooseDepthStencil(all, 24, 0);
    EXPECT_EQ(d.depthFormat, (unsigned)GL_DEPTH_COMPONENT24_OES);
    EXPECT_EQ(d.stencilFormat, 0u);
    Caps packed;
    packed.PackedDepth24Stencil8Supported = true;
    EXPECT_FALSE(EngGLView::chooseDepthStencil(packed, 24, 9).packed) << "packed only for exactly 24 and 8";
    EXPECT_FALSE(EngGLView::chooseDepthStencil(packed, 16, 8).packed);
}

TEST(GLViewTest, AnimationFieldsAreOnlyStored)
{
    // No initWithLayer: these fields work without a context.
    EngGLView view;
    EXPECT_FALSE(view.isAnimating());
    EXPECT_DOUBLE_EQ(view.getAnimationInterval(), 1.0 / 60.0);
    view.setAnimationFrameInterval(3);
    EXPECT_EQ(view.getAnimationFrameInterval(), 3);
    // Intervals below 1 are ignored, so the 3 set before stays after both 0 and -2.
    view.setAnimationFrameInterval(0);
    EXPECT_EQ(view.getAnimationFrameInterval(), 3);
    view.setAnimationFrameInterval(-2);
    EXPECT_EQ(view.getAnimationFrameInterval(), 3);
    // Laying out the view starts the animation, and changing the interval afterwards does not stop
    // it.
    view.layoutSubviews();
    EXPECT_TRUE(view.isAnimating());
    view.setAnimationFrameInterval(2);
    EXPECT_TRUE(view.isAnimating());
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());

    ::testing::internal::CaptureStdout();
    // The base version only prints this text; the comparison is exact, down to the space before
    // the line end.
    view.drawView();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "(void) drawView:(id)sender - reimplement me ! Your gamelogic stuff goes in here :) \n");
}

TEST(GLViewTest, DefaultsBeforeInitialisation)
{
    EngGLView view;
    EXPECT_FALSE(view.getActivateMSAA());
    EXPECT_EQ(view.getDesiredMSAA(), 0);
    EXPECT_FLOAT_EQ(view.getScreenScaleFactor(), 1.0f);
    EXPECT_EQ(view.getRequestedScreenBits(), 32);
    EXPECT_EQ(view.getRequestedDepthBits(), 24);
    EXPECT_EQ(view.getRequestedStencilBits(), 8);
    // Reported as a plain failure, so a caller may ask too early without crashing.
    EXPECT_FALSE(view.createFrameBuffer()) << "no context yet";
    view.flush(); // nothing to present, and no crash
}

TEST(GLViewTest, ScreenScaleKeepsTheSmallerValue)
{
    EngGLView view;
    ASSERT_TRUE(view.initWithLayer(Headless(GLApi::ES2, 8, 8)));
    // The wish is compared with the existing scale of 1 when the frame buffer is made: 2.0 falls
    // back to 1.0, while 0.5 is smaller and stays.
    view.setScreenScaleFactor(2.0f);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_FLOAT_EQ(view.getScreenScaleFactor(), 1.0f);
    view.setScreenScaleFactor(0.5f);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_FLOAT_EQ(view.getScreenScaleFactor(), 0.5f);
}

TEST(GLViewTest, LastInitialisedViewIsSharedUntilItGoes)
{
    auto first = std::make_unique<EngGLView>();
    ASSERT_TRUE(first->initWithLayer(Headless(GLApi::ES2, 8, 8)));
    auto second = std::make_unique<EngGLView>();
    ASSERT_TRUE(second->initWithLayer(Headless(GLApi::ES2, 8, 8)));
    EXPECT_EQ(EngGLView::EngViewInstance(), second.get());
    // The first view is no longer the shared one, so its end must not clear the pointer to the
    // second.
    first.reset();
    EXPECT_EQ(EngGLView::EngViewInstance(), second.get());
    // The second context has to stay usable after the first view and its context are gone.
    ASSERT_TRUE(second->setCurrentContext());
    second.reset();
    // The pointer goes back to null once the shared view ends.
    EXPECT_EQ(EngGLView::EngViewInstance(), nullptr);
    eng::CIPhoneOSDevice::flush(); // no view left: nothing happens
}

} // namespace

namespace {

// Only tells whether an X11 or Wayland display is named in the environment; opening a window can
// still fail and then fails the test.
bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

TEST(GLViewWindowTest, WindowedViewDrawsIntoTheWindowAndPresents)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    EngGLView view;
    EngGLLayer layer;
    layer.width = 48;
    layer.height = 32;
    layer.headless = false;
    ASSERT_TRUE(view.initWithLayer(layer));
    ASSERT_TRUE(view.createFrameBuffer());
    // Both outcomes are valid. A context that can scale draws into a frame buffer of the layout's
    // size, and one that cannot draws straight into the window, whose frame buffer has the name 0.
    if (view.isScaledToWindow())
        EXPECT_NE(view.getViewFramebuffer(), 0u) << "a frame buffer of the layout's size";
    else
        EXPECT_EQ(view.getViewFramebuffer(), 0u) << "the window's own frame buffer";
    TestGL gl(view);
    gl.Clear(1.f, 0.f, 0.f, 1.f);
    std::vector<uint8_t> px;
    // Read before flush, since the contents of a window's back buffer are undefined after a swap.
    ASSERT_TRUE(view.readPixels(px));
    EXPECT_EQ(px.size(), 48u * 32u * 4u);
    EXPECT_TRUE(AllPixels(px, {255, 0, 0, 255}));
    view.flush();
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer());
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
    // Nothing to compare here: the cursor calls only have to run on a real window without
    // crashing.
    view.showCursor(false);
    view.warpCursor(4, 4);
    view.showCursor(true);
}

// The game's window is made with the surface the game draws on: a 16-bit depth buffer and no stencil
// (asked for before the window exists, since they come with it), and 16 colour bits where the
// display offers them.
TEST(GLViewWindowTest, TheGameWindowHasTheGamesDepthAndNoStencil)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    EngGLView view;
    // Must come before initWithLayer, as the depth and stencil sizes are part of the surface the
    // window is made with.
    platform::AskForTheGameSurface(view, false);
    EngGLLayer layer;
    layer.width = 48;
    layer.height = 32;
    layer.headless = false;
    ASSERT_TRUE(view.initWithLayer(layer));
    ASSERT_TRUE(view.createFrameBuffer());
    TestGL gl(view);
    // Asks GL what the bound frame buffer really has, not what was requested.
    EXPECT_EQ(gl.Integer(GL_DEPTH_BITS), 16);
    EXPECT_EQ(gl.Integer(GL_STENCIL_BITS), 0);
    // For colour only the request is checked, because the display may have no 16-bit format to
    // offer.
    EXPECT_EQ(view.getRequestedScreenBits(), 16);
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
}

// A window taller than the layout's aspect shows the picture across its width, centred between
// black bands above and below; the engine's scissor and clear colour survive the composition.
TEST(GLViewWindowTest, PictureIsScaledIntoTheWindowBetweenBands)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    EngGLView view;
    EngGLLayer layer;
    layer.width = 48;
    layer.height = 32;
    layer.headless = false;
    layer.api = GLApi::ES2;
    ASSERT_TRUE(view.initWithLayer(layer));
    ASSERT_TRUE(view.createFrameBuffer());
    if (!view.isScaledToWindow())
        GTEST_SKIP() << "this context cannot blit between frame buffers";
    TestGL gl(view);
    gl.Clear(1.f, 0.f, 0.f, 1.f);
    const auto* gl2 = view.getGLES2();
    // State that would spoil the composition if it leaked in: bands cleared in blue and drawing
    // cut down to a 2 x 2 square. It also has to be in place again afterwards.
    gl2->ClearColor(0.f, 0.f, 1.f, 1.f);
    gl2->Enable(GL_SCISSOR_TEST);
    gl2->Scissor(1, 1, 2, 2);
    // The window as 48 x 64 pixels: the 48 x 32 picture goes to rows 16 to 47 from the top.
    // The drawable is still 48 x 32, the window's lower half (GL counts rows from the bottom):
    // the picture's lower half at its top, the lower band below.
    view.setWindowSize(48, 64);
    // Called directly and not through flush, so the composed picture can be read before a swap
    // makes the buffer undefined.
    view.composeWindow();
    std::vector<uint8_t> px;
    // Frame buffer 0 is the window's own, read here after the view's picture has been copied into
    // it.
    ASSERT_TRUE(view.getContext().ReadPixels(px, 0, 48, 32));
    // Row 0 is the top of the pixels read, which is GL row 31. Row 15 is GL row 16, the picture's
    // last row, and row 16 is GL row 15, the first of the band.
    auto at = [&px](int x, int y) { return px[(size_t(y) * 48 + size_t(x)) * 4]; };
    auto blueAt = [&px](int x, int y) { return px[(size_t(y) * 48 + size_t(x)) * 4 + 2]; };
    // Left edge, middle and right edge: the picture has to fill the whole width, with no bands at
    // the sides.
    for (int x : {0, 24, 47}) {
        EXPECT_EQ(at(x, 0), 255) << "picture, column " << x;
        EXPECT_EQ(at(x, 15), 255) << "picture, column " << x;
        EXPECT_EQ(at(x, 16), 0) << "band, column " << x;
        EXPECT_EQ(at(x, 31), 0) << "band, column " << x;
        EXPECT_EQ(blueAt(x, 31), 0) << "the band is black, not the engine's clear colour";
    }
    // Composing leaves the window's frame buffer bound; in this test nothing binds the view's own
    // one again.
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), 0);
    GLfloat clear[4] = {};
    gl2->GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 1.f);
    EXPECT_TRUE(gl2->IsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4] = {};
    gl2->GetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is back at the picture's 48 x 32, not left at the window's 48 x 64.
    EXPECT_EQ(viewport[2], 48);
    EXPECT_EQ(viewport[3], 32);
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
}

TEST(GLViewWindowTest, MultisampledWindowResolvesIntoTheWindow)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    EngGLView view;
    EngGLLayer layer;
    layer.width = 48;
    layer.height = 32;
    layer.headless = false;
    layer.api = GLApi::ES2;
    ASSERT_TRUE(view.initWithLayer(layer));
    if (view.getMultisampleWay() == EngGLView::MultisampleWay::None)
        GTEST_SKIP() << "no multisampled frame buffer on this context";
    view.setActivateMSAA(true);
    view.setDesiredMSAA(4);
    ASSERT_TRUE(view.createFrameBuffer());
    TestGL gl(view);
    // The driver may refuse the multisampled buffer and leave the view single-sampled, so these
    // checks hold only when samples were really granted.
    if (view.getSamples() > 0) {
        EXPECT_NE(view.getViewFramebuffer(), 0u);
        // Unlike a headless view, which needs a frame buffer of its own for the resolve, a window
        // resolves into its own frame buffer, name 0.
        EXPECT_EQ(view.getResolveFramebuffer(), 0u) << "the window takes the resolve";
    }
    // The colour is not read back, because the swap in flush leaves the window's contents
    // undefined. The binding and the error state are what can be checked.
    gl.Clear(0.f, 1.f, 0.f, 1.f);
    view.flush();
    EXPECT_EQ(gl.Integer(GL_FRAMEBUFFER_BINDING), (GLint)view.getViewFramebuffer());
    EXPECT_EQ(gl.Error(), (GLenum)GL_NO_ERROR);
}

} // namespace
