/*
 * Drives the first-person and orbit camera animators with made-up input events and explicit times,
 * then compares the camera's position and target with values worked out by hand. Events only
 * change an animator's stored input state; the camera moves when animateNode() is called with a
 * time in milliseconds. The first call sets the starting time, so movement by key needs a second,
 * later call. Pointer positions count relative to the middle (320, 240), as a fraction of 640 x
 * 480.
 */
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneNodeAnimatorCameraFPS.h"
#include "eng/scene/CSceneNodeAnimatorCameraMaya.h"
#include "support/InputEvents.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {
namespace test_CameraAnimatorTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> vec3;
typedef boost::intrusive_ptr<CCameraSceneNode> CameraPtr;

// Updating the position and registering once gives the camera current matrices before an animator
// reads or changes it.
CameraPtr makeCamera(const vec3& eye, const vec3& target)
{
    CameraPtr camera(new CCameraSceneNode(-1, eye, target), false);
    camera->updateAbsolutePosition();
    camera->onRegisterSceneNode();
    return camera;
}

// Takes over the reference a new or cloned animator is born with, so that leaving the scope
// releases it.
template <class Animator>
boost::intrusive_ptr<Animator> own(Animator* animator)
{
    return boost::intrusive_ptr<Animator>(animator, false);
}

} // namespace

TEST(CameraAnimatorTest, FPSLeavesOtherNodesAlone)
{
    auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr));
    boost::intrusive_ptr<testkit::RecordingSceneNode> node(new testkit::RecordingSceneNode("n", nullptr), false);
    fps->animateNode(node.get(), 0);
    // The second call has 100 ms of elapsed time to act on, so the unchanged position is not just
    // the effect of a first update.
    fps->animateNode(node.get(), 100);
    EXPECT_EQ(node->getPosition(), vec3(0, 0, 0));
    EXPECT_EQ(fps->getType(), ESNAT_CAMERA_FPS);
    EXPECT_TRUE(fps->isEventReceiverEnabled());
}

TEST(CameraAnimatorTest, FPSKeyMapsDefaultFilterAndCloneFromTheirOwnCopy)
{
    auto plain = own(new CSceneNodeAnimatorCameraFPS(nullptr, 100, 500, 0, nullptr, 0));
    ASSERT_EQ(plain->getKeyMap().size(), 5u);
    EXPECT_EQ(plain->getKeyMap()[4].KeyCode, 0x4A);

    // Action 5 is not accepted, so the entry for 'X' is dropped and 'D' moves up to index 1.
    SCamKeyMap map[] = {{0, 'W'}, {5, 'X'}, {3, 'D'}};
    auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr, 100, 500, 0, map, 3));
    ASSERT_EQ(fps->getKeyMap().size(), 2u);
    EXPECT_EQ(fps->getKeyMap()[1].KeyCode, 'D');
    EXPECT_TRUE(fps->onEvent(testkit::keyEvent('W', true)));
    // The caller's array may change or go away after construction.
    map[0].KeyCode = 'Q';
    // This empties the live map only. The clone is built from the copy taken at construction and
    // therefore still has 'W' and 'D'.
    fps->setKeyMap(nullptr, 0);
    auto clone = own(static_cast<CSceneNodeAnimatorCameraFPS*>(fps->createClone()));
    ASSERT_EQ(clone->getKeyMap().size(), 2u);
    EXPECT_EQ(clone->getKeyMap()[0].KeyCode, 'W');
    // The speed given as 500 per second is held as 0.5 per millisecond; the clone must not be
    // scaled down a second time.
    EXPECT_FLOAT_EQ(clone->getMoveSpeed(), 0.5f);

    EXPECT_FALSE(fps->onEvent(testkit::keyEvent('W', true))); // the map was emptied
    EXPECT_FALSE(clone->onEvent(testkit::keyEvent('Z', true)));
    EXPECT_FALSE(clone->onEvent(testkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));
}

TEST(CameraAnimatorTest, FPSForwardKeyMovesAlongTheView)
{
    for (bool noVertical : {false, true}) {
        CameraPtr camera = makeCamera(vec3(0, 0, 0), vec3(0, -100, 100));
        auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr, 100, 500, 0, nullptr, 0, noVertical));
        // A pointer resting in the middle does not turn the view.
        EXPECT_TRUE(fps->onEvent(testkit::mouseEvent(EMIE_MOUSE_MOVED, 320, 240)));
        EXPECT_TRUE(fps->onEvent(testkit::keyEvent(0x26, true)));
        // Sets the starting time to 1000, so nothing moves even though the key is already down.
        fps->animateNode(camera.get(), 1000);
        EXPECT_EQ(camera->getPosition(), vec3(0, 0, 0));
        camera->updateAbsolutePosition();
        fps->animateNode(camera.get(), 1016);
        // 16 ms at 0.5 units per ms is 8 units. The view direction is (0, -1, 1) / sqrt(2), so Y
        // and Z each change by about 5.66; without vertical movement the direction is flattened to
        // (0, 0, 1) first and the full 8 go to Z.
        const vec3 expected = noVertical ? vec3(0, 0, 8) : vec3(0, -8, 8) / std::sqrt(2.f);
        EXPECT_NEAR(camera->getPosition().X, expected.X, 1e-3f) << noVertical;
        EXPECT_NEAR(camera->getPosition().Y, expected.Y, 1e-3f) << noVertical;
        EXPECT_NEAR(camera->getPosition().Z, expected.Z, 1e-3f) << noVertical;
        // The target ends up 100 units from the eye although it began about 141.4 away, because
        // only its direction is kept.
        EXPECT_NEAR((camera->getTarget() - camera->getPosition()).getLength(), 100, 1e-3f);
    }
}

TEST(CameraAnimatorTest, FPSPitchStaysOutOfTheForbiddenBand)
{
    struct Case {
        s32 pointerY;
        f32 pitch;
    };
    // Pitch starts at 0; each step of 480 pixels below the centre adds 100 degrees.
    for (const Case& c : {Case{720, 88.f}, Case{1200, 272.f}, Case{240, 0.f}}) {
        CameraPtr camera = makeCamera(vec3(0, 0, 0), vec3(0, 0, 100));
        auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr, 100, 500));
        fps->onEvent(testkit::mouseEvent(EMIE_MOUSE_MOVED, 320, c.pointerY));
        fps->animateNode(camera.get(), 0);
        const f32 radians = c.pitch * 3.14159265f / 180.f;
        // Positive pitch looks down, hence the minus sign: 88 degrees gives Y of about -99.9,
        // while 272 gives about +99.9.
        EXPECT_NEAR(fps->getTargetVector().Y, -100 * std::sin(radians), 1e-2f) << c.pointerY;
        EXPECT_NEAR(fps->getTargetVector().Z, 100 * std::cos(radians), 1e-2f) << c.pointerY;
    }
}

TEST(CameraAnimatorTest, FPSWithoutPointerMovementTurnsLikeAJoystick)
{
    CameraPtr camera = makeCamera(vec3(0, 0, 0), vec3(0, 0, 100));
    auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr, 10, 500));
    fps->animateNode(camera.get(), 0);
    camera->updateAbsolutePosition();
    fps->animateNode(camera.get(), 16);
    // Cursor (0, 0): yaw +5 per update, pitch -5 (wrapped to 355).
    const vec3 t = fps->getTargetVector();
    // The cursor at (0, 0) is half a window from the middle, so speed 10 turns 5 degrees per
    // update, and two updates add up to 10.
    EXPECT_NEAR(std::atan2(t.X, t.Z) * 180 / 3.14159265f, 10, 1e-2f);
    EXPECT_GT(t.Y, 0);
}

TEST(CameraAnimatorTest, MayaZoomNeverGoesBelowTheFloorAndARelapseRestores)
{
    CameraPtr camera = makeCamera(vec3(0, 0, -70), vec3(0, 0, 0));
    // The second speed, 200, is the zoom speed: half a window of pointer travel changes the zoom
    // by 100.
    auto maya = own(new CSceneNodeAnimatorCameraMaya(nullptr, -1500, 200, 1500));
    EXPECT_FALSE(maya->onEvent(testkit::keyEvent('A', true)));
    EXPECT_FALSE(maya->onEvent(testkit::mouseEvent(EMIE_MOUSE_WHEEL)));
    EXPECT_TRUE(maya->onEvent(testkit::mouseEvent(EMIE_MOUSE_MOVED, 320, 240)));
    EXPECT_TRUE(maya->onEvent(testkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(maya->onEvent(testkit::mouseEvent(EMIE_RMOUSE_PRESSED_DOWN)));
    // With both buttons down this update begins the zoom and remembers pointer x = 320 as its
    // start.
    maya->animateNode(camera.get(), 0);
    EXPECT_NEAR(camera->getPosition().getDistanceFrom(camera->getTarget()), 70, 1e-3f);

    maya->onEvent(testkit::mouseEvent(EMIE_MOUSE_MOVED, 640, 240));
    maya->animateNode(camera.get(), 16);
    // The move to 640 asks for 70 - 100 = -30, which would put the eye behind the target, so the
    // distance is held at 0.1 while the buttons are down.
    EXPECT_NEAR(camera->getPosition().getDistanceFrom(camera->getTarget()), 0.1f, 1e-4f);

    // Releasing would commit 70 - 100: the zoom stays at 70.
    maya->onEvent(testkit::mouseEvent(EMIE_LMOUSE_LEFT_UP));
    maya->onEvent(testkit::mouseEvent(EMIE_RMOUSE_LEFT_UP));
    maya->animateNode(camera.get(), 32);
    EXPECT_FLOAT_EQ(maya->getCurrentZoom(), 70);
    EXPECT_NEAR(camera->getPosition().getDistanceFrom(camera->getTarget()), 70, 1e-3f);
}

TEST(CameraAnimatorTest, MayaTakesTheTargetOfANewCamera)
{
    CameraPtr first = makeCamera(vec3(0, 0, -70), vec3(0, 0, 0));
    CameraPtr second = makeCamera(vec3(0, 0, -70), vec3(5, 5, 5));
    auto maya = own(new CSceneNodeAnimatorCameraMaya(nullptr));
    maya->animateNode(first.get(), 0);
    maya->animateNode(second.get(), 16);
    // On meeting another camera the animator must adopt that camera's target; keeping (0, 0, 0)
    // from the first would make the second jump.
    EXPECT_EQ(maya->getOldTarget(), vec3(5, 5, 5));
    EXPECT_EQ(second->getTarget(), vec3(5, 5, 5));
    auto clone = own(static_cast<CSceneNodeAnimatorCameraMaya*>(maya->createClone()));
    EXPECT_EQ(clone->getType(), ESNAT_CAMERA_MAYA);
    EXPECT_FLOAT_EQ(clone->getZoomSpeed(), maya->getZoomSpeed());
}

TEST(CameraAnimatorTest, CameraHandsEventsToItsAnimators)
{
    CameraPtr camera = makeCamera(vec3(0, 0, 0), vec3(0, 0, 100));
    auto fps = own(new CSceneNodeAnimatorCameraFPS(nullptr));
    camera->addAnimator(fps.get());
    camera->setInputReceiverEnabled(true);
    EXPECT_TRUE(camera->onEvent(testkit::keyEvent(0x26, true)));
    // 'Z' is in no key map entry, so no animator takes it and the camera reports the event as
    // unhandled.
    EXPECT_FALSE(camera->onEvent(testkit::keyEvent('Z', true)));
}

}  // namespace test_CameraAnimatorTest
}  // namespace
