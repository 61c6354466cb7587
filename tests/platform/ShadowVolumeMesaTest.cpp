// Stencil shadows drawn by both driver generations on Mesa (headless EGL, 8 stencil bits) with
// the client's own "ShadowVolume.bdae" and built-in materials: a point light above a box (an
// animated mesh) floating over a floor, seen through an FPS camera moved by scripted key events.
// Floor pixels under the box darken; the rest of the picture stays as it was without the shadow.
#include "support/ResFileManagerListener.h"
#include "eng/os/Timer.h"
#include "eng/scene/CAnimatedMeshSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneCollisionManager.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CSceneNodeAnimatorCameraFPS.h"
#include "eng/scene/IShadowVolumeSceneNode.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/InputEvents.h"
#include "support/MesaDataDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::scene;
typedef core::vector3d<f32> V;

constexpr int W = 64, H = 64;

struct ShadowVolumeMesaTest : ::testing::TestWithParam<platform::GLApi> {
    void SetUp() override
    {
        device = std::make_unique<testkit::MesaDataDevice>(GetParam(), W, H);
        driver = device->getVideoDriver();
        ASSERT_NE(driver, nullptr) << "no headless OpenGL ES context or no REEF_SOURCE_DIR/data";
        ASSERT_GE(driver->getStencilBits(), 8);
        manager = boost::intrusive_ptr<CSceneManager>(
            new CSceneManager(driver, device->getFileSystem(), nullptr, nullptr, nullptr), false);
    }
    void TearDown() override
    {
        manager = nullptr;
        device.reset();
    }

    // A white cube mesh of side `size` through the built-in unlit material.
    boost::intrusive_ptr<CMesh> whiteCube(f32 size)
    {
        boost::intrusive_ptr<CMesh> cube =
            createCubeMesh((1u << video::EVA_POSITION) | (1u << video::EVA_COLOR0), driver, size);
        if (cube)
            cube->setMaterial(0, driver->getMaterialRendererManager()->createMaterialInstance(
                                     video::EMT_UNLIT_NON_TEXTURED), nullptr);
        return cube;
    }
    std::vector<u8> draw()
    {
        manager->update(CSceneManager::UseTimerTime, false);
        EXPECT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        driver->flush();
        std::vector<u8> px = device->pixels();
        EXPECT_TRUE(driver->endScene());
        return px;
    }
    // Where a world point lands, in read-back rows (from the bottom).
    core::position2d<s32> screen(const V& p)
    {
        core::position2d<s32> s = manager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(p);
        return core::position2d<s32>(s.X, H - 1 - s.Y);
    }
    // The screen rectangle (read-back rows) holding the points, widened by `margin`.
    core::rect<s32> around(const std::vector<V>& points, s32 margin)
    {
        core::rect<s32> r(W, H, -1, -1);
        for (const V& p : points) {
            const core::position2d<s32> s = screen(p);
            r.UpperLeftCorner.X = std::min(r.UpperLeftCorner.X, s.X - margin);
            r.UpperLeftCorner.Y = std::min(r.UpperLeftCorner.Y, s.Y - margin);
            r.LowerRightCorner.X = std::max(r.LowerRightCorner.X, s.X + margin);
            r.LowerRightCorner.Y = std::max(r.LowerRightCorner.Y, s.Y + margin);
        }
        return r;
    }
    static int red(const std::vector<u8>& px, core::position2d<s32> at)
    {
        return px[(size_t(at.Y) * W + size_t(at.X)) * 4];
    }

    std::unique_ptr<testkit::MesaDataDevice> device;
    video::IVideoDriver* driver = nullptr;
    boost::intrusive_ptr<CSceneManager> manager;
};

std::vector<V> corners(const V& lo, const V& hi)
{
    std::vector<V> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(V(i & 1 ? hi.X : lo.X, i & 2 ? hi.Y : lo.Y, i & 4 ? hi.Z : lo.Z));
    return out;
}

} // namespace

TEST_P(ShadowVolumeMesaTest, BoxUnderAPointLightShadowsTheFloorBelowIt)
{
    os::Timer::setTime(0);
    ISceneNode* root = manager->getRootSceneNode();
    // The floor: a flat white slab whose top is y = 0.
    boost::intrusive_ptr<CMeshSceneNode> floor(new CMeshSceneNode(whiteCube(1)), false);
    floor->setScale(V(12, 0.2f, 12));
    floor->setPosition(V(0, -0.1f, 0));
    root->addChild(floor.get());
    // The caster: a unit box at height 2 drawn as a one-frame animated mesh.
    boost::intrusive_ptr<SAnimatedMesh> boxMesh(new SAnimatedMesh(whiteCube(1)), false);
    boxMesh->recalculateBoundingBox();
    boost::intrusive_ptr<CAnimatedMeshSceneNode> box(new CAnimatedMeshSceneNode(boxMesh), false);
    box->setPosition(V(0, 2, 0));
    root->addChild(box.get());
    IShadowVolumeSceneNode* shadow = box->addShadowVolumeSceneNode(nullptr, -1, false, 100);
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(IShadowVolumeSceneNode::Material) << "the shadow material from ShadowVolume.bdae";
    // A point light straight above the box.
    boost::intrusive_ptr<CLightSceneNode> light(new CLightSceneNode(), false);
    light->getLight()->Type = video::ELT_POINT;
    light->getLight()->Radius = 100;
    light->getLight()->CastShadows = true;
    light->setPosition(V(0, 10, 0));
    root->addChild(light.get());
    // The camera starts far back and is walked forwards by the arrow key for 400 ms.
    boost::intrusive_ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, V(0, 9, -9), V(0, 0, 0)), false);
    root->addChild(camera.get());
    manager->setActiveCamera(camera.get());
    boost::intrusive_ptr<CSceneNodeAnimatorCameraFPS> fps(new CSceneNodeAnimatorCameraFPS(nullptr, 100, 5), false);
    camera->addAnimator(fps.get());
    // The pointer rests in the middle of the reference screen: the view does not turn.
    EXPECT_TRUE(manager->postEventFromUser(testkit::mouseEvent(EMIE_MOUSE_MOVED, 320, 240)));
    draw();
    EXPECT_TRUE(manager->postEventFromUser(testkit::keyEvent(0x26, true)));
    os::Timer::setTime(400);
    draw();
    EXPECT_TRUE(manager->postEventFromUser(testkit::keyEvent(0x26, false)));
    os::Timer::setTime(500);
    const V moved = camera->getPosition();
    EXPECT_NEAR(moved.Y, 9 - 2 / std::sqrt(2.f), 0.05f) << "walked 2 units along the view";
    EXPECT_NEAR(moved.Z, -9 + 2 / std::sqrt(2.f), 0.05f);

    const std::vector<u8> lit = draw();
    shadow->setVisible(false);
    const std::vector<u8> plain = draw();
    shadow->setVisible(true);

    // The box's footprint seen from the light: the top face projected onto y = 0 reaches 0.5 * 10 / 7.5.
    const core::rect<s32> footprint = around(corners(V(-0.67f, 0, -0.67f), V(0.67f, 0, 0.67f)), 2);
    const core::rect<s32> boxArea = around(corners(V(-0.5f, 1.5f, -0.5f), V(0.5f, 2.5f, 0.5f)), 2);
    for (const V& p : {V(0, 0, 0), V(0.4f, 0, -0.4f), V(-0.4f, 0, 0.4f)}) {
        const core::position2d<s32> at = screen(p);
        EXPECT_GT(red(plain, at), 200) << "lit floor at " << p.X << "," << p.Z;
        EXPECT_LT(red(lit, at), red(plain, at) - 20) << "shadowed floor at " << p.X << "," << p.Z;
    }
    for (const V& p : {V(1.5f, 0, 0), V(-1.5f, 0, 0), V(0, 0, -1.5f), V(0, 0, 1.5f)})
        EXPECT_GT(red(plain, screen(p)), 200) << "floor beside the shadow at " << p.X << "," << p.Z;
    int changedElsewhere = 0;
    for (s32 y = 0; y < H; ++y)
        for (s32 x = 0; x < W; ++x) {
            const core::position2d<s32> at(x, y);
            if (footprint.isPointInside(at) || boxArea.isPointInside(at))
                continue;
            changedElsewhere += red(lit, at) != red(plain, at);
        }
    EXPECT_EQ(changedElsewhere, 0) << "pixels away from the box and its footprint changed";
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, ShadowVolumeMesaTest,
                         ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& info) {
                             return std::string(info.param == platform::GLApi::ES1 ? "ES1" : "ES2");
                         });
