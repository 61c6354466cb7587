/*
 * Checks the engine-side camera and the directional light it creates alongside itself. Each test
 * gets a new Camera in a live scene, calls its setters and reads the result from the scene nodes
 * and the light's data. Light directions are judged by turning a vector with the light node's
 * rotation, so no particular quaternion is expected. The camera has to be destroyed while the
 * scene still exists, since its destructor works on the scene's nodes.
 */
#include "Game/game/entities/Entity.h"
#include "support/ActorPackets.h"
#include "Game/engine/3d/Camera.h"
#include "eng/scene/ICameraSceneNode.h"
#include "support/GameDisplayFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using eng::core::vector3d;

class CameraTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        // Create hands over ownership. The base fixture comes first because the camera adds its
        // nodes to the scene manager.
        camera.reset(Camera::Create());
        ASSERT_NE(camera->GetCameraNode(), nullptr);
        ASSERT_TRUE(camera->GetLight());
    }
    void TearDown() override
    {
        // Goes before the base teardown, which ends the display; after the destruction test the
        // pointer is already empty and this does nothing.
        camera.reset();
        testkit::DropActorRegistries();
        GameDisplayFixture::TearDown();
    }
    // Where the light node's rotation turns (0, 0, -1): v + 2w (q x v) + 2 q x (q x v).
    vector3d<float> LightForward() const
    {
        const eng::core::quaternion& q = camera->GetLightNode()->getRotation();
        const vector3d<float> u(q.X, q.Y, q.Z), v(0, 0, -1);
        const vector3d<float> t = u.crossProduct(v) * 2.0f;
        return v + t * q.W + u.crossProduct(t);
    }

    std::unique_ptr<Camera> camera;
};

void ExpectNear(const vector3d<float>& a, const vector3d<float>& b)
{
    EXPECT_NEAR(a.X, b.X, 1e-4f);
    EXPECT_NEAR(a.Y, b.Y, 1e-4f);
    EXPECT_NEAR(a.Z, b.Z, 1e-4f);
}

TEST_F(CameraTest, ConstructionAddsTheActiveCameraAndADirectionalLight)
{
    EXPECT_EQ(engSceneMgr()->getActiveCamera(), camera->GetCameraNode());
    const eng::video::CLight& light = *camera->GetLight();
    EXPECT_EQ(light.Type, 2);
    EXPECT_FLOAT_EQ(light.DiffuseColor.r, 1.0f);
    // The ambient colour is the bytes 227, 228 and 251 over 255.
    EXPECT_NEAR(light.AmbientColor.r, 0.890196f, 1e-5f);
    EXPECT_NEAR(light.AmbientColor.g, 0.894118f, 1e-5f);
    EXPECT_NEAR(light.AmbientColor.b, 0.984314f, 1e-5f);
    EXPECT_NEAR(light.AmbientColor.a, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(light.Radius, 50.0f);
    EXPECT_FALSE(light.CastShadows);
    ExpectNear(LightForward(), vector3d<float>(0, 0.707f, 0.707f).normalize());

    // Starts away from zero, so the zeros below show that GetTarget wrote them.
    vector3d<float> target(9, 9, 9);
    camera->GetTarget(&target);
    EXPECT_EQ(target, vector3d<float>(0, 0, 0)) << "the stored target, not the node's default";
}

TEST_F(CameraTest, ColoursAreBytesOver255)
{
    // The arguments run red, green, blue, alpha: here red and alpha come out as 1. Below, a green
    // of 51 gives 51 / 255 = 0.2.
    camera->SetLightAmbientColor(eng::video::SColor(255, 0, 0, 255));
    const eng::video::SColorf& a = camera->GetLight()->AmbientColor;
    EXPECT_NEAR(a.r, 1.0f, 1e-6f);
    EXPECT_EQ(a.g, 0.0f);
    EXPECT_EQ(a.b, 0.0f);
    EXPECT_NEAR(a.a, 1.0f, 1e-6f);
    camera->SetLightDiffuseColor(eng::video::SColor(0, 51, 0, 0));
    EXPECT_NEAR(camera->GetLight()->DiffuseColor.g, 0.2f, 1e-6f);
}

TEST_F(CameraTest, DirectionNegatesZ)
{
    // A direction without z passes through unchanged, while +z comes out as -z.
    camera->SetLightDirection(vector3d<float>(0, -1, 0));
    ExpectNear(LightForward(), vector3d<float>(0, -1, 0));
    camera->SetLightDirection(vector3d<float>(0, 0, 1));
    ExpectNear(LightForward(), vector3d<float>(0, 0, -1));
}

TEST_F(CameraTest, LightFollowsTheCameraAtTheHeroHeight)
{
    // With no hero placed, the light sits exactly at the camera.
    vector3d<float> p(5, 2, 7);
    camera->SetPosition(&p);
    EXPECT_EQ(camera->GetLightNode()->getPosition(), p);

    testkit::PlaceTestHero(vector3d<float>(0, 10, 0));
    camera->SetPosition(&p);
    vector3d<float> at;
    camera->GetPosition(&at);
    EXPECT_EQ(at, p);
    EXPECT_EQ(camera->GetCameraNode()->getAbsolutePosition(), p) << "updated at once";
    // Only the light's height comes from the hero: 10 + 1.6 = 11.6. Its x and z are still the
    // camera's, and the camera itself keeps y = 2.
    ExpectNear(camera->GetLightNode()->getPosition(), vector3d<float>(5, 11.6f, 7));
}

TEST_F(CameraTest, DestructionQueuesBothNodesAndClearsTheActiveCamera)
{
    eng::scene::ISceneNode* root = engSceneMgr()->getRootSceneNode();
    // Counted while the camera is alive, so it includes the camera node and the light node, the 2
    // taken off at the end.
    const size_t before = root->getChildren().size();
    camera.reset();
    EXPECT_EQ(engSceneMgr()->getActiveCamera(), nullptr);
    // The nodes are only queued for removal, so the scene has to run an update and a draw before
    // the child count is compared. The active camera, by contrast, is cleared at once.
    engSceneMgr()->update(0, false);
    engSceneMgr()->drawAll();
    EXPECT_EQ(root->getChildren().size(), before - 2);
}

} // namespace
