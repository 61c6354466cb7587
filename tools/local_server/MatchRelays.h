#pragma once
// The scripted match's relays of other units' positions: after the client's game packet of the
// code "match.relay_after" names, the server's position of the second player (2376): moving
// along +x at "match.relay_speed" from "match.relay_dx" units beside the hero's start.
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

enum MatchRelayPacket : uint16_t {
    MATCH_SYNC_POSITION = 2376,
};

void MatchRelaySwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
