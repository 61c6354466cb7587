/*
 * Selects one of four per-seat arrays by number and reads the team's entry, so team 1 with counter
 * 2 gives m_seatScores[1].
 */
#include "Game/menu/MatchTeamCounters.h"

#include "Game/game/entities/Actors/PlayGround.h"

#include <array>

int32_t MatchTeamCounter(const PlayGround& ground, int team, int counter)
{
    if (team < 0 || team >= PlayGround::kSeats || counter < 0 || counter > 3)
        return -1;
    const std::array<int32_t, PlayGround::kSeats>* counters[] = {&ground.m_seatValues, &ground.m_seatRanks,
                                                                   &ground.m_seatScores, &ground.m_seatKills};
    return (*counters[counter])[size_t(team)];
}
