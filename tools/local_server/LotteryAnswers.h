#pragma once
// The local server's lottery: its types with their prices and prizes, a draw, a chest's pick and
// the free draws, from the scenario's "lottery.*" keys.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// The answer to one of the lottery requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerLottery(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
