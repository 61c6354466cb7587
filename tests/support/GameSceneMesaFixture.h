#pragma once
// A game and its scene manager on the Mesa display, the camera four units before the origin, and a
// textured quad model written where a test asks.
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "authoring/ModelFiles.h"
#include "support/MesaDisplayFixture.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"
#include "support/TexturedQuad.h"

#include <string>

namespace testkit {

class GameSceneMesaTest : public MesaDisplayTest {
protected:
    void SetUp() override
    {
        MesaDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        AddCamera(*sceneMgr, eng::core::vector3d<float>(0, 0, -4));
    }
    void TearDown() override
    {
        delete game;
        MesaDisplayTest::TearDown();
    }
    // A quad two units wide with one node, "body", written at path under dir; its full path.
    std::string WriteQuad(const char* path)
    {
        authoring::SceneDatabaseBuilder b;
        addTexturedQuad(b, dir, b.addNode("body"));
        EXPECT_TRUE(authoring::WriteModelFile(dir.path(), path, b.bytes()));
        return dir.file(path);
    }

    TempDir dir;
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
};

} // namespace testkit
