#pragma once
// The scripted match's creatures and throw: after the client's game packet of the code
// "match.creatures_after" names, two creatures come in beside the hero, the first patrols a
// three-point path and the second chases the hero, and the second player throws an item at the
// hero's start. The hero's report of the hit (2406) is answered by the hit and the item's effect,
// then by two hits of the hero on the patrolling creature; its report of the effect (2397) is read
// and logged.
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

class FieldLog;

enum MatchCreaturePacket : uint16_t {
    MATCH_OBJECT_MOVE = 260,
    MATCH_SHOOT_BULLET = 2393,
    MATCH_TRIGGER_ITEM_EFFECT = 2397,
    MATCH_HIT_BULLET = 2406,
    // The server's answers to the hero's report of a hit.
    MATCH_ITEM_EFFECT = 2398,
    MATCH_BULLET_HIT = 2407,
};

// The creatures' GUIDs: the first of kind 0x180A, then the next.
constexpr uint64_t kMatchPatrolCreature = 0x180A00000101ULL;
constexpr uint64_t kMatchChaseCreature = 0x180A00000102ULL;

// A creature's create packet at a point, of a creature row, driven by the server's positions
// (computer-controlled) or by its paths, at a level of the match's growth, carrying an item (-1: none).
LobbyReply MatchCreatureCreate(uint64_t guid, const float at[3], uint32_t entry, bool computer, int32_t level = 1,
                               int32_t item = -1);

void MatchCreaturesSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

// The hero's reports.
bool MatchHitBullet(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);
bool MatchTriggerItemEffect(const Scenario& s, GameClient& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
