#pragma once
// The hero's reports that the scripted match takes without an answer: the landing, the
// per-second moves, item use, contacts, rescue, rebirth, the end of a local teleport and
// expressions. Each is logged with its fields, so that a run sees what the client reported and
// in which order.
#include "LobbyAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

// Game packet codes of the hero's reports.
enum HeroReport : uint16_t {
    HERO_LANDING = 340,
    HERO_UNIT_MOVE = 2375,
    HERO_UNIT_MOVE_WITH_TARGET = 2377,
    HERO_REBORN = 2386,
    HERO_EXIT_LOCAL_TELEPORT = 2389,
    HERO_USE_ITEM = 2392,
    HERO_EXPRESSION = 2401,
    HERO_HIT_UNBEATABLE = 2403,
    HERO_RESCUE = 2424,
};

// The logged outcome of a hero report; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerHeroReport(uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
