#pragma once
// The switches the debug console flips: the in-match screens, the guild flags and the
// server-list choice.

extern bool g_use_default_server;
extern bool g_showUIOnly;
extern bool g_showDlgShortCut;
extern bool g_showDlgButtonSwitch;
extern bool g_showDlgHud;
extern bool g_showDlgMini;
// The debug information on the screen (three releases beside the HUD's menu button flip it).
extern bool g_show_debug_info;
extern bool g_disable_judge_guild_member_days;
