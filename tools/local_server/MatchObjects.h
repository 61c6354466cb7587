#pragma once
// The scripted match's object updates and removals: after the client's game packet of the code
// "match.objects_update_after" names, a value update gives the patrolling creature its health and
// a status gives the second player its own; after the one "match.objects_remove_after" names,
// the creatures, the pickup, the ethereal visual and the second player are removed.
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

enum MatchObjectPacket : uint16_t {
    MATCH_OBJECT_STATUS = 262,
    MATCH_OBJECT_VALUES = 270,
};

// The values the update sends: the creature's health of its maximum, the second player's status.
constexpr uint32_t kMatchCreatureHealth = 60;
constexpr uint32_t kMatchCreatureMaxHealth = 100;
constexpr uint32_t kMatchOtherHealth = 70;
constexpr uint32_t kMatchOtherMaxHealth = 120;

// A value update of a unit's health and maximum health.
LobbyReply HealthUpdate(uint64_t guid, uint32_t health, uint32_t maxHealth);

void MatchObjectsSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

// The hero's level (value 3), experience (70) and experience to the next level (72) in one update.
LobbyReply MatchLevelUpdate(uint64_t hero, uint32_t level, uint32_t exp, uint32_t expNext);

} // namespace localserver
