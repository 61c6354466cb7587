/*
 * Owns the visuals and missiles as raw pointers in three containers and deletes each when it is
 * done. States 0 to 2 go into a map with one cast per caster, while states from 3 up and auras go
 * into the persistent list. Each frame runs casts, then missiles, then persistent visuals, so the
 * impact that an arrived missile adds gets its first update in the same frame. A visual is taken
 * out of its container before it is deleted, because its destructor calls back into the manager to
 * launch missiles.
 */
#include "Game/game/Spell/SpellEffectMgr.h"

#include "Game/data/SpellRows.h"
#include "Game/game/Spell/MissileEffect.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"

#include <cmath>
#include <memory>

// Whatever play left behind goes too, so nothing outlives its owner.
SpellEffectMgr::~SpellEffectMgr()
{
    DeInit();
}

void SpellEffectMgr::DeInit()
{
    // Taken out first: a visual being deleted launches its missiles through the manager.
    std::map<uint64_t, SpellEffect*> casts;
    casts.swap(m_casts);
    for (auto& [guid, effect] : casts)
        delete effect;
    std::list<SpellEffect*> persistent;
    persistent.swap(m_persistent);
    for (SpellEffect* effect : persistent)
        delete effect;
    // Missiles go last, since the visuals deleted above still look theirs up in this list.
    std::list<MissileEffect*> missiles;
    missiles.swap(m_missiles);
    for (MissileEffect* missile : missiles)
        delete missile;
}

int SpellEffectMgr::NextId()
{
    // The step after 65534 is 1, so counting does not hand out 0, which the add methods return for
    // failure.
    m_idCounter = m_idCounter > kLastId - 1 ? 1 : m_idCounter + 1;
    return m_idCounter;
}

int SpellEffectMgr::AddSpellEffect(unsigned long long casterGuid, unsigned int visualId, unsigned int state,
                                   eng::core::vector3d<float> position)
{
    if (!ObjectServer::FindUnit(casterGuid))
        return 0;
    const int visual = static_cast<int>(visualId);
    if (state >= 3) {
        const int id = NextId();
        auto effect = std::make_unique<SpellEffect>(casterGuid, visual, static_cast<int>(state), id, position);
        effect->Init();
        // A visual with no row for this state is deleted on return, yet the caller still receives
        // its id.
        if (effect->GetStateRow(static_cast<int>(state)) != 0)
            m_persistent.push_back(effect.release());
        return id;
    }
    auto known = m_casts.find(casterGuid);
    if (known != m_casts.end()) {
        SpellEffect* cast = known->second;
        // The same visual moves on to the new state and keeps its id. The position is set first
        // because SetSpellState uses it to place slot 5.
        if (cast->GetVisualId() == visualId) {
            cast->SetPosition(position);
            cast->SetSpellState(static_cast<int>(state));
            return cast->GetId();
        }
        // A different visual replaces the caster's old one, whose destructor launches any missiles
        // it still holds.
        m_casts.erase(known);
        delete cast;
    }
    const int id = NextId();
    auto effect = std::make_unique<SpellEffect>(casterGuid, visual, static_cast<int>(state), id, position);
    effect->Init();
    m_casts[casterGuid] = effect.release();
    return id;
}

int SpellEffectMgr::AddMissileEffect(unsigned long long casterGuid, unsigned long long targetGuid,
                                     unsigned int visualId, float speed, eng::core::vector3d<float> position)
{
    SpellVisual visual;
    // Visuals without a missile and speeds of practically zero give 0, an id that
    // AttachMissileEffect ignores.
    if (!FindSpellRow(visualId, visual) || visual.missile() == 0 || std::fabs(speed) <= 0.000001f)
        return 0;
    const int id = NextId();
    auto missile = std::make_unique<MissileEffect>(casterGuid, targetGuid, static_cast<int>(visual.missile()), speed,
                                                   position, visualId, id);
    missile->Init();
    m_missiles.push_back(missile.release());
    return id;
}

int SpellEffectMgr::AddAurasEffect(unsigned long long, unsigned long long unitGuid, unsigned int visualId,
                                   int duration)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects || !objects->GetObject(unitGuid))
        return 0;
    // An aura already on the unit only gets its time replaced, so it is neither doubled nor
    // restarted. One that has ended has state -1 and does not match, so a new one is made.
    for (SpellEffect* effect : m_persistent)
        if (effect->GetOwnerGuid() == unitGuid && effect->GetVisualId() == visualId && effect->GetState() >= 4) {
            effect->SetAuraTime(duration);
            return effect->GetId();
        }
    const int id = NextId();
    auto effect = std::make_unique<SpellEffect>(unitGuid, static_cast<int>(visualId), 4, id,
                                                eng::core::vector3d<float>(0, 0, 0));
    effect->SetAuraTime(duration);
    effect->Init();
    // Kept even without a row for state 4, unlike in AddSpellEffect, so the returned id can be
    // used to remove it.
    m_persistent.push_back(effect.release());
    return id;
}

template <class Match>
void SpellEffectMgr::RemoveFirstPersistent(Match match)
{
    for (auto it = m_persistent.begin(); it != m_persistent.end(); ++it)
        if (match(**it)) {
            SpellEffect* effect = *it;
            m_persistent.erase(it);
            delete effect;
            // Erasing made the iterator invalid, so the loop must stop here.
            return;
        }
}

void SpellEffectMgr::RemoveAurasEffect(int id)
{
    // Matches by id alone, so it can also remove an impact or another persistent visual.
    RemoveFirstPersistent([id](const SpellEffect& effect) { return effect.GetId() == id; });
}

void SpellEffectMgr::RemoveAurasEffect(unsigned long long unitGuid, unsigned int visualId)
{
    // All bits set names any visual of the unit, whatever its state.
    const bool any = visualId == 0xFFFFFFFFu;
    RemoveFirstPersistent([=](const SpellEffect& effect) {
        return effect.GetOwnerGuid() == unitGuid &&
               (any || (effect.GetVisualId() == visualId && effect.GetState() >= 4));
    });
}

// Searches the casts only; the id of a persistent visual gives null.
SpellEffect* SpellEffectMgr::GetSpellEffect(int id) const
{
    for (const auto& [guid, effect] : m_casts)
        if (effect->GetId() == id)
            return effect;
    return nullptr;
}

void SpellEffectMgr::RemoveSpellEffect(int id)
{
    for (auto it = m_casts.begin(); it != m_casts.end(); ++it)
        if (it->second->GetId() == id) {
            SpellEffect* effect = it->second;
            m_casts.erase(it);
            delete effect;
            return;
        }
}

void SpellEffectMgr::RemoveSpellEffectByGuid(unsigned long long casterGuid)
{
    auto it = m_casts.find(casterGuid);
    if (it == m_casts.end())
        return;
    SpellEffect* effect = it->second;
    m_casts.erase(it);
    delete effect;
}

MissileEffect* SpellEffectMgr::GetMissileEffect(int id) const
{
    for (MissileEffect* missile : m_missiles)
        if (missile->GetMissileId() == id)
            return missile;
    return nullptr;
}

void SpellEffectMgr::Update(int ms)
{
    UpdateCasts(ms);
    UpdateMissiles(ms);
    UpdatePersistent(ms);
}

void SpellEffectMgr::UpdateCasts(int ms)
{
    for (auto it = m_casts.begin(); it != m_casts.end();) {
        SpellEffect* effect = it->second;
        // SpellEffect::Update does not end states 0 to 2, so a cast stays until it is removed,
        // replaced or its caster is no longer found.
        if (effect->GetState() >= 0 && ObjectServer::FindUnit(it->first)) {
            effect->Update(ms);
            ++it;
            continue;
        }
        it = m_casts.erase(it);
        delete effect;
    }
}

void SpellEffectMgr::UpdateMissiles(int ms)
{
    for (auto it = m_missiles.begin(); it != m_missiles.end();) {
        MissileEffect* missile = *it;
        // Arrival is checked before moving, so a missile that arrives during its update is turned
        // into an impact on the next frame.
        if (!missile->IsArrived()) {
            missile->Update(ms);
            ++it;
            continue;
        }
        // The impact goes to the persistent list, which leaves this loop's iterator valid. Nothing
        // is added when the target unit is gone.
        AddSpellEffect(missile->GetTargetGuid(), missile->GetVisualId(), 3, eng::core::vector3d<float>(0, 0, 0));
        it = m_missiles.erase(it);
        delete missile;
    }
}

void SpellEffectMgr::UpdatePersistent(int ms)
{
    for (auto it = m_persistent.begin(); it != m_persistent.end();) {
        SpellEffect* effect = *it;
        // A visual that ends during its update is deleted on the next pass.
        if (effect->GetState() > -1) {
            effect->Update(ms);
            ++it;
            continue;
        }
        it = m_persistent.erase(it);
        delete effect;
    }
}

// Adds up column 9 of the rows that match the attribute and hold 1 in column 6. Column 7 picks the
// sum: 4 adds to the returned one, 14 to the other. Rows of 10 with 4 and 5 with 14 return 10 and
// store 5.
int SpellEffectMgr::GetSkillProperty(ATTRIBUTES attribute, SpellPrototype const& skill, int* second)
{
    int first = 0;
    int other = 0;
    // Columns 32 to 37 name the skill's spell effects, up to the first 0.
    for (int column = 32; column <= 37; ++column) {
        // The array starts at column 22, so columns 32 to 37 are its elements 10 to 15.
        const uint32_t effectId = skill.c22_37[column - 22];
        if (effectId == 0)
            break;
        Spell_Effect row;
        if (!FindSpellRow(effectId, row) || row.c11 != static_cast<uint32_t>(attribute) || row.c6_7[0] != 1)
            continue;
        if (row.c6_7[1] == 14)
            other += row.c8_10[1];
        else if (row.c6_7[1] == 4)
            first += row.c8_10[1];
    }
    if (second)
        *second = other;
    return first;
}
