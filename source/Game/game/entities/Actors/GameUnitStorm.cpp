// The storm of a special event on a player's fish: its effect, and for the focus hero its sound.
#include "Game/game/entities/Actors/GameUnit.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/sound/CSoundUtility.h"

#include <algorithm>

void GameUnit::StartStorm(bool withSound)
{
    if (m_stormEffect <= 0)
        m_stormEffect = std::max(CreateEffectOnUnit("Effects/didiver/scene/windstorm_01.beff", "dummy_center"), 0);
    // The key is kept so that a second start does not play the sound over itself.
    if (withSound && m_stormSound == 0)
        m_stormSound = std::max(Play3DSfx("sound/linghtning11.wav"), 0);
}

void GameUnit::StopStorm()
{
    ReleaseKeptEffect(m_stormEffect);
    if (m_stormSound > 0)
        CSoundUtility::StopSoundByKey(unsigned(m_stormSound), 0);
    m_stormSound = 0;
}
