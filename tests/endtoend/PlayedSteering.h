#pragma once
// The played runs' hand on the keys: the arrow key held towards a creature, the nearest
// creature the hero can eat and the nearest of the map's pickups.
#include "EndToEndRun.h"

#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "content_kit/KitMatchCreatures.h"
#include "local_server/MatchPlay.h"

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <vector>

namespace testkit {

// Holds the arrow key that leads from `from` towards `to` along the larger gap (up is -z), and
// lets go of the others. A held key is kept while its way still closes a gap of some size: a key
// changed on every frame turns the fish about and hardly moves it.
struct ArrowSteer {
    static constexpr float kKeptGap = 1.5f;
    int held = 0;
    void Toward(const GameUnit::vec3& from, const GameUnit::vec3& to)
    {
        const float dx = to.X - from.X, dz = to.Z - from.Z;
        const bool keep = (held == SDLK_RIGHT && dx > kKeptGap) || (held == SDLK_LEFT && dx < -kKeptGap) ||
                          (held == SDLK_DOWN && dz > kKeptGap) || (held == SDLK_UP && dz < -kKeptGap);
        const int key = std::abs(dx) > std::abs(dz) ? (dx > 0 ? SDLK_RIGHT : SDLK_LEFT) : (dz > 0 ? SDLK_DOWN : SDLK_UP);
        if (keep || key == held)
            return;
        Release();
        EndToEndRun::Key(true, key);
        held = key;
    }
    void Release()
    {
        if (held)
            EndToEndRun::Key(false, held);
        held = 0;
    }
};

// The nearest creature the hero can eat (the map's pickups left out), or null.
inline GameUnit* NearestPrey(const Hero& hero)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    GameUnit* best = nullptr;
    float bestAt = 1e9f;
    for (Unit* unit : objects ? objects->GetNpcList() : std::vector<Unit*>{}) {
        auto* npc = dynamic_cast<GameUnit*>(unit);
        if (!npc || npc->IsInFakeDeath() || npc->m_gone || npc->GetLevel() >= hero.GetLevel() ||
            npc->GetGUID() >= localserver::kPlayedPickupGuid)
            continue;
        const float d = hero.GetDistanceFrom(npc);
        if (d < bestAt) {
            best = npc;
            bestAt = d;
        }
    }
    return best;
}

// The nearest of the map's pickups lying there whose item `wanted` takes, or null.
template <class Wanted>
GameUnit* NearestPickup(const Hero& hero, Wanted wanted)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    GameUnit* best = nullptr;
    for (Unit* unit : objects ? objects->GetNpcList() : std::vector<Unit*>{}) {
        auto* npc = dynamic_cast<GameNPC*>(unit);
        if (!npc || npc->IsInFakeDeath() || npc->m_gone || npc->GetGUID() < localserver::kPlayedPickupGuid ||
            !wanted(*npc))
            continue;
        if (!best || hero.GetDistanceFrom(npc) < hero.GetDistanceFrom(best))
            best = npc;
    }
    return best;
}

// The nearest coin lying on the map, or null.
inline GameUnit* NearestCoin(const Hero& hero)
{
    return NearestPickup(hero, [](const GameNPC& npc) { return npc.GetItemType() == kit::kKitCoinItem; });
}

} // namespace testkit
