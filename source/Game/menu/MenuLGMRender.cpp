// The lobby's drawing: the tutorial's focus mask and the plain background behind the movie.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/menu/MenuLGM.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/ITexture.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"

namespace {

// Null without a device; the drawing methods then draw nothing.
eng::video::IVideoDriver* Driver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// Loads a texture once; mip-maps off when asked.
void LoadOnce(eng::video::IVideoDriver* driver, boost::intrusive_ptr<eng::video::ITexture>& tex, const char* path,
              bool mipmaps)
{
    // Cheap to call on each frame once the texture is there. A failed load leaves tex null, so the
    // next call tries again.
    if (tex || !driver->getTextureManager())
        return;
    // The option belongs to the driver, not to this texture, so it is put back for whatever loads
    // next.
    const bool saved = driver->getOption(16);
    if (!mipmaps)
        driver->setOption(16, false);
    tex = driver->getTextureManager()->getTexture(path, nullptr);
    driver->setOption(16, saved);
}

} // namespace

// The mask and background are drawn before the movie, which therefore lies over them. g_showUIOnly
// leaves out those two, while editor mode leaves out the movie as well.
void LGM::Render()
{
    if (Game::IsEditorMode())
        return;
    if (!g_showUIOnly) {
        if (m_focusMaskOn)
            RenderFocusMask();
        if (!g_bShowWorldView && !SceneMgr::s_renderEnable)
            RenderBackground();
    }
    DoRender();
}

void LGM::RenderFocusMask()
{
    eng::video::IVideoDriver* driver = Driver();
    if (!driver)
        return;
    // Clamping is set once, right after loading. The source rectangle below can reach past the
    // texture, and the edge pixels then fill the rest of the screen.
    if (!m_focusMaskTex) {
        LoadOnce(driver, m_focusMaskTex, "texture/focus_mask.tga", true);
        if (!m_focusMaskTex)
            return;
        m_focusMaskTex->setWrapU(eng::video::ETWM_CLAMP);
        m_focusMaskTex->setWrapV(eng::video::ETWM_CLAMP);
    }
    const auto size = m_focusMaskTex->getSize();
    const float tw = (float)size.Width, th = (float)size.Height;
    const float w = (float)SCREEN_WIDTH, h = (float)SCREEN_HEIGHT;
    if (w <= 0 || h <= 0)
        return;
    // The mask keeps the stage's proportions, centred on the focus point.
    const float k = m_focusScale * w * 640.0f / (h * 960.0f);
    const int left = (int)(tw * (k * (-m_focusX / 2.0f) / w + 0.5f) + 0.5f);
    const int top = (int)(th * (m_focusScale * (-m_focusY / 2.0f) / h + 0.5f) + 0.5f);
    const int right = (int)((float)left + k * tw / 2.0f);
    const int bottom = (int)((float)top + m_focusScale * th / 2.0f);
    const eng::video::SColor colour(0, 0, 0, m_focusAlpha);
    const eng::video::SColor corners[4] = {colour, colour, colour, colour};
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DImage(driver, m_focusMaskTex, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(left, top, right, bottom), nullptr, corners, true);
    driver->endScene2D();
}

void LGM::RenderBackground()
{
    eng::video::IVideoDriver* driver = Driver();
    if (!driver)
        return;
    LoadOnce(driver, m_bgTex, "texture/2d/bg.tga", false);
    if (!m_bgTex)
        return;
    const auto size = m_bgTex->getSize();
    driver->beginScene2D();
    // The source is inset at the borders: a 1024 by 512 texture is read from 1, 1 to 1022, 510.
    eng::video::C2DDriver::draw2DImage(driver, m_bgTex, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(1, 1, (int)size.Width - 2, (int)size.Height - 2), nullptr,
                                       nullptr, true);
    driver->endScene2D();
}

void LGM::FreeTexture(boost::intrusive_ptr<eng::video::ITexture>& tex)
{
    if (!tex)
        return;
    eng::video::releaseTexture(Driver(), tex);
}
