#pragma once
// Least forms of the game's unit classes that the registries make and drive: a unit of a
// match, a computer-controlled creature built in a reuse pool, and a thrown item in flight.
// The actors' own code completes them in place.
#include "Game/game/entities/Actors/Unit.h"

#include <cstddef>
#include <cstdint>

class PlayGround;

class GameUnit : public Unit {
public:
    explicit GameUnit(int kind);
    void LoadModelsAndAnimations() override {}
    bool IsDead() const override { return Unit::IsDead() || m_bDead; }
    // Not while gone or in a fake death, nor in the big-fish modes.
    bool CastsShadow() const override;
    bool IsInFakeDeathCinematic() const override { return m_bFakeDeathCinematic; }
    void SetFocus();
    int GetTeamId() const { return m_teamId; }

    bool m_bDead = false;
    bool m_bFakeDeathCinematic = false;
    // Computer-controlled (creatures and stand-in players).
    bool m_isAI = false;
    // Growth level 0 to 5.
    int m_level = 1;
    // Out of play.
    bool m_gone = false;
    // Whether a move to `to` would be seen (a unit off screen jumps instead of gliding).
    virtual bool NeedSmooth(const eng::core::vector3d<float>& from, const eng::core::vector3d<float>& to) const;
    bool m_bFocus = false;
    int m_teamId = -1;
    PlayGround* m_pPlayGround = nullptr;
    // Revivals and teleports the session applied.
    int m_revives = 0;
    int m_teleports = 0;
};

// A computer-controlled creature; its storage comes from a pool of up to 32 spare blocks.
class GameNPC : public GameUnit {
public:
    static constexpr int kPoolBlocks = 32;
    explicit GameNPC(int block = -1);
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    // Frees the spare blocks.
    static void FreePool();
    static size_t PooledBlocks();

    static int s_npc_cur_cnt;
    static int s_npc_max_cnt;
};

// A thrown game item in flight, keyed by its bullet id.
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
