#pragma once
// The flags the screens share with the game core and the start-up (game thread).

// The lobby flow's flags: the login, server and world-introduction screens and the game
// session set them; the lobby manager reads and clears them.
extern bool g_gotProperLang;
extern bool g_mainMenuIsOver;
extern bool g_bCheckServerSelect;
extern bool g_bShowServerSelect;
extern bool g_bShowConnectServerOnly;
// The introduction is due (cleared once it is over, or at the start when this version's
// settings entry says it was seen).
extern bool g_bShowWorldView;
extern bool g_bShowResponbility;
extern bool g_showLocalAquarium;
extern bool g_bHasCheckNetwork;
extern bool g_beforeLogin;
extern bool g_bShowLogin;
extern bool g_bConnecting;
extern bool g_bInAquariumRoom;
extern bool g_isCurrentAquarium;
extern bool g_bChooseGameMode;
extern bool g_bChooseFish;
extern bool g_bChooseAquarium;
extern bool g_bToShopMenuDirectly;
extern bool g_bToGameHallDirectly;
extern bool g_bToGameModeDirectly;
extern bool g_bJoinGameFromFriendList;
extern bool g_enableAdwall;
extern bool g_enableChinaUnionPay;
extern bool g_bCreatRoom;
extern bool g_isCreateMap;

// A match start is timed; a lost connection or a kick stops the timer.
extern bool g_bStartGameOverTimerCount;
// A tutorial waits for its match to begin.
extern bool g_bTuitionBeginGame;
// The server says other players are still loading; play starts on the first frame it is clear.
extern bool g_bWaitOtherPlayerLoading;
// Fonts come from the device rather than from font files.
extern bool s_useDeviceFont;
// A developer switch over movie events: 0 drops them, a positive value lets that many
// through, a negative one lets all through.
extern int g_disable_ui_event;
