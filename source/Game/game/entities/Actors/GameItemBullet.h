#pragma once
// A thrown game item in flight, keyed by its bullet id.
#include "Game/game/entities/Actors/GameUnit.h"

#include <cstdint>

class GameItemBullet : public GameUnit {
public:
    GameItemBullet(uint32_t bulletId, int lifeTimeMs, int hitMode);
    ~GameItemBullet() override;
    // True once the flight has ended.
    virtual bool UpdateBullet(int dt);

    uint32_t m_bulletId;
    int m_elapsed = 0;
    int m_lifeTime;
    // 1: the bullet flies on after a hit.
    int m_hitMode;
    int m_shadowRenders = 0;
    void RenderShadow() override { ++m_shadowRenders; }
};
