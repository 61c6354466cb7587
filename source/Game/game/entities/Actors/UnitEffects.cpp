#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/Unit.h"

namespace {
// Liquid 0 is water, 1 lava; others make no ring or splash.
struct UnitWaterEffectFiles {
    const char* ring;
    const char* jumpDown;
    const char* jumpUp;
};
constexpr UnitWaterEffectFiles kUnitWaterEffects[2] = {
    {"Effects/character/buff/character_swim_circle.beff", "Effects/character/buff/character_swim_jumpdown.beff",
     "Effects/character/buff/character_swim_jumpup.beff"},
    {"Effects/character/buff/character_swim_lava_circle.beff",
     "Effects/character/buff/character_swim_lava_jumpdown.beff",
     "Effects/character/buff/character_swim_lava_jumpup.beff"},
};
// Landing on dry ground.
constexpr unsigned kUnitLandingVisual = 20;

const UnitWaterEffectFiles* UnitWaterFilesOf(int liquid)
{
    return liquid == 0 || liquid == 1 ? &kUnitWaterEffects[liquid] : nullptr;
}
} // namespace

void Unit::UpdateEffect(int)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    const eng::core::vector3d<float> at = GetPosition();
    const int posture = m_pStateMgr->GetState(STATE_TYPE_POSTURE);
    const bool atSurface = m_water.state > 2 && at.Y < m_water.level && at.Y >= m_water.level - 1.8f &&
                           m_water.liquidType != 2;
    if (!atSurface) {
        if (m_waterEffect != -1 && (m_water.state > 1 || posture != POSTURE_STATE_LANDING))
            effects->SetVisible(m_waterEffect, false);
        if (m_water.state <= 1 && posture == POSTURE_STATE_LANDING)
            if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get())
                spells->AddAurasEffect(m_guid, m_guid, kUnitLandingVisual, -1);
        return;
    }
    const UnitWaterEffectFiles* files = UnitWaterFilesOf(m_water.liquidType);
    int shown = -1;
    if (posture == POSTURE_STATE_JUMP || posture == POSTURE_STATE_LANDING || posture == POSTURE_STATE_LANDSTAND ||
        posture == POSTURE_STATE_LANDRUN) {
        const char* splash = nullptr;
        if (files && posture == POSTURE_STATE_LANDING)
            splash = files->jumpDown;
        else if (files && posture == POSTURE_STATE_JUMP && m_pStateMgr->IsStateLevelChanged(STATE_TYPE_POSTURE))
            splash = files->jumpUp;
        if (splash) {
            shown = effects->CreateEffectInstance(splash);
            effects->SetDestroyWhenFinish(shown, true);
        }
    } else {
        if (!effects->IsAlive(m_waterEffect) || m_waterEffectLiquid != m_water.liquidType) {
            effects->DestoryEffectInstance(m_waterEffect);
            m_waterEffect = files ? effects->CreateEffectInstance(files->ring) : -1;
            m_waterEffectLiquid = m_water.liquidType;
        }
        shown = m_waterEffect;
    }
    if (!effects->IsAlive(shown))
        return;
    float height = m_water.level;
    if (CGamePhysics* physics = CGamePhysics::s_instance.get())
        height = physics->GetHeightWithWater(at.X, at.Z, at.Y, m_physicsFlags, nullptr, this, true, false, nullptr,
                                             nullptr);
    effects->SetVisible(shown, true);
    effects->SetPosition(shown, {at.X, height + 0.1f, at.Z});
}

void Unit::PlayEffect(const std::string& file, eng::scene::ISceneNode* node)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    const int handle = effects->CreateEffectInstance(file.c_str());
    if (!effects->IsAlive(handle))
        return;
    effects->SetVisible(handle, true);
    effects->SetDestroyWhenFinish(handle, true);
    if (!node && m_pModel)
        node = m_pModel->GetRootNode();
    if (node)
        effects->AttachToNode(handle, node);
}

void Unit::DestroyWaterEffect()
{
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->DestoryEffectInstance(m_waterEffect);
    m_waterEffect = -1;
    m_waterEffectLiquid = -1;
}
