#pragma once

// The log level the game's static start-up leaves the logger at: errors and warnings unless the
// platform layer chose another (its command line).
extern int g_runLogLevel;
