#pragma once
// Steps of the runs that tap a fish of the home tank.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "eng/core/vector2d.h"

#include <cstdint>

namespace homefish {

// The screen point (in touch points) of a tank fish dressed like the player's current fish that
// lies inside the screen, away from the home screen's buttons at its edges; 0 when no such fish
// is there now.
inline uint64_t FishInTheMiddle(float& x, float& y)
{
    Aquarium* tank = Aquarium::s_instance.get();
    Game* game = Game::s_instance.get();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    CGameSession* session = CGameSession::s_instance.get();
    const auto* current = session ? dynamic_cast<const Player*>(ObjectMgr::FindUnit(session->m_characterGuid)) : nullptr;
    if (!tank || !scene || !current)
        return 0;
    const auto screenPoint = [scene](uint64_t id, eng::core::vector2d<float>& at) {
        const Unit* fish = ObjectMgr::FindUnit(id);
        return fish && Get2DPointFrom3DPosition(*scene, fish->GetPosition(), at);
    };
    // No other fish may swim near it: the tap is taken on release, frames later, and a fish that
    // passes in front by then is the one chosen.
    const auto alone = [&](uint64_t id, const eng::core::vector2d<float>& at) {
        for (int k = 0; k < tank->GetFishNum(false); ++k) {
            const uint64_t other = tank->GetFishByIndex(k, false);
            eng::core::vector2d<float> there;
            if (other != id && screenPoint(other, there) && (there - at).getLength() < SCREEN_WIDTH * 0.2f)
                return false;
        }
        return true;
    };
    for (int i = 0; i < tank->GetFishNum(false); ++i) {
        const uint64_t id = tank->GetFishByIndex(i, false);
        const auto* fish = dynamic_cast<const Player*>(ObjectMgr::FindUnit(id));
        eng::core::vector2d<float> at;
        if (!fish || fish->m_displayId != current->m_displayId || !screenPoint(id, at))
            continue;
        if (at.X < SCREEN_WIDTH * 0.22f || at.X > SCREEN_WIDTH * 0.78f || at.Y < SCREEN_HEIGHT * 0.3f ||
            at.Y > SCREEN_HEIGHT * 0.8f || !alone(id, at))
            continue;
        x = at.X / Screen_Scale;
        y = at.Y / Screen_Scale;
        return id;
    }
    return 0;
}

} // namespace homefish
