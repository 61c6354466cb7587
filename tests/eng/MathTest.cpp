/*
 * Pins down the numeric conventions of the core math types and of the colour types: memory layout,
 * matrix element order, rotation signs and edge-case results. The tests use small inputs whose
 * results can be worked out by hand, then compare exactly or within a tolerance that fits the
 * rounding involved. Matrix tests load sixteen raw values through one helper and check them
 * through another, so they depend on storage order as well as on arithmetic. A recurring theme is
 * the identity mark, a flag kept beside the sixteen elements that lets operations take a short
 * cut. The tests share no state and can run in any order.
 */
#include "eng/core/SColor.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/dimension2d.h"
#include "eng/core/engString.h"
#include "eng/core/line2d.h"
#include "eng/core/matrix4.h"
#include "eng/core/plane3d.h"
#include "eng/core/position2d.h"
#include "eng/core/quaternion.h"
#include "eng/core/rect.h"
#include "eng/core/triangle3d.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector4d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
namespace test_MathTest {

using namespace eng;
using namespace eng::core;

namespace {

// Takes the values in storage order, so elements 12 to 14 are the translation. The writes go
// through the non-const accessor, which clears the identity mark; even identity values passed in
// here come out unmarked and take the full calculation.
CMatrix4<f32> FromValues(const f32 (&v)[16])
{
    // The loop below writes all sixteen elements, so nothing depends on what this constructor
    // leaves in them.
    CMatrix4<f32> m(CMatrix4<f32>::EM4CONST_NOTHING);
    for (int i = 0; i < 16; ++i)
        m[i] = v[i];
    return m;
}

// Compares in storage order with an absolute tolerance. The identity mark is not part of the
// comparison; tests that care about it check it separately.
void ExpectMatrixNear(const CMatrix4<f32>& m, const f32 (&v)[16], f32 tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], v[i], tol) << "element " << i;
}

} // namespace

TEST(MathTest, FieldOrderMatchesStorage)
{
    // Attributes store these types field by field in this order.
    vector3d<f32> v(1, 2, 3);
    // Stepping from X to the third float by pointer shows a reordered field or padding as a wrong
    // value.
    const f32* pv = &v.X;
    EXPECT_EQ(pv[0], 1.0f);
    EXPECT_EQ(pv[2], 3.0f);
    // These sizes are checked while compiling: three 4-byte floats give 12, so a virtual method or
    // an extra member would stop the build.
    static_assert(sizeof(vector3d<f32>) == 12);
    static_assert(sizeof(vector4d<f32>) == 16);
    static_assert(sizeof(rect<s32>) == 16);
    static_assert(sizeof(aabbox3d<f32>) == 24);
    static_assert(sizeof(plane3d<f32>) == 16);
    static_assert(sizeof(quaternion) == 16);
    static_assert(sizeof(dual_quaternion) == 32);
    // The arguments are left, top, right, bottom. Width is 3 - 1 = 2 and height 4 - 2 = 2, with no
    // extra one for an inclusive border.
    rect<s32> r(1, 2, 3, 4);
    EXPECT_EQ(r.UpperLeftCorner.X, 1);
    EXPECT_EQ(r.LowerRightCorner.Y, 4);
    EXPECT_EQ(r.getWidth(), 2);
    EXPECT_EQ(r.getHeight(), 2);
}

TEST(MathTest, ColorBytesAreRedGreenBlueAlphaInMemory)
{
    video::SColor c(10, 20, 30, 40);
    u8 bytes[4];
    // Copying the bytes out shows the order in memory itself, which reading the packed integer by
    // shifts would hide.
    std::memcpy(bytes, &c.color, 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 40);
    EXPECT_EQ(c.getRed(), 10u);
    EXPECT_EQ(c.getAlpha(), 40u);
    // Setting one channel must leave its neighbours alone, so blue is read back after green is
    // filled with ones.
    c.setGreen(255);
    EXPECT_EQ(c.getGreen(), 255u);
    EXPECT_EQ(c.getBlue(), 30u);

    video::SColorf f(video::SColor(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    // 51 / 255 is 0.2, so the byte range 0 to 255 maps onto 0 to 1.
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    EXPECT_EQ(f.toSColor(), video::SColor(255, 0, 51, 255));
    // Out-of-range channels are clamped, 2.0 to 255 and -1.0 to 0. A half gives 127.5, which is
    // cut to 127 and not rounded up.
    EXPECT_EQ(video::SColorf(2.0f, -1.0f, 0.5f, 1.0f).toSColor(), video::SColor(255, 0, 127, 255));
}

TEST(MathTest, IdentityMarkAndProduct)
{
    CMatrix4<f32> id;
    EXPECT_TRUE(id.getDefinitelyIdentityMatrix());
    EXPECT_TRUE(id.isIdentity());
    EXPECT_TRUE(IdentityMatrix.getDefinitelyIdentityMatrix());

    const f32 a[16] = {1, 2, 3, 0, 0, 1, 4, 0, 5, 6, 0, 0, 7, 8, 9, 1};
    CMatrix4<f32> m = FromValues(a);
    EXPECT_FALSE(m.getDefinitelyIdentityMatrix());
    // A marked operand yields a copy of the other one, mark included.
    EXPECT_FALSE((m * id).getDefinitelyIdentityMatrix());
    ExpectMatrixNear(m * id, a);
    ExpectMatrixNear(id * m, a);
    EXPECT_TRUE((id * id).getDefinitelyIdentityMatrix());

    // Writing through an accessor clears the mark, even when the value stays.
    CMatrix4<f32> w;
    // The accessor returns a writable element and cannot know what will be stored, so the mark
    // goes. isIdentity() still holds because it looks at the values.
    w[0] = 1.0f;
    EXPECT_FALSE(w.getDefinitelyIdentityMatrix());
    EXPECT_TRUE(w.isIdentity());
}

TEST(MathTest, ProductAppliesRightOperandFirst)
{
    // With translate first, x goes 1 + 10 = 11, then 11 * 2 = 22. With scale first, it goes 1 * 2
    // = 2, then 2 + 10 = 12.
    CMatrix4<f32> t;
    t.setTranslation(vector3d<f32>(10, 0, 0));
    CMatrix4<f32> s;
    s.setScale(vector3d<f32>(2, 2, 2));
    vector3d<f32> p(1, 1, 1);
    (s * t).transformVect(p); // translate, then scale
    EXPECT_TRUE(p.equals(vector3d<f32>(22, 2, 2)));
    p.set(1, 1, 1);
    (t * s).transformVect(p); // scale, then translate
    EXPECT_TRUE(p.equals(vector3d<f32>(12, 2, 2)));

    // Element 4i+j = sum_k b[4i+k] * a[4k+j] for out = a * b.
    const f32 av[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const f32 bv[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1};
    const CMatrix4<f32> prod = FromValues(av) * FromValues(bv);
    // Element 0 is 2 * 1 = 2. Element 12 uses the last row of ones in bv and sums a column of av:
    // 1 + 5 + 9 + 13 = 28.
    const f32 expect[16] = {2, 4, 6, 8, 15, 18, 21, 24, 36, 40, 44, 48, 28, 32, 36, 40};
    ExpectMatrixNear(prod, expect);
}

TEST(MathTest, InverseOfKnownMatrix)
{
    const f32 a[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
    CMatrix4<f32> inv(CMatrix4<f32>::EM4CONST_NOTHING);
    ASSERT_TRUE(FromValues(a).getInverse(inv));
    // The scales 2, 4 and 8 turn into their reciprocals, and the translation is negated and
    // divided by them: -1/2, -2/4 and -3/8.
    const f32 expect[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1};
    ExpectMatrixNear(inv, expect);
    EXPECT_FALSE(inv.getDefinitelyIdentityMatrix());

    // A general matrix times its inverse is the identity.
    const f32 g[16] = {4, 7, 2, 0, 3, 6, 1, 0, 2, 5, 3, 0, 1, -2, 5, 1};
    CMatrix4<f32> gm = FromValues(g);
    ASSERT_TRUE(gm.getInverse(inv));
    const f32 id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The determinant of gm is 9, so the inverse holds ninths that f32 cannot store exactly; hence
    // the wider tolerance. Both orders are checked because a matrix product depends on order.
    ExpectMatrixNear(gm * inv, id, 1e-4f);
    ExpectMatrixNear(inv * gm, id, 1e-4f);
}

TEST(MathTest, SingularInverseLeavesOutputUntouched)
{
    // The second row is twice the first, which makes the determinant zero.
    const f32 a[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // No inverse attempt would yield nines throughout, so a partial write before the failure is
    // noticed would show.
    const f32 sentinel[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    CMatrix4<f32> out = FromValues(sentinel);
    EXPECT_FALSE(FromValues(a).getInverse(out));
    ExpectMatrixNear(out, sentinel);

    // The identity mark short-cuts: the copy keeps the mark.
    CMatrix4<f32> id;
    // out still holds the unmarked nines at this point, so a mark found on it afterwards can only
    // come from this call.
    ASSERT_TRUE(id.getInverse(out));
    EXPECT_TRUE(out.getDefinitelyIdentityMatrix());
}

TEST(MathTest, RotationDegreesRoundTrip)
{
    // Y stays below 90 in these cases, where the angles come back as the same triple that went in.
    // The 300 and 350 check that results are reported in the range from 0 up to 360 and not as
    // negative angles.
    struct Case {
        vector3d<f32> in;
    } cases[] = {{{30, 45, 60}}, {{0, 0, 90}}, {{10, 20, 300}}, {{350, 10, 5}}};
    for (const Case& c : cases) {
        CMatrix4<f32> m;
        m.setRotationDegrees(c.in);
        const vector3d<f32> out = m.getRotationDegrees();
        EXPECT_NEAR(out.X, c.in.X, 1e-2f);
        EXPECT_NEAR(out.Y, c.in.Y, 1e-2f);
        EXPECT_NEAR(out.Z, c.in.Z, 1e-2f);
    }
    // Negative angles come back raised by 360.
    CMatrix4<f32> m;
    m.setRotationDegrees(vector3d<f32>(0, 0, -30));
    EXPECT_NEAR(m.getRotationDegrees().Z, 330.0f, 1e-2f);
    // Gimbal lock: Y at 90 degrees, X reported as 0.
    m.makeIdentity();
    m.setRotationDegrees(vector3d<f32>(0, 90, 40));
    vector3d<f32> r = m.getRotationDegrees();
    // With Y at 90 the X and Z turns share one axis, so only their combination can be recovered.
    // Reporting X as 0 puts the whole of it into Z.
    EXPECT_NEAR(r.X, 0.0f, 1e-3f);
    EXPECT_NEAR(r.Y, 90.0f, 1e-2f);
    // A pitch of 90 degrees rounded a hair past it still reads as 90 (or 270), never NaN.
    for (const f32 sinY : {-1.0000001f, 1.0000001f}) {
        m.makeIdentity();
        m[0] = 0;
        // Element 2 holds minus the sine of Y: -1 reads as 90 degrees, and +1 as -90, which is
        // reported as 270. The values lie just outside -1 to 1, where an arcsine without clamping
        // returns NaN.
        m[2] = sinY;
        m[10] = 0;
        r = m.getRotationDegrees();
        EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z)) << sinY;
        EXPECT_NEAR(r.Y, sinY < 0 ? 90.0f : 270.0f, 1e-3f) << sinY;
    }
}

TEST(MathTest, TransformBoxes)
{
    CMatrix4<f32> rot;
    rot.setRotationDegrees(vector3d<f32>(0, 45, 0));
    aabbox3d<f32> box; // (-1,-1,-1) .. (1,1,1)
    // The result is the axis-aligned box around the turned one. The corners at distance sqrt(2)
    // from the Y axis swing onto X and Z, so those sides grow to 1.41421 while Y keeps its 1.
    rot.transformBoxEx(box);
    EXPECT_NEAR(box.MaxEdge.X, 1.41421f, 1e-4f);
    EXPECT_NEAR(box.MinEdge.Z, -1.41421f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Y, 1.0f, 1e-5f);

    CMatrix4<f32> flip;
    flip.setScale(vector3d<f32>(-1, 1, 1));
    aabbox3d<f32> b2(0, 0, 0, 2, 1, 1);
    // Mirroring turns the x range 0 to 2 into 0 to -2, so the edges have to change places for
    // MinEdge to stay the smaller one.
    flip.transformBox(b2);
    EXPECT_EQ(b2.MinEdge, vector3d<f32>(-2, 0, 0));
    EXPECT_EQ(b2.MaxEdge, vector3d<f32>(0, 1, 1));
}

TEST(MathTest, QuaternionMatrixRoundTripAndIdentity)
{
    quaternion q;
    EXPECT_EQ(q, quaternion(0, 0, 0, 1));
    const CMatrix4<f32> m = q.getMatrix();
    EXPECT_TRUE(m.isIdentity());
    // getMatrix() computes its elements and does not set the mark, even when they turn out to be
    // the identity.
    EXPECT_FALSE(m.getDefinitelyIdentityMatrix());

    quaternion a;
    // The angle is in radians and the axis is brought to unit length first, which gives a unit
    // quaternion.
    a.fromAngleAxis(0.7f, vector3d<f32>(1, 2, 3).normalize());
    quaternion back(a.getMatrix());
    // A quaternion and its negative describe the same rotation, so the way back through a matrix
    // may return either sign.
    EXPECT_TRUE(back.equals(a, 1e-5f) || back.equals(a * -1.0f, 1e-5f));

    // Each branch of the matrix conversion (trace, then the largest diagonal).
    const quaternion cases[] = {quaternion(1, 0, 0, 0), quaternion(0, 1, 0, 0), quaternion(0, 0, 1, 0),
                                quaternion(0.5f, 0.5f, 0.5f, 0.5f)};
    // The first three are half turns about X, Y and Z: their rotation trace is 1 - 1 - 1 = -1 and
    // the largest diagonal element sits on that axis. The last has W = 0.5 and a zero diagonal.
    for (const quaternion& c : cases) {
        quaternion r(c.getMatrix());
        EXPECT_TRUE(r.equals(c, 1e-5f) || r.equals(c * -1.0f, 1e-5f)) << c.X << " " << c.Y << " " << c.Z;
    }

    // Matrix layout: element 1 = 2xy - 2zw.
    quaternion z90;
    z90.fromAngleAxis(PI / 2, vector3d<f32>(0, 0, 1));
    const CMatrix4<f32> mz = z90.getMatrix();
    // For a quarter turn z and w are both sqrt(0.5), so 2zw is 1. Element 1 becomes -1 and element
    // 4, with the opposite sign, +1.
    EXPECT_NEAR(mz[1], -1.0f, 1e-6f);
    EXPECT_NEAR(mz[4], 1.0f, 1e-6f);
}

TEST(MathTest, QuaternionProductAndInverse)
{
    quaternion a;
    a.fromAngleAxis(1.1f, vector3d<f32>(0, 1, 0));
    quaternion inv = a;
    // The inversion happens in place, so it works on a copy and leaves a for the product.
    inv.makeInverse();
    EXPECT_TRUE((a * inv).equals(quaternion(0, 0, 0, 1), 1e-6f));

    // Two quarter turns about Z make a half turn.
    quaternion q;
    q.fromAngleAxis(PI / 2, vector3d<f32>(0, 0, 1));
    quaternion half;
    half.fromAngleAxis(PI, vector3d<f32>(0, 0, 1));
    EXPECT_TRUE((q * q).equals(half, 1e-6f));
}

TEST(MathTest, QuaternionSlerp)
{
    quaternion a(0, 0, 0, 1);
    quaternion b;
    b.fromAngleAxis(PI / 2, vector3d<f32>(0, 1, 0));
    quaternion mid;
    // The method stores its result in the object it is called on. Half way along a 90 degree turn
    // is a 45 degree one.
    mid.slerp(a, b, 0.5f);
    quaternion expect;
    expect.fromAngleAxis(PI / 4, vector3d<f32>(0, 1, 0));
    EXPECT_TRUE(mid.equals(expect, 1e-5f));
    mid.slerp(a, b, 0.0f);
    EXPECT_TRUE(mid.equals(a, 1e-6f));
    // Opposite signs take the short way round.
    mid.slerp(a * -1.0f, b, 1.0f);
    // The dot product of -a and b is about -0.71, so a sign has to flip. Ending on b and not on -b
    // shows that the flip falls on the first operand.
    EXPECT_TRUE(mid.equals(b, 1e-5f));
    // Close quaternions take the linear path and come out unit length.
    quaternion c;
    c.fromAngleAxis(0.01f, vector3d<f32>(1, 0, 0));
    mid.slerp(a, c, 0.5f);
    // The dot product with itself is the squared length. A plain average of these two would give
    // about 1 - 6e-6, outside the tolerance, so this fails if the linear path skips normalizing.
    EXPECT_NEAR(mid.dotProduct(mid), 1.0f, 1e-6f);
}

TEST(MathTest, RotationFromTo)
{
    quaternion q;
    // The lengths 2 and 5 differ on purpose: only the directions count, and equal directions give
    // the exact identity.
    q.rotationFromTo(vector3d<f32>(2, 0, 0), vector3d<f32>(5, 0, 0));
    EXPECT_EQ(q, quaternion(0, 0, 0, 1));

    q.rotationFromTo(vector3d<f32>(1, 0, 0), vector3d<f32>(0, 1, 0));
    // A 90 degree turn stores the sine and cosine of 45 degrees, both sqrt(0.5).
    EXPECT_NEAR(q.Z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.W, std::sqrt(0.5f), 1e-6f);

    // Opposite directions: axis from the cross product with X, or with Y.
    q.rotationFromTo(vector3d<f32>(0, 0, 1), vector3d<f32>(0, 0, -1));
    EXPECT_NEAR(q.Y, 1.0f, 1e-6f);
    // This is the single-precision cosine of PI / 2. W is therefore computed from the half angle
    // and is not an exact zero.
    EXPECT_FLOAT_EQ(q.W, -4.371139e-8f);
    // These directions lie along X, where a cross product with X would be a zero vector and give
    // no axis, so Y is used.
    q.rotationFromTo(vector3d<f32>(1, 0, 0), vector3d<f32>(-1, 0, 0));
    EXPECT_NEAR(q.Z, 1.0f, 1e-6f); // (1,0,0) x (0,1,0)
    EXPECT_NEAR(q.X, 0.0f, 1e-6f);
}

TEST(MathTest, TriangleLineIntersection)
{
    triangle3d<f32> t(vector3d<f32>(0, 0, 0), vector3d<f32>(1, 0, 0), vector3d<f32>(0, 1, 0));
    vector3d<f32> hit;
    // The arguments are a point on the line and its direction. The triangle lies in the plane z =
    // 0, so going down from z = 5 keeps x and y.
    EXPECT_TRUE(t.getIntersectionWithLine(vector3d<f32>(0.25f, 0.25f, 5), vector3d<f32>(0, 0, -1), hit));
    EXPECT_TRUE(hit.equals(vector3d<f32>(0.25f, 0.25f, 0)));
    // On an edge counts as inside.
    EXPECT_TRUE(t.getIntersectionWithLine(vector3d<f32>(0.5f, 0, 5), vector3d<f32>(0, 0, -1), hit));
    // This line meets the plane, but x + y = 2 lies beyond the edge x + y = 1.
    EXPECT_FALSE(t.getIntersectionWithLine(vector3d<f32>(1, 1, 5), vector3d<f32>(0, 0, -1), hit));
    // Parallel to the plane.
    EXPECT_FALSE(t.getIntersectionWithLine(vector3d<f32>(0.2f, 0.2f, 5), vector3d<f32>(1, 0, 0), hit));
}

TEST(MathTest, BoxSegmentSlabTest)
{
    aabbox3d<f32> box(0, 0, 0, 1, 1, 1);
    // Both start at a value outside 0 to 1, so the checks below can only pass on values the call
    // has written.
    f32 tn = -5, tf = -5;
    EXPECT_TRUE(box.intersectsWithSegment(line3d<f32>(-1, 0.5f, 0.5f, 3, 0.5f, 0.5f), tn, tf));
    // The results are fractions of the segment. It runs 4 units from x = -1, enters at x = 0 after
    // 1/4 and leaves at x = 1 after 2/4.
    EXPECT_FLOAT_EQ(tn, 0.25f);
    EXPECT_FLOAT_EQ(tf, 0.5f);
    // Stops short of the box.
    EXPECT_FALSE(box.intersectsWithSegment(line3d<f32>(-3, 0.5f, 0.5f, -1, 0.5f, 0.5f), tn, tf));
    // Parallel to an axis and outside the slab.
    EXPECT_FALSE(box.intersectsWithSegment(line3d<f32>(-1, 2, 0.5f, 3, 2, 0.5f), tn, tf));
    // Entirely inside.
    EXPECT_TRUE(box.intersectsWithSegment(line3d<f32>(0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f), tn, tf));
    // With both ends inside, the fractions are limited to the segment itself and do not extend to
    // the box faces.
    EXPECT_FLOAT_EQ(tn, 0.0f);
    EXPECT_FLOAT_EQ(tf, 1.0f);
}

TEST(MathTest, PlaneIntersections)
{
    // The second argument is D in normal * point + D = 0, so D = -2 with a normal along Y is the
    // plane y = 2.
    plane3d<f32> xy(vector3d<f32>(0, 0, 1), 0.0f);
    plane3d<f32> xz(vector3d<f32>(0, 1, 0), -2.0f); // y = 2
    vector3d<f32> p, dir;
    ASSERT_TRUE(xy.getIntersectionWithPlane(xz, p, dir));
    EXPECT_TRUE(p.equals(vector3d<f32>(0, 2, 0)));
    EXPECT_TRUE(dir.equals(vector3d<f32>(1, 0, 0))); // other normal x normal
    const vector3d<f32> before = p;
    // Planes with the same normal share no line. The call fails and leaves the output point as it
    // was.
    EXPECT_FALSE(xy.getIntersectionWithPlane(plane3d<f32>(vector3d<f32>(0, 0, 1), 3.0f), p, dir));
    EXPECT_EQ(p, before);

    EXPECT_TRUE(xz.getIntersectionWithLine(vector3d<f32>(0, 0, 0), vector3d<f32>(0, 1, 0), p));
    EXPECT_TRUE(p.equals(vector3d<f32>(0, 2, 0)));
    // The front is the side the normal points to: at y = 3 the plane equation gives 3 - 2 = 1,
    // which is positive.
    EXPECT_EQ(xz.classifyPointRelation(vector3d<f32>(0, 3, 0)), ISREL3D_FRONT);
}

TEST(MathTest, RectClipAndRepair)
{
    rect<s32> r(0, 0, 10, 10);
    r.clipAgainst(rect<s32>(5, 5, 20, 20));
    EXPECT_EQ(r, rect<s32>(5, 5, 10, 10));
    // Clipping against a rectangle that does not overlap collapses the result to zero area. It
    // must not leave the corners inverted, or isValid() would fail.
    r.clipAgainst(rect<s32>(50, 50, 60, 60));
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.getArea(), 0);
    rect<s32> inv(10, 10, 0, 0);
    inv.repair();
    EXPECT_EQ(inv, rect<s32>(0, 0, 10, 10));
    // The border belongs to the rectangle, including the lower right corner.
    EXPECT_TRUE(inv.isPointInside(position2d<s32>(10, 10)));
    EXPECT_FALSE(inv.isPointInside(position2d<s32>(11, 3)));
}

TEST(MathTest, VectorNormalizeLeavesZeroAlone)
{
    vector3d<f32> z(0, 0, 0);
    // Dividing by a length of zero would fill the vector with NaN, so the zero vector has to pass
    // through unchanged.
    z.normalize();
    EXPECT_EQ(z, vector3d<f32>(0, 0, 0));
    vector3d<f32> v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.getLength(), 5.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.getLength(), 1.0f);
    EXPECT_EQ(vector3d<f32>(1, 0, 0).crossProduct(vector3d<f32>(0, 1, 0)), vector3d<f32>(0, 0, 1));
}

TEST(MathTest, TextWidening)
{
    EXPECT_EQ(stringc2stringw(nullptr), L"");
    const stringw w = stringc2stringw("a\xe9");
    // Widening gives one wide character per byte and decodes no multi-byte encoding, so two bytes
    // give two characters.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], L'a');
    // As a signed byte 0xE9 is 233 - 256 = -23, and widening keeps that value. Narrowing takes the
    // low byte again, so the round trip below still works.
    EXPECT_EQ((int)w[1], -23); // 0xE9 sign-extended
    EXPECT_EQ(stringw2stringc(w.c_str()), "a\xe9");
    EXPECT_EQ(stringw2stringc(nullptr), "");
    const wchar_t wide[] = {0x1234, 0x41, 0};
    // Only the low byte of 0x1234 survives. The literal is split because the A would otherwise be
    // read as another hex digit of the escape.
    EXPECT_EQ(stringw2stringc(wide), "\x34"
                                     "A");
}

}  // namespace test_MathTest
}  // namespace
