/*
 * Runs the match-loading screen: Init loads the movie, puts its dialog in slot 0 and hides one
 * clip, and Render draws the background in a 2D scene of its own before the movie, so the movie
 * ends up on top. The background texture is not loaded by Init but by the first Render that finds
 * none. In editor mode Render draws neither.
 */
#include "Game/menu/MenuStore.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/DlgLoading.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

namespace {

eng::video::IVideoDriver* StoremDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

} // namespace

STOREM::~STOREM()
{
    DropBackground();
}

void STOREM::Init(unsigned)
{
    // The movie's root clip is "loading" (its clip "loading.moudlelocalaquarium"), and clip
    // names are matched as they are written.
    m_name = "loading";
    m_swfPath = "ui/loading.swf";
    DoLoadSWF();
    m_pDlgLoading = new DlgLoading(this, "DlgLoading", nullptr);
    SetDlg(0, m_pDlgLoading);
    m_pDlgLoading->Init();
    if (m_rezoVE)
        if (fplayer::character* clip = m_rezoVE->Find("loading.moudlelocalaquarium"))
            clip->m_visible = false;
    UpdateDialogText();
    DoInit();
}

void STOREM::DropBackground()
{
    if (!m_bgTex)
        return;
    eng::video::releaseTexture(StoremDriver(), m_bgTex);
}

void STOREM::Release()
{
    DropBackground();
    // The background is dropped first, so this class no longer holds it when the driver clears its
    // unused textures.
    if (eng::video::IVideoDriver* driver = StoremDriver())
        driver->removeUnused();
}

void STOREM::Update(int dtMs)
{
    DoUpdate(dtMs);
}

void STOREM::Render()
{
    if (Game::IsEditorMode())
        return;
    eng::video::IVideoDriver* driver = StoremDriver();
    if (driver) {
        driver->beginScene2D();
        // A failed load leaves the pointer null, so the next Render tries, and logs, again.
        if (!m_bgTex && driver->getTextureManager())
            m_bgTex = driver->getTextureManager()->getTexture(kBackground, nullptr);
        if (!m_bgTex) {
            LOG_N("==texture/2d/bg03.tga==not exsit");
        } else {
            const auto size = m_bgTex->getSize();
            // The source rectangle leaves out a one-texel border: a 1024 by 512 picture is read
            // from (1, 1) to (1023, 511) and stretched over the whole screen.
            eng::video::C2DDriver::draw2DImage(driver, m_bgTex, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                               eng::core::rect<int>(1, 1, (int)size.Width - 1, (int)size.Height - 1),
                                               nullptr, nullptr, false);
        }
        driver->endScene2D();
    }
    DoRender();
}
