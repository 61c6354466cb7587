#include "MatchRobots.h"

#include "MatchCreatures.h"
#include "MatchRelays.h"
#include "MatchScript.h"
#include "authoring/LobbyBody.h"

namespace localserver {

namespace {

authoring::LobbyBody& RobotF32(authoring::LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

// The robot's position from the server: where it is, moving or not, along +z at a speed.
LobbyReply RobotPosition(const float at[3], bool moving, float speed)
{
    authoring::LobbyBody b;
    // Not a move-state change, the moving flag, the robot, its point, its way, no sprint.
    b.U8(0).U8(moving ? 1 : 0).I64(int64_t(kMatchRobot));
    for (int i = 0; i < 3; ++i)
        RobotF32(b, at[i]);
    for (float v : {0.0f, 0.0f, 1.0f, speed, 0.0f})
        RobotF32(b, v);
    return {MATCH_SYNC_POSITION, b.bytes()};
}

} // namespace

std::array<float, 3> MatchRobotPoint(const Scenario& s)
{
    return MatchHeroStart(s, s.Number("match.robot_dx"), s.Number("match.robot_dy"));
}

void MatchRobotSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0)
        return;
    std::array<float, 3> at = MatchRobotPoint(s);
    if (opcode == s.Number("match.robot_after")) {
        out.push_back(MatchCreatureCreate(kMatchRobot, at.data(), uint32_t(s.Number("match.robot_entry")), true));
        out.push_back({MATCH_LOCK_DIRECTION,
                       authoring::LobbyBody().I64(int64_t(kMatchRobot)).I64(s.Number("game.character_guid")).bytes()});
        out.push_back(RobotPosition(at.data(), true, float(s.Number("match.robot_speed"))));
    }
    if (opcode == s.Number("match.robot_stop_after")) {
        // Still moving (to the point), at speed 0: the client glides there and rests. A stop that
        // is not moving would leave the robot where the client has it.
        at[2] += float(s.Number("match.robot_stop_dz"));
        out.push_back(RobotPosition(at.data(), true, 0));
    }
}

} // namespace localserver
