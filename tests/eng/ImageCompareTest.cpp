// The test kit's image comparison: tolerance per channel, share of differing pixels, the files it
// leaves for people, and the switch that writes the reference.
#include "support/EnvGuard.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
namespace test_ImageCompareTest {

using namespace testkit;

namespace {

RgbaImage grey(int w, int h, uint8_t v)
{
    RgbaImage im;
    im.width = w;
    im.height = h;
    // All four bytes of a pixel get the value, alpha included. The cast comes first so that the
    // product is computed as size_t and not as int.
    im.pixels.assign((size_t)w * h * 4, v);
    return im;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(ImageCompare, CountsPixelsPastTheToleranceInAnyChannel)
{
    const RgbaImage base = grey(4, 2, 100);
    RgbaImage other = base;
    // A pixel starts at four times its index, followed by red, green, blue and alpha. In this
    // image, 4 wide, pixel (1, 1) has index 5.
    other.pixels[0] = 110;     // pixel 0, red off by 10
    other.pixels[4 + 3] = 90;  // pixel 1, alpha off by 10
    other.pixels[8 + 2] = 105; // pixel 2, blue off by 5
    other.pixels[(4 + 1) * 4] = 120; // pixel (1, 1), red off by 20
    // A channel differs only when it is off by more than the tolerance: at 5 the blue pixel drops
    // out and at 10 only the 20 remains. The worst value ignores the tolerance, and with no
    // differing pixel the box is -1.
    const struct {
        int tolerance, differing, worst, right, bottom;
    } cases[] = {{4, 4, 20, 2, 1}, {5, 3, 20, 1, 1}, {10, 1, 20, 1, 1}, {20, 0, 20, -1, -1}};
    for (const auto& c : cases) {
        const ImageDifference d = compareImages(other, base, c.tolerance);
        EXPECT_TRUE(d.sameSize);
        EXPECT_EQ(c.differing, d.differing) << c.tolerance;
        EXPECT_DOUBLE_EQ(c.differing / 8.0, d.share);
        EXPECT_EQ(c.worst, d.worst);
        // The box around the differing pixels.
        EXPECT_EQ(c.right, d.right) << c.tolerance;
        EXPECT_EQ(c.bottom, d.bottom) << c.tolerance;
    }
    // Both images hold eight pixels, but the shapes differ, so nothing is compared and the share
    // is the full 1.
    EXPECT_FALSE(compareImages(grey(4, 2, 0), grey(2, 4, 0), 0).sameSize);
    EXPECT_EQ(1.0, compareImages(grey(4, 2, 0), grey(2, 4, 0), 0).share);
}

TEST(ImageCompare, ReferenceIsWrittenOnRequestThenMatchedWithinTheShare)
{
    TempDir dir;
    EnvGuard tmp("REEF_TEST_TMP"), update("REEF_UPDATE_REFERENCES");
    setenv("REEF_TEST_TMP", dir.path().c_str(), 1);
    const std::string reference = dir.file("ref/frame.png");
    unsetenv("REEF_UPDATE_REFERENCES");
    // An empty result means a match and any text describes a failure, so an absent reference fails
    // instead of passing quietly.
    EXPECT_NE("", matchReference(grey(10, 10, 50), reference, "frame", 2, 0.0)) << "no reference yet";

    setenv("REEF_UPDATE_REFERENCES", "1", 1);
    EXPECT_EQ("", matchReference(grey(10, 10, 50), reference, "frame", 2, 0.0));
    RgbaImage back;
    ASSERT_TRUE(loadPng(reference, back));
    EXPECT_EQ(0, compareImages(back, grey(10, 10, 50), 0).differing);

    unsetenv("REEF_UPDATE_REFERENCES");
    RgbaImage drawn = grey(10, 10, 50);
    // One of 100 pixels gives a share of exactly 0.01: it passes at a limit of 0.01, so the limit
    // is inclusive, and fails at 0.005.
    drawn.pixels[0] = 200; // one pixel in a hundred
    EXPECT_EQ("", matchReference(drawn, reference, "frame", 2, 0.01));
    EXPECT_NE("", matchReference(drawn, reference, "frame", 2, 0.005));
    EXPECT_TRUE(exists(dir.file("frame.actual.png")));
    RgbaImage diff;
    ASSERT_TRUE(loadPng(dir.file("frame.diff.png"), diff));
    EXPECT_EQ(255, diff.at(0, 0)[0]) << "the differing pixel in red";
    EXPECT_EQ(0, diff.at(0, 0)[1]);
    // Matching pixels keep a third of their value in the difference image, here 50 / 3 = 16.
    EXPECT_EQ(50 / 3, diff.at(1, 0)[0]) << "the rest dimmed";
    // A limit of 1.0 would accept any pixel difference, so only the size can cause this failure.
    EXPECT_NE("", matchReference(grey(5, 10, 50), reference, "frame", 2, 1.0)) << "another size never matches";
}

}  // namespace test_ImageCompareTest
}  // namespace
