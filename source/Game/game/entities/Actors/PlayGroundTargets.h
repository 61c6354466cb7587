#pragma once
// The creature a story level asks the player for, as the target router names it.
class PlayGround;

// The prototype id of the wanted creature: the router's target value itself for target type 2
// (creatures of a prototype), otherwise an index into the ground's item prototype list; -1 when
// nothing is wanted or the index is out of the list.
int StoryWantedCreatureId(const PlayGround& ground);
