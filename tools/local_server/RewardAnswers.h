#pragma once
// The local server's rewards centre: the daily-login reward, the sign-in sheet, the newcomer
// packages, the seasonal reward, the gallery list and the exchange recipes, from the scenario's
// "reward.*" and "exchange.*" keys.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// The daily-login state and the sign-in calendar the aquarium's login brings when
// "reward.at_login" is set.
void RewardsAtLogin(const Scenario& s, std::vector<LobbyReply>& out);
// The answer to one of the rewards requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerRewards(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
