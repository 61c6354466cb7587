#pragma once
// The scripted rescue: after the client's game packet of the code "match.rescue_after" names, the
// second player (the hero's teammate) is eaten into a fake death, and "match.rescue_ms" later the
// hero rescues it. The match configuration then allows rescue.
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace authoring {
struct MatchConfig;
}

namespace localserver {

enum MatchRescuePacket : uint16_t {
    MATCH_RESCUE_TEAMMATE = 2425,
};

void MatchRescueConfig(const Scenario& s, authoring::MatchConfig& config);
void MatchRescueSwitch(const Scenario& s, GameClient& c, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
