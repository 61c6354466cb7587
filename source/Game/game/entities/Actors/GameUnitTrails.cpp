// The swim and sprint trails of fish: made once the body is loaded, hung on the tail or centre
// node, and switched between as the fish swims, stops or sprints.
#include "Game/game/entities/Actors/GameUnit.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "eng/scene/ISceneNode.h"

#include <string>

namespace {

int TrailGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool TrailBigFishMode(int mode)
{
    return mode >= 31 && mode <= 33;
}

} // namespace

bool GameUnit::SprintItemIsAura()
{
    const NPCPrototype* row = ItemRow(1);
    return row && row->c6_9[0] == 2;
}

// The handle is taken by reference because a body without the node costs the effect its life: it
// is destroyed and the handle becomes -1, which lets LoadSwimEffect create it again. With no body
// yet the handle stays as it is, to be hung by a later call.
void GameUnit::HangTrail(int& handle, const char* node, bool shown, bool paused)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || handle < 0 || !m_pModel)
        return;
    eng::scene::ISceneNode* at = m_pModel->FindNamedNode(node);
    if (!at) {
        effects->DestoryEffectInstance(handle);
        handle = -1;
        return;
    }
    effects->AttachToNode(handle, at);
    // The effect must outlive its own end, since the handle is kept for later pausing and
    // resuming.
    effects->SetDestroyWhenFinish(handle, false);
    effects->SetVisible(handle, shown);
    if (paused)
        effects->PauseEmitter(handle);
}

// May be called repeatedly: effects are created only for negative handles, while the hanging is
// done anew each time a body exists. That also hides the swim trail and pauses the speed-up trail
// again.
void GameUnit::LoadSwimEffect()
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    const bool bigFish = TrailBigFishMode(TrailGameMode());
    const bool player = IsKind(KIND_PLAYER);
    if (m_swimEffect < 0)
        m_swimEffect = effects->CreateEffectInstance(player && bigFish ? "effects/didiver/player/swim_new.beff"
                                                                       : "effects/didiver/player/swim.beff");
    if (m_speedUpEffect < 0)
        m_speedUpEffect = effects->CreateEffectInstance(IsKind(KIND_NPC) && m_isAI
                                                            ? "effects/didiver/item/speed_up01.beff"
                                                            : "effects/didiver/item/speed_up.beff");
    if (m_pModel) {
        // The two start differently: the swim trail is hidden, the speed-up trail visible but
        // paused. This is why the swim trail needs SetVisible before ResumeEmitter elsewhere, and
        // the speed-up trail only the resume.
        HangTrail(m_swimEffect, bigFish ? "dummy_center" : "dummy_tail", false, false);
        HangTrail(m_speedUpEffect, "dummy_center", true, true);
    }
    // Comes after the hanging, which would otherwise undo the trail chosen for a fish already
    // under way.
    if (m_pPlayGround && m_moving)
        ShowTrailsForSprint(m_sprint);
    if (player && bigFish && m_pPlayGround && !m_moving)
        CreateImmortalEffect();
}

// A sprint above 1 swaps the swim trail for the speed-up trail. At 1 or below they swap back only
// if the row of item 1 has 2 in c6_9[0]; otherwise both emitters are left as they are.
void GameUnit::ShowTrailsForSprint(float sprint)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    if (sprint > 1) {
        if (m_speedUpEffect >= 0)
            effects->ResumeEmitter(m_speedUpEffect);
        if (m_swimEffect >= 0)
            effects->PauseEmitter(m_swimEffect);
        return;
    }
    if (!SprintItemIsAura())
        return;
    if (m_speedUpEffect >= 0)
        effects->PauseEmitter(m_speedUpEffect);
    if (m_swimEffect >= 0) {
        effects->SetVisible(m_swimEffect, true);
        effects->ResumeEmitter(m_swimEffect);
    }
}

// A still fish pauses its trail whatever its sprint. A moving one resumes it only at a sprint of 1
// or less, so a fish at 1.5 does not bring back the trail that ShowTrailsForSprint paused.
void GameUnit::UpdateSwimTrail(bool moved)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || m_swimEffect < 0)
        return;
    if (!moved) {
        effects->PauseEmitter(m_swimEffect);
    } else if (m_sprint <= 1) {
        effects->SetVisible(m_swimEffect, true);
        effects->ResumeEmitter(m_swimEffect);
    }
}

// Milder than HangTrail: if the node is missing or the effect has ended, nothing is destroyed and
// the handle keeps its value.
void GameUnit::MoveEffectTo(int handle, const char* node)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || handle < 0 || !m_pModel || !effects->IsAlive(handle))
        return;
    if (eng::scene::ISceneNode* at = m_pModel->FindNamedNode(node))
        effects->AttachToNode(handle, at);
}

// Moves living effects to the nodes of the current body without creating, showing or pausing them.
// The swim trail's node must match the choice in LoadSwimEffect: mode 30 uses the tail, 31 to 33
// the centre, 34 the tail again.
void GameUnit::ReloadEffect()
{
    const int mode = TrailGameMode();
    MoveEffectTo(m_speedUpEffect, "dummy_center");
    MoveEffectTo(m_swimEffect, mode <= 30 || mode > 33 ? "dummy_tail" : "dummy_center");
    if (!m_pPlayGround)
        return;
    MoveEffectTo(m_immortalEffect, "dummy_center");
    MoveEffectTo(m_centerEffect, "dummy_center");
    // The loop is bounded by both the item count and the size of the flag set, because test throws
    // on an index outside the set.
    for (int item = 0; item < kGameItems && size_t(item) < m_auraFlags.size(); ++item)
        if (m_auraFlags.test(size_t(item)))
            MoveEffectTo(m_itemEffects[item][1], "dummy_center");
}

void GameUnit::UpdateCurrentEffectsScale()
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || !m_pModel || !m_savedModel)
        return;
    // Handles of 0 or below are skipped as holding no effect to scale.
    for (int handle : m_savedModel->m_effectHandles)
        if (handle >= 1)
            effects->SetScale(handle, m_appliedScale);
}
