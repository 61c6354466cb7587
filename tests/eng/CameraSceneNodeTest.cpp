/*
 * Checks the camera's view and projection matrices, its frustum, and how it works with the scene
 * manager and driver. The two matrices follow different rules: projection setters take effect at
 * once, while a new eye or target reaches the view matrix and frustum at the next
 * onRegisterSceneNode(). Cases without a manager therefore call that method by hand, and the
 * others let update() and drawAll() reach it.
 */
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_CameraSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef boost::intrusive_ptr<CCameraSceneNode> CameraPtr;

// The camera comes back unregistered, so a caller has to register it before reading the view
// matrix or frustum.
CameraPtr makeCamera(const core::vector3d<f32>& eye, const core::vector3d<f32>& target, bool infinity = false)
{
    return CameraPtr(new CCameraSceneNode(-1, eye, target, infinity), false);
}

// The point is passed by value because transformVect() overwrites its argument.
core::vector3d<f32> toView(const CCameraSceneNode& camera, core::vector3d<f32> p)
{
    camera.getViewMatrix().transformVect(p);
    return p;
}

} // namespace

TEST(CameraSceneNodeTest, FreshCameraValues)
{
    CameraPtr camera = makeCamera(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100));
    camera->onRegisterSceneNode();
    const core::vector3d<f32> ahead = toView(*camera, core::vector3d<f32>(0, 0, 100));
    EXPECT_NEAR(ahead.Z, 100, 1e-4f);
    // x axis = view direction x up: world +X lands on the left.
    EXPECT_NEAR(toView(*camera, core::vector3d<f32>(1, 0, 100)).X, -1, 1e-5f);
    const core::CMatrix4<f32>& p = camera->getProjectionMatrix();
    // 0.6283185 is half the default vertical field of view in radians, so f is about 1.376 and
    // p[0] about 1.032 at 4:3.
    const f32 f = (f32)(1.0 / std::tan(0.6283185));
    EXPECT_NEAR(p[0], f / (4.f / 3.f), 1e-5f);
    EXPECT_NEAR(p[5], f, 1e-5f);
    // With near 1 and far 3000 these two terms map depth to 0..1: z = 1 gives 0, and z = 3000
    // gives 3000 after the multiply, which the divide by w = z turns into 1.
    EXPECT_NEAR(p[10], 3000.f / 2999.f, 1e-6f);
    EXPECT_NEAR(p[14], -3000.f / 2999.f, 1e-5f);
    EXPECT_EQ(p[11], 1.f);
    EXPECT_EQ(p[15], 0.f);
    EXPECT_EQ(camera->getMAG(), 1.f);
    EXPECT_FALSE(camera->getViewFrustum()->IncludeNearCorners);
    EXPECT_EQ(camera->getType(), 0x5F6D6163u);
    EXPECT_EQ(camera->getAutomaticCulling(), CULLING_OFF);
}

TEST(CameraSceneNodeTest, FrustumPlanesPointOutwards)
{
    CameraPtr camera = makeCamera(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100));
    camera->onRegisterSceneNode();
    const SViewFrustum& f = *camera->getViewFrustum();
    const core::vector3d<f32> inside(0, 0, 50);
    for (const core::plane3d<f32>& plane : f.Planes) {
        // Negative distance means inside, so a point is outside the frustum as soon as one plane
        // gives a positive value.
        EXPECT_LT(plane.getDistanceTo(inside), 0);
        EXPECT_NEAR(plane.Normal.getLength(), 1, 1e-5f);
    }
    EXPECT_GT(f.Planes[SViewFrustum::VF_FAR_PLANE].getDistanceTo(core::vector3d<f32>(0, 0, 3001)), 0);
    EXPECT_GT(f.Planes[SViewFrustum::VF_NEAR_PLANE].getDistanceTo(core::vector3d<f32>(0, 0, 0.5f)), 0);
    // The box holds the eye and the far corners.
    EXPECT_NEAR(f.getBoundingBox().MaxEdge.Z, 3000, 0.5f);
    // The near edge is the eye at z = 0, not the near plane at z = 1.
    EXPECT_NEAR(f.getBoundingBox().MinEdge.Z, 0, 1e-4f);
}

TEST(CameraSceneNodeTest, UpParallelToTheViewIsNudgedForOneFrameOnly)
{
    CameraPtr camera = makeCamera(core::vector3d<f32>(0, 10, 0), core::vector3d<f32>(0, 0, 0));
    camera->onRegisterSceneNode();
    // The nudge goes into a temporary up vector; the stored one stays as set, so a later view that
    // is not parallel uses the true up.
    EXPECT_EQ(camera->getUpVector(), core::vector3d<f32>(0, 1, 0));
    const core::CMatrix4<f32>& v = camera->getViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(std::isnan(v[i]));
    // x = z x (0.5, 1, 0) with z = (0, -1, 0): along +Z.
    EXPECT_NEAR(v[8], 1, 1e-5f);
}

TEST(CameraSceneNodeTest, ProjectionSettersRebuildAtOnceTheViewWaits)
{
    CameraPtr camera = makeCamera(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100), true);
    const core::CMatrix4<f32> before = camera->getProjectionMatrix();
    camera->setFarValue(50);
    // An infinite projection has no far term, so changing the far value leaves the matrix as it
    // was.
    EXPECT_EQ(camera->getProjectionMatrix(), before);
    EXPECT_EQ(camera->getProjectionMatrix()[10], 1.f);
    EXPECT_EQ(camera->getProjectionMatrix()[14], -1.f);

    camera->onRegisterSceneNode();
    const core::CMatrix4<f32> view = camera->getViewMatrix();
    camera->setTarget(core::vector3d<f32>(100, 0, 0));
    EXPECT_EQ(camera->getViewMatrix(), view);

    core::CMatrix4<f32> custom;
    custom[0] = 7;
    // The second argument marks the camera as orthogonal, which decides the formula used when a
    // later setter rebuilds the matrix and replaces the custom one.
    camera->setProjectionMatrix(custom, true);
    EXPECT_EQ(camera->getProjectionMatrix()[0], 7.f);
    camera->setMAG(2);
    camera->setFOV(1);
    // Orthogonal from MAG: 2 / (2 * MAG * aspect).
    EXPECT_NEAR(camera->getProjectionMatrix()[0], 1.f / (2 * 4.f / 3.f), 1e-6f);
    EXPECT_NEAR(camera->getProjectionMatrix()[5], 0.5f, 1e-6f);
}

TEST(CameraSceneNodeTest, AspectComesFromTheRenderTarget)
{
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager(
        new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false);
    CameraPtr camera = makeCamera(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 1));
    manager->getRootSceneNode()->addChild(camera.get());
    // Joining the scene replaces the 4:3 default with the shape of the driver's 320 x 480 target.
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 320.f / 480.f);
    camera->setAspectRatio(2);
    io::CAttributes attributes;
    camera->serializeAttributes(&attributes);
    camera->deserializeAttributes(&attributes);
    // Loading attributes takes the ratio from the render target again, so the 2 set by hand does
    // not survive.
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 320.f / 480.f);
    EXPECT_FLOAT_EQ(camera->getFarValue(), 3000.f);
}

TEST(CameraSceneNodeTest, OnlyTheActiveCameraSetsTheDriverMatrices)
{
    testkit::SceneTestDriver driver;
    boost::intrusive_ptr<CSceneManager> manager(
        new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr), false);
    CameraPtr active = makeCamera(core::vector3d<f32>(0, 0, -10), core::vector3d<f32>(0, 0, 0));
    CameraPtr idle = makeCamera(core::vector3d<f32>(0, 0, 10), core::vector3d<f32>(0, 0, 0));
    manager->getRootSceneNode()->addChild(active.get());
    manager->getRootSceneNode()->addChild(idle.get());
    manager->setActiveCamera(active.get());
    manager->update(0);
    manager->drawAll();
    EXPECT_EQ(driver.callsStartingWith("projection").size(), 1u);
    EXPECT_EQ(driver.Transforms[video::ETS_VIEW], active->getViewMatrix());
    // The idle camera still refreshed its matrices while registered.
    EXPECT_NEAR(toView(*idle, core::vector3d<f32>(0, 0, 0)).Z, 10, 1e-4f);
    active->remove();
    // Removal clears the manager's active camera, even though the local pointer still keeps the
    // object alive.
    EXPECT_EQ(manager->getActiveCamera(), nullptr);
}

}  // namespace test_CameraSceneNodeTest
}  // namespace
