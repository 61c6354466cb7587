#pragma once
// Stand-ins for the switches of subsystems not built yet that the debug console flips: the object
// server, the in-match screens, the guild
// flags and the server-list choice. Each subsystem's own code replaces its part.

#include <cstdint>
#include <map>

class Unit;
// The server-object updates and the units of the match by object id (the units register
// themselves while they live).
class ObjectServer {
public:
    static bool s_enable;
    static Unit* GetUnit(uint64_t guid);
    // Deletes every unit but the local player's fish.
    static void DeleteAllObjects();
    static std::map<uint64_t, Unit*> s_units;
    // Makes the drawn-object manager the registry's client.
    static void AddClient();
    static void Update(int dt);
    // The registry calls are recorded in ObjectMgr's registry log.
    static void ClearAllObjects();
};

extern bool g_use_default_server;
extern bool g_showUIOnly;
extern bool g_showDlgShortCut;
extern bool g_showDlgButtonSwitch;
extern bool g_showDlgHud;
extern bool g_showDlgMini;
extern bool g_disable_judge_guild_member_days;
