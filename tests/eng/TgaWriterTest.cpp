// The authoring library's TGA writer, read back by the engine's TGA reader.
#include "authoring/TgaWriter.h"

#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both the loader and the file come from create functions and are released here with drop, while
// the image lives on in the returned pointer. The file reads from the caller's string, which stays
// alive through the call even when it is a temporary. Callers check the pointer before they use
// the image.
eng::video::CImagePtr LoadWrittenTga(const std::string& bytes)
{
    eng::video::IImageLoader* loader = eng::video::createImageLoaderTGA();
    eng::io::IReadFile* file = eng::io::createMemoryReadFile(bytes.data(), (long)bytes.size(), "w.tga", false);
    eng::video::CImagePtr image = loader->loadImage(file);
    file->drop();
    loader->drop();
    return image;
}

} // namespace

TEST(TgaWriterTest, TheEnginesReaderSeesEveryPixelTopRowFirst)
{
    // Values are 0xRRGGBB, listed row by row from the top. 0x123456 has three different channels,
    // so a swap of red and blue would show at (0, 1).
    const std::vector<uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    eng::video::CImagePtr image = LoadWrittenTga(authoring::TgaRgb(3, 2, pixels));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->getDimension().Width, 3);
    ASSERT_EQ(image->getDimension().Height, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            const uint32_t p = pixels[y * 3 + x];
            EXPECT_EQ(image->getPixel(x, y), eng::video::SColor(p >> 16, (p >> 8) & 0xFF, p & 0xFF, 255))
                << x << "," << y;
        }
}

TEST(TgaWriterTest, ABorderedSquareKeepsItsEdgeAndSizesThatDoNotFitGiveNothing)
{
    // The border is one pixel thick, so only the middle 2x2 of the 4x4 square keeps the inner
    // colour.
    eng::video::CImagePtr image = LoadWrittenTga(authoring::TgaBordered(4, 0x183050, 0xFF00FF));
    ASSERT_TRUE(image);
    const eng::video::SColor edge(0xFF, 0x00, 0xFF, 255), inner(0x18, 0x30, 0x50, 255);
    EXPECT_EQ(image->getPixel(0, 0), edge);
    EXPECT_EQ(image->getPixel(3, 2), edge);
    EXPECT_EQ(image->getPixel(1, 1), inner);
    EXPECT_EQ(image->getPixel(2, 2), inner);
    EXPECT_TRUE(authoring::TgaRgb(3, 2, std::vector<uint32_t>(5)).empty());
    EXPECT_TRUE(authoring::TgaRgb(0, 0, {}).empty());
    // The pixel count matches here, so only the width is at fault: a TGA header stores it in 16
    // bits.
    EXPECT_TRUE(authoring::TgaRgb(0x10000, 1, std::vector<uint32_t>(0x10000)).empty());
}

TEST(TgaWriterTest, AnAlphaChannelReadsBackWithEachPixel)
{
    // Values are 0xRRGGBBAA here, with alpha in the low byte. The first pixel is white with alpha
    // 0, so its colour must survive full transparency.
    const std::vector<uint32_t> pixels = {0xFFFFFF00, 0xFFFFFF80, 0x102030FF, 0xA0B0C040};
    eng::video::CImagePtr image = LoadWrittenTga(authoring::TgaRgba(2, 2, pixels));
    ASSERT_TRUE(image);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            const uint32_t p = pixels[y * 2 + x];
            EXPECT_EQ(image->getPixel(x, y), eng::video::SColor(p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))
                << x << "," << y;
        }
    EXPECT_TRUE(authoring::TgaRgba(2, 2, std::vector<uint32_t>(3)).empty());
}
