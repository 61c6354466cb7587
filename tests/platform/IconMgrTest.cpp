// The icon manager over Mesa: pictures from the download caches into the four atlases (each made when
// first needed), grey variants, requests for missing files, and the eviction order.
#include "Game/app/StartupIncludes.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "base/io/ExternalFile.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "authoring/TgaWriter.h"
#include "support/HttpResponder.h"
#include "support/IconCache.h"
#include "support/MesaTestDevice.h"
#include "support/TempDir.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the icon manager through a real headless OpenGL device and checks where pictures land in
// the atlases. The fixture points the cache directory at a temporary folder, swaps the manager's
// clock and portrait request for the functions below, and makes a new manager for each test. Tests
// write pictures with Put, load them through AddIcon, and then look at cells, names, requests or
// texels read back from the device. Time moves only when a test changes s_clock, so waiting
// periods and eviction order come out the same on each run.
int s_clock = 1000;
// Names passed to CountPortrait since SetUp; the size is the number of requests made.
std::vector<std::string> s_portraits;

// The hooks are plain function pointers and can't carry state, so the clock they read lives at
// file scope.
int TestNow()
{
    return s_clock;
}

bool CountPortrait(const char* name)
{
    s_portraits.push_back(name);
    return true;
}

// Hooks and the manager's instance pointer are static, so whatever SetUp replaces has to be put
// back in TearDown or it would leak into the next test.
class IconMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Ready()) << "no headless OpenGL ES 2.0 context";
        SetExFileDirectory(EX_FILE_CACHES, dir.path().c_str());
        s_clock = 1000;
        s_portraits.clear();
        savedNow = IconMgr::s_now;
        savedRequest = IconMgr::s_requestPortrait;
        IconMgr::s_now = &TestNow;
        IconMgr::s_requestPortrait = &CountPortrait;
        // Made after the device check because the first atlas already exists when a test body
        // begins.
        icons = Singleton<IconMgr>::newInstance();
    }
    void TearDown() override
    {
        // The instance pointer is cleared first so that it never points at a deleted manager. The
        // delete belongs here and not later: device is a member, destroyed only after TearDown, so
        // it still stands while the manager goes.
        IconMgr::s_instance = nullptr;
        delete icons;
        // This index is static and would carry one test's cache entries into the next.
        Game::m_fileItemMap[0].Clear();
        IconMgr::s_now = savedNow;
        IconMgr::s_requestPortrait = savedRequest;
    }
    // Writes a one-colour picture into the cache. The assertion ends only this helper, not the
    // calling test, though the test is still marked as failed.
    void Put(const std::string& name, int w, int h, uint8_t r = 200, uint8_t g = 100, uint8_t b = 0)
    {
        ASSERT_TRUE(testkit::PutCachedIcon(name, w, h, r, g, b));
    }

    testkit::MesaTestDevice device{16, 16};
    testkit::TempDir dir;
    IconMgr* icons = nullptr;
    int (*savedNow)() = nullptr;
    bool (*savedRequest)(const char*) = nullptr;
};

// Blocks are 64 pixels wide and a picture starts one pixel inside its block. A 40-pixel side
// therefore spans 1 to 41, while a 64-pixel side would reach 65 and is cut at 63. A width of 2000
// is cut at 1023, the last column of the atlas.
TEST_F(IconMgrTest, RectanglesKeepTheBlockEdgesOutAndLargePicturesAreReduced)
{
    struct Case {
        int w, h;
        eng::core::rect<int> rect; // relative to the block origin
        int cellsWide, cellsHigh;
    } cases[] = {
        {64, 64, {1, 1, 63, 63}, 1, 1},
        {40, 40, {1, 1, 41, 41}, 1, 1},
        {63, 10, {1, 1, 63, 11}, 1, 1}, // the block's last column is left out
        {2000, 500, {1, 1, 1023, 501}, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Empties the atlas so that each case starts at cell (0, 0), which the expected rectangles
        // and cells rely on.
        icons->RemovedAllCacheIcons();
        const std::string name = "p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        Put(name, c.w, c.h);
        const RenderIcon* icon = icons->AddIcon(name.c_str(), false);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->srcRect, c.rect);
        // The icon reports the picture's own size even when its rectangle is smaller: 2000 wide
        // against 1022 texels.
        EXPECT_EQ(icon->width, c.w);
        EXPECT_EQ(icon->height, c.h);
        // CellIcon takes texture, row, column. The far corner cell must name the same icon: a
        // bottom edge at 501 needs 8 rows of 64, so the last row is 7.
        EXPECT_EQ(icons->CellIcon(0, c.cellsHigh - 1, c.cellsWide - 1), icon);
        // A picture 16 cells wide fills the row, leaving no column beside it to look at.
        if (c.cellsWide < 16) {
            EXPECT_EQ(icons->CellIcon(0, 0, c.cellsWide), nullptr);
        }
        EXPECT_EQ(icons->AddIcon(name.c_str(), false), icon) << "found again without loading";
    }
}

TEST_F(IconMgrTest, GreyIconsHaveTheirOwnNameAndGreyPixels)
{
    struct Case {
        const char* name;
        const char* grey;
    } cases[] = {{"a/b.png", "a/b-gray.png"}, {"b", "-grayb"}, {".png", "-gray.png"}, {"a.b.c", "a.b-gray.c"}};
    // The suffix goes before the last dot; with no dot it goes in front of the whole name.
    for (const Case& c : cases)
        EXPECT_EQ(IconMgr::GreyName(c.name), c.grey) << c.name;
    Put("face.png", 8, 8, 200, 100, 0);
    const RenderIcon* colour = icons->AddIcon("face.png", false);
    const RenderIcon* grey = icons->AddIcon("face.png", true);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(grey, nullptr);
    EXPECT_NE(colour, grey);
    EXPECT_EQ(grey->name, "face-gray.png");
    // The atlas is held by the device alone: the pixels are read back from it.
    EXPECT_EQ(grey->texture->getClientData(), nullptr);
    const std::vector<uint8_t> texels = device.ReadTexture(*grey->texture);
    ASSERT_EQ(texels.size(), size_t(1024) * 1024 * 4);
    const uint8_t* px =
        texels.data() + (size_t(grey->srcRect.UpperLeftCorner.Y) * 1024 + size_t(grey->srcRect.UpperLeftCorner.X)) * 4;
    // Red gives 60 and green 59, so 119 is expected in all three channels. Blue is 0 in this
    // picture and adds nothing, so its weight isn't tested.
    const int y = int(0.3f * 200 + 0.59f * 100);
    EXPECT_EQ(px[0], y);
    EXPECT_EQ(px[1], y);
    EXPECT_EQ(px[2], y);
    EXPECT_EQ(px[3], 255);
    // Going back 1025 texels is one row up and one column left, which is the block's corner; + 3
    // picks its alpha.
    EXPECT_EQ(px[-4 * 1025 + 3], 0) << "the cleared border";
    EXPECT_EQ(texels[(size_t(1023) * 1024 + 1023) * 4 + 3], 0) << "an unwritten cell is clear";
}

TEST_F(IconMgrTest, AMissingPortraitIsRequestedOnceThenAgainAfter300Seconds)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(icons->AddIcon("who.png", false), nullptr);
    EXPECT_EQ(s_portraits.size(), 1u);
    // The try at 1299 must not renew the time of the request made at 1000, or the one at 1300
    // would be held back too.
    s_clock += 299;
    icons->AddIcon("who.png", false);
    EXPECT_EQ(s_portraits.size(), 1u);
    s_clock += 1;
    icons->AddIcon("who.png", false);
    EXPECT_EQ(s_portraits.size(), 2u);
    Put("who.png", 8, 8);
    // The clock still stands at 1300, so a file that has arrived is found without waiting out the
    // 300 seconds.
    EXPECT_NE(icons->AddIcon("who.png", false), nullptr);
    EXPECT_TRUE(icons->Requests().empty()) << "a found file leaves the request list";
    SetExFileDirectory(EX_FILE_DOCUMENTS, (dir.path() + "/docs").c_str());
    EXPECT_EQ(icons->AddIcon((dir.path() + "/docs/none.png").c_str(), false), nullptr);
    EXPECT_EQ(s_portraits.size(), 2u) << "directory files are never requested";
}

// Without a test hook a missing portrait is asked of the platform client, which downloads it from
// the lobby's portrait address; the game session keeps it in the user cache, where a later
// AddIcon finds it.
TEST_F(IconMgrTest, AMissingPortraitIsDownloadedByThePlatformClient)
{
    // Puts back the hook that was in place before SetUp, so the request goes to the client and not
    // to CountPortrait.
    IconMgr::s_requestPortrait = savedRequest;
    const std::string picture = authoring::TgaRgba(8, 8, std::vector<uint32_t>(64, 0xFF0000FFu));
    testkit::HttpResponder web;
    web.Route("/d", testkit::HttpReply::Json("{\"result\":1,\"lobby_servers\":[],\"portrait_url\":\"" +
                                             web.url("/p/") + "\"}"));
    web.Route("/p/who.tga", testkit::HttpReply::Text(200, picture, "image/x-tga"));
    testkit::ClientEnv env(0);
    vkrn::vkrn_client::SetServerConfig(1001, "1.2.3", "EN", web.url("/d").c_str(), "", "", 0, "reefdb");
    CGameSession* session = CGameSession::newInstance();
    vkrn::vkrn_client& client = session->m_client;
    client.GetLobbySession()->SetSleeper([](unsigned) {});
    ASSERT_EQ(client.Start("", "player", _UserId(), "pw", "", 0, true, false), 1);
    const auto pump = [&client] { client.Update(); };
    // The portrait address comes with the reply from "/d", so the test waits for it before asking
    // for a picture.
    ASSERT_TRUE(testkit::PumpUntil(pump, [&] { return !client.GetLobbySession()->GetPortraitUrl().empty(); }));

    EXPECT_EQ(icons->AddIcon("who.tga", false), nullptr);
    // The clock stays at 1000 throughout, so these repeated AddIcon calls fall inside the
    // 300-second wait and depend on the first request's download.
    EXPECT_TRUE(testkit::PumpUntil(pump, [&] { return icons->AddIcon("who.tga", false) != nullptr; }))
        << "the portrait never arrived";
    CGameSession::s_instance = nullptr;
    delete session;
    vkrn::vkrn_client::SetServerConfig(1001, "1.2.3", "EN", "", "", "", 0, "reefdb");
}

TEST_F(IconMgrTest, MoreThanAHundredRequestsDropTheOldest)
{
    for (int i = 0; i < 103; ++i) {
        // 37 and 103 share no factor, so the times 2000 to 2102 each occur once, in mixed order.
        // Dropping the three oldest must leave 2003 and later, which shows that age decides and
        // not the order of insertion.
        s_clock = 2000 + (i * 37) % 103;
        icons->AddIcon(("m" + std::to_string(i)).c_str(), false);
    }
    icons->updateTexture();
    ASSERT_EQ(icons->Requests().size(), 100u);
    for (const auto& request : icons->Requests())
        EXPECT_GE(request.time, 2003);
}

TEST_F(IconMgrTest, AReplaceableIconInTextureZeroGoesBeforeAnyFreeCellOfTheOthers)
{
    for (int i = 0; i < 257; ++i)
        Put("t" + std::to_string(i) + ".png", 8, 8);
    // Each 8x8 picture takes one cell, so 256 of them fill the 16 by 16 grid row by row; number 17
    // lands in row 1, column 1.
    for (int i = 0; i < 256; ++i) {
        s_clock = i == 17 ? 4000 : 5000 + i; // cell 17's icon is the least recently requested
        ASSERT_NE(icons->AddIcon(("t" + std::to_string(i) + ".png").c_str(), false), nullptr) << i;
    }
    EXPECT_EQ(icons->CellIcon(0, 15, 15)->name, "t255.png");
    s_clock = 9000;
    // Unlike RemovedAllCacheIcons, this leaves the icons in their cells and only lets them be
    // replaced. Had the cells been emptied, t256 would not land in cell (1, 1).
    icons->RemoveAllIcons();
    icons->AddIcon("t3.png", false); // asked for again: protected
    const RenderIcon* placed = icons->AddIcon("t256.png", false);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(icons->CellIcon(0, 1, 1), placed) << "the oldest replaceable icon of texture 0 makes room";
    EXPECT_EQ(icons->GetRenderIcon("t17.png"), nullptr);
    EXPECT_NE(icons->GetRenderIcon("t3.png"), nullptr);
    EXPECT_EQ(icons->CellIcon(1, 0, 0), nullptr);
}

TEST_F(IconMgrTest, AnAtlasIsMadeWhenItsFirstIconLandsInIt)
{
    eng::video::CTextureManager* textures = s_engDevice->getVideoDriver()->getTextureManager();
    EXPECT_NE(textures->findTexture("IconCacheTexture_0"), nullptr);
    for (const char* name : {"IconCacheTexture_1", "IconCacheTexture_2", "IconCacheTexture_3"})
        EXPECT_EQ(textures->findTexture(name), nullptr) << name << " made before any icon needs it";
    // A whole-atlas picture fills texture 0 and is not replaceable, so the next one goes to texture 1.
    Put("a.png", 1024, 1024, 10, 20, 30);
    Put("b.png", 1024, 1024, 40, 50, 60);
    const RenderIcon* first = icons->AddIcon("a.png", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textures->findTexture("IconCacheTexture_1"), nullptr);
    const RenderIcon* second = icons->AddIcon("b.png", false);
    ASSERT_NE(second, nullptr);
    const boost::intrusive_ptr<eng::video::ITexture> atlas = textures->findTexture("IconCacheTexture_1");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(second->texture, atlas);
    // The last cell belongs to the second picture too, so it covers the whole grid of texture 1.
    EXPECT_EQ(icons->CellIcon(1, 15, 15), second);
    const std::vector<uint8_t> texels = device.ReadTexture(*atlas);
    // Makes sure the texel at row 512, column 512 lies inside the buffer before a pointer to it is
    // formed.
    ASSERT_GE(texels.size(), 4u * (1024 * 512 + 512) + 4);
    const uint8_t* middle = texels.data() + 4 * (1024 * 512 + 512);
    EXPECT_EQ(std::vector<uint8_t>(middle, middle + 3), (std::vector<uint8_t>{40, 50, 60}));
}

} // namespace
