#pragma once

// An error code carried by the game's error packets.
using GErrorCode = int;

// The text shown for a game error code.
const char* GetErrorMessage(GErrorCode code);
