/*
 * Keeps live effects in a fixed table of slots and turns integer handles back into effects. Both
 * create methods take a slot from FindSlot and fill it through Store, which issues the handle. The
 * per-handle calls go through Find, so the slot and serial check sits in one place. Replacement,
 * explicit destruction and the sweep in Update all end in Remove, which clears the menu list entry
 * and the slot before it releases the effect. RenderEffectInMenu borrows the listed effects for
 * one draw: it hangs them under the menu scene's root, draws, and takes them out again.
 */
#include "EffectEditor/Efflib/EffectManager.h"
#include "EffectEditor/Efflib/EffTypes.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/IEmitter.h"
#include "Common/screen/ScreenMetrics.h"
#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

const char* const BLADE_TEXTURES[10] = {"blade1.tga", "blade2.tga", "blade3.tga", "blade4.tga", "blade5.tga",
                                        "blade6.tga", "blade7.tga", "blade8.tga", "blade9.tga", "blade10.tga"};

namespace {

// Serials run from 1 to 65534, so neither 0 nor 65535 is ever the low half of a stored handle.
constexpr int LastSerial = 65534;
// Clear flag of the depth buffer.
constexpr int ClearDepth = 2;

// Slot 3 with serial 7 gives 3 * 65536 + 7 = 196615. The serial must fit in 16 bits, or it would
// spill into the slot number.
int handleOf(int slot, int serial)
{
    return slot << 16 | serial;
}

// Takes the effect out of the scene and lets the manager's reference go.
void destroy(EffectImpl* effect)
{
    effect->remove();
    effect->drop();
}

} // namespace

EffectManager::~EffectManager()
{
    for (EffectImpl*& effect : m_effects)
        if (effect) {
            destroy(effect);
            effect = nullptr;
        }
}

// The upper 16 bits choose the slot, and the lower 16 must equal the serial that Store put in the
// effect there. That comparison is what makes an old handle fail once its slot holds a newer
// effect.
EffectImpl* EffectManager::Find(int handle) const
{
    const unsigned slot = (unsigned)handle >> 16;
    // Compared as unsigned, a negative handle is far above 50 * 65536 = 3276800, so -1 is turned
    // away before the table is read.
    if ((unsigned)handle >= (unsigned)k_maxEffectInstances << 16)
        return nullptr;
    EffectImpl* effect = m_effects[slot];
    return effect && effect->m_handleSerial == (handle & 0xFFFF) ? effect : nullptr;
}

// Returns an empty slot, making one if need be: with the table full it destroys the effect under
// the cursor. Call it only when a new effect is certain to follow.
int EffectManager::FindSlot()
{
    for (int slot = 0; slot < k_maxEffectInstances; ++slot)
        if (!m_effects[slot])
            return slot;
    // The cursor moves on by one at each replacement and wraps from 49 to 0, so replacements go
    // round the table instead of hitting the same slot each time.
    const int slot = m_replaceCursor;
    Remove(slot);
    m_replaceCursor = (m_replaceCursor + 1) % k_maxEffectInstances;
    return slot;
}

// The slot must be empty here, since the old pointer is overwritten without being released. The
// manager's reference to the effect lasts until destroy drops it.
int EffectManager::Store(int slot, EffectImpl* effect)
{
    // After 65534 the count starts again at 1. The field starts at 1 and is raised before use, so
    // the first effect gets serial 2.
    m_serial = m_serial >= LastSerial ? 1 : m_serial + 1;
    effect->m_handleSerial = m_serial;
    m_effects[slot] = effect;
    return handleOf(slot, m_serial);
}

void EffectManager::Remove(int slot)
{
    EffectImpl* effect = m_effects[slot];
    if (!effect)
        return;
    // The handle is rebuilt from the effect's own serial, so this must happen while the effect
    // still exists.
    RemoveMenuEntry(handleOf(slot, effect->m_handleSerial));
    // The slot is emptied before the effect is released, so a lookup made during the release finds
    // nothing.
    m_effects[slot] = nullptr;
    destroy(effect);
}

void EffectManager::RemoveMenuEntry(int handle)
{
    auto found = std::find(m_menuEffects.begin(), m_menuEffects.end(), handle);
    if (found != m_menuEffects.end())
        m_menuEffects.erase(found);
}

int EffectManager::CreateEffectInstance(const char* path)
{
    // The file is read before a slot is taken, so a failed load never costs a live effect.
    EffectImpl* effect = new EffectImpl();
    if (!effect->LoadEffect(path)) {
        destroy(effect);
        return -1;
    }
    effect->SetEmitterForceUpdate(true);
    return Store(FindSlot(), effect);
}

// The dummies are checked before FindSlot, because that call may destroy a live effect. The slot
// then stays empty until Store, so nothing in between may create another effect through the
// manager.
int EffectManager::CreateStripeEffectInstance(eng::scene::ISceneNode* node, unsigned char blade)
{
    if (!node || !node->getSceneNodeFromName(dummy_stripe_begin) || !node->getSceneNodeFromName(dummy_stripe_end))
        return -1;
    const int slot = FindSlot();
    EffectImpl* effect = new EffectImpl();
    IEmitter* trail = new IEmitter(effect);
    effect->AddNode(trail);
    // Blade 1 gives index 0 and blade 10 gives index 9. Blade 0 wraps to 255 and blade 11 gives
    // 10, and both fall back to the first texture.
    const unsigned char index = (unsigned char)(blade - 1);
    trail->InitForStripeEffect(node, BLADE_TEXTURES[index <= 9 ? index : 0]);
    effect->AddEmitter(trail);
    // Lets Update free the slot once the trail has finished, without the caller destroying it.
    effect->m_destroyWhenFinish = true;
    return Store(slot, effect);
}

void EffectManager::DestoryEffectInstance(int handle)
{
    if (Find(handle))
        Remove((unsigned)handle >> 16);
}

void EffectManager::SetPosition(int handle, const eng::core::vector3d<float>& position)
{
    if (EffectImpl* effect = Find(handle))
        effect->SetPosition(position);
}

void EffectManager::SetScale(int handle, float scale)
{
    if (EffectImpl* effect = Find(handle))
        effect->SetScale(scale);
}

void EffectManager::SetScale(int handle, const eng::core::vector3d<float>& scale)
{
    if (EffectImpl* effect = Find(handle))
        effect->SetScale(scale);
}

void EffectManager::SetRotate(int handle, const eng::core::quaternion& rotation)
{
    if (EffectImpl* effect = Find(handle))
        effect->SetRotate(rotation);
}

eng::core::vector3d<float> EffectManager::GetAbsolutePosition(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return effect ? effect->GetAbsolutePosition() : eng::core::vector3d<float>(0, 0, 0);
}

void EffectManager::SetVisible(int handle, bool visible)
{
    if (EffectImpl* effect = Find(handle))
        effect->SetVisible(visible);
}

bool EffectManager::IsVisible(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return effect && effect->IsVisible();
}

void EffectManager::Pause(int handle)
{
    if (EffectImpl* effect = Find(handle))
        effect->Pause();
}

void EffectManager::Resume(int handle)
{
    if (EffectImpl* effect = Find(handle))
        effect->Resume();
}

void EffectManager::PauseEmitter(int handle)
{
    if (EffectImpl* effect = Find(handle))
        effect->PauseEmitter(true);
}

void EffectManager::ResumeEmitter(int handle)
{
    if (EffectImpl* effect = Find(handle))
        effect->PauseEmitter(false);
}

// A stale handle counts as finished, so a caller waiting for the end also stops when Update has
// already destroyed the effect.
bool EffectManager::IsFinished(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return !effect || effect->IsFinished();
}

void EffectManager::SetDestroyWhenFinish(int handle, bool destroyWhenFinished)
{
    if (EffectImpl* effect = Find(handle))
        effect->m_destroyWhenFinish = destroyWhenFinished;
}

void EffectManager::AttachToNode(int handle, eng::scene::ISceneNode* node)
{
    if (EffectImpl* effect = Find(handle))
        effect->AttachToNode(node);
}

// Only the scene link is cut. The manager keeps its reference and the slot, so the handle stays
// valid and the effect can be attached again.
void EffectManager::DetachNode(int handle)
{
    if (EffectImpl* effect = Find(handle))
        effect->remove();
}

bool EffectManager::IsLoop(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return effect && effect->IsLoop();
}

eng::scene::ISceneNode* EffectManager::GetParentNode(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return effect ? effect->getParent() : nullptr;
}

const char* EffectManager::GetEffectName(int handle) const
{
    const EffectImpl* effect = Find(handle);
    return effect ? effect->GetName() : "";
}

// A finished effect without the mark keeps its slot until it is destroyed by handle or replaced.
void EffectManager::Update(unsigned int)
{
    for (int slot = 0; slot < k_maxEffectInstances; ++slot) {
        EffectImpl* effect = m_effects[slot];
        if (effect && effect->m_destroyWhenFinish && effect->IsFinished())
            Remove(slot);
    }
}

void EffectManager::RenderEffectInMenu()
{
    if (m_menuEffects.empty() || !m_menuScene || !m_menuScene->getActiveCamera() || !m_menuScene->getVideoDriver())
        return;
    eng::video::IRenderTarget* target = m_menuScene->getVideoDriver()->getCurrentRenderTarget();
    if (!target)
        return;
    // DrawMenuScene sets a full-screen viewport on this same target, so the old one is kept here
    // and put back at the end.
    const eng::core::rect<int> saved = target->getViewport();
    for (int handle : m_menuEffects)
        if (EffectImpl* effect = Find(handle))
            effect->AttachToNode(m_menuScene->getRootSceneNode());
    DrawMenuScene();
    for (int handle : m_menuEffects)
        if (EffectImpl* effect = Find(handle))
            effect->remove();
    target->setViewport(saved);
}

// Relies on RenderEffectInMenu having checked the scene, camera, driver and target. It changes the
// camera and the viewport, and only the viewport is restored by the caller.
void EffectManager::DrawMenuScene()
{
    eng::video::IVideoDriver* driver = m_menuScene->getVideoDriver();
    eng::video::IRenderTarget* target = driver->getCurrentRenderTarget();
    // Menu effects are laid out on the whole screen, whatever part of it the frame draws into.
    eng::scene::ICameraSceneNode* camera = m_menuScene->getActiveCamera();
    camera->setTarget(eng::core::vector3d<float>(0, 0, 0));
    camera->setPosition(eng::core::vector3d<float>(-10, 0, 0));
    // The division is done in float: 1280 by 720 gives about 1.78, where integers would give 1. A
    // height of zero leaves the camera's ratio as it was.
    if (SCREEN_HEIGHT > 0)
        camera->setAspectRatio((float)SCREEN_WIDTH / (float)SCREEN_HEIGHT);
    camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
    camera->updateAbsolutePosition();
    // Only depth is cleared: the picture drawn so far stays, while its depth values can no longer
    // hide the effects.
    driver->clearBuffers(ClearDepth);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    target->setViewport(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    m_menuScene->update(0);
    m_menuScene->drawAll();
    driver->flush();
}
