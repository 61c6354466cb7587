// The chat panel's celebration effects: flowers and announced celebrations play an effect over
// the panel with a sound, at most three at once, drawn through the flower callback clip.
#include "Game/menu/DlgChatControl.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/SoundRows.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "eng/core/matrix4.h"
#include "eng/core/rect.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

// Plays celebration effects over the chat panel, each request with a sound. ShowChatEffect creates
// an effect, queues its handle and shows the callback clip; RenderSendFlowersEff then draws the
// queue with the menu scene's camera. Finished handles are dropped before drawing, and once the
// queue is empty the clip is hidden and drawing stops until the next request. This limit caps the
// queue.
const int max_chat_eff_num = 3;

namespace {
const char* const kChatEffectDefaultSound = "sound/Sfxmenuloginreward.wav";
// Sound group of the menu sounds.
constexpr int kChatEffectSoundGroup = 2;
constexpr float kChatEffectScale = 1.5f;

// Id 0 plays the default file. Any other id is looked up in the sound table, and a missing row is
// logged and stays silent.
void PlayChatEffectSound(int soundId)
{
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    if (!sounds)
        return;
    if (soundId == 0) {
        sounds->Play2D(kChatEffectDefaultSound, 0, false, kChatEffectSoundGroup, 0, false);
        return;
    }
    CTableCache<SoundEntry>* table = DatabaseMgr::GetTable<SoundEntry>(true, false, false);
    SoundEntry row;
    if (!table || !table->GetEntry(soundId, &row)) {
        LOG_W("chat effect: no sound %d", soundId);
        return;
    }
    sounds->Play2D(row.c3.c_str(), 0, false, kChatEffectSoundGroup, 0, false);
}
} // namespace

void DlgChatControl::ShowChatEffect(const char* file, int soundId)
{
    EffectManager* effects = EffectManager::s_instance.get();
    // The oldest effect is destroyed before the new one is created: with handles 4, 5 and 6
    // queued, 4 goes and the new one joins 5 and 6.
    if (effects && int(m_chatEffects.size()) >= max_chat_eff_num) {
        effects->DestoryEffectInstance(m_chatEffects.front());
        m_chatEffects.pop_front();
    }
    // Raised even if creation fails below. With nothing queued, the next RenderSendFlowersEff
    // lowers it and hides the clip again.
    m_bEffectsActive = true;
    const int handle = effects && file ? effects->CreateEffectInstance(file) : -1;
    if (handle > 0) {
        effects->SetDestroyWhenFinish(handle, true);
        m_chatEffects.push_back(handle);
        effects->SetPosition(handle, eng::core::vector3d<float>(0, 0, 0));
        effects->SetScale(handle, eng::core::vector3d<float>(kChatEffectScale, kChatEffectScale, kChatEffectScale));
    } else {
        LOG_W("chat effect: cannot play \"%s\"", file ? file : "");
    }
    PlayChatEffectSound(soundId);
    SetClipVisible(m_pFlowerCallback, true);
}

void DlgChatControl::RenderSendFlowersEff()
{
    if (!m_bEffectsActive)
        return;
    EffectManager* effects = EffectManager::s_instance.get();
    // Without an effect manager every handle is dropped, so the code past the empty check can use
    // the manager without testing it.
    m_chatEffects.remove_if([effects](int handle) { return !effects || effects->IsFinished(handle); });
    if (m_chatEffects.empty()) {
        m_bEffectsActive = false;
        SetClipVisible(m_pFlowerCallback, false);
        return;
    }
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* scene = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    eng::scene::ICameraSceneNode* camera = scene ? scene->getActiveCamera() : nullptr;
    eng::video::IVideoDriver* driver = scene ? scene->getVideoDriver() : nullptr;
    eng::video::IRenderTarget* screen = driver ? driver->getCurrentRenderTarget() : nullptr;
    if (!camera || !screen)
        return;
    const eng::core::rect<int> saved = screen->getViewport();
    // The camera looks from ten units away at the origin, where ShowChatEffect places each effect.
    camera->setPosition(eng::core::vector3d<float>(-10, 0, 0));
    camera->setTarget(eng::core::vector3d<float>(0, 0, 0));
    camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
    if (SCREEN_HEIGHT > 0)
        camera->setAspectRatio(float(SCREEN_WIDTH) / float(SCREEN_HEIGHT));
    camera->updateAbsolutePosition();
    // Effects hang on the scene root only for this draw and are detached after it, so they stay
    // out of other draws of the menu scene.
    for (int handle : m_chatEffects)
        effects->AttachToNode(handle, scene->getRootSceneNode());
    driver->endScene2D();
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    screen->setViewport(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    scene->update(0.f);
    scene->drawAll();
    // Flushed while the full-screen viewport is still set; the saved viewport and 2D mode come
    // back only afterwards.
    driver->flush();
    for (int handle : m_chatEffects)
        effects->DetachNode(handle);
    driver->beginScene2D();
    screen->setViewport(saved);
}
