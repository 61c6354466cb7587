/*
 * Checks attributes that store a short list of numbers and present it as vectors, rectangles,
 * colours, matrices and other kinds. A value goes in through the constructor, a setter or a string
 * and is read back through getters of the same or another kind, which exposes the conversion
 * rules. Lists that are too short are filled up and lists that are too long are cut, and integer
 * lists drop the fraction. Colours have string and integer forms of their own.
 */
#include "eng/io/CNumbersAttribute.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_NumbersAttributeTest {

using namespace eng;
using namespace eng::io;

namespace {
typedef core::vector3d<f32> v3;
typedef core::vector2d<f32> v2;
} // namespace

// Characters that cannot start a number are skipped, so "(1;2;3)" reads like "1, 2, 3". A leading
// dot counts as such a character, hence ".5" gives 5, but after a sign it belongs to the number
// and "-.5" gives -0.5. An exponent counts only after a fraction: "1.5e2" is 150, while "1e3 4"
// splits into 1, 3 and 4. A sign without digits is a number of its own, so "--3" gives -0 and then
// -3.
TEST(NumbersAttributeTest, ListGrammar)
{
    struct Case {
        const char* text;
        f32 x, y, z;
    } cases[] = {
        {"1, 2, 3", 1, 2, 3},      {"7", 7, 0, 0},          {"1.5e2, -.5, 7", 150, -0.5f, 7},
        {"1e3 4", 1, 3, 4},        {".5", 5, 0, 0},         {"(1;2;3)", 1, 2, 3},
        {"", 0, 0, 0},             {"a b c", 0, 0, 0},      {"1,2,3,4,5", 1, 2, 3},
        {"+4 -5", 4, -5, 0},       {"--3", -0.f, -3, 0},    {"1.25e-2,x9", 0.0125f, 9, 0},
    };
    // Starts at 9, 9, 9 and is reused for each text, so a field that the text leaves out must be
    // seen to turn into 0 and not keep an older value.
    CVector3DAttribute a("v", v3(9, 9, 9), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        a.setString(c.text);
        EXPECT_EQ(a.getVector3d(), v3(c.x, c.y, c.z));
    }
    a.setString("1, 2, 3");
    EXPECT_EQ(a.getString(), "1, 2, 3");
    EXPECT_EQ(a.getStringW(), L"1, 2, 3");
    a.setString("-");
    // Negative zero compares equal to zero, so only the sign bit can show that the lone minus was
    // read as a number.
    EXPECT_TRUE(std::signbit(a.getVector3d().X));

    CVector2DAttribute b("w", v2(0, 0), false);
    b.setString(".5");
    EXPECT_EQ(b.getVector2d(), v2(5, 0));

    CPosition2DAttribute p("p", core::position2d<s32>(0, 0), false);
    p.setString("(10;20)");
    EXPECT_EQ(p.getPosition(), core::position2d<s32>(10, 20));
    // Integer attributes cut toward zero: 2.9 becomes 2 and -2.9 becomes -2, where rounding down
    // would give -3.
    p.setString("2.9, -2.9");
    EXPECT_EQ(p.getPosition(), core::position2d<s32>(2, -2));
    EXPECT_EQ(p.getString(), "2, -2");

    CRectAttribute r("r", core::rect<s32>(), false);
    r.setString("1, 2, 3, 4, 5");
    EXPECT_EQ(r.getRect(), core::rect<s32>(1, 2, 3, 4));

    // A list of length zero is allowed, and its getters fall back to an empty string, 0 and false.
    // The third argument chooses between floats and integers, as the two type checks show.
    CNumbersAttribute empty("e", 0, true, false);
    EXPECT_EQ(empty.getString(), "");
    EXPECT_EQ(empty.getInt(), 0);
    EXPECT_FALSE(empty.getBool());
    EXPECT_EQ(empty.getType(), EAT_FLOATARRAY);
    CNumbersAttribute ints("i", 3, false, false);
    EXPECT_EQ(ints.getType(), EAT_INTARRAY);
    EXPECT_STREQ(ints.getTypeString(), L"intlist");
    // Four values go into three fields: the last is dropped and the others lose their fraction.
    // The single value set next clears the two remaining fields to 0.
    ints.setFloatArray({1.9f, -2.9f, 3.f, 4.f});
    EXPECT_EQ(ints.getIntArray(), (std::vector<s32>{1, -2, 3}));
    ints.setIntArray({5});
    EXPECT_EQ(ints.getFloatArray(), (std::vector<f32>{5, 0, 0}));
}

TEST(NumbersAttributeTest, GettersAndSettersAcrossKinds)
{
    CVector3DAttribute v("v", v3(1.9f, 2.1f, 3.5f), false);
    // The three numbers are cut to 1, 2 and 3. The coordinate that is missing comes out as 2, the
    // same as the second, and not as 0.
    EXPECT_EQ(v.getRect(), core::rect<s32>(1, 2, 3, 2));
    EXPECT_EQ(v.getQuaternion().W, 0.f);
    EXPECT_EQ(v.getColor().getAlpha(), 0u);

    CVector2DAttribute w("w", v2(4, 5), false);
    EXPECT_EQ(w.getVector3d(), v3(4, 5, 0));
    EXPECT_TRUE(w.getMatrix().getDefinitelyIdentityMatrix());

    CVector3DAttribute seven("s", v3(7, 8, 9), false);
    // A shorter vector clears the fields it does not cover, so the 9 becomes 0. In the other
    // direction the surplus third component is dropped.
    seven.setVector2d(v2(1, 2));
    EXPECT_EQ(seven.getVector3d(), v3(1, 2, 0));
    w.setVector3d(v3(1, 2, 3));
    EXPECT_EQ(w.getVector2d(), v2(1, 2));

    CRectAttribute r("r", core::rect<s32>(), false);
    // Each channel is multiplied by 255 and cut, with no clamping: 0.5 gives 127.5 and then 127,
    // 1.5 gives 382, and -1 gives -255.
    r.setColor(video::SColorf(0.5f, 1, 1.5f, -1));
    EXPECT_EQ(r.getIntArray(), (std::vector<s32>{127, 255, 382, -255}));
    r.setColor(video::SColor(1, 2, 3, 4));
    EXPECT_EQ(r.getIntArray(), (std::vector<s32>{1, 2, 3, 4}));
    // A single float or bool is written to all the fields, unlike the dimension below, which sets
    // the first two and clears the rest.
    r.setFloat(2.9f);
    EXPECT_EQ(r.getIntArray(), (std::vector<s32>{2, 2, 2, 2}));
    r.setBool(true);
    EXPECT_EQ(r.getIntArray(), (std::vector<s32>{1, 1, 1, 1}));
    r.setDimension2d(core::dimension2d<s32>(3, 4));
    EXPECT_EQ(r.getIntArray(), (std::vector<s32>{3, 4, 0, 0}));
    r.setRect(core::rect<s32>(5, 6, 7, 8));
    // The four numbers take the first four matrix elements and the others stay as in the identity,
    // so element 3 is 8 and element 5 is 1.
    core::CMatrix4<f32> m = r.getMatrix();
    EXPECT_FALSE(m.getDefinitelyIdentityMatrix());
    EXPECT_EQ(m[0], 5.f);
    EXPECT_EQ(m[3], 8.f);
    EXPECT_EQ(m[5], 1.f);
    EXPECT_EQ(r.getColorf(), video::SColorf(5 / 255.f, 6 / 255.f, 7 / 255.f, 8 / 255.f));

    CVector2DIAttribute vi("vi", core::vector2d<s32>(3, 4), false);
    EXPECT_EQ(vi.getVector2di(), core::vector2d<s32>(3, 4));
    vi.setVector3di(core::vector3d<s32>(7, 8, 9));
    EXPECT_EQ(vi.getVector2di(), core::vector2d<s32>(7, 8));
    vi.setVector2d(core::vector2d<s32>(1, 2));
    EXPECT_EQ(vi.getVector2di(), core::vector2d<s32>(1, 2));

    CBBoxAttribute box("b", core::aabbox3d<f32>(1, 2, 3, 4, 5, 6), false);
    EXPECT_EQ(box.getString(), "1, 2, 3, 4, 5, 6");
    box.setBoundingBox(core::aabbox3d<f32>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(box.getBBox(), core::aabbox3d<f32>(0, 0, 0, 1, 1, 1));
    CLine3dAttribute l3("l", core::line3d<f32>(), false);
    l3.setLine3d(core::line3d<f32>(v3(1, 2, 3), v3(4, 5, 6)));
    EXPECT_EQ(l3.getLine3d(), core::line3d<f32>(v3(1, 2, 3), v3(4, 5, 6)));
    l3.setLine2d(core::line2d<s32>(1, 2, 3, 4));
    EXPECT_EQ(l3.getFloatArray(), (std::vector<f32>{1, 2, 3, 4, 0, 0}));
}

TEST(NumbersAttributeTest, Colours)
{
    CColorAttribute c("c", video::SColor(0x80, 0x40, 0x20, 0xFF), false);
    EXPECT_EQ(c.getStringW(), L"ff804020");
    EXPECT_EQ(c.getString(), "0.501961, 0.25098, 0.12549, 1");
    // The integer form packs blue into the top byte, then green, red and alpha. The wide string
    // has another order, alpha, red, green, blue, so the two must not be mixed.
    EXPECT_EQ((u32)c.getInt(), 0x20u << 24 | 0x40u << 16 | 0x80u << 8 | 0xFFu);
    EXPECT_EQ(c.getFloat(), (f32)(0x20u << 24 | 0x40u << 16 | 0x80u << 8 | 0xFFu));

    CColorAttribute d("d", video::SColor(0, 0, 0, 0), false);
    // The hex digits are taken in pairs as alpha, red, green and blue. This is why the lone "12"
    // further down sets only alpha.
    d.setString("FF804020");
    EXPECT_EQ(d.getColor().color, video::SColor(0x80, 0x40, 0x20, 0xFF).color);
    d.setString(L"00010203");
    EXPECT_EQ(d.getColor().color, video::SColor(1, 2, 3, 0).color);
    d.setString("12"); // missing fields read as 0
    EXPECT_EQ(d.getColor().color, video::SColor(0, 0, 0, 0x12).color);
    d.setInt(c.getInt());
    EXPECT_EQ(d.getColor().color, c.getColor().color);
    // The packed value 0x204080FF needs more than the 24 bits a float can hold and rounds to
    // 0x20408100. Less 256 it is 0x20408000, so the low bytes differ from the original and only
    // blue, in the top byte, is checked.
    d.setFloat(c.getFloat() - 256.f); // packed value read back as float
    EXPECT_EQ(d.getColor().getBlue(), 0x20u);

    // every byte survives the trip through the floats
    for (u32 v = 0; v < 256; ++v) {
        CColorAttribute e("e", video::SColor(v, v, v, v), false);
        EXPECT_EQ(e.getColor().getRed(), v);
        CColorAttribute f("f", video::SColor(0, 0, 0, 0), false);
        // No byte equals its complement, as 255 is odd, so mixing up neighbouring channels would
        // show for each v.
        f.setColor(video::SColor(v, 255 - v, v, 255 - v));
        EXPECT_EQ(f.getColor().getGreen(), 255 - v);
    }

    CColorfAttribute cf("cf", video::SColorf(1, 0.5f, 0, 1), false);
    EXPECT_EQ(cf.getString(), "1, 0.5, 0, 1");
    EXPECT_EQ(cf.getStringW(), L"1, 0.5, 0, 1");
    cf.setString("0.25, 0.5");
    EXPECT_EQ(cf.getColorf(), video::SColorf(0.25f, 0.5f, 0, 0));
    // The low byte is alpha here as well: 0xFF becomes 1 and the three colour channels become 0.
    cf.setInt(0x000000FF);
    EXPECT_EQ(cf.getColorf(), video::SColorf(0, 0, 0, 1));
    EXPECT_STREQ(cf.getTypeString(), L"colorf");
}

TEST(NumbersAttributeTest, MatricesQuaternionsPlanes)
{
    CMatrixAttribute m("m", core::CMatrix4<f32>(), false);
    EXPECT_EQ(m.getString(), "1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1");
    EXPECT_EQ(m.getQuaternion(), core::quaternion(0, 0, 0, 1));
    // The sixteen numbers are those of the identity, but a matrix rebuilt from them is not marked
    // as identity.
    EXPECT_FALSE(m.getMatrix().getDefinitelyIdentityMatrix());

    CQuaternionAttribute q("q", core::quaternion(0, 0, 0, 1), false);
    core::CMatrix4<f32> qm = q.getMatrix();
    EXPECT_FALSE(qm.getDefinitelyIdentityMatrix());
    // Multiples of 5, that is 0, 5, 10 and 15, are the diagonal of a 4 by 4 matrix stored as one
    // run.
    for (u32 k = 0; k < 16; ++k)
        EXPECT_EQ(qm[k], (k % 5 == 0) ? 1.f : 0.f) << k;

    // a 90 degree turn about z goes through the matrix and back
    const f32 s = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle, and for 45 degrees both are the
    // square root of 0.5.
    CQuaternionAttribute rot("r", core::quaternion(0, 0, s, s), false);
    CMatrixAttribute back("b", rot.getMatrix(), false);
    core::quaternion r = back.getQuaternion();
    EXPECT_NEAR(r.Z, s, 1e-6);
    EXPECT_NEAR(r.W, s, 1e-6);

    CTriangleAttribute t("t", core::triangle3d<f32>(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)), false);
    core::plane3d<f32> p = t.getPlane();
    // The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), so the normal points the
    // opposite way. The sign bit check is needed because -0 passes the comparison with 0.
    EXPECT_EQ(p.Normal, v3(0, 0, -1));
    EXPECT_EQ(p.D, 0.f);
    EXPECT_TRUE(std::signbit(p.D));
    CTriangleAttribute flat("f", core::triangle3d<f32>(v3(1, 1, 1), v3(1, 1, 1), v3(1, 1, 1)), false);
    // A triangle without area has no direction, and the normal must then be zero and not the NaN
    // that dividing by a zero length would give.
    EXPECT_EQ(flat.getPlane().Normal, v3(0, 0, 0));

    CVector3DAttribute v("v", v3(1, 2, 3), false);
    core::CMatrix4<f32> vm = v.getMatrix();
    // Three numbers become a translation in elements 12 to 14 of an otherwise identity matrix.
    EXPECT_EQ(vm[12], 1.f);
    EXPECT_EQ(vm[14], 3.f);
    EXPECT_EQ(vm[0], 1.f);
    EXPECT_FALSE(vm.getDefinitelyIdentityMatrix());

    CVector4DAttribute v4("v4", core::vector4d<f32>(1, 2, 3, 4), false);
    core::CMatrix4<f32> v4m = v4.getMatrix();
    // The fourth component goes to element 15, whereas the four numbers of the rectangle attribute
    // start at element 0.
    EXPECT_EQ(v4m[15], 4.f);
    EXPECT_EQ(v4m[10], 1.f);
    EXPECT_EQ(v4m[1], 0.f);

    CPlaneAttribute pl("p", core::plane3d<f32>(v3(0, 1, 0), 2), false);
    EXPECT_EQ(pl.getString(), "0, 1, 0, 2");
    pl.setPlane(core::plane3d<f32>(v3(1, 0, 0), -3));
    EXPECT_EQ(pl.getPlane().D, -3.f);
}

}  // namespace test_NumbersAttributeTest
}  // namespace
