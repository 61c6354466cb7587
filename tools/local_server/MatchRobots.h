#pragma once
// The scripted match's robot: after the client's game packet of the code "match.robot_after"
// names, a computer fish of the creature row "match.robot_entry" comes in "match.robot_dx" units
// beside the hero's start and "match.robot_dy" above it, is locked to face the hero (2441), and
// the server's position for it (2376) has it swim along +z at "match.robot_speed". After the
// code "match.robot_stop_after" names, the server stops it "match.robot_stop_dz" along its way.
#include "GameServerAnswers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace localserver {

enum MatchRobotPacket : uint16_t {
    MATCH_LOCK_DIRECTION = 2441,
};

constexpr uint64_t kMatchRobot = 0x180A00000103ULL;

// Where the robot stands when it comes in: in the hero's view. The boss guard comes in there too.
std::array<float, 3> MatchRobotPoint(const Scenario& s);

void MatchRobotSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
