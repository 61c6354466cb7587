#include "eng/video/PixelFormatConvert.h"
#include "eng/video/TextureDecompress.h"

#include "support/ImageLogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
namespace test_TextureDecompressTest {

using namespace eng;
using namespace eng::video;

namespace {

typedef std::vector<u8> Bytes;

// ------------------------------------------------------------------ ETC1

// ETC1 intensity modifiers as the format defines them: pixel index 0 -> +a,
// 1 -> +b, 2 -> -a, 3 -> -b, with (a, b) per table code word.
const int EtcSmall[8] = {2, 5, 9, 13, 18, 24, 33, 47};
const int EtcLarge[8] = {8, 17, 29, 42, 60, 80, 106, 183};

int etcModifier(int code, int index)
{
    switch (index) {
    case 0:
        return EtcSmall[code];
    case 1:
        return EtcLarge[code];
    case 2:
        return -EtcSmall[code];
    default:
        return -EtcLarge[code];
    }
}

int clamp255(int v) { return std::min(255, std::max(0, v)); }

struct EtcBlockSpec {
    int base1[3], base2[3]; // 8-bit base colours
    int code1, code2;
    bool flip;
    int index[4][4]; // [y][x]
};

// Builds the 8 bytes: bytes 0-2 given, byte 3 from codes and flags, then the
// index bits (pixel (x, y) at bit 4x + y, most significant bits first).
Bytes etcBlock(const u8 colourBytes[3], int code1, int code2, bool differential, bool flip, const int index[4][4])
{
    Bytes b(8, 0);
    b[0] = colourBytes[0];
    b[1] = colourBytes[1];
    b[2] = colourBytes[2];
    b[3] = (u8)((code1 << 5) | (code2 << 2) | (differential ? 2 : 0) | (flip ? 1 : 0));
    unsigned msb = 0, lsb = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            msb |= (unsigned)((index[y][x] >> 1) & 1) << (4 * x + y);
            lsb |= (unsigned)(index[y][x] & 1) << (4 * x + y);
        }
    b[4] = (u8)(msb >> 8);
    b[5] = (u8)msb;
    b[6] = (u8)(lsb >> 8);
    b[7] = (u8)lsb;
    return b;
}

Bytes expectedEtc(const EtcBlockSpec& s)
{
    Bytes out(48);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool second = s.flip ? y >= 2 : x >= 2;
            const int* base = second ? s.base2 : s.base1;
            const int mod = etcModifier(second ? s.code2 : s.code1, s.index[y][x]);
            for (int c = 0; c < 3; ++c)
                out[(y * 4 + x) * 3 + c] = (u8)clamp255(base[c] + mod);
        }
    return out;
}

TEST(TextureDecompressTest, EtcIndividualModeSideBySide)
{
    // Base colours 4-bit (8, 4, 2) and (F, 0, 1), widened by 17.
    const u8 colours[3] = {0x8F, 0x40, 0x21};
    EtcBlockSpec spec = {{0x88, 0x44, 0x22}, {0xFF, 0x00, 0x11}, 0, 7, false, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            spec.index[y][x] = (x + y) & 3;
    const Bytes block = etcBlock(colours, 0, 7, false, false, spec.index);

    Bytes out(48, 0xEE);
    u8* p = out.data();
    EXPECT_TRUE(ETCDecompress(block.data(), &p, 4, 4));
    EXPECT_EQ(out, expectedEtc(spec));
    // Spot checks worked out by hand: (0,0) index 0 of code 0 -> +2; (3,0) index 3 of code 7 -> -183.
    EXPECT_EQ(out[0], 0x88 + 2);
    EXPECT_EQ(out[3 * 3 + 0], 0xFF - 183);
    EXPECT_EQ(out[3 * 3 + 1], 0);
}

TEST(TextureDecompressTest, EtcDifferentialModeStacked)
{
    // Red 16 and 16-1, green 28 and 28+3, blue 0 and 0+2 (5-bit), widened by replication.
    const u8 colours[3] = {(16 << 3) | 7, (28 << 3) | 3, (0 << 3) | 2};
    EtcBlockSpec spec = {{132, 231, 0}, {123, 255, 16}, 3, 5, true, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            spec.index[y][x] = (3 * x + y) & 3;
    const Bytes block = etcBlock(colours, 3, 5, true, true, spec.index);
    Bytes out(48, 0xEE);
    u8* p = out.data();
    EXPECT_TRUE(ETCDecompress(block.data(), &p, 4, 4));
    EXPECT_EQ(out, expectedEtc(spec));
    // (0,3) is in the lower half: index (0 + 3) & 3 = 3 of code 5 -> -80 on green 255.
    EXPECT_EQ(out[(3 * 4 + 0) * 3 + 1], 255 - 80);
}

TEST(TextureDecompressTest, EtcClampsAtBothEnds)
{
    // Left half base 0xEE with +47 (code 7, index 0); right half base 0 with -8 (code 0, index 3).
    const u8 colours[3] = {0xE0, 0xE0, 0xE0};
    int index[4][4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            index[y][x] = x < 2 ? 0 : 3;
    const Bytes block = etcBlock(colours, 7, 0, false, false, index);
    Bytes out(48);
    u8* p = out.data();
    ETCDecompress(block.data(), &p, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[(y * 4 + x) * 3 + c], x < 2 ? 255 : 0) << x << "," << y;
}

// Four different blocks of an 8 x 8 image, decoded block by block as reference.
struct EtcImage {
    Bytes data;
    Bytes reference; // 8 x 8 RGB
};

EtcImage makeEtcImage()
{
    EtcImage img;
    img.reference.assign(8 * 8 * 3, 0);
    for (int b = 0; b < 4; ++b) {
        EtcBlockSpec spec = {{17 * b, 34, 255 - 17 * b}, {204, 17 * (b + 3), 51}, b, 7 - b, (b & 1) != 0, {}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                spec.index[y][x] = (x * 2 + y + b) & 3;
        const u8 colours[3] = {(u8)((b << 4) | 0xC), (u8)(0x20 | (b + 3)), (u8)(((15 - b) << 4) | 3)};
        const Bytes block = etcBlock(colours, b, 7 - b, false, (b & 1) != 0, spec.index);
        img.data.insert(img.data.end(), block.begin(), block.end());
        const Bytes px = expectedEtc(spec);
        const int bx = b % 2, by = b / 2;
        for (int y = 0; y < 4; ++y)
            std::memcpy(&img.reference[((by * 4 + y) * 8 + bx * 4) * 3], &px[y * 12], 12);
    }
    return img;
}

TEST(TextureDecompressTest, EtcSizesThatAreNotWholeBlocks)
{
    const EtcImage img = makeEtcImage();
    struct {
        unsigned w, h;
    } sizes[] = {{8, 8}, {8, 4}, {6, 6}, {5, 7}, {2, 2}, {1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Data in row-major block order for this width: blocks per row = ceil(w / 4).
        const unsigned bpr = (s.w + 3) / 4, rows = (s.h + 3) / 4;
        Bytes data;
        for (unsigned by = 0; by < rows; ++by)
            for (unsigned bx = 0; bx < bpr; ++bx)
                data.insert(data.end(), img.data.begin() + (by * 2 + bx) * 8, img.data.begin() + (by * 2 + bx) * 8 + 8);
        Bytes out(s.w * s.h * 3 + 8, 0xEE);
        u8* p = out.data();
        EXPECT_TRUE(ETCDecompress(data.data(), &p, s.w, s.h));
        for (unsigned y = 0; y < s.h; ++y)
            EXPECT_EQ(0, std::memcmp(&out[y * s.w * 3], &img.reference[y * 8 * 3], s.w * 3)) << "row " << y;
        for (std::size_t i = s.w * s.h * 3; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE);
    }
}

TEST(TextureDecompressTest, EtcThroughConvert)
{
    const EtcImage img = makeEtcImage();
    testkit::ImageLogRecorder log;

    // R8G8B8 at the natural pitch: decoded straight into the destination.
    Bytes rgb(8 * 8 * 3);
    ASSERT_TRUE(pixel_format::convert(EPF_COMPRESSED_ETC_RGB, img.data.data(), 0, EPF_R8G8B8, rgb.data(), 0, 8, 8,
                                      false));
    EXPECT_EQ(rgb, img.reference);

    // Any other destination goes through R8G8B8 and the ordinary conversion.
    Bytes rgba(8 * 8 * 4 + 4, 0xEE);
    ASSERT_TRUE(pixel_format::convert(EPF_COMPRESSED_ETC_RGB, img.data.data(), 0, EPF_R8G8B8A8, rgba.data(), 0, 8,
                                      8, true));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const u8* d = &rgba[((7 - y) * 8 + x) * 4];
            const u8* r = &img.reference[(y * 8 + x) * 3];
            EXPECT_EQ(Bytes(d, d + 4), (Bytes{r[0], r[1], r[2], 255})) << x << "," << y;
        }
    EXPECT_EQ(rgba[256], 0xEE);
    EXPECT_FALSE(log.hasError());

    EXPECT_FALSE(pixel_format::convert(EPF_COMPRESSED_ETC_RGB, img.data.data(), 3, EPF_R8G8B8, rgb.data(), 0, 8, 8,
                                       false));
    EXPECT_TRUE(log.contains("non \"natural\" pitch size not supported", ELL_ERROR));
}

// ------------------------------------------------------------------ PVRTC

u32 opaqueA(int r5, int g5, int b4) { return 0x8000u | (u32)(r5 << 10) | (u32)(g5 << 5) | (u32)(b4 << 1); }
u32 opaqueB(int r5, int g5, int b5) { return 0x8000u | (u32)(r5 << 10) | (u32)(g5 << 5) | (u32)b5; }

void putBlock(Bytes& data, u32 index, u32 modulation, u32 colour)
{
    if (data.size() < (index + 1) * 8)
        data.resize((index + 1) * 8, 0);
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + i] = (u8)(modulation >> (8 * i));
        data[index * 8 + 4 + i] = (u8)(colour >> (8 * i));
    }
}

// Morton order written out for the test: y bits on even positions, x bits on odd ones.
u32 morton(u32 xBlocks, u32 yBlocks, u32 bx, u32 by)
{
    u32 k = 0;
    while ((2u << k) <= std::min(xBlocks, yBlocks))
        ++k;
    u32 index = 0;
    for (u32 i = 0; i < k; ++i)
        index |= (((by >> i) & 1) << (2 * i)) | (((bx >> i) & 1) << (2 * i + 1));
    return index | ((xBlocks > yBlocks ? bx >> k : by >> k) << (2 * k));
}

int widen5(int v) { return (v << 3) | (v >> 2); }

TEST(TextureDecompressTest, PvrtcDataSizes)
{
    EXPECT_EQ(PVRTCDataSize(0, 4, 4), 32u);
    EXPECT_EQ(PVRTCDataSize(1, 8, 4), 32u);
    EXPECT_EQ(PVRTCDataSize(0, 16, 16), 128u);
    EXPECT_EQ(PVRTCDataSize(1, 16, 16), 64u);
    EXPECT_EQ(PVRTCDataSize(0, 1, 1), 32u);
    EXPECT_EQ(PVRTCDataSize(0, 32, 8), 128u);
}

TEST(TextureDecompressTest, PvrtcUniformOpaqueBlocks)
{
    // A = (20, 10, blue 4-bit 5 -> 5-bit 10), B = (3, 31, 17).
    const u32 colour = opaqueA(20, 10, 5) | (opaqueB(3, 31, 17) << 16);
    const Bytes a = {(u8)widen5(20), (u8)widen5(10), (u8)widen5(10), 255};
    const Bytes b = {(u8)widen5(3), (u8)widen5(31), (u8)widen5(17), 255};

    // Modulation value (x + 2y) & 3 per pixel: weights 0, 3, 5, 8.
    u32 modulation = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            modulation |= (u32)((x + 2 * y) & 3) << (2 * (4 * y + x));
    Bytes data;
    for (u32 i = 0; i < 4; ++i)
        putBlock(data, i, modulation, colour);

    Bytes out(4 * 4 * 4 + 4, 0xEE);
    PVRTCDecompress(data.data(), 0, 4, 4, out.data());
    const int weights[4] = {0, 3, 5, 8};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int w = weights[(x + 2 * y) & 3];
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(out[(y * 4 + x) * 4 + k], (a[k] * 8 + (b[k] - a[k]) * w) >> 3)
                    << x << "," << y << " channel " << k;
        }
    EXPECT_EQ(out[64], 0xEE);
    // The two ends by name: weight 0 is colour A, weight 8 colour B.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), a);
    EXPECT_EQ(Bytes(out.begin() + (3 * 4 + 1) * 4, out.begin() + (3 * 4 + 1) * 4 + 4), b); // (1,3): 7 & 3 = 3
}

TEST(TextureDecompressTest, PvrtcTranslucentColours)
{
    // A: alpha 5*2, red C, green 3 (4-bit), blue 6 (3-bit); B: alpha 2*2, red 1, green F, blue 8 (4-bit).
    const u32 colourA = (5u << 12) | (0xCu << 8) | (3u << 4) | (6u << 1);
    const u32 colourB = (2u << 12) | (1u << 8) | (0xFu << 4) | 8u;
    const Bytes a = {206, 49, 222, 170};
    const Bytes b = {16, 255, 140, 68};
    for (u32 modulation : {0x00000000u, 0xFFFFFFFFu}) {
        Bytes data;
        for (u32 i = 0; i < 4; ++i)
            putBlock(data, i, modulation, colourA | (colourB << 16));
        Bytes out(64);
        PVRTCDecompress(data.data(), 0, 4, 4, out.data());
        const Bytes& expected = modulation ? b : a;
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ(Bytes(out.begin() + p * 4, out.begin() + p * 4 + 4), expected) << "pixel " << p;
    }
}

TEST(TextureDecompressTest, PvrtcPunchThrough)
{
    // Mode flag set (bit 0 of the colour word): values 0, 1, 2, 3 weigh 0, 4, 4, 8 and 2 clears alpha.
    const u32 colour = opaqueA(0, 0, 0) | 1u | (opaqueB(31, 31, 31) << 16);
    u32 modulation = 0;
    for (int p = 0; p < 16; ++p)
        modulation |= (u32)(p & 3) << (2 * p);
    Bytes data;
    for (u32 i = 0; i < 4; ++i)
        putBlock(data, i, modulation, colour);
    Bytes out(64);
    PVRTCDecompress(data.data(), 0, 4, 4, out.data());
    const Bytes expected[4] = {{0, 0, 0, 255}, {127, 127, 127, 255}, {127, 127, 127, 0}, {255, 255, 255, 255}};
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(Bytes(out.begin() + p * 4, out.begin() + p * 4 + 4), expected[p & 3]) << "pixel " << p;
}

TEST(TextureDecompressTest, PvrtcBilinearColoursAcrossTwiddledBlocks)
{
    // 8 x 8 at 4 bpp: 2 x 2 blocks, colour A red (0, 8, 16, 31) for blocks (0,0), (1,0), (0,1), (1,1).
    const int red[2][2] = {{0, 16}, {8, 31}}; // [bx][by]
    Bytes data;
    for (u32 by = 0; by < 2; ++by)
        for (u32 bx = 0; bx < 2; ++bx)
            putBlock(data, morton(2, 2, bx, by), 0, opaqueA(red[bx][by], 0, 0) | (opaqueB(0, 0, 0) << 16));
    ASSERT_EQ(data.size(), 32u);
    Bytes out(8 * 8 * 4);
    PVRTCDecompress(data.data(), 0, 8, 8, out.data());
    auto r = [&](int x, int y) { return (int)out[(y * 8 + x) * 4]; };
    // Pixels at u = v = 0 take one block's colour.
    EXPECT_EQ(r(2, 2), 0);
    EXPECT_EQ(r(6, 2), widen5(8));
    EXPECT_EQ(r(2, 6), widen5(16));
    EXPECT_EQ(r(6, 6), widen5(31));
    // Between four blocks (wrapping round at the edge): the mean, 2 * 55 + (110 >> 5).
    EXPECT_EQ(r(0, 0), 113);
    EXPECT_EQ(r(4, 4), 113);
    // One step right of a block centre: (3P + Q) * 4 >> 1 with P = 0, Q = 8.
    EXPECT_EQ(r(3, 2), 16);
    // One step down: 4 * 16 >> 1 = 32, + 1.
    EXPECT_EQ(r(2, 3), 33);
    // Green and blue are 0 throughout, alpha opaque.
    for (int p = 0; p < 64; ++p) {
        EXPECT_EQ(out[p * 4 + 1], 0);
        EXPECT_EQ(out[p * 4 + 3], 255);
    }
}

TEST(TextureDecompressTest, PvrtcMortonOrderOfLargerImages)
{
    struct {
        int twoBit, width, height;
    } cases[] = {{0, 16, 16}, {0, 16, 8}, {0, 8, 32}, {1, 32, 8}, {1, 16, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.twoBit ? " 2bpp" : " 4bpp"));
        const int bw = c.twoBit ? 8 : 4;
        const u32 xb = (u32)std::max(2, c.width / bw), yb = (u32)(c.height < 8 ? 2 : c.height / 4);
        Bytes data(PVRTCDataSize(c.twoBit, c.width, c.height), 0);
        for (u32 by = 0; by < yb; ++by)
            for (u32 bx = 0; bx < xb; ++bx)
                putBlock(data, morton(xb, yb, bx, by), 0, opaqueA((int)(bx * 4 + by) % 32, (int)by, 0));
        ASSERT_EQ(data.size(), xb * yb * 8);
        Bytes out((std::size_t)c.width * c.height * 4);
        PVRTCDecompress(data.data(), c.twoBit, c.width, c.height, out.data());
        for (u32 by = 0; by < yb; ++by)
            for (u32 bx = 0; bx < xb; ++bx) {
                const int x = (int)bx * bw + bw / 2, y = (int)by * 4 + 2;
                EXPECT_EQ(out[(y * c.width + x) * 4], widen5((int)(bx * 4 + by) % 32)) << bx << "," << by;
                EXPECT_EQ(out[(y * c.width + x) * 4 + 1], widen5((int)by)) << bx << "," << by;
            }
    }
}

// 2 bpp blocks with A black and B white, all four blocks the same.
Bytes twoBitImage(u32 modulation, bool modeFlag)
{
    const u32 colour = opaqueA(0, 0, 0) | (modeFlag ? 1u : 0u) | (opaqueB(31, 31, 31) << 16);
    Bytes data;
    for (u32 i = 0; i < 4; ++i)
        putBlock(data, i, modulation, colour);
    return data;
}

TEST(TextureDecompressTest, PvrtcTwoBitModulationModes)
{
    // Flag clear: one bit per pixel at 8y + x.
    {
        u32 modulation = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x * y + x) & 1)
                    modulation |= 1u << (8 * y + x);
        const Bytes data = twoBitImage(modulation, false);
        Bytes out(8 * 4 * 4);
        PVRTCDecompress(data.data(), 1, 8, 4, out.data());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(out[(y * 8 + x) * 4], ((x * y + x) & 1) ? 255 : 0) << x << "," << y;
    }
    // Flag set: stored values 3 on rows 0 and 2, 0 on rows 1 and 3; the others come from neighbours.
    struct {
        u32 modulation;
        const char* name;
        int weight[2][2]; // [row parity][x parity]
    } modes[] = {
        {0x00FF00FFu, "vertical", {{8, 0}, {8, 0}}},
        {0x00EF00FFu, "horizontal", {{8, 8}, {0, 0}}},
        {0x00FF00FEu, "both", {{8, 4}, {4, 0}}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        const Bytes data = twoBitImage(m.modulation, true);
        Bytes out(8 * 4 * 4);
        PVRTCDecompress(data.data(), 1, 8, 4, out.data());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(out[(y * 8 + x) * 4], (255 * m.weight[y & 1][x & 1]) >> 3) << x << "," << y;
    }
}

TEST(TextureDecompressTest, PvrtcThroughConvert)
{
    const u32 colour = opaqueA(31, 0, 0) | (opaqueB(0, 0, 31) << 16);
    Bytes data;
    for (u32 i = 0; i < 4; ++i)
        putBlock(data, i, 0xFF00FF00u, colour); // rows 0, 2 colour A; rows 1, 3 colour B

    testkit::ImageLogRecorder log;
    // Fast path: straight into R8G8B8A8, no warning.
    Bytes rgba(64);
    ASSERT_TRUE(pixel_format::convert(EPF_COMPRESSED_RGB_PVRTC_4BPP, data.data(), 0, EPF_R8G8B8A8, rgba.data(), 0,
                                      4, 4, false));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Bytes(rgba.begin() + 16, rgba.begin() + 20), (Bytes{0, 0, 255, 255}));

    // Flipped fast path: decoded in place, then the rows swapped.
    Bytes flipped(64);
    ASSERT_TRUE(pixel_format::convert(EPF_COMPRESSED_RGB_PVRTC_4BPP, data.data(), 0, EPF_R8G8B8A8, flipped.data(), 0,
                                      4, 4, true));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(&flipped[y * 16], &rgba[(3 - y) * 16], 16));

    // Slow path: a warning, then the ordinary conversion.
    Bytes r565(32);
    ASSERT_TRUE(pixel_format::convert(EPF_COMPRESSED_RGB_PVRTC_4BPP, data.data(), 0, EPF_R5G6B5, r565.data(), 0, 4,
                                      4, false));
    EXPECT_TRUE(log.contains("slow path decompression|destination is not R8G8B8A8", ELL_WARNING));
    EXPECT_EQ(r565[0], 0x00);
    EXPECT_EQ(r565[1], 0xF8);
    EXPECT_EQ(r565[8], 0x1F);
    EXPECT_EQ(r565[9], 0x00);

    // Sizes the decoder's wrap-around cannot handle are refused.
    log.clear();
    EXPECT_FALSE(pixel_format::convert(EPF_COMPRESSED_RGB_PVRTC_4BPP, data.data(), 0, EPF_R8G8B8A8, rgba.data(), 0,
                                       3, 4, false));
    EXPECT_TRUE(log.hasError());
}

} // namespace

}  // namespace test_TextureDecompressTest
}  // namespace
