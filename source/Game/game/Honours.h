#pragma once
// The honour tables of the mode synchronisation: levels by points, their groups and the ranks
// of the top group. Every lookup answers 0 outside the tables.

int GetHonorGroup(int level);
int GetTopHonorGroupMinLevel();
// The first level of an honour group; 0 outside the table.
int GetHonorGroupFirstLevel(int group);
// How many honour groups the tables configure.
int GetHonorGroupCount();
int GetHonorPoint(int index);
int GetHonorId(int index);
int GetTopHonorRank(int index);
// The honour level of a number of points: the last level starting at or below them.
int GetHonorLevelOfPoints(int points);
