// Attachment rules of the OpenGL render targets.
#include "eng/video/gl/CGLRenderTargetBase.h"
#include "support/GLTestDriver.h"
#include "support/ImageLogRecorder.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

namespace {
namespace test_GLRenderTargetBaseTest {

using namespace eng;
using namespace eng::video;
using RT = CCommonGLDriverBase::CRenderTargetBase;

namespace {

// Turns on the capability that depth attachments depend on, so each test starts with a driver able
// to accept them. dropFbo takes it away midway, which lets one target be tried under both
// conditions.
class FboDriver : public testkit::GLTestDriver {
public:
    FboDriver() { CapabilityFlags |= EC_FRAMEBUFFER_OBJECT; }
    void dropFbo() { CapabilityFlags &= ~(u32)EC_FRAMEBUFFER_OBJECT; }
};

// Binding does nothing here, so the tests exercise only the attachment bookkeeping inherited from
// RT.
class Target : public RT {
public:
    explicit Target(CCommonGLDriverBase* d) : RT(d) {}
    void bind() override {}
    void unbind() override {}
};

class Buffer : public IRenderBuffer {
public:
    Buffer(E_PIXEL_FORMAT f, int w, int h) : IRenderBuffer(f, core::dimension2d<int>(w, h)) {}
};

// The false makes the pointer adopt the reference the new object is born with. Adding another
// would leak the object and put the reference counts checked below one too high.
boost::intrusive_ptr<IRenderBuffer> buffer(E_PIXEL_FORMAT f, int w, int h)
{
    return boost::intrusive_ptr<IRenderBuffer>(new Buffer(f, w, h), false);
}

boost::intrusive_ptr<ITexture> texture(int w, int h, E_PIXEL_FORMAT f = EPF_A8R8G8B8, E_TEXTURE_TYPE t = ETT_2D)
{
    return boost::intrusive_ptr<ITexture>(
        new testkit::TestTexture("t", STextureDesc(t, f, ETL_LINEAR, 0, (u32)w, (u32)h, 1, false, true)), false);
}

struct GLRenderTargetBaseTest : ::testing::Test {
    void SetUp() override
    {
        Driver = new FboDriver();
        // With a single slot, a second colour attachment is already an overflow; a test that needs
        // more raises the limit itself.
        Driver->setMaxColorAttachments(1);
        T = boost::intrusive_ptr<Target>(new Target(Driver), false);
    }
    void TearDown() override
    {
        // The target was built on the driver's raw pointer, so it is released first, while the
        // driver still exists.
        T = nullptr;
        Driver->drop();
    }
    FboDriver* Driver = nullptr;
    boost::intrusive_ptr<Target> T;
    testkit::ImageLogRecorder Log;
};

TEST_F(GLRenderTargetBaseTest, FirstAttachmentSetsTheSizeOthersMustMatch)
{
    // Until something is attached, the size is -1 and the format unknown, so the first attachment
    // has nothing to match.
    EXPECT_EQ(T->getSize().Width, -1);
    EXPECT_EQ(T->getColorFormat(), EPF_UNKNOWN);
    ASSERT_TRUE(T->addTarget(RT::EAT_COLOR, texture(256, 128), ETCMF_POSITIVE_X, 0));
    EXPECT_EQ(T->getSize(), core::dimension2d<int>(256, 128));
    EXPECT_TRUE(T->isSizeChanged());
    EXPECT_EQ(T->getViewport(), core::rect<int>(0, 0, 256, 128));
    EXPECT_EQ(T->getColorFormat(), EPF_A8R8G8B8);
    Log.clear();
    // 128x128 differs from the 256x128 set by the colour texture. The refusal is silent, unlike
    // most of those in the later tests, and leaves the depth slot empty.
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH, buffer(EPF_DEPTH24, 128, 128)));
    EXPECT_TRUE(Log.lines.empty());
    EXPECT_EQ(T->getTargetCount(RT::EAT_DEPTH), 0u);
}

TEST_F(GLRenderTargetBaseTest, ColourOverflowAndIndexOutOfBounds)
{
    ASSERT_TRUE(T->addTarget(RT::EAT_COLOR, texture(8, 8), ETCMF_POSITIVE_X, 0));
    EXPECT_FALSE(T->addTarget(RT::EAT_COLOR, texture(8, 8), ETCMF_POSITIVE_X, 0));
    EXPECT_TRUE(Log.contains("Color attachment overflow!", ELL_WARNING));
    // With a limit of one, index 0 is the only valid one.
    EXPECT_FALSE(T->setTarget(RT::EAT_COLOR, texture(8, 8), ETCMF_POSITIVE_X, 0, 1));
    EXPECT_TRUE(Log.contains("color attachment index out of bounds", ELL_INFORMATION));
    // With one colour attachment, replacing it may change the format.
    EXPECT_TRUE(T->setTarget(RT::EAT_COLOR, texture(8, 8, EPF_R5G6B5), ETCMF_POSITIVE_X, 0, 0));
    EXPECT_EQ(T->getColorFormat(), EPF_R5G6B5);
    EXPECT_EQ(T->getTargetCount(RT::EAT_COLOR), 1u);
}

TEST_F(GLRenderTargetBaseTest, RemovingColourZeroMovesTheRestDown)
{
    Driver->setMaxColorAttachments(4);
    boost::intrusive_ptr<ITexture> a = texture(8, 8), b = texture(8, 8), c = texture(8, 8, EPF_R5G6B5);
    ASSERT_TRUE(T->addTarget(RT::EAT_COLOR, a, ETCMF_POSITIVE_X, 0));
    // Level 2 marks b, so the checks after the removal can tell that its level moved along with
    // the object.
    ASSERT_TRUE(T->addTarget(RT::EAT_COLOR, b, ETCMF_POSITIVE_X, 2));
    EXPECT_FALSE(T->addTarget(RT::EAT_COLOR, c, ETCMF_POSITIVE_X, 0)); // other format
    // One reference is held by the test and one by the colour slot; removal must give the second
    // back.
    EXPECT_EQ(a->getReferenceCount(), 2);
    ASSERT_TRUE(T->removeTarget(RT::EAT_COLOR, 0));
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(T->getTargetCount(RT::EAT_COLOR), 1u);
    // b was at index 1 and now sits at index 0. The slot it left must be cleared, or the same
    // texture would appear twice.
    EXPECT_EQ(T->getAttachment(0).Object, b.get());
    EXPECT_EQ(T->getAttachment(0).Level, 2);
    EXPECT_EQ(T->getAttachment(1).Object, nullptr);
    EXPECT_TRUE(T->removeTarget(RT::EAT_COLOR, 5)); // nothing there: no change
    EXPECT_EQ(T->getTargetCount(RT::EAT_COLOR), 1u);
}

TEST_F(GLRenderTargetBaseTest, PackedDepthStencilFillsBothSlots)
{
    boost::intrusive_ptr<IRenderBuffer> ds = buffer(EPF_DEPTH24_STENCIL8, 16, 16);
    ASSERT_TRUE(T->addTarget(RT::EAT_DEPTH_STENCIL, ds));
    EXPECT_EQ(T->getTargetCount(RT::EAT_DEPTH), 1u);
    EXPECT_EQ(T->getTargetCount(RT::EAT_STENCIL), 1u);
    EXPECT_EQ(T->getTargetCount(RT::EAT_DEPTH_STENCIL), 1u);
    // The test's own reference plus one for each of the two slots makes three; removing the pair
    // returns both and leaves one.
    EXPECT_EQ(ds->getReferenceCount(), 3);

    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH_STENCIL, buffer(EPF_DEPTH24_STENCIL8, 16, 16)));
    EXPECT_TRUE(Log.contains("depth or stencil attachment already added", ELL_ERROR));
    // Replacing the stencil alone would split a pair that has to be one object, so setTarget
    // refuses it as well.
    EXPECT_FALSE(T->setTarget(RT::EAT_STENCIL, buffer(EPF_STENCIL8, 16, 16), 0));
    EXPECT_TRUE(Log.contains("invalid stencil attachment (does not match added packed depth stencil attachment)",
                             ELL_ERROR));

    ASSERT_TRUE(T->removeTarget(RT::EAT_DEPTH_STENCIL, 0));
    EXPECT_EQ(T->getTargetCount(RT::EAT_DEPTH), 0u);
    EXPECT_EQ(T->getTargetCount(RT::EAT_STENCIL), 0u);
    EXPECT_EQ(ds->getReferenceCount(), 1);
}

TEST_F(GLRenderTargetBaseTest, MismatchedDepthAndStencilAreRefused)
{
    ASSERT_TRUE(T->addTarget(RT::EAT_STENCIL, buffer(EPF_STENCIL8, 16, 16)));
    // A packed format brings its own stencil, so it cannot join a different stencil object, even
    // when offered as depth only.
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH, buffer(EPF_DEPTH24_STENCIL8, 16, 16)));
    EXPECT_TRUE(Log.contains("invalid packed depth stencil attachment (does not match added stencil attachment)",
                             ELL_ERROR));
    // The combined type needs a format holding both parts, and EPF_DEPTH24 has no stencil.
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH_STENCIL, buffer(EPF_DEPTH24, 16, 16)));
    EXPECT_TRUE(Log.contains("invalid depth stencil pixel format", ELL_ERROR));
    // Plain depth beside plain stencil is allowed. This also shows that the two refusals above
    // left the depth slot free.
    ASSERT_TRUE(T->addTarget(RT::EAT_DEPTH, buffer(EPF_DEPTH24, 16, 16)));
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH, buffer(EPF_DEPTH24, 16, 16)));
    EXPECT_TRUE(Log.contains("depth attachement already added", ELL_ERROR));
    // Two separate objects are not a packed pair.
    EXPECT_EQ(T->getTargetCount(RT::EAT_DEPTH_STENCIL), 0u);
    // Unlike removing an empty colour index, removing a packed pair that does not exist reports
    // failure.
    EXPECT_FALSE(T->removeTarget(RT::EAT_DEPTH_STENCIL, 0));
}

// The colour attachment at the end must succeed although there is only one slot, so none of the
// refused objects can have taken it.
TEST_F(GLRenderTargetBaseTest, RefusedObjectsLeaveTheTargetAlone)
{
    EXPECT_FALSE(T->addTarget(RT::EAT_COLOR, boost::intrusive_ptr<ITexture>(), ETCMF_POSITIVE_X, 0));
    EXPECT_FALSE(T->addTarget(RT::EAT_COLOR, texture(8, 8, EPF_A8R8G8B8, ETT_3D), ETCMF_POSITIVE_X, 0));
    EXPECT_FALSE(T->addTarget((RT::E_ATTACHMENT_TYPE)7, buffer(EPF_DEPTH24, 8, 8)));
    Driver->dropFbo();
    // Without the capability, depth is refused both as a render buffer and as a texture.
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH, buffer(EPF_DEPTH24, 8, 8)));
    EXPECT_FALSE(T->addTarget(RT::EAT_DEPTH, texture(8, 8, EPF_DEPTH24), ETCMF_POSITIVE_X, 0));
    // Colour textures need no frame-buffer objects.
    EXPECT_TRUE(T->addTarget(RT::EAT_COLOR, texture(8, 8), ETCMF_POSITIVE_X, 0));
}

} // namespace

}  // namespace test_GLRenderTargetBaseTest
}  // namespace
