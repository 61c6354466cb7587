/*
 * Gives the shared screen flags their storage and start values: the program begins before login,
 * with the world introduction due and device fonts in use. They are plain globals without a lock,
 * so access stays on one thread.
 */
#include "Game/ui/MenuFlags.h"

bool g_gotProperLang = false;
bool g_mainMenuIsOver = false;
bool g_bCheckServerSelect = false;
bool g_bShowServerSelect = false;
bool g_bShowConnectServerOnly = true;
bool g_bShowWorldView = true;
bool g_bShowResponbility = false;
bool g_showLocalAquarium = false;
bool g_bHasCheckNetwork = false;
bool g_beforeLogin = true;
bool g_bShowLogin = false;
bool g_bConnecting = false;
bool g_bInAquariumRoom = false;
bool g_isCurrentAquarium = false;
bool g_bChooseGameMode = false;
bool g_bChooseFish = false;
bool g_bChooseAquarium = false;
bool g_bToShopMenuDirectly = false;
bool g_bToGameHallDirectly = false;
bool g_bToGameModeDirectly = false;
bool g_bJoinGameFromFriendList = false;
bool g_enableAdwall = false;
bool g_enableChinaUnionPay = false;
bool g_bCreatRoom = false;
bool g_isCreateMap = false;

bool g_bStartGameOverTimerCount = false;
bool g_bTuitionBeginGame = false;
bool g_bWaitOtherPlayerLoading = false;
bool s_useDeviceFont = true;
// Starts negative so that movie events pass unfiltered; a start at 0 would drop them.
int g_disable_ui_event = -1;
