// The GL state cache against a recording fake GL: only changes reach the device.
#include "eng/video/gl/CCommonGLDriverBase.h"
#include "eng/video/gl/CGLRenderTargetBase.h"
#include "support/GLTestDriver.h"
#include "support/ImageLogRecorder.h"
#include "support/RecordingGL.h"

#include <gtest/gtest.h>

namespace {
namespace test_GLStateCacheTest {

using namespace eng;
using namespace eng::video;

namespace {

// Sends GL calls to the recording fake and notes how many had been made at each flush, which lets
// the tests check the order of flush and state change. It also opens up inherited state that the
// tests need to set directly.
class FlushCountingDriver : public testkit::GLTestDriver {
public:
    explicit FlushCountingDriver(testkit::RecordingGL& fake) : Fake(fake)
    {
        setGLFunctions(&fake.Functions);
    }
    bool flush() override
    {
        ++Flushes;
        // The flush must come before the GL call of the change.
        CallsAtFlush.push_back(Fake.Calls.size());
        return true;
    }
    // Writes the field alone, so no GL call or recalculation disturbs what the test records.
    void setOrientationRaw(E_ORIENTATION o) { Orientation = o; }
    void setCapability(u32 flag) { CapabilityFlags |= flag; }
    void set2DMode(bool on) { In2DMode = on; }
    // Counts requests instead of building a projection, so a test can see when a viewport change
    // asks for one.
    void set2DProjection() override { ++Projections2D; }
    int Projections2D = 0;
    testkit::RecordingGL& Fake;
    int Flushes = 0;
    // Entry i is the number of recorded calls when flush i began; 0 in the first entry means that
    // flush came before any GL call.
    std::vector<size_t> CallsAtFlush;
};

struct GLStateCacheTest : ::testing::Test {
    testkit::RecordingGL Fake;
    // Must stay declared after Fake: members are built in declaration order and destroyed in
    // reverse, so the fake exists for as long as the driver refers to it.
    FlushCountingDriver Driver{Fake};
};

TEST_F(GLStateCacheTest, SameValueMakesNoCallNewValueFlushesOnceThenCallsOnce)
{
    Driver.setClearDepth(0.5f);
    Driver.setClearDepth(0.5f);
    // Two requests for 0.5 give one call, because the second equals the cached value.
    ASSERT_EQ(Fake.Calls.size(), 1u) << Fake.dump();
    EXPECT_EQ(Fake.Calls[0].Name, "glClearDepthf");
    EXPECT_FLOAT_EQ(Fake.Calls[0].Args[0], 0.5f);
    EXPECT_EQ(Driver.Flushes, 1);
    // Nothing had been recorded when flush ran, so whatever it submits still sees the old clear
    // depth.
    EXPECT_EQ(Driver.CallsAtFlush[0], 0u);
    Driver.setClearDepth(1.0f);
    EXPECT_EQ(Fake.count("glClearDepthf"), 2u);
    EXPECT_EQ(Driver.Flushes, 2);
}

// Each value below equals what the cache holds after construction, so the comparison ends the
// setter before it flushes or calls GL. Changing a default in the constructor means changing this
// list too.
TEST_F(GLStateCacheTest, DefaultsAreNotResent)
{
    // The constructor's defaults are GL's own: setting them again is silent.
    Driver.setDepthTestEnable(true);
    Driver.setDepthMask(true);
    Driver.setDepthFunc(ECF_LEQUAL);
    Driver.setBlendEnable(false);
    Driver.setBlendFunc(EBF_ONE, EBF_ZERO);
    Driver.setColorMask(true, true, true, true);
    Driver.setClearColor(SColor(0, 0, 0, 255));
    Driver.setStencilFunc(ECF_ALWAYS);
    Driver.setStencilFuncMask(0xFF);
    Driver.setStencilMask(0xFF);
    Driver.setCullFace(EFS_BACK);
    Driver.setFrontFace(EFW_CCW);
    Driver.setPolygonOffset(0.f, 1.f);
    Driver.setSampleCoverageValue(1.f);
    Driver.setLineWidth(1.f);
    Driver.setDepthRange(0.f, 1.f);
    EXPECT_TRUE(Fake.Calls.empty()) << Fake.dump();
    EXPECT_EQ(Driver.Flushes, 0);
    EXPECT_EQ(Driver.getColorFormat(), EPF_R8G8B8);
    EXPECT_TRUE(Driver.getTransform(ETS_PROJECTION).getDefinitelyIdentityMatrix());
}

TEST_F(GLStateCacheTest, EnablesMapToTheirCapabilities)
{
    struct Case {
        void (CCommonGLDriverBase::*set)(bool);
        GLenum cap;
    };
    // These states all start disabled, so the first enable is a real change. The depth test starts
    // enabled and is therefore checked separately after the loop, beginning with a disable.
    const Case cases[] = {
        {&CCommonGLDriverBase::setBlendEnable, GL_BLEND},
        {&CCommonGLDriverBase::setCullFaceEnable, GL_CULL_FACE},
        {&CCommonGLDriverBase::setDitherEnable, GL_DITHER},
        {&CCommonGLDriverBase::setPolygonOffsetFillEnable, GL_POLYGON_OFFSET_FILL},
        {&CCommonGLDriverBase::setSampleAlphaToCoverageEnable, GL_SAMPLE_ALPHA_TO_COVERAGE},
        {&CCommonGLDriverBase::setSampleCoverageEnable, GL_SAMPLE_COVERAGE},
        {&CCommonGLDriverBase::setScissorEnable, GL_SCISSOR_TEST},
        {&CCommonGLDriverBase::setStencilTestEnable, GL_STENCIL_TEST},
    };
    for (const Case& c : cases) {
        // Each case is judged on its own calls: on, on again and off must give one glEnable and
        // one glDisable, and the state ends as it began.
        Fake.clear();
        (Driver.*c.set)(true);
        (Driver.*c.set)(true);
        (Driver.*c.set)(false);
        ASSERT_EQ(Fake.Calls.size(), 2u) << Fake.dump();
        EXPECT_EQ(Fake.Calls[0].Name, "glEnable");
        EXPECT_EQ(Fake.Calls[0].Args[0], c.cap);
        EXPECT_EQ(Fake.Calls[1].Name, "glDisable");
        EXPECT_EQ(Fake.Calls[1].Args[0], c.cap);
    }
    Fake.clear();
    Driver.setDepthTestEnable(false);
    ASSERT_EQ(Fake.Calls.size(), 1u);
    EXPECT_EQ(Fake.Calls[0].Name, "glDisable");
    EXPECT_EQ(Fake.Calls[0].Args[0], GL_DEPTH_TEST);
}

TEST_F(GLStateCacheTest, StencilTripleIsSentWhole)
{
    Driver.setStencilFuncRef(3);
    Driver.setStencilFunc(ECF_EQUAL);
    Driver.setStencilOpZPass(ESO_REPLACE);
    // One call per setter. GL takes function, reference and mask together, and likewise the three
    // operations, so a setter that changes one value must send the cached others with it. The
    // second call therefore carries the reference 3 set just before.
    ASSERT_EQ(Fake.Calls.size(), 3u) << Fake.dump();
    EXPECT_EQ(Fake.Calls[1].Name, "glStencilFunc");
    EXPECT_EQ(Fake.Calls[1].Args, (std::vector<double>{GL_EQUAL, 3, 0xFF}));
    EXPECT_EQ(Fake.Calls[2].Name, "glStencilOp");
    EXPECT_EQ(Fake.Calls[2].Args, (std::vector<double>{GL_KEEP, GL_KEEP, GL_REPLACE}));
    EXPECT_EQ(Driver.getStencilFunc(), ECF_EQUAL);
    EXPECT_EQ(Driver.getStencilFuncRef(), 3);
}

TEST_F(GLStateCacheTest, FrontFaceIsInvertedWhileFlipped)
{
    Driver.setFlipY(true);
    // Clockwise comes first because counter-clockwise is the default and would be skipped as
    // unchanged. While flipped, CW is sent as GL_CCW and CCW as GL_CW.
    Driver.setFrontFace(EFW_CW);
    Driver.setFrontFace(EFW_CCW);
    ASSERT_EQ(Fake.count("glFrontFace"), 2u);
    EXPECT_EQ(Fake.Calls[0].Args[0], GL_CCW);
    EXPECT_EQ(Fake.Calls[1].Args[0], GL_CW);
    // The cache keeps the caller's value, not the inverted one sent to GL; otherwise comparing and
    // reading back would depend on the flip.
    EXPECT_EQ(Driver.getFrontFace(), EFW_CCW);
}

TEST_F(GLStateCacheTest, PolygonModesAndOffsetLinePointOnlyCache)
{
    Driver.setPolygonModeFront(EPM_LINE);
    Driver.setPolygonModeBack(EPM_POINT);
    Driver.setPolygonOffsetLineEnable(true);
    Driver.setPolygonOffsetPointEnable(true);
    Driver.setPointSize(4.f); // ES 2.0: cached only
    // No call may be made, yet the getters must return the new values.
    EXPECT_TRUE(Fake.Calls.empty()) << Fake.dump();
    EXPECT_EQ(Driver.getPolygonModeFront(), EPM_LINE);
    EXPECT_EQ(Driver.getPolygonModeBack(), EPM_POINT);
    EXPECT_FLOAT_EQ(Driver.getPointSize(), 4.f);
}

TEST_F(GLStateCacheTest, ColoursGoAsFloatsRedFirst)
{
    // The channels all differ, so a swapped order would show. Each is divided by 255: 51 becomes
    // 0.2 and 128 about 0.502.
    Driver.setBlendColor(SColor(255, 0, 51, 128));
    ASSERT_EQ(Fake.count("glBlendColor"), 1u);
    const testkit::GLCall& c = Fake.Calls[0];
    EXPECT_FLOAT_EQ(c.Args[0], 1.f);
    EXPECT_FLOAT_EQ(c.Args[1], 0.f);
    EXPECT_FLOAT_EQ(c.Args[2], 0.2f);
    EXPECT_NEAR(c.Args[3], 128.0 / 255.0, 1e-6);
}

TEST_F(GLStateCacheTest, RenderStateRecordSendsOnlyDifferencesWithoutFlushing)
{
    detail::driver::SRenderState s;
    // Bits 22 to 31 are set beforehand to prove that getRenderState fills in its own bits and
    // leaves these alone.
    s.Flags = 0xFFC00000u; // caller's bits
    Driver.getRenderState(s);
    EXPECT_EQ(s.Flags, 0xFFC00000u | 0xFFu | (0xFu << 16));
    // Writing back an unchanged record must send nothing, since every field equals the cache.
    Driver.setRenderState(s);
    EXPECT_TRUE(Fake.Calls.empty()) << Fake.dump();

    s.ClearColor = SColor(0x80, 0x80, 0x80, 0xFF);
    // Bits 16 to 19 hold the colour mask from red to alpha. Clearing bit 17 gives the arguments 1,
    // 0, 1, 1 checked below.
    s.Flags &= ~(1u << 17); // green off
    Driver.setRenderState(s);
    // Unlike the single setters, this path does not flush, so flushing pending work is left to the
    // caller.
    EXPECT_EQ(Driver.Flushes, 0);
    ASSERT_EQ(Fake.count("glClearColor"), 1u) << Fake.dump();
    const testkit::GLCall c = Fake.named("glClearColor")[0];
    EXPECT_NEAR(c.Args[0], 0.502, 1e-3);
    EXPECT_NEAR(c.Args[1], 0.502, 1e-3);
    EXPECT_NEAR(c.Args[2], 0.502, 1e-3);
    EXPECT_FLOAT_EQ(c.Args[3], 1.f);
    ASSERT_EQ(Fake.count("glColorMask"), 1u);
    EXPECT_EQ(Fake.named("glColorMask")[0].Args, (std::vector<double>{1, 0, 1, 1}));
    // Only the two edited values are sent; any further call would mean that an unchanged field was
    // sent again.
    EXPECT_EQ(Fake.Calls.size(), 2u) << Fake.dump();
}

TEST_F(GLStateCacheTest, RenderPassAppliesStencilAndDropsSampleCoverage)
{
    detail::renderpass::SRenderState pass;
    // The three depth values repeat the driver's defaults, which keeps depth calls out of the
    // recording.
    pass.setDepthTestEnable(true);
    pass.setDepthMask(true);
    pass.setDepthFunc(ECF_LEQUAL);
    pass.setStencilTestEnable(true);
    pass.setStencilFunc(ECF_NOTEQUAL);
    pass.setStencilFail(ESO_ZERO);
    pass.setStencilZFail(ESO_INCR);
    pass.setStencilZPass(ESO_DECR_WRAP);
    pass.setSampleCoverageEnable(true);
    Driver.applyRenderState(pass);
    EXPECT_EQ(Driver.Flushes, 0);
    EXPECT_EQ(Driver.getStencilFunc(), ECF_NOTEQUAL);
    EXPECT_EQ(Driver.getStencilOpFail(), ESO_ZERO);
    EXPECT_EQ(Driver.getStencilOpZFail(), ESO_INCR);
    EXPECT_EQ(Driver.getStencilOpZPass(), ESO_DECR_WRAP);
    // Three operations changed, but they go out together in one call.
    ASSERT_EQ(Fake.count("glStencilOp"), 1u);
    EXPECT_EQ(Fake.named("glStencilOp")[0].Args, (std::vector<double>{GL_ZERO, GL_INCR, GL_DECR_WRAP}));

    Fake.clear();
    Driver.applyRenderState(pass); // same pass again: nothing
    EXPECT_TRUE(Fake.Calls.empty()) << Fake.dump();

    // Leaves stencil test and sample coverage unset. Applying it must switch both off, or they
    // would leak from the previous pass into this one.
    detail::renderpass::SRenderState plain;
    plain.setDepthTestEnable(true);
    plain.setDepthMask(true);
    plain.setDepthFunc(ECF_LEQUAL);
    Driver.applyRenderState(plain);
    // The whole list of glDisable calls is searched, so the test does not depend on their order.
    bool disabledCoverage = false, disabledStencil = false;
    for (const testkit::GLCall& c : Fake.named("glDisable")) {
        disabledCoverage |= c.Args[0] == GL_SAMPLE_COVERAGE;
        disabledStencil |= c.Args[0] == GL_STENCIL_TEST;
    }
    EXPECT_TRUE(disabledCoverage) << Fake.dump();
    EXPECT_TRUE(disabledStencil) << Fake.dump();
}

TEST_F(GLStateCacheTest, RestoreResendsTheCache)
{
    // Blending is off by default, so turning it on gives the restore something distinct to send
    // again. The recording is then cleared to leave only the restore's own calls.
    Driver.setBlendEnable(true);
    Fake.clear();
    Driver.restoreRenderState();
    EXPECT_GE(Fake.count("glEnable"), 1u);
    // Other enabled states may be sent as well, but blending has to be the first.
    EXPECT_EQ(Fake.named("glEnable")[0].Args[0], GL_BLEND);
    EXPECT_EQ(Fake.count("glBindBuffer"), 2u);
    // Foreign code may have changed what the setters skip on equal values: the stencil state goes too.
    EXPECT_EQ(Fake.count("glStencilFunc"), 1u);
    EXPECT_EQ(Fake.count("glStencilOp"), 1u);
    // An empty viewport was never sent and is not now.
    EXPECT_EQ(Fake.count("glViewport"), 0u);
    // The one flush comes from setBlendEnable; restoring adds none.
    EXPECT_EQ(Driver.Flushes, 1);
}

TEST_F(GLStateCacheTest, ExtensionStringSetsKnownBitsAndRenamesImgBgra)
{
    // The unknown name in the middle must be skipped without losing those after it, and the
    // trailing space must do no harm.
    const char* text = "GL_OES_depth24 GL_NOT_A_REAL_ONE GL_IMG_texture_format_BGRA8888 GL_OES_texture_npot ";
    Driver.initExtensions(reinterpret_cast<const u8*>(text));
    EXPECT_TRUE(Driver.hasExtension(EGLE_OES_depth24));
    EXPECT_TRUE(Driver.hasExtension(EGLE_OES_texture_npot));
    // The IMG name is recorded under the APPLE flag alone, so code that wants this format has one
    // flag to ask for.
    EXPECT_TRUE(Driver.hasExtension(EGLE_APPLE_texture_format_BGRA8888));
    EXPECT_FALSE(Driver.hasExtension(EGLE_IMG_texture_format_BGRA8888));
    EXPECT_FALSE(Driver.hasExtension(EGLE_OES_depth32));
    // A null string is accepted, and a later call still works.
    Driver.initExtensions(nullptr);
    // Leading spaces must not end the parsing before the first name.
    Driver.initExtensions(reinterpret_cast<const u8*>("  GL_OES_depth32"));
    EXPECT_TRUE(Driver.hasExtension(EGLE_OES_depth32));
}

TEST_F(GLStateCacheTest, ScreenAreaWithoutScreenTargetIsUsedAsIs)
{
    int x, y, w, h;
    // Left and right are both 5, so the width is 0 and the call returns false. The outputs are not
    // read in that case.
    EXPECT_FALSE(Driver.fixUpScreenArea(core::rect<int>(5, 5, 5, 9), x, y, w, h, false, false));
    // No screen is pushed, so y is not turned around: the width is 15 - 5 = 10 and the height 26 -
    // 6 = 20.
    ASSERT_TRUE(Driver.fixUpScreenArea(core::rect<int>(5, 6, 15, 26), x, y, w, h, false, false));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    // Empty viewports are ignored, not cached.
    Driver.setViewportImpl(core::rect<int>(0, 0, 0, 10));
    EXPECT_EQ(Fake.count("glViewport"), 0u);
}

TEST_F(GLStateCacheTest, ProjectionFixUpMapsDepthAndFlips)
{
    core::CMatrix4<f32> persp;
    persp[10] = 0.5f;
    // With element 11 at 1, the depth range 0 to 1 becomes -1 to 1 by doubling and taking 1 from
    // element 10: 2 * 0.5 - 1 = 0. Element 14 is only doubled, to 0.5.
    persp[11] = 1.f;
    persp[14] = 0.25f;
    Driver.setFlipY(true);
    Driver.fixUpProjectionMatrix(persp);
    EXPECT_FLOAT_EQ(persp[10], 0.f);
    EXPECT_FLOAT_EQ(persp[14], 0.5f);
    // The flip negates the y scale, which was 1.
    EXPECT_FLOAT_EQ(persp[5], -1.f);
    // The identity mark has to go once elements change, or later code could take the matrix for an
    // identity.
    EXPECT_FALSE(persp.getDefinitelyIdentityMatrix());

    core::CMatrix4<f32> ortho;
    ortho[10] = 0.5f;
    // Element 11 is 0 here, so the 1 is taken from element 14 instead: 2 * 0.25 - 1 = -0.5, while
    // element 10 is only doubled, to 1.
    ortho[14] = 0.25f;
    Driver.setFlipY(false);
    Driver.fixUpProjectionMatrix(ortho);
    EXPECT_FLOAT_EQ(ortho[10], 1.f);
    EXPECT_FLOAT_EQ(ortho[14], -0.5f);
    EXPECT_FLOAT_EQ(ortho[5], 1.f);
}

TEST_F(GLStateCacheTest, FixedFunctionGenerationDiffersWhereItMust)
{
    Driver.setGLFunctions(&Fake.Functions1);
    Driver.setPointSize(3.f);
    Driver.setBlendColor(SColor(1, 2, 3, 4)); // no blend colour in ES 1.1
    Driver.setBlendEquation(EBE_SUBTRACT);    // not without the capability
    // Only the point size is sent; with the other function table it was merely cached.
    ASSERT_EQ(Fake.Calls.size(), 1u) << Fake.dump();
    EXPECT_EQ(Fake.Calls[0].Name, "glPointSize");
    // The refused equation must not enter the cache, or the same request would be skipped as
    // unchanged once the capability is added below.
    EXPECT_EQ(Driver.getBlendEquation(), EBE_ADD);

    Driver.setCapability(CCommonGLDriverBase::EC_BLEND_EQUATION);
    Driver.setBlendEquation(EBE_SUBTRACT);
    ASSERT_EQ(Fake.count("glBlendEquationOES"), 1u) << Fake.dump();
    EXPECT_EQ(Fake.named("glBlendEquationOES")[0].Args[0], GL_FUNC_SUBTRACT);

    // The wrapping stencil operations fall back to the saturating ones.
    Driver.setStencilOpFail(ESO_INCR_WRAP);
    Driver.setStencilOpZPass(ESO_DECR_WRAP);
    const testkit::GLCall last = Fake.named("glStencilOp").back();
    // INCR_WRAP is sent as GL_INCR and DECR_WRAP as GL_DECR. The last call carries both, because
    // the operations are sent as a triple.
    EXPECT_EQ(last.Args, (std::vector<double>{GL_INCR, GL_KEEP, GL_DECR}));

    // Without the capability a render pass asking for another equation is logged and dropped.
    FlushCountingDriver plain(Fake);
    // A second driver is needed because the first has been given the blend equation capability by
    // now.
    plain.setGLFunctions(&Fake.Functions1);
    testkit::ImageLogRecorder log;
    detail::renderpass::SRenderState pass;
    pass.setBlendEnable(true);
    pass.setBlendEquation(EBE_MAX);
    pass.setDepthTestEnable(true);
    pass.setDepthMask(true);
    pass.setDepthFunc(ECF_LEQUAL);
    Fake.clear();
    plain.applyRenderState(pass);
    EXPECT_TRUE(log.contains("Blend equation not supported", ELL_ERROR));
    EXPECT_EQ(Fake.count("glBlendEquationOES"), 0u);
    EXPECT_EQ(plain.getBlendEquation(), EBE_ADD);
}

// A screen of fixed size with a chosen margin. It starts with the size-changed mark off, so a
// resend caused by that mark can only follow markResized.
class Screen : public CCommonGLDriverBase::CFramebufferBase {
public:
    Screen(CCommonGLDriverBase* d, int w, int h, int marginW, int marginH)
        : CFramebufferBase(d, core::dimension2d<int>(w, h))
    {
        Margin = core::dimension2d<int>(marginW, marginH);
        SizeChanged = 0;
    }
    void bind() override {}
    void markResized() { SizeChanged = 1; }
};

TEST_F(GLStateCacheTest, ScreenAreaIsMeasuredFromTheBottomAndTurnedWithTheScreen)
{
    boost::intrusive_ptr<Screen> screen(new Screen(&Driver, 100, 60, 0, 4), false);
    Driver.pushRenderTarget(screen);
    int x, y, w, h;
    ASSERT_TRUE(Driver.fixUpScreenArea(core::rect<int>(10, 5, 30, 15), x, y, w, h, false, false));
    EXPECT_EQ(x, 10);
    // GL counts y from the bottom, so the rectangle's top and height are taken from the full
    // height, margin included: 60 + 4 = 64, and 64 - 5 - 10 = 49.
    EXPECT_EQ(y, 64 - 5 - 10);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);

    FlushCountingDriver other(Fake);
    other.pushRenderTarget(boost::intrusive_ptr<Screen>(new Screen(&other, 100, 60, 0, 0), false));
    // Turned by 90 degrees, the 20x10 rectangle becomes 10x20 and its top, 5, becomes x.
    other.setOrientationRaw(EOO_90);
    ASSERT_TRUE(other.fixUpScreenArea(core::rect<int>(10, 5, 30, 15), x, y, w, h, false, false));
    EXPECT_EQ(w, 10); // swapped
    EXPECT_EQ(h, 20);
    EXPECT_EQ(x, 5);
    // The 70 is the distance from the rectangle's right edge to the screen's, 100 - 30, so y is
    // 10.
    EXPECT_EQ(y, 100 - 70 - 20); // from the screen's width
}

TEST_F(GLStateCacheTest, ScissorIsResentOnlyWhenRectangleOrTargetSizeChange)
{
    boost::intrusive_ptr<Screen> screen(new Screen(&Driver, 100, 60, 0, 0), false);
    Driver.pushRenderTarget(screen);
    // Drops anything recorded while the screen was pushed.
    Fake.clear();
    Driver.setScissor(core::rect<int>(10, 5, 30, 15));
    Driver.setScissor(core::rect<int>(10, 5, 30, 15));
    ASSERT_EQ(Fake.count("glScissor"), 1u) << Fake.dump();
    // Here there is no margin, so y is 60 - 5 - 10 = 45.
    EXPECT_EQ(Fake.named("glScissor")[0].Args, (std::vector<double>{10, 45, 20, 10}));
    // The mark stays set for the rest of the test, so the equal scissor below is sent again, and
    // so is the repeated viewport later.
    screen->markResized();
    Driver.setScissor(core::rect<int>(10, 5, 30, 15));
    EXPECT_EQ(Fake.count("glScissor"), 2u);
    // An empty scissor is a valid one.
    Driver.setScissor(core::rect<int>(0, 0, 0, 0));
    // An empty scissor is sent on, whereas an empty viewport is ignored.
    EXPECT_EQ(Fake.count("glScissor"), 3u);

    Fake.clear();
    Driver.setViewportImpl(core::rect<int>(0, 0, 100, 60));
    Driver.setViewportImpl(core::rect<int>(0, 0, 100, 60));
    EXPECT_EQ(Fake.count("glViewport"), 2u) << "size-changed target resends";
    EXPECT_EQ(Driver.Projections2D, 0);

    // In 2D mode a viewport of another size renews the 2D projection; the same size does not.
    Driver.set2DMode(true);
    // Moved by 10 but still 100x60, so the projection is kept; the next one is 50 wide and renews
    // it.
    Driver.setViewportImpl(core::rect<int>(10, 0, 110, 60));
    EXPECT_EQ(Driver.Projections2D, 0);
    Driver.setViewportImpl(core::rect<int>(0, 0, 50, 60));
    EXPECT_EQ(Driver.Projections2D, 1);
}

} // namespace

}  // namespace test_GLStateCacheTest
}  // namespace
