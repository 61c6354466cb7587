#pragma once
// Values of the game and its session that the player card reads: the ascending friend-intimacy
// thresholds (one heart step each), the session's guild value compared with 2 (the guild master
// may leave his own guild below it) and its value that, when not 0, allows watching any game.
#include <cstdint>
#include <vector>

extern std::vector<uint32_t> g_friendIntimacyThresholds;
extern uint32_t g_guildMasterLeaveValue;
extern uint32_t g_watchAnyGameValue;
