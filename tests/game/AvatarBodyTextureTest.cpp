// The composed body texture of a fish: its name from the layers, reuse of a texture made
// before or of a prepared file, and composition of layer images onto a 128 x 128 canvas.
#include "Game/engine/3d/AvatarBodyTexture.h"
#include "eng/io/CFileSystem.h"
#include "eng/video/CTextureManager.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "support/TestTexture.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Indexed by layer number; an entry a test leaves unset stays an empty string, which stands for an
// unused layer.
typedef std::string Layers[BODY_LAYER_COUNT];

// Installed as the manager's texture creator, so textures are TestTexture objects whose bytes
// Pixel can read. The false makes the pointer take over the reference that new already holds;
// adding another would leak the texture.
boost::intrusive_ptr<video::ITexture> makeTexture(video::IVideoDriver* driver, const char* name,
                                                  const video::STextureDesc& desc)
{
    return boost::intrusive_ptr<video::ITexture>(new testkit::TestTexture(name, desc, driver), false);
}

// Copies by iterators, so zero bytes inside the picture survive; building from a C string would
// stop at the first one.
std::string Bytes(const testkit::ImageBytes& b) { return std::string(b.begin(), b.end()); }

// With the default alpha of -1 the picture has no alpha channel, which decides between copying and
// blending in some layers.
std::string SolidTga(int w, int h, u8 r, u8 g, u8 b, int alpha = -1)
{
    return Bytes(testkit::solidTga(w, h, r, g, b, alpha));
}

struct AvatarBodyTextureTest : ::testing::Test {
    AvatarBodyTextureTest()
    {
        driver.getTextureManager()->setTextureCreator(&makeTexture);
        files = boost::intrusive_ptr<io::IFileSystem>(io::createFileSystem(), false);
        // The engine's file system changes the process's working directory.
        oldCwd = std::filesystem::current_path().string();
        files->changeWorkingDirectoryTo(dir.path().c_str());
        driver.getTextureManager()->setFileSystem(files);
    }
    // The body runs before the members are destroyed, so the process leaves the temporary
    // directory while files still exists and before dir goes away.
    ~AvatarBodyTextureTest() override { files->changeWorkingDirectoryTo(oldCwd.c_str()); }
    void Write(const std::string& name, const std::string& bytes)
    {
        // A failed ASSERT returns from Write alone; the calling test carries on with its next
        // line.
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name), bytes)) << name;
    }
    SBodyTexture Compose(const Layers& layers)
    {
        return FindOrComposeBodyTexture(&driver, files.get(), layers, g_bodyLayerRects);
    }
    // RGBA of a pixel of the texture's level 0.
    std::vector<u8> Pixel(video::ITexture& t, int x, int y)
    {
        // The client copy is preferred, then the bytes kept by the test texture. With neither, the
        // result is empty, so a comparison with four channels fails instead of reading through
        // null.
        const auto* test = dynamic_cast<testkit::TestTexture*>(&t);
        const u8* data = t.getClientData() ? static_cast<const u8*>(t.getClientData())
                                           : test && !test->Device.empty() ? test->Device.data() : nullptr;
        if (!data)
            return {};
        // The row length is fixed at the canvas width, so this suits only textures 128 wide with 4
        // bytes a pixel: (3, 90) starts at byte 4 * (90 * 128 + 3) = 46092.
        const u8* p = data + 4 * (y * 128 + x);
        return {p[0], p[1], p[2], p[3]};
    }

    testkit::TempDir dir;
    std::string oldCwd;
    testkit::VideoTestDriver driver;
    boost::intrusive_ptr<io::IFileSystem> files;
};

TEST_F(AvatarBodyTextureTest, NameJoinsTheLayerStems)
{
    // Folders and the last extension are dropped, and "a.b.tga" keeps its inner dot. Empty layers
    // after the first add no separator, yet a used layer puts "_" before itself even when layer 0
    // is empty, hence "_a.b".
    struct Case {
        std::vector<std::pair<int, std::string>> layers;
        const char* name;
    } cases[] = {
        {{{0, "fish_body_01.tga"}, {1, "x/fish_body_01_face_02.png"}, {4, "legs"}},
         "texture/npc_texture/fish_body_01_fish_body_01_face_02_legs.tga"},
        {{{2, "a.b.tga"}}, "texture/npc_texture/_a.b.tga"},
        {{}, "texture/npc_texture/.tga"},
    };
    for (const Case& c : cases) {
        Layers layers;
        for (const auto& l : c.layers)
            layers[l.first] = l.second;
        EXPECT_EQ(BodyTextureName(layers), c.name);
    }
}

TEST_F(AvatarBodyTextureTest, LayersAreDrawnIntoTheirRectanglesByMode)
{
    // Layer 0 (copied): red all over. Layer 4 (mode 1, no alpha): a green image larger than its
    // rectangle, copied and cut. Layer 1 (mode 2): a blue image half transparent.
    Write("texture/avatar/skin.tga", SolidTga(128, 128, 255, 0, 0));
    // Larger than the 64 x 75 rectangle of layer 4, so an uncut copy would run over its edges.
    Write("texture/avatar/legs.tga", SolidTga(200, 200, 0, 255, 0));
    Write("texture/avatar/face.tga", SolidTga(10, 10, 0, 0, 255, 128));
    Layers layers;
    layers[0] = "skin.tga";
    layers[4] = "legs.tga";
    layers[1] = "face.tga";
    // A file that cannot be found still counts in the name, but does not stop the other layers
    // from being drawn.
    layers[3] = "missing.tga";
    const SBodyTexture body = Compose(layers);
    ASSERT_NE(body.Texture, nullptr);
    EXPECT_TRUE(body.Composed);
    // The stems follow the layer numbers 0, 1, 3, 4, not the order in which the test assigned
    // them.
    EXPECT_STREQ(body.Texture->getName(), "texture/npc_texture/skin_face_missing_legs.tga");
    EXPECT_EQ(body.Texture->getSize().Width, 128u);
    video::ITexture& t = *body.Texture;
    EXPECT_EQ(Pixel(t, 5, 5), (std::vector<u8>{255, 0, 0, 255}));
    // Layer 4's rectangle is (64, 37)-(128, 112).
    EXPECT_EQ(Pixel(t, 64, 37), (std::vector<u8>{0, 255, 0, 255}));
    // Right and bottom edges are exclusive: (127, 111) is the last pixel inside, while row 112 and
    // column 63 keep the skin's zero green.
    EXPECT_EQ(Pixel(t, 127, 111), (std::vector<u8>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(t, 127, 112)[1], 0);
    EXPECT_EQ(Pixel(t, 63, 40)[1], 0);
    // Layer 1 at (0, 87), 10 x 10: blended half way; beyond its own size nothing.
    const std::vector<u8> blended = Pixel(t, 3, 90);
    ASSERT_EQ(blended.size(), 4u);
    // Alpha 128 of 255 leaves red at 255 * 127 / 255 = 127 and brings blue to 128; the tolerance
    // of 2 allows for rounding.
    EXPECT_NEAR(blended[0], 127, 2);
    EXPECT_NEAR(blended[2], 128, 2);
    // The face covers columns 0 to 9, so column 11 would turn blue only if the image were
    // stretched to its rectangle.
    EXPECT_EQ(Pixel(t, 11, 90), (std::vector<u8>{255, 0, 0, 255}));
}

TEST_F(AvatarBodyTextureTest, ImageWithoutAlphaIsCopiedInABlendingLayer)
{
    Write("texture/avatar/skin.tga", SolidTga(128, 128, 255, 0, 0));
    Write("texture/avatar/arm.tga", SolidTga(4, 4, 0, 0, 255));
    Layers layers;
    layers[0] = "skin.tga";
    layers[5] = "arm.tga";
    const SBodyTexture body = Compose(layers);
    ASSERT_NE(body.Texture, nullptr);
    // Pure blue shows that a missing alpha channel counts as opaque, with no red from the skin
    // showing through.
    EXPECT_EQ(Pixel(*body.Texture, 1, 33), (std::vector<u8>{0, 0, 255, 255}));
}

TEST_F(AvatarBodyTextureTest, PngAlphaBlendsPixelByPixel)
{
    Write("texture/avatar/skin.tga", SolidTga(128, 128, 255, 0, 0));
    // RGBA rows: an opaque blue pixel, then a transparent one.
    const testkit::ImageBytes rows = {0, 0, 255, 255, 0, 0, 255, 0};
    Write("texture/avatar/eye.png", Bytes(testkit::encodePng(2, 1, 6, 8, rows)));
    Layers layers;
    layers[0] = "skin.tga";
    layers[10] = "eye.png";
    const SBodyTexture body = Compose(layers);
    ASSERT_NE(body.Texture, nullptr);
    EXPECT_EQ(Pixel(*body.Texture, 0, 87), (std::vector<u8>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(*body.Texture, 1, 87), (std::vector<u8>{255, 0, 0, 255}));
}

TEST_F(AvatarBodyTextureTest, TheSameLayersGiveTheSameTexture)
{
    Write("texture/avatar/skin.tga", SolidTga(8, 8, 255, 0, 0));
    Layers layers;
    layers[0] = "skin.tga";
    const SBodyTexture first = Compose(layers);
    const SBodyTexture second = Compose(layers);
    ASSERT_NE(first.Texture, nullptr);
    // Compares pointers, not pixels: the second call must find the first texture by its name
    // rather than draw an equal one.
    EXPECT_EQ(first.Texture, second.Texture);
    EXPECT_FALSE(second.Composed);
}

TEST_F(AvatarBodyTextureTest, PreparedFileIsUsedClampedToItsEdges)
{
    // The path is exactly what BodyTextureName gives for this layer. No skin is written under
    // texture/avatar, so the result can come only from this file, and its width stays 8 instead of
    // the canvas's 128.
    Write("texture/npc_texture/skin.tga", SolidTga(8, 8, 0, 255, 0));
    Layers layers;
    layers[0] = "skin.tga";
    const SBodyTexture body = Compose(layers);
    ASSERT_NE(body.Texture, nullptr);
    EXPECT_FALSE(body.Composed);
    EXPECT_EQ(body.Texture->getSize().Width, 8u);
    EXPECT_EQ(body.Texture->getWrapU(), video::ETWM_CLAMP_TO_EDGE);
    EXPECT_EQ(body.Texture->getWrapV(), video::ETWM_CLAMP_TO_EDGE);
}

TEST_F(AvatarBodyTextureTest, NoReadableLayerGivesNothing)
{
    // Covers both ways a layer can fail: this file exists but cannot be decoded, and absent.tga
    // does not exist.
    Write("texture/avatar/broken.tga", "not an image");
    Layers layers;
    layers[0] = "broken.tga";
    layers[2] = "absent.tga";
    const SBodyTexture body = Compose(layers);
    EXPECT_EQ(body.Texture, nullptr);
    // Nothing may stay registered under the name, or a later call with the same layers would find
    // it and take it for a finished texture.
    EXPECT_EQ(driver.getTextureManager()->findTexture(BodyTextureName(layers).c_str()), nullptr);
}

} // namespace
