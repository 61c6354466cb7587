#pragma once
// What the game's start and end ask of the menu layer: its managers and services made and torn down,
// and the states that open screens. The menu layer installs it with the screens (Screens.h). Without
// it the game makes no menu and no state: a session run without screens.
#include "Game/storekit/StoreTypes.h"

#include <cstdint>

class GameState;
class LGM;
namespace eng {
class IDevice;
}

class IMenuLayer {
public:
    virtual ~IMenuLayer() = default;

    // ---- the process's statics, around every game ----
    // Before the first game: the Flash player with the menus' hooks, and the text parser.
    virtual void InitStatic(eng::IDevice* /*device*/) {}
    // The tables can be read: the UI sounds resolve their names in the sound table.
    virtual void TablesReady() {}
    // After the last game: what the menus made for the process goes.
    virtual void DeleteStatic() {}
    // Where the store reports a purchase; null without screens.
    virtual StorePurchaseCallback PurchaseCallback() { return nullptr; }

    // ---- one game ----
    // A new game forgets what the last game's menus kept.
    virtual void ForgetLastGame() {}
    // The menu managers and the screens' services; the lobby's manager (null without screens).
    virtual LGM* CreateMenus() { return nullptr; }
    // The lobby's manager goes, unregistered first.
    virtual void ReleaseLobbyMenus() {}
    // Every menu manager and service goes (the lobby's first), unregistered first.
    virtual void DestroyMenus() {}
    // The portraits go with the engine's managers, after the scene that draws them.
    virtual void ReleasePortraits() {}
    // The menus' shared pictures leave the texture manager while the driver lives.
    virtual void ReleaseSharedPictures() {}
    // The game is gone: the lobby's flow starts anew with the next one.
    virtual void GameGone() {}

    // ---- the states that open screens (the caller owns them; null without screens) ----
    virtual GameState* NewLobbyState() { return nullptr; }
    virtual GameState* NewMatchState(uint64_t /*heroGuid*/) { return nullptr; }
};
