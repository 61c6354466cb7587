/*
 * Turns one client packet, whose opcode the scenario picks, into one spell cast added to the
 * replies. It keeps no state, so the same opcode arriving again casts again.
 */
#include "MatchSpells.h"

#include "MatchScript.h"
#include "authoring/LobbyBody.h"

namespace localserver {

namespace {

constexpr uint32_t kMatchSpellId = 1;
// The cast's target record: the target kind, the unit, then its point (the hero's start).
constexpr uint32_t kMatchSpellTargetUnit = 2;

authoring::LobbyBody& SpellF32(authoring::LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

} // namespace

void MatchSpellSwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    // Opcode 0 is turned away first, so a scenario number of 0 casts nothing.
    if (opcode == 0 || opcode != s.Number("match.spell_after"))
        return;
    const uint64_t hero = uint64_t(s.Number("game.character_guid"));
    authoring::LobbyBody b;
    b.I64(int64_t(MatchOtherGuid(s))).U32(kMatchSpellId).U32(uint32_t(s.Number("match.spell_visual")));
    SpellF32(b, float(s.Number("match.spell_speed")));
    b.U32(kMatchSpellTargetUnit).I64(int64_t(hero));
    // The target's point follows its guid as three raw floats, x, y, z in that order.
    for (const char* key : {"game.map_x", "game.map_y", "game.map_z"})
        SpellF32(b, float(s.Number(key)));
    b.U8(1).I64(int64_t(hero));
    out.push_back({MATCH_SPELL_GO, b.bytes()});
}

} // namespace localserver
