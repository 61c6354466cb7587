// A unit's frame: its chat bubble, the dying show a unit created dead starts once the match
// plays, invisibility, the end of immortality, and the hero's energy.
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>

namespace {
constexpr int kBubbleShowMs = 5000;

int EnergyRounded(float exact)
{
    return int(exact + 0.5f);
}
} // namespace

void GameUnit::Update(int dt)
{
    UpdateChatBubble(dt);
    const bool playing = m_pPlayGround && m_pPlayGround->Playing();
    const Game* game = Game::getInstance();
    if (game && game->m_bRoomMatch && !playing)
        return;
    if (m_fakeDeathWhenPlaying && playing && IsRegistered()) {
        EnterFakeDeathCinematic(0, false);
        m_fakeDeathWhenPlaying = false;
    }
    UpdateInvisibility();
    UpdateImmortality(dt);
    if (m_pPlayGround) {
        if (m_bFakeDeathCinematic && !m_inFakeTeleport)
            UpdateFakeDeathCinematic(dt);
        else if (m_inFakeTeleport)
            UpdateFakeTeleportCinematic(dt);
    }
    UpdateAnimTimeScale();
    Unit::Update(dt);
}

void GameUnit::UpdateAnimTimeScale()
{
    if (!m_pModel)
        return;
    const float scale = IsFrozen() ? 0.0f : m_sprint;
    // Set on a change (or a new body) only: the walk's own speed-up of a running unit is not
    // undone each frame.
    if (scale == m_animTimeScale && m_pModel == m_animTimeScaleModel)
        return;
    m_animTimeScale = scale;
    m_animTimeScaleModel = m_pModel;
    m_pModel->SetAnimCtrlTimeScale(scale, false);
}

void GameUnit::SetChatBubbleText(const char* text)
{
    if (m_inkOn || !text)
        return;
    IHudScreens& hud = ui::Hud();
    if (m_bubbleId < 0 && Game::IsHaveInstance() && Game::getInstance()->m_bShowChatBubble)
        m_bubbleId = hud.ChatBubbleFor(m_guid);
    if (!hud.ShowChatBubble(m_bubbleId, text))
        return;
    m_bubbleElapsed = 0;
    m_bubbleShown = true;
}

void GameUnit::UpdateChatBubble(int dt)
{
    if (!m_bubbleShown)
        return;
    m_bubbleElapsed += dt;
    if (m_bubbleElapsed <= kBubbleShowMs)
        return;
    ui::Hud().HideChatBubble(m_bubbleId);
    m_bubbleElapsed = 0;
    m_bubbleShown = false;
}

void GameUnit::UpdateEnergy(int dt)
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || hero != this)
        return;
    const int level = TuningLevel(m_level);
    const float max = float(_fishEnergyMax[level]);
    if (m_energy > max) {
        m_energy = m_energyF = max;
        return;
    }
    // The exact value is held to the cap as well, or a long rest would buy a sprint without end.
    if (m_energyBonusPending) {
        m_energyBonusPending = false;
        m_energyF = std::min(m_energyF + float(m_energyBonus), max);
        m_energy = float(EnergyRounded(m_energyF));
    }
    if (m_sprintOn && m_moving) {
        hero->StartSpeedUp();
        const int cost = _fishEnergyCost[level];
        m_energyF -= float(dt) * 0.001f * float(cost);
        m_energy = float(EnergyRounded(m_energyF));
        if (m_energy < 1 && cost > 0) {
            m_energy = m_energyF = 0;
            hero->EndSpeedUp();
        }
        return;
    }
    const int rate = m_moving && !m_sprintOn ? _fishEnergyRecovery[level] : _fishEnergyRecoveryIdle[level];
    m_energyF = std::min(m_energyF + float(dt) * 0.001f * float(rate), max);
    m_energy = float(EnergyRounded(m_energyF));
}
