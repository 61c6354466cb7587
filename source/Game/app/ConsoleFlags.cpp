/*
 * Start values of the console switches: the four in-match screens begin shown, the debug
 * information hidden.
 */
#include "Game/app/ConsoleFlags.h"

bool g_use_default_server = true;
bool g_showUIOnly = false;
bool g_showDlgShortCut = true;
bool g_showDlgButtonSwitch = true;
bool g_showDlgHud = true;
bool g_showDlgMini = true;
bool g_show_debug_info = false;
bool g_disable_judge_guild_member_days = false;
