#pragma once
// The played match on the game service: a scenario with "match.played" set plays its matches
// (MatchPlay.h) instead of answering them by script. The match is made when the client is ready
// in the arena, runs on the server's clock from the count-down's end, and ends with its verdict;
// the gold it earned is credited to the account.
#include "GameServerAnswers.h"
#include "MatchPlay.h"
#include "authoring/MatchConfigWriter.h"

#include <cstdint>
#include <vector>

namespace localserver {

// The computer fish's GUIDs (a player's kind), one after the other.
constexpr uint64_t kPlayedSeatGuid = 0x480A00000200ULL;

// The scenario plays its matches (the teaching match keeps its lessons).
bool MatchPlayed(const Scenario& s);
// The height a played match's fish swim and its pickups lie at: the scenario's ground, or the
// map's sand, where the client rests every creature.
float PlayedFloorY(const Scenario& s);
// The computer fish that take a room's empty seats in a played match (none in a story level or
// another room): their users, names, fish and sides.
struct PlayedSeat {
    std::string user, name;
    uint64_t guid;
    int team;
};
std::vector<PlayedSeat> PlayedSeats(const Scenario& s, const GameClient& c);
// The same computer fish wherever a played scenario names them (the matching's teams); none when
// the scenario's matches are not played.
std::vector<PlayedSeat> PlayedComputerSeats(const Scenario& s);
// How long the room counts down, once the player is ready, before its map comes (0: the map comes
// at the fish's login): the scenario's time, else a played room's with computer fish, whose seats
// show them ready meanwhile.
int64_t RoomCountDownMs(const Scenario& s, const GameClient& c);
// Their fish as the map load sends them, beside the hero's start.
void PlayedSeatFishCreate(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out);

// The rules of the match the client is about to play.
PlayedRules PlayedMatchRules(const Scenario& s, const GameClient& c);

// The client is ready in the arena: the count-down, the board, and a new match.
bool PlayedReady(const Scenario& s, GameClient& c, std::vector<LobbyReply>& out);
// A report that carries the hero's position (its movement record, or a unit move).
void PlayedHeroReport(GameClient& c, uint16_t opcode, const std::vector<uint8_t>& body);
// The hero uses an item of its slots (the item use report).
void PlayedUseItem(GameClient& c, const std::vector<uint8_t>& body, std::vector<LobbyReply>& out);
// The client reported an eat: the played match confirms it or refuses it.
void PlayedClientHit(GameClient& c, uint64_t eater, uint64_t eaten, std::vector<LobbyReply>& out);
bool PlayedPause(GameClient& c, bool paused, std::vector<LobbyReply>& out);
// The eaten hero asks to be reborn (its rebirth request): the played match brings it back or, too
// soon or in a story level, answers nothing.
void PlayedReborn(GameClient& c, std::vector<LobbyReply>& out);
// A played room's match lets the eaten hero be reborn after its count-down, guarded a while; a
// story level does not.
void PlayedMatchConfig(const GameClient& c, authoring::MatchConfig& config);
// Runs the client's match to `sinceReadyMs` after its ready; once it is over, credits the gold and
// experience it earned and reports the account's money.
void PlayedTick(const Scenario& s, GameClient& c, int64_t sinceReadyMs, std::vector<LobbyReply>& out);

} // namespace localserver
