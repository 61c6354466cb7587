#include "MatchRescue.h"

#include "MatchScript.h"
#include "authoring/LobbyBody.h"
#include "authoring/MatchConfigWriter.h"

namespace localserver {

void MatchRescueConfig(const Scenario& s, authoring::MatchConfig& config)
{
    config.canRescue = s.Number("match.rescue_after") != 0;
}

void MatchRescueSwitch(const Scenario& s, GameClient& c, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0 || opcode != s.Number("match.rescue_after"))
        return;
    const int64_t other = int64_t(MatchOtherGuid(s)), hero = s.Number("game.character_guid");
    // Eaten by nobody in sight: no killer, no item, a slow death, no gift, no rebirth used.
    out.push_back({MATCH_KILL, authoring::LobbyBody().I64(0).I64(other).I32(-1).U8(1).I32(0).I32(0).bytes()});
    c.later.push_back({unsigned(s.Number("match.rescue_ms")),
                       {MATCH_RESCUE_TEAMMATE, authoring::LobbyBody().I64(hero).I64(other).bytes()}});
}

} // namespace localserver
