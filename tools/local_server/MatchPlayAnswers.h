#pragma once
// The played match on the game service: a scenario with "match.played" set plays its matches
// (MatchPlay.h) instead of answering them by script. The match is made when the client is ready
// in the arena, runs on the server's clock from the count-down's end, and ends with its verdict;
// the gold it earned is credited to the account.
#include "GameServerAnswers.h"
#include "MatchPlay.h"

#include <cstdint>
#include <vector>

namespace localserver {

class FieldLog;

// The scenario plays its matches (the teaching match keeps its lessons).
bool MatchPlayed(const Scenario& s);
// The rules of the match the client is about to play.
PlayedRules PlayedMatchRules(const Scenario& s, const GameClient& c);

// The client is ready in the arena: the count-down, the board, and a new match.
bool PlayedReady(const Scenario& s, GameClient& c, std::vector<LobbyReply>& out);
// A report that carries the hero's position (its movement record, or a unit move).
void PlayedHeroReport(GameClient& c, uint16_t opcode, const std::vector<uint8_t>& body);
bool PlayedClientHit(GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool PlayedPause(GameClient& c, bool paused, std::vector<LobbyReply>& out);
// Runs the client's match to `sinceReadyMs` after its ready; once it is over, credits what it
// earned and reports the account's money.
void PlayedTick(const Scenario& s, GameClient& c, int64_t sinceReadyMs, std::vector<LobbyReply>& out);

} // namespace localserver
