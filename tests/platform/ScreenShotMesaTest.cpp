// The game's screenshot on Mesa (headless EGL): the frame drawn into a viewport scaled to 720
// pixels wide, read back and written as a JPEG into the temporary directory, decoded again; the
// album's notice and the share of the shot with the portal's text.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/AppBridges.h"
#include "Game/app/Application.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/platform/linux/EngGLView.h"
#include "base/io/ExternalFile.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/IVideoDriver.h"
#include "support/DropSingleton.h"
#include "support/PortalResponder.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace screenshotmesa {

// The shares the platform was handed.
struct Share {
    int network;
    std::string image, text;
};
std::vector<Share> g_shares;
void RecordShare(int network, const char* image, const char* text, SnsShareCallback, void*)
{
    g_shares.push_back({network, image ? image : "", text ? text : ""});
}

// The overlay's message box, the UI texts of the notices and the game session whose packets are
// recorded, around a game.
struct NoticeScene {
    NoticeScene()
    {
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
    }
    ~NoticeScene()
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
    }
    std::string LastNotice() const { return box->GetQueue().empty() ? "" : box->GetQueue().back().text; }

    testkit::UiStrings strings{1100, {{118, "share failed"}, {1021, "not saved"}, {1022, "saved"}}};
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    std::vector<uint16_t> sent;
};

struct ShotCase {
    int screenWidth, screenHeight;
    int shotWidth, shotHeight;
};

class ScreenShotMesaTest : public ::testing::TestWithParam<ShotCase> {
protected:
    void SetUp() override
    {
        const ShotCase& c = GetParam();
        screen = std::make_unique<testkit::ScopedScreenSize>(c.screenWidth, c.screenHeight);
        platform::EngGLLayer layer;
        layer.width = c.screenWidth;
        layer.height = c.screenHeight;
        layer.api = platform::GLApi::ES2;
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(c.screenWidth, c.screenHeight, nullptr));
        Application::m_display = display;
        SetExFileDirectory(EX_FILE_TMP, dir.path().c_str());
        SetExFileDirectory(EX_FILE_DOCUMENTS, documents.path().c_str());
        game = new Game(nullptr, display);
    }
    void TearDown() override
    {
        delete game;
        Application::m_display = nullptr;
        SetExFileDirectory(EX_FILE_TMP, "../tmp/");
        SetExFileDirectory(EX_FILE_DOCUMENTS, "../Documents/");
        Display::Release();
    }
    // The screenshot file as the JPEG reader sees it.
    boost::intrusive_ptr<eng::video::CImage> Decoded()
    {
        eng::io::IReadFile* file =
            display->GetEngDevice()->getFileSystem()->createAndOpenFile(Game::ScreenShotPath().c_str());
        if (!file)
            return nullptr;
        boost::intrusive_ptr<eng::video::IImageLoader> jpeg(eng::video::createImageLoaderJPG(), false);
        boost::intrusive_ptr<eng::video::CImage> image = jpeg->loadImage(file);
        file->drop();
        return image;
    }

    std::unique_ptr<testkit::ScopedScreenSize> screen;
    testkit::TempDir dir;
    testkit::TempDir documents;
    platform::EngGLView view;
    Display* display = nullptr;
    Game* game = nullptr;
};

// Nothing is drawn but the cleared frame: the whole picture is the clear colour, at 720 wide
// for a wider screen and at full size for a narrower one.
TEST_P(ScreenShotMesaTest, TheFrameIsWrittenAsAJpegAtMost720Wide)
{
    const ShotCase& c = GetParam();
    display->GetEngDevice()->getVideoDriver()->setClearColor(eng::video::SColor(200, 40, 40, 255));
    ASSERT_TRUE(game->ScreenShot(nullptr));
    boost::intrusive_ptr<eng::video::CImage> image = Decoded();
    ASSERT_TRUE(image);
    EXPECT_EQ(c.shotWidth, image->getDimension().Width);
    EXPECT_EQ(c.shotHeight, image->getDimension().Height);
    for (int x : {0, c.shotWidth / 2, c.shotWidth - 1}) {
        const eng::video::SColor px = image->getPixel(x, c.shotHeight / 2);
        EXPECT_LE(std::abs(int(px.getRed()) - 200), 6) << x;
        EXPECT_LE(std::abs(int(px.getGreen()) - 40), 6) << x;
        EXPECT_LE(std::abs(int(px.getBlue()) - 40), 6) << x;
    }
}

// The frame is drawn into the framebuffer's upper left corner when it is scaled down: the shot
// holds that corner down to its last row, not the rows below it. The scissor keeps the clear to the
// scaled frame, so what lies outside it stays black.
TEST_P(ScreenShotMesaTest, TheShotIsTheScaledFrameDownToItsLastRow)
{
    const ShotCase& c = GetParam();
    eng::video::IVideoDriver* driver = display->GetEngDevice()->getVideoDriver();
    driver->setClearColor(eng::video::SColor(0, 0, 0, 255));
    driver->clearBuffers(1);
    driver->setScissorEnable(true);
    driver->setClearColor(eng::video::SColor(200, 40, 40, 255));
    ASSERT_TRUE(game->ScreenShot(nullptr));
    driver->setScissorEnable(false);
    boost::intrusive_ptr<eng::video::CImage> image = Decoded();
    ASSERT_TRUE(image);
    ASSERT_EQ(c.shotHeight, image->getDimension().Height);
    for (int y : {0, c.shotHeight / 2, c.shotHeight - 1}) {
        const eng::video::SColor px = image->getPixel(c.shotWidth / 2, y);
        EXPECT_LE(std::abs(int(px.getRed()) - 200), 6) << "row " << y;
        EXPECT_LE(std::abs(int(px.getGreen()) - 40), 6) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ScreenShotMesaTest,
                         ::testing::Values(ShotCase{960, 640, 720, 480}, ShotCase{480, 320, 480, 320}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) {
                             return "Screen" + std::to_string(info.param.screenWidth);
                         });

// Each saved shot lands in the album under a number of its own, and the notice says so.
TEST_P(ScreenShotMesaTest, TheAlbumKeepsEachSavedShot)
{
    NoticeScene scene;
    game->PhotoAndSaveToPhotoAlbum(nullptr);
    EXPECT_EQ("saved", scene.LastNotice());
    EXPECT_TRUE(Decoded());
    game->PhotoAndSaveToPhotoAlbum(nullptr);
    const std::filesystem::path album = std::filesystem::path(documents.path()) / "album";
    for (const char* name : {"photo_0001.jpg", "photo_0002.jpg"}) {
        std::error_code error;
        EXPECT_EQ(std::filesystem::file_size(Game::ScreenShotPath()), std::filesystem::file_size(album / name, error))
            << name;
    }
}

// A picture that is not there is no photo: the album refuses it.
TEST(PhotoAlbum, RefusesAMissingPicture)
{
    EXPECT_FALSE(SaveImageToPhotoAlbumByPath(nullptr));
    EXPECT_FALSE(SaveImageToPhotoAlbumByPath(""));
    EXPECT_FALSE(SaveImageToPhotoAlbumByPath("/nonexistent/shot.jpg"));
}

// While the portal is open nothing happens; then the shot is taken with the portal's share text,
// after the share's action log, and handed to network 4, which posts nothing here.
TEST_P(ScreenShotMesaTest, TheShareCarriesTheShotAndThePortalsText)
{
    testkit::ClientEnv env{1};
    testkit::PortalResponder portal;
    portal.Answer("api/get_config.php", R"({"result":0,"data":{"share_text":"Look at my reef"}})");
    NoticeScene scene;
    auto* web = ReefgemPlusWebService::newInstance();
    web->SetSyncTimeoutMS(5000);
    g_shares.clear();
    AppBridge_SetShareSnsHook(&RecordShare);
    // Outside the first microblog's region the share goes to network 4 directly.
    const std::string savedRegion = _app_lobby_region;
    _app_lobby_region = "us";

    g_inReefGemPlus = true;
    EXPECT_FALSE(game->PhotoAndShare(ParamList(), nullptr));
    EXPECT_TRUE(scene.sent.empty()) << "no action log while the portal is open";
    EXPECT_FALSE(Decoded()) << "no screenshot while the portal is open";
    EXPECT_TRUE(g_shares.empty());
    EXPECT_TRUE(portal.RequestsTo("api/get_config.php").empty());

    g_inReefGemPlus = false;
    EXPECT_TRUE(game->PhotoAndShare(ParamList(), nullptr));
    EXPECT_EQ(std::vector<uint16_t>{9}, scene.sent);
    EXPECT_TRUE(g_shares.empty()) << "network 4 has no share path";
    EXPECT_EQ("", scene.LastNotice());
    const std::vector<testkit::HttpRequestSeen> asked = portal.RequestsTo("api/get_config.php");
    ASSERT_EQ(1u, asked.size());
    EXPECT_NE(std::string::npos, asked[0].query.find("name=share_text"));

    _app_lobby_region = savedRegion;
    AppBridge_SetShareSnsHook(nullptr);
    testkit::DropSingleton<ReefgemPlusWebService>();
}

// Without a video driver there is no frame to take: the album says so, the share fails with its
// notice and nothing is posted.
TEST(ScreenShotWithoutDisplay, FailsWithoutADriver)
{
    Game game(nullptr, nullptr);
    EXPECT_FALSE(game.ScreenShot(nullptr));
    NoticeScene scene;
    game.PhotoAndSaveToPhotoAlbum(nullptr);
    EXPECT_EQ("not saved", scene.LastNotice());
    g_shares.clear();
    AppBridge_SetShareSnsHook(&RecordShare);
    EXPECT_FALSE(game.PhotoAndShare(ParamList(), nullptr));
    AppBridge_SetShareSnsHook(nullptr);
    EXPECT_EQ("share failed", scene.LastNotice());
    EXPECT_TRUE(g_shares.empty());
}

} // namespace screenshotmesa
