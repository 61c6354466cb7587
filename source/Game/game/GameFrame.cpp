// One frame of the game: frame-time smoothing, resume work, the update pass, the sound update
// and the render pass; and the shell's events (touches, keyboard, hide and show, resize).
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Common/profile/Profile.h"
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/GameThreadId.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/TTFMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/game/MatchTuning.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "Game/storekit/CStoreFacade.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/core/matrix4.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IVideoDriver.h"
#include "vkrn_client/GameServerSession.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Scales the time given to FrameUpdate alone; events, the special item's cooldown and sound run on
// the unscaled frame time.
float s_frameTimeScale = 1.0f;
// The smoothed time of the previous frame. Starting at 33 ms keeps the first frames near 30 per
// second, whatever their first measurement says.
int s_oldFrameTime = 33;
// Running means in milliseconds, brought up to date by DoFrame after each measured pass.
float d_avgUpdateTime = 0;
float d_avgRenderTime = 0;
bool _move_on_UI = false;
// 0: no press to pair with (the first press after start-up is never a double tap).
std::atomic<uint32_t> Game::m_lastTouchPressTime{0};

namespace {
// The input operation that shows or hides the menus.
constexpr int kToggleInterfaceOperation = 22;
// The longest frame the update pass takes (ms).
constexpr int kMaxFrameMs = 132;

// One green debug line with a black shadow.
void DrawDebugLine(const char* text, int x, int y, int size, float scale)
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->drawText2d(text, eng::core::position2d<int>(x, y), eng::video::SColor(0, 255, 0, 255), size, scale,
                          FontMgr::FONT_TTF, FONT_STYLE_SHADOW, eng::video::SColor(0, 0, 0, 255), false, false, nullptr,
                          true);
}

// The platform client's last measured round trip; the largest value without a session.
uint32_t NetRoundTripMs()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return UINT32_MAX;
    const vkrn::GameServerSession* server = session->m_client.GetGameServerSession();
    // A session without a game server reports 0, unlike a missing session.
    return server ? server->GetRoundTrip() : 0;
}

// A plain function without arguments, so that OnHide can post it to the game thread; the hero is
// looked up when it runs, not when it is posted.
void SendHeroLastMove()
{
    if (Hero* hero = ObjectMgr::FindHero())
        hero->SendMoveMessage();
}

float MillisSince(uint32_t start)
{
    return (float)(System::CurrentTimeMillis() - start);
}
} // namespace

// Draws line k at y + k * step, so y 5 and step 10 give 5, 15, 25. An empty line in the middle
// still takes its row, while a newline at the very end adds none.
void PaintMutiText(const char* text, const eng::video::SColor& colour, int x, int y, int width, int step)
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts || !text)
        return;
    for (int k = 0; *text; ++k) {
        const char* end = std::strchr(text, '\n');
        const std::string line(text, end ? size_t(end - text) : std::strlen(text));
        fonts->drawText2d(line.c_str(), eng::core::position2d<int>(x, y + k * step), colour, 12, 1.0f,
                          FontMgr::FONT_TTF, FONT_STYLE_SHADOW, eng::video::SColor(0, 0, 0, 255), false, false, nullptr,
                          true);
        text = end ? end + 1 : text + line.size();
    }
}

// Keeps seven eighths of the old value and takes one eighth of the new one; the 4 rounds to the
// nearest millisecond. After 33, a measured 500 is cut to 132 and gives (231 + 132 + 4) >> 3 = 45,
// so one long stall moves the game by a small step. A negative measurement counts as 0.
int SmoothFrameTime(int oldSmoothed, int measured)
{
    const int dt = std::min(kMaxFrameMs, std::max(0, measured));
    return (oldSmoothed * 7 + dt + 4) >> 3;
}

// The offset here is subtracted after the division, while SwfXToScnX adds its own after the
// multiplication. The two undo each other when the screen offset equals the full-screen offset
// times the scale; the Y pair follows the same rule.
float ScnXToSwfX(float x)
{
    return x / scaling_X_swf - res_2_fullscreenres_offset_X_swf;
}

float ScnYToSwfY(float y)
{
    return y / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf;
}

float SwfXToScnX(float x)
{
    return x * scaling_X_swf + res_2_screen_offset_X_swf;
}

float SwfYToScnY(float y)
{
    return y * scaling_Y_swf + res_2_screen_offset_Y_swf;
}

// Runs on the game thread. The clock comes first because later steps use the smoothed time, then
// pending work from the shell, then the update pass, the textures it may have asked for, and the
// render pass last.
void Game::DoFrame()
{
    _move_on_UI = false;
    eng::os::Timer::tick();
    const int now = (int)Now();
    // The raw gap since the last frame goes in; the smoothed result is stored as the old value for
    // the next frame.
    m_frameTime = SmoothFrameTime(s_oldFrameTime, now - m_lastFrameClock);
    m_lastFrameClock = now;
    s_oldFrameTime = m_frameTime;
    // Reading and clearing in one step means that one request from OnShow is served once, and one
    // arriving meanwhile is kept for the next frame.
    if (m_bResumePending.exchange(false))
        ResumeAfterShow();
    // Leaving play is handled before FrameUpdate, so the current state is not updated first with a
    // return or logout still waiting.
    if (m_bReturnToRoom || m_bLogout || m_bLogoutCharacter)
        UpdateUnLoadGameplay(m_frameTime);
    if (CEventManager* events = CEventManager::s_instance.get())
        events->Update(m_frameTime);
    UpdatePowerRecovery();
    UpdateSpecialItemCoolDown(m_frameTime);
    UpdateMusic();
    const uint32_t t0 = System::CurrentTimeMillis();
    // Picks up a height that OnKeyboardChange stored from another thread.
    if (m_bKeyboardChanged)
        GameKeyboardChangeInGameThread();
    FrameUpdate((int)(m_frameTime * s_frameTimeScale));
    // Moves the mean by the difference divided by the count: mean 10, sample 16 and count 3 give
    // 12. FrameUpdate has already raised the count, so the first sample replaces the starting 0.
    d_avgUpdateTime += (MillisSince(t0) - d_avgUpdateTime) / (float)std::max(1, m_updateCount);
    CSoundUtility::Update(m_frameTime);
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->Update(m_frameTime);
    m_lastFrameTime = m_frameTime;
    if (IconMgr* icons = IconMgr::s_instance.get())
        icons->updateTexture();
    if (TTFMgr* text = TTFMgr::s_instance.get())
        text->updateTexture();
    ui::Game().UpdatePortraitTextures();
    // Turning rendering off skips drawing alone; the update pass, sound and the idle check go on.
    if (!g_bDisableRender.load()) {
        const uint32_t r0 = System::CurrentTimeMillis();
        FrameRender();
        d_avgRenderTime += (MillisSince(r0) - d_avgRenderTime) / (float)std::max(1, m_renderCount);
    }
    CheckIdleLogout();
}

// Counts down to the next point of power by comparing the recovery time with the real-time clock,
// not by adding frame times, so long or clamped frames do not delay it.
void Game::UpdatePowerRecovery()
{
    _st_user_power& p = m_userPower;
    if (!p.costsPower || !p.countdownActive)
        return;
    // At full power there is nothing to wait for, so the countdown ends without asking the server.
    if (p.curPower >= p.maxPower) {
        p.countdownActive = 0;
        return;
    }
    // The recovery time is a 32-bit clock value: the difference is taken in that width.
    p.remainTime = int32_t(p.nextRecoverTime - uint32_t(eng::os::Timer::getRealTime()));
    if (p.remainTime > 0)
        return;
    // The countdown is switched off before the request, so the frames after this one do not send
    // it again while the answer is on its way. The new power is not guessed here.
    p.nextRecoverTime = 0;
    p.remainTime = 0;
    p.countdownActive = 0;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendSyncAccountSpecialConfig(false);
}

// Advances the running cooldown by the unscaled frame time and tells the screen how far it has
// come, as a fraction.
void Game::UpdateSpecialItemCoolDown(int dt)
{
    if (!m_specialItem.isDuringCD())
        return;
    m_specialItem.elapsed += dt;
    // Keeps the index inside the 64 entries read below. Without a valid index the elapsed time
    // still grows, but the cooldown is not ended.
    const int i = GetCurSpecialItemListIdx();
    if (i < 0 || i >= 64)
        return;
    // The table holds seconds: 8 becomes 8000 ms, and 2000 ms elapsed is reported as 0.25. An
    // entry of 0 skips the division and the cooldown ends in this same call.
    const float coolDownMs = _special_item_cd[i] * 1000.0f;
    if (_special_item_cd[i] != 0)
        ui::Game().SpecialItemCoolingDown(m_specialItem.elapsed / coolDownMs);
    if (m_specialItem.elapsed >= coolDownMs)
        m_specialItem.endCD();
}

// The work of a return to the foreground, once, on the game thread.
void Game::ResumeAfterShow()
{
    ui::Game().CheckNetworkOnResume(new CallbackFuncMember<Game>(&Game::OnShowCallback, this));
    ui::Game().MenusResumed(m_pLGM, m_pIGM);
}

// Finished loads are taken over first and the current state is updated last, after effects,
// weather, session and store, so it works on what they produced this frame.
void Game::FrameUpdate(int dt)
{
    // One pointer serves both profile calls. An early return added between them would leave the
    // section open.
    CProfile* profile = CProfile::s_instance.get();
    if (profile)
        profile->profileBegin("Update", "UpdateTotal");
    ++m_updateCount;
    if (CLoadingThread::s_instance)
        CLoadingThread::ProcessFinished();
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->Update((unsigned)dt);
    if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
        traces->Update(dt);
    if (RollTextMgr* rolls = RollTextMgr::s_instance.get())
        rolls->Update(dt);
    if (m_pWeather)
        m_pWeather->Update();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->Update(dt);
    if (CStoreFacade* store = GetStore())
        store->update();
    if (m_pStateMachine)
        m_pStateMachine->UpdateCurrentState(dt);
    if (profile)
        profile->profileEnd("UpdateTotal");
}

void Game::DoRender()
{
    FrameRender();
}

// Counts the frame even if the display refuses to begin it; in that case nothing is drawn and
// EndRender is not called.
void Game::FrameRender()
{
    ++m_renderCount;
    if (!m_display || !m_display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)))
        return;
    // Cleared before drawing, so the counters ProfileRender shows further down belong to this
    // frame.
    EffInstance::s_emitterUpdated = 0;
    EffInstance::s_emitterRendered = 0;
    // Read once, so that the scene and EndRender follow the same answer even if the flag changes
    // during the frame.
    const bool paused = m_bIsAppPaused.load();
    if (!paused)
        GameRender();
    DrawPostEffect();
    ProfileRender();
    DebugInfoRender();
    if (!paused) {
        m_display->EndRender();
        // Icons asked for from now on are the next frame's; the others may be replaced.
        if (IconMgr* icons = IconMgr::s_instance.get())
            icons->RemoveAllIcons();
    }
}

// Layers go from back to front: sky, world, shadows, the state's interface, collected text, then
// the effects that belong to menus. With g_showUIOnly set, the first three are left out.
void Game::GameRender()
{
    if (!g_showUIOnly && m_pSceneMgr) {
        EntitySkybox* sky = m_pSceneMgr->GetSkybox();
        // Remembered now because RenderSkyPass hides the sky box; asking again after the scene
        // pass could not tell whether it has to be shown again.
        const bool skyPass = sky && sky->IsVisible();
        if (skyPass)
            RenderSkyPass(*sky);
        m_pSceneMgr->Render(nullptr);
        if (ObjectMgr* objects = ObjectMgr::s_instance.get())
            objects->RenderShadow();
        eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
        // Replaces the transform left by the last scene object, so that later drawing does not
        // inherit its position or scale.
        if (eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr)
            driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
        if (skyPass)
            sky->HideSkybox(false);
    }
    if (m_bShowInterface && m_pStateMachine)
        m_pStateMachine->RenderCurrentState();
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->render();
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->RenderEffectInMenu();
}

// The sky and the hills first, with the far value at 0 so that nothing of the world is hidden
// behind them; the whole-scene pass then skips the hidden sky box.
void Game::RenderSkyPass(EntitySkybox& sky)
{
    eng::scene::ICameraSceneNode* camera = m_pSceneMgr->GetActiveCameraSceneNode();
    // Saved here and put back at the end, since the whole-scene pass uses the same camera and
    // needs its real far value.
    const float farValue = camera ? camera->getFarValue() : 0.0f;
    if (camera)
        camera->setFarValue(0.0f);
    std::vector<eng::scene::ISceneNode*> nodes = sky.GetSceneNodes();
    // A list limits Render to these nodes, whereas GameRender passes null for the whole scene.
    if (!nodes.empty())
        m_pSceneMgr->Render(&nodes);
    sky.HideSkybox(true);
    if (camera)
        camera->setFarValue(farValue);
}

// Menu data and the toggle are handled even while the interface is hidden; otherwise the operation
// that hid it could not bring it back.
void Game::UpdateUI(int dt)
{
    ui::Game().UpdateMenuData(dt);
    CEventManager* events = CEventManager::s_instance.get();
    if (events && events->IsPressed((EVENT_OPERATION_DEFINE)kToggleInterfaceOperation))
        m_bShowInterface = !m_bShowInterface;
    ui::Game().ShowChatIcon();
    if (!m_bShowInterface)
        return;
    // The menus may switch the 3D scene off again for this frame.
    SceneMgr::s_renderEnable = true;
    ui::Game().UpdateMenus(dt, m_pLGM, m_pIGM);
}

void Game::RenderUI()
{
    ui::Game().RenderMenus(m_pLGM, m_pIGM);
}

// A change is dropped while the rotate option is off; the earlier orientation stays.
void Game::SetOrientation(bool orientation)
{
    if (m_gameOptions[OPTION_SCREEN_ROTATE])
        m_orientation = orientation;
}

// May arrive on the UI thread or the game thread. The menus are told at once in either case.
void Game::OnHide()
{
    // The server keeps the hero's last position. The session belongs to the game thread, so from
    // the UI thread the move waits for the game thread's next frame.
    if (IsGameThread())
        SendHeroLastMove();
    else
        PostCallToMainThread(&SendHeroLastMove);
    ui::Game().MenusInterrupted();
}

void Game::OnShow()
{
    // The start screen (lobby dialog 0) does its own checks.
    m_bResumePending = !ui::Game().StartScreenShown(m_pLGM);
    char value[32] = {};
    // The text itself is not used; a stored scale is enough to ask for the viewport to be set
    // again.
    if (ui::Game().ReadLocalConfig("vp_scale_x", value, sizeof(value)))
        s_needResetViewport = 4;
}

// A null result counts as status 0. Status 3 leaves the connection alone; other values lead to
// OnLostConnect, provided the player is past the login.
void Game::OnShowCallback(void* result)
{
    const int status = result ? *static_cast<int*>(result) : 0;
    if (status == 3)
        return;
    if (ui::Game().PastLogin())
        OnLostConnect();
}

void Game::OnWindowSizeChanged(int w, int h)
{
    if (m_display)
        m_display->Resize(w, h);
    const eng::core::dimension2d<int> size(w, h);
    ui::Game().MenusResized(size.Width, size.Height);
    if (m_pSceneMgr)
        m_pSceneMgr->SetViewPort(eng::core::rect<int>(0, 0, w, h));
}

// The sum is made in 64 bits, so adding the offset does not wrap at the 32-bit limit.
int64_t Game::GetServerTime() const
{
    return (int64_t)Now() + m_serverTimeOffset;
}

// The height is stored before the flag, so that a game thread seeing the flag finds this height or
// a newer one. Off the game thread the work waits for DoFrame.
void Game::OnKeyboardChange(int height)
{
    m_keyboardHeight = height;
    m_bKeyboardChanged = true;
    if (IsGameThread())
        GameKeyboardChangeInGameThread();
}

void Game::GameKeyboardChangeInGameThread()
{
    // Cleared before the height is read, so a change arriving meanwhile waits for the next frame.
    m_bKeyboardChanged = false;
    // Heights below 45 percent of the screen are raised to it: on a screen of 640, a reported 200
    // becomes 288. The keyboard's top is then at 352, so a box ending at 500 needs a shift of 148,
    // and one ending at 300 needs none.
    const int h = std::max(m_keyboardHeight.load(), (int)(SCREEN_HEIGHT * 0.45f));
    ui::Game().KeyboardHeightChanged(m_pLGM, h);
    int bottom = 0;
    const bool active = ui::Game().ActiveControlBottom(bottom);
    // The view is shifted up so the active box stays above the keyboard.
    adjustEAGLView(active ? std::max(0, bottom - (SCREEN_HEIGHT - h)) : 0);
    if (active)
        ui::Game().ActiveControlFollowsKeyboard(h);
}

// Turns the shell's coordinates into the touch pad's; the fraction is cut off, not rounded.
int Game::Scaled(int v)
{
    return (int)((float)v * Screen_Scale);
}

// A second press within 500 ms makes a double tap, wherever it lands. The time is then cleared, so
// presses at 1000, 1300 and 1500 give single, double, single and not two doubles.
void Game::OnPointerPressed(int id, int x, int y)
{
    const uint32_t now = Now();
    // Unsigned difference: a clock that wrapped still gives the right gap.
    const uint32_t last = m_lastTouchPressTime.load();
    const bool doubleTap = last != 0 && now - last < 500u;
    m_lastTouchPressTime = doubleTap ? 0 : now;
    CTouchPad::TouchBegin(Scaled(x), Scaled(y), doubleTap, id);
}

// Movement goes through TouchBegin as well, with the same id. Clearing the time keeps the press
// after a drag from being taken as the second half of a double tap.
void Game::OnPointerDragged(int id, int x, int y)
{
    CTouchPad::TouchBegin(Scaled(x), Scaled(y), false, id);
    m_lastTouchPressTime = 0;
}

void Game::OnPointerReleased(int id, int x, int y)
{
    CTouchPad::TouchEnd(Scaled(x), Scaled(y), id);
}

// Ends the touch just as a release does, so the pad does not keep a finger the system has taken
// away.
void Game::OnPointerCancelled(int id, int x, int y)
{
    CTouchPad::TouchEnd(Scaled(x), Scaled(y), id);
}

// The full counter table takes the place of the short FPS lines; the two are not drawn together.
// Without a driver neither is drawn.
void Game::ProfileRender()
{
    eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    CProfile* profile = CProfile::s_instance.get();
    if (profile && profile->m_bEnabled) {
        ProfileCounterRender(*profile, *driver);
        return;
    }
    if (!s_enable_fps)
        return;
    char line[128];
    std::snprintf(line, sizeof(line), "interval: %d", m_lastFrameTime);
    DrawDebugLine(line, (int)(140 * scaling_X), (int)(60 * scaling_Y), 12, 1.0f);
    const SubstanceObject* hero = ObjectMgr::FindHero();
    // Shows the hero's ground position, X and Z, or zeros while there is no hero.
    std::snprintf(line, sizeof(line), "FPS: %d, pos: (%f,%f)", driver->getFPS(), hero ? hero->GetPosition().X : 0.0f,
                  hero ? hero->GetPosition().Z : 0.0f);
    DrawDebugLine(line, (int)(140 * scaling_X), (int)(80 * scaling_Y), 12, 1.0f);
}

// The dump must come first, because the text read at the end is taken from the buffer it fills.
void Game::ProfileCounterRender(CProfile& profile, eng::video::IVideoDriver& driver)
{
    profile.dumpOutputToBuffer();
    eng::scene::CSceneManager* scene = m_pSceneMgr ? m_pSceneMgr->GetEngSceneMgr() : nullptr;
    const struct {
        const char* name;
        float value;
    } counters[] = {
        {"FPS", (float)driver.getFPS()},
        {"TRI", (float)driver.getPrimitiveCountDrawn()},
        {"Draw", (float)driver.getDrawCallCount()},
        {"Draw 2D", (float)driver.getDrawCall2DCount()},
        {"Tex Bind", (float)driver.getTextureBindingCount()},
        {"cull test", scene ? (float)scene->getParameters().getInt("calls") : 0.0f},
        {"emitter updated", (float)EffInstance::s_emitterUpdated},
        {"emitter rendered", (float)EffInstance::s_emitterRendered},
    };
    // Rows are 10 pixels apart, so the eight counters run from 10 to 80.
    int y = 10;
    for (const auto& counter : counters) {
        char line[64];
        std::snprintf(line, sizeof(line), "%s : %3.1f\n", counter.name, counter.value);
        DrawDebugLine(line, 240, y, 16, 1.0f);
        y += 10;
    }
    // The section table changes every frame; it is taken over once a second to stay readable.
    const uint32_t now = System::CurrentTimeMillis();
    // Empty text is replaced at once, so the table does not wait a second before it first appears.
    if (m_profileText.empty() || now - m_profileTextTime >= 1000) {
        m_profileText = profile.getOutputBuffer();
        m_profileTextTime = now;
    }
    PaintMutiText(m_profileText.c_str(), eng::video::SColor(0, 255, 0, 255), 320, 5, 100, 10);
}

// The lag line needs no hero and comes before that check. Without a session it prints 4294967295,
// which sets it apart from a measured 0.
void Game::DebugInfoRender()
{
    char line[128];
    if (s_enable_net_lag) {
        std::snprintf(line, sizeof(line), "NetLag: %u", NetRoundTripMs());
        DrawDebugLine(line, (int)(240 * scaling_X), (int)(30 * scaling_Y), 16, 1.5f);
    }
    const SubstanceObject* hero = ObjectMgr::FindHero();
    if (!hero || !s_enable_gps)
        return;
    std::snprintf(line, sizeof(line), "Pos: %d %.1f %.1f %.1f", m_curMapId, hero->GetPosition().X, hero->GetPosition().Y,
                  hero->GetPosition().Z);
    DrawDebugLine(line, (int)(140 * scaling_X), (int)(80 * scaling_Y), 16, 1.5f);
}
