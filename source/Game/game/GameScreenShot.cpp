// Screenshots of the running frame for the photo album and the share, and the daily share text.
#include "Game/game/Game.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/app/AppBridges.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SnsGlue.h"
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

constexpr float kShotWidth = 720.0f;
constexpr unsigned kJpegQuality = 75;
constexpr uint32_t kShareActionLog = 107;
constexpr int kShareNetwork = 4;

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
    const int left = Round(scale * area->UpperLeftCorner.X);
    const int top = Round(scale * area->UpperLeftCorner.Y);
    return eng::core::rect<int>(left, top, left + static_cast<int>(kShotWidth), top + Round(scale * area->getHeight()));
}

// Hands the share to the friend picker when the first microblog network is in use, else posts it.
void ShareText(const std::string& text, const char* imagePath)
{
    if (vkrn::snsUseSinaWeibo()) {
        if (IconMgr* icons = IconMgr::s_instance.get(); icons && imagePath)
            icons->RemovedCacheIcon(imagePath);
        CGM* cgm = CGM::s_instance.get();
        if (auto* picker = cgm ? dynamic_cast<DlgSnsFriends*>(cgm->GetDlg(CGM::DLG_SNS_FRIENDS)) : nullptr) {
            picker->SetSnsForShare(true, text.c_str(), imagePath);
            picker->Show(true);
        }
        return;
    }
    ShareSns(kShareNetwork, imagePath, text.c_str(), nullptr, nullptr);
}

// The named member of the portal's configuration of that name; false when it cannot be had.
bool PortalConfigText(const char* name, ParamList* extra, std::string& text)
{
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    ParamList reply;
    if (!web || !web->getConfig(name, reply, extra))
        return false;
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
    const float scale = std::min(1.0f, kShotWidth / static_cast<float>(width));
    MapScreenToSubViewport(scale, scale, 0, 0, false, false);
    driver->clearBuffers(3);
    driver->beginScene();
    if (SceneMgr::s_renderEnable) {
        if (CGM* cgm = CGM::s_instance.get())
            SceneMgr::s_renderEnable = cgm->Is3dRenderEnable();
        if (LGM* lgm = LGM::s_instance.get(); lgm && SceneMgr::s_renderEnable)
            SceneMgr::s_renderEnable = lgm->Is3dRenderEnable();
    }
    GameRender();
    driver->endScene();
    const eng::core::rect<int> capture = CaptureRect(area, scale);
    boost::intrusive_ptr<eng::video::CImage> image = driver->createScreenShot(&capture);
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
    sessionui::ShowNotice(MenuText(saved ? 1022 : 1021));
}

bool Game::PhotoAndShare(ParamList extra, const eng::core::rect<int>* area)
{
    if (g_inReefGemPlus)
        return false;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(kShareActionLog);
    std::string text;
    if (!ScreenShot(area) || !PortalConfigText("share_text", &extra, text)) {
        sessionui::ShowNotice(MenuText(118));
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
