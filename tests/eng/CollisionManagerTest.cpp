/*
 * Exercises scene picking, screen projection and swept-ellipsoid collision through the collision
 * manager that a scene manager hands out. Picking needs boxes attached to the graph, projection
 * also needs an active camera, and the ray and ellipsoid tests take their triangles from a
 * brute-force selector instead. The last test skips all of that and calls the static triangle
 * sweep on hand-filled collision data.
 */
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneCollisionManager.h"
#include "eng/scene/CSceneManager.h"
#include "support/BruteForceTriangleSelector.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_CollisionManagerTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> vec3;
typedef boost::intrusive_ptr<testkit::RecordingSceneNode> NodePtr;

// Member order matters: the manager takes the driver's address and collision is fetched from the
// manager. Destruction runs the other way round, so the driver outlives the manager.
struct CollisionScene {
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    ISceneCollisionManager* collision = manager->getSceneCollisionManager();

    // half is half the edge length, so 5 gives a box from -5 to 5. The node is attached before its
    // absolute position is computed, because that depends on the parent.
    NodePtr addBox(ISceneNode* parent, f32 half, s32 id)
    {
        NodePtr node(new testkit::RecordingSceneNode("box", nullptr), false);
        node->Box = core::aabbox3d<f32>(-half, -half, -half, half, half, half);
        node->setID(id);
        parent->addChild(node.get());
        node->updateAbsolutePosition();
        return node;
    }
    // No frame is drawn here, so the camera is made current by hand: attached, set active, its
    // position updated, then registered.
    boost::intrusive_ptr<CCameraSceneNode> addCamera(const vec3& eye, const vec3& target)
    {
        boost::intrusive_ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, eye, target), false);
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
        camera->updateAbsolutePosition();
        camera->onRegisterSceneNode();
        return camera;
    }
};

const f32 Sliding = 0.0005f;

} // namespace

// The ray starts at z = -20 and enters the parent first (15 units against 19). The child still
// wins because its farthest corner is nearer: squared distance 1 + 1 + 441 = 443 against 25 + 25 +
// 625 = 675.
TEST(CollisionManagerTest, NestedPickingPrefersTheNearerFarCornerAndInvisibleParentsHide)
{
    CollisionScene scene;
    NodePtr parent = scene.addBox(scene.manager->getRootSceneNode(), 5, 1);
    NodePtr child = scene.addBox(parent.get(), 1, 2);
    const core::line3d<f32> ray(0, 0, -20, 0, 0, 20);
    EXPECT_EQ(scene.collision->getSceneNodeFromRayBB(ray), child.get());
    // The second argument is a bit mask on node ids: 1 & 2 is 0, which rules the child out.
    EXPECT_EQ(scene.collision->getSceneNodeFromRayBB(ray, 1), parent.get());
    EXPECT_EQ(scene.collision->getSceneNodeFromRayBB(core::line3d<f32>(3, 0, -20, 3, 0, 20)), parent.get());
    child->setIsDebugObject(true);
    EXPECT_EQ(scene.collision->getSceneNodeFromRayBB(ray, 0, true), parent.get());
    parent->setVisible(false);
    EXPECT_EQ(scene.collision->getSceneNodeFromRayBB(ray), nullptr);
}

// The huge box rules out a miss as the cause of the null picks. Projection reports (-1000, -1000)
// here, a different marker from the (-10000, -10000) for points behind the eye.
TEST(CollisionManagerTest, ScreenPickingWithoutACameraFindsNothing)
{
    CollisionScene scene;
    scene.addBox(scene.manager->getRootSceneNode(), 1000, 1);
    EXPECT_EQ(scene.collision->getSceneNodeFromScreenCoordinatesBB(core::position2d<s32>(160, 240)), nullptr);
    EXPECT_EQ(scene.collision->getScreenCoordinatesFrom3DPosition(vec3(0, 0, 0)), core::position2d<s32>(-1000, -1000));
    EXPECT_EQ(scene.collision->getSceneNodeFromCameraBB(nullptr), nullptr);
}

TEST(CollisionManagerTest, ScreenAndWorldRoundTrip)
{
    CollisionScene scene;
    auto camera = scene.addCamera(vec3(0, 0, -10), vec3(0, 0, 0));
    NodePtr box = scene.addBox(scene.manager->getRootSceneNode(), 1, 7);
    EXPECT_EQ(scene.collision->getSceneNodeFromCameraBB(camera.get()), box.get());

    const vec3 point(3, 2, 0);
    const core::position2d<s32> screen = scene.collision->getScreenCoordinatesFrom3DPosition(point);
    EXPECT_NE(screen.X, 160);
    const core::line3d<f32> ray = scene.collision->getRayFromScreenCoordinates(screen);
    // The ray passes the point within about a pixel's width at that depth.
    const vec3 along = (ray.end - ray.start).normalize();
    // Foot of the perpendicular from the point to the ray. The dot product is a length only
    // because along is a unit vector.
    const vec3 nearest = ray.start + along * (point - ray.start).dotProduct(along);
    EXPECT_LT(nearest.getDistanceFrom(point), 0.05f);

    const core::line3d<f32> centre = scene.collision->getRayFromScreenCoordinates(core::position2d<s32>(160, 240));
    EXPECT_NEAR(centre.end.X, 0, 1e-2f);
    EXPECT_NEAR(centre.end.Y, 0, 1e-2f);
    EXPECT_EQ(scene.collision->getSceneNodeFromScreenCoordinatesBB(core::position2d<s32>(160, 240)), box.get());
    // The eye itself projects with w = 0 onto the centre; behind the eye is off screen.
    EXPECT_EQ(scene.collision->getScreenCoordinatesFrom3DPosition(vec3(0, 0, -10)), core::position2d<s32>(160, 240));
    EXPECT_EQ(scene.collision->getScreenCoordinatesFrom3DPosition(vec3(0, 0, -20)),
              core::position2d<s32>(-10000, -10000));
}

TEST(CollisionManagerTest, PointsJustInFrontOfTheEyeStayOnTheirSideOfTheScreen)
{
    // Their projection lies far beyond the int range (viewport 320 x 480, world +X on the left).
    CollisionScene scene;
    scene.addCamera(vec3(0, 0, 0), vec3(0, 0, 10));
    // At depth 1e-6 an offset of 1000 is a slope of 1e9, which puts the pixel in the order of
    // 1e11, while s32 ends near 2.1e9. Converting such a float straight to an integer is undefined
    // in C++. Negative Y counts as below because screen Y grows downwards.
    const struct {
        vec3 point;
        bool right, below;
    } cases[] = {{vec3(-1000, 0, 1e-6f), true, false}, {vec3(1000, 0, 1e-6f), false, false},
                 {vec3(0, -1000, 1e-6f), false, true}, {vec3(0, 1000, 1e-6f), false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
        const core::position2d<s32> p = scene.collision->getScreenCoordinatesFrom3DPosition(c.point);
        if (c.point.X != 0)
            EXPECT_EQ(p.X > 320, c.right) << p.X;
        if (c.point.Y != 0)
            EXPECT_EQ(p.Y > 480, c.below) << p.Y;
    }
}

TEST(CollisionManagerTest, RayAgainstTrianglesTakesTheNearestWithinTheSegment)
{
    CollisionScene scene;
    boost::intrusive_ptr<testkit::BruteForceTriangleSelector> selector(new testkit::BruteForceTriangleSelector,
                                                                        false);
    selector->addFloor(0, 10);
    selector->addFloor(-5, 10);
    vec3 hit;
    core::triangle3d<f32> triangle;
    EXPECT_FALSE(scene.collision->getCollisionPoint(core::line3d<f32>(1, 10, 1, 1, -10, 1), nullptr, hit, triangle));
    ASSERT_TRUE(scene.collision->getCollisionPoint(core::line3d<f32>(1, 10, 1, 1, -10, 1), selector.get(), hit,
                                                   triangle));
    EXPECT_EQ(hit, vec3(1, 0, 1));
    EXPECT_EQ(triangle.pointA.Y, 0);
    // This segment stops at y = 1. Its line would go on to the floor at 0, but hits past the end
    // do not count.
    EXPECT_FALSE(scene.collision->getCollisionPoint(core::line3d<f32>(1, 10, 1, 1, 1, 1), selector.get(), hit,
                                                    triangle));
}

TEST(CollisionManagerTest, EllipsoidOnAFloorWithGravity)
{
    CollisionScene scene;
    boost::intrusive_ptr<testkit::BruteForceTriangleSelector> selector(new testkit::BruteForceTriangleSelector,
                                                                        false);
    selector->addFloor(0, 10);
    core::triangle3d<f32> triangle;
    // Starts as true so that the false below must come from the call.
    bool falling = true;
    const vec3 gravity(0, -1, 0);
    vec3 rest = scene.collision->getCollisionResultPosition(selector.get(), vec3(0, 1, 0), vec3(1, 1, 1),
                                                            vec3(0, 0, 0), triangle, falling, Sliding, gravity);
    EXPECT_FALSE(falling);
    EXPECT_NEAR(rest.Y, 1, 1e-3f);
    EXPECT_EQ(triangle.pointA.Y, 0);

    // Moving into the floor slides along it.
    const vec3 slid = scene.collision->getCollisionResultPosition(selector.get(), vec3(0, 2, 0), vec3(2, 2, 2),
                                                                  vec3(2, -1, 0), triangle, falling, Sliding,
                                                                  vec3(0, 0, 0));
    // With radius 2 the centre already sits at contact height 2, so the downward 1 is taken away
    // and the sideways 2 survives.
    EXPECT_NEAR(slid.Y, 2, 1e-2f);
    EXPECT_NEAR(slid.X, 2, 1e-2f);

    selector->Triangles.clear();
    rest = scene.collision->getCollisionResultPosition(selector.get(), vec3(0, 1, 0), vec3(1, 1, 1), vec3(0, 0, 0),
                                                       triangle, falling, Sliding, gravity);
    EXPECT_TRUE(falling);
    EXPECT_EQ(rest, vec3(0, 0, 0));
}

TEST(CollisionManagerTest, ZeroRadiusOrNoSelectorLeavesEverythingAlone)
{
    CollisionScene scene;
    boost::intrusive_ptr<testkit::BruteForceTriangleSelector> selector(new testkit::BruteForceTriangleSelector,
                                                                        false);
    selector->addFloor(0, 10);
    const core::triangle3d<f32> marker(vec3(7, 7, 7), vec3(8, 8, 8), vec3(9, 9, 9));
    core::triangle3d<f32> triangle = marker;
    bool falling = false;
    const vec3 start(0, 1, 0);
    // One zero radius is enough to get the start back. A sweep in ellipsoid space would have to
    // divide by that radius.
    EXPECT_EQ(scene.collision->getCollisionResultPosition(selector.get(), start, vec3(1, 0, 1), vec3(0, -5, 0),
                                                          triangle, falling, Sliding, vec3(0, -1, 0)),
              start);
    EXPECT_EQ(scene.collision->getCollisionResultPosition(nullptr, start, vec3(1, 1, 1), vec3(0, -5, 0), triangle,
                                                          falling, Sliding, vec3(0, -1, 0)),
              start);
    EXPECT_EQ(triangle, marker);
}

// The sphere has radius 1 and its centre is 0.5 above the plane, so it already cuts the plane in a
// circle of radius sqrt(1 - 0.25), about 0.866. Parallel motion gives no moment of contact with
// the face, which leaves corners and edges.
TEST(CollisionManagerTest, ParallelMotionInsideThePlaneOnlySweepsVerticesAndEdges)
{
    typedef CSceneCollisionManager::SCollisionData Data;
    const core::triangle3d<f32> floor(vec3(-10, 0, -10), vec3(10, 0, 10), vec3(-10, 0, 10));
    Data data;
    data.basePoint = vec3(0, 0.5f, 5);
    data.velocity = data.normalizedVelocity = vec3(1, 0, 0);
    data.velocity *= 0.1f;
    CSceneCollisionManager::testTriangleIntersection(data, floor);
    // The point below the centre, (0, 0, 5), is inside the triangle and about 3.54 from the
    // diagonal, so a 0.1 step reaches no edge.
    EXPECT_FALSE(data.foundCollision);

    // Heading for the diagonal edge x = z: the sphere touches it at horizontal distance sqrt(0.75).
    data = Data();
    data.basePoint = vec3(0, 0.5f, 2);
    data.velocity = vec3(2, 0, -2);
    data.normalizedVelocity = vec3(2, 0, -2).normalize();
    CSceneCollisionManager::testTriangleIntersection(data, floor);
    ASSERT_TRUE(data.foundCollision);
    // From (0, 2) to the line x = z is 1.414, and 1.414 - 0.866 leaves 0.548. The result is a
    // distance along the path, not a fraction of the velocity, whose length is 2.83.
    const f32 horizontal = 2 / std::sqrt(2.f);
    EXPECT_NEAR(data.nearestDistance, horizontal - std::sqrt(0.75f), 1e-3f);
    EXPECT_NEAR(data.intersectionPoint.X, data.intersectionPoint.Z, 1e-4f);
    EXPECT_EQ(data.triangleHits, 1);
}

}  // namespace test_CollisionManagerTest
}  // namespace
