#pragma once
// The levels the game's functions and the menus' button groups unlock at: rules of the player's
// level that the screens and the aquarium both follow.

// The level each function (UNLOCK_FUNCTION 0..13) unlocks at.
extern const int function_unlock_level[14];
// The level each button group (function type 0..14) of the menus needs.
extern const int locked_func_type_unlock_level[15];

// False without a game or a current user; otherwise the user's level reaches the type's level
// (types outside the table need none).
bool IsFunctionTypeUnlocked(int type);
// No screen registers function buttons, so every function counts as unlocked and tipped.
bool IsFunctionUnlocked(int function);
bool IsFunctionTiped(int function);
