#pragma once
// The local server's answers to what the player does with the account's items: equip, use,
// select, delete and give them, raise the aquarium's capacity, the guild's upgrade activity and
// a gallery product skill. Results come from the scenario's "account.*" keys.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// The answer to one of the item requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerAccountItems(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
