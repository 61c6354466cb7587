/*
 * Works out the player's level afresh on each call, replaying the ledger's earned total over the
 * scenario's starting account; nothing is stored here.
 */
#include "PlayerRecord.h"

#include <algorithm>

namespace localserver {

namespace {
constexpr int32_t kExpPerLevel = 50;
} // namespace

int32_t ExpToNextLevel(int32_t level)
{
    // The clamp keeps the step at least 50, so GrowLevel's loop always makes progress, even from
    // level 0.
    return kExpPerLevel * std::clamp(level, 1, kTopPlayerLevel);
}

PlayerLevel GrowLevel(PlayerLevel from, int64_t exp)
{
    int64_t held = std::max<int64_t>(0, int64_t(from.exp) + std::max<int64_t>(0, exp));
    PlayerLevel to = from;
    to.expNext = ExpToNextLevel(to.level);
    // From level 1 with 40, gaining 120: 160 - 50 - 100 leaves level 3 with 10 of 150.
    while (held >= to.expNext && to.level < kTopPlayerLevel) {
        held -= to.expNext;
        ++to.level;
        to.expNext = ExpToNextLevel(to.level);
    }
    // Only bites at the top level, capping at 4950.
    to.exp = int32_t(std::min<int64_t>(held, to.expNext));
    return to;
}

PlayerLevel SavedPlayerLevel(const Scenario& s, const PurchaseLedger* ledger, const std::string& userId)
{
    PlayerLevel base;
    base.level = int32_t(s.Number("account.level"));
    base.exp = int32_t(std::clamp<int64_t>(s.Number("account.exp"), 0, INT32_MAX));
    base.expNext = ExpToNextLevel(base.level);
    const int64_t earned = ledger ? ledger->ExpEarned(userId) : 0;
    // Without earnings the account is the scenario's, as it says it.
    return earned > 0 ? GrowLevel(base, earned) : base;
}

} // namespace localserver
