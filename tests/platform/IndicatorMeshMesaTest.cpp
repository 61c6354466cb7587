// The match's indicator mesh on Mesa: made with the game's objects at start-up, its texture is
// read by the first draw with quads, not by Create.
#include "Game/game/entities/Actors/IndicatorMesh.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/ImageFixtures.h"
#include "support/MesaDisplayFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace eng;

class IndicatorMeshMesaTest : public testkit::MesaDisplayTest {};

TEST_P(IndicatorMeshMesaTest, TheTextureIsReadByTheFirstDrawWithQuads)
{
    testkit::TempDir dir;
    const testkit::ImageBytes tga = testkit::solidTga(8, 8, 255, 0, 0, 255);
    // The picture is written to a temporary directory that then becomes the working directory, so
    // the bare name "indicator.tga" resolves to it. The file exists throughout, so a texture
    // missing below means it has not been read yet.
    ASSERT_TRUE(testkit::WriteFileBytes(dir.file("indicator.tga"), std::string(tga.begin(), tga.end())));
    IDevice* device = display->GetEngDevice();
    ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
    video::IVideoDriver* driver = device->getVideoDriver();
    video::CTextureManager* textures = driver->getTextureManager();

    IndicatorMesh mesh;
    ASSERT_TRUE(mesh.Create(2, driver, "indicator.tga"));
    // Create succeeds without the texture being in the manager. This lookup does not load anything
    // itself, otherwise the next lookup would already find the texture.
    EXPECT_FALSE(textures->findTexture("indicator.tga"));
    ASSERT_TRUE(display->BeginRender(true, true, video::SColor(0, 0, 0, 255)));
    mesh.Draw(*driver);
    EXPECT_FALSE(textures->findTexture("indicator.tga")) << "an empty mesh draws nothing and reads nothing";
    // One quad is enough: the same Draw call that read nothing on the empty mesh must now bring
    // the texture into the manager within the same frame.
    ASSERT_TRUE(mesh.AddQuad({4, 4}, 4, 0, 0));
    mesh.Draw(*driver);
    display->EndRender();
    EXPECT_TRUE(textures->findTexture("indicator.tga"));
}

REEF_MESA_GENERATIONS(IndicatorMeshMesaTest);

} // namespace
