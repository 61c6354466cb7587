#pragma once
// The one way the session and the game core tell the screens what changed or what to show. Each
// area has its interface; the menu layer installs its implementation when the program loads (a
// process that links the screens reaches them from its start, as it reached the screens' managers
// before any screen manager ran). Without one (a session run without screens) every call reaches a
// default that shows nothing and reports that nothing was shown.
class ICommonScreens;
class IAccountScreens;
class ISocialScreens;
class IMatchScreens;
class ILobbyScreens;
class IProgressScreens;
class IHudScreens;
class IGameScreens;
class IWorldScreens;
class ITutorialScreens;
class IMenuLayer;

namespace ui {

// What an implementation hands over; a null member keeps what was registered before.
struct ScreenSet {
    ICommonScreens* common = nullptr;
    IAccountScreens* account = nullptr;
    ISocialScreens* social = nullptr;
    IMatchScreens* match = nullptr;
    ILobbyScreens* lobby = nullptr;
    IProgressScreens* progress = nullptr;
    IHudScreens* hud = nullptr;
    IGameScreens* game = nullptr;
    IWorldScreens* world = nullptr;
    ITutorialScreens* tutorial = nullptr;
    IMenuLayer* menus = nullptr;
};

// The menu layer's implementation, which ResetScreens comes back to. The objects outlive every call
// (the menu layer's are static).
void InstallScreens(const ScreenSet& set);
// A test's recording implementation in place of what is installed, until ResetScreens.
void RegisterScreens(const ScreenSet& set);
// Back to what is installed.
void ResetScreens();
// Every area at its default, as in a process without screens, until ResetScreens.
void ClearScreens();

ICommonScreens& Common();
IAccountScreens& Account();
ISocialScreens& Social();
IMatchScreens& Match();
ILobbyScreens& Lobby();
IProgressScreens& Progress();
IHudScreens& Hud();
IGameScreens& Game();
IWorldScreens& World();
ITutorialScreens& Tutorial();
// The menu layer's life and the states that open screens (IMenuLayer.h).
IMenuLayer& Menus();

} // namespace ui
