// The text and icon atlases: on Mesa a fresh atlas reads back zeros wherever nothing was written and
// the device's clear turns old texels to zeros; a device that cannot draw into the atlas gets its
// zeros sent instead (recording GL).
#include "Game/engine/AtlasTexture.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/video/CImage.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/MesaDriver.h"
#include "support/RecordingGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace eng;

namespace {

constexpr int kSide = 64;

class AtlasTextureMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, 16, 16);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
    }
    void TearDown() override
    {
        if (Driver)
            Driver->drop();
    }

    // The texture's level as rows from texel row 0 down, 4 bytes a texel.
    std::vector<u8> readBack(const boost::intrusive_ptr<video::ITexture>& texture)
    {
        boost::intrusive_ptr<video::IRenderTarget> target = Driver->createRenderTarget(texture, 0);
        if (!target)
            return {};
        Driver->pushRenderTarget(target);
        boost::intrusive_ptr<video::CImage> shot = Driver->createScreenShot(nullptr);
        Driver->popRenderTarget();
        if (!shot || shot->getDimension() != core::dimension2d<s32>(kSide, kSide))
            return {};
        // The picture is top-down; the texture's row 0 is GL's first, the picture's last.
        const auto* px = static_cast<const u8*>(shot->getData());
        std::vector<u8> rows(size_t(kSide) * kSide * 4);
        for (int r = 0; r < kSide; ++r)
            std::memcpy(&rows[size_t(r) * kSide * 4], px + size_t(kSide - 1 - r) * kSide * 4, size_t(kSide) * 4);
        return rows;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

TEST_F(AtlasTextureMesa, ReadsZerosWhereNothingWasWritten)
{
    struct Case {
        const char* what;
        bool oldTexels; // the texture held 0xFF texels before the device's clear
        bool write;     // one cell written afterwards
    };
    const Case cases[] = {
        {"a fresh atlas with one cell", false, true},
        {"a fresh atlas, untouched", false, false},
        {"old texels cleared", true, false},
    };
    const u8 texel[4] = {10, 20, 30, 40};
    constexpr u32 kX = 8, kY = 16, kW = 4, kH = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boost::intrusive_ptr<video::ITexture> atlas;
        if (c.oldTexels) {
            atlas = Driver->createTexture(
                "old", video::STextureDesc(video::ETT_2D, video::EPF_R8G8B8A8, video::ETL_LINEAR, 0, kSide, kSide));
            ASSERT_TRUE(atlas);
            std::vector<u8> full(size_t(kSide) * kSide * 4, 0xFF);
            atlas->setData(full.data(), false, false);
            atlas->bind(true);
            ASSERT_EQ(readBack(atlas), full) << "the old texels are there to be cleared";
            ASSERT_TRUE(Driver->clearTexture(atlas));
        } else {
            atlas = CreateAtlasTexture(Driver, "atlas", kSide, video::EPF_R8G8B8A8);
            ASSERT_TRUE(atlas);
            EXPECT_EQ(atlas->getClientData(), nullptr) << "no client copy is kept";
        }
        std::vector<u8> want(size_t(kSide) * kSide * 4, 0);
        if (c.write) {
            std::vector<u8> block;
            for (u32 i = 0; i < kW * kH; ++i)
                block.insert(block.end(), texel, texel + 4);
            ASSERT_TRUE(atlas->writeRect(kX, kY, kW, kH, block.data()));
            for (u32 y = kY; y < kY + kH; ++y)
                for (u32 x = kX; x < kX + kW; ++x)
                    std::memcpy(&want[(size_t(y) * kSide + x) * 4], texel, 4);
        }
        const std::vector<u8> got = readBack(atlas);
        ASSERT_EQ(got.size(), want.size());
        size_t wrong = 0;
        for (size_t i = 0; i < got.size(); ++i)
            wrong += got[i] != want[i];
        EXPECT_EQ(wrong, 0u);
    }
}

// A device whose framebuffer over the atlas is refused: the level goes from a block of zeros, once,
// and no client copy stays behind; a device that takes it sends no texels at all.
TEST(AtlasTexture, IsClearedBySendingZerosWhereTheDeviceCannotClearIt)
{
    struct Case {
        const char* what;
        unsigned status;
        bool sent; // the level went with data
    };
    const Case cases[] = {
        {"the device clears it", 0x8CD5 /* complete */, false},
        {"the device refuses", 0x8CDD /* unsupported */, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::RecordingGL fake;
        fake.Strings[GL_VERSION] = "OpenGL ES 2.0 fake";
        fake.Strings[GL_SHADING_LANGUAGE_VERSION] = "OpenGL ES GLSL ES 1.00";
        fake.Strings[GL_EXTENSIONS] = "GL_OES_rgb8_rgba8";
        fake.Integers[GL_MAX_TEXTURE_IMAGE_UNITS] = {4};
        fake.ShaderIntegers[GL_COMPILE_STATUS] = 1;
        fake.ProgramIntegers[GL_LINK_STATUS] = 1;
        fake.FramebufferStatus = c.status;
        video::IVideoDriver* driver =
            video::createOpenGLES2Driver(nullptr, &fake.Functions, core::dimension2d<int>(16, 16));
        ASSERT_NE(driver, nullptr);
        fake.clear();
        boost::intrusive_ptr<video::ITexture> atlas = CreateAtlasTexture(driver, "atlas", kSide, video::EPF_R8G8B8A8);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->getClientData(), nullptr) << "no client copy is kept";
        std::vector<double> data;
        for (const testkit::GLCall& call : fake.Calls)
            if (call.Name == "glTexImage2D" || call.Name == "glTexSubImage2D")
                data.push_back(call.Args.back());
        EXPECT_EQ(data, c.sent ? (std::vector<double>{0, 1}) : (std::vector<double>{0})) << fake.dump();
        EXPECT_EQ(fake.count("glClear"), c.sent ? 0u : 1u);
        atlas.reset();
        driver->drop();
    }
}

} // namespace
