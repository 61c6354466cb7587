/*
 * Checks CImage mostly at byte level: who owns pixel memory, mip levels, pixel reads, fills,
 * clipped and converting copies, alpha blending, box scaling and compressed sources. Small images
 * are built with make() or counting(), and setPixel() and pixelBytes() reach raw memory where the
 * byte order matters, while rgba() goes through getPixel(). LevelImage supplies separately built
 * mip levels, in contrast to chains handed to a constructor in one buffer. Expected values are
 * worked out by hand with truncation, so a change in rounding or blend weight shows up as a result
 * that is off by one.
 */
#include "eng/video/CImage.h"
#include "eng/video/PixelFormatConvert.h"

#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
namespace test_ImageTest {

using namespace eng;
using namespace eng::video;

namespace {

typedef std::vector<u8> Bytes;
typedef core::dimension2d<s32> Dim;
typedef core::rect<s32> Rect;
typedef core::position2d<s32> Pos;

// Reaches the protected level state for tests of the level chain.
class LevelImage : public CImage {
public:
    // The base starts at 0 x 0 so that the real size is set up here. initData() receives only a
    // flag, so size, format and HasMipMaps must be in the members before it is called.
    LevelImage(E_PIXEL_FORMAT format, const Dim& size) : CImage(format, Dim(0, 0))
    {
        Size = size;
        Format = format;
        HasMipMaps = true;
        DataSize = 0;
        initData(true);
    }
};

// Passing false adopts the initial reference, which is why PlainImagesKnowTheirLayout can expect a
// count of 1.
CImagePtr make(E_PIXEL_FORMAT f, s32 w, s32 h) { return CImagePtr(new CImage(f, Dim(w, h)), false); }

// An image whose bytes count up from `start`.
CImagePtr counting(E_PIXEL_FORMAT f, s32 w, s32 h, u8 start = 0)
{
    CImagePtr img = make(f, w, h);
    u8* d = static_cast<u8*>(img->getData());
    // The value wraps after 255; the images built here have at most 32 bytes, so their bytes stay
    // distinct.
    for (u32 i = 0; i < img->getDataSize(); ++i)
        d[i] = (u8)(start + i);
    return img;
}

// Reads level 0 directly, without bounds checks, so x and y must lie inside the image.
Bytes pixelBytes(const CImagePtr& img, s32 x, s32 y)
{
    const u32 bpp = img->getBytesPerPixel();
    const u8* p = static_cast<const u8*>(img->getData()) + y * img->getPitch() + x * bpp;
    return Bytes(p, p + bpp);
}

// Copies b.size() bytes whatever the format is, so b must hold exactly one pixel; a longer list
// would spill into the next one.
void setPixel(const CImagePtr& img, s32 x, s32 y, const Bytes& b)
{
    u8* p = static_cast<u8*>(img->getData()) + y * img->getPitch() + x * img->getBytesPerPixel();
    std::memcpy(p, b.data(), b.size());
}

TEST(ImageTest, PlainImagesKnowTheirLayout)
{
    CImagePtr img = make(EPF_R8G8B8, 5, 3);
    EXPECT_EQ(img->getReferenceCount(), 1);
    EXPECT_EQ(img->getPitch(), 15u);
    // Rows are not padded: 5 pixels of 3 bytes give 15, and three rows give 45.
    EXPECT_EQ(img->getDataSize(), 45u);
    EXPECT_EQ(img->getColorFormat(), EPF_R8G8B8);
    // Level 0 is not included in the count, so a plain image reports 0.
    EXPECT_EQ(img->getMipLevelCount(), 0u);
    EXPECT_FALSE(img->hasMipMaps());
    EXPECT_NE(img->getData(), nullptr);
    EXPECT_EQ(img->getMipMapsData(), nullptr);
}

TEST(ImageTest, CallerMemoryIsBorrowedAdoptedOrCopied)
{
    // A stack array makes the borrowed case meaningful: the image must not free it, and it has to
    // be readable after the image is gone.
    u8 pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        CImagePtr borrowed(new CImage(EPF_R8G8B8A8, Dim(2, 1), pixels, true, false), false);
        EXPECT_EQ(borrowed->getData(), pixels);
    }
    EXPECT_EQ(pixels[7], 8); // still ours and intact

    {
        CImagePtr copied(new CImage(EPF_R8G8B8A8, Dim(2, 1), pixels, false, false), false);
        EXPECT_NE(copied->getData(), pixels);
        EXPECT_EQ(0, std::memcmp(copied->getData(), pixels, 8));
    } // the copy is freed (leak checker would tell otherwise)

    // The test never deletes this buffer, because the two true flags hand it over to the image.
    u8* owned = new u8[8];
    std::memcpy(owned, pixels, 8);
    CImagePtr adopted(new CImage(EPF_R8G8B8A8, Dim(2, 1), owned, true, true), false);
    EXPECT_EQ(adopted->getData(), owned);
    EXPECT_EQ(adopted->getPixel(1, 0), SColor(5, 6, 7, 8));
}

TEST(ImageTest, ChainOfLevelsInOneBuffer)
{
    // 16 x 16 R8G8B8A8 with two more levels: 1024 + 256 + 64 bytes.
    u8* chain = new u8[1344];
    CImagePtr img(new CImage(EPF_R8G8B8A8, Dim(16, 16), chain, 1344, 2, true, true), false);
    ASSERT_EQ(img->getMipLevelCount(), 2u);
    // Levels that lie inside one buffer leave this flag false; ConversionConstructor shows it true
    // for levels built separately.
    EXPECT_FALSE(img->hasMipMaps());
    EXPECT_EQ(img->getDataSize(), 1344u);
    EXPECT_EQ(img->getMipMapsData()[0], chain + 1024);
    EXPECT_EQ(img->getMipMapsData()[1], chain + 1280);
    EXPECT_EQ(img->getMipMapsData()[2], nullptr);
    // Two numberings meet here: getMipMapsData() starts its list at level 1 and ends it with null,
    // while getMipMapData() takes the level number. Entry [1] and level 2 are therefore the same
    // address.
    EXPECT_EQ(img->getMipMapData(2), chain + 1280);
    EXPECT_EQ(img->getMipMapData(3), nullptr);

    // A copied chain: dataSize bytes are copied.
    Bytes src(1344);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = (u8)(i * 7);
    CImagePtr copy(new CImage(EPF_R8G8B8A8, Dim(16, 16), src.data(), 1344, 2, false, false), false);
    EXPECT_EQ(0, std::memcmp(copy->getData(), src.data(), 1344));
    EXPECT_EQ(0, std::memcmp(copy->getMipMapData(2), src.data() + 1280, 64));

    // Levels that would end past the buffer are not entered.
    testkit::ImageLogRecorder log;
    // Level 0 uses 1024 of the 1100 bytes. The remaining 76 cannot hold the 256 bytes of level 1,
    // so none of the four requested levels is entered.
    u8* shortChain = new u8[1100];
    CImagePtr cut(new CImage(EPF_R8G8B8A8, Dim(16, 16), shortChain, 1100, 4, true, true), false);
    EXPECT_EQ(cut->getMipLevelCount(), 0u);
    EXPECT_EQ(cut->getMipMapData(1), nullptr);
    EXPECT_TRUE(log.contains("mip levels", ELL_WARNING));

    // PVRTC levels below the minimum still take 32 bytes each.
    u8* pvr = new u8[32 * 3 + 8];
    // Levels 0, 1 and 2 start at 0, 32 and 64. A third would run from 96 to 128, past the 104
    // bytes available, so two of the five requested levels remain.
    CImagePtr pvrImg(new CImage(EPF_COMPRESSED_RGBA_PVRTC_4BPP, Dim(8, 8), pvr, 32 * 3 + 8, 5, true, true), false);
    EXPECT_EQ(pvrImg->getMipLevelCount(), 2u);
    EXPECT_EQ(pvrImg->getMipMapsData()[1], pvr + 64);
}

TEST(ImageTest, SeparateLevelsAreBuiltAndFilled)
{
    LevelImage img(EPF_R8G8B8A8, Dim(8, 2));
    ASSERT_EQ(img.getMipLevelCount(), 3u); // 4x1, 2x1, 1x1
    // Level n starts out filled with 15 * (n - 1). Both arrays leave out level 0, hence the index
    // level - 1 below.
    const u8 fills[3] = {0, 15, 30};
    const u32 bytes[3] = {16, 8, 4};
    for (u32 level = 1; level <= 3; ++level) {
        const u8* p = static_cast<const u8*>(img.getMipMapData(level));
        ASSERT_NE(p, nullptr);
        for (u32 i = 0; i < bytes[level - 1]; ++i)
            ASSERT_EQ(p[i], fills[level - 1]) << level;
    }
    EXPECT_EQ(img.getMipMapsData()[3], nullptr);

    LevelImage one(EPF_L8, Dim(1, 1));
    EXPECT_EQ(one.getMipLevelCount(), 0u);
    ASSERT_NE(one.getMipMapsData(), nullptr);
    // A 1 x 1 image has no smaller level but still gets a list holding just the null end mark, so
    // code walking the list needs no special case.
    EXPECT_EQ(one.getMipMapsData()[0], nullptr);
}

TEST(ImageTest, ConversionConstructor)
{
    CImagePtr src = make(EPF_R5G6B5, 2, 1);
    // In R5G6B5 the top five bits are red and the middle six green, so these are pure red and pure
    // green at full strength.
    const u16 px[2] = {0xF800, 0x07E0};
    std::memcpy(src->getData(), px, 4);
    CImage converted(EPF_R8G8B8A8, src);
    EXPECT_EQ(converted.getColorFormat(), EPF_R8G8B8A8);
    EXPECT_EQ(converted.getPixel(0, 0), SColor(255, 0, 0, 255));
    EXPECT_EQ(converted.getPixel(1, 0), SColor(0, 255, 0, 255));

    // A source with levels gives separate levels; only level 0 is converted.
    boost::intrusive_ptr<LevelImage> leveled(new LevelImage(EPF_R8G8B8A8, Dim(4, 4)), false);
    CImage withLevels(EPF_R5G6B5, CImagePtr(leveled));
    EXPECT_TRUE(withLevels.hasMipMaps());
    EXPECT_EQ(withLevels.getMipLevelCount(), 2u);
    // 15 is the starting fill of level 2, which shows that the level was built but not converted
    // into.
    EXPECT_EQ(static_cast<const u8*>(withLevels.getMipMapData(2))[0], 15);

    testkit::ImageLogRecorder log;
    CImagePtr dxt = make(EPF_COMPRESSED_RGBA_S3TC_DXT5, 8, 8);
    CImage failed(EPF_R8G8B8A8, dxt);
    // A failed conversion must leave the image entirely empty: no format, no data, no size.
    // Callers can then detect it through any of these.
    EXPECT_EQ(failed.getColorFormat(), EPF_UNKNOWN);
    EXPECT_EQ(failed.getData(), nullptr);
    EXPECT_EQ(failed.getDimension(), Dim(0, 0));
    EXPECT_EQ(failed.getDataSize(), 0u);
    EXPECT_TRUE(log.contains("decompression of DXT formats not implemented"));

    CImage empty(EPF_R8G8B8A8, CImagePtr());
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getDimension(), Dim(0, 0));
    // At 0 x 0 every coordinate is out of range, so the read yields zero and does not touch the
    // null data.
    EXPECT_EQ(empty.getPixel(0, 0), SColor(0));
}

TEST(ImageTest, GetPixelWidensEachFormat)
{
    struct {
        E_PIXEL_FORMAT f;
        Bytes bytes;
        // Narrow channels widen by repeating their top bits in the low ones: green 0x20 becomes
        // 128 | 2 = 130, red 16 becomes 128 | 4 = 132, and 31 reaches a full 255. The 16-bit words
        // are listed low byte first. Formats that getPixel() does not read yield SColor(0).
        SColor expected;
    } cases[] = {
        {EPF_A8, {0x7F}, SColor(0, 0, 0, 0x7F)},
        {EPF_R5G6B5, {0xFF, 0xFF}, SColor(255, 255, 255, 255)},
        {EPF_R5G6B5, {0x00, 0x04}, SColor(0, 130, 0, 255)}, // green 0x20
        {EPF_R5G6B5, {0x01, 0x80}, SColor(132, 0, 8, 255)},
        {EPF_A1R5G5B5, {0x1F, 0x80}, SColor(0, 0, 255, 255)},
        {EPF_A1R5G5B5, {0x00, 0x7C}, SColor(255, 0, 0, 0)},
        {EPF_R8G8B8, {1, 2, 3}, SColor(1, 2, 3, 255)},
        {EPF_A8R8G8B8, {4, 1, 2, 3}, SColor(1, 2, 3, 4)},
        {EPF_B8G8R8A8, {3, 2, 1, 4}, SColor(1, 2, 3, 4)},
        {EPF_R8G8B8A8, {1, 2, 3, 4}, SColor(1, 2, 3, 4)},
        {EPF_L8, {9}, SColor(0)},
        {EPF_A8B8G8R8, {4, 3, 2, 1}, SColor(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pixel_format::getName(c.f));
        CImagePtr img = make(c.f, 2, 2);
        std::memset(img->getData(), 0, img->getDataSize());
        // The last pixel is the only one set, so a wrong pitch or pixel size would read zeros.
        setPixel(img, 1, 1, c.bytes);
        EXPECT_EQ(img->getPixel(1, 1).color, c.expected.color);
        // Without a range check, (2, 1) would start exactly at the end of the buffer.
        EXPECT_EQ(img->getPixel(2, 1).color, 0u);
        EXPECT_EQ(img->getPixel(1, 2).color, 0u);
    }
}

TEST(ImageTest, FillWritesEveryPixelOfSupportedFormats)
{
    // Each channel has a different value, so a swapped channel order cannot go unnoticed.
    const SColor c(0x88, 0x44, 0x22, 0x80);
    struct {
        E_PIXEL_FORMAT f;
        Bytes pixel;
    } cases[] = {
        {EPF_R5G6B5, {0x24, 0x8A}},   // 0x88 & 0xF8 << 8 | 0x44 & 0xFC << 3 | 0x22 >> 3
        {EPF_A1R5G5B5, {0x04, 0xC5}}, // alpha bit, 0x11 << 10, 0x08 << 5, 0x04
        {EPF_A8R8G8B8, {0x80, 0x88, 0x44, 0x22}},
        {EPF_B8G8R8A8, {0x22, 0x44, 0x88, 0x80}},
        {EPF_R8G8B8A8, {0x88, 0x44, 0x22, 0x80}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(pixel_format::getName(cs.f));
        CImagePtr img = make(cs.f, 3, 1); // odd count: a trailing 16-bit pixel
        // 0xEE occurs in no expected pixel, so any pixel that fill() misses is noticed.
        std::memset(img->getData(), 0xEE, img->getDataSize());
        img->fill(c);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelBytes(img, x, 0), cs.pixel) << x;
    }
    CImagePtr l8 = make(EPF_L8, 4, 1);
    std::memset(l8->getData(), 0xEE, 4);
    l8->fill(c);
    // L8 is not supported by fill(), which has to leave the memory as it was.
    EXPECT_EQ(pixelBytes(l8, 3, 0), Bytes{0xEE});
}

TEST(ImageTest, CopyToClipsAndConverts)
{
    // 4 x 2 source, distinct pixels.
    CImagePtr src = counting(EPF_R8G8B8A8, 4, 2, 1);

    // destPos (-2, 0), no clip: source column 2 lands at target column 0.
    CImagePtr dst = make(EPF_R8G8B8A8, 4, 2);
    // Source bytes run from 1 to 32, so a zero in the target means that nothing was written there.
    std::memset(dst->getData(), 0, dst->getDataSize());
    src->copyTo(dst, Pos(-2, 0), Rect(0, 0, 4, 2));
    EXPECT_EQ(pixelBytes(dst, 0, 0), pixelBytes(src, 2, 0));
    EXPECT_EQ(pixelBytes(dst, 1, 1), pixelBytes(src, 3, 1));
    // Target columns 2 and 3 would need source columns 4 and 5, which do not exist.
    EXPECT_EQ(pixelBytes(dst, 2, 0), (Bytes{0, 0, 0, 0}));

    // A clip rectangle limits the written area.
    std::memset(dst->getData(), 0, dst->getDataSize());
    // Right and bottom edges are exclusive: this clip covers columns 1 and 2 of row 0 only.
    const Rect clip(1, 0, 3, 1);
    src->copyTo(dst, Pos(0, 0), Rect(0, 0, 4, 2), &clip);
    EXPECT_EQ(pixelBytes(dst, 0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixelBytes(dst, 1, 0), pixelBytes(src, 1, 0));
    EXPECT_EQ(pixelBytes(dst, 2, 0), pixelBytes(src, 2, 0));
    EXPECT_EQ(pixelBytes(dst, 3, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixelBytes(dst, 1, 1), (Bytes{0, 0, 0, 0}));

    // Into another format.
    CImagePtr r565 = make(EPF_R5G6B5, 2, 1);
    CImagePtr red = make(EPF_R8G8B8A8, 2, 1);
    red->fill(SColor(255, 0, 0, 255));
    red->copyTo(r565, Pos(0, 0), Rect(0, 0, 2, 1));
    EXPECT_EQ(pixelBytes(r565, 1, 0), (Bytes{0x00, 0xF8}));

    // Positions past the right or bottom edge copy nothing.
    std::memset(dst->getData(), 0, dst->getDataSize());
    // The target is 4 x 2, so x = 5 and y = 3 both lie outside; one sweep over the bytes checks
    // both calls.
    src->copyTo(dst, Pos(5, 0), Rect(0, 0, 4, 2));
    src->copyTo(dst, Pos(0, 3), Rect(0, 0, 4, 2));
    for (u32 i = 0; i < dst->getDataSize(); ++i)
        ASSERT_EQ(static_cast<u8*>(dst->getData())[i], 0);
}

TEST(ImageTest, CopyToStaysInsideBothImages)
{
    CImagePtr src = counting(EPF_L8, 2, 2, 10);
    CImagePtr dst = make(EPF_L8, 4, 4);
    std::memset(dst->getData(), 0, 16);
    // A source rectangle larger than the source and a clip larger than the target.
    const Rect hugeClip(-10, -10, 100, 100);
    src->copyTo(dst, Pos(1, 1), Rect(-1, -1, 50, 50), &hugeClip);
    const u8* d = static_cast<const u8*>(dst->getData());
    // Source pixel (0,0) belongs at (2,2) since the rectangle starts at (-1,-1).
    EXPECT_EQ(d[2 * 4 + 2], 10);
    EXPECT_EQ(d[2 * 4 + 3], 11);
    EXPECT_EQ(d[3 * 4 + 2], 12);
    EXPECT_EQ(d[3 * 4 + 3], 13);
    // This spot corresponds to source pixel (-1, -1), which does not exist, so it keeps its 0.
    EXPECT_EQ(d[1 * 4 + 1], 0);
    EXPECT_EQ(d[0], 0);
}

TEST(ImageTest, CopyToLevels)
{
    boost::intrusive_ptr<LevelImage> target(new LevelImage(EPF_R8G8B8A8, Dim(64, 64)), false);
    // Halving 64 down to 1 takes six steps: 32, 16, 8, 4, 2, 1.
    ASSERT_EQ(target->getMipLevelCount(), 6u);
    CImagePtr src = make(EPF_R8G8B8A8, 16, 16);
    src->fill(SColor(1, 2, 3, 4));
    // Level 1 of a 64 x 64 image is filled with 0: level 2 (16 x 16) starts at 15.
    src->copyTo(target, Pos(8, 8), Rect(0, 0, 16, 16), nullptr, 2);
    // The position counts in pixels of level 2 itself. From (8, 8) only an 8 x 8 quarter of the
    // source fits into the 16 x 16 level; the checks take its first and last pixel and two
    // neighbours just outside.
    const u8* level2 = static_cast<const u8*>(target->getMipMapData(2));
    const u32 pitch = 16 * 4;
    EXPECT_EQ(level2[7 * pitch + 7 * 4], 15);
    EXPECT_EQ(Bytes(level2 + 8 * pitch + 8 * 4, level2 + 8 * pitch + 8 * 4 + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(level2 + 15 * pitch + 15 * 4, level2 + 15 * pitch + 15 * 4 + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(level2[8 * pitch + 7 * 4], 15);
    // Level 1 untouched.
    EXPECT_EQ(static_cast<const u8*>(target->getMipMapData(1))[0], 0);

    // A level above the count does nothing; a target without levels takes only level 0.
    src->copyTo(target, Pos(0, 0), Rect(0, 0, 16, 16), nullptr, 7);
    CImagePtr plain = make(EPF_R8G8B8A8, 4, 4);
    // No expectation follows: the call only has to return without writing to a level that the
    // target does not have.
    src->copyTo(plain, Pos(0, 0), Rect(0, 0, 16, 16), nullptr, 1);
}

SColor rgba(const CImagePtr& img, s32 x, s32 y) { return img->getPixel((u32)x, (u32)y); }

TEST(ImageTest, CopyToWithAlphaOpaqueWhite)
{
    CImagePtr src = make(EPF_R8G8B8A8, 4, 1);
    setPixel(src, 0, 0, {200, 100, 0, 0});
    setPixel(src, 1, 0, {200, 100, 0, 255});
    setPixel(src, 2, 0, {200, 100, 0, 128});
    setPixel(src, 3, 0, {0, 100, 200, 128});
    CImagePtr dst = make(EPF_R8G8B8A8, 4, 1);
    // The target's alpha of 77 is unlike any result, so the 255 expected below must have been
    // written by the blend.
    for (int x = 0; x < 3; ++x)
        setPixel(dst, x, 0, {0, 50, 255, 77});
    setPixel(dst, 3, 0, {50, 50, 10, 77});

    src->copyToWithAlpha(dst, Pos(0, 0), Rect(0, 0, 4, 1), SColor(255, 255, 255, 255));
    EXPECT_EQ(rgba(dst, 0, 0), SColor(0, 50, 255, 255));   // alpha 0: colour kept, alpha set
    EXPECT_EQ(rgba(dst, 1, 0), SColor(200, 100, 0, 255));  // alpha 255: copied
    // Red: (200 * 129 + 0 * 127) / 256 = 100.8, giving 100. Blue: 255 * 127 / 256 = 126.5, giving
    // 126.
    EXPECT_EQ(rgba(dst, 2, 0), SColor(100, 75, 126, 255)); // weight 129/256, floor
    EXPECT_EQ(rgba(dst, 3, 0), SColor(24, 75, 105, 255));
}

TEST(ImageTest, CopyToWithAlphaModulated)
{
    CImagePtr src = make(EPF_R8G8B8A8, 1, 1);
    setPixel(src, 0, 0, {200, 100, 0, 255});
    CImagePtr dst = make(EPF_R8G8B8A8, 1, 1);
    setPixel(dst, 0, 0, {0, 50, 255, 77});
    // Source times colour (128, 255, 64, 128) >> 8 = (100, 99, 0, 127), then blended with 127/256.
    src->copyToWithAlpha(dst, Pos(0, 0), Rect(0, 0, 1, 1), SColor(128, 255, 64, 128));
    // Here the weight is the modulated alpha itself, 127, and not one more as in the white case.
    // Red is 100 * 127 / 256 = 49, blue is 255 * 129 / 256 = 128.
    EXPECT_EQ(rgba(dst, 0, 0), SColor(49, 74, 128, 255));

    // The same in A8R8G8B8 (alpha in the low byte of the word).
    CImagePtr srcArgb = make(EPF_A8R8G8B8, 1, 1);
    setPixel(srcArgb, 0, 0, {255, 200, 100, 0});
    CImagePtr dstArgb = make(EPF_A8R8G8B8, 1, 1);
    setPixel(dstArgb, 0, 0, {77, 0, 50, 255});
    srcArgb->copyToWithAlpha(dstArgb, Pos(0, 0), Rect(0, 0, 1, 1), SColor(128, 255, 64, 128));
    EXPECT_EQ(pixelBytes(dstArgb, 0, 0), (Bytes{255, 49, 74, 128}));

    // B8G8R8A8 with white and half alpha.
    CImagePtr srcBgra = make(EPF_B8G8R8A8, 1, 1);
    setPixel(srcBgra, 0, 0, {0, 100, 200, 128});
    CImagePtr dstBgra = make(EPF_B8G8R8A8, 1, 1);
    setPixel(dstBgra, 0, 0, {255, 50, 0, 77});
    srcBgra->copyToWithAlpha(dstBgra, Pos(0, 0), Rect(0, 0, 1, 1), SColor(255, 255, 255, 255));
    // The same numbers as pixel 2 of the opaque white test, in reversed channel order.
    EXPECT_EQ(pixelBytes(dstBgra, 0, 0), (Bytes{126, 75, 100, 255}));

    // Different formats: nothing.
    CImagePtr other = make(EPF_B8G8R8A8, 1, 1);
    setPixel(other, 0, 0, {1, 2, 3, 4});
    src->copyToWithAlpha(other, Pos(0, 0), Rect(0, 0, 1, 1), SColor(255, 255, 255, 255));
    // Blending does not convert, so source and target must share one format or the target stays
    // untouched.
    EXPECT_EQ(pixelBytes(other, 0, 0), (Bytes{1, 2, 3, 4}));
}

TEST(ImageTest, CopyToWithAlphaSixteenBit)
{
    CImagePtr src = make(EPF_A1R5G5B5, 3, 1);
    // One opaque red pixel, then two with a clear alpha bit: a faint green and a middle blue.
    const u16 s[3] = {0x8000 | (31 << 10), 0x0000 | (1 << 5), 0x0000 | 16};
    std::memcpy(src->getData(), s, 6);
    CImagePtr dst = make(EPF_A1R5G5B5, 3, 1);
    const u16 d[3] = {0x001F, 0x8000 | (2 << 5) | 3, 0x7C00};
    std::memcpy(dst->getData(), d, 6);
    src->copyToWithAlpha(dst, Pos(0, 0), Rect(0, 0, 3, 1), SColor(255, 255, 255, 255));
    u16 out[3];
    std::memcpy(out, dst->getData(), 6);
    EXPECT_EQ(out[0], 0x8000 | (31 << 10));       // alpha set: copied
    // The target's alpha bit is lost in this case: 0x0020 over 0x8043 gives 0x0063.
    EXPECT_EQ(out[1], (1 << 5) | (2 << 5) | 3);   // clear: OR-ed with the destination's colour
    EXPECT_EQ(out[2], 16 | 0x7C00);

    // Modulated: each channel (s * c) >> 5; alpha from source & colour.
    CImagePtr s2 = make(EPF_A1R5G5B5, 2, 1);
    const u16 sp[2] = {0x8000 | (31 << 10) | (16 << 5) | 8, (31 << 10)};
    std::memcpy(s2->getData(), sp, 4);
    CImagePtr d2 = make(EPF_A1R5G5B5, 2, 1);
    const u16 dp[2] = {0x001F, 0x001F};
    std::memcpy(d2->getData(), dp, 4);
    // Colour (128, 255, 64, 255) -> A1R5G5B5 colour 1, 16, 31, 8.
    s2->copyToWithAlpha(d2, Pos(0, 0), Rect(0, 0, 2, 1), SColor(128, 255, 64, 255));
    // Just two pixels are copied this time; out[2] still holds the earlier result and is not
    // checked.
    std::memcpy(out, d2->getData(), 4);
    // Red 31 * 16 >> 5 = 15, green 16 * 31 >> 5 = 15, blue 8 * 8 >> 5 = 2.
    EXPECT_EQ(out[0], 0x8000 | (15 << 10) | (15 << 5) | 2);
    // The alpha bit is clear, so the modulated red is OR-ed with the blue already there.
    EXPECT_EQ(out[1], (15 << 10) | 0x001F);
}

TEST(ImageTest, ColourBlitters)
{
    CImagePtr img = make(EPF_R8G8B8A8, 3, 2);
    img->fill(SColor(0, 50, 255, 77));
    const Rect area(0, 0, 2, 1);
    // The blitters take a packed colour with red in the lowest byte and alpha in the highest.
    const u32 colour = 200 | (100 << 8) | (0 << 16) | (128u << 24);
    // Without a source rectangle there is nothing to cover.
    EXPECT_FALSE(blit(EBLIT_COLOR, img.get(), nullptr, nullptr, nullptr, nullptr, colour));
    EXPECT_TRUE(blit(EBLIT_COLOR, img.get(), nullptr, nullptr, nullptr, &area, colour));
    // EBLIT_COLOR stores the colour as it is, alpha 128 included, with no blending.
    EXPECT_EQ(rgba(img, 1, 0), SColor(200, 100, 0, 128));
    EXPECT_EQ(rgba(img, 2, 0), SColor(0, 50, 255, 77));

    img->fill(SColor(0, 50, 255, 77));
    const Pos at(1, 1);
    EXPECT_TRUE(blit(EBLIT_COLOR_ALPHA, img.get(), nullptr, &at, nullptr, &area, colour));
    // With a weight of 128/256 blue becomes 255 * 128 / 256 = 127, where copyToWithAlpha() gives
    // 126 for the same alpha.
    EXPECT_EQ(rgba(img, 1, 1), SColor(100, 75, 127, 255)); // alpha 128 used as it is
    EXPECT_EQ(rgba(img, 0, 1), SColor(0, 50, 255, 77));

    CImagePtr img16 = make(EPF_A1R5G5B5, 2, 1);
    const u16 d[2] = {0x001F, 0x001F};
    std::memcpy(img16->getData(), d, 4);
    const Rect one(0, 0, 1, 1);
    // Colour red 255, alpha 0x80: a5 = 16, half way from blue to red.
    EXPECT_TRUE(blit(EBLIT_COLOR_ALPHA, img16.get(), nullptr, nullptr, nullptr, &one, 0x800000FFu));
    u16 out[2];
    std::memcpy(out, img16->getData(), 4);
    // Both channels come to 31 * 16 / 32 = 15.5 and are cut to 15; the alpha bit ends up clear.
    EXPECT_EQ(out[0], (15 << 10) | 15);
    EXPECT_EQ(out[1], 0x001F);

    // Unsupported format.
    CImagePtr l8 = make(EPF_L8, 2, 2);
    // The area fits the image, so the format is the only reason for the refusal.
    EXPECT_FALSE(blit(EBLIT_COLOR, l8.get(), nullptr, nullptr, nullptr, &area, colour));
}

TEST(ImageTest, ScalingAveragesBoxes)
{
    // 4 x 4 -> 2 x 2: each 2 x 2 block averaged, truncated.
    CImagePtr src = make(EPF_R8G8B8A8, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            setPixel(src, x, y, {(u8)(x * 10 + y), (u8)(x == 0 && y == 0 ? 3 : 0), 255, (u8)(y * 50)});
    CImagePtr dst = make(EPF_R8G8B8A8, 2, 2);
    // Blue is 255 in every pixel, so the sum must neither wrap nor lose a unit before the
    // division.
    src->copyToScaling(dst);
    // Block (0,0): red (0 + 1 + 10 + 11) / 4 = 5.5 -> 5; green 3 / 4 -> 0; alpha (0 + 0 + 50 + 50) / 4 = 25.
    EXPECT_EQ(rgba(dst, 0, 0), SColor(5, 0, 255, 25));
    // Block (1,1): red (22 + 23 + 32 + 33) / 4 = 27.5 -> 27; alpha (100 + 100 + 150 + 150) / 4 = 125.
    EXPECT_EQ(rgba(dst, 1, 1), SColor(27, 0, 255, 125));

    // 3 x 1 -> 2 x 1: the middle pixel counts half on each side.
    CImagePtr row = make(EPF_R8G8B8A8, 3, 1);
    setPixel(row, 0, 0, {30, 0, 0, 255});
    setPixel(row, 1, 0, {90, 0, 0, 255});
    setPixel(row, 2, 0, {150, 0, 0, 255});
    CImagePtr half = make(EPF_R8G8B8A8, 2, 1);
    row->copyToScaling(half);
    EXPECT_EQ(rgba(half, 0, 0), SColor(50, 0, 0, 255));  // (30 + 45) / 1.5
    EXPECT_EQ(rgba(half, 1, 0), SColor(130, 0, 0, 255)); // (45 + 150) / 1.5

    // A bias is added to every sum before the division.
    u8 biased[4 * 2];
    row->copyToScaling(biased, 2, 1, EPF_R8G8B8A8, 0, 3);
    // The bias is divided by the box size as well, so 3 raises the result from 50 by 2 and not by
    // 3.
    EXPECT_EQ(biased[0], 52); // (75 + 3) / 1.5
}

TEST(ImageTest, ScalingThroughOtherFormats)
{
    // R5G6B5 source into a B8G8R8A8 target: channels follow the target's order.
    CImagePtr src = make(EPF_R5G6B5, 2, 2);
    src->fill(SColor(255, 0, 0, 255));
    CImagePtr bgra = make(EPF_B8G8R8A8, 1, 1);
    src->copyToScaling(bgra);
    EXPECT_EQ(pixelBytes(bgra, 0, 0), (Bytes{0, 0, 255, 255}));

    // A packed target goes through a temporary.
    CImagePtr rgba32 = make(EPF_R8G8B8A8, 4, 2);
    rgba32->fill(SColor(0, 0, 255, 255));
    CImagePtr r565 = make(EPF_R5G6B5, 2, 1);
    rgba32->copyToScaling(r565);
    EXPECT_EQ(pixelBytes(r565, 1, 0), (Bytes{0x1F, 0x00}));

    // Same size: a plain copy.
    CImagePtr same = make(EPF_R8G8B8A8, 4, 2);
    // Pixel (3, 1) is the last one, so the check below also covers the second row.
    rgba32->copyToScaling(same);
    EXPECT_EQ(rgba(same, 3, 1), SColor(0, 0, 255, 255));

    // A pitch that would overrun the target is replaced by the target's own.
    CImagePtr small = make(EPF_R8G8B8A8, 1, 2);
    // With a pitch of 4096 the second row would start far beyond this 8-byte image. Finding it
    // blue at (0, 1) shows that the target's own pitch of 4 was used.
    rgba32->copyToScaling(small, 4096);
    EXPECT_EQ(rgba(small, 0, 1), SColor(0, 0, 255, 255));

    // Enlarging.
    CImagePtr two = make(EPF_R8G8B8A8, 2, 1);
    setPixel(two, 0, 0, {10, 0, 0, 0});
    setPixel(two, 1, 0, {20, 0, 0, 0});
    CImagePtr four = make(EPF_R8G8B8A8, 4, 1);
    // Each target pixel covers half a source pixel, so values repeat as 10, 10, 20, 20 with no
    // blending between them.
    two->copyToScaling(four);
    EXPECT_EQ(pixelBytes(four, 0, 0)[0], 10);
    EXPECT_EQ(pixelBytes(four, 1, 0)[0], 10);
    EXPECT_EQ(pixelBytes(four, 2, 0)[0], 20);
    EXPECT_EQ(pixelBytes(four, 3, 0)[0], 20);

    // Null targets and empty sizes do nothing.
    src->copyToScaling(CImagePtr());
    src->copyToScaling(nullptr, 2, 2, EPF_R8G8B8A8);
}

TEST(ImageTest, ScalingLargeOddRatiosStaysInside)
{
    // 1000 x 1 into 7 x 1 and 3 x 1 into 1000 x 1: every read inside the source.
    CImagePtr wide = make(EPF_L8, 1000, 1);
    std::memset(wide->getData(), 200, 1000);
    u8 out[7 * 4];
    // 1000 / 7 is about 142.86, so box edges fall inside pixels, and the last box must not reach
    // past pixel 999.
    wide->copyToScaling(out, 7, 1, EPF_R8G8B8A8);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i * 4], 200, 1) << i; // float sums, truncated
    CImagePtr narrow = make(EPF_R8G8B8A8, 3, 1);
    narrow->fill(SColor(9, 9, 9, 9));
    std::vector<u8> big(1000 * 4);
    narrow->copyToScaling(big.data(), 1000, 1, EPF_R8G8B8A8);
    // The last target pixel is the one most prone to rounding beyond source pixel 2.
    EXPECT_EQ(big[999 * 4], 9);
}

TEST(ImageTest, OversizedImagesStayEmpty)
{
    testkit::ImageLogRecorder log;
    // At 16 bytes per pixel this would take 160,000,000,000 bytes, far more than a 32-bit size can
    // express.
    CImagePtr huge = make(EPF_RGBA32F, 100000, 100000);
    EXPECT_EQ(huge->getData(), nullptr);
    EXPECT_EQ(huge->getDimension(), Dim(0, 0));
    EXPECT_TRUE(log.contains("image too large", ELL_ERROR));
    // Filling an image without data must do nothing; the read after it must still give zero.
    huge->fill(SColor(1, 2, 3, 4));
    EXPECT_EQ(huge->getPixel(0, 0), SColor(0));
}

} // namespace

namespace {

TEST(ImageTest, CompressedImagesHoldWholeBlocks)
{
    // The decoders read whole blocks: an image holds at least that much.
    struct {
        E_PIXEL_FORMAT f;
        s32 w, h;
        // Sizes round up to whole blocks: 5 x 5 ETC needs 2 x 2 blocks of 8 bytes, 32 in all.
        // PVRTC also has a minimum of two blocks each way, so 4 x 16 at 4 bits counts as 2 x 4
        // blocks, or 64 bytes.
        u32 need;
    } cases[] = {
        {EPF_COMPRESSED_ETC_RGB, 4, 1, 8},
        {EPF_COMPRESSED_ETC_RGB, 5, 5, 32},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 16, 64},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 8, 4, 32},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 16, 16, 128},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 4, 4, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pixel_format::getName(c.f));
        EXPECT_EQ(pixel_format::computeCompressedInputSize(c.f, (u32)c.w, (u32)c.h), c.need);
        CImagePtr img = make(c.f, c.w, c.h);
        // The image may hold more than the decoder needs, but never less.
        EXPECT_GE(img->getDataSize(), c.need);
    }
    EXPECT_EQ(pixel_format::computeCompressedInputSize(EPF_R8G8B8A8, 4, 4), 0u);
}

TEST(ImageTest, CompressedSourcesMoveOnlyWhole)
{
    // 4 x 4 PVRTC, all blocks opaque red as colour A with modulation 0.
    CImagePtr pvr = make(EPF_COMPRESSED_RGB_PVRTC_4BPP, 4, 4);
    u8* d = static_cast<u8*>(pvr->getData());
    // PVRTC blends the colours of neighbouring blocks, so all four blocks of the 32-byte minimum
    // must be equal to decode to flat red.
    for (int b = 0; b < 4; ++b) {
        const u32 colour = 0x8000u | (31u << 10);
        std::memset(d + b * 8, 0, 4);
        std::memcpy(d + b * 8 + 4, &colour, 4);
    }
    CImagePtr target = make(EPF_R8G8B8A8, 4, 4);
    std::memset(target->getData(), 0, target->getDataSize());
    pvr->copyTo(target, Pos(0, 0), Rect(0, 0, 4, 1)); // a part: nothing
    EXPECT_EQ(rgba(target, 0, 0), SColor(0));
    pvr->copyTo(target, Pos(0, 0), Rect(0, 0, 4, 4));
    EXPECT_EQ(rgba(target, 3, 3), SColor(255, 0, 0, 255));

    CImage converted(EPF_R8G8B8A8, pvr);
    EXPECT_EQ(converted.getPixel(2, 1), SColor(255, 0, 0, 255));

    // A chain whose buffer is shorter than its level 0 decodes to nothing.
    testkit::ImageLogRecorder log;
    // Half of the 32 bytes that a 4 x 4 PVRTC image needs. The conversion has to notice this from
    // the stored data size, since the dimensions alone look valid.
    u8* shortData = new u8[16]();
    CImagePtr truncated(new CImage(EPF_COMPRESSED_RGB_PVRTC_4BPP, Dim(4, 4), shortData, 16, 0, true, true), false);
    CImage fromShort(EPF_R8G8B8A8, truncated);
    EXPECT_EQ(fromShort.getColorFormat(), EPF_UNKNOWN);
    EXPECT_TRUE(log.contains("image data too short for its size", ELL_ERROR));
}

} // namespace

}  // namespace test_ImageTest
}  // namespace
