#pragma once
// The local server's answers about the account's progress: a mode's special achievements, the
// story levels' achievements, a mode's passport and challenge attempts, the newcomer quests and
// task rewards; and what the service sends in a match unasked: an achievement unlocked, and the
// end of a level with every player's reward. All from the scenario's "account.*" and "match.*" keys.
#include "LobbyAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

struct GameClient;

// The answer to one of the progress requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerAchievements(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

// The achievements the user's fish (`unit`) unlocked in the match: the list form, each unlock
// with its reward, then the fish's achievement list.
void AchievementsUnlocked(const Scenario& s, const std::string& userId, uint64_t unit, std::vector<LobbyReply>& out);

// The end of a level: the per-slot values, the result, then the rewards of the user and of the
// room's second member.
void LevelEnd(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out);

} // namespace localserver
