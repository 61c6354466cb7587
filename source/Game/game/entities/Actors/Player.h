#pragma once
// A player's fish: moved by prediction from the movement records the server relays, slowing
// to rest after a stop, with its level fever time.
#include "Game/game/entities/Actors/GameUnit.h"

#include <cstdint>
#include <vector>

class IStreamBuffer;
struct MoveInfo;

class Player : public GameUnit {
public:
    static const unsigned STATE_HEART_TIME;

    explicit Player(int kind);
    // Reads the character record: name, race, level (value 3) and values 4 and 5.
    void LoadFromCharacterListPacket(IStreamBuffer& p);
    void Init() override
    {
        GameUnit::Init();
        m_inited = true;
    }

    void Update(int dt) override;
    void UpdatePosition(int dt) override;
    // Swims towards where the record's fish will be one heartbeat later.
    void PredictMove(MoveInfo& info, int);
    void ResetPlayerMove() {}
    bool UpdateNormalMoving(int dt) override;
    // Bounces off a wall; a goal wall of the dash modes sends the focus hero straight back.
    void UpdateRebound();
    void SetMovingStatus(bool moving) override;
    void SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float sprint,
                      bool moveState, INetPacket& packet) override;
    float GetUnitSpeed() const override;
    void SetLevel(int level) override;
    void PreTeleport();
    void SetLevelUpExp(int exp) { m_levelUpExp = exp; }
    int GetLevelUpExp() const { return m_levelUpExp; }
    int GetLevelFeverTime() const { return m_levelFeverTime; }
    virtual int GetPing() const { return m_ping; }
    // The speed while a speed trace runs with that many ms left: held still above 250 ms,
    // doubled from 1 ms, unchanged after.
    static float SpeedWithTrace(float speed, int left);

    uint32_t m_race = 0;
    bool m_inited = false;
    int m_levelUpExp = 0;
    int m_levelFeverTime = -1;
    int m_ping = 0;
    bool m_gamepadMove = false;
    // The burst of the dash modes: an animation trace whose time left sets the speed.
    bool m_speedTrace = false;
    int m_speedTraceHandle = -1;
    // Time left of the speed trace (ms); stands for the trace manager's answer.
    int m_speedTraceLeft = 0;
    bool m_immortalEffect = false;

protected:
    // The straight-move step towards the move target.
    void UpdateStraightMove(int dt);
    // Stop counter: the local hero reports the stop once when it runs out.
    void UpdateStopCounter(int dt);
    void ApplyPendingSync(int dt, float speed);
    bool ReboundOnGoalWall(const vec3& normal);
};
