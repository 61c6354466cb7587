// What the in-match manager draws around its movie.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/IGM.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace {

const eng::video::SColor kWaterTint(50, 120, 130, 80);
const eng::video::SColor kDamageTint(200, 30, 30, 80);
// The option that makes mip-maps for loaded textures.
const int kMipMapOption = 16;

eng::core::rect<int> FullScreen()
{
    return eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

boost::intrusive_ptr<eng::video::ITexture> LoadTexture(eng::video::IVideoDriver* driver, const char* path,
                                                       bool mipmaps)
{
    eng::video::CTextureManager* textures = driver->getTextureManager();
    if (!textures)
        return nullptr;
    // The option belongs to the driver and would affect later loads too, so the old value is kept
    // here and put back straight after getTexture, whether or not a texture came back.
    const bool saved = driver->getOption(kMipMapOption);
    driver->setOption(kMipMapOption, mipmaps);
    boost::intrusive_ptr<eng::video::ITexture> texture = textures->getTexture(path, nullptr);
    driver->setOption(kMipMapOption, saved);
    return texture;
}

} // namespace

void IGM::Render()
{
    if (!m_bIGMInited || Game::IsEditorMode())
        return;
    // Without a device or driver these extras are skipped, but the movie is still drawn. They run
    // before DoRender, so the movie lies over the tint, the ink and the background.
    if (eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr) {
        RenderTint(driver);
        RenderHudMarkers();
        RenderInk(driver);
        RenderBackground(driver);
    }
    DoRender();
}

void IGM::RenderTint(eng::video::IVideoDriver* driver)
{
    const Hero* hero = ObjectMgr::FindHero();
    if (!hero || !hero->m_inSpecialWater)
        return;
    driver->beginScene2D();
    // Liquid type 1 gets the damage tint, every other type the water tint.
    eng::video::C2DDriver::draw2DRectangle(driver, hero->GetWaterInfo().liquidType == 1 ? kDamageTint : kWaterTint,
                                           FullScreen(), nullptr);
    driver->endScene2D();
}

void IGM::RenderHudMarkers()
{
    DlgHUD* hud = dynamic_cast<DlgHUD*>(GetDlg(DLG_HUD));
    if (!hud)
        return;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!mgr)
        return;
    // The scene gives no marker scale of its own.
    const float scale = 1.6f;
    // Distance from a unit's position to its marker, growing with the unit: size 2 gives 1.6 * (1
    // + 1.5) = 4.
    auto raise = [scale](const Unit& unit) { return scale * (unit.GetSize() * 0.5f + 1.5f); };
    const Unit* hero = mgr->GetFocusHero();
    if (hud->IsLevel5MarkerActive()) {
        const Unit* unit = mgr->GetFocusUnit();
        // A focus unit that is not visible passes its marker to the hero; with no focus unit the
        // timer position is left as it was.
        if (unit && !unit->IsVisible())
            unit = hero;
        if (unit) {
            eng::core::vector3d<float> pos = unit->GetPosition();
            pos.Y += raise(*unit);
            hud->SetHeroLevel5TimerPos(pos);
        }
    }
    if (hero) {
        eng::core::vector3d<float> pos = hero->GetPosition();
        // The same distance is taken off both X and Y: a hero of size 2 has the marker 4 lower on
        // each axis.
        pos.X -= raise(*hero);
        pos.Y -= raise(*hero);
        hud->SetSpeedStatePos(pos);
    }
}

void IGM::RenderInk(eng::video::IVideoDriver* driver)
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Unit* hero = mgr ? mgr->GetFocusHero() : nullptr;
    if (!m_bDrawInk || !hero)
        return;
    eng::core::vector2d<float> onScreen;
    if (!Get2DPointFrom3DPosition(hero->GetPosition(), onScreen))
        return;
    // Loaded at first use and then kept. After a failed load the pointer stays null, so the next
    // frame tries again.
    if (!m_inkTex) {
        m_inkTex = LoadTexture(driver, "texture/inkmask.tga", driver->getOption(kMipMapOption));
        if (!m_inkTex)
            return;
        // The source rectangle below can reach past the texture; clamping repeats the edge there
        // instead of starting the picture anew.
        m_inkTex->setWrapU(eng::video::ETWM_CLAMP);
        m_inkTex->setWrapV(eng::video::ETWM_CLAMP);
    }
    const float W = (float)SCREEN_WIDTH, H = (float)SCREEN_HEIGHT;
    const float tw = (float)m_inkTex->getSize().Width, th = (float)m_inkTex->getSize().Height;
    // Width correction against a 960 x 640 screen: 1 at that shape, about 1.19 at 1920 x 1080.
    const float k = W * 640 / (H * 960);
    // The hero's place on the screen in -1..1, y up.
    const float screenX = onScreen.X / W * 2 - 1;
    const float screenY = 1 - onScreen.Y / H * 2;
    // The source rectangle is always half the texture high and k times half of it wide; the hero's
    // place only shifts it. For a 256 x 256 texture, k = 1 and a hero in mid-screen, left and top
    // are 128, right and bottom 256.
    const int left = (int)(tw * (k * (-screenX / 2) + 0.5f) + 0.5f);
    const int top = (int)(th * (-screenY / 2 + 0.5f) + 0.5f);
    const int right = (int)(k * tw / 2 + left);
    const int bottom = (int)(th / 2 + top);
    driver->beginScene2D();
    eng::video::C2DDriver::draw2DImage(driver, m_inkTex, FullScreen(), eng::core::rect<int>(left, top, right, bottom),
                                       nullptr, nullptr, true);
    driver->endScene2D();
}

bool IGM::IsResultScreenShown()
{
    // A dialog gets the background only if its slot is listed here. The boss and story mode
    // results are not, so showing them draws none.
    for (unsigned slot : {DLG_GAME_RANK, DLG_GAME_RESULT, DLG_GAME_PODIUM, DLG_PAIRMODE_RESULT, DLG_OBSERVER_RESULT,
                          DLG_GUILD_MATCH_RESULT}) {
        DlgBase* dlg = GetDlg(slot);
        if (dlg && dlg->IsShow())
            return true;
    }
    return false;
}

void IGM::RenderBackground(eng::video::IVideoDriver* driver)
{
    driver->beginScene2D();
    if (IsResultScreenShown()) {
        // Loaded when a result is first shown, without mip-maps, and kept for later frames.
        if (!m_bgTex)
            m_bgTex = LoadTexture(driver, "texture/2d/bg.tga", false);
        if (m_bgTex) {
            const int w = (int)m_bgTex->getSize().Width, h = (int)m_bgTex->getSize().Height;
            // The border of the texture is left out of the stretched picture: at a width of 1024
            // the source runs from 1 to 1022.
            eng::video::C2DDriver::draw2DImage(driver, m_bgTex, FullScreen(), eng::core::rect<int>(1, 1, w - 2, h - 2),
                                               nullptr, nullptr, false);
        }
    }
    driver->endScene2D();
}
