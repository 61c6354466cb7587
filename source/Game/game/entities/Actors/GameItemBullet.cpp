#include "Game/game/entities/Actors/GameItemBullet.h"

#include "Game/game/entities/Actors/ObjectMgr.h"

GameItemBullet::GameItemBullet(uint32_t bulletId, int lifeTimeMs, int hitMode)
    : GameUnit(KIND_UNIT), m_bulletId(bulletId), m_lifeTime(lifeTimeMs), m_hitMode(hitMode)
{
}

GameItemBullet::~GameItemBullet()
{
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->RaiseCollisionChanged();
}

bool GameItemBullet::UpdateBullet(int dt)
{
    m_elapsed += dt;
    return m_elapsed > m_lifeTime;
}
