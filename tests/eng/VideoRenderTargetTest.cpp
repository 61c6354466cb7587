/*
 * Exercises the render target stack of a video driver and the mapping between screen and device
 * coordinates. A test driver records binds, viewports, scissors and clears, so the tests can
 * compare both the resulting state and the calls that led to it. The screen target sits at the
 * bottom of the stack, and turning, resizing or narrowing it changes its origin, size and viewport
 * together. The mapping functions change a rectangle in place, so a test works on a copy when it
 * still needs the original. Where no size is given, the test driver's framebuffer is 320 x 480.
 */
#include "eng/video/IVideoDriver.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

using namespace eng;
using namespace eng::video;
using core::dimension2d;
using core::position2d;
using core::rect;

namespace eng {
namespace core {
// Placed in the namespace of rect so that argument-dependent lookup finds it from inside the gtest
// templates, which print rectangles when a check fails.
static std::ostream& operator<<(std::ostream& os, const rect<int>& r)
{
    return os << "(" << r.UpperLeftCorner.X << ", " << r.UpperLeftCorner.Y << ", " << r.LowerRightCorner.X << ", "
              << r.LowerRightCorner.Y << ")";
}
} // namespace core
} // namespace eng

namespace {

// A 200 x 100 device whose logical screen is the sub-rectangle (10, 20, 110, 70)
// at orientation 0, then turned to each orientation. The rectangle (5, 5, 15, 25)
// of the screen lands on these device pixels.
struct SOrientationCase {
    E_ORIENTATION Orientation;
    position2d<int> Origin;
    dimension2d<int> Size;
    rect<int> Device;
};

// A screen point (x, y) lands on the device at (10 + x, 20 + y) for EOO_0, (10 + y, 70 - x) for
// EOO_90, (110 - x, 70 - y) for EOO_180 and (110 - y, 20 + x) for EOO_270. For EOO_90, x from 5 to
// 15 thus gives device y from 55 to 65. Origin is measured in the turned device: at EOO_180 it is
// 200 - 110 = 90 and 100 - 70 = 30.
const SOrientationCase OrientationCases[] = {
    {EOO_0, {10, 20}, {100, 50}, {15, 25, 25, 45}},
    {EOO_90, {30, 10}, {50, 100}, {15, 55, 35, 65}},
    {EOO_180, {90, 30}, {100, 50}, {95, 45, 105, 65}},
    {EOO_270, {20, 90}, {50, 100}, {85, 25, 105, 35}},
};

TEST(VideoRenderTargetTest, OrientationsMapScreenRectanglesOntoTheDevice)
{
    for (const SOrientationCase& c : OrientationCases) {
        SCOPED_TRACE(c.Orientation);
        testkit::VideoTestDriver driver(dimension2d<int>(200, 100));
        driver.setFramebufferScreenInternal(rect<int>(10, 20, 110, 70));
        driver.setOrientation(c.Orientation);
        const IRenderTarget* screen = driver.getScreenRenderTarget();
        EXPECT_EQ(screen->getOrigin(), c.Origin);
        EXPECT_EQ(screen->getSize(), c.Size);
        EXPECT_EQ(driver.getScreenSize(), c.Size);

        rect<int> r(5, 5, 15, 25);
        driver.screen2Device(r);
        EXPECT_EQ(r, c.Device) << r;
        driver.device2Screen(r);
        EXPECT_EQ(r, rect<int>(5, 5, 15, 25)) << r;
    }
}

TEST(VideoRenderTargetTest, Screen2DeviceAndBackIsTheIdentityForEveryOrientationAndSubRectangle)
{
    const rect<int> screens[] = {{0, 0, 320, 480}, {7, 11, 207, 311}, {100, 0, 320, 250}};
    // The last probe reaches beyond the screen on all sides, so the mapping must not clip, or the
    // way back could not restore it.
    const rect<int> probes[] = {{0, 0, 1, 1}, {3, 9, 40, 17}, {-5, -5, 500, 500}};
    for (const rect<int>& s : screens)
        for (u32 o = 0; o < 4; ++o) {
            testkit::VideoTestDriver driver(dimension2d<int>(320, 480));
            driver.setFramebufferScreenInternal(s);
            driver.setOrientation((E_ORIENTATION)o);
            for (const rect<int>& p : probes) {
                rect<int> r = p;
                driver.screen2Device(r);
                // A turn mirrors at least one axis, which swaps corners unless the mapping puts
                // them back in order. At EOO_180 on the full screen, (3, 9, 40, 17) must become
                // (280, 463, 317, 471).
                EXPECT_LE(r.UpperLeftCorner.X, r.LowerRightCorner.X);
                EXPECT_LE(r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
                driver.device2Screen(r);
                EXPECT_EQ(r, p) << "screen " << s << " orientation " << o;
            }
        }
}

TEST(VideoRenderTargetTest, TurningKeepsTheViewportOnTheSameDevicePixels)
{
    for (u32 o = 1; o < 4; ++o) {
        testkit::VideoTestDriver driver(dimension2d<int>(320, 480));
        IRenderTarget* screen = driver.getScreenRenderTarget();
        screen->setViewport(rect<int>(10, 20, 110, 220));
        rect<int> before = screen->getViewport();
        // Compared in device pixels, since the screen coordinates themselves change. At EOO_90 the
        // viewport (10, 20, 110, 220) becomes (260, 10, 460, 110) and still covers the same
        // pixels.
        driver.screen2Device(before);
        driver.setOrientation((E_ORIENTATION)o);
        rect<int> after = screen->getViewport();
        driver.screen2Device(after);
        EXPECT_EQ(after, before) << "orientation " << o;
        EXPECT_EQ(driver.Viewports.back(), screen->getViewport()) << "the new viewport reaches the device";
    }

    testkit::VideoTestDriver driver(dimension2d<int>(320, 480));
    driver.setOrientation(EOO_90);
    EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(480, 320));
    EXPECT_EQ(driver.getScreenRenderTarget()->getViewport(), rect<int>(0, 0, 480, 320));
    driver.Viewports.clear();
    driver.setOrientation(EOO_90);
    EXPECT_TRUE(driver.Viewports.empty()) << "the same orientation changes nothing";
    driver.setOrientation(EOO_180);
    EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(320, 480));
    driver.setOrientation((E_ORIENTATION)5);
    EXPECT_EQ(driver.getOrientation(), EOO_180) << "an unknown orientation is refused";
}

TEST(VideoRenderTargetTest, ProjectionIsTurnedOnlyWhileDrawingToTheScreen)
{
    core::CMatrix4<float> m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The turn acts on the first two of each four elements (a, b, c, d): they become (-b, a), (-a,
    // -b) and (b, -a) for orientations 1, 2 and 3, while c and d stay. The matrix starts with 1,
    // 2, which gives -2, 1 for orientation 1.
    const float expected[4][16] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        {-2, 1, 3, 4, -6, 5, 7, 8, -10, 9, 11, 12, -14, 13, 15, 16},
        {-1, -2, 3, 4, -5, -6, 7, 8, -9, -10, 11, 12, -13, -14, 15, 16},
        {2, -1, 3, 4, 6, -5, 7, 8, 10, -9, 11, 12, 14, -13, 15, 16},
    };
    for (u32 o = 0; o < 4; ++o) {
        testkit::VideoTestDriver driver;
        driver.setOrientation((E_ORIENTATION)o);
        core::CMatrix4<float> p = m;
        driver.fixUpProjectionMatrixOrientation(p);
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(p[i], expected[o][i]) << "orientation " << o << " element " << i;

        core::CMatrix4<float> identity;
        driver.fixUpProjectionMatrixOrientation(identity);
        // Once turned, the matrix must stop reporting itself as an identity, or code relying on
        // that answer would drop the turn.
        EXPECT_EQ(identity.getDefinitelyIdentityMatrix(), o == 0);

        // A texture target on the stack is never turned.
        driver.pushRenderTarget(driver.makeTarget(dimension2d<int>(64, 64), "texture"));
        core::CMatrix4<float> q = m;
        driver.fixUpProjectionMatrixOrientation(q);
        EXPECT_EQ(q, m);
    }
}

// Records the driver's flags from inside bind(), because the pushing flag is up during the push
// and already clear when pushRenderTarget() has returned.
class FlagCheckingTarget : public IRenderTarget {
public:
    explicit FlagCheckingTarget(IVideoDriver* driver) : IRenderTarget(driver, dimension2d<int>(16, 8)) {}
    void bind() override { FlagsAtBind.push_back(Driver->getInternalFlags()); }
    void unbind() override {}
    std::vector<u32> FlagsAtBind;
};

TEST(VideoRenderTargetTest, StackBindsTheTopAndNeverPopsTheScreen)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IRenderTarget> screen(driver.getScreenRenderTarget());
    // With only the screen on the stack, pop returns it and leaves it there, with no bind or
    // unbind.
    EXPECT_EQ(driver.popRenderTarget(), screen);
    EXPECT_EQ(driver.getRenderTargetCount(), 1u);
    EXPECT_TRUE(driver.Log.empty());

    boost::intrusive_ptr<IRenderTarget> a = driver.makeTarget(dimension2d<int>(64, 32), "a");
    boost::intrusive_ptr<IRenderTarget> b = driver.makeTarget(dimension2d<int>(16, 16), "b");
    driver.pushRenderTarget(a);
    driver.pushRenderTarget(b);
    EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(16, 16));
    EXPECT_EQ(driver.popRenderTarget(), b);
    EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(64, 32));
    EXPECT_EQ(driver.popRenderTarget(), a);
    EXPECT_EQ(driver.popRenderTarget(), screen);
    // Pushing binds the new target without unbinding the one below. Popping unbinds the top and
    // binds the one it uncovers, and the final pop of the screen adds nothing.
    EXPECT_EQ(driver.Log, std::vector<std::string>({"bind a", "bind b", "unbind b", "bind a", "unbind a",
                                                    "bind screen"}));
    EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(320, 480));

    FlagCheckingTarget* raw = new FlagCheckingTarget(&driver);
    boost::intrusive_ptr<IRenderTarget> flagged(raw, false);
    driver.pushRenderTarget(flagged);
    ASSERT_EQ(raw->FlagsAtBind.size(), 1u);
    EXPECT_EQ(raw->FlagsAtBind[0] & IVideoDriver::EIF_PUSHING_RENDER_TARGET, IVideoDriver::EIF_PUSHING_RENDER_TARGET);
    EXPECT_EQ(driver.getInternalFlags() & IVideoDriver::EIF_PUSHING_RENDER_TARGET, 0u);
    driver.pushRenderTarget(nullptr);
    EXPECT_EQ(driver.getRenderTargetCount(), 2u) << "a null target is refused";

    // A driver with no screen target has an empty stack: pop gives null, the size is zero, and
    // mapping leaves the rectangle as it was.
    IVideoDriver bare;
    EXPECT_EQ(bare.popRenderTarget(), nullptr);
    EXPECT_EQ(bare.getScreenSize(), dimension2d<int>(0, 0));
    rect<int> r(1, 2, 3, 4);
    bare.screen2Device(r);
    EXPECT_EQ(r, rect<int>(1, 2, 3, 4));
}

TEST(VideoRenderTargetTest, TargetOutlivingItsDriverNoLongerReachesIt)
{
    boost::intrusive_ptr<IRenderTarget> kept;
    {
        testkit::VideoTestDriver driver;
        kept = driver.getScreenRenderTarget();
        EXPECT_EQ(kept->getVideoDriver(), &driver);
    }
    // The driver's destruction has cleared the target's pointer back to it. The viewport set below
    // is then only stored in the target.
    EXPECT_EQ(kept->getVideoDriver(), nullptr);
    kept->setViewport(rect<int>(0, 0, 1, 1)); // would touch the dead driver
    EXPECT_EQ(kept->getViewport(), rect<int>(0, 0, 1, 1));
}

TEST(VideoRenderTargetTest, ViewportReachesTheDeviceOnlyForTheCurrentTarget)
{
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<IRenderTarget> texture = driver.makeTarget(dimension2d<int>(64, 64), "texture");
    EXPECT_EQ(texture->getViewport(), rect<int>(0, 0, 64, 64));
    EXPECT_TRUE(texture->isSizeChanged());
    texture->setViewport(rect<int>(0, 0, 32, 32));
    EXPECT_TRUE(driver.Viewports.empty());
    driver.getScreenRenderTarget()->setViewport(rect<int>(1, 1, 2, 2));
    EXPECT_EQ(driver.Viewports, std::vector<rect<int>>({rect<int>(1, 1, 2, 2)}));
    driver.pushRenderTarget(texture);
    driver.getScreenRenderTarget()->setViewport(rect<int>(0, 0, 3, 3));
    EXPECT_EQ(driver.Viewports.size(), 1u) << "the screen is not current while the texture is pushed";
    EXPECT_EQ(driver.getScreenRenderTarget()->getViewport(), rect<int>(0, 0, 3, 3));
}

TEST(VideoRenderTargetTest, SubViewportIsCentredInTheFramebuffer)
{
    testkit::VideoTestDriver driver;
    driver.mapScreenToSubViewport(dimension2d<int>(200, 100), nullptr, false, false);
    const IRenderTarget* screen = driver.getScreenRenderTarget();
    EXPECT_EQ(screen->getSize(), dimension2d<int>(200, 100));
    // Centred: (320 - 200) / 2 = 60 and (480 - 100) / 2 = 190. The margin is the whole space left
    // over, 120 and 380, not the half on one side.
    EXPECT_EQ(screen->getOrigin(), position2d<int>(60, 190));
    EXPECT_EQ(screen->getMargin(), dimension2d<int>(120, 380));
    EXPECT_EQ(screen->getViewport(), rect<int>(0, 0, 200, 100));
    EXPECT_FALSE(screen->isSizeChanged());
    EXPECT_EQ(driver.Scissors, std::vector<rect<int>>({rect<int>(0, 0, 200, 100)}));
    EXPECT_TRUE(driver.Clears.empty());
    rect<int> r(0, 0, 200, 100);
    driver.screen2Device(r);
    EXPECT_EQ(r, rect<int>(60, 190, 260, 290));

    const position2d<int> offset(5, -10);
    driver.mapScreenToSubViewport(dimension2d<int>(100, 100), &offset, true, true);
    // The offset is added after centring, and the margin below ignores it.
    EXPECT_EQ(screen->getOrigin(), position2d<int>(110 + 5, 190 - 10));
    EXPECT_EQ(screen->getMargin(), dimension2d<int>(220, 380));
    EXPECT_TRUE(screen->getSubViewportFlag());
    EXPECT_EQ(driver.Clears, std::vector<int>({3}));
}

TEST(VideoRenderTargetTest, ResizeKeepsTheSubRectangleAndFollowsTheDevice)
{
    {
        testkit::VideoTestDriver driver;
        driver.onResize(dimension2d<int>(640, 960));
        EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(640, 960));
        EXPECT_EQ(driver.getScreenRenderTarget()->getViewport(), rect<int>(0, 0, 640, 960));
        EXPECT_EQ(driver.Viewports.back(), rect<int>(0, 0, 640, 960));
    }
    {
        testkit::VideoTestDriver driver;
        driver.setOrientation(EOO_270);
        driver.onResize(dimension2d<int>(640, 960)); // device orientation: the screen is turned
        EXPECT_EQ(driver.getScreenSize(), dimension2d<int>(960, 640));
    }
    {
        testkit::VideoTestDriver driver;
        driver.mapScreenToSubViewport(dimension2d<int>(200, 100), nullptr, false, false);
        driver.Viewports.clear();
        driver.onResize(dimension2d<int>(640, 960));
        const IRenderTarget* screen = driver.getScreenRenderTarget();
        EXPECT_EQ(screen->getSize(), dimension2d<int>(200, 100));
        EXPECT_EQ(screen->getOrigin(), position2d<int>(60, 190));
        // Size and origin are kept, not centred again, so only the margin grows: 640 - 200 = 440
        // and 960 - 100 = 860.
        EXPECT_EQ(screen->getMargin(), dimension2d<int>(440, 860));
        EXPECT_EQ(screen->getViewport(), rect<int>(0, 0, 200, 100));
        EXPECT_EQ(driver.Viewports.size(), 1u) << "set again so the device follows the new mapping";

        driver.getScreenRenderTarget()->setViewport(rect<int>(0, 0, 50, 50));
        driver.onResize(dimension2d<int>(100, 150));
        // The origin (60, 190) still applies. Width is cut to 100 - 60 = 40, and 150 - 190 is
        // negative, so the height becomes 0. The 50 x 50 viewport is cut to the same size.
        EXPECT_EQ(screen->getSize(), dimension2d<int>(40, 0));
        EXPECT_EQ(screen->getViewport(), rect<int>(0, 0, 40, 0));
    }
}

TEST(VideoRenderTargetTest, FramebufferScreenIsCutAtTheFramebufferAndNeverNegative)
{
    struct SCase {
        rect<int> In;
        position2d<int> Origin;
        dimension2d<int> Size;
    };
    // In turn: larger than the framebuffer and cut to it, inside and kept, corners swapped, and
    // wholly outside. The last two give size 0, and the swapped one takes (50, 50) as its origin.
    const SCase cases[] = {
        {{-10, -10, 1000, 1000}, {0, 0}, {320, 480}},
        {{10, 20, 110, 70}, {10, 20}, {100, 50}},
        {{100, 100, 50, 50}, {50, 50}, {0, 0}},
        {{-20, -20, -5, -5}, {0, 0}, {0, 0}},
    };
    for (const SCase& c : cases) {
        testkit::VideoTestDriver driver;
        // The call returns the size before the change. A new driver for each case makes that the
        // full framebuffer.
        const dimension2d<int> previous = driver.setFramebufferScreenInternal(c.In);
        EXPECT_EQ(previous, dimension2d<int>(320, 480));
        const IRenderTarget* screen = driver.getScreenRenderTarget();
        EXPECT_EQ(screen->getOrigin(), c.Origin) << c.In;
        EXPECT_EQ(screen->getSize(), c.Size) << c.In;
        EXPECT_EQ(screen->getExtent(), dimension2d<int>(320, 480)) << c.In;
    }
}

} // namespace
