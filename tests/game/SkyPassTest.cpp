// The frame draws the sky box on its own before the world, with the far value at 0, and shows it
// again afterwards.
#include "Game/game/entities/EntitySkybox.h"
#include "support/ModelTestFixture.h"

#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs its name and the camera's far value whenever a pass takes it in.
class FarProbeNode : public testkit::RecordingSceneNode {
public:
    FarProbeNode(const std::string& name, std::vector<std::string>* log, eng::scene::ICameraSceneNode* camera)
        : RecordingSceneNode(name, nullptr, eng::scene::RENDER_PASS_NONE), m_log(log), m_camera(camera)
    {
        setAutomaticCulling(eng::scene::CULLING_OFF);
    }
    bool onRegisterSceneNode() override
    {
        m_log->push_back(std::string(getName()) + " " + std::to_string((int)m_camera->getFarValue()));
        return true;
    }

private:
    std::vector<std::string>* m_log;
    eng::scene::ICameraSceneNode* m_camera;
};

class SkyPassTest : public testkit::ModelTestFixture {
protected:
    void AddProbe(eng::scene::ISceneNode* parent, const char* name)
    {
        auto* probe = new FarProbeNode(name, &log, sceneMgr->GetActiveCameraSceneNode());
        parent->addChild(probe);
        probe->drop();
    }
    std::vector<std::string> log;
};


TEST_F(SkyPassTest, TheSkyIsDrawnAloneWithTheFarValueAtZeroThenShownAgain)
{
    WriteFish();
    auto* sky = new EntitySkybox(sceneMgr->m_rootEntity);
    sceneMgr->SetSkybox(sky);
    sky->m_skyModel = new Model();
    ASSERT_TRUE(sky->m_skyModel->LoadModel("model/fish/shark_h.bdae"));
    sky->m_skyModel->AddToParentNode(EngRoot());
    // The sky sits at the camera: its models are never culled (a far value of 0 would cull them).
    sky->m_skyModel->GetRootNode()->setAutomaticCulling(eng::scene::CULLING_OFF);
    eng::scene::ICameraSceneNode* camera = sceneMgr->GetActiveCameraSceneNode();
    camera->setFarValue(500.0f);
    AddProbe(sky->m_skyModel->GetRootNode(), "sky");
    AddProbe(EngRoot(), "world");

    game->GameRender();
    EXPECT_EQ(log, (std::vector<std::string>{"sky 0", "world 500"})) << "the world pass leaves the sky out";
    EXPECT_EQ(camera->getFarValue(), 500.0f);
    EXPECT_TRUE(sky->IsVisible());
    EXPECT_TRUE(sky->m_skyModel->GetRootNode()->isVisible());

    // A hidden sky box has no pass of its own and stays hidden.
    log.clear();
    sky->HideSkybox(true);
    game->GameRender();
    EXPECT_EQ(log, std::vector<std::string>{"world 500"});
    EXPECT_FALSE(sky->IsVisible());
}

} // namespace
