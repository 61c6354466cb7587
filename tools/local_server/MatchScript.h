#pragma once
// The local server's scripted match, driven by the client's own match requests: the client is
// ready in the arena (count-down), the hero moves or turns (the second player's move is relayed
// back), the hero eats the second player (the hit, the kill, the scores, game over, the experience
// and gold earned) or takes a pickup (its death, the coins and its item). Two switches make a run go wrong on purpose: the game connection drops after a
// named request, or the second player leaves the room after one (the leave message, then its
// fish's removal).
#include "GameServerAnswers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace localserver {

class FieldLog;

// Game packet codes of the match.
enum MatchPacket : uint16_t {
    MATCH_OBJECT_CREATE = 258,
    MATCH_EXP_GAIN = 272,
    MATCH_MONEY_GAIN = 273,
    MATCH_GET_ITEM = 274,
    MATCH_OBJECT_REMOVE = 268,
    MATCH_RELAYED_MOVE = 336,
    MATCH_HERO_STOP = 337,
    MATCH_HERO_TURN = 338,
    MATCH_HIT = 518,
    MATCH_CREATURE_QUEST_STATUS = 1290,
    MATCH_PLAYER_REVIVE = 1540,
    MATCH_SCORE_BOARD = 2380,
    MATCH_CLIENT_HIT = 2383,
    MATCH_KILL = 2385,
    MATCH_NEW_ITEM = 2394,
    MATCH_SCORE_CHANGE = 2399,
    MATCH_STATE = 2412,
    MATCH_READY = 2413,
    MATCH_USER_LEAVE_ROOM = 0x3107,
};

// The second player's fish.
uint64_t MatchOtherGuid(const Scenario& s);

// The hero's start (the map's start position) moved by (dx, dy, dz): where the match's others
// come in beside the hero.
std::array<float, 3> MatchHeroStart(const Scenario& s, int64_t dx = 0, int64_t dy = 0, int64_t dz = 0);

// The second player's fish as the map load sends it: its GUID and body layer (at the map's start
// position moved along x, facing +z); its later layers keep their defaults.
LobbyReply MatchOtherCreate(const Scenario& s);

// The pickup as the map load sends it: the body layer, the game-unit layer (level 0, no team)
// and the creature layer with its item.
LobbyReply MatchPickupCreate(const Scenario& s);
// A pickup at the start moved by `offset`, of creature row `entry` (0: none, so it has no body),
// carrying `item` (-1: none), on side `team` (-1: none).
LobbyReply MatchPickup(const Scenario& s, uint64_t guid, const std::array<float, 3>& offset, uint32_t entry,
                       int32_t item, int32_t team = -1);
// The scenario's further pickups ("match.pickups": entry:item:dx:dz[:team], comma-separated, placed
// that far from the start, on that side or none), made the same way with GUIDs from
// kMatchPickupsGuid upwards.
constexpr uint64_t kMatchPickupsGuid = 0x180A00000020ULL;
void MatchPickupsCreate(const Scenario& s, std::vector<LobbyReply>& out);
// The quest-giver status of some of them ("match.quest_givers": index:status, comma-separated, the
// index counting the further pickups from 0), in one record after them; nothing when none is given.
void MatchQuestGivers(const Scenario& s, std::vector<LobbyReply>& out);
// The ethereal visual: the body layer, then its time left, two spare words and its spell.
LobbyReply MatchEtherealCreate(const Scenario& s);
// Reads a movement record (the moving part only when its flag is 1) into the log.
bool ReadMove(FieldLog& f);

// The match state's body: loading, state value, game over, count-down running, count-down, elapsed, time
// limit, return at once; then no overtime, the result flag and code.
std::vector<uint8_t> MatchStateBody(bool over, bool countDown, int32_t countDownMs, int32_t elapsedMs,
                                    int32_t limitMs);
// The match state at game over.
LobbyReply MatchOverState(const Scenario& s, const GameClient& c);
// What the match earned the client, after its game over: the experience, then the gold.
void MatchEarnings(const Scenario& s, const GameClient& c, std::vector<LobbyReply>& out);

// The answers of the script's requests (rows of the game service's table).
bool MatchReady(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
// The hero's moves and turns all carry its movement record.
bool MatchHeroMove(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchClientHit(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);

// The switches, after a request of that code was answered: the second player's departure is
// added to `out`; true when the game connection is to close after the replies.
bool MatchSwitches(const Scenario& s, const GameClient& c, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
