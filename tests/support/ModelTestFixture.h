#pragma once
// A model's world for the model tests: the display over a recording driver, a game with its
// scene manager and camera, and a temporary folder as the working directory where the fish
// (model/fish/shark_h and _l, anim/idle, swim and bite) is written.
#include "Game/app/DeviceInfo.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/game/entities/EntityTerrain.h"
#include "Game/game/Game.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "support/GameDisplayFixture.h"
#include "authoring/BeffWriter.h"
#include "authoring/ModelFiles.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace testkit {
using namespace authoring;

using eng::core::vector3d;

class ModelTestFixture : public GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        SceneMgr::s_renderEnable = true;
        oldCwd = std::filesystem::current_path().string();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        camera = new EntityCamera(sceneMgr->m_rootEntity);
        sceneMgr->SetActiveCamera(camera);
        PlaceCamera(vector3d<float>(0, 0, 5));
        Model::m_lodThread = 10.0f;
        Model::s_EnableLodHide = true;
    }
    void TearDown() override
    {
        delete game;
        device->getFileSystem()->changeWorkingDirectoryTo(oldCwd.c_str());
        g_isDevice2Gor3G = false;
        g_disable_anim_swtich = false;
        GameDisplayFixture::TearDown();
    }

    void PlaceCamera(const vector3d<float>& eye, const vector3d<float>& at = vector3d<float>(0, 0, 0))
    {
        vector3d<float> e = eye, target = at;
        camera->m_camera->SetPosition(&e);
        camera->m_camera->SetTarget(&target);
        camera->GetEngSceneNode()->updateAbsolutePosition();
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteModelFile(dir.path(), name, bytes)) << name;
    }
    // An effect file of one emitter that runs `ms` milliseconds, or for ever when -1.
    void WriteEffect(const std::string& name, int ms)
    {
        BeffEmitter emitter;
        emitter.duration = ms;
        BeffWriter writer;
        writer.Emitter(emitter);
        Write(name, writer.Bytes());
    }
    // The fish: near and far files, three animations.
    void WriteFish(const ModelFileSpec& spec = ModelFileSpec())
    {
        Write("model/fish/shark_h.bdae", ModelFileBytes(spec));
        Write("model/fish/shark_l.bdae", ModelFileBytes(spec));
        Write("model/fish/anim/idle.bdae", AnimationFileBytes(1000));
        Write("model/fish/anim/swim.bdae", AnimationFileBytes(600));
        Write("model/fish/anim/bite.bdae", AnimationFileBytes(300));
    }
    std::string Abs(const std::string& name) const { return dir.file(name); }
    std::string RootFile(const Model& model) const { return model.GetRootNode()->getUID(); }
    eng::scene::ISceneNode* EngRoot() const { return sceneMgr->GetEngSceneMgr()->getRootSceneNode(); }

    TempDir dir;
    std::string oldCwd;
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
    EntityCamera* camera = nullptr;
};

} // namespace testkit
