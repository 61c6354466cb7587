#pragma once
// The play ground's per-team counters as the result screens read them.
#include <cstdint>

class PlayGround;

// Team's counter 0 to 3 (the seat values, ranks, scores and kills); -1 for a team outside the
// seats or a counter that does not exist.
int32_t MatchTeamCounter(const PlayGround& ground, int team, int counter = 0);
