// A textured heightmap terrain drawn by both driver generations on Mesa (headless EGL), seen
// from straight above: each quarter of the grid shows its quarter of a 2 x 2 texture.
#include "Game/platform/linux/GLContext.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/video/CMaterialRenderer.h"
#include "support/FixedMaterials.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"
#include "support/ImageFixtures.h"
#include "support/MesaDriver.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {
namespace test_TerrainMesaTest {

using namespace eng;
using namespace eng::scene;

namespace {

constexpr int W = 64, H = 64;

// Runs each test once per driver generation; GetParam() chooses both the context and the way
// pixels are read and materials are built.
struct TerrainMesaTest : ::testing::TestWithParam<platform::GLApi> {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, GetParam(), W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES context";
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed to create a driver, so the pointer may be null.
        if (Driver)
            Driver->drop();
    }
    // Takes y from the top of the image, while GL counts rows from the bottom: with H = 64, y = 0
    // reads row 63. Alpha is dropped, as the test compares colours only.
    std::tuple<int, int, int> pixel(int x, int y)
    {
        u8 px[4] = {};
        if (GetParam() == platform::GLApi::ES1)
            Ctx.GLES1()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        else
            Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    // The texture as it is: modulated by white vertex colours on the fixed pipeline.
    boost::intrusive_ptr<video::CMaterial> texturedMaterial(const boost::intrusive_ptr<video::ITexture>& texture)
    {
        boost::intrusive_ptr<video::CMaterial> material;
        if (GetParam() == platform::GLApi::ES1) {
            video::SFixedGLShaderFragmentState fs;
            fs.setActiveUnitCount(1);
            // Modulating multiplies the texel by the vertex colour, so white leaves it unchanged.
            // The texture flags are refreshed after the mode has been set, since they depend on
            // the state just changed.
            fs.TexEnv[0].EnvMode = video::ETEM_MODULATE;
            fs.TexEnv[0].updateTextureFlags();
            material = testkit::makeFixedMaterial(Driver, "terrain", video::SFixedGLShaderVertexState(), fs);
        } else {
            // The shader version needs no texture environment, because its fragment shader does
            // the sampling.
            material = testkit::makeMaterial(Driver, "terrain",
                                             testkit::makeGLSLShader(Driver, "terrain", testkit::TexturedVertexShader,
                                                                     testkit::TexturedFragmentShader),
                                             testkit::passState(false, false));
        }
        // The texture parameter is looked up by its kind and index, so the same code serves both
        // materials. A null material is passed on for the test's own assertion to report.
        if (material)
            material->setParameter(material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0), 0,
                                   texture);
        return material;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

} // namespace

TEST_P(TerrainMesaTest, QuartersOfTheGridShowQuartersOfTheTexture)
{
    boost::intrusive_ptr<io::IFileSystem> files(io::createFileSystem(), false);
    boost::intrusive_ptr<CSceneManager> manager(new CSceneManager(Driver, files, nullptr, nullptr, nullptr), false);
    // A bit mask with one bit per vertex attribute. Texture coordinates spread the texture over
    // the grid, and the colours are needed by the modulating fixed pipeline.
    const u32 attributes = (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);
    boost::intrusive_ptr<CTerrainSceneNode> terrain(
        new CTerrainSceneNode(files, -1, attributes, 4, ETPS_17, core::vector3d<f32>(0, 0, 0), core::quaternion(),
                              core::vector3d<f32>(1, 1, 1)),
        false);
    manager->getRootSceneNode()->addChild(terrain.get());
    // All samples are 0, so the terrain is flat and no slope shifts the quarters. 33 samples a
    // side make 32 cells, which at scale 1 cover 0 to 32 in X and Z.
    testkit::ImageBytes grey(33 * 33, 0);
    const testkit::ImageBytes png = testkit::encodePng(33, 33, 0, 8, grey);
    // The file reads from png's bytes, so png has to stay alive while the height map is loaded.
    // The reference is dropped as soon as that is done.
    io::IReadFile* file = io::createMemoryReadFile(png.data(), (long)png.size(), "flat.png", false);
    ASSERT_TRUE(terrain->loadHeightMap(file));
    file->drop();

    // Red, green in the top row; blue, white below; nearest texels, so the quarters stay apart.
    static const u8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    boost::intrusive_ptr<video::ITexture> texture = testkit::makeRGBATexture(Driver, "checker", 2, 2, texels);
    ASSERT_TRUE(texture);
    boost::intrusive_ptr<video::CMaterial> material = texturedMaterial(texture);
    ASSERT_TRUE(material);
    terrain->getMesh()->setMaterial(0, material, nullptr);

    // Stands above (16, 16), the middle of the grid, and looks straight down, so the borders
    // between the quarters cross at the centre of the screen.
    boost::intrusive_ptr<CCameraSceneNode> camera(
        new CCameraSceneNode(-1, core::vector3d<f32>(16, 40, 16), core::vector3d<f32>(16, 0, 16)), false);
    // The view runs along -Y, so an up vector along Y would be parallel to it and leave the
    // camera's roll undefined; Z gives the picture a definite orientation.
    camera->setUpVector(core::vector3d<f32>(0, 0, 1));
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
    manager->drawAll();
    Driver->flush();
    // Makes sure that the terrain issued triangles at all, so that a wrong picture can be told
    // from an empty one.
    EXPECT_GT(terrain->getDrawIndexCount(), 0u);
    // The grid spans 32 units, seen from 40 above: the middle of each quarter is well inside it.
    const std::tuple<int, int, int> quarters[4] = {pixel(W / 2 - 6, H / 2 - 6), pixel(W / 2 + 6, H / 2 - 6),
                                                   pixel(W / 2 - 6, H / 2 + 6), pixel(W / 2 + 6, H / 2 + 6)};
    const std::set<std::tuple<int, int, int>> expected = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // A set ignores which quarter shows which colour, so mirroring does not matter, but two
    // quarters of the same colour would leave fewer than four entries and fail. The sampled points
    // are 6 pixels from the centre each way, such as (26, 26) and (38, 38).
    const std::set<std::tuple<int, int, int>> seen(std::begin(quarters), std::end(quarters));
    EXPECT_EQ(seen, expected);
    // Beyond the grid the clear colour stays.
    EXPECT_EQ(pixel(0, 0), std::make_tuple(0, 0, 0));
    EXPECT_TRUE(Driver->endScene());
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, TerrainMesaTest,
                         ::testing::Values(platform::GLApi::ES2, platform::GLApi::ES1),
                         [](const ::testing::TestParamInfo<platform::GLApi>& info) {
                             // The returned text becomes part of the test's name, so it has to be
                             // different for each parameter and made of letters, digits or
                             // underscores.
                             return std::string(info.param == platform::GLApi::ES1 ? "ES1" : "ES2");
                         });

}  // namespace test_TerrainMesaTest
}  // namespace
