#pragma once
// The player's level and experience as the server keeps them for the run: the scenario's account,
// grown by the experience its played matches earned. The account record, the room's member
// record and a played match's hero read it, so that the home screen and the next result agree.
#include "IapAnswers.h"
#include "Scenario.h"

#include <cstdint>
#include <string>

namespace localserver {

struct PlayerLevel {
    int32_t level = 1;
    int32_t exp = 0;     // within the level
    int32_t expNext = 0; // what the level asks before the next
};

constexpr int32_t kTopPlayerLevel = 99;

// The experience `level` asks before the next one.
int32_t ExpToNextLevel(int32_t level);
// `from` after `exp` more experience: each time the level's experience is reached the level rises
// and the rest is carried into the next; at the top level the experience stops at what it asks.
PlayerLevel GrowLevel(PlayerLevel from, int64_t exp);
// The account's record now: "account.level" and "account.exp" grown by what the ledger (when
// there is one) holds as earned.
PlayerLevel SavedPlayerLevel(const Scenario& s, const PurchaseLedger* ledger, const std::string& userId);

} // namespace localserver
