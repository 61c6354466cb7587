// The SWF value types: bit-packed readers, colour arithmetic and the finite filter.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/stream.h"
#include "authoring/SwfWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {
namespace test_ValueTypesTest {

using namespace fplayer;
using authoring::SwfWriter;

namespace {

// The members are built in declaration order, and each leans on the one before: file is opened
// over block's storage and in reads through a pointer to file. Reordering them would hand out the
// address of something not yet constructed.
struct Reader {
    explicit Reader(const std::vector<uint8_t>& bytes)
        : block(bytes.begin(), bytes.end()), file(ut_file::memory_buffer, (int)block.size(), block.data()),
          in(&file, false)
    {
    }
    std::vector<uint8_t> block;
    ut_file file;
    stream in;
};

rgba rgbaOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return rgba(r, g, b, a); }

} // namespace

TEST(ValueTypes, MatrixOfOneZeroByteIsIdentityAndLeavesTheLastBit)
{
    // From the top bit, 0x01 holds a clear scale flag, a clear rotate flag and a five-bit
    // translation width of 0, which leaves only the final 1 unread.
    Reader r({0x01});
    matrix m;
    // A stale translation, so the test fails if read() leaves untouched the fields the record
    // omits.
    m.m_[0][2] = 5;
    m.read(&r.in);
    EXPECT_EQ(m, matrix::identity);
    EXPECT_EQ(1u, r.in.read_uint(1)) << "seven bits read, the eighth is next";
}

TEST(ValueTypes, MatrixReadsFixedScaleRotateSkewAndTranslation)
{
    SwfWriter w;
    SwfWriter::Matrix rec;
    rec.hasScale = true;
    // Scale and skew travel as 16.16 fixed point, so -2.5 is stored as -163840. The values chosen
    // here are exact in binary, and the two skews differ so that swapping them would show.
    rec.scaleX = 1.0; // 0x10000
    rec.scaleY = -2.5;
    rec.hasRotate = true;
    rec.rotate0 = 0.25;
    rec.rotate1 = -0.5;
    // Translation is a plain integer and comes back unscaled.
    rec.translateX = -300;
    rec.translateY = 77;
    w.matrix(rec);
    Reader r(w.data());
    matrix m;
    m.read(&r.in);
    EXPECT_FLOAT_EQ(1.0f, m.m_[0][0]);
    EXPECT_FLOAT_EQ(-2.5f, m.m_[1][1]);
    EXPECT_FLOAT_EQ(0.25f, m.m_[1][0]) << "RotateSkew0 goes to m10";
    EXPECT_FLOAT_EQ(-0.5f, m.m_[0][1]) << "RotateSkew1 goes to m01";
    EXPECT_FLOAT_EQ(-300.0f, m.m_[0][2]);
    EXPECT_FLOAT_EQ(77.0f, m.m_[1][2]);
}

TEST(ValueTypes, CxformMultiplyOf256IsOneWithAndWithoutAlpha)
{
    for (bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "CXFORMWITHALPHA" : "CXFORM");
        SwfWriter w;
        SwfWriter::Cxform rec;
        rec.hasMult = true;
        rec.hasAdd = true;
        rec.mult[1] = 128;
        rec.add[0] = 5;
        rec.add[3] = -20;
        w.cxform(rec, withAlpha);
        Reader r(w.data());
        cxform c;
        if (withAlpha)
            c.read_rgba(&r.in);
        else
            c.read_rgb(&r.in);
        EXPECT_FLOAT_EQ(1.0f, c.m_[0][0]);
        EXPECT_FLOAT_EQ(0.5f, c.m_[1][0]);
        EXPECT_FLOAT_EQ(5.0f, c.m_[0][1]);
        EXPECT_FLOAT_EQ(withAlpha ? -20.0f : 0.0f, c.m_[3][1]) << "alpha add only in the alpha form";
        // Red is 10 * 1 + 5 = 15 and green 20 * 128/256 = 10. Alpha is 40 - 20 = 20 when its
        // addend was read, and stays 40 otherwise.
        const rgba out = c.transform(rgbaOf(10, 20, 30, 40));
        EXPECT_EQ(15, out.m_r);
        EXPECT_EQ(10, out.m_g);
        EXPECT_EQ(withAlpha ? 20 : 40, out.m_a);
    }
}

TEST(ValueTypes, CxformTransformClampsAndTruncates)
{
    // In order: 400 clamps to 255, -100 clamps to 0, 127.9 and 127.5 both truncate to 127, 77
    // passes through, and a NaN product gives 0.
    const struct {
        float mult, add;
        uint8_t in, out;
    } cases[] = {
        {2, 0, 200, 255}, {1, -300, 200, 0}, {1, 127.9f, 0, 127}, {0.5f, 0, 255, 127}, {1, 0, 77, 77},
        {std::numeric_limits<float>::quiet_NaN(), 0, 10, 0},
    };
    for (const auto& c : cases) {
        cxform cx;
        cx.m_[0][0] = c.mult;
        cx.m_[0][1] = c.add;
        EXPECT_EQ(c.out, cx.transform(rgbaOf(c.in, 0, 0, 0)).m_r) << c.mult << " x " << (int)c.in << " + " << c.add;
    }
}

TEST(ValueTypes, CxformClampAndConcatenateStayFinite)
{
    // Multipliers are held to 0..1 and addends to -255..255; NaN becomes 0.
    cxform c;
    c.m_[0][0] = 3;
    c.m_[1][0] = -1;
    c.m_[0][1] = 400;
    c.m_[1][1] = -400;
    c.m_[2][0] = std::numeric_limits<float>::quiet_NaN();
    c.clamp();
    EXPECT_EQ(1.0f, c.m_[0][0]);
    EXPECT_EQ(0.0f, c.m_[1][0]);
    EXPECT_EQ(255.0f, c.m_[0][1]);
    EXPECT_EQ(-255.0f, c.m_[1][1]);
    EXPECT_EQ(0.0f, c.m_[2][0]);

    // The other transform applies first, so its addend is scaled by big's multiplier: FLT_MAX * 4
    // and FLT_MAX * 10 both overflow.
    cxform big, other;
    big.m_[0][0] = FLT_MAX;
    other.m_[0][0] = 4;
    other.m_[0][1] = 10;
    big.concatenate(other);
    EXPECT_EQ(0.0f, big.m_[0][0]) << "an overflowing product is stored as 0";
    EXPECT_EQ(0.0f, big.m_[0][1]);
}

TEST(ValueTypes, MatrixInverseLerpAndRotation)
{
    // x' = 2x + 40 inverts to x = 0.5x' - 20.
    matrix scaled;
    scaled.m_[0][0] = scaled.m_[1][1] = 2;
    scaled.m_[0][2] = 40;
    matrix inv;
    inv.set_inverse(scaled);
    EXPECT_FLOAT_EQ(0.5f, inv.m_[0][0]);
    EXPECT_FLOAT_EQ(0.5f, inv.m_[1][1]);
    EXPECT_FLOAT_EQ(-20.0f, inv.m_[0][2]);
    EXPECT_FLOAT_EQ(0.0f, inv.m_[1][2]);

    // A zero x scale makes the determinant 0, so no true inverse exists.
    matrix flat;
    flat.m_[0][0] = 0;
    flat.m_[0][2] = 7;
    flat.m_[1][2] = -3;
    inv.set_inverse(flat);
    matrix expected;
    expected.m_[0][2] = -7;
    expected.m_[1][2] = 3;
    EXPECT_EQ(expected, inv) << "a singular matrix inverts to the negated translation";

    // The flip is not reported as a half turn, which atan2(0, -1) alone would give.
    matrix mirrored;
    mirrored.m_[0][0] = -1;
    EXPECT_FLOAT_EQ(0.0f, mirrored.get_rotation());

    // FLT_MAX - (-FLT_MAX) overflows before the factor 0.5 can shrink it, while the y scale goes
    // from 1 to 3 and meets at 2.
    matrix a, b, lerp;
    b.m_[0][2] = FLT_MAX;
    a.m_[0][2] = -FLT_MAX;
    b.m_[1][1] = 3;
    lerp.set_lerp(a, b, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, lerp.m_[1][1]);
    EXPECT_EQ(0.0f, lerp.m_[0][2]) << "an infinite step is stored as 0";
}

TEST(ValueTypes, RgbaReadsByTagTypeAndLerpsWithRounding)
{
    // Tag 22 takes three bytes and sets alpha to 255; tag 32 takes a fourth as alpha. The byte
    // read next proves how many were consumed.
    for (int tag : {22, 32}) {
        Reader r({1, 2, 3, 4, 5});
        rgba c;
        c.read(&r.in, tag);
        EXPECT_EQ(tag == 22 ? 255 : 4, c.m_a);
        EXPECT_EQ(tag == 22 ? 4 : 5, r.in.read_u8()) << "tag " << tag;
    }
    rgba mid;
    // 127.5 rounds up to 128 here, whereas cxform::transform truncates it to 127.
    mid.set_lerp(rgbaOf(0, 0, 0, 0), rgbaOf(255, 255, 255, 255), 0.5f);
    EXPECT_EQ(128, mid.m_r);
}

TEST(ValueTypes, RectLerpPixelsAndPointBitwiseEquality)
{
    rect r;
    // The midpoint is (10, 30, 50, 80) in twips, at 20 to the pixel.
    r.set_lerp(rect(0, 20, 40, 60), rect(20, 40, 60, 100), 0.5f);
    r.twips_to_pixels();
    EXPECT_FLOAT_EQ(0.5f, r.m_x_min);
    EXPECT_FLOAT_EQ(1.5f, r.m_x_max);
    EXPECT_FLOAT_EQ(2.5f, r.m_y_min);
    EXPECT_FLOAT_EQ(4.0f, r.m_y_max);

    // Bit patterns decide, unlike ==: the two zeros differ in their sign bit, and a NaN matches
    // its own copy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(point(0.0f, 1).bitwise_equal(point(-0.0f, 1)));
    EXPECT_TRUE(point(nan, 1).bitwise_equal(point(nan, 1)));
    EXPECT_FLOAT_EQ(5.0f, point(3, 4).get_length());
}

}  // namespace test_ValueTypesTest
}  // namespace
