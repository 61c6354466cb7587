#pragma once
// The scripted match's spell: after the client's game packet of the code "match.spell_after"
// names, the second player casts the visual "match.spell_visual" at the hero, and its missile
// flies at "match.spell_speed".
#include "GameServerAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

enum MatchSpellPacket : uint16_t {
    MATCH_SPELL_GO = 583,
};

void MatchSpellSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out);

} // namespace localserver
