// A writer-built scene database, plain and zip-wrapped, built through the game's factory
// and drawn on Mesa (headless EGL) with a textured effect of each profile, read back.
#include "support/ResFileManagerListener.h"
#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/CCustomColladaFactory.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/platform/linux/EngGLView.h"
#include "eng/IDevice.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IVideoDriver.h"
#include "authoring/EffectRecords.h"
#include "support/FileContent.h"
#include "support/ImageFixtures.h"
#include "support/MesaDisplayFixture.h"
#include "authoring/PackWriter.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"
#include "support/TexturedQuad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace eng::collada;

class DatabaseMesaTest : public testkit::MesaDisplayTest {
protected:
    // A quad in the middle of the view, textured with an 8 x 1 image (left half red, right half green)
    // through an effect with a fixed-function and a programmable pass, both binding the image
    // (shader programs keep their uniforms with the vertex stage). The quad's node is named `node`.
    std::string quadDatabase(const char* node)
    {
        authoring::SceneDatabaseBuilder builder;
        testkit::addTexturedQuad(builder, dir, builder.addNode(node));
        return builder.bytes();
    }

    // Plain: one database; zipped: the two inner databases, told apart by their node's name.
    std::string writeDatabase(bool zipped)
    {
        const std::string path = dir.file(zipped ? "wrapped.bdae" : "quad.bdae");
        std::string bytes = zipped ? std::string() : quadDatabase("quad-node");
        if (zipped) {
            authoring::PackWriter zip;
            zip.add(CResFileManager::QuantizedName, quadDatabase("quantized-node"));
            zip.add(CResFileManager::NotQuantizedName, quadDatabase("not-quantized-node"));
            bytes = zip.build();
        }
        EXPECT_TRUE(authoring::WriteFileBytes(path, bytes));
        return path;
    }

    // Draws the database's scene through the game's factory; the pixels read back. A second
    // scene of the same path finds the database in the cache. `node` is the name of the
    // scene's node, which tells which inner database of a zip was read.
    std::vector<uint8_t> draw(const std::string& path, std::string& node)
    {
        eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
        std::vector<uint8_t> px;
        CRootSceneNode* root = CColladaDatabase::constructScene(driver, path.c_str(), &s_customColladaFactory);
        EXPECT_NE(root, nullptr);
        if (!root)
            return px;
        CResFile* loaded = CResFileManager::Inst->get(path.c_str(), false);
        EXPECT_NE(loaded, nullptr);
        CRootSceneNode* again = CColladaDatabase::constructScene(driver, path.c_str(), &s_customColladaFactory);
        EXPECT_NE(again, nullptr);
        EXPECT_EQ(CResFileManager::Inst->get(path.c_str(), false), loaded) << "the database is loaded once";
        if (again)
            again->drop();
        if (!root->getChildren().empty())
            node = root->getChildren().front()->getUID();
        SceneMgr sceneMgr(display);
        AddCamera(sceneMgr, eng::core::vector3d<float>(0, 0, -2.5f));
        sceneMgr.GetEngSceneMgr()->getRootSceneNode()->addChild(root);
        sceneMgr.Update(33);
        EXPECT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        sceneMgr.Render(nullptr);
        display->EndRender();
        EXPECT_TRUE(view.readPixels(px));
        root->remove();
        root->drop();
        return px;
    }

    testkit::TempDir dir;
};

// OpenGL ES 1.1 reads the quantized inner database of a zip, OpenGL ES 2.0 the other one.
TEST_P(DatabaseMesaTest, TexturedQuadFromThePlainAndTheZippedDatabase)
{
    const bool gles1 = GetParam().api == platform::GLApi::ES1;
    for (bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        const std::string path = writeDatabase(zipped);
        std::string node;
        const std::vector<uint8_t> px = draw(path, node);
        CResFileManager::Inst->unload(path.c_str(), true);
        EXPECT_EQ(node, !zipped ? "quad-node" : gles1 ? "quantized-node" : "not-quantized-node");
        ASSERT_EQ(px.size(), size_t(W) * H * 4);
        const std::vector<int> left = Pixel(px, W / 2 - 8, H / 2), right = Pixel(px, W / 2 + 8, H / 2);
        const bool redLeft = Near(left, 255, 0, 0) && Near(right, 0, 255, 0);
        const bool redRight = Near(right, 255, 0, 0) && Near(left, 0, 255, 0);
        EXPECT_TRUE(redLeft || redRight) << "the texture's halves across the quad: " << left[0] << "," << left[1]
                                         << "," << left[2] << " | " << right[0] << "," << right[1] << "," << right[2];
        EXPECT_TRUE(Near(Pixel(px, 0, 0), 0, 0, 255)) << "the clear colour around it";
    }
}

REEF_MESA_GENERATIONS(DatabaseMesaTest);

} // namespace
