#pragma once
// A thrown game item: it lies still, slides along the ground bouncing off walls, or flies in an
// arc to its landing point; then it may grow, explode and reach units around it. The unit it
// touches on the local side reports the hit (2406) and the item's effect (2397).
#include "Game/data/CreatureRows.h"
#include "Game/game/entities/Actors/GameUnit.h"

#include <cstdint>

// Tuning of thrown items.
extern int _default_landed_time;
extern int _default_explosion_effect_time;
extern float _default_explosion_effect_radius;
extern float _default_explosion_effect_start_radius;

class GameItemBullet : public GameUnit {
public:
    // The unit's own start stays callable beside the private one that reads a row.
    using GameUnit::Init;
    enum FlightMode { FLIGHT_LIE = 0, FLIGHT_SLIDE = 1, FLIGHT_ARC = 2 };
    // The shooter's own hit-mode-3 bullet reaches it only after this long.
    static constexpr int kOwnHitDelayMs = 2000;
    // A sliding bullet counts no lifetime; it ends after this long at the latest.
    static constexpr int kSlideLifeCapMs = 30000;
    // Below this range an arc has already landed.
    static constexpr float kLandedRange = 1e-4f;

    // `speed` replaces the row's speed column when not negative (the throw's own speed).
    GameItemBullet(uint64_t shooter, int item, const vec3& start, const vec3& scale, const vec3& dir,
                   const NPCPrototype* row, unsigned bulletId, float speed = -1.0f);
    ~GameItemBullet() override;

    void Update(int) override {}
    void LoadModelsAndAnimations() override {}
    // One frame of flight; true when the object manager may delete it.
    virtual bool UpdateBullet(int dt);
    // The first unit within reach (null: none).
    GameUnit* CheckHitUnit(bool focusHeroOnly);
    void BulletHit(GameUnit* unit);
    void UpdateModel(int dt) override;
    float GetSize() const override;
    // The server removed the bullet: it ends on its next frame.
    void EndByServer();
    bool IsFinished() const { return m_finished; }
    // Wall bounces an item may make (its row's count, raised for the bouncing items 52 to 54).
    static int MaxBounces(int item, const NPCPrototype& row);
    // Timing class of a hit that far into the explosion.
    static int TimingClassAt(int explosionElapsedMs);
    // Power (percent) of a hit at that progress of the explosion.
    static int PowerAt(float progress);
    // The explosion lasts as long as the end effect's own picture plays.
    bool EndEffectAlive() const;
    // The item's effect of a slot (2 in flight, 3 at the end) at the bullet with its scale, kept
    // or played once; -1 when the row names no file or it does not load.
    int ItemEffect(int slot, bool once) const;

    uint64_t m_shooterGuid;
    const NPCPrototype* m_proto;
    int m_itemId;
    int m_flightEffect = -1;
    vec3 m_pos;
    vec3 m_origin;
    vec3 m_target;
    vec3 m_dir;
    vec3 m_flightDir;
    vec3 m_scale;
    int m_flightMode = FLIGHT_LIE;
    float m_speed = 0;
    float m_range = 0;
    int m_lifetime = 0;
    int m_elapsed = 0;
    int m_physicsMode = 0;
    bool m_finished = false;
    int m_effectKind = 0;
    float m_vy = 0;
    float m_accel = 0;
    bool m_keepFlightEffect = false;
    // The end effect's handle (-1 none).
    int m_endEffect = -1;
    int m_explosionElapsed = 0;
    bool m_hitDone = false;
    vec3 m_targetScale;
    float m_scaleStep = 0;
    int m_timingClass = 0;
    int m_power = 100;
    uint32_t m_bulletId;
    int m_triggerParam = 0;
    int m_shooterTeam = -1;
    int m_bounces = 0;
    bool m_hitsEnemies = false;
    // The arc reached its range on an earlier frame.
    bool m_landed = false;
    int m_slideElapsed = 0;
    bool m_serverEnded = false;
    // The animation last asked for (the model plays it).
    // Hits reported by this bullet (2406 then 2397 each).
    int m_hitsReported = 0;

private:
    void Init(const NPCPrototype* row, float speed);
    // The item's model (its row's file and skin), in the scene; none when the file does not load.
    void LoadBulletModel(const NPCPrototype& row);
    // A physics-mode item that no longer flies becomes an obstacle once.
    void BecomeObstacle();
    int HitMode() const { return m_proto ? int(m_proto->c1_4[0]) : 0; }
    bool IsBulletItem() const { return m_proto && m_proto->c37_40[3] == 1; }
    // True when the line from the bullet to `next` meets the scene; the hit point and normal.
    bool WallBetween(const vec3& next, vec3* point, vec3* normal) const;
    void Bounce(float step);
    // The flight of one frame; true when the bullet moved.
    bool Fly(int dt, float step, bool bounced, bool slowed, GameUnit*& found, bool& wallEnded);
    void Land();
    void Finish();
    // The end of the flight: the end effect and the state-2 sound.
    void ShowEnd();
    void ReleaseFlightEffect();
    // The flight effect stays with the bullet, at its scale.
    void MoveFlightEffect();
    // The sound of one of the item's states (1 thrown, 2 ended, 3 a hit) at the bullet.
    void PlayStateSound(int state);
    // The shooter's own effect of the throw: its lasting slot-0 effect becomes a one-shot.
    void ShooterThrowEffect() const;
    // The local report of a hit (2406, then the item's 2397), once or after the unit's cooldown.
    void ReportHit(GameUnit& unit);
    bool SlowedThisFrame() const;
    float Reach() const;
    bool Reaches(const GameUnit* unit, bool focusHero) const;
};
