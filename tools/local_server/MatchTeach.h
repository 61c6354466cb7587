#pragma once
// The scripted solo teaching match ("match.teach" 1): one player, no second fish. The client's
// dungeon-script switches (2435) bring each lesson's objects beside the hero: script 23 the small
// coins, 25 the item whose effect the player is shown, 24 the big coins, 26 the items to throw,
// their target (a computer fish) and the fish to eat. The hero's catches of them are answered
// here (the running score on the board, the item handed over or taking effect), and the client's
// finish (2436) ends the match: the last board, game over and what the match earned.
#include "GameServerAnswers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace localserver {

class FieldLog;

enum MatchTeachPacket : uint16_t {
    MATCH_CHANGE_DUNGEON_SCRIPT = 2435,
    MATCH_FINISH_GAME = 2436,
};

// The teaching objects' GUIDs: each script's from its own base upwards.
constexpr uint64_t kTeachSmallCoins = 0x180A00000200ULL;
constexpr uint64_t kTeachEffectItem = 0x180A00000210ULL;
constexpr uint64_t kTeachBigCoins = 0x180A00000220ULL;
constexpr uint64_t kTeachThrowItems = 0x180A00000230ULL;
constexpr uint64_t kTeachThrowTarget = 0x180A00000240ULL;
constexpr uint64_t kTeachFood = 0x180A00000250ULL;

bool MatchTeaching(const Scenario& s);
// How long a new creature or pickup cannot be eaten. The teaching match's objects are there to be
// eaten, so there "never" (0) becomes a short spawn protection.
int32_t MatchNpcSpawnImmortalMs(const Scenario& s);
// The solo board: the client's row alone with its score, and one team.
LobbyReply MatchTeachBoard(const GameClient& c);

bool MatchChangeDungeonScript(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchFinishGame(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);

// The hero's catch of a teaching object (`eater` ate `eaten`): its answer added to `out`; false
// when `eaten` is none of them, or the match is no teaching match.
bool MatchTeachCatch(const Scenario& s, GameClient& c, uint64_t eater, uint64_t eaten, std::vector<LobbyReply>& out);

} // namespace localserver
