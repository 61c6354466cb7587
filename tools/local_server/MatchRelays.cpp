#include "MatchRelays.h"

#include "MatchScript.h"
#include "authoring/LobbyBody.h"

namespace localserver {

namespace {

authoring::LobbyBody& RelayF32(authoring::LobbyBody& b, float v)
{
    return b.Raw(&v, sizeof v);
}

} // namespace

void MatchRelaySwitch(const Scenario& s, uint16_t opcode, std::vector<LobbyReply>& out)
{
    if (opcode == 0 || opcode != s.Number("match.relay_after"))
        return;
    authoring::LobbyBody b;
    // Not a move-state change, moving, the unit.
    b.U8(0).U8(1).I64(int64_t(MatchOtherGuid(s)));
    for (float v : MatchHeroStart(s, s.Number("match.relay_dx")))
        RelayF32(b, v);
    // Direction +x, the speed, no sprint; no team word, so the unit keeps its team.
    for (float v : {1.0f, 0.0f, 0.0f, float(s.Number("match.relay_speed")), 0.0f})
        RelayF32(b, v);
    out.push_back({MATCH_SYNC_POSITION, b.bytes()});
}

} // namespace localserver
