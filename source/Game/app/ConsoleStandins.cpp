/*
 * Appends each AddClient and ClearAllObjects call to ObjectMgr's registry log, so their order can
 * be read back; the update does nothing, and the switches get their start values.
 */
#include "Game/app/ConsoleStandins.h"

#include "Game/app/SceneStandins.h"

void ObjectServer::AddClient()
{
    ObjectMgr::s_registryLog.push_back("ObjectServer::AddClient");
}

void ObjectServer::Update(int) {}

void ObjectServer::ClearAllObjects()
{
    ObjectMgr::s_registryLog.push_back("ObjectServer::ClearAllObjects");
}

bool ObjectServer::s_enable = true;

bool g_use_default_server = true;
bool g_showUIOnly = false;
bool g_showDlgShortCut = true;
bool g_showDlgButtonSwitch = true;
bool g_showDlgHud = true;
bool g_showDlgMini = true;
bool g_disable_judge_guild_member_days = false;
