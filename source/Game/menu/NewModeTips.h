#pragma once
// The new-mode marks of the mode choice screen, kept per user and mode in the per-device
// settings: "0" while the mode is new for the player, "1" once seen or played.
#include "base/utils/kqvString.h"

struct _st_game_mode_data;

// Modes that need at most this level are never new.
constexpr int unlock_new_mode_orig_level = 1;
// Players of this level or above get no marks.
constexpr int show_new_mode_tip_max_level = 40;

// The settings key of a mode's mark for the current user; out is left alone for a null mode.
void GetNewModeTipConfigStr(const _st_game_mode_data* mode, kqv::string_t<64>& out);
// Creates the keys of the modes that unlocked above the first level and have none yet, then
// saves the settings once.
void InitNewModeTipConfig();
// Marks the current match's mode as played ("1") or not ("0") where its mark still says new;
// the settings are saved by the next save.
void SaveModePlayedConfig(bool played);
