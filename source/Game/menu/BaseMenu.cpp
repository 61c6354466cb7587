/*
 * Runs one Flash movie as a menu screen, together with a table of dialogs that it owns. DoLoadSWF
 * prepares the player and loads the movie, and DoInit then ties a state to its root clip. From
 * there DoUpdate advances the movie, replays queued touches and updates the shown dialogs, while
 * DoRender draws the movie. Release takes everything down in a fixed order, dialogs before the
 * movie whose clips they use, and the destructor runs it too. Further helpers colour texts, search
 * the dialogs and draw a 3D model in the middle of the 2D pass.
 */
#include "Game/menu/BaseMenu.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/TTFMgr.h"
#include "Game/menu/BaseMenuState.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/SpecialIndicator.h"
#include "Game/menu/SwfDeviceGlyph.h"
#include "Game/menu/SwfHooks.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <cstdio>
#include <cstring>
#include <string>

bool BaseMenu::s_enableMenuEvent = true;
boost::intrusive_ptr<eng::video::ITexture> BaseMenu::m_minimapTex;
boost::intrusive_ptr<eng::scene::CMeshBuffer> BaseMenu::m_meshCircleMinimap;
boost::intrusive_ptr<eng::video::CMaterial> BaseMenu::m_circleMtl;

namespace {

void FillInitParameters(RoradeVO::InitializationParameters& p, eng::IDevice* device)
{
    p.m_videoDriver = device ? device->getVideoDriver() : nullptr;
    p.m_textureLoader = &SwfTextureLoader;
    p.m_iconLoader = &SwfIconLoader;
    p.m_fontLoader = &swf_font_loader;
    // The horizontal scale picks one of three glyph sizes: 4.0 gives 2048 textures at glyph scale
    // 2, 2.0 gives 1024 at 1, and anything under 1.6 gives 512 at 0.5.
    const bool large = scaling_X >= 3.5f;
    const bool medium = scaling_X >= 1.6f;
    p.m_glyphTextureWidth = p.m_glyphTextureHeight = large ? 2048 : medium ? 1024 : 512;
    p.m_bitmapCacheWidth = p.m_bitmapCacheHeight = 64;
    p.m_glyphFlag = false;
    p.m_glyphScale = large ? 2.0f : medium ? 1.0f : 0.5f;
    const bool ipadLike = (SCREEN_WIDTH == 1024 && SCREEN_HEIGHT == 768) || (SCREEN_WIDTH == 2048 && SCREEN_HEIGHT == 1536);
    p.m_textScale = ipadLike ? 0.82f : 1.0f;
    p.m_deviceFont = s_useDeviceFont;
    // Latin menu text is drawn from the same English face as the HUD's; the device font takes the rest.
    p.m_face = TTFMgr::s_instance ? TTFMgr::s_instance->EnglishFace() : nullptr;
    p.m_uniqueFontName = "Fontin";
}

void ViewportToScreen(RezoVE* movie)
{
    fplayer::root* root = movie ? movie->GetRoot() : nullptr;
    if (!root || !s_engDevice || !s_engDevice->getVideoDriver())
        return;
    const eng::core::dimension2d<int>& size = s_engDevice->getVideoDriver()->getScreenSize();
    root->set_display_viewport(0, 0, size.Width, size.Height);
}

} // namespace

BaseMenu::BaseMenu()
{
    // The session and the game core reach the screens through these from the first manager on.
    RegisterMenuScreens();
    for (std::atomic<bool>& queued : m_moveQueued)
        queued.store(false, std::memory_order_relaxed);
}

BaseMenu::~BaseMenu()
{
    // A touch the UI thread is handing over may still reach this manager; none starts now.
    {
        // The empty scope is a wait: the lock is granted only once its current holder has
        // finished, and it is let go again before Release runs.
        ScopedLock<Mutex> handOver(s_cursorForwardLock);
    }
    // Any derived part is already destroyed at this point, so only this class's own Release may
    // run, which the qualified name spells out.
    BaseMenu::Release();
}

void BaseMenu::ViewportToDisplay()
{
    ViewportToScreen(m_rezoVE);
}

void BaseMenu::InitPlayer(eng::IDevice* device)
{
    RoradeVO::InitializationParameters params;
    FillInitParameters(params, device);
    RoradeVO::Initialize(params);
}

bool BaseMenu::DoLoadSWF()
{
    InitPlayer(s_engDevice);
    // This keeps a pointer into m_name and no copy, so Release must reset it before the string
    // dies.
    s_curSwfName = m_name.c_str();
    fplayer::register_log_callback(&my_log_callback);
    fplayer::register_file_opener_callback(&swf_file_opener);
    fplayer::register_fontfile_callback(&::get_fontfile);
    fplayer::register_device_glyph_callback(&swf_device_glyph);
    // A repeated load replaces the earlier movie. If the load below fails, the new object stays in
    // m_rezoVE until the next load or Release.
    delete m_rezoVE;
    m_rezoVE = new RezoVE();
    if (!m_rezoVE->Load(m_swfPath.c_str(), nullptr)) {
        LOG_E("menu %s: cannot load %s", m_name.c_str(), m_swfPath.c_str());
        return false;
    }
    // The first frame places the root's clips, which DoInit looks up by name.
    m_rezoVE->Update(0, false);
    return true;
}

void BaseMenu::DoInit()
{
    s_eventedBaseMenu = nullptr;
    delete m_state;
    m_state = CreateMenuState();
    if (!m_rezoVE)
        return;
    // A movie without the root clip cannot take the state.
    if (!m_rezoVE->Find(m_name.c_str())) {
        LOG_E("menu %s: the movie has no clip %s", m_name.c_str(), m_name.c_str());
        return;
    }
    ViewportToScreen(m_rezoVE);
    m_rezoVE->RegisterState(m_state, m_name.c_str());
    m_rezoVE->PushMenu(m_name.c_str());
    SfxUI::EnableUISound(true);
}

BaseMenuState* BaseMenu::CreateMenuState()
{
    return new BaseMenuState(this);
}

int BaseMenu::DoUpdate(int dt)
{
    // With the interface hidden, the result is -1 and neither the movie nor the dialogs advance;
    // otherwise it is the number of dialogs updated.
    if (!Game::m_bShowInterface)
        return -1;
    for (std::atomic<bool>& queued : m_moveQueued)
        queued.store(false, std::memory_order_relaxed);
    // The movie moves first, so touches and dialogs meet the clips as this frame has placed them.
    if (m_rezoVE)
        m_rezoVE->Update(dt, false);
    // Drained even without a movie, so touches never pile up.
    ReplayControllerEvents(m_rezoVE, dt);
    int shown = 0;
    for (DlgBase* dlg : m_dlgs) {
        // Asked afresh for each dialog, so one closed by a replayed touch or by an earlier dialog
        // is skipped in this same frame.
        if (!dlg || !dlg->IsShow())
            continue;
        dlg->UpdateGeneral(dt);
        dlg->UpdateInteractive();
        ++shown;
    }
    if (DlgBase::s_pSpecialIndicator)
        DlgBase::s_pSpecialIndicator->UpdateIndicator();
    return shown;
}

void BaseMenu::DoRender()
{
    if (m_rezoVE)
        m_rezoVE->Render();
}

void BaseMenu::Release()
{
    s_eventedBaseMenu = nullptr;
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    UnlockFunctionMgr* unlock = UnlockFunctionMgr::s_instance.get();
    // Dialogs go while their clips still exist. Both managers drop what they hold for a dialog
    // before it is deleted, and each slot is nulled, so the destructor can call Release again
    // after an explicit one.
    for (DlgBase*& dlg : m_dlgs) {
        if (!dlg)
            continue;
        if (tuition)
            tuition->ClearResponseCh(dlg);
        if (unlock)
            unlock->ClearData(dlg);
        delete dlg;
        dlg = nullptr;
    }
    if (m_rezoVE) {
        // The tables and the waits hold clips of the movie about to go; a touch held on any
        // manager starts afresh with its next press.
        ResetCaptured();
        ResetReleaseCaptured();
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->ForgetAnchorsUnder(m_rezoVE->GetRootMovie());
        m_rezoVE->PopAll();
        delete m_rezoVE;
        m_rezoVE = nullptr;
    }
    // Deleted after the movie it was registered with, because PopAll and the movie's own teardown
    // may still reach it.
    delete m_state;
    m_state = nullptr;
    // The texture loader's movie name is this manager's own string.
    if (s_curSwfName == m_name.c_str())
        s_curSwfName = "";
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->Terminate(0, true);
    if (IconMgr* icons = IconMgr::s_instance.get())
        icons->RemovedAllCacheIcons();
    // Last: everything above may still drop weak references to the movie's objects.
    fplayer::weak_proxy::ClearMemPool();
}

void BaseMenu::ReleaseStatics()
{
    m_circleMtl = nullptr;
    m_meshCircleMinimap = nullptr;
    SfxUI::EnableUISound(false);
}

void BaseMenu::SetDlg(unsigned index, DlgBase* dlg)
{
    // The table takes ownership in every case: an index past its end deletes the dialog at once,
    // so the caller must not use the pointer afterwards.
    if (index >= kDlgs) {
        delete dlg;
        return;
    }
    // Setting the same dialog again must not delete it; a different one replaces and deletes the
    // old.
    if (m_dlgs[index] != dlg)
        delete m_dlgs[index];
    m_dlgs[index] = dlg;
}

void BaseMenu::OnResize(const eng::core::dimension2d<int>& size)
{
    if (SCREEN_WIDTH == 320)
        return;
    if (fplayer::root* root = m_rezoVE ? m_rezoVE->GetRoot() : nullptr)
        root->set_display_viewport(0, 0, size.Width, size.Height);
    for (DlgBase* dlg : m_dlgs)
        if (dlg)
            dlg->OnResize();
}

void BaseMenu::SetCurDlg(unsigned index, bool hideOld)
{
    // Past the table nothing is shown, and the current index stays.
    if (index >= kDlgs)
        return;
    // Choosing the current index again hides nothing and just shows the dialog once more. An empty
    // slot still becomes current, and the old dialog is hidden if asked, but nothing takes its
    // place.
    if (index != m_curDlg) {
        if (DlgBase* old = hideOld ? GetDlg(m_curDlg) : nullptr)
            old->Show(false);
        m_curDlg = index;
    }
    if (m_dlgs[index])
        m_dlgs[index]->Show(true);
}

DlgBase* BaseMenu::GetCurDlg()
{
    return GetDlg(m_curDlg);
}

DlgBase* BaseMenu::FindShownDialog(const fplayer::character* ch)
{
    // Hidden dialogs do not count, and if several match, the lowest index wins.
    for (DlgBase* dlg : m_dlgs)
        if (dlg && dlg->IsShow() && dlg->IsChildOf(ch))
            return dlg;
    return nullptr;
}

DlgBase* BaseMenu::FindCommonDialog(const fplayer::character* ch)
{
    DlgBase* dlg = FindShownDialog(ch);
    return dlg ? dlg->FindSubDlg(ch) : nullptr;
}

void BaseMenu::UpdateDialogText()
{
    for (DlgBase* dlg : m_dlgs)
        if (dlg && dlg->IsShow())
            dlg->UpdateText();
}

void BaseMenu::SWFDisplayCallback(fplayer::render_state& rs, void* params)
{
    // The pointer carries no type, so whoever registers this callback must pass a
    // DisplayCallbackParams that is still alive when the clip is drawn.
    auto* record = static_cast<DlgBase::DisplayCallbackParams*>(params);
    if (!record)
        return;
    if (record->id == -1)
        record->Render(rs);
    else
        record->NormalRender(rs);
}

namespace {

int ToViewport(int v, int size, int extra)
{
    // Scales by size / (size + extra) and cuts the fraction off: with size 960 and extra 64, 480
    // becomes 450 and 100 becomes 93. Without a margin the value passes through unchanged.
    return extra > 0 && size + extra > 0 ? int((float(v) * float(size) + 0.5f) / float(size + extra)) : v;
}

} // namespace

eng::core::rect<int> BaseMenu::ViewportInTarget(const eng::core::rect<int>& screen,
                                                const eng::video::IRenderTarget& target)
{
    // Each axis has its own margin, so width and height may shrink by different factors.
    const eng::core::dimension2d<int>& size = target.getSize();
    const eng::core::dimension2d<int>& extra = target.getMargin();
    return eng::core::rect<int>(ToViewport(screen.UpperLeftCorner.X, size.Width, extra.Width),
                                ToViewport(screen.UpperLeftCorner.Y, size.Height, extra.Height),
                                ToViewport(screen.LowerRightCorner.X, size.Width, extra.Width),
                                ToViewport(screen.LowerRightCorner.Y, size.Height, extra.Height));
}

// The preview scene the model joins is the game's; until it exists only the driver's part
// runs: out of 2D, a clean depth buffer and world transform in the screen rectangle, and back.
void BaseMenu::Render3dModelIn2d(Model* model, const eng::core::rect<int>& screen,
                                 const eng::core::vector3d<float>& cameraPos,
                                 const eng::core::vector3d<float>& cameraTarget)
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    Game* game = Game::getInstance();
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* preview = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    // All checks come before endScene2D, so an early return leaves the 2D pass open as the caller
    // had it.
    if (!model || !driver || !preview)
        return;
    eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
    // Read before anything changes, and put back only after the 2D pass has begun again.
    const eng::core::rect<int> saved = target ? target->getViewport() : eng::core::rect<int>();
    driver->endScene2D();
    // A model the world hides while far from the hero (a copy made during a match is loaded so)
    // has no distance in a preview: it shows for the draw and stays hidden for the world.
    eng::scene::ISceneNode* body = model->GetRootNode();
    // All the conditions are needed: a model switched off on purpose fails IsVisible and stays
    // hidden, and only one hidden by distance is forced to show.
    const bool far = body && model->IsVisible() && !body->isVisible() &&
                     (model->GetFlags() & Model::MF_HIDDEN_BY_DISTANCE) != 0;
    if (far)
        body->setVisible(true);
    eng::scene::ISceneNode* root = preview->getRootSceneNode();
    model->AddToParentNode(root);
    if (eng::scene::ICameraSceneNode* camera = preview->getActiveCamera()) {
        camera->setTarget(cameraTarget);
        camera->setPosition(cameraPos);
        camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
        // The camera takes the rectangle's shape, so 300 by 200 gives 1.5; a height of zero would
        // divide by zero and keeps the old ratio.
        if (screen.getHeight() != 0)
            camera->setAspectRatio((float)screen.getWidth() / (float)screen.getHeight());
    }
    // A step of zero time lets the scene take in the newly attached model and the camera without
    // moving any animation on.
    preview->update(0.f);
    driver->clearBuffers(2);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    if (target)
        target->setViewport(ViewportInTarget(screen, *target));
    preview->drawAll(root);
    // Pending draws must go out while the model is still attached and the preview's viewport is
    // still set.
    driver->flush();
    model->RemoveModelNode();
    if (far)
        body->setVisible(false);
    driver->beginScene2D();
    if (target)
        target->setViewport(saved);
}

void BaseMenu::SetSWFText(fplayer::character* ch, const char* text, eng::video::SColor color, bool)
{
    if (!ch || !m_rezoVE)
        return;
    // Zero in all four channels means "no colour of its own". Opaque black is not zero, because of
    // its alpha, and does get a font tag.
    if (color.color == 0) {
        RoradeVO::SetText(ch, text, true);
        return;
    }
    // Red 255, green 150 and blue 0 pack into ff9600.
    const unsigned rgb = color.getRed() * 65536u + color.getGreen() * 256u + color.getBlue();
    char open[32];
    // The bytes 12 and 13 hex take the place of the angle brackets around a tag. The literal is
    // split after the first one because the f of font is a hex digit and would be read as part of
    // the escape.
    std::snprintf(open, sizeof(open), "\x12" "font color='#%x'\x13", rgb);
    std::string built = std::string(open) + (text ? text : "") + "\x12/font\x13";
    if (built.size() > 4095)
        built.resize(4095);
    RoradeVO::SetText(ch, built.c_str(), true);
    // The font tag carries no alpha, so it goes to the whole clip as a percentage: 128 becomes
    // about 50.2. An opaque colour leaves the clip's _alpha as it was.
    if (color.getAlpha() != 255) {
        const float alpha = (float)color.getAlpha() * 100.0f / 255.0f;
        ch->set_member("_alpha", fplayer::as_value((double)alpha));
    }
}

bool BaseMenu::IsChildOf(const fplayer::character* ancestor, const fplayer::character* ch)
{
    // The walk starts at ch itself, so a clip counts as its own child; a null ch gives false.
    for (const fplayer::character* c = ch; c; c = c->get_parent())
        if (c == ancestor)
            return true;
    return false;
}

char* BaseMenu::trimString(char* s, char c)
{
    char* at = s ? std::strchr(s, c) : nullptr;
    if (!at)
        return nullptr;
    *at = '\0';
    // Cuts s in place, so it must be writable. "a,b" split at the comma leaves "a" and returns
    // "b"; "a," is cut as well but returns null, just as when the character is not found.
    return at[1] ? at + 1 : nullptr;
}

const eng::video::SColor* BaseMenu::GetQualityColor(unsigned quality)
{
    static const eng::video::SColor QualityClr[8] = {
        {255, 255, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}, {0, 230, 0, 255},
        {0, 104, 255, 255}, {150, 0, 255, 255},   {255, 150, 0, 255},   {255, 0, 0, 255}};
    // A quality outside 0-7 gets entry 2, white. The table is static, so the returned pointer
    // stays valid.
    return &QualityClr[quality < 8 ? quality : 2];
}
