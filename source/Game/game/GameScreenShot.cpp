// Screenshots of the running frame for the photo album and the share, and the daily share text.
#include "Game/game/Game.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/AppBridges.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "base/http/ParamList.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IWriteFile.h"
#include "eng/video/IImageWriter.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/DeviceIdentity.h"

#include <algorithm>

namespace {

// Draws one extra frame, shrunk if it is too wide, reads it back and writes it as a JPEG to a
// fixed temporary path, from where it goes to the photo album or a share. ScreenShot reports only
// success or failure; its callers ask ScreenShotPath again for the file, so they must use it
// before another shot is taken. The share methods also need a text from the portal's configuration
// and pass it to ShareText, which chooses the way of posting.
constexpr float kShotWidth = 720.0f;
constexpr unsigned kJpegQuality = 75;
constexpr uint32_t kShareActionLog = 107;
constexpr int kShareNetwork = 4;

// The cast drops the fraction, so adding half first rounds to the nearest whole number for values
// from zero up: 59.7 gives 60.
int Round(float v)
{
    return static_cast<int>(v + 0.5f);
}

// The part of the scaled frame the screenshot keeps.
eng::core::rect<int> CaptureRect(const eng::core::rect<int>* area, float scale)
{
    if (!area) {
        const int width = scale < 1.0f ? static_cast<int>(kShotWidth) : SCREEN_WIDTH;
        return eng::core::rect<int>(0, 0, width, Round(SCREEN_HEIGHT * scale));
    }
    if (scale >= 1.0f)
        return *area;
    // The width is fixed at kShotWidth instead of being scaled and rounded, so it cannot end up a
    // pixel off. An area 1080 wide starting at X 90 has a scale of 2/3 and covers X 60 to 780.
    const int left = Round(scale * area->UpperLeftCorner.X);
    const int top = Round(scale * area->UpperLeftCorner.Y);
    return eng::core::rect<int>(left, top, left + static_cast<int>(kShotWidth), top + Round(scale * area->getHeight()));
}

// Hands the share to the friend picker when the first microblog network is in use, else posts it.
void ShareText(const std::string& text, const char* imagePath)
{
    if (vkrn::snsUseSinaWeibo()) {
        // Screenshots share one path, so an icon cached for it could still show an earlier
        // picture. A share of text alone has no path to remove.
        if (IconMgr* icons = IconMgr::s_instance.get(); icons && imagePath)
            icons->RemovedCacheIcon(imagePath);
        ui::Game().PickShareFriends(text, imagePath);
        return;
    }
    ui::Game().PostShare(kShareNetwork, imagePath, text);
}

// The named member of the portal's configuration of that name; false when it cannot be had.
bool PortalConfigText(const char* name, ParamList* extra, std::string& text)
{
    ParamList reply;
    if (!ui::Game().PortalConfig(name, reply, extra))
        return false;
    // The text is touched only once the portal has answered. The result of get is not checked, so
    // true means that a reply came, not that it held the member.
    text.clear();
    reply.get(name, text, true);
    return true;
}

} // namespace

std::string Game::ScreenShotPath()
{
    std::string path;
    GetExFullFilePath("ScreenShot.jpg", path, EX_FILE_TMP);
    return path;
}

bool Game::ScreenShot(const eng::core::rect<int>* area)
{
    eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    const int width = area ? area->getWidth() : SCREEN_WIDTH;
    if (!driver || width <= 0 || !m_pJpgWriter) {
        LOG_E("Game::ScreenShot: no video driver or an empty area");
        return false;
    }
    // The frame is shrunk but never enlarged: an area 1440 wide gives 0.5, one 600 wide stays at
    // 1.
    const float scale = std::min(1.0f, kShotWidth / static_cast<float>(width));
    MapScreenToSubViewport(scale, scale, 0, 0, false, false);
    driver->clearBuffers(3);
    driver->beginScene();
    if (SceneMgr::s_renderEnable && ui::Game().MenusHide3dScene())
        SceneMgr::s_renderEnable = false;
    GameRender();
    driver->endScene();
    const eng::core::rect<int> capture = CaptureRect(area, scale);
    boost::intrusive_ptr<eng::video::CImage> image = driver->createScreenShot(&capture);
    // Set before the image is checked, so a failed read also asks for the viewport reset after the
    // scaled drawing.
    s_needResetViewport = 4;
    if (!image) {
        LOG_E("Game::ScreenShot: the frame could not be read");
        return false;
    }
    const std::string path = ScreenShotPath();
    MyCreateDirectory(path.c_str(), 1);
    eng::io::IWriteFile* file = device->getFileSystem()->createAndWriteFile(path.c_str(), false);
    if (!file) {
        LOG_E("Game::ScreenShot: cannot write %s", path.c_str());
        return false;
    }
    const bool written = m_pJpgWriter->writeImage(file, image, kJpegQuality);
    file->drop();
    return written;
}

void Game::PhotoAndSaveToPhotoAlbum(const eng::core::rect<int>* area)
{
    const bool saved = ScreenShot(area) && SaveImageToPhotoAlbumByPath(ScreenShotPath().c_str());
    ui::Common().ShowMessage(10, MenuText(saved ? 1022 : 1021), 1);
}

bool Game::PhotoAndShare(ParamList extra, const eng::core::rect<int>* area)
{
    if (g_inReefGemPlus)
        return false;
    // Logged before the shot, so attempts that fail further down are logged too.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(kShareActionLog);
    std::string text;
    // The picture comes first, so the portal is not asked when there is nothing to share.
    if (!ScreenShot(area) || !PortalConfigText("share_text", &extra, text)) {
        ui::Common().ShowMessage(10, MenuText(118), 1);
        return false;
    }
    ShareText(text, ScreenShotPath().c_str());
    return true;
}

bool Game::ClientSnsShareMsg()
{
    std::string text;
    if (!PortalConfigText("daily_share_text", nullptr, text))
        return false;
    ShareText(text, nullptr);
    return true;
}
