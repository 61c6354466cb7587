/*
 * Defines the shared values, which start out empty and zero.
 */
#include "Game/game/SocialValues.h"

std::vector<uint32_t> g_friendIntimacyThresholds;
uint32_t g_guildMasterLeaveValue = 0;
uint32_t g_watchAnyGameValue = 0;
