/*
 * Drives scene node animators by hand: a test creates an animator and a bare node, calls
 * animateNode with chosen times in milliseconds and checks where the node ends up. Many cases act
 * on a clone rather than the original, which also shows that cloning carries the settings over.
 * The collision and delete tests need a scene manager as well, the first for a floor to fall on
 * and the second for its deletion queue. Animators that can be saved are also written to
 * attributes and read back, with values at the edge of what they accept.
 */
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "eng/scene/CSceneNodeAnimatorDelete.h"
#include "eng/scene/CSceneNodeAnimatorFlyCircle.h"
#include "eng/scene/CSceneNodeAnimatorFlyStraight.h"
#include "eng/scene/CSceneNodeAnimatorFollowSpline.h"
#include "eng/scene/CSceneNodeAnimatorRotation.h"
#include "eng/scene/CSceneNodeAnimatorTexture.h"
#include "support/BruteForceTriangleSelector.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_NodeAnimatorTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> vec3;
typedef boost::intrusive_ptr<testkit::RecordingSceneNode> NodePtr;

NodePtr makeNode()
{
    return NodePtr(new testkit::RecordingSceneNode("n", nullptr), false);
}

// Takes over the reference that a new animator or clone starts with, so it is freed when the
// pointer goes.
template <class Animator>
boost::intrusive_ptr<Animator> own(Animator* animator)
{
    return boost::intrusive_ptr<Animator>(animator, false);
}

template <class Animator>
boost::intrusive_ptr<Animator> cloneOf(Animator& animator)
{
    // The cast is unchecked and relies on createClone returning the same class as the animator it
    // is called on.
    return own(static_cast<Animator*>(animator.createClone()));
}

void expectNear(const vec3& a, const vec3& b, f32 tolerance = 1e-3f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
}

} // namespace

TEST(NodeAnimatorTest, CollisionResponseAdoptsFirstThenFallsOntoTheFloor)
{
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false);
    boost::intrusive_ptr<testkit::BruteForceTriangleSelector> floor(new testkit::BruteForceTriangleSelector, false);
    floor->addFloor(0, 100);
    os::Timer::setTime(1000);
    // Radius 1 in each direction, gravity 10 downwards and no offset between node and ellipsoid.
    auto response = own(new CSceneNodeAnimatorCollisionResponse(manager.get(), floor.get(), nullptr, vec3(1, 1, 1),
                                                                 vec3(0, -10, 0), vec3(0, 0, 0), 0.0005f));
    NodePtr node = makeNode();
    node->setPosition(vec3(0, 10, 0));
    // The first call only takes over the node's position, so placing a node somewhere is not
    // mistaken for movement.
    response->animateNode(node.get(), 1016);
    EXPECT_EQ(node->getPosition(), vec3(0, 10, 0));
    EXPECT_FALSE(response->isFalling());

    // Not falling yet: one plain gravity step, then steps growing with the fall time.
    response->animateNode(node.get(), 1016);
    // Gravity is kept per millisecond, 10 / 1000 = 0.01, and the first step subtracts it once: 10
    // - 0.01.
    EXPECT_NEAR(node->getPosition().Y, 9.99f, 1e-4f);
    EXPECT_TRUE(response->isFalling());
    f32 previous = node->getPosition().Y;
    response->animateNode(node.get(), 1032);
    // After 16 ms of falling, a 16 ms step drops the node by 0.01 * 16 * 16 = 2.56, from 9.99 to
    // 7.43.
    EXPECT_NEAR(node->getPosition().Y, previous - 0.01f * 16 * 16, 1e-4f);
    for (u32 t = 1048; t < 1200; t += 16)
        response->animateNode(node.get(), t);
    // The ellipsoid's radius is 1 and the floor lies at 0, so its centre comes to rest at height 1
    // and the fall ends.
    EXPECT_NEAR(node->getPosition().Y, 1, 1e-2f);
    EXPECT_FALSE(response->isFalling());

    auto clone = cloneOf(*response);
    expectNear(clone->getGravity(), vec3(0, -0.01f, 0), 1e-7f);
    EXPECT_EQ(clone->getWorld(), floor.get());
    // Setting the world it already has must neither lose nor add a reference: the old one may not
    // be released before the new one is taken.
    response->setWorld(response->getWorld());
    // One reference each for the local pointer, the animator and its clone.
    EXPECT_EQ(floor->getReferenceCount(), 3);
}

TEST(NodeAnimatorTest, DeleteQueuesOnlyAfterTheTimeAndNeverInTheEditor)
{
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false);
    NodePtr node = makeNode();
    manager->getRootSceneNode()->addChild(node.get());
    // The queue keeps a reference to a node awaiting deletion, so the count reveals whether the
    // node was queued.
    const s32 base = node->getReferenceCount();
    auto del = own(new CSceneNodeAnimatorDelete(manager.get(), 1000));
    // Exactly at the set time nothing happens yet; only a later time queues the node.
    del->animateNode(node.get(), 1000);
    EXPECT_EQ(node->getReferenceCount(), base);
    // With this parameter on, the animator leaves the node alone even when its time has passed.
    manager->getParameters().addBool("ENG_Editor", true, false);
    del->animateNode(node.get(), 1001);
    EXPECT_EQ(node->getReferenceCount(), base);
    manager->getParameters().setAttribute("ENG_Editor", false);
    // The clone is gone after this statement, yet the extra reference stays, so it belongs to the
    // manager's queue and not to the animator.
    cloneOf(*del)->animateNode(node.get(), 1001);
    EXPECT_EQ(node->getReferenceCount(), base + 1);
}

TEST(NodeAnimatorTest, FlyStraightStopsAtTheEndOrLoops)
{
    struct Case {
        bool loop;
        u32 time;
        u32 timeForWay;
        vec3 expected;
    };
    // Flights start at time 1000. At 2250 a looping flight of 1000 ms is 1250 ms in, which wraps
    // to 250 and a quarter of the way, x = 2.5. With a way of 1 ms, 3 ms wraps to 0 when looping
    // and is past the end otherwise.
    const Case cases[] = {
        {false, 2500, 1000, vec3(10, 0, 0)}, {false, 1250, 1000, vec3(2.5f, 0, 0)},
        {true, 2250, 1000, vec3(2.5f, 0, 0)}, {true, 1003, 0, vec3(0, 0, 0)}, // a way of 0 ms is taken as 1
        {false, 1003, 0, vec3(10, 0, 0)},
    };
    for (const Case& c : cases) {
        NodePtr node = makeNode();
        auto fly = own(new CSceneNodeAnimatorFlyStraight(vec3(0, 0, 0), vec3(10, 0, 0), c.timeForWay, c.loop, 1000));
        cloneOf(*fly)->animateNode(node.get(), c.time);
        expectNear(node->getPosition(), c.expected);
    }
}

TEST(NodeAnimatorTest, FlyCircleGoesRoundItsCentre)
{
    NodePtr node = makeNode();
    auto circle = own(new CSceneNodeAnimatorFlyCircle(0, vec3(1, 2, 3), 5, 0.001f, vec3(0, 1, 0)));
    for (u32 t : {0u, 700u, 2100u}) {
        circle->animateNode(node.get(), t);
        // The axis points up, so the node keeps the radius of 5 from the centre and stays at the
        // centre's height of 2.
        EXPECT_NEAR(node->getPosition().getDistanceFrom(vec3(1, 2, 3)), 5, 1e-4f);
        EXPECT_NEAR(node->getPosition().Y, 2, 1e-4f);
    }
    io::CAttributes attributes;
    circle->serializeAttributes(&attributes);
    // A zero vector has no direction to turn about; after reading it the node must still circle at
    // height 2.
    attributes.setAttribute("Direction", vec3(0, 0, 0));
    circle->deserializeAttributes(&attributes);
    circle->animateNode(node.get(), 700);
    EXPECT_NEAR(node->getPosition().Y, 2, 1e-4f);
}

TEST(NodeAnimatorTest, FollowSplineIsHalfwayAfterOneAndAHalfSegments)
{
    NodePtr node = makeNode();
    const std::vector<vec3> points = {vec3(0, 0, 0), vec3(10, 0, 0), vec3(10, 10, 0)};
    auto spline = own(new CSceneNodeAnimatorFollowSpline(500, points, 1, 0.5f));
    // 1500 ms after the start at one segment per second is 1.5 segments, the middle of the second
    // one.
    spline->animateNode(node.get(), 2000);
    // Between the second and third point; tangents (5, 5, 0) and (-5, 0, 0).
    expectNear(node->getPosition(), vec3(11.25f, 5.625f, 0));
    // Here exactly one segment has passed, so the node is on the second point itself.
    cloneOf(*spline)->animateNode(node.get(), 1500);
    expectNear(node->getPosition(), vec3(10, 0, 0));
}

TEST(NodeAnimatorTest, FollowSplineAtAnySpeedFromAFileStaysOnItsClosedPath)
{
    const std::vector<vec3> points = {vec3(0, 0, 0), vec3(10, 0, 0), vec3(10, 10, 0)};
    NodePtr forward = makeNode();
    // Three points make a closed loop of three segments, and this is 2.5 segments along it; minus
    // half a segment wraps to 3 - 0.5, the same place.
    own(new CSceneNodeAnimatorFollowSpline(0, points, 1, 0.5f))->animateNode(forward.get(), 2500);
    // Half a segment backwards from the first point is half a segment short of the loop's end.
    NodePtr backward = makeNode();
    own(new CSceneNodeAnimatorFollowSpline(0, points, -1, 0.5f))->animateNode(backward.get(), 500);
    expectNear(backward->getPosition(), forward->getPosition());
    // A speed that is not a number leaves the node where it was.
    NodePtr still = makeNode();
    still->setPosition(vec3(3, 4, 5));
    own(new CSceneNodeAnimatorFollowSpline(0, points, std::nanf(""), 0.5f))->animateNode(still.get(), 500);
    expectNear(still->getPosition(), vec3(3, 4, 5));
}

TEST(NodeAnimatorTest, FollowSplineEditorSlotIsWrittenAndDroppedAgain)
{
    auto spline = own(new CSceneNodeAnimatorFollowSpline(0, {vec3(1, 0, 0), vec3(2, 0, 0), vec3(3, 0, 0)}));
    io::SAttributeReadWriteOptions editor;
    editor.Flags = io::SAttributeReadWriteOptions::EARWF_FOR_EDITOR;
    io::CAttributes attributes;
    spline->serializeAttributes(&attributes, &editor);
    // For the editor an extra point follows the three real ones. Its name ends in the character
    // with code 4, not in the digit.
    EXPECT_TRUE(attributes.existsAttribute("Point\x04"));
    EXPECT_FALSE(attributes.existsAttribute("Point4"));
    auto read = own(new CSceneNodeAnimatorFollowSpline(0, {}));
    read->deserializeAttributes(&attributes, &editor);
    EXPECT_EQ(read->getPoints().size(), 3u);
    // Read without the editor flag, the same attributes keep the extra entry as a fourth point, so
    // reading has to use the options used for writing.
    read->deserializeAttributes(&attributes);
    EXPECT_EQ(read->getPoints().size(), 4u);
}

TEST(NodeAnimatorTest, RotationStaysUnitLengthOverAThousandSteps)
{
    NodePtr node = makeNode();
    core::quaternion degreeAboutY;
    // One degree in radians, applied once per call below, so a thousand calls add up to 1000
    // degrees.
    degreeAboutY.fromAngleAxis(3.14159265f / 180.f, vec3(0, 1, 0));
    auto rotation = own(new CSceneNodeAnimatorRotation(0, degreeAboutY));
    for (u32 step = 1; step <= 1000; ++step)
        rotation->animateNode(node.get(), step * 10);
    const core::quaternion q = node->getRotation();
    // Multiplying quaternions over and over lets rounding change their length, which would show
    // here as a product other than 1.
    EXPECT_NEAR(q.dotProduct(q), 1, 1e-5f);
    core::quaternion expected;
    expected.fromAngleAxis(1000 * 3.14159265f / 180.f, vec3(0, 1, 0));
    // A quaternion and its negative stand for the same rotation, so only the size of the product
    // matters.
    EXPECT_NEAR(std::fabs(q.dotProduct(expected)), 1, 1e-3f);

    io::CAttributes attributes;
    rotation->serializeAttributes(&attributes);
    // What is saved is the step per call, not the rotation the node has reached.
    EXPECT_TRUE(attributes.getQuaternion("Rotation").equals(degreeAboutY));
    EXPECT_EQ(cloneOf(*rotation)->getType(), ESNAT_ROTATION);
}

TEST(NodeAnimatorTest, TextureAnimatorWithoutTexturesOrMaterialDoesNothing)
{
    NodePtr node = makeNode();
    // Two empty texture slots and a frame time of 0; the frame time is raised to 1, as the
    // attribute below shows.
    auto texture = own(new CSceneNodeAnimatorTexture({nullptr, nullptr}, 0, false, 0));
    texture->animateNode(node.get(), 5);
    io::CAttributes attributes;
    texture->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getInt("TimePerFrame"), 1);
    texture->deserializeAttributes(&attributes);
    // Null entries are not kept on reading.
    EXPECT_TRUE(texture->getTextures().empty());
    EXPECT_EQ(cloneOf(*texture)->getType(), ESNAT_TEXTURE);
}

}  // namespace test_NodeAnimatorTest
}  // namespace
