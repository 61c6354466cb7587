// A writer-built scene database, plain and zip-wrapped, built through the game's factory
// and drawn on Mesa (headless EGL) with a textured effect of each profile, read back.
#include "Game/app/SceneStandins.h"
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
#include "support/EffectRecords.h"
#include "support/FileContent.h"
#include "support/ImageFixtures.h"
#include "support/PackWriter.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace eng::collada;

constexpr int W = 32, H = 32;

const char* const VertexShader = "attribute vec4 Vertex;\n"
                                 "attribute vec2 TexCoord0;\n"
                                 "uniform mat4 WorldViewProjectionMatrix;\n"
                                 "varying vec2 vUV;\n"
                                 "void main() { vUV = TexCoord0; gl_Position = WorldViewProjectionMatrix * Vertex; }\n";
const char* const FragmentShader = "precision mediump float;\n"
                                   "uniform sampler2D Texture;\n"
                                   "varying vec2 vUV;\n"
                                   "void main() { gl_FragColor = texture2D(Texture, vUV); }\n";

struct Generation {
    platform::GLApi api;
    const char* name;
};

class DatabaseMesaTest : public ::testing::TestWithParam<Generation> {
protected:
    void SetUp() override
    {
        platform::EngGLLayer layer;
        layer.width = W;
        layer.height = H;
        layer.api = GetParam().api;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(W, H, nullptr));
    }
    void TearDown() override { Display::Release(); }

    // A quad over the whole view, textured with a 4 x 1 image (left half red, right half green)
    // through an effect with a fixed-function and a programmable pass, both binding the image
    // (shader programs keep their uniforms with the vertex stage).
    std::string writeDatabase(bool zipped)
    {
        const testkit::ImageBytes rows = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0};
        const std::string png = dir.file("quad.png");
        const testkit::ImageBytes file = testkit::encodePng(4, 1, 2, 8, rows);
        EXPECT_TRUE(testkit::WriteFileBytes(png, std::string(file.begin(), file.end())));
        EXPECT_TRUE(testkit::WriteFileBytes(dir.file("quad.vsh"), VertexShader));
        EXPECT_TRUE(testkit::WriteFileBytes(dir.file("quad.fsh"), FragmentShader));

        static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        static const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        static const eng::u16 indices[] = {0, 1, 2, 0, 2, 3};
        SImage& image = builder.image().Images.emplace_back();
        image.Id = "img";
        image.FileName = png;
        SEffect& fx = builder.image().Effects.emplace_back("quad-fx");
        SEffectPass fixed;
        fixed.FragmentState.setActiveUnitCount(1);
        fixed.FragmentState.TexEnv[0].EnvMode = eng::video::ETEM_REPLACE;
        fixed.FragmentState.TexEnv[0].updateTextureFlags();
        fixed.Binds = {testkit::bindTo(eng::video::ESPT_TEXTURE, 0)};
        SEffectPass programmable;
        programmable.VertexProgram = dir.file("quad.vsh");
        programmable.FragmentProgram = dir.file("quad.fsh");
        SEffectBind texture;
        texture.Symbol = "Texture";
        texture.Stage = eng::video::ESS_VERTEX;
        texture.NewParam = 0;
        programmable.Binds = {texture};
        SNewParam sampler;
        sampler.Name = "diffuseMap";
        sampler.Type = EPARAM_SAMPLER2D;
        sampler.ParameterType = eng::video::ESPT_TEXTURE;
        sampler.Images = {&image};
        for (auto [profile, pass] : {std::pair{&fx.Fixed, &fixed}, std::pair{&fx.Programmable, &programmable}}) {
            SEffectTechnique& t = profile->Techniques.emplace_back();
            t.Name = "main";
            t.Passes = {*pass};
            profile->NewParams = {sampler};
        }
        SMaterial& m = builder.addMaterial("quad-material");
        m.Effect = 0;
        m.EffectUrl = "#quad-fx";

        SGeometry& g = builder.image().Geometries.emplace_back();
        g.Id = "quad";
        g.Mesh.Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 12, positions, nullptr},
                          SSource{eng::video::EVAVT_FLOAT, 2, 8, uvs, nullptr}};
        SMeshBuffer part;
        part.TexCoord[0] = 1;
        part.IndexCount = 6;
        part.MaxVertexIndex = 3;
        part.Indices = indices;
        part.IndexDataSize = sizeof indices;
        g.Mesh.Parts.push_back(part);
        g.Mesh.BoundingBox[0] = g.Mesh.BoundingBox[1] = -1;
        g.Mesh.BoundingBox[3] = g.Mesh.BoundingBox[4] = 1;
        SNode& node = builder.addNode("quad-node");
        builder.addInstance(node, EIK_GEOMETRY, "#quad").Materials.push_back(
            SInstanceMaterial{"", "#quad-material", 0, nullptr});

        const std::string path = dir.file(zipped ? "wrapped.bdae" : "quad.bdae");
        std::string bytes = builder.bytes();
        if (zipped) {
            testkit::PackWriter zip;
            zip.add(CResFileManager::QuantizedName, bytes);
            zip.add(CResFileManager::NotQuantizedName, bytes);
            bytes = zip.build();
        }
        EXPECT_TRUE(testkit::WriteFileBytes(path, bytes));
        return path;
    }

    // Draws the database's scene through the game's factory; the pixels read back.
    std::vector<uint8_t> draw(const std::string& path)
    {
        eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
        std::vector<uint8_t> px;
        CRootSceneNode* root = CColladaDatabase::constructScene(driver, path.c_str(), &s_customColladaFactory);
        EXPECT_NE(root, nullptr);
        if (!root)
            return px;
        SceneMgr sceneMgr(display);
        auto* camera = new EntityCamera(sceneMgr.m_rootEntity);
        eng::core::vector3d<float> eye(0, 0, -2.5f), target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        sceneMgr.SetActiveCamera(camera);
        sceneMgr.SetViewPort(eng::core::rect<int>(0, 0, W, H));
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

    std::vector<int> Pixel(const std::vector<uint8_t>& px, int x, int y) const
    {
        const size_t i = ((size_t)(H - 1 - y) * W + (size_t)x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    static bool Near(const std::vector<int>& p, int r, int g, int b)
    {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }

    testkit::TempDir dir;
    testkit::SceneDatabaseBuilder builder;
    platform::EngGLView view;
    Display* display = nullptr;
    testkit::ScopedScreenSize screen{W, H};
};

TEST_P(DatabaseMesaTest, TexturedQuadFromThePlainAndTheZippedDatabase)
{
    for (bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped" : "plain");
        const std::string path = writeDatabase(zipped);
        const std::vector<uint8_t> px = draw(path);
        CResFileManager::Inst.unload(path.c_str(), true);
        ASSERT_EQ(px.size(), size_t(W) * H * 4);
        const bool redLeft = Near(Pixel(px, 4, H / 2), 255, 0, 0) && Near(Pixel(px, W - 5, H / 2), 0, 255, 0);
        const bool redRight = Near(Pixel(px, W - 5, H / 2), 255, 0, 0) && Near(Pixel(px, 4, H / 2), 0, 255, 0);
        EXPECT_TRUE(redLeft || redRight) << "the texture's two texels across the quad: " << Pixel(px, 4, H / 2)[0]
                                         << "," << Pixel(px, 4, H / 2)[1] << "," << Pixel(px, 4, H / 2)[2];
        builder = testkit::SceneDatabaseBuilder();
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, DatabaseMesaTest,
                         ::testing::Values(Generation{platform::GLApi::ES2, "ES2"},
                                           Generation{platform::GLApi::ES1, "ES1"}),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
