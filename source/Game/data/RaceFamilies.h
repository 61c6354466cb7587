#pragma once
// Race families: items name a family to say which fish may wear them; and the races' grades.
#include <cstdint>
#include <string>

// The family that lists the race: the first family row, in ascending id order, that does; -1 when
// none does or the families cannot be read.
int RaceFamilyOfRace(uint32_t raceId);

// Whether the family lists the race (a missing family lists none; race 0 marks empty places).
bool RaceFamilyHasRace(uint32_t familyId, uint32_t raceId);

// The family's name (a "String_Creature" text) in the current language; empty for an unknown family.
std::string GetRaceFamilyName(int familyId);

// The race's grade (its star rating) in half stars; 0 when the race has no row.
int RaceGradeHalves(int raceId);
