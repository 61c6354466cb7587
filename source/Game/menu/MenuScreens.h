#pragma once
// The menu layer's side of the screens' interfaces: one implementation an area, each calling the
// screens it names while they exist. Registered when the first screen manager starts.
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

ICommonScreens* MenuCommonScreens();
IAccountScreens* MenuAccountScreens();
ISocialScreens* MenuSocialScreens();
IMatchScreens* MenuMatchScreens();
ILobbyScreens* MenuLobbyScreens();
IProgressScreens* MenuProgressScreens();
IHudScreens* MenuHudScreens();
IGameScreens* MenuGameScreens();
IWorldScreens* MenuWorldScreens();
ITutorialScreens* MenuTutorialScreens();
// The menu layer's life and the states that open screens.
IMenuLayer* MenuLayer();

// Installs every area's implementation; done when the program loads and by each screen manager.
void RegisterMenuScreens();
