/*
 * Creates GLContext objects, headless and in a window, for OpenGL ES 2.0 and 1.1, and checks what
 * they report and what their pixels read back as. The parameterised tests run once per generation;
 * helpers such as Clear and GetInteger use whichever function table the context has, so one test
 * body serves both. A context has to be current on the calling thread before it is drawn to or
 * read, which Create sees to and MakeCurrent restores. The remaining tests cover refused sizes,
 * several contexts at once, a move between threads and windows.
 */
#include "Game/platform/linux/GLContext.h"
#include "support/EnvGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using platform::GLApi;
using platform::GLContext;
using platform::GLContextParams;

namespace {

// Plain ints rather than bytes, so that Near can subtract them and get negative differences.
struct Rgba {
    int r, g, b, a;
};

// Four bytes a pixel, rows from the top: in a picture 32 wide, pixel (1, 2) starts at byte (2 * 32
// + 1) * 4 = 260. There is no bounds check, so callers make sure that the read succeeded first.
Rgba PixelAt(const std::vector<uint8_t>& px, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

::testing::AssertionResult Near(Rgba got, Rgba want)
{
    // One step either way is allowed for the rounding from float colours to bytes.
    auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a))
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult instead of a bool lets a failed check print both colours.
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a
                                         << ") want (" << want.r << "," << want.g << "," << want.b << "," << want.a
                                         << ")";
}

// Clears the current frame buffer through whichever table the context uses; with a
// scissor box (GL coordinates, origin bottom-left) only that part.
void Clear(GLContext& ctx, float r, float g, float b, float a, const int* scissor = nullptr)
{
    // A context has just one of the two tables, and the other getter returns null, so this test
    // also picks the generation.
    if (const auto* gl = ctx.GLES2()) {
        if (scissor) {
            gl->Enable(GL_SCISSOR_TEST);
            gl->Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        }
        gl->ClearColor(r, g, b, a);
        gl->Clear(GL_COLOR_BUFFER_BIT);
        // Switched off even if it was never on, so that the next full clear is not cut down to
        // this box.
        gl->Disable(GL_SCISSOR_TEST);
    } else {
        const auto* gl1 = ctx.GLES1();
        // Ends only this helper, not the calling test, though the test is still marked as failed.
        ASSERT_NE(gl1, nullptr);
        if (scissor) {
            gl1->Enable(GL_SCISSOR_TEST);
            gl1->Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        }
        gl1->ClearColor(r, g, b, a);
        gl1->Clear(GL_COLOR_BUFFER_BIT);
        gl1->Disable(GL_SCISSOR_TEST);
    }
}

GLint GetInteger(GLContext& ctx, GLenum name)
{
    // A failed query leaves the variable untouched, and -1 then cannot be mistaken for a real 0.
    GLint v = -1;
    if (ctx.GLES2())
        ctx.GLES2()->GetIntegerv(name, &v);
    else
        ctx.GLES1()->GetIntegerv(name, &v);
    return v;
}

GLContextParams Headless(int w, int h, GLApi api)
{
    GLContextParams p;
    p.width = w;
    p.height = h;
    p.api = api;
    p.headless = true;
    return p;
}

const char* kNoContext = "no headless OpenGL ES context: EGL with Mesa's surfaceless platform is required";

using testkit::EnvGuard;

} // namespace

// The parameter is the generation to ask for; Auto is left to a test of its own.
class GLContextApiTest : public ::testing::TestWithParam<GLApi> {};

TEST_P(GLContextApiTest, ClearedColourReadsBack)
{
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(32, 16, GetParam()))) << kNoContext;
    EXPECT_EQ(ctx.Api(), GetParam());
    // The version is the major number times ten plus the minor one, so 2.0 is 20 and 1.1 is 11.
    EXPECT_EQ(ctx.ApiVersion(), GetParam() == GLApi::ES2 ? 20 : 11);
    EXPECT_EQ(ctx.GLES2() != nullptr, GetParam() == GLApi::ES2);
    EXPECT_EQ(ctx.GLES1() != nullptr, GetParam() == GLApi::ES1);
    EXPECT_TRUE(ctx.IsHeadless());
    EXPECT_EQ(ctx.Width(), 32);
    EXPECT_EQ(ctx.Height(), 16);

    // 0.2 of 255 is 51, the green expected below; the uneven channels also show up a swapped
    // order.
    Clear(ctx, 1.f, 0.2f, 0.f, 1.f);
    std::vector<uint8_t> px;
    ASSERT_TRUE(ctx.ReadPixels(px));
    ASSERT_EQ(px.size(), 32u * 16u * 4u);
    // Each pixel is checked, and ASSERT stops at the first bad one instead of printing up to 512
    // failures.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_TRUE(Near(PixelAt(px, 32, x, y), {255, 51, 0, 255})) << "at " << x << "," << y;
    EXPECT_TRUE(ctx.Present());
}

TEST_P(GLContextApiTest, ReadBackPutsTopRowFirst)
{
    const int w = 8, h = 6;
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(w, h, GetParam()))) << kNoContext;
    Clear(ctx, 0.f, 0.f, 1.f, 1.f);
    // With h = 6 the box starts at GL row 3 and covers rows 3 to 5, which are rows 0 to 2 of the
    // read-back.
    const int topHalf[4] = {0, h / 2, w, h / 2}; // GL counts rows from the bottom
    Clear(ctx, 1.f, 0.f, 0.f, 1.f, topHalf);
    // A single pixel at GL row 5, the topmost. It lies inside the red half, so it has to be
    // cleared after it.
    const int topLeft[4] = {0, h - 1, 1, 1};
    Clear(ctx, 0.f, 1.f, 0.f, 1.f, topLeft);

    std::vector<uint8_t> px;
    ASSERT_TRUE(ctx.ReadPixels(px));
    EXPECT_TRUE(Near(PixelAt(px, w, 0, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(px, w, w - 1, 0), {255, 0, 0, 255}));
    // Row 2 is the last red one and row 3 the first blue one, so a shift by a single row is
    // noticed.
    EXPECT_TRUE(Near(PixelAt(px, w, 1, h / 2 - 1), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(px, w, 0, h / 2), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(px, w, w - 1, h - 1), {0, 0, 255, 255}));
}

TEST_P(GLContextApiTest, HeadlessWindowIsOurOwnCompleteFramebuffer)
{
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(16, 16, GetParam()))) << kNoContext;
    // Headless drawing goes to a framebuffer object, whose name is never 0; a real window uses 0,
    // as the window test at the end shows.
    const GLuint fbo = ctx.DefaultFramebuffer();
    ASSERT_NE(fbo, 0u);
    EXPECT_EQ(GetInteger(ctx, GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo));

    // Lower bounds, because a driver may give more bits than were asked for.
    EXPECT_GE(GetInteger(ctx, GL_DEPTH_BITS), 16);
    EXPECT_GE(GetInteger(ctx, GL_STENCIL_BITS), 8);

    GLenum status = 0;
    GLint depthType = 0, stencilType = 0;
    if (const auto* gl = ctx.GLES2()) {
        status = gl->CheckFramebufferStatus(GL_FRAMEBUFFER);
        gl->GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
        gl->GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
        // Drawing elsewhere must not stick: presenting binds the window again.
        gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        const auto* gl1 = ctx.GLES1();
        // Framebuffer objects are an extension in ES 1.1, so both the name and the function
        // pointer are checked before the OES calls are used.
        ASSERT_TRUE(ctx.HasExtension("GL_OES_framebuffer_object"));
        ASSERT_NE(gl1->CheckFramebufferStatusOES, nullptr);
        status = gl1->CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
        gl1->GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &depthType);
        gl1->GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &stencilType);
        // The same unbinding as in the ES 2.0 branch, so that Present has something to put right.
        gl1->BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    }
    EXPECT_EQ(status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The attachments must be renderbuffers; a missing one would report GL_NONE.
    EXPECT_EQ(depthType, GL_RENDERBUFFER);
    EXPECT_EQ(stencilType, GL_RENDERBUFFER);

    EXPECT_TRUE(ctx.Present());
    // Present must have bound the context's own framebuffer again after 0 was bound above.
    EXPECT_EQ(GetInteger(ctx, GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo));
}

TEST_P(GLContextApiTest, OddWidthReadsWholeRowsWhateverThePackAlignment)
{
    // Seven pixels make rows of 28 bytes, which an alignment of 8 would pad to 32. A width of 8
    // would hide the difference.
    const int w = 7, h = 5;
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(w, h, GetParam()))) << kNoContext;
    Clear(ctx, 0.f, 0.f, 0.f, 1.f);
    // One white column at the right edge: if padding got into the buffer, the column would drift
    // sideways from row to row.
    const int lastColumn[4] = {w - 1, 0, 1, h};
    Clear(ctx, 1.f, 1.f, 1.f, 1.f, lastColumn);
    if (ctx.GLES2())
        ctx.GLES2()->PixelStorei(GL_PACK_ALIGNMENT, 8);
    else
        ctx.GLES1()->PixelStorei(GL_PACK_ALIGNMENT, 8);

    std::vector<uint8_t> px;
    ASSERT_TRUE(ctx.ReadPixels(px));
    // 7 * 5 * 4 = 140 bytes, so no padding is left in the result.
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        EXPECT_TRUE(Near(PixelAt(px, w, w - 2, y), {0, 0, 0, 255})) << "row " << y;
        EXPECT_TRUE(Near(PixelAt(px, w, w - 1, y), {255, 255, 255, 255})) << "row " << y;
    }
    // ReadPixels must not leave its own pack alignment behind; the caller's 8 is still set.
    EXPECT_EQ(GetInteger(ctx, GL_PACK_ALIGNMENT), 8);
}

TEST_P(GLContextApiTest, HeadlessBuffersFollowTheRequestedBits)
{
    struct Case {
        // The bits asked for; the fields after them say what the finished framebuffer must have.
        int colourBits, depthBits, stencilBits;
        GLenum colourFormat;
        bool depth;
        int stencil; // 1 there, 0 not there, -1 either
    };
    const Case cases[] = {
        {32, 24, 8, GL_RGBA8_OES, true, 1},
        {16, 24, 8, GL_RGB565, true, 1},
        {16, 16, 0, GL_RGB565, true, 0},
        {32, 0, 0, GL_RGBA8_OES, false, 0},
        // A 16-bit depth buffer with a separate stencil buffer is not taken by every driver
        // (Mesa refuses it): the frame buffer is still made, without stencil if need be.
        {32, 16, 8, GL_RGBA8_OES, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colourBits << "/" << c.depthBits << "/" << c.stencilBits);
        GLContextParams p = Headless(8, 8, GetParam());
        p.colourBits = c.colourBits;
        p.depthBits = c.depthBits;
        p.stencilBits = c.stencilBits;
        GLContext ctx;
        ASSERT_TRUE(ctx.Create(p)) << kNoContext;
        ASSERT_NE(ctx.ColourRenderbuffer(), 0u);
        // The attachment types start at -1, which is neither GL_NONE nor GL_RENDERBUFFER, so a
        // query that writes nothing fails the checks.
        GLint format = 0, depthType = -1, stencilType = -1;
        if (const auto* gl = ctx.GLES2()) {
            // The format query answers for the renderbuffer bound at the moment, so the colour
            // buffer is bound first.
            gl->BindRenderbuffer(GL_RENDERBUFFER, ctx.ColourRenderbuffer());
            gl->GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
            gl->GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
            gl->GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
        } else {
            const auto* gl1 = ctx.GLES1();
            gl1->BindRenderbufferOES(GL_RENDERBUFFER_OES, ctx.ColourRenderbuffer());
            gl1->GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
            gl1->GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &depthType);
            gl1->GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES,
                                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &stencilType);
        }
        EXPECT_EQ(static_cast<GLenum>(format), c.colourFormat);
        EXPECT_EQ(depthType, c.depth ? GL_RENDERBUFFER : GL_NONE);
        // A value of -1 accepts either outcome, so the stencil attachment is then not compared.
        if (c.stencil >= 0) {
            EXPECT_EQ(stencilType, c.stencil ? GL_RENDERBUFFER : GL_NONE);
        }
        // More depth bits than requested are accepted, but the check below wants exactly none
        // where no depth buffer was asked for.
        EXPECT_GE(GetInteger(ctx, GL_DEPTH_BITS), c.depth ? c.depthBits : 0);
        if (!c.depth) {
            EXPECT_EQ(GetInteger(ctx, GL_DEPTH_BITS), 0);
        }

        // Full-intensity colours survive either format.
        Clear(ctx, 1.f, 0.f, 1.f, 1.f);
        std::vector<uint8_t> px;
        ASSERT_TRUE(ctx.ReadPixels(px));
        EXPECT_TRUE(Near(PixelAt(px, 8, 4, 4), {255, 0, 255, 255}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, GLContextApiTest, ::testing::Values(GLApi::ES2, GLApi::ES1),
                         [](const ::testing::TestParamInfo<GLApi>& info) {
                             // Gives the tests readable suffixes, ES2 and ES1, in place of 0 and
                             // 1.
                             return std::string(info.param == GLApi::ES2 ? "ES2" : "ES1");
                         });

TEST(GLContextTest, AutoTakesES2First)
{
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(4, 4, GLApi::Auto))) << kNoContext;
    EXPECT_EQ(ctx.Api(), GLApi::ES2);
    EXPECT_EQ(ctx.ApiVersion(), 20);
    EXPECT_NE(ctx.GLES2(), nullptr);
    // Only the table of the chosen generation is there, also when the choice was left to the
    // context.
    EXPECT_EQ(ctx.GLES1(), nullptr);
    EXPECT_FALSE(ctx.VersionString().empty());
    EXPECT_FALSE(ctx.HasExtension("GL_OES")); // whole names only
}

TEST(GLContextTest, RejectsBadSizes)
{
    // Zero in each dimension, a negative width, and one past the maximum in each dimension.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 5}, {GLContext::kMaxSize + 1, 1}, {1, GLContext::kMaxSize + 1}};
    for (const auto& s : sizes) {
        GLContext ctx;
        EXPECT_FALSE(ctx.Create(Headless(s[0], s[1], GLApi::Auto))) << s[0] << "x" << s[1];
        // A refused Create must leave the context as if it had never been called: version 0, no
        // table, and reads that fail instead of crashing.
        EXPECT_FALSE(ctx.IsCreated());
        EXPECT_EQ(ctx.ApiVersion(), 0);
        EXPECT_EQ(ctx.GLES2(), nullptr);
        std::vector<uint8_t> px;
        EXPECT_FALSE(ctx.ReadPixels(px));
    }
}

TEST(GLContextTest, TwoContextsKeepTheirOwnPixels)
{
    GLContext a, b;
    ASSERT_TRUE(a.Create(Headless(4, 4, GLApi::ES2))) << kNoContext;
    // Create leaves the new context current, so no MakeCurrent is needed before this clear or the
    // one for b.
    Clear(a, 1.f, 0.f, 0.f, 1.f);
    ASSERT_TRUE(b.Create(Headless(4, 4, GLApi::ES1))) << kNoContext;
    Clear(b, 0.f, 0.f, 1.f, 1.f);

    std::vector<uint8_t> px;
    // Creating b made b current, so a must be made current again before it is read.
    ASSERT_TRUE(a.MakeCurrent());
    ASSERT_TRUE(a.ReadPixels(px));
    EXPECT_TRUE(Near(PixelAt(px, 4, 2, 2), {255, 0, 0, 255}));

    // The display is shared: destroying one context leaves the other working.
    a.Destroy();
    EXPECT_FALSE(a.IsCreated());
    // Destroying a leaves b alive but not current, so it is bound again before the read.
    ASSERT_TRUE(b.MakeCurrent());
    ASSERT_TRUE(b.ReadPixels(px));
    EXPECT_TRUE(Near(PixelAt(px, 4, 2, 2), {0, 0, 255, 255}));

    // And a new one can be made after it.
    ASSERT_TRUE(a.Create(Headless(4, 4, GLApi::ES2)));
    Clear(a, 0.f, 1.f, 0.f, 1.f);
    ASSERT_TRUE(a.ReadPixels(px));
    EXPECT_TRUE(Near(PixelAt(px, 4, 0, 0), {0, 255, 0, 255}));
}

TEST(GLContextTest, ContextMovesToAnotherThread)
{
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(Headless(4, 4, GLApi::ES2))) << kNoContext;
    // Without this the worker could not take the context, as it would still be current on this
    // thread.
    ctx.ReleaseCurrent();
    // The worker only records its results. An ASSERT in the lambda would leave just the lambda, so
    // they are checked here after the join.
    bool madeCurrent = false, read = false;
    std::vector<uint8_t> px;
    std::thread worker([&] {
        madeCurrent = ctx.MakeCurrent();
        if (!madeCurrent)
            return;
        Clear(ctx, 0.f, 1.f, 1.f, 1.f);
        read = ctx.ReadPixels(px);
        // Lets the main thread take the context back further down.
        ctx.ReleaseCurrent();
    });
    worker.join();
    ASSERT_TRUE(madeCurrent);
    ASSERT_TRUE(read);
    EXPECT_TRUE(Near(PixelAt(px, 4, 3, 3), {0, 255, 255, 255}));

    // The pixels belong to the context and not to the thread, so the worker's cyan can still be
    // read here.
    ASSERT_TRUE(ctx.MakeCurrent());
    ASSERT_TRUE(ctx.ReadPixels(px));
    EXPECT_TRUE(Near(PixelAt(px, 4, 0, 0), {0, 255, 255, 255}));
}

TEST(GLContextTest, WindowNeedsADisplay)
{
    EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    // With both display variables gone there is nothing to open a window on. SDL_VIDEODRIVER is
    // cleared too, because SDL would take its video driver from it.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    GLContextParams p;
    p.width = 32;
    p.height = 32;
    p.headless = false;
    GLContext ctx;
    EXPECT_FALSE(ctx.Create(p));
    EXPECT_FALSE(ctx.IsCreated());
    // The failed Create must not leave a window behind.
    EXPECT_EQ(ctx.Window(), nullptr);
}

TEST(GLContextTest, WindowDrawsAndReadsBack)
{
    // Needs a desktop session, so it is skipped on machines that have none.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display";
    GLContextParams p;
    p.width = 48;
    p.height = 32;
    p.headless = false;
    GLContext ctx;
    ASSERT_TRUE(ctx.Create(p));
    EXPECT_FALSE(ctx.IsHeadless());
    EXPECT_NE(ctx.Window(), nullptr);
    // A window is drawn to directly, through framebuffer 0, unlike the headless case.
    EXPECT_EQ(ctx.DefaultFramebuffer(), 0u);
    Clear(ctx, 1.f, 0.f, 1.f, 1.f);
    std::vector<uint8_t> px;
    ASSERT_TRUE(ctx.ReadPixels(px));
    // Uses the size the context reports, since a window system need not grant the 48 by 32 asked
    // for.
    ASSERT_EQ(px.size(), static_cast<size_t>(ctx.Width() * ctx.Height() * 4));
    EXPECT_TRUE(Near(PixelAt(px, ctx.Width(), 0, 0), {255, 0, 255, 255}));
    EXPECT_TRUE(ctx.Present());
}
