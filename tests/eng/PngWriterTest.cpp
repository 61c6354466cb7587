// The authoring library's PNG writer, read back by libpng.
#include "authoring/PngWriter.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

TEST(PngWriterTest, LibpngReadsBackEveryPixel)
{
    // The values hold red in the top byte and alpha in the bottom one, so 0x0000FF00 is blue with
    // alpha 0: colour must survive under full transparency.
    const std::vector<uint32_t> pixels = {0xFF000080, 0x00FF00FF, 0x0000FF00, 0x12345678, 0xFFFFFFFF, 0x00000000};
    const std::string png = authoring::PngRgba(3, 2, pixels);
    const testkit::DecodedPng decoded = testkit::decodePng(testkit::ImageBytes(png.begin(), png.end()));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 3u);
    EXPECT_EQ(decoded.height, 2u);
    EXPECT_EQ(decoded.colourType, 6);
    EXPECT_EQ(decoded.bitDepth, 8);
    testkit::ImageBytes expected;
    // Unpacks from the top byte down, so 0x12345678 must come back as 12 34 56 78.
    for (uint32_t p : pixels)
        for (int shift = 24; shift >= 0; shift -= 8)
            expected.push_back(uint8_t(p >> shift));
    EXPECT_EQ(decoded.rows, expected);
}

TEST(PngWriterTest, SizesThatDoNotMatchThePixelsGiveNothing)
{
    // Five pixels cannot fill 3 x 2 = 6. A zero width fails although the empty vector does match 0
    // x 2.
    EXPECT_TRUE(authoring::PngRgba(3, 2, std::vector<uint32_t>(5)).empty());
    EXPECT_TRUE(authoring::PngRgba(0, 2, {}).empty());
    EXPECT_FALSE(authoring::PngSolid(1, 1, 0x11223344).empty());
}
