#include "Game/menu/MenuScreens.h"

#include "Game/ui/Screens.h"

void RegisterMenuScreens()
{
    ui::ScreenSet set;
    set.common = MenuCommonScreens();
    set.account = MenuAccountScreens();
    set.social = MenuSocialScreens();
    set.match = MenuMatchScreens();
    set.lobby = MenuLobbyScreens();
    set.progress = MenuProgressScreens();
    set.hud = MenuHudScreens();
    set.game = MenuGameScreens();
    set.world = MenuWorldScreens();
    set.tutorial = MenuTutorialScreens();
    set.menus = MenuLayer();
    ui::InstallScreens(set);
}

namespace {

// The session and the game core reached several managers without any screen manager (the
// interruptions, the waits, the tutorial, the UI sounds, the device settings): a process that links
// the screens reaches them from its start.
const bool s_installedAtLoad = [] {
    RegisterMenuScreens();
    return true;
}();

} // namespace
