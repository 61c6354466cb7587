/*
 * Wraps one EffectImpl as an entity, forwards placement, bounds and name to it, and fades it in
 * and out. StartFadeIn or StartFadeOut puts the entity on the scene manager's fading list, and
 * UpdateFade then moves the fade clock until it returns true. Visibility depends on two flags, the
 * caller's and the distance one, which ApplyShown joins. Without an effect the placement setters
 * do nothing and the placement getters fall back to Entity.
 */
#include "Game/game/entities/EntityEffect.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"

#include <algorithm>

EntityEffect::EntityEffect(Entity* parent, int id) : Entity(parent, id)
{
    m_entityType = KIND_EFFECT;
}

EntityEffect::~EntityEffect()
{
    if (m_parent)
        m_parent->DetachChild(this);
    DropEffect();
    m_id = -1;
    // StartFade may have listed this object with the scene manager, so it is taken off before the
    // pointer dies.
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->RemoveFadingEffect(this);
}

void EntityEffect::DropEffect()
{
    if (!m_effect)
        return;
    m_effect->remove();
    m_effect->drop();
    m_effect = nullptr;
}

bool EntityEffect::LoadEffect(const char* fileName)
{
    // The old effect goes first and a failed load drops the new one too, so after false m_effect
    // is null, not half loaded.
    DropEffect();
    m_effect = new EffectImpl();
    if (fileName && m_effect->LoadEffect(fileName))
        return true;
    DropEffect();
    return false;
}

bool EntityEffect::LoadEffect(eng::io::IReadFile* file, bool dropFile)
{
    DropEffect();
    m_effect = new EffectImpl();
    if (file && m_effect->LoadEffect(file, dropFile))
        return true;
    DropEffect();
    return false;
}

void EntityEffect::LoadStaticSound()
{
    if (m_effect)
        m_staticSoundId = (unsigned)m_effect->GetSoundID();
}

void EntityEffect::SetPosition(const eng::core::vector3d<float>& position)
{
    if (m_effect)
        m_effect->SetPosition(position);
}

void EntityEffect::SetRotation(const eng::core::quaternion& rotation)
{
    if (m_effect)
        m_effect->SetRotate(rotation);
}

void EntityEffect::SetScale(const eng::core::vector3d<float>& scale)
{
    if (m_effect)
        m_effect->SetScale(scale);
}

eng::core::vector3d<float> EntityEffect::GetPosition() const
{
    return m_effect ? m_effect->GetPosition() : Entity::GetPosition();
}

eng::core::vector3d<float> EntityEffect::GetAbsolutePosition() const
{
    return m_effect ? m_effect->GetAbsolutePosition() : Entity::GetAbsolutePosition();
}

eng::core::quaternion EntityEffect::GetRotation() const
{
    return m_effect ? m_effect->GetRotate() : Entity::GetRotation();
}

eng::core::vector3d<float> EntityEffect::GetScale() const
{
    return m_effect ? m_effect->GetScale() : Entity::GetScale();
}

eng::core::aabbox3d<float> EntityEffect::GetBoundingBox() const
{
    return m_effect ? m_effect->GetBBox() : Entity::GetBoundingBox();
}

bool EntityEffect::GetIntersectionWithLine(const eng::core::vector3d<float>& origin,
                                           const eng::core::vector3d<float>& direction,
                                           eng::core::vector3d<float>& out) const
{
    return m_effect && m_effect->GetIntersectionWithLine(origin, direction, out);
}

const char* EntityEffect::GetName() const
{
    return m_effect ? m_effect->GetName() : nullptr;
}

void EntityEffect::ApplyShown()
{
    // Both flags must hold: while m_lodVisible is still false, SetVisible(true) leaves the effect
    // hidden.
    if (m_effect)
        m_effect->SetVisible(m_visible && m_lodVisible);
}

void EntityEffect::SetVisible(bool visible)
{
    m_visible = visible;
    ApplyShown();
}

void EntityEffect::SetLODVisible(bool visible)
{
    m_lodVisible = visible;
    ApplyShown();
}

float EntityEffect::GetHideDist2() const
{
    // Zero keeps an entity without an effect out of the fade-in branch of
    // EntityGroup::UpdateModelLOD.
    return m_effect ? m_effect->GetHideDist2() : 0.0f;
}

void EntityEffect::ApplyFadeLevel()
{
    // The level changes only in the middle half of the clock: 500 ms gives 0, 1000 ms gives 0.5,
    // 1500 ms gives 1, and the clamp flattens both ends.
    const float level = std::clamp((float)m_fadeTime * 2.0f / (float)kFadeMs - 0.5f, 0.0f, 1.0f);
    if (m_effect)
        m_effect->SetFadeLevel(level);
}

void EntityEffect::StartFade(unsigned time, int state)
{
    // A running fade is neither restarted nor reversed; the request is dropped and the distance
    // check has to ask again later.
    if (m_fadeState != FADE_NONE)
        return;
    if (m_effect)
        m_effect->SwitchNodesTech(true);
    m_fadeTime = time;
    // m_fadeState is still FADE_NONE here, so this applies the starting level without moving the
    // clock.
    UpdateFade(0);
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->AddFadingEffect(this);
    m_fadeState = state;
}

void EntityEffect::StartFadeIn()
{
    StartFade(0, FADE_IN);
}

void EntityEffect::StartFadeOut()
{
    StartFade(kFadeMs, FADE_OUT);
}

bool EntityEffect::UpdateFade(unsigned dt)
{
    ApplyFadeLevel();
    if (m_fadeState == FADE_IN) {
        m_fadeTime += dt;
        if (m_fadeTime < kFadeMs)
            return false;
        m_fadeTime = kFadeMs;
        ApplyFadeLevel();
        if (m_effect)
            m_effect->SwitchNodesTech(false);
        m_fadeState = FADE_NONE;
        return true;
    }
    if (m_fadeState == FADE_OUT) {
        // Comparing before subtracting keeps the unsigned clock from wrapping: with 30 ms left, a
        // 50 ms step ends the fade.
        if (dt < m_fadeTime) {
            m_fadeTime -= dt;
            return false;
        }
        m_fadeTime = 0;
        if (m_effect)
            m_effect->SwitchNodesTech(false);
        m_fadeState = FADE_NONE;
        // Cleared only at the end, so the effect counts as LOD-visible during the whole fade-out.
        m_lodVisible = false;
        if (m_effect)
            m_effect->SetVisible(false);
        return true;
    }
    return false;
}
