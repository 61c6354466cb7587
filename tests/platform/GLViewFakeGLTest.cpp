// The view's frame buffer calls against a recording stand-in GL: the ways and failures a
// Mesa context does not show (Apple resolve, refused buffers, incomplete frame buffers).
#include "Game/platform/linux/EngGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using platform::EngGLLayer;
using platform::EngGLView;
using platform::GLApi;

namespace {

// Each fake adds one line of text per call, so a test can compare order and arguments at once.
struct FakeGLState {
    std::vector<std::string> calls;
    // Every test starts with a new state, so the first object made has the name 100; a test below
    // relies on that.
    GLuint nextName = 100;
    // Answers of CheckFramebufferStatus in turn; complete once they run out.
    std::deque<GLenum> statuses;
    // Lower than the 4 samples one test asks for, so the clamping shows.
    GLint maxSamples = 2;
    GLint colourFormat = GL_RGBA8_OES;
};

// GL entries are plain function pointers and carry no state, so the fakes reach the running test's
// record through this pointer. It is set in SetUp and cleared in TearDown; a fake called outside
// that span would dereference null.
FakeGLState* g_fake = nullptr;

void Call(const std::string& what) { g_fake->calls.push_back(what); }
// GL constants appear in the record as decimal numbers, so expected lines have to be built with
// this too.
std::string N(GLuint v) { return std::to_string(v); }

void FakeGetIntegerv(GLenum name, GLint* out)
{
    *out = name == GL_MAX_SAMPLES_APPLE ? g_fake->maxSamples : (name == GL_RED_BITS || name == GL_ALPHA_BITS) ? 8 : 0;
}
GLenum FakeGetError() { return GL_NO_ERROR; }
void FakeViewport(GLint, GLint, GLsizei w, GLsizei h) { Call("Viewport " + N(w) + " " + N(h)); }
void FakeGenFramebuffers(GLsizei n, GLuint* ids)
{
    // Frame buffers and render buffers draw from the same counter, so one number does not stand
    // for two objects.
    for (GLsizei i = 0; i < n; ++i) {
        ids[i] = g_fake->nextName++;
        Call("GenFramebuffer " + N(ids[i]));
    }
}
void FakeBindFramebuffer(GLenum target, GLuint fb) { Call("BindFramebuffer " + N(target) + " " + N(fb)); }
void FakeDeleteFramebuffers(GLsizei n, const GLuint* ids)
{
    for (GLsizei i = 0; i < n; ++i)
        Call("DeleteFramebuffer " + N(ids[i]));
}
void FakeGenRenderbuffers(GLsizei n, GLuint* ids)
{
    for (GLsizei i = 0; i < n; ++i) {
        ids[i] = g_fake->nextName++;
        Call("GenRenderbuffer " + N(ids[i]));
    }
}
void FakeBindRenderbuffer(GLenum, GLuint rb) { Call("BindRenderbuffer " + N(rb)); }
void FakeDeleteRenderbuffers(GLsizei n, const GLuint* ids)
{
    for (GLsizei i = 0; i < n; ++i)
        Call("DeleteRenderbuffer " + N(ids[i]));
}
void FakeStorage(GLenum, GLenum format, GLsizei w, GLsizei h)
{
    Call("Storage " + N(format) + " " + N(w) + "x" + N(h));
}
void FakeStorageMultisample(GLenum, GLsizei samples, GLenum format, GLsizei w, GLsizei h)
{
    Call("StorageMS " + N(samples) + " " + N(format) + " " + N(w) + "x" + N(h));
}
void FakeAttach(GLenum, GLenum attachment, GLenum, GLuint rb) { Call("Attach " + N(attachment) + " " + N(rb)); }
GLenum FakeCheck(GLenum)
{
    Call("Check");
    // Statuses are used up from the front. With {complete, incomplete} queued, the first check
    // passes, the second fails, and a third is complete again.
    if (g_fake->statuses.empty())
        return GL_FRAMEBUFFER_COMPLETE;
    const GLenum s = g_fake->statuses.front();
    g_fake->statuses.pop_front();
    return s;
}
// Every render buffer reports 64 x 48, the layer's size, which is why the expected storage lines
// end in 64x48.
void FakeRenderbufferParam(GLenum, GLenum name, GLint* out)
{
    *out = name == GL_RENDERBUFFER_WIDTH ? 64 : name == GL_RENDERBUFFER_HEIGHT ? 48 : g_fake->colourFormat;
}
void FakeAttachmentParam(GLenum, GLenum, GLenum, GLint* out) { *out = 0; }
void FakeResolve() { Call("Resolve"); }
void FakeDiscard(GLenum, GLsizei n, const GLenum*) { Call("Discard " + N(n)); }

// Fills in the entries the view's frame buffer code calls. When the view starts to use another
// entry, it needs a fake here as well.
eng::video::GLES2Functions FakeTable()
{
    eng::video::GLES2Functions t;
    t.GetIntegerv = FakeGetIntegerv;
    t.GetError = FakeGetError;
    t.Viewport = FakeViewport;
    t.GenFramebuffers = FakeGenFramebuffers;
    t.BindFramebuffer = FakeBindFramebuffer;
    t.DeleteFramebuffers = FakeDeleteFramebuffers;
    t.GenRenderbuffers = FakeGenRenderbuffers;
    t.BindRenderbuffer = FakeBindRenderbuffer;
    t.DeleteRenderbuffers = FakeDeleteRenderbuffers;
    t.RenderbufferStorage = FakeStorage;
    t.FramebufferRenderbuffer = FakeAttach;
    t.CheckFramebufferStatus = FakeCheck;
    t.GetRenderbufferParameteriv = FakeRenderbufferParam;
    t.GetFramebufferAttachmentParameteriv = FakeAttachmentParam;
    t.RenderbufferStorageMultisampleAPPLE = FakeStorageMultisample;
    t.ResolveMultisampleFramebufferAPPLE = FakeResolve;
    t.DiscardFramebufferEXT = FakeDiscard;
    return t;
}

class GLViewFakeGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = &state;
        table = FakeTable();
        stand.gl2 = &table;
        stand.version = "OpenGL ES 2.0 stand-in";
        stand.extensions = "GL_APPLE_framebuffer_multisample GL_EXT_discard_framebuffer GL_OES_depth24 "
                           "GL_OES_packed_depth_stencil";
        EngGLLayer layer;
        layer.width = 64;
        layer.height = 48;
        layer.api = GLApi::ES2;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        layerColour = view.getContext().ColourRenderbuffer();
        ASSERT_NE(layerColour, 0u);
    }
    void TearDown() override
    {
        // The stand-in's names mean nothing to the real context.
        view.destroyFrameBuffer();
        view.setGLOverride(nullptr);
        g_fake = nullptr;
    }

    bool Called(const std::string& what) const
    {
        // Compares whole lines, so a call with other arguments does not count.
        return std::find(state.calls.begin(), state.calls.end(), what) != state.calls.end();
    }

    FakeGLState state;
    eng::video::GLES2Functions table;
    EngGLView::GLOverride stand;
    // Outlives the test body: TearDown still reaches the view's override.
    eng::video::GLES1Functions gl1;
    EngGLView::GLOverride es1;
    // Declared last and so destroyed first, while the tables and overrides it was pointed at still
    // exist.
    EngGLView view;
    GLuint layerColour = 0;
};

TEST_F(GLViewFakeGLTest, AppleMultisamplingResolvesDiscardsAndBindsTheViewAgain)
{
    view.setGLOverride(&stand);
    ASSERT_EQ(view.getMultisampleWay(), EngGLView::MultisampleWay::AppleResolve);
    view.setActivateMSAA(true);
    // Asks for 4 where the fake allows 2, so every multisampled storage line carries 2.
    view.setDesiredMSAA(4);
    view.setRequestedDepthBits(24);
    view.setRequestedStencilBits(8);
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_EQ(view.getSamples(), 2) << "held to the driver's maximum";
    EXPECT_EQ(view.getResolveColorbuffer(), layerColour);
    EXPECT_TRUE(Called("StorageMS 2 " + N(GL_RGBA8_OES) + " 64x48"));
    EXPECT_TRUE(Called("StorageMS 2 " + N(GL_DEPTH24_STENCIL8_OES) + " 64x48"));
    // Depth and stencil share one packed buffer, so the same name is attached at both points and
    // the separate stencil name stays 0.
    EXPECT_TRUE(Called("Attach " + N(GL_STENCIL_ATTACHMENT) + " " + N(view.getDepthRenderbuffer())));
    EXPECT_EQ(view.getStencilRenderbuffer(), 0u);

    state.calls.clear();
    view.flush();
    const std::string viewFb = N(view.getViewFramebuffer());
    // The resolve reads the multisampled buffer and writes the one that holds the window's colour.
    // The discard has to come after it, or the samples could be lost before they are copied; it
    // covers the view's colour, depth and stencil. The last bind leaves the view's buffer ready
    // for the next frame.
    EXPECT_EQ(state.calls, std::vector<std::string>({"BindFramebuffer " + N(GL_READ_FRAMEBUFFER_APPLE) + " " + viewFb,
                                                     "BindFramebuffer " + N(GL_DRAW_FRAMEBUFFER_APPLE) + " " +
                                                         N(view.getResolveFramebuffer()),
                                                     "Resolve", "BindFramebuffer " + N(GL_FRAMEBUFFER) + " " + viewFb,
                                                     "Discard 3", "BindFramebuffer " + N(GL_FRAMEBUFFER) + " " + viewFb}));
}

TEST_F(GLViewFakeGLTest, IncompleteMultisampledFramebufferFallsBackToSingleSampled)
{
    view.setGLOverride(&stand);
    view.setActivateMSAA(true);
    view.setDesiredMSAA(2);
    view.setRequestedDepthBits(16);
    view.setRequestedStencilBits(0);
    // The resolve frame buffer is complete, the multisampled one is not.
    state.statuses = {GL_FRAMEBUFFER_COMPLETE, GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT};
    ASSERT_TRUE(view.createFrameBuffer()) << "no abort: the view draws single-sampled";
    EXPECT_EQ(view.getSamples(), 0);
    EXPECT_EQ(view.getResolveFramebuffer(), 0u);
    // After the fallback the view draws straight into the window's colour buffer, with no resolve
    // step between.
    EXPECT_EQ(view.getViewRenderbuffer(), layerColour);
    EXPECT_FALSE(Called("DeleteRenderbuffer " + N(layerColour))) << "the window's colour buffer is not ours";
    // Storage, not StorageMS: the depth buffer is made again without samples to match the colour
    // buffer.
    EXPECT_TRUE(Called("Storage " + N(GL_DEPTH_COMPONENT16) + " 64x48"));

    state.calls.clear();
    view.flush();
    EXPECT_FALSE(Called("Resolve"));
    EXPECT_EQ(state.calls.back(), "BindFramebuffer " + N(GL_FRAMEBUFFER) + " " + N(view.getViewFramebuffer()));
}

TEST_F(GLViewFakeGLTest, RefusedSeparateStencilIsDroppedWithoutAPackedBuffer)
{
    stand.extensions = "GL_OES_depth24";
    view.setGLOverride(&stand);
    ASSERT_TRUE(view.getCapabilities().Stencil8Supported) << "core in OpenGL ES 2.0";
    view.setRequestedDepthBits(24);
    view.setRequestedStencilBits(8);
    // One refusal is queued, so the second check, made without the stencil, succeeds.
    state.statuses = {GL_FRAMEBUFFER_UNSUPPORTED};
    ASSERT_TRUE(view.createFrameBuffer());
    EXPECT_TRUE(Called("Storage " + N(GL_STENCIL_INDEX8) + " 64x48")) << "the rule's choice came first";
    EXPECT_EQ(view.getStencilRenderbuffer(), 0u);
    ASSERT_NE(view.getDepthRenderbuffer(), 0u);
    // Depth storage is made once for the refused pair and once more for the retry.
    EXPECT_EQ(std::count(state.calls.begin(), state.calls.end(), "Storage " + N(GL_DEPTH_COMPONENT24_OES) + " 64x48"),
              2);
}

TEST_F(GLViewFakeGLTest, IncompleteFramebufferIsReportedAndCleanedUp)
{
    view.setGLOverride(&stand);
    view.setRequestedDepthBits(16);
    view.setRequestedStencilBits(0);
    state.statuses = {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT};
    EXPECT_FALSE(view.createFrameBuffer());
    EXPECT_EQ(view.getViewFramebuffer(), 0u);
    EXPECT_EQ(view.getViewRenderbuffer(), 0u);
    EXPECT_EQ(view.getDepthRenderbuffer(), 0u);
    // 100 is the first name the fake gives out, here the view's frame buffer. It has to be deleted
    // although creation failed, while the window's colour buffer is left alone.
    EXPECT_TRUE(Called("DeleteFramebuffer 100"));
    EXPECT_FALSE(Called("DeleteRenderbuffer " + N(layerColour)));
}

TEST_F(GLViewFakeGLTest, OpenGLES1WithoutFramebufferObjectsMakesNoFramebuffer)
{
    // The table is left unloaded and the extension string offers no frame buffer objects, so
    // creation has to give up before it makes a recorded call.
    es1.gl1 = &gl1;
    es1.version = "OpenGL ES-CM 1.1 stand-in";
    es1.extensions = "GL_OES_depth24";
    view.setGLOverride(&es1);
    EXPECT_EQ(view.getMultisampleWay(), EngGLView::MultisampleWay::None);
    EXPECT_FALSE(view.createFrameBuffer());
    EXPECT_TRUE(state.calls.empty());
}

} // namespace
