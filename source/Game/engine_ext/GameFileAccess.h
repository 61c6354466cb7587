#pragma once
// How the game reaches its files through the engine: every engine device made from now on
// runs over the game's file system (its packs searched before the engine's archives), and
// the UI strings, the name map and the word lists are read through the file system of the
// display's device, from the disk while there is none.
namespace gamefiles {

void Install();

} // namespace gamefiles
