/*
 * Checks the BMP, TGA, PNG, JPEG and WebP readers and the TGA, PNG and JPEG writers on files built
 * in memory. A byte vector is wrapped as a file and handed to a loader, and the resulting pixels
 * are compared with colours worked out from the bytes. Damaged input must give a null image and an
 * error in the log, which a recorder created before the load captures. The writers go the other
 * way: their output is checked byte by byte, or decoded by the test kit, and for TGA and PNG it is
 * read back by the matching loader.
 */
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/IImageWriter.h"

#include "support/ImageFixtures.h"
#include "support/ImageLogRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
namespace test_ImageFileTest {

using namespace eng;
using namespace eng::video;
using testkit::ImageBytes;

namespace {

typedef core::dimension2d<s32> Dim;

// Lets unique_ptr hold the engine's reference-counted objects: the end of the pointer gives up one
// reference with drop() instead of deleting the object, which others might still hold.
template <class T>
struct Dropper {
    void operator()(T* p) const
    {
        if (p)
            p->drop();
    }
};
typedef std::unique_ptr<IImageLoader, Dropper<IImageLoader>> LoaderPtr;
typedef std::unique_ptr<IImageWriter, Dropper<IImageWriter>> WriterPtr;
typedef std::unique_ptr<io::IReadFile, Dropper<io::IReadFile>> FilePtr;

FilePtr memFile(const ImageBytes& bytes, const char* name)
{
    // The file is given the vector's pointer and size, so the bytes have to stay alive as long as
    // the file is in use. A temporary vector written inside an EXPECT is fine, since it lives
    // until the whole expression has been evaluated.
    return FilePtr(io::createMemoryReadFile(bytes.data(), (long)bytes.size(), name, false));
}

CImagePtr load(IImageLoader* loader, const ImageBytes& bytes, const char* name = "test.img")
{
    // The file exists only during this call, so an image returned from here must not depend on it.
    // A refused file shows up as a null image.
    FilePtr f = memFile(bytes, name);
    return loader->loadImage(f.get());
}

// Level 0 of an image as R8G8B8A8 colours.
SColor at(const CImagePtr& img, u32 x, u32 y)
{
    // Converting to one common format lets images of 5 bits per channel be compared with the 8-bit
    // constants below: a full 5-bit red comes out as 255.
    CImage rgba(EPF_R8G8B8A8, img);
    return rgba.getPixel(x, y);
}

const SColor Black(0, 0, 0, 255), Red(255, 0, 0, 255), Green(0, 255, 0, 255), Blue(0, 0, 255, 255),
    White(255, 255, 255, 255);

// ------------------------------------------------------------------ recognition

TEST(ImageFileTest, ExtensionsAndContent)
{
    LoaderPtr bmp(createImageLoaderBMP()), jpg(createImageLoaderJPG()), tga(createImageLoaderTGA()),
        png(createImageLoaderPNG()), webp(createImageLoaderWEBP());
    // The rules for names differ from loader to loader. BMP accepts its extension in the middle of
    // a name, PNG only at the end and only in all lower or all upper case, and WebP at the end in
    // mixed case too.
    EXPECT_TRUE(bmp->isALoadableFileExtension("a/b.BMP"));
    EXPECT_TRUE(bmp->isALoadableFileExtension("x.bmp.old"));
    EXPECT_FALSE(bmp->isALoadableFileExtension("x.bm"));
    EXPECT_TRUE(jpg->isALoadableFileExtension("x.jpg"));
    // The reader does not take the longer extension, although the JPEG writer further down does.
    EXPECT_FALSE(jpg->isALoadableFileExtension("x.jpeg"));
    EXPECT_TRUE(png->isALoadableFileExtension("x.PNG"));
    EXPECT_FALSE(png->isALoadableFileExtension("x.png.bak"));
    EXPECT_FALSE(png->isALoadableFileExtension("x.Png"));
    EXPECT_TRUE(tga->isALoadableFileExtension("x.tga"));
    EXPECT_TRUE(webp->isALoadableFileExtension("x.WebP"));
    EXPECT_FALSE(webp->isALoadableFileExtension("x.webp2"));
    // A null name is valid input and simply does not match.
    EXPECT_FALSE(png->isALoadableFileExtension(nullptr));

    const ImageBytes bmpFile = testkit::makeBmp(1, 1, 24, 0, {}, {1, 2, 3, 0});
    EXPECT_TRUE(bmp->isALoadableFileFormat(memFile(bmpFile, "f").get()));
    EXPECT_FALSE(png->isALoadableFileFormat(memFile(bmpFile, "f").get()));

    const ImageBytes rgb(16 * 16 * 3, 100);
    EXPECT_TRUE(jpg->isALoadableFileFormat(memFile(testkit::encodeJpeg(16, 16, rgb, 80), "f").get()));
    // The same picture with the exif flag set is not recognised by its content, yet the loader
    // decodes such a file, as the JPEG test below shows. Recognition is narrower than loading.
    EXPECT_FALSE(jpg->isALoadableFileFormat(memFile(testkit::encodeJpeg(16, 16, rgb, 80, true), "f").get()));
    EXPECT_FALSE(jpg->isALoadableFileFormat(memFile(ImageBytes(8, 0), "f").get()));

    const ImageBytes pngFile = testkit::encodePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {7});
    EXPECT_TRUE(png->isALoadableFileFormat(memFile(pngFile, "f").get()));

    const ImageBytes tgaData(3, 9);
    EXPECT_TRUE(tga->isALoadableFileFormat(memFile(testkit::makeTga(1, 1, 2, 24, 0, tgaData, true), "f").get()));
    // The two TGA files differ only in the last flag. A file without it is not recognised by
    // content but can still be loaded, which the upright picture in the TGA test relies on.
    EXPECT_FALSE(tga->isALoadableFileFormat(memFile(testkit::makeTga(1, 1, 2, 24, 0, tgaData, false), "f").get()));

    const ImageBytes webpFile = testkit::encodeWebpLossless(1, 1, {1, 2, 3, 4});
    EXPECT_TRUE(webp->isALoadableFileFormat(memFile(webpFile, "f").get()));
    EXPECT_FALSE(webp->isALoadableFileFormat(memFile(pngFile, "f").get()));
}

// ------------------------------------------------------------------ BMP

const std::vector<u32> Palette4 = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF}; // black, red, green, blue

TEST(ImageFileTest, BmpEightBitRowsArePaddedAndBottomUp)
{
    LoaderPtr loader(createImageLoaderBMP());
    testkit::ImageLogRecorder log;
    // 3 x 2: stored bottom row first, each row padded to 4 bytes.
    const ImageBytes narrow = {3, 2, 1, 0xEE, /* top row */ 1, 0, 2, 0xEE};
    // The first stored row, 3, 2, 1, becomes the bottom one: blue, green, red. The second, 1, 0,
    // 2, becomes the top one: red, black, green. The 0xEE bytes are padding; a reader that did not
    // skip them would shift the second row by one pixel.
    CImagePtr a = load(loader.get(), testkit::makeBmp(3, 2, 8, 0, Palette4, narrow));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getColorFormat(), EPF_R5G5B5A1);
    EXPECT_EQ(a->getDimension(), Dim(3, 2));
    EXPECT_EQ(at(a, 0, 0), Red);
    EXPECT_EQ(at(a, 1, 0), Black);
    EXPECT_EQ(at(a, 2, 0), Green);
    EXPECT_EQ(at(a, 0, 1), Blue);
    EXPECT_EQ(at(a, 2, 1), Red);

    // The same picture stored 4 wide.
    const ImageBytes wide = {3, 2, 1, 3, 1, 0, 2, 3};
    // With four pixels a row fills its 4 bytes and has no padding. The first three columns must
    // equal those of the narrow picture, which shows that the padding there was skipped correctly.
    CImagePtr b = load(loader.get(), testkit::makeBmp(4, 2, 8, 0, Palette4, wide));
    ASSERT_TRUE(b);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(at(a, x, y), at(b, x, y)) << x << "," << y;

    // A negative height stores rows top-down.
    CImagePtr topDown = load(loader.get(), testkit::makeBmp(3, -2, 8, 0, Palette4, narrow));
    ASSERT_TRUE(topDown);
    EXPECT_EQ(at(topDown, 0, 0), Blue);
    EXPECT_FALSE(log.hasError());
}

TEST(ImageFileTest, BmpOneBitIsBlackAndWhite)
{
    LoaderPtr loader(createImageLoaderBMP());
    // The palette claims red and green; one-bit images are black and white regardless.
    const ImageBytes rows = {0x40, 0, 0, 0, /* top */ 0xA0, 0, 0, 0};
    // The highest bit is the leftmost pixel. 0x40 is 010, so the bottom row is black, white,
    // black; 0xA0 is 101, so the top row is white, black, white. Each row is padded to 4 bytes.
    CImagePtr img = load(loader.get(), testkit::makeBmp(3, 2, 1, 0, {0x00FF0000, 0x0000FF00}, rows));
    ASSERT_TRUE(img);
    EXPECT_EQ(at(img, 0, 0), White);
    EXPECT_EQ(at(img, 1, 0), Black);
    EXPECT_EQ(at(img, 2, 0), White);
    EXPECT_EQ(at(img, 0, 1), Black);
    EXPECT_EQ(at(img, 1, 1), White);
}

TEST(ImageFileTest, BmpRunLengthEncodings)
{
    LoaderPtr loader(createImageLoaderBMP());
    // No palette at all: missing entries read as opaque black.
    CImagePtr bare = load(loader.get(), testkit::makeBmp(2, 1, 4, 0, {}, {0x10, 0, 0, 0}));
    ASSERT_TRUE(bare);
    // The high half of 0x10 is the first pixel, so it asks for entry 1 of an empty palette.
    EXPECT_EQ(at(bare, 0, 0), Black);

    // RLE8 4 x 2: bottom row literal 1,2,3 then one 0; top row four 2s.
    const ImageBytes rle8 = {0, 3, 1, 2, 3, 0, 1, 0, 0, 0, 4, 2, 0, 1};
    // The pair 0, 3 announces three literal bytes, followed by a 0 that pads them to an even
    // count. Then 1, 0 is a run of one pixel of index 0, and 0, 0 ends the line. The pair 4, 2 is
    // a run of four, and 0, 1 ends the bitmap.
    CImagePtr a = load(loader.get(), testkit::makeBmp(4, 2, 8, 1, Palette4, rle8));
    ASSERT_TRUE(a);
    EXPECT_EQ(at(a, 0, 1), Red);
    EXPECT_EQ(at(a, 1, 1), Green);
    EXPECT_EQ(at(a, 2, 1), Blue);
    EXPECT_EQ(at(a, 3, 1), Black);
    for (u32 x = 0; x < 4; ++x)
        EXPECT_EQ(at(a, x, 0), Green);

    // RLE4 4 x 2: bottom row alternating 1, 2; top row literal 3, 1, 2 then one 0.
    const ImageBytes rle4 = {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 1, 0x00, 0, 1};
    // Here a byte holds two pixels. The pair 4, 0x12 repeats 1, 2, 1, 2, and 0, 0 ends the line.
    // Three literals take the two bytes 0x31 and 0x20, whose last half is unused; being an even
    // count, they need no padding byte.
    CImagePtr b = load(loader.get(), testkit::makeBmp(4, 2, 4, 2, Palette4, rle4));
    ASSERT_TRUE(b);
    EXPECT_EQ(at(b, 0, 1), Red);
    EXPECT_EQ(at(b, 1, 1), Green);
    EXPECT_EQ(at(b, 2, 1), Red);
    EXPECT_EQ(at(b, 0, 0), Blue);
    EXPECT_EQ(at(b, 1, 0), Red);
    EXPECT_EQ(at(b, 2, 0), Green);
    EXPECT_EQ(at(b, 3, 0), Black);

    // Runs and moves that point outside the image are dropped, not written.
    const ImageBytes wild = {255, 1, 0, 2, 200, 200, 0, 255, 1, 2, 3, 0, 0, 0};
    // A run of 255 meets a row of 4, a move jumps by 200 both ways, and a literal of 255 has only
    // a few bytes behind it. The picture is still returned, with the pixels set before the stream
    // went astray.
    CImagePtr c = load(loader.get(), testkit::makeBmp(4, 2, 8, 1, Palette4, wild));
    ASSERT_TRUE(c);
    EXPECT_EQ(at(c, 0, 1), Red);
}

TEST(ImageFileTest, BmpSixteenTwentyFourAndThirtyTwoBits)
{
    LoaderPtr loader(createImageLoaderBMP());
    // 16 bits without bit fields: 1-5-5-5 with every pixel opaque.
    CImagePtr a = load(loader.get(), testkit::makeBmp(2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}));
    // The two pixels are 0x7C00 and 0x001F, stored low byte first. Their top bit is 0, yet the
    // colours must come out opaque, so that bit is not taken as alpha.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getColorFormat(), EPF_R5G5B5A1);
    EXPECT_EQ(at(a, 0, 0), Red);
    EXPECT_EQ(at(a, 1, 0), Blue);

    // 16 bits with 5-6-5 masks.
    CImagePtr b = load(loader.get(), testkit::makeBmp(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0x00, 0xF8}));
    // Compression 3 means that masks follow the header, and the helper takes them through its
    // palette argument. The bytes 0xE0, 0x07 form 0x07E0, which is all of the green mask and
    // nothing else.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getColorFormat(), EPF_R5G6B5);
    EXPECT_EQ(b->getPixel(0, 0), Green);
    EXPECT_EQ(b->getPixel(1, 0), Red);

    // 16 bits with 1-5-5-5 masks and no alpha mask: alpha is set.
    CImagePtr c = load(loader.get(), testkit::makeBmp(1, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {0x1F, 0x00, 0, 0}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getColorFormat(), EPF_R5G5B5A1);
    EXPECT_EQ(at(c, 0, 0), Blue);

    // 24 bits: B, G, R with one padding byte per row of one pixel.
    CImagePtr d = load(loader.get(), testkit::makeBmp(1, 2, 24, 0, {}, {0xFF, 0, 0, 0, /* top */ 0, 0, 0xFF, 0}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getColorFormat(), EPF_R8G8B8);
    EXPECT_EQ(d->getPixel(0, 0), Red);
    EXPECT_EQ(d->getPixel(0, 1), Blue);

    // 32 bits without bit fields keep the stored alpha, 0 included.
    CImagePtr e = load(loader.get(), testkit::makeBmp(1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x00}));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getColorFormat(), EPF_B8G8R8A8);
    // The stored order is blue, green, red, alpha, so 0x10, 0x20, 0x30 reads as red 0x30, green
    // 0x20 and blue 0x10. The alpha of 0 survives here, whereas the same pixel with an alpha mask
    // of 0 becomes 255 below.
    EXPECT_EQ(e->getPixel(0, 0), SColor(0x30, 0x20, 0x10, 0));

    // 32 bits with masks and a stored alpha mask of 0: made opaque.
    CImagePtr f = load(loader.get(),
                       testkit::makeBmp(1, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, {0x10, 0x20, 0x30, 0x00}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getColorFormat(), EPF_B8G8R8A8);
    EXPECT_EQ(f->getPixel(0, 0), SColor(0x30, 0x20, 0x10, 255));
}

TEST(ImageFileTest, CorruptBitmapsAreRefused)
{
    LoaderPtr loader(createImageLoaderBMP());
    const ImageBytes px = {1, 2, 3, 0};
    // Each case pairs a damaged file with the message it must log. The huge one also lacks its
    // pixels, but has to be reported as a bad size: the size is judged before the data, since
    // 100000 times 100000 no longer fits in 32 bits. The short header starts with the right
    // letters and is still no bitmap file.
    struct {
        const char* name;
        ImageBytes file;
        const char* message;
    } cases[] = {
        {"compression 4", testkit::makeBmp(1, 1, 24, 4, {}, px), "Compression mode not supported."},
        {"unknown masks", testkit::makeBmp(1, 1, 16, 3, {0x000F, 0x00F0, 0x0F00}, {0, 0, 0, 0}),
         "BMP format not supported"},
        {"24-bit masks in 16 bits", testkit::makeBmp(2, 1, 16, 3, {0xFF, 0xFF00, 0xFF0000}, {1, 2, 3, 4}),
         "BMP format not supported"},
        {"unknown 32-bit masks", testkit::makeBmp(1, 1, 32, 3, {0xF, 0xF0, 0xF00}, px), "BMP format not supported"},
        {"truncated pixels", testkit::makeBmp(4, 4, 24, 0, {}, px), "BMP: truncated pixel data"},
        {"huge", testkit::makeBmp(100000, 100000, 24, 0, {}, px), "BMP: bad image size"},
        {"zero width", testkit::makeBmp(0, 1, 24, 0, {}, px), "BMP: bad image size"},
        {"odd depth", testkit::makeBmp(1, 1, 12, 0, {}, px), "BMP: unsupported bit depth"},
        {"short header", ImageBytes{'B', 'M', 0, 0}, "BMP: not a bitmap file"},
        {"not BM", ImageBytes(60, 0), "BMP: not a bitmap file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case makes sure that the message found was logged by this file and
        // not by the one before.
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(loader.get(), c.file));
        EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << (log.lines.empty() ? "" : log.lines[0]);
    }
    // A data offset past the end of the file.
    ImageBytes badOffset = testkit::makeBmp(1, 1, 24, 0, {}, px);
    // Bytes 10 to 13 of a bitmap hold the offset of the pixel data, low byte first. Setting the
    // lower two to 0xFF moves it to at least 65535, far beyond this one-pixel file.
    badOffset[10] = 0xFF;
    badOffset[11] = 0xFF;
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(load(loader.get(), badOffset));
    EXPECT_TRUE(log.contains("BMP: bad pixel data offset", ELL_ERROR));
}

// ------------------------------------------------------------------ TGA

TEST(ImageFileTest, TgaUncompressedAndRunLength)
{
    LoaderPtr loader(createImageLoaderTGA());
    testkit::ImageLogRecorder log;
    // 24-bit 1 x 2 stored B, G, R; without the 0x20 bit the first stored row is the bottom one.
    const ImageBytes rows24 = {0xFF, 0, 0, /* second */ 0, 0, 0xFF};
    // The descriptor is 0 here, so the first stored pixel, blue, belongs at the bottom. The
    // upright picture below uses the same bytes with 0x20 and gets blue at the top.
    CImagePtr flipped = load(loader.get(), testkit::makeTga(1, 2, 2, 24, 0, rows24, true, 5), "x.tga");
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->getColorFormat(), EPF_R8G8B8);
    EXPECT_EQ(flipped->getPixel(0, 0), Red);
    EXPECT_EQ(flipped->getPixel(0, 1), Blue);
    CImagePtr upright = load(loader.get(), testkit::makeTga(1, 2, 2, 24, 0x20, rows24, false), "x.tga");
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->getPixel(0, 0), Blue);

    // 32-bit run-length: a run of 3 then 1 literal, top-down.
    const ImageBytes rle = {0x82, 0x10, 0x20, 0x30, 0x40, 0x00, 0x01, 0x02, 0x03, 0x04};
    // A packet byte with the high bit set is a run and the low bits hold the count minus one: 0x82
    // repeats one pixel three times, 0x00 brings a single literal. In a picture 2 wide the run
    // fills the first row and goes on to (0, 1), so a packet may cross the end of a row.
    CImagePtr r = load(loader.get(), testkit::makeTga(2, 2, 10, 32, 0x20, rle, true), "x.tga");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getColorFormat(), EPF_R8G8B8A8);
    EXPECT_EQ(r->getPixel(0, 0), SColor(0x30, 0x20, 0x10, 0x40));
    EXPECT_EQ(r->getPixel(0, 1), SColor(0x30, 0x20, 0x10, 0x40));
    EXPECT_EQ(r->getPixel(1, 1), SColor(0x03, 0x02, 0x01, 0x04));

    // 16-bit stays A1R5G5B5.
    CImagePtr s = load(loader.get(), testkit::makeTga(1, 1, 2, 16, 0x20, {0x00, 0xFC}, true), "x.tga");
    // The bytes form 0xFC00: the alpha bit and the five red bits are set, which is opaque red.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getColorFormat(), EPF_A1R5G5B5);
    EXPECT_EQ(s->getPixel(0, 0), Red);
    EXPECT_FALSE(log.hasError());
}

TEST(ImageFileTest, TgaColourMapIsSkippedByWholeEntries)
{
    LoaderPtr loader(createImageLoaderTGA());
    // Eight 15-bit entries take two bytes each (16 bytes, not 15); 24-bit entries three each.
    const struct {
        u8 entryBits;
        u32 mapBytes;
    } maps[] = {{15, 16}, {16, 16}, {24, 24}, {32, 32}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.entryBits);
        // The map is filled with 0xEE and the blue pixel follows it directly. Skipping one byte
        // too few, as 8 * 15 / 8 = 15 would, makes the pixel start with 0xEE and no longer equal
        // blue.
        ImageBytes data(m.mapBytes, 0xEE);
        const ImageBytes pixel = {0xFF, 0, 0}; // blue
        data.insert(data.end(), pixel.begin(), pixel.end());
        // The helper knows nothing of the map, so its header fields are patched in afterwards. The
        // picture keeps type 2, true colour: the map plays no part in its colours but still has to
        // be stepped over.
        ImageBytes file = testkit::makeTga(1, 1, 2, 24, 0x20, data, true, 3);
        file[1] = 1; // colour map present
        file[5] = 8; // eight entries
        file[6] = 0;
        file[7] = m.entryBits;
        CImagePtr img = load(loader.get(), file, "m.tga");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->getPixel(0, 0), Blue);
    }
}

TEST(ImageFileTest, CorruptTgasAreRefused)
{
    LoaderPtr loader(createImageLoaderTGA());
    // The plain truncated picture needs 4 * 4 * 3 = 48 bytes and has three. In the run-length
    // cases 0x85 promises six pixels: one file ends after that run, with ten pixels to go, the
    // other inside the colour of the run. Where a message ends in a file name, it is the name
    // given to load below.
    struct {
        const char* name;
        ImageBytes file;
        const char* message;
    } cases[] = {
        {"depth 8", testkit::makeTga(1, 1, 2, 8, 0, {1}, true), "Unsupported TGA format|bad.tga"},
        {"colour-mapped", testkit::makeTga(1, 1, 1, 24, 0, {1, 2, 3}, true), "Unsupported TGA file type|bad.tga"},
        {"truncated", testkit::makeTga(4, 4, 2, 24, 0, {1, 2, 3}, false), "TGA: truncated file"},
        {"truncated runs", testkit::makeTga(4, 4, 10, 24, 0, {0x85, 1, 2, 3}, false),
         "TGA: truncated run-length data"},
        {"run without pixel", testkit::makeTga(4, 4, 10, 24, 0, {0x85, 1}, false), "TGA: truncated run-length data"},
        {"zero size", testkit::makeTga(0, 4, 2, 24, 0, {}, false), "TGA: bad image size"},
        {"short header", ImageBytes(10, 0), "TGA: file too short for its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(loader.get(), c.file, "bad.tga"));
        EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << (log.lines.empty() ? "" : log.lines[0]);
    }
}

// ------------------------------------------------------------------ PNG

TEST(ImageFileTest, PngColourTypesBecomeEightBitRgbOrRgba)
{
    LoaderPtr loader(createImageLoaderPNG());
    testkit::ImageLogRecorder log;
    // Grey with a transparency chunk: RGBA, the keyed grey transparent.
    CImagePtr g = load(loader.get(), testkit::encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x80}, 0x80), "g.png");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getColorFormat(), EPF_R8G8B8A8);
    EXPECT_EQ(g->getPixel(0, 0), SColor(0x40, 0x40, 0x40, 255));
    EXPECT_EQ(g->getPixel(1, 0), SColor(0x80, 0x80, 0x80, 0));

    // 16-bit RGB: stripped to 8 bits, no alpha.
    const ImageBytes rgb16 = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF};
    CImagePtr c = load(loader.get(), testkit::encodePng(1, 1, PNG_COLOR_TYPE_RGB, 16, rgb16), "c.png");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getColorFormat(), EPF_R8G8B8);
    // PNG stores 16-bit samples high byte first, and the reader keeps the high byte: 0x1234
    // becomes 0x12 and 0xABCD becomes 0xAB.
    EXPECT_EQ(c->getPixel(0, 0), SColor(0x12, 0xAB, 0xFF, 255));

    // 1-bit grey: expanded.
    CImagePtr bits = load(loader.get(), testkit::encodePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), "b.png");
    ASSERT_TRUE(bits);
    // 0xA0 starts with the bits 1, 0, 1. A set bit has to be scaled to 255; kept as the plain
    // value 1 it would be almost black.
    EXPECT_EQ(bits->getPixel(0, 0), White);
    EXPECT_EQ(bits->getPixel(1, 0), Black);

    // RGBA: as it is, rows top-down.
    const ImageBytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    CImagePtr a = load(loader.get(), testkit::encodePng(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba), "a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPixel(0, 1), SColor(5, 6, 7, 8));
    EXPECT_FALSE(log.hasError());
}

TEST(ImageFileTest, InterlacedPngDecodesLikeItsRows)
{
    LoaderPtr loader(createImageLoaderPNG());
    testkit::ImageLogRecorder log;
    const u32 w = 9, h = 7; // every Adam7 pass holds pixels, some passes not whole
    ImageBytes rgb(w * h * 3);
    // The values climb by 7 and wrap at 256, so neighbouring pixels differ and a pixel put in the
    // wrong place by one of the passes is noticed.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (u8)(i * 7 + 3);
    CImagePtr img = load(loader.get(), testkit::encodePng(w, h, PNG_COLOR_TYPE_RGB, 8, rgb, -1, true), "i.png");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->getColorFormat(), EPF_R8G8B8);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const u8* p = &rgb[(y * w + x) * 3];
            ASSERT_EQ(img->getPixel(x, y), SColor(p[0], p[1], p[2], 255)) << x << "," << y;
        }
    // This is stricter than asking for errors alone: nothing at all may be logged. The first line
    // is read only when the check fails, and then there is one.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

TEST(ImageFileTest, CorruptPngsAreRefused)
{
    LoaderPtr loader(createImageLoaderPNG());
    const ImageBytes good = testkit::encodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, ImageBytes(48, 0x55));
    // Half of the file still has a valid signature and header, so the failure comes from inside
    // libpng and not from the loader's own first checks.
    ImageBytes truncated(good.begin(), good.begin() + good.size() / 2);
    ImageBytes badCrc = good;
    // The signature takes 8 bytes and the chunk's length and type 8 more, so the width starts at
    // 16 and the height at 20. Changing that byte makes the header chunk disagree with its
    // checksum.
    badCrc[20] ^= 0xFF; // inside the header chunk
    ImageBytes badSig = good;
    badSig[1] = 'X';
    // The first two cases are caught before libpng decodes anything, and their messages carry the
    // file name. The other two are errors raised by libpng, which the loader has to turn into a
    // null image.
    struct {
        const char* name;
        ImageBytes file;
        const char* message;
    } cases[] = {
        {"short", ImageBytes{0x89, 'P'}, "LOAD PNG: can't read file\n|p.png"},
        {"signature", badSig, "LOAD PNG: not really a png\n|p.png"},
        {"truncated", truncated, "PNG FATAL ERROR"},
        {"crc", badCrc, "PNG FATAL ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(loader.get(), c.file, "p.png"));
        EXPECT_TRUE(log.contains(c.message, ELL_ERROR)) << (log.lines.empty() ? "" : log.lines[0]);
    }
}

// ------------------------------------------------------------------ JPEG

ImageBytes gradient(u32 w, u32 h)
{
    ImageBytes rgb(w * h * 3);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            // Red grows to the right and green downwards. Up to 16 pixels the values run from 0 to
            // 240; beyond that they wrap and the ramp starts again, so larger pictures hold sharp
            // edges.
            rgb[(y * w + x) * 3] = (u8)(x * 16);
            rgb[(y * w + x) * 3 + 1] = (u8)(y * 16);
            rgb[(y * w + x) * 3 + 2] = 128;
        }
    return rgb;
}

TEST(ImageFileTest, JpegDecodesLikeLibjpeg)
{
    LoaderPtr loader(createImageLoaderJPG());
    testkit::ImageLogRecorder log;
    // At this size the ramps do not wrap. The picture is smooth, and the loss from encoding stays
    // small enough for the narrow tolerance below.
    const ImageBytes rgb = gradient(16, 8);
    // The exif variant must decode to the same picture, even though its content is not recognised
    // as JPEG in the first test.
    for (bool exif : {false, true}) {
        const ImageBytes file = testkit::encodeJpeg(16, 8, rgb, 95, exif);
        CImagePtr img = load(loader.get(), file, "p.jpg");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->getColorFormat(), EPF_R8G8B8);
        EXPECT_EQ(img->getDimension(), Dim(16, 8));
        // Close to the picture that was encoded.
        const u8* p = static_cast<const u8*>(img->getData());
        // JPEG is lossy, so each channel may be off by up to 12. The loop uses one index for both
        // buffers, which requires the image rows to follow each other without padding.
        for (u32 i = 0; i < rgb.size(); ++i)
            ASSERT_NEAR(p[i], rgb[i], 12) << i;
    }
    EXPECT_FALSE(log.hasError());
}

TEST(ImageFileTest, CorruptJpegsAreRefusedOrEndedWithoutHanging)
{
    LoaderPtr loader(createImageLoaderJPG());
    {
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(loader.get(), ImageBytes(100, 0x42), "p.jpg"));
        EXPECT_TRUE(log.contains("JPEG FATAL ERROR", ELL_ERROR));
    }
    {
        testkit::ImageLogRecorder log;
        // An empty file has to be refused like any other damaged one; the wording of the error is
        // left open here.
        EXPECT_FALSE(load(loader.get(), ImageBytes(), "p.jpg"));
        EXPECT_TRUE(log.hasError());
    }
    {
        // Cut in the middle of the scan: decoding ends at the missing data.
        const ImageBytes file = testkit::encodeJpeg(64, 64, gradient(64, 64), 90);
        const ImageBytes cut(file.begin(), file.begin() + file.size() * 2 / 3);
        testkit::ImageLogRecorder log;
        CImagePtr img = load(loader.get(), cut, "p.jpg");
        EXPECT_TRUE(log.contains("JPEG FATAL ERROR", ELL_ERROR));
        // Both outcomes are accepted after the error: no image, or one that is only partly
        // decoded. If there is one, it must have the size given in the header, not the height
        // reached before the data ended.
        if (img) {
            EXPECT_EQ(img->getDimension(), Dim(64, 64));
        }
    }
    {
        // Cut inside the headers.
        const ImageBytes file = testkit::encodeJpeg(16, 16, gradient(16, 16), 90);
        // Thirty bytes end before any picture data, so in contrast to the cut scan above no image
        // at all may come back.
        const ImageBytes cut(file.begin(), file.begin() + 30);
        testkit::ImageLogRecorder log;
        EXPECT_FALSE(load(loader.get(), cut, "p.jpg"));
        EXPECT_TRUE(log.contains("JPEG FATAL ERROR", ELL_ERROR));
    }
}

// ------------------------------------------------------------------ WebP

TEST(ImageFileTest, WebpLosslessAndCorrupt)
{
    LoaderPtr loader(createImageLoaderWEBP());
    const ImageBytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    const ImageBytes file = testkit::encodeWebpLossless(2, 2, rgba);
    CImagePtr img = load(loader.get(), file, "w.webp");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getColorFormat(), EPF_R8G8B8A8);
    EXPECT_EQ(img->getPixel(0, 0), Red);
    // Lossless coding keeps colour and partial alpha exactly, so the values are compared without a
    // tolerance. The pixel with alpha 0 is left out: a WebP encoder may change the colour under
    // full transparency.
    EXPECT_EQ(img->getPixel(1, 0), SColor(0, 255, 0, 128));
    EXPECT_EQ(img->getPixel(1, 1), SColor(10, 20, 30, 40));

    testkit::ImageLogRecorder log;
    ImageBytes cut(file.begin(), file.begin() + file.size() / 2);
    EXPECT_FALSE(load(loader.get(), cut, "w.webp"));
    // These bytes have no WebP signature at all, while the cut file above starts like a good one;
    // the two fail at different stages.
    EXPECT_FALSE(load(loader.get(), ImageBytes(40, 7), "w.webp"));
    EXPECT_TRUE(log.hasError());
}

// Readers take the bytes of a file held in memory in place and read other files first:
// both give the same picture, a lossy WebP included.
TEST(ImageFileTest, WebpAndJpegFromDiskAndFromMemoryAgree)
{
    testkit::TempDir dir;
    ImageBytes rgba;
    for (u8 v : gradient(64, 32)) {
        rgba.push_back(v);
        // After every third colour byte an alpha is added to make RGBA. The sizes are 3, 7, 11 and
        // so on, which gives 21, 49, 77: an odd number times 7 stays odd even after wrapping, so
        // alpha is never 0. The exact comparison at the end depends on that, because colours under
        // zero alpha need not survive encoding.
        if (rgba.size() % 4 == 3)
            rgba.push_back((u8)(rgba.size() * 7));
    }
    uint8_t* lossy = nullptr;
    const size_t lossySize = WebPEncodeRGBA(rgba.data(), 64, 32, 64 * 4, 90, &lossy);
    ASSERT_GT(lossySize, 0u);
    // The encoder allocates the output itself. It is copied into a vector first and then handed
    // back with WebPFree, the release function that belongs to that buffer.
    const ImageBytes webp(lossy, lossy + lossySize);
    WebPFree(lossy);
    struct Case {
        LoaderPtr loader;
        ImageBytes file;
        const char* name;
    } cases[] = {
        {LoaderPtr(createImageLoaderWEBP()), webp, "lossy.webp"},
        {LoaderPtr(createImageLoaderWEBP()), testkit::encodeWebpLossless(64, 32, rgba), "lossless.webp"},
        {LoaderPtr(createImageLoaderJPG()), testkit::encodeJpeg(64, 32, gradient(64, 32), 90), "p.jpg"},
    };
    testkit::ImageLogRecorder log;
    // The loop takes a reference because each case owns its loader through a unique_ptr and cannot
    // be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(authoring::WriteFileBytes(path, std::string(c.file.begin(), c.file.end())));
        FilePtr disk(io::createReadFile(path.c_str()));
        ASSERT_TRUE(disk);
        // Both pictures come from the same loader and the same bytes, so the comparison below can
        // be exact even for lossy formats. Any difference comes from the way the bytes were read.
        CImagePtr fromDisk = c.loader->loadImage(disk.get());
        CImagePtr fromMemory = load(c.loader.get(), c.file, c.name);
        ASSERT_TRUE(fromDisk && fromMemory);
        EXPECT_EQ(fromDisk->getDimension(), Dim(64, 32));
        // Stops the test if the sizes differ, since memcmp below reads that many bytes from both
        // images.
        ASSERT_EQ(fromDisk->getDataSize(), fromMemory->getDataSize());
        EXPECT_EQ(std::memcmp(fromDisk->getData(), fromMemory->getData(), fromDisk->getDataSize()), 0);
    }
    // The lossless picture comes back exactly.
    CImagePtr exact = load(cases[1].loader.get(), cases[1].file);
    ASSERT_TRUE(exact);
    EXPECT_EQ(std::memcmp(exact->getData(), rgba.data(), rgba.size()), 0);
    EXPECT_FALSE(log.hasError());
}

// ------------------------------------------------------------------ writers

// Accepts only the first `limit` bytes.
class ShortWriteFile : public io::IWriteFile {
public:
    explicit ShortWriteFile(long limit) : Limit(limit) {}
    // Stands in for a full disk: the data is ignored and only the count matters. With a limit of
    // 100 and a position of 90, a write of 20 returns 10 and the next one returns 0. A writer has
    // to compare the result with the size it asked for.
    s32 write(const void*, u32 size) override
    {
        // The position can lie past the limit after a seek, which makes the room negative; the
        // next line turns that into 0.
        const long room = Limit - Pos;
        const long n = room < (long)size ? (room > 0 ? room : 0) : (long)size;
        Pos += n;
        return (s32)n;
    }
    void flush() override {}
    bool seek(long p, bool rel) override
    {
        // Seeking succeeds for any position, so failures in these tests come from write alone.
        Pos = rel ? Pos + p : p;
        return true;
    }
    long getPos() const override { return Pos; }
    const char* getFileName() const override { return "short"; }
    const char* getFullPath() const override { return "short"; }

    long Limit;
    long Pos = 0;
};

ImageBytes written(const io::CMemoryWriteFile& f) { return ImageBytes(f.getBuffer(), f.getBuffer() + f.getBufferSize()); }

CImagePtr make(E_PIXEL_FORMAT f, s32 w, s32 h) { return CImagePtr(new CImage(f, Dim(w, h)), false); }

TEST(ImageFileTest, TgaWriterLayoutAndRoundTrip)
{
    WriterPtr writer(createImageWriterTGA());
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.tga"));
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.png"));

    CImagePtr img = make(EPF_R8G8B8A8, 3, 2);
    u8* p = static_cast<u8*>(img->getData());
    for (int i = 0; i < 24; ++i)
        p[i] = (u8)(i * 10);
    io::CMemoryWriteFile out;
    ASSERT_TRUE(writer->writeImage(&out, img, 0));
    const ImageBytes file = written(out);
    // The parts are 18 bytes of header, 3 * 2 pixels of 4 bytes and 26 bytes of footer, 68 in all.
    ASSERT_EQ(file.size(), 18u + 4 * 3 * 2 + 26);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12], 3);
    EXPECT_EQ(file[14], 2);
    EXPECT_EQ(file[16], 32);
    // 0x20 marks rows stored from the top and the low 8 is the number of alpha bits, so the reader
    // has no need to flip the picture.
    EXPECT_EQ(file[17], 0x28);
    // First pixel as B, G, R, A.
    EXPECT_EQ(file[18], 20);
    EXPECT_EQ(file[19], 10);
    EXPECT_EQ(file[20], 0);
    EXPECT_EQ(file[21], 30);
    // The comparison covers the 17 characters and the zero byte that closes the footer.
    EXPECT_EQ(0, std::memcmp(&file[file.size() - 18], "TRUEVISION-XFILE.", 18));

    LoaderPtr loader(createImageLoaderTGA());
    CImagePtr back = load(loader.get(), file, "r.tga");
    ASSERT_TRUE(back);
    EXPECT_EQ(0, std::memcmp(back->getData(), img->getData(), 24));

    // 24- and 16-bit images keep their depth.
    for (E_PIXEL_FORMAT f : {EPF_R8G8B8, EPF_R5G6B5}) {
        CImagePtr small = make(f, 2, 2);
        small->fill(SColor(255, 0, 0, 255));
        // Fill is replaced by raw bytes for the 24-bit format: 2 * 2 * 3 = 12 bytes are cleared
        // and the first set to 255. That makes only the first pixel red, which is the one checked
        // below.
        if (f == EPF_R8G8B8)
            std::memset(small->getData(), 0, 12), static_cast<u8*>(small->getData())[0] = 255;
        io::CMemoryWriteFile o;
        ASSERT_TRUE(writer->writeImage(&o, small, 0));
        const ImageBytes b = written(o);
        EXPECT_EQ(b[16], f == EPF_R8G8B8 ? 24 : 16);
        // Without alpha the low bits are 0. The 16-bit file announces one alpha bit, although the
        // source format R5G6B5 has none, so its pixels are converted on the way out.
        EXPECT_EQ(b[17], f == EPF_R8G8B8 ? 0x20 : 0x21);
        CImagePtr r = load(loader.get(), b, "r.tga");
        ASSERT_TRUE(r);
        EXPECT_EQ(at(r, 0, 0), Red);
    }

    // A file that takes only the header.
    ShortWriteFile shortFile(18);
    // The header fits exactly into 18 bytes and the first pixel data does not. The file with a
    // limit of 10 already fails within the header, so both steps have to notice a short write.
    EXPECT_FALSE(writer->writeImage(&shortFile, img, 0));
    ShortWriteFile tooShort(10);
    EXPECT_FALSE(writer->writeImage(&tooShort, img, 0));
    EXPECT_FALSE(writer->writeImage(&out, CImagePtr(), 0));
    EXPECT_FALSE(writer->writeImage(&out, make(EPF_COMPRESSED_ETC_RGB, 4, 4), 0));
}

TEST(ImageFileTest, PngWriterAsLibpngReadsIt)
{
    WriterPtr writer(createImageWriterPNG());
    // The writer accepts a name that the PNG reader refuses in the first test, so the two checks
    // cannot stand in for each other.
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.png.bak"));
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.tga"));

    // 2 x 2 R5G6B5: 8-bit RGB.
    CImagePtr r565 = make(EPF_R5G6B5, 2, 2);
    const u16 px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::memcpy(r565->getData(), px, 8);
    io::CMemoryWriteFile a;
    ASSERT_TRUE(writer->writeImage(&a, r565, 0));
    testkit::DecodedPng d = testkit::decodePng(written(a));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(d.bitDepth, 8);
    // Channels with all 5 or 6 bits set have to become 255. A plain shift to the left would give
    // only 248 or 252.
    EXPECT_EQ(d.rows, (ImageBytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

    // The pixel bytes are given in memory order and the expected ones as PNG stores them. L16
    // holds 0x1234 low byte first and has to be swapped. A8 becomes black with that alpha.
    // A4R4G4B4 holds 0x4321, so alpha is 4, red 3, green 2 and blue 1, and each digit is doubled:
    // 3 becomes 0x33.
    struct {
        E_PIXEL_FORMAT format;
        ImageBytes pixel;
        int colourType, bitDepth;
        ImageBytes expected;
    } cases[] = {
        {EPF_B8G8R8A8, {1, 2, 3, 4}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {3, 2, 1, 4}},
        {EPF_A8R8G8B8, {4, 1, 2, 3}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}},
        {EPF_R8G8B8A8, {1, 2, 3, 4}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}},
        {EPF_A8B8G8R8, {4, 3, 2, 1}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}},
        {EPF_B8G8R8, {3, 2, 1}, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}},
        {EPF_L8, {9}, PNG_COLOR_TYPE_GRAY, 8, {9}},
        {EPF_L8A8, {9, 7}, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 7}},
        {EPF_A8L8, {7, 9}, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 7}},
        {EPF_L16, {0x34, 0x12}, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34}},
        {EPF_A8, {0x80}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0, 0, 0, 0x80}},
        {EPF_A4R4G4B4, {0x21, 0x43}, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x33, 0x22, 0x11, 0x44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pixel_format::getName(c.format));
        CImagePtr img = make(c.format, 1, 1);
        std::memcpy(img->getData(), c.pixel.data(), c.pixel.size());
        io::CMemoryWriteFile o;
        ASSERT_TRUE(writer->writeImage(&o, img, 0));
        testkit::DecodedPng dp = testkit::decodePng(written(o));
        ASSERT_TRUE(dp.ok);
        EXPECT_EQ(dp.colourType, c.colourType);
        EXPECT_EQ(dp.bitDepth, c.bitDepth);
        EXPECT_EQ(dp.rows, c.expected);
    }

    testkit::ImageLogRecorder log;
    io::CMemoryWriteFile o;
    // Half-float channels have no counterpart among the formats written here, so the image is
    // refused with a message instead of being converted.
    EXPECT_FALSE(writer->writeImage(&o, make(EPF_RGBA16F, 1, 1), 0));
    EXPECT_TRUE(log.contains("PGNWriter: can only handle fixed bit width RGB/L+A formats", ELL_ERROR));
    // Twenty bytes hold the 8-byte signature and only part of the header chunk, so the write error
    // strikes inside libpng and must come back as a plain false.
    ShortWriteFile shortFile(20);
    EXPECT_FALSE(writer->writeImage(&shortFile, r565, 0));
    EXPECT_TRUE(log.contains("PNG FATAL ERROR|Write Error", ELL_ERROR));

    // Our own reader takes it back.
    LoaderPtr loader(createImageLoaderPNG());
    CImagePtr back = load(loader.get(), written(a), "b.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(1, 1), White);
}

TEST(ImageFileTest, JpegWriterAsLibjpegReadsIt)
{
    WriterPtr writer(createImageWriterJPG());
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.jpeg"));
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.JPG"));
    // The extension counts only at the end of the name, unlike in the PNG writer, and mixed case
    // such as Jpg is refused.
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.jpg.bak"));
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.Jpg"));

    // A B8G8R8A8 image goes through R8G8B8 rows.
    CImagePtr img = make(EPF_B8G8R8A8, 16, 8);
    const ImageBytes rgb = gradient(16, 8);
    u8* p = static_cast<u8*>(img->getData());
    for (u32 i = 0; i < 16 * 8; ++i) {
        // The gradient is in red, green, blue order and the image in blue, green, red, alpha, so
        // red and blue change places. If the writer forgot to swap them back, the comparison with
        // the gradient below would fail.
        p[i * 4] = rgb[i * 3 + 2];
        p[i * 4 + 1] = rgb[i * 3 + 1];
        p[i * 4 + 2] = rgb[i * 3];
        p[i * 4 + 3] = 255;
    }
    io::CMemoryWriteFile q0, q75, q10;
    ASSERT_TRUE(writer->writeImage(&q0, img, 0));
    ASSERT_TRUE(writer->writeImage(&q75, img, 75));
    ASSERT_TRUE(writer->writeImage(&q10, img, 10));
    // A quality of 0 selects the default and gives the same file as 75. The different result for
    // 10 shows that the parameter is really used.
    EXPECT_EQ(written(q0), written(q75));
    EXPECT_NE(written(q0), written(q10));
    testkit::DecodedJpeg d = testkit::decodeJpeg(written(q75));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 16u);
    EXPECT_EQ(d.height, 8u);
    // The tolerance is twice that of the reader test, as this file is written with quality 75
    // instead of 95.
    for (u32 i = 0; i < rgb.size(); ++i)
        ASSERT_NEAR(d.pixels[i], rgb[i], 24) << i;

    // Failures come back as false, the process goes on.
    testkit::ImageLogRecorder log;
    ShortWriteFile shortFile(100);
    // By default libjpeg ends the process on a fatal error. The writer has to catch the short
    // write, log it and return, or the checks after this one would never run.
    EXPECT_FALSE(writer->writeImage(&shortFile, img, 90));
    EXPECT_TRUE(log.contains("JPEG FATAL ERROR", ELL_ERROR));
    io::CMemoryWriteFile o;
    // Block-compressed and 32-bit float images cannot be turned into the writer's 8-bit rows and
    // are refused.
    EXPECT_FALSE(writer->writeImage(&o, make(EPF_COMPRESSED_RGBA_S3TC_DXT5, 4, 4), 0));
    EXPECT_FALSE(writer->writeImage(&o, make(EPF_RGBA32F, 4, 4), 0));
}

} // namespace

}  // namespace test_ImageFileTest
}  // namespace
