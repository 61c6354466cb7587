/*
 * Checks the drawing helpers of the null driver by capturing the geometry they submit, then two
 * free-standing calculations: rectangle clipping and sphere-map coordinates. A driver subclass
 * overrides drawImpl, so a helper call such as draw3DLine ends as a DrawRecord that the test
 * inspects. Records are deep copies made during the draw, since the helper memory may be gone
 * afterwards. Each drawing test builds its own driver, so no state passes between tests.
 */
#include "eng/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
namespace test_ImmediateDrawTest {

using namespace eng;
using namespace eng::video;

namespace {

// Points and Colors are expanded through the indices, so both hold ElementCount entries and a
// vertex shared by two lines appears twice.
struct DrawRecord {
    u16 PrimitiveType;
    u32 ElementCount;
    // One past the highest vertex number the draw may use: 3 for a triangle outline, although that
    // has 6 elements.
    u32 VertexEnd;
    std::vector<core::vector3d<float>> Points; // in element order
    std::vector<u32> Colors;
    // Covers world, view and projection together, not the world transform alone.
    bool WorldIdentity;
};

// Reads back every draw while its helper memory is still valid.
class RecordingNullDriver : public CNullDriver {
public:
    // The cast picks the constructor that takes a device; CNullDriver can also be built from an
    // IVideoDriver pointer, as a later test does.
    RecordingNullDriver() : CNullDriver((IDevice*)nullptr) {}
    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& p,
                  CDriverBinding**) override
    {
        DrawRecord r{p.PrimitiveType, p.ElementCount, p.VertexEnd, {}, {}, false};
        const SVertexStream* pos = streams->getStream(EVA_POSITION);
        const SVertexStream* col = streams->getStream(EVA_COLOR0);
        // Without an index buffer, element e is simply vertex e.
        const u16* idx = p.IndexBuffer ? static_cast<const u16*>(p.IndexBuffer->getData()) : nullptr;
        for (u32 e = 0; e < p.ElementCount; ++e) {
            const u32 v = idx ? idx[e] : e;
            EXPECT_LT(v, p.VertexEnd);
            // Rearranged, this is v * Stride + 12 <= size: the last vertex needs only its 12
            // position bytes, not a whole stride. With stride 16 and v = 2 it asks for 48 <= size
            // + 4, so 44 bytes will do.
            EXPECT_LE((v + 1) * (u32)pos->Stride, pos->Buffer->getSize() + pos->Stride - 12);
            core::vector3d<float> x;
            // Copying bytes makes no assumption about alignment, and Offset with Stride finds the
            // attribute whether or not the streams share a buffer.
            std::memcpy(&x, static_cast<const u8*>(pos->Buffer->getData()) + pos->Offset + v * pos->Stride, 12);
            r.Points.push_back(x);
            u32 c;
            std::memcpy(&c, static_cast<const u8*>(col->Buffer->getData()) + col->Offset + v * col->Stride, 4);
            r.Colors.push_back(c);
        }
        // Has to be sampled during the draw, because drawFullScreenQuad is expected to put the
        // caller's transforms back before it returns.
        r.WorldIdentity = getTransform(ETS_WORLD).getDefinitelyIdentityMatrix() &&
                          getTransform(ETS_VIEW).getDefinitelyIdentityMatrix() &&
                          getTransform(ETS_PROJECTION).getDefinitelyIdentityMatrix();
        Draws.push_back(r);
    }
    // One entry per drawImpl call, in call order, so a refused draw shows as an unchanged size.
    std::vector<DrawRecord> Draws;
};

// Exact comparison works here because the tests use small whole numbers, which float holds without
// rounding.
bool same(const core::vector3d<float>& a, const core::vector3d<float>& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

} // namespace

TEST(ImmediateDrawTest, OneLineInThreeDimensions)
{
    RecordingNullDriver driver;
    ASSERT_TRUE(driver.hasImplementationDependentData());
    driver.draw3DLine(core::vector3d<float>(1, 2, 3), core::vector3d<float>(4, 5, 6), SColor(255, 10, 20, 30));
    // A fatal check, since Draws[0] below would be out of range if nothing was drawn.
    ASSERT_EQ(driver.Draws.size(), 1u);
    const DrawRecord& r = driver.Draws[0];
    EXPECT_EQ(r.PrimitiveType, EPT_LINES);
    EXPECT_EQ(r.ElementCount, 2u);
    EXPECT_TRUE(same(r.Points[0], core::vector3d<float>(1, 2, 3)));
    EXPECT_TRUE(same(r.Points[1], core::vector3d<float>(4, 5, 6)));
    EXPECT_EQ(r.Colors[0], SColor(255, 10, 20, 30).color);
}

TEST(ImmediateDrawTest, TriangleOutlineClosesOnTheFirstCorner)
{
    RecordingNullDriver driver;
    const core::vector3d<float> a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    driver.draw3DTriangle(core::triangle3d<float>(a, b, c), SColor(255, 1, 2, 3));
    ASSERT_EQ(driver.Draws.size(), 1u);
    const DrawRecord& r = driver.Draws[0];
    // Three edges with two ends each give 6 elements, while VertexEnd stays 3 because the edges
    // share their corners.
    ASSERT_EQ(r.ElementCount, 6u);
    EXPECT_EQ(r.VertexEnd, 3u);
    // Elements 4 and 5 are the last edge, running from c back to a.
    EXPECT_TRUE(same(r.Points[4], c));
    EXPECT_TRUE(same(r.Points[5], a));
}

TEST(ImmediateDrawTest, BoxEdgesEndAtItsEightCorners)
{
    RecordingNullDriver driver;
    driver.draw3DBox(core::aabbox3d<float>(0, 0, 0, 1, 2, 3), SColor(255, 0, 0, 0));
    ASSERT_EQ(driver.Draws.size(), 1u);
    const DrawRecord& r = driver.Draws[0];
    // A box has 12 edges, and each contributes two elements.
    ASSERT_EQ(r.ElementCount, 24u);
    // Gathers the distinct end points. Each coordinate can take two values, so 2 * 2 * 2 = 8 shows
    // that every corner is reached.
    std::vector<core::vector3d<float>> corners;
    for (const core::vector3d<float>& p : r.Points) {
        EXPECT_TRUE(p.X == 0 || p.X == 1);
        EXPECT_TRUE(p.Y == 0 || p.Y == 2);
        EXPECT_TRUE(p.Z == 0 || p.Z == 3);
        bool known = false;
        for (const core::vector3d<float>& q : corners)
            known = known || same(p, q);
        if (!known)
            corners.push_back(p);
    }
    EXPECT_EQ(corners.size(), 8u);
    // Edge 0-2 (indices 8, 9): corner 0 is the minimum.
    EXPECT_TRUE(same(r.Points[8], core::vector3d<float>(0, 0, 0)));
    // Edge 7-5 (indices 6, 7): corner 7 is the maximum.
    EXPECT_TRUE(same(r.Points[6], core::vector3d<float>(1, 2, 3)));
}

TEST(ImmediateDrawTest, LineListsDeclareOnlyThePointsGiven)
{
    RecordingNullDriver driver;
    // Three points shared by three lines: more indices than points.
    const core::position2d<int> points[3] = {{0, 0}, {10, 0}, {0, 10}};
    const u16 indices[6] = {0, 1, 1, 2, 2, 0};
    const SColor colors[3] = {SColor(255, 1, 0, 0), SColor(255, 0, 1, 0), SColor(255, 0, 0, 1)};
    // The last two arguments count points and lines, so 3 lines consume all 6 indices.
    driver.draw2DLines(points, indices, colors, 3, 3);
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].VertexEnd, 3u);
    // Element 3 has index 2, so it must show points[2], with the missing Z filled in as 0.
    EXPECT_TRUE(same(driver.Draws[0].Points[3], core::vector3d<float>(0, 10, 0)));
    EXPECT_EQ(driver.Draws[0].Colors[1], colors[1].color);

    // An index past the points is refused rather than read past the arrays.
    const u16 bad[2] = {0, 7};
    driver.draw2DLines(points, bad, colors, 3, 1);
    // A null point array is refused as well, even with valid indices, so the count stays at the
    // one draw made above.
    driver.draw3DLines(nullptr, indices, nullptr, 3, 3);
    EXPECT_EQ(driver.Draws.size(), 1u);
}

TEST(ImmediateDrawTest, FullScreenQuadLeavesTheTransformsAsTheyWere)
{
    RecordingNullDriver driver;
    core::CMatrix4<float> world;
    world[13] = 2.f;
    core::CMatrix4<float> projection;
    // The values are still those of the identity and only the flag is cleared, so restoring a flag
    // recomputed from the values would be noticed.
    projection.setDefinitelyIdentityMatrix(false);
    driver.setTransform(ETS_WORLD, world);
    driver.setTransform(ETS_PROJECTION, projection);
    const SColor colors[4] = {SColor(255, 1, 1, 1), SColor(255, 2, 2, 2), SColor(255, 3, 3, 3), SColor(255, 4, 4, 4)};
    driver.drawFullScreenQuad(colors);
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].PrimitiveType, EPT_TRIANGLE_STRIP);
    // The record holds the state during the draw, while the getTransform checks below see the
    // state after it.
    EXPECT_TRUE(driver.Draws[0].WorldIdentity);
    EXPECT_TRUE(same(driver.Draws[0].Points[1], core::vector3d<float>(-1, 1, 0)));
    EXPECT_EQ(driver.Draws[0].Colors[3], colors[3].color);
    EXPECT_EQ(driver.getTransform(ETS_WORLD)[13], 2.f);
    EXPECT_FALSE(driver.getTransform(ETS_WORLD).getDefinitelyIdentityMatrix());
    EXPECT_FALSE(driver.getTransform(ETS_PROJECTION).getDefinitelyIdentityMatrix());
    EXPECT_TRUE(driver.getTransform(ETS_VIEW).getDefinitelyIdentityMatrix());
}

TEST(ImmediateDrawTest, HelpersDrawNothingWithoutHelperData)
{
    // Passing false makes the pointer take over the existing reference instead of adding one.
    boost::intrusive_ptr<CNullDriver> driver(new CNullDriver(static_cast<IVideoDriver*>(nullptr)), false);
    EXPECT_FALSE(driver->hasImplementationDependentData());
    // No expectation follows these calls: the test passes when they return normally without helper
    // data.
    driver->draw3DLine(core::vector3d<float>(), core::vector3d<float>(1, 1, 1), SColor(255, 0, 0, 0));
    driver->draw3DBox(core::aabbox3d<float>(), SColor(255, 0, 0, 0));
    const SColor colors[4];
    driver->drawFullScreenQuad(colors);
}

TEST(ClipTest, RectanglesAndCornerColours)
{
    // D is clipped against C; ExpectD and ExpectUV are the rectangle and texture coordinates
    // afterwards.
    struct Case {
        core::rect<int> D, C;
        bool Visible;
        core::rect<int> ExpectD;
        core::rect<float> ExpectUV;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {50, 0, 200, 100}, true, {50, 0, 100, 100}, {0.5f, 0, 1, 1}},
        {{0, 0, 100, 100}, {0, 0, 50, 100}, true, {0, 0, 50, 100}, {0, 0, 0.5f, 1}},
        {{0, 0, 100, 100}, {0, 25, 100, 75}, true, {0, 25, 100, 75}, {0, 0.25f, 1, 0.75f}},
        {{0, 0, 100, 100}, {101, 0, 200, 100}, false, {0, 0, 100, 100}, {0, 0, 1, 1}},
        // Touching edges count as visible.
        {{0, 0, 100, 100}, {100, 0, 200, 100}, true, {100, 0, 100, 100}, {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        core::rect<int> d = c.D;
        core::rect<float> uv(0, 0, 1, 1);
        // Both d and uv are changed in place, hence the fresh copies per case. In the first case
        // the left edge moves 50 of 100 units, so U starts at 0.5. In the fourth, 101 lies beyond
        // 100 and both must stay unchanged.
        EXPECT_EQ(IVideoDriver::clip(d, uv, c.C, nullptr), c.Visible);
        EXPECT_EQ(d, c.ExpectD);
        EXPECT_FLOAT_EQ(uv.UpperLeftCorner.X, c.ExpectUV.UpperLeftCorner.X);
        EXPECT_FLOAT_EQ(uv.UpperLeftCorner.Y, c.ExpectUV.UpperLeftCorner.Y);
        EXPECT_FLOAT_EQ(uv.LowerRightCorner.X, c.ExpectUV.LowerRightCorner.X);
        EXPECT_FLOAT_EQ(uv.LowerRightCorner.Y, c.ExpectUV.LowerRightCorner.Y);
    }

    // Half clipped from the left: the new left corners are the average of left and right.
    core::rect<int> d(0, 0, 100, 100);
    core::rect<float> uv(0, 0, 1, 1);
    SColor colors[4] = {SColor(0, 0, 0, 0), SColor(0, 0, 0, 0), SColor(200, 100, 50, 255),
                        SColor(200, 100, 50, 255)};
    ASSERT_TRUE(IVideoDriver::clip(d, uv, core::rect<int>(50, 0, 200, 100), colors));
    // Channels are averaged in whole numbers, so (0 + 255) / 2 gives 127. Entries 0 and 1 are the
    // left corners; entry 2 is on the right, which was not cut.
    EXPECT_EQ(colors[0].color, SColor(100, 50, 25, 127).color);
    EXPECT_EQ(colors[1].color, SColor(100, 50, 25, 127).color);
    EXPECT_EQ(colors[2].color, SColor(200, 100, 50, 255).color);
}

TEST(SphereMapTest, AVertexFacingTheEyeMapsToTheCentre)
{
    const core::CMatrix4<float> identity;
    const float position[3] = {0, 0, -1};
    const float normal[3] = {0, 0, 1};
    // Only one vertex is requested, so the second entry is a guard that must keep its 9.
    core::vector2d<float> out[2] = {{9, 9}, {9, 9}};
    computeSphereMapTexCoords(identity, nullptr, 1, position, 12, normal, 12, out, sizeof(out[0]));
    EXPECT_FLOAT_EQ(out[0].X, 0.5f);
    EXPECT_FLOAT_EQ(out[0].Y, 0.5f);
    EXPECT_EQ(out[1].X, 9.f);
}

}  // namespace test_ImmediateDrawTest
}  // namespace
