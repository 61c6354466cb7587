#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/thread/Logger.h"


GameUnit::GameUnit(int kind) : Unit(kind) {}

bool GameUnit::CastsShadow() const
{
    if (!Unit::CastsShadow() || m_gone || m_bFakeDeathCinematic)
        return false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    return mode < 31 || mode > 33;
}

bool GameUnit::NeedSmooth(const eng::core::vector3d<float>&, const eng::core::vector3d<float>&) const
{
    // The on-screen projection of a unit in a match needs the camera, which units do not reach yet.
    return m_pModel != nullptr;
}

void GameUnit::SetFocus()
{
    m_bFocus = true;
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->SetFocusUnit(this);
}
