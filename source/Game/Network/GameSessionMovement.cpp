// The hero's movement reports: the player state on its heartbeat and the start of a turn.
#include "Game/Network/CGameSession.h"
#include "Game/data/MoveInfo.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "base/network/NetPacket.h"

namespace {
constexpr uint16_t kStartTurnCode = 338;
constexpr uint16_t kClientHitCode = 2383;
// Postures (bits 3..10 of a state) and the movement part's stop.
constexpr int kPostureMask = 0x7F8;
// Compared with the lowest three bits of a state.
constexpr int kMovementStop = 5;

// Postures are kept in place, not shifted down, so a row compares directly with state &
// kPostureMask.
struct PostureOpcode {
    int posture;
    uint16_t opcode;
};
// 80 (swimming) is told apart by the movement part; see below.
constexpr PostureOpcode kPostureOpcodes[] = {{8, 337},  {24, 336},  {32, 336},  {40, 339},
                                             {96, 337}, {104, 337}, {112, 343}};

void SendHeroMoveRecord(CGameSession& session, uint16_t opcode, Hero& hero)
{
    // One record serves both the packet and OnHeartbeatSent, so the hero remembers exactly what
    // was sent.
    MoveInfo info;
    hero.InitMoveInfo(info);
    CNetPacket<64> out(opcode);
    info.write(out);
    session.SendGamePacket(out);
    hero.OnHeartbeatSent(info);
}
} // namespace

uint16_t CGameSession::PlayerStateOpcode(int state, bool diving, bool keepPosture)
{
    // Returns 0 when nothing is to be sent. The mask 0x7E8 ignores bit 16, so postures 40 and 56
    // both stop here, as do 48, 64 and 72.
    if (keepPosture) {
        const int posture = state & kPostureMask;
        if ((state & 0x7E8) == 40 || posture == 48 || posture == 64 || posture == 72)
            return 0;
    } else {
        // The posture is replaced and the movement bits stay: diving gives 32 and opcode 336,
        // otherwise 40 and 339.
        state = (state & ~kPostureMask) | (diving ? 32 : 40);
    }
    const int posture = state & kPostureMask;
    // State 85 is 80 plus 5, a stop, and gives 337; state 81 gives 344.
    if (posture == 80)
        return (state & 7) == kMovementStop ? 337 : 344;
    for (const PostureOpcode& row : kPostureOpcodes)
        if (row.posture == posture)
            return row.opcode;
    return 0;
}

void CGameSession::SendPlayerState(int state, Hero* hero, bool keepPosture)
{
    if (!hero)
        return;
    const uint16_t opcode = PlayerStateOpcode(state, hero->IsDiving(), keepPosture);
    if (opcode != 0)
        SendHeroMoveRecord(*this, opcode, *hero);
}

void CGameSession::SendStartTurn(Hero* hero)
{
    if (hero)
        SendHeroMoveRecord(*this, kStartTurnCode, *hero);
}

void CGameSession::SendClientHit(uint64_t eater, uint64_t eaten)
{
    CNetPacket<32> out(kClientHitCode);
    const Game* game = Game::getInstance();
    // Without a Game the time goes out as 0, so the packet keeps its layout.
    out << eater << eaten << static_cast<uint32_t>(game ? game->GetServerTime() : 0);
    SendGamePacket(out);
}
