/*
 * Keeps two sets of three effects, the current weather's and the previous one's. SetWeather stops
 * the current set, moves it to the fading set and loads new effects from the table row; Update
 * moves the current set to the hero and frees faded effects once they finish.
 */
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/game/entities/Entity.h"
#include "Game/data/WorldRows.h"
#include "base/data/ftable/DatabaseMgr.h"

namespace {
void Release(EffectImpl*& effect)
{
    if (!effect)
        return;
    effect->remove();
    effect->drop();
    effect = nullptr;
}
} // namespace

WeatherSystem::~WeatherSystem()
{
    for (int i = 0; i < 3; ++i) {
        Release(m_effects[i]);
        Release(m_fading[i]);
    }
}

void WeatherSystem::SetWeather(WEATHER_TYPE id)
{
    if (id == m_weather)
        return;
    for (int i = 0; i < 3; ++i) {
        if (m_effects[i])
            m_effects[i]->Stop();
        // Each place holds one fading effect, so one still playing from the change before is
        // removed at once to make room.
        Release(m_fading[i]);
        m_fading[i] = m_effects[i];
        m_effects[i] = nullptr;
    }
    // Stored before the lookup: an id without a row leaves no current effects and is not looked up
    // again on repeated calls.
    m_weather = id;
    CTableCache<Weather>* table = DatabaseMgr::GetTable<Weather>();
    const Weather* row = table ? table->GetEntry((int)id) : nullptr;
    if (!row)
        return;
    for (int i = 0; i < 3; ++i) {
        const std::string& name = row->c1_4[i];
        if (name.empty())
            continue;
        m_effects[i] = new EffectImpl();
        m_effects[i]->LoadEffect(name.c_str());
    }
}

void WeatherSystem::Update()
{
    SubstanceObject* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    const eng::core::vector3d<float> at = hero->GetPosition();
    for (int i = 0; i < 3; ++i) {
        if (m_effects[i])
            m_effects[i]->SetPosition(at);
        if (m_fading[i] && m_fading[i]->IsFinished())
            Release(m_fading[i]);
    }
}
