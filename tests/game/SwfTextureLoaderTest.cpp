/*
 * Checks how names from a menu movie become textures, file copies and atlas icons. SetUp zips
 * small images, mounts the zip in the device's file system and makes IGM the current movie, so
 * bare names such as bg.png are looked up under ui/IGM. The tests then vary scaling_X and the
 * driver's mipmap option, or read back bytes, pixels and UVs. The scaling, the movie name and the
 * icon manager are global state, which TearDown resets before the display goes.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/menu/SwfHooks.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/geometry.h"
#include "support/GameDisplayFixture.h"
#include "support/ImageFixtures.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Png()
{
    const testkit::ImageBytes bytes = testkit::encodePng(2, 2, 0, 8, {0, 0, 0, 0});
    return std::string(bytes.begin(), bytes.end());
}

// ui/IGM holds bg and bg_half, only full, only half; texture/fx holds glow and glow_half.
class SwfTextureLoaderTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        authoring::PackWriter pack;
        for (const char* name : {"ui/IGM/bg.png", "ui/IGM/bg_half.png", "ui/IGM/full.png", "ui/IGM/half_half.png",
                                 "texture/fx/glow.png", "texture/fx/glow_half.png", "ui/icons/chat1.png"})
            pack.add(name, Png());
        // Not a real movie: the opener hands over bytes without parsing them, and these 14 are
        // what its test reads back.
        pack.add("ui/IGM/movie.swf", "FWS-not-really");
        const testkit::ImageBytes gem = testkit::encodePng(3, 2, 0, 8, {200, 200, 200, 200, 200, 200});
        pack.add("ui/texture/gem.png", std::string(gem.begin(), gem.end()));
        pack.add("ui/icons/chat/smile.png", Png());
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true, false));
        ASSERT_NE(nullptr, driver->getTextureManager());
        // The texture manager must search the same file system that the zip was just mounted in.
        driver->getTextureManager()->setFileSystem(device->getFileSystem());
        s_curSwfName = "IGM";
    }
    void TearDown() override
    {
        scaling_X = m_scaling;
        s_curSwfName = "";
        delete IconMgr::s_instance.get(); // its atlas belongs to this test's driver
        GameDisplayFixture::TearDown();
    }
    // Folds the outcome into one string for the tables: the texture's name, " half" added when its
    // scale hint is 0.5, or "null" when nothing loaded.
    std::string Load(const char* name)
    {
        eng::video::ITexture* t = SwfTextureLoader(name, 0, 0);
        if (!t)
            return "null";
        return std::string(t->getName()) + (t->getScaleHint() == 0.5f ? " half" : "");
    }

    testkit::TempDir dir;
    // Read when the fixture is constructed, before a test changes the global.
    float m_scaling = scaling_X;
};

TEST_F(SwfTextureLoaderTest, SmallScreensPreferHalfSizeVariants)
{
    struct Case {
        float scaling;
        const char* name;
        const char* loaded;
    };
    // Scale 1 tries the half-size file first and scale 2 the full one, and each falls back to the
    // other: half.png has only a half-size file, so it serves both scales. glow.png stays full
    // although glow_half.png exists, because names under texture/ are full-only.
    const std::vector<Case> cases = {
        {1.0f, "bg.png", "ui/IGM/bg_half.png half"},
        {2.0f, "bg.png", "ui/IGM/bg.png"},
        // No half-size variant: the full texture still serves.
        {1.0f, "full.png", "ui/IGM/full.png"},
        {1.0f, "half.png", "ui/IGM/half_half.png half"},
        {2.0f, "half.png", "ui/IGM/half_half.png half"},
        {1.0f, "missing.png", "null"},
        {1.0f, "texture/fx/glow.png", "texture/fx/glow.png"},
        {1.0f, "chat1.png", "ui/icons/chat1.png"},
        {1.0f, "nodot", "null"},
    };
    for (const Case& c : cases) {
        scaling_X = c.scaling;
        EXPECT_EQ(c.loaded, Load(c.name)) << c.name << " at " << c.scaling;
    }
}

TEST_F(SwfTextureLoaderTest, MipmapOptionIsRestoredOnEveryPath)
{
    scaling_X = 1.0f;
    // Both starting values are needed, as a loader that always left the option on, or always off,
    // would pass with one. The names cover a half-size hit, a fallback, a miss and a full-only
    // texture.
    for (bool on : {true, false}) {
        driver->setOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION, on);
        for (const char* name : {"bg.png", "full.png", "missing.png", "texture/fx/glow.png"}) {
            Load(name);
            EXPECT_EQ(on, driver->getOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION)) << name;
        }
    }
}

TEST_F(SwfTextureLoaderTest, FileOpenerCopiesTheWholeFileIntoItsOwnFile)
{
    fplayer::ut_file* a = swf_file_opener("ui/IGM/movie.swf");
    fplayer::ut_file* b = swf_file_opener("ui/IGM/movie.swf");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    char buf[32] = {};
    // Asks for 32 bytes and gets 14: the result is the count read, not the count requested.
    EXPECT_EQ(14, a->read_bytes(buf, sizeof(buf)));
    EXPECT_EQ(std::string("FWS-not-really"), std::string(buf, 14));
    delete a; // each copy goes with its file (the leak checker sees the other one freed too)
    EXPECT_EQ(3, b->read_bytes(buf, 3));
    delete b;
    EXPECT_EQ(nullptr, swf_file_opener("ui/IGM/none.swf"));
    EXPECT_EQ(nullptr, swf_file_opener(nullptr));
}

TEST_F(SwfTextureLoaderTest, IconsArePackedIntoTheAtlasWithInsetUv)
{
    fplayer::rect uv;
    int w = 0, h = 0;
    eng::video::ITexture* atlas = SwfIconLoader("gem.png", uv, w, h);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(1024, 1024), atlas->getSize());
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
    // The 3x2 icon sits one pixel inside its cell, so it spans x 1 to 4 and y 1 to 3, divided by
    // the atlas size of 1024.
    EXPECT_FLOAT_EQ(1 / 1024.0f, uv.m_x_min);
    EXPECT_FLOAT_EQ(4 / 1024.0f, uv.m_x_max);
    EXPECT_FLOAT_EQ(1 / 1024.0f, uv.m_y_min);
    EXPECT_FLOAT_EQ(3 / 1024.0f, uv.m_y_max);
    const uint32_t* pixels = static_cast<const uint32_t*>(atlas->lock());
    ASSERT_NE(nullptr, pixels);
    // Row 1, column 1 is the icon's first pixel. Grey 200 is 0xc8, repeated in all three colour
    // channels with full alpha.
    EXPECT_EQ(0xffc8c8c8u, pixels[1 * 1024 + 1]);
    EXPECT_EQ(0u, pixels[0]); // the border stays clear
    atlas->unlock();

    EXPECT_EQ(atlas, SwfIconLoader("chat/smile.png", uv, w, h));
    EXPECT_FLOAT_EQ(65 / 1024.0f, uv.m_x_min); // in the next 64-pixel cell
    // Filled with marker values to show that a miss leaves the caller's rectangle and size as they
    // were.
    fplayer::rect kept(7, 7, 7, 7);
    int kw = 9, kh = 9;
    EXPECT_EQ(nullptr, SwfIconLoader("missing.png", kept, kw, kh));
    EXPECT_EQ(7, kept.m_x_min);
    EXPECT_EQ(9, kw);
}

} // namespace
