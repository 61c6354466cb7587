/*
 * Feeds hand-made byte strings through IImageLoader::loadData and checks the resulting level
 * bytes, read counts and log lines. A test describes the file with a DataInfo and one STextureDesc
 * and the texture with a second desc, often the same one. It passes them to load(), which prepares
 * the texture, runs the loader and returns texture, result and read count together. Expected bytes
 * come from pattern() or from literals and are mostly compared through levelBytes(). Tests that
 * look at messages create their ImageLogRecorder before calling load(), so that it is in place
 * when the loader logs.
 */
#include "eng/io/CMemoryReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/ITexture.h"
#include "support/ImageLogRecorder.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstring>
#include <string>

namespace {
namespace test_ImageLoaderFrameworkTest {

using namespace eng;
using namespace eng::video;
using testkit::TestTexture;

namespace {

// A memory file that counts its reads.
class CountingFile : public io::CMemoryReadFile {
public:
    // The name "tex.bin" is the one that the expected log lines quote.
    explicit CountingFile(const std::string& bytes) : CMemoryReadFile(bytes.data(), (long)bytes.size(), "tex.bin", false)
    {
    }
    // Counts calls rather than bytes, and does so before forwarding, so a short or failed read
    // counts too.
    s32 read(void* buffer, u32 size) override
    {
        ++Reads;
        return CMemoryReadFile::read(buffer, size);
    }
    int Reads = 0;
};

// The defaults fit a little-endian file with tightly packed rows, stored top-down; a test sets
// Size and whatever departs from that.
struct DataInfo : IImageLoader::IDataInfo {
    u32 Size = 0;
    u32 Pitch0 = 0;
    u32 FaceStart = 0;
    bool Little = true;
    bool Flip = false;
    u32 getFileDataSize() const override { return Size; }
    // Only level 0 can be given padded rows; deeper levels report 0, the same value that the tests
    // with packed data use.
    u32 getFilePitch(u8 level) const override { return level == 0 ? Pitch0 : 0; }
    u32 getFaceStartOffset() const override { return FaceStart; }
    bool isLittleEndian() const override { return Little; }
    bool needsFlip() const override { return Flip; }
};

// Distinct bytes: face f, byte i.
std::string pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    // Seed 1 gives 32, 39, 46 and so on. Because 31 is odd, two seeds less than 256 apart differ
    // at every index, so a face read from the wrong offset cannot match by its position alone.
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)((i * 7 + seed * 31 + 1) & 0xFF);
    return s;
}

boost::intrusive_ptr<TestTexture> make(const STextureDesc& d)
{
    // With false the pointer takes over the reference the new object starts with; adding another
    // would keep the texture from ever being deleted.
    return boost::intrusive_ptr<TestTexture>(new TestTexture("t", d), false);
}

std::string levelBytes(const TestTexture& t, u32 face, u8 level)
{
    const u8* p = t.getClientLevelData(face, level);
    // A missing level becomes an empty string, so the comparison fails instead of reading through
    // null.
    return p ? std::string((const char*)p, t.getLevelSize(level)) : std::string();
}

// The texture is returned even when ok is false, so that failure tests can still check its map
// nesting count.
struct Loaded {
    boost::intrusive_ptr<TestTexture> tex;
    bool ok;
    int reads;
};

Loaded load(const std::string& bytes, const DataInfo& info, const STextureDesc& fileDesc, const STextureDesc& texDesc,
            bool levelZeroOnly = false)
{
    Loaded r;
    r.tex = make(texDesc);
    // This has to precede loadData: it puts the texture into the state under test, including
    // level-zero-only mode, without supplying any bytes.
    r.tex->setData(nullptr, true, levelZeroOnly);
    boost::intrusive_ptr<CountingFile> f(new CountingFile(bytes), false);
    r.ok = IImageLoader::loadData(f.get(), info, fileDesc, r.tex);
    r.reads = f->Reads;
    return r;
}

} // namespace

TEST(ImageLoaderFrameworkTest, MatchingLayoutIsOneRead)
{
    testkit::ImageLogRecorder log;
    const STextureDesc d(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 8, 4, 1, true);
    // The full chain of an 8x4 RGBA image: 128 + 32 + 8 + 4 = 172 bytes in four levels, which
    // makes 3 the last level index.
    const std::string data = pattern(172, 1);
    DataInfo info;
    info.Size = (u32)data.size();
    Loaded r = load(data, info, d, d);
    ASSERT_TRUE(r.ok);
    // A single read shows that the chain was taken in one piece and not level by level.
    EXPECT_EQ(1, r.reads);
    EXPECT_EQ(0, r.tex->getMapNestingCount());
    EXPECT_EQ(0, std::memcmp(r.tex->getClientData(), data.data(), data.size()));
    EXPECT_TRUE(r.tex->isLevelDirty(0, 3));
    EXPECT_TRUE(log.lines.empty());
}

TEST(ImageLoaderFrameworkTest, CubeFacesLandAtPaddedOffsets)
{
    // 4x4 RGB: 48 bytes per face, padded to 128 in the texture.
    const STextureDesc d(ETT_CUBE_MAP, EPF_R8G8B8, ETL_LINEAR, 0, 4, 4, 1, false);
    std::string data;
    for (int f = 0; f < 6; ++f)
        data += pattern(48, f);
    DataInfo info;
    info.Size = (u32)data.size();
    Loaded r = load(data, info, d, d);
    ASSERT_TRUE(r.ok);
    // Faces lie 48 bytes apart in the file but 128 apart in the texture, so one read cannot place
    // them all.
    EXPECT_EQ(6, r.reads);
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(pattern(48, f), levelBytes(*r.tex, f, 0)) << "face " << f;
    EXPECT_EQ((u8*)r.tex->getClientData() + 5 * 128, r.tex->getClientLevelData(5, 0));
}

TEST(ImageLoaderFrameworkTest, SurplusFileLevelsAreSkippedWithAWarning)
{
    testkit::ImageLogRecorder log;
    // File: cube, 4x4 RGBA with 3 levels per face (64 + 16 + 4 bytes). Texture: one level.
    STextureDesc fileDesc(ETT_CUBE_MAP, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 1, true);
    STextureDesc texDesc = fileDesc;
    texDesc.HasMipmaps = false;
    std::string data;
    // Each face is followed by its own small levels, so face 1 starts at byte 84. Without skipping
    // the 20 surplus bytes, it would be read from byte 64.
    for (int f = 0; f < 6; ++f)
        data += pattern(64, f) + pattern(20, 100 + f);
    DataInfo info;
    info.Size = (u32)data.size();
    Loaded r = load(data, info, fileDesc, texDesc);
    ASSERT_TRUE(r.ok);
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(pattern(64, f), levelBytes(*r.tex, f, 0)) << "face " << f;
    int warnings = 0;
    for (const std::string& l : log.lines)
        if (l == "loading tex.bin: superfluous texture data (texture file has mipmaps but texture requests none)")
            ++warnings;
    // All six faces carry surplus levels, yet the message may appear just once per load.
    EXPECT_EQ(1, warnings);
}

TEST(ImageLoaderFrameworkTest, LevelZeroOnlyCubeTakesEachFacesFirstLevel)
{
    STextureDesc d(ETT_CUBE_MAP, EPF_R8G8B8A8, ETL_LINEAR, 0, 4, 4, 1, true);
    std::string data;
    for (int f = 0; f < 6; ++f)
        data += pattern(64, f) + pattern(20, 50 + f);
    DataInfo info;
    info.Size = (u32)data.size();
    Loaded r = load(data, info, d, d, true);
    ASSERT_TRUE(r.ok);
    // Guards the test's premise: in another mode the comparisons below could pass without covering
    // this case.
    ASSERT_TRUE(r.tex->isLevelZeroOnly());
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(pattern(64, f), levelBytes(*r.tex, f, 0)) << "face " << f;
}

TEST(ImageLoaderFrameworkTest, TruncatedLevelZeroIsAReadError)
{
    testkit::ImageLogRecorder log;
    const STextureDesc d(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 8, 8, 1, false);
    const std::string data = pattern(100, 1);
    DataInfo info;
    // The described size is right for 8x8 RGBA, but the file holds only 100 bytes, so the failure
    // has to come from the read itself.
    info.Size = 256;
    Loaded r = load(data, info, d, d);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.contains("loading tex.bin: read error", ELL_ERROR));
    EXPECT_EQ(0, r.tex->getMapNestingCount());
}

TEST(ImageLoaderFrameworkTest, BigEndianSixteenBitDataIsSwapped)
{
    const STextureDesc d(ETT_2D, EPF_L16, ETL_LINEAR, 0, 2, 2, 1, false);
    const std::string data("\x12\x34\x56\x78\x9A\xBC\xDE\xF0", 8);
    DataInfo info;
    info.Size = 8;
    info.Little = false;
    Loaded r = load(data, info, d, d);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::string("\x34\x12\x78\x56\xBC\x9A\xF0\xDE", 8), levelBytes(*r.tex, 0, 0));
    // Compressed data is never swapped.
    const STextureDesc c(ETT_2D, EPF_COMPRESSED_ETC_RGB, ETL_LINEAR, 0, 4, 4, 1, false);
    // One 4x4 ETC block is also 8 bytes, so the same data and the same big-endian info can be
    // reused.
    Loaded e = load(data, info, c, c);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(data, levelBytes(*e.tex, 0, 0));
}

TEST(ImageLoaderFrameworkTest, WiderTextureFormatConvertsEveryLevel)
{
    // File RGB 4x2 with mips (24 + 6 + 3 bytes) into an RGBA texture.
    STextureDesc fileDesc(ETT_2D, EPF_R8G8B8, ETL_LINEAR, 0, 4, 2, 1, true);
    STextureDesc texDesc = fileDesc;
    texDesc.Format = EPF_R8G8B8A8;
    const std::string data = pattern(33, 3);
    DataInfo info;
    info.Size = 33;
    Loaded r = load(data, info, fileDesc, texDesc);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(3, r.tex->getLevelCount());
    // Runs on through all levels: 8 + 2 + 1 pixels of 3 bytes make the 33 checked at the end.
    size_t src = 0;
    for (u8 l = 0; l < 3; ++l) {
        const std::string got = levelBytes(*r.tex, 0, l);
        for (size_t px = 0; px < got.size() / 4; ++px, src += 3) {
            EXPECT_EQ(data.substr(src, 3), got.substr(px * 4, 3)) << "level " << (int)l << " pixel " << px;
            EXPECT_EQ('\xFF', got[px * 4 + 3]);
        }
    }
    EXPECT_EQ(33u, src);
}

TEST(ImageLoaderFrameworkTest, EqualWidthFormatsConvertInPlace)
{
    const STextureDesc fileDesc(ETT_2D, EPF_B8G8R8A8, ETL_LINEAR, 0, 2, 1, 1, false);
    STextureDesc texDesc = fileDesc;
    texDesc.Format = EPF_R8G8B8A8;
    const std::string data("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    DataInfo info;
    info.Size = 8;
    Loaded r = load(data, info, fileDesc, texDesc);
    ASSERT_TRUE(r.ok);
    // Bytes 0 and 2 of each pixel trade places, while green and alpha stay where they are.
    EXPECT_EQ(std::string("\x03\x02\x01\x04\x07\x06\x05\x08", 8), levelBytes(*r.tex, 0, 0));
}

TEST(ImageLoaderFrameworkTest, PaddedFileRowsAndFlip)
{
    // 2x2 RGBA rows padded to 12 bytes, stored bottom-up.
    const STextureDesc d(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 2, 2, 1, false);
    std::string data = std::string("ABCDEFGH", 8) + std::string(4, 'x') + std::string("abcdefgh", 8) +
                       std::string(4, 'x');
    DataInfo info;
    info.Size = (u32)data.size();
    info.Pitch0 = 12;
    info.Flip = true;
    Loaded r = load(data, info, d, d);
    ASSERT_TRUE(r.ok);
    // The 'x' padding is dropped and the second file row comes out first.
    EXPECT_EQ("abcdefghABCDEFGH", levelBytes(*r.tex, 0, 0));
}

TEST(ImageLoaderFrameworkTest, HostilePitchesAndSizesFailCleanly)
{
    testkit::ImageLogRecorder log;
    const STextureDesc d(ETT_2D, EPF_R8G8B8A8, ETL_LINEAR, 0, 16, 16, 1, true);
    // A tight row is 64 bytes. In order: a pitch shorter than a row, a size below one padded row,
    // no data at all, and a pitch whose product with 16 rows exceeds 32 bits.
    struct Case {
        u32 size, pitch;
    } cases[] = {{1024, 4}, {64, 64 + 4}, {0, 128}, {2000, 0xFFFFFFF0u}};
    for (const Case& c : cases) {
        DataInfo info;
        info.Size = c.size;
        info.Pitch0 = c.pitch;
        // The 2000 real bytes exceed the 1364 of a tight chain, so a loader that ignored size and
        // pitch would wrongly succeed.
        Loaded r = load(pattern(2000, 1), info, d, d);
        EXPECT_FALSE(r.ok) << c.size << " " << c.pitch;
        EXPECT_EQ(0, r.tex->getMapNestingCount());
    }
}

}  // namespace test_ImageLoaderFrameworkTest
}  // namespace
