// The game's display and scene manager on Mesa (headless EGL): the frame's clear colour, and
// a scene drawn through SceneMgr with the game's camera, read back.
#include "support/ResFileManagerListener.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/platform/linux/EngGLView.h"
#include "eng/IDevice.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CMeshSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/IVideoDriver.h"
#include "support/GLES2Materials.h"
#include "support/MesaDisplayFixture.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/ScopedDataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The empty subclass gives the suite its own name, which the instantiation at the end of the file
// refers to. GetParam(), and with it the choice of OpenGL ES generation, comes from the base.
class DisplayMesaTest : public testkit::MesaDisplayTest {};

TEST_P(DisplayMesaTest, FrameClearsToTheGivenColour)
{
    // Kept across both passes, so a read that left the old pixels in place would show the first
    // frame's red.
    std::vector<uint8_t> px;
    for (int frame = 0; frame < 2; ++frame) {
        // Red is 40 in the first frame and 160 in the second, so a frame that still holds the one
        // before it fails on red alone.
        const int red = 40 + frame * 120;
        ASSERT_TRUE(display->Update());
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(red, 200, 30, 255)));
        display->EndRender();
        ASSERT_TRUE(view.readPixels(px));
        // Four bytes a pixel; checked before the loops because they index into the buffer.
        ASSERT_EQ(px.size(), (size_t)W * H * 4);
        // Corners, edge middles and centre, nine points in all, so a clear that covers only part
        // of the frame is caught.
        for (int y : {0, H / 2, H - 1})
            for (int x : {0, W / 2, W - 1})
                EXPECT_TRUE(Near(Pixel(px, x, y), red, 200, 30)) << "frame " << frame << " at " << x << "," << y;
    }
}

TEST_P(DisplayMesaTest, SceneDrawnThroughTheSceneManagerAndTheGameCamera)
{
    // OpenGL ES 1.1 has no shaders, so the scene can be drawn on ES 2.0 alone.
    if (GetParam().api != platform::GLApi::ES2)
        GTEST_SKIP() << "the test material is a GLSL one";
    eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
    SceneMgr sceneMgr(display);
    // Three units back from the origin, where the cube stands in the first case.
    AddCamera(sceneMgr, eng::core::vector3d<float>(0, 0, -3));

    boost::intrusive_ptr<eng::video::CMaterial> white = testkit::makeColourMaterial(driver);
    ASSERT_TRUE(white);
    // The mask has one bit for each vertex attribute; this cube carries positions and vertex
    // colours only.
    boost::intrusive_ptr<eng::scene::CMesh> cube = eng::scene::createCubeMesh(
        (1u << eng::video::EVA_POSITION) | (1u << eng::video::EVA_COLOR0), driver, 1);
    ASSERT_TRUE(cube);
    cube->setMaterial(0, white, nullptr);
    // The false makes the pointer take over the reference the new node starts with. Adding another
    // would keep the node alive after the last pointer is gone.
    boost::intrusive_ptr<eng::scene::CMeshSceneNode> node(new eng::scene::CMeshSceneNode(cube), false);
    sceneMgr.GetEngSceneMgr()->getRootSceneNode()->addChild(node.get());

    std::vector<uint8_t> px;
    const struct {
        const char* what;
        // The cube's x position: 0 puts it before the camera, 50 far off to the side.
        float x;
        bool centre;
    } cases[] = {{"in view", 0, true}, {"moved out of view", 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node->setPosition(eng::core::vector3d<float>(c.x, 0, 0));
        // Brings the node's absolute position up to date with the move just made, before the scene
        // is updated and drawn.
        node->updateAbsolutePosition();
        sceneMgr.Update(33);
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
        sceneMgr.Render(nullptr);
        display->EndRender();
        ASSERT_TRUE(view.readPixels(px));
        // Compares two booleans, so it works both ways: the centre must be white with the cube in
        // view and must not be white once it has moved.
        EXPECT_EQ(Near(Pixel(px, W / 2, H / 2), 255, 255, 255), c.centre);
        EXPECT_TRUE(Near(Pixel(px, 0, 0), 0, 0, 0)) << "the corner stays clear";
    }
    // Takes the node out of the scene graph while the scene manager and the mesh are still alive.
    node->remove();
}

// A writer-built database quad (positions and colours) seen through the game's camera.
TEST_P(DisplayMesaTest, DatabaseQuadThroughTheSceneManagerAndTheGameCamera)
{
    if (GetParam().api != platform::GLApi::ES2)
        GTEST_SKIP() << "the test material is a GLSL one";
    using namespace eng::collada;
    // The corners of a 2 by 2 square in the plane z = 0, listed round its edge from the lower
    // left.
    static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // The same opaque red for each of the four corners, so the whole quad has one colour whatever
    // the interpolation.
    static const eng::u8 colours[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const eng::u16 indices[] = {0, 1, 2, 0, 2, 3};
    authoring::SceneDatabaseBuilder builder;
    // A reference into the builder's image, so what is filled in below is what registerAs gets to
    // see.
    SGeometry& g = builder.image().Geometries.emplace_back();
    g.Id = "quad";
    g.Mesh = std::make_shared<SMesh>();
    // The third number is the count of values in the array: 4 corners of 3 floats make 12 here,
    // and 4 corners of 4 bytes make 16 in the next source.
    g.Mesh->Sources.push_back(SSource{eng::video::EVAVT_FLOAT, 3, 12, positions, nullptr});
    g.Mesh->Sources.push_back(SSource{eng::video::EVAVT_UBYTE, 4, 16, colours, nullptr});
    g.Mesh->Parts.push_back(authoring::indexedPart(indices, 3));
    // Index of the colour source in Sources; it was pushed second, after the positions.
    g.Mesh->Parts.back().Color0 = 1;
    // Entries 0 and 1 are the lower x and y, 3 and 4 the upper ones. The z entries, 2 and 5, are
    // left alone because the quad is flat at 0.
    g.Mesh->BoundingBox[0] = g.Mesh->BoundingBox[1] = -1;
    g.Mesh->BoundingBox[3] = g.Mesh->BoundingBox[4] = 1;
    const std::string path = testkit::registerAs(builder, "display_quad.bdae");

    eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
    // Declared outside the block so that the pixels can be checked after everything made from the
    // file is gone.
    std::vector<uint8_t> px;
    {
        // The block ends the lives of the database, the mesh, the node and the scene manager
        // before the file is unloaded below.
        CColladaDatabase db(path.c_str(), &CColladaDatabase::DefaultFactory);
        boost::intrusive_ptr<IMesh> quad = db.constructGeometry(driver, "quad");
        ASSERT_TRUE(quad);
        quad->setMaterial(0,
                          testkit::makeMaterial(driver, "colour",
                                                testkit::makeGLSLShader(driver, "colour", testkit::ColorVertexShader,
                                                                        testkit::ColorFragmentShader),
                                                testkit::passState(false, false)),
                          nullptr);
        SceneMgr sceneMgr(display);
        AddCamera(sceneMgr, eng::core::vector3d<float>(0, 0, -4));
        boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(quad), false);
        sceneMgr.GetEngSceneMgr()->getRootSceneNode()->addChild(node.get());

        sceneMgr.Update(33);
        // Blue behind a red quad, so the two checks at the end cannot be met by the same pixels.
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 255, 255)));
        sceneMgr.Render(nullptr);
        display->EndRender();
        ASSERT_TRUE(view.readPixels(px));
        node->remove();
    }
    CResFileManager::Inst->unload(path.c_str(), true);
    EXPECT_TRUE(Near(Pixel(px, W / 2, H / 2), 255, 0, 0)) << "the quad's colour in the middle";
    EXPECT_TRUE(Near(Pixel(px, 0, 0), 0, 0, 255)) << "the clear colour around it";
}

TEST_P(DisplayMesaTest, SmallRenderTextureIsStretchedBackOverTheScreen)
{
    // The stretch is a 2D draw: its material comes from the shaders here on ES 2.0 and from the
    // client's default effects on ES 1.1, as the running client loads them.
    std::unique_ptr<testkit::Scoped2DEffects> effects;
    // Just one of the two is set, by generation, and both pointers live to the end of the test, so
    // the effects or the data directory are there while the frame is drawn.
    std::unique_ptr<testkit::ScopedDataDirectory> data;
    if (GetParam().api == platform::GLApi::ES2)
        effects = std::make_unique<testkit::Scoped2DEffects>(display->GetEngDevice()->getVideoDriver());
    else
        data = std::make_unique<testkit::ScopedDataDirectory>();
    ASSERT_TRUE(!data || data->ok()) << "no REEF_SOURCE_DIR/data";
    // A global switch, on for the whole BeginRender and EndRender pair and off again before the
    // read-back.
    s_enableRender2SmallTexture = true;
    ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(30, 60, 220, 255)));
    display->EndRender();
    s_enableRender2SmallTexture = false;
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    // The clear colour must reach the corners as well as the centre; a picture left at the small
    // texture's size would miss some of these points.
    for (int y : {0, H / 2, H - 1})
        for (int x : {0, W / 2, W - 1})
            EXPECT_TRUE(Near(Pixel(px, x, y), 30, 60, 220)) << x << "," << y;
}

// A TEST_P body runs only through an instantiation, which this supplies for the suite.
REEF_MESA_GENERATIONS(DisplayMesaTest);

} // namespace
