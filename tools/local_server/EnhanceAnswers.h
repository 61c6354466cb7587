#pragma once
// The local server's fish enhancement, lock and resolve: the scenario's one fish with one
// attribute, every lock and save granted, every resolve giving fixed pearls.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// The answer to one of the enhancement requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerEnhance(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
