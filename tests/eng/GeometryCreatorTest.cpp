/*
 * Checks the meshes built by the shape creators: vertex and index counts, bounding boxes, index
 * order and width, and the direction triangles face. The tests build shapes with the fixture's
 * driver and read them back, through the two count helpers or through CShapeBuffer, which turns
 * indices into positions. Expected counts are fixed numbers, so a change in tessellation shows up
 * as a mismatch. The last test covers tangent calculation and calls that yield no mesh.
 */
#include "eng/scene/CGeometryCreator.h"
#include "eng/video/CImage.h"
#include "eng/scene/CShapeBuffer.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

namespace {
namespace test_GeometryCreatorTest {

using namespace eng;
using namespace eng::scene;

namespace {

// The pointers are followed unchecked, so the mesh must be non-null and b below its buffer count.
u32 vertexCount(const boost::intrusive_ptr<CMesh>& mesh, u32 b = 0)
{
    return mesh->getMeshBuffer(b)->VertexStreams->getVertexCount();
}

// ElementCount counts indices, not triangles: the cube's 12 triangles give 36.
u32 indexCount(const boost::intrusive_ptr<CMesh>& mesh, u32 b = 0)
{
    return mesh->getMeshBuffer(b)->PrimitiveStream.ElementCount;
}

// Every triangle faces away from the given inner point (or is degenerate).
void expectFacingOutward(const boost::intrusive_ptr<CMesh>& mesh, const core::vector3d<f32>& inner)
{
    // The inner point must lie behind the plane of each triangle, as a point inside a convex shape
    // does; otherwise a correctly wound triangle could give a negative product.
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        CShapeBuffer s(mesh->getMeshBuffer(b));
        const u32 n = mesh->getMeshBuffer(b)->PrimitiveStream.ElementCount;
        // Testing i + 2 < n avoids the unsigned wrap that n - 2 would give for an empty buffer.
        for (u32 i = 0; i + 2 < n; i += 3) {
            const core::vector3d<f32> p0 = s.getPosition(s.getIndex(i)), p1 = s.getPosition(s.getIndex(i + 1)),
                                      p2 = s.getPosition(s.getIndex(i + 2));
            // The normal is left unnormalised: its length is twice the triangle's area, so a
            // zero-area triangle yields 0 and passes, where normalising would divide by zero.
            const core::vector3d<f32> normal = (p1 - p0).crossProduct(p2 - p0);
            const core::vector3d<f32> centre = (p0 + p1 + p2) / 3.f;
            EXPECT_GE(normal.dotProduct(centre - inner), -1e-4f) << "buffer " << b << " triangle " << i / 3;
        }
    }
}

// GoogleTest builds a new fixture for each test, so no driver state carries over. Meshes are
// locals of the test bodies and are released before the driver is destroyed.
struct GeometryCreatorTest : ::testing::Test {
    testkit::VideoTestDriver driver;
};

} // namespace

TEST_F(GeometryCreatorTest, SphereCountsAndClamps)
{
    struct Case {
        u32 x, y, vertices, indices;
    };
    // The counts follow (x + 1) * y + 2 vertices and 6 * x * y indices after clamping. 1x1 is
    // raised to 2x2, giving 8 and 24. 200x200 drops to 200x163, or 32765 vertices, where y = 164
    // would give 32966. For 300x200 it is x that drops, to 162, giving 32602.
    const Case cases[] = {
        {16, 16, 17 * 16 + 2, 1536},
        {1, 1, 3 * 2 + 2, 24},
        {200, 200, 201 * 163 + 2, 6 * 200 * 163},
        {300, 200, 163 * 200 + 2, 6 * 162 * 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "x" << c.y);
        boost::intrusive_ptr<CMesh> sphere = createSphereMesh(DefaultShapeAttributes, &driver, 5, c.x, c.y);
        ASSERT_TRUE(sphere);
        EXPECT_EQ(vertexCount(sphere), c.vertices);
        EXPECT_EQ(indexCount(sphere), c.indices);
    }
    boost::intrusive_ptr<CMesh> sphere = createSphereMesh(DefaultShapeAttributes, &driver, 5, 16, 16);
    EXPECT_NEAR(sphere->getBoundingBox().MaxEdge.Y, 5, 1e-4f);
    EXPECT_NEAR(sphere->getBoundingBox().MinEdge.Y, -5, 1e-4f);
    expectFacingOutward(sphere, core::vector3d<f32>(0, 0, 0));
}

TEST_F(GeometryCreatorTest, CylinderConeCubeAndArrowFaceOutward)
{
    // Eight segments give 32 side vertices plus a base centre, and the base is there even with the
    // top left open. The side takes 96 indices and the base 48; closing the top adds one centre
    // and 48 more.
    boost::intrusive_ptr<CMesh> open = createCylinderMesh(DefaultShapeAttributes, &driver, 1, 4, 8,
                                                          video::SColor(0xFFFFFFFF), false, 0);
    EXPECT_EQ(vertexCount(open), 33u);
    EXPECT_EQ(indexCount(open), 144u);
    boost::intrusive_ptr<CMesh> closed = createCylinderMesh(DefaultShapeAttributes, &driver, 1, 4, 8,
                                                            video::SColor(0xFFFFFFFF), true, 0);
    EXPECT_EQ(vertexCount(closed), 34u);
    EXPECT_EQ(indexCount(closed), 192u);
    expectFacingOutward(closed, core::vector3d<f32>(0, 2, 0));
    CShapeBuffer s(closed->getMeshBuffer(0));
    // The base starts right after the 96 side indices, with its centre first in the triangle. The
    // top starts at 144 and has its centre second, hence 145.
    EXPECT_EQ(s.getIndex(96), 32u); // the base fans around vertex 32
    EXPECT_EQ(s.getIndex(97), 0u);
    EXPECT_EQ(s.getIndex(145), 33u); // the top around vertex 33

    boost::intrusive_ptr<CMesh> cone = createConeMesh(DefaultShapeAttributes, &driver, 1, 2, 6,
                                                      video::SColor(0xFFFFFFFF), video::SColor(0xFF000000), 0);
    EXPECT_EQ(vertexCount(cone), 14u);
    EXPECT_EQ(indexCount(cone), 72u);
    expectFacingOutward(cone, core::vector3d<f32>(0, 0.5f, 0));

    boost::intrusive_ptr<CMesh> cube = createCubeMesh(DefaultShapeAttributes, &driver, 2);
    // Four vertices for each of six faces: corners are not shared between faces.
    EXPECT_EQ(vertexCount(cube), 24u);
    EXPECT_EQ(indexCount(cube), 36u);
    EXPECT_EQ(cube->getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1));
    expectFacingOutward(cube, core::vector3d<f32>(0, 0, 0));

    boost::intrusive_ptr<CMesh> arrow = createArrowMesh(DefaultShapeAttributes, &driver, 8, 8, 10, 6, 0.5f, 1,
                                                        video::SColor(0xFFFF0000), video::SColor(0xFF00FF00));
    // An assertion, because the material check below needs a second buffer. The height of 10 is
    // the whole arrow, with the 6 contained in it.
    ASSERT_EQ(arrow->getMeshBufferCount(), 2u);
    EXPECT_NEAR(arrow->getBoundingBox().MinEdge.Y, 0, 1e-5f);
    EXPECT_NEAR(arrow->getBoundingBox().MaxEdge.Y, 10, 1e-5f);
    EXPECT_FALSE(arrow->getMaterial(1));
}

TEST_F(GeometryCreatorTest, HillPlane)
{
    // One 2x2 tile centred on the origin, so X and Z run from -1 to 1 and Y stays 0.
    boost::intrusive_ptr<CMesh> plane = createHillPlaneMesh(
        DefaultShapeAttributes, &driver, core::dimension2d<f32>(2, 2), core::dimension2d<u32>(1, 1), nullptr, nullptr,
        0, core::dimension2d<f32>(0, 0), core::dimension2d<f32>(1, 1));
    ASSERT_TRUE(plane);
    EXPECT_EQ(vertexCount(plane), 4u);
    CShapeBuffer s(plane->getMeshBuffer(0));
    std::vector<u32> indices;
    for (u32 i = 0; i < 6; ++i)
        indices.push_back(s.getIndex(i));
    EXPECT_EQ(indices, std::vector<u32>({0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(plane->getBoundingBox(), core::aabbox3d<f32>(-1, 0, -1, 1, 0, 1));
    // The face normals of a flat plane point up.
    const video::SVertexStream* n = plane->getMeshBuffer(0)->VertexStreams->getStream(video::EVA_NORMAL);
    // Buffer start plus Offset is the first vertex's normal, so no stride is needed; element 1 is
    // its Y.
    const f32* normal = reinterpret_cast<const f32*>(static_cast<const u8*>(n->Buffer->getData()) + n->Offset);
    EXPECT_EQ(normal[1], 1.f);
}

TEST_F(GeometryCreatorTest, IndexWidthFollowsTheVertexCount)
{
    // 65,536 vertices still fit 16-bit indices; 257 * 256 = 65,792 need 32-bit ones.
    const struct {
        u32 w, h;
        u16 type;
    } cases[] = {{255, 255, video::EIT_16BIT}, {256, 255, video::EIT_32BIT}};
    for (const auto& c : cases) {
        boost::intrusive_ptr<CMesh> plane = createHillPlaneMesh(
            1, &driver, core::dimension2d<f32>(1, 1), core::dimension2d<u32>(c.w, c.h), nullptr, nullptr, 0,
            core::dimension2d<f32>(1, 1), core::dimension2d<f32>(1, 1));
        ASSERT_TRUE(plane);
        const CMeshBuffer& b = *plane->getMeshBuffer(0);
        EXPECT_EQ(b.PrimitiveStream.IndexType, c.type);
        CShapeBuffer s(plane->getMeshBuffer(0));
        // The last triangle reaches the last vertex without wrapping.
        EXPECT_EQ(s.getIndex(b.PrimitiveStream.ElementCount - 2), (c.w + 1) * (c.h + 1) - 1);
    }
}

TEST_F(GeometryCreatorTest, TangentsAndTheTerrainStandIn)
{
    core::vector3d<f32> n, t, b;
    // With these corners the cross product is (-1, 0, 0) x (0, 1, 0) = (0, 0, -1), hence the
    // negative Z expected below.
    calculateTangents(n, t, b, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 0, 0),
                      core::vector3d<f32>(0, 1, 0), core::vector2d<f32>(0, 0), core::vector2d<f32>(1, 0),
                      core::vector2d<f32>(0, 1));
    EXPECT_NEAR(n.getLength(), 1, 1e-5f);
    EXPECT_NEAR(t.getLength(), 1, 1e-5f);
    // normal = (vt1 - vt2) x (vt3 - vt1)
    EXPECT_NEAR(n.Z, -1, 1e-5f);
    EXPECT_NEAR(t.dotProduct(n), 0, 1e-5f);
    EXPECT_NEAR(b.dotProduct(n), 0, 1e-5f);
    // Both calls must return an empty pointer: the first gets null for its two leading arguments,
    // the second a null driver.
    EXPECT_FALSE(createTerrainMesh(nullptr, nullptr, core::dimension2d<f32>(1, 1), 1, &driver,
                                   core::dimension2d<int>(1, 1), false));
    EXPECT_FALSE(createCubeMesh(DefaultShapeAttributes, nullptr, 1));
}

}  // namespace test_GeometryCreatorTest
}  // namespace
