#pragma once
// The scripted tower-defence match ("match.tower" 1): the match plays in rounds the server holds
// paused between them. The client's pause at the start is held; its resumes (2419 with 0) walk the script: the first (the item
// slot choice is over) pauses for round 1 and shows its enemies; the second starts it, and after
// "match.tower_round_ms" the round ends paused with its result and round 2's enemies; the third
// starts round 2, and after the same time the second player eats the hero, whose end-game count-
// down runs "match.reborn_ms". A paid rebirth (106) is answered by the hero's rebirth; a paid
// item slot (138) is read and needs no answer. The paid heal (153, priced by "match.heal_cost", in
// coins with "match.heal_coin") is answered by the hero's health back at "match.heal_health".
#include "GameServerAnswers.h"
#include "RequestFields.h"

#include <cstdint>
#include <vector>

namespace authoring {
struct MatchConfig;
}

namespace localserver {

enum MatchTowerPacket : uint16_t {
    MATCH_TAKE_REBORN_MONEY = 106,
    MATCH_ADD_GAME_ITEM_SLOT = 138,
    MATCH_CALL_GAME_MODE_FUNCTION = 153,
    MATCH_REBORN = 2382,
    MATCH_TIP_ROUND_INFO = 2418,
    MATCH_PAUSE_GAME = 2419,
    MATCH_GAME_PAUSE_STATE = 2420,
    MATCH_END_GAME_COUNT_DOWN = 2427,
};

// The match configuration's rebirth price, item slot price and, in a tower match, the round's
// creatures (the creature row "match.tower_proto", four at most a batch).
void MatchTowerConfig(const Scenario& s, authoring::MatchConfig& config);

bool MatchPauseGame(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchTakeRebornMoney(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchAddGameItemSlot(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchCallGameModeFunction(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
