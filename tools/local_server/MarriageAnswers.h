#pragma once
// The local server's marriage: the player's marriage record and open requests after the fish list,
// and the player's answer to a proposal, from the scenario's "marriage.*" keys.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// The answer to one of the marriage requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerMarriage(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
