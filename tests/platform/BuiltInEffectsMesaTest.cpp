// The built-in material types read from the client's own "DefaultEffects.bdae" (the checked-in
// data directory) by the device's effect loader, on Mesa (headless EGL) for both driver
// generations: every type builds from its effect, and a textured 2D image reads back.
#include "support/ResFileManagerListener.h"
#include "eng/IDevice.h"
#include "eng/core/matrix4.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CImage.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/SShaderParameterDef.h"
#include "support/MesaDisplayFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace eng;

class BuiltInEffectsMesaTest : public testkit::MesaDisplayTest {
protected:
    void SetUp() override
    {
        testkit::MesaDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* source = std::getenv("REEF_SOURCE_DIR"); // set by ctest
        ASSERT_TRUE(source && *source) << "REEF_SOURCE_DIR names the source tree holding data/";
        device = display->GetEngDevice();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo((std::string(source) + "/data").c_str()));
        driver = device->getVideoDriver();
    }
    void TearDown() override
    {
        collada::CResFileManager::Inst->unload("./DefaultEffects.bdae", true);
        testkit::MesaDisplayTest::TearDown();
    }

    // A 2 x 1 texture: red on the left, green on the right.
    boost::intrusive_ptr<video::ITexture> redGreen()
    {
        boost::intrusive_ptr<video::CImage> image(
            new video::CImage(video::EPF_R8G8B8A8, core::dimension2d<s32>(2, 1)), false);
        const u8 texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
        std::memcpy(image->getData(), texels, sizeof texels);
        boost::intrusive_ptr<video::ITexture> texture = driver->getTextureManager()->addTexture("red-green", image, false);
        if (texture) {
            texture->setMinFilter(video::ETFT_NEAREST);
            texture->setMagFilter(video::ETFT_NEAREST);
        }
        return texture;
    }

    IDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
};

TEST_P(BuiltInEffectsMesaTest, EveryBuiltInTypeIsBuiltFromItsEffect)
{
    video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    const char* const* names = video::getStringsInternal((video::E_MATERIAL_TYPE*)nullptr);
    for (u32 type = 0; type < video::EMT_COUNT; ++type) {
        if (type == video::EMT_TODO)
            continue;
        SCOPED_TRACE(names[type]);
        const u16 id = manager.createMaterialRenderer((video::E_MATERIAL_TYPE)type);
        ASSERT_NE(id, 0xFFFF);
        const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = manager.get(id);
        ASSERT_TRUE(renderer);
        EXPECT_STREQ(renderer->getName(), names[type]);
        // The pink fall-back has no technique of this name.
        EXPECT_NE(renderer->getTechniqueID("main"), 255);
        EXPECT_EQ(manager.getProperties(id)->BuiltInType, type);
    }
    EXPECT_EQ(manager.createMaterialRenderer(video::EMT_TODO), 0xFFFF);
}

TEST_P(BuiltInEffectsMesaTest, TexturedImageDrawnThroughTheBuiltInMaterial)
{
    boost::intrusive_ptr<video::ITexture> texture = redGreen();
    ASSERT_TRUE(texture);
    ASSERT_TRUE(display->BeginRender(true, true, video::SColor(0, 0, 255, 255)));
    driver->beginScene2D();
    const core::rect<int> whole(0, 0, 2, 1);
    video::C2DDriver::draw2DImage(driver, texture, core::rect<int>(8, 8, W - 8, H - 8), whole, nullptr, nullptr,
                                  false);
    driver->endScene2D();
    display->EndRender();
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const std::vector<int> left = Pixel(px, 12, H / 2), right = Pixel(px, W - 12, H / 2);
    EXPECT_TRUE(Near(left, 255, 0, 0)) << left[0] << "," << left[1] << "," << left[2];
    EXPECT_TRUE(Near(right, 0, 255, 0)) << right[0] << "," << right[1] << "," << right[2];
    EXPECT_TRUE(Near(Pixel(px, 2, 2), 0, 0, 255)) << "the clear colour around it";
    const boost::intrusive_ptr<video::CMaterial>& material = device->get2DDriver()->getTextureMaterial();
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), "Unlit Textured Blend No Depth");
}

// A texture uploaded outside a draw is forced onto the device by a point drawn with it; a bind
// with nothing pending draws nothing.
TEST_P(BuiltInEffectsMesaTest, AnUploadOutsideADrawForcesTheTextureOntoTheDevice)
{
    // The client switches the option off at start-up; a driver that keeps it takes this road.
    ASSERT_TRUE(driver->hasCapability(video::IVideoDriver::EC_FORCE_COMMIT_TEXTURE));
    driver->setOption(video::IVideoDriver::EO_FORCE_COMMIT_TEXTURE, true);
    boost::intrusive_ptr<video::ITexture> texture;
    // Pixels other than the clear colour in a frame that runs `step`.
    const auto marked = [&](const std::function<void()>& step) {
        std::vector<std::vector<int>> found;
        if (!display->BeginRender(true, true, video::SColor(0, 0, 255, 255)))
            return found;
        step();
        display->EndRender();
        std::vector<uint8_t> px;
        if (!view.readPixels(px))
            return found;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (!Near(Pixel(px, x, y), 0, 0, 255))
                    found.push_back(Pixel(px, x, y));
        return found;
    };
    const std::vector<std::vector<int>> upload = marked([&] { texture = redGreen(); });
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->hasStateFlag(video::ITexture::ESF_HAS_DRIVER_OBJECT));
    EXPECT_FALSE(upload.empty()) << "no point was drawn with the texture";
    EXPECT_TRUE(marked([&] { texture->bind(false); }).empty());
    driver->setOption(video::IVideoDriver::EO_FORCE_COMMIT_TEXTURE, false);
}

// 3D icons and a text's inline images pick their cell out of a shared picture through the
// texture matrix of their built-in materials: here the right half of the red-green texture.
TEST_P(BuiltInEffectsMesaTest, BillboardMaterialsPickACellThroughTheTextureMatrix)
{
    video::CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    for (video::E_MATERIAL_TYPE type : {video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH,
                                        video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING,
                                        video::EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH}) {
        const u16 id = manager.createMaterialRenderer(type);
        ASSERT_NE(id, 0xFFFF) << type;
        const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = manager.get(id);
        ASSERT_TRUE(renderer) << type;
        EXPECT_NE(renderer->getParameterID(video::ESPT_TEXTURE, 0), 0xFFFF) << type;
        EXPECT_NE(renderer->getParameterID(video::ESPT_TEXTURE_MATRIX, 0), 0xFFFF) << type;
    }
    boost::intrusive_ptr<video::ITexture> texture = redGreen();
    ASSERT_TRUE(texture);
    const boost::intrusive_ptr<video::CMaterial> material = device->get2DDriver()->get2DMaterial(texture, false);
    ASSERT_TRUE(material);
    const u16 matrixId = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE_MATRIX, 0);
    // Texture matrices translate through m8, m9.
    core::CMatrix4<float> rightHalf;
    rightHalf[0] = 0.5f;
    rightHalf[8] = 0.5f;
    ASSERT_TRUE(material->setParameter(matrixId, 0, rightHalf));
    ASSERT_TRUE(display->BeginRender(true, true, video::SColor(0, 0, 255, 255)));
    driver->beginScene2D();
    video::C2DDriver::draw2DImage(driver, texture, core::rect<int>(8, 8, W - 8, H - 8), core::rect<int>(0, 0, 2, 1),
                                  nullptr, nullptr, false);
    driver->endScene2D();
    display->EndRender();
    material->setParameter(matrixId, 0, core::CMatrix4<float>());
    std::vector<uint8_t> px;
    ASSERT_TRUE(view.readPixels(px));
    const std::vector<int> left = Pixel(px, 12, H / 2), right = Pixel(px, W - 12, H / 2);
    EXPECT_TRUE(Near(left, 0, 255, 0)) << left[0] << "," << left[1] << "," << left[2];
    EXPECT_TRUE(Near(right, 0, 255, 0)) << right[0] << "," << right[1] << "," << right[2];
}

REEF_MESA_GENERATIONS(BuiltInEffectsMesaTest);

} // namespace
