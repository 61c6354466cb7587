#include "Game/ui/Screens.h"

#include "Game/ui/IAccountScreens.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/IMenuLayer.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/IWorldScreens.h"

#include <atomic>

namespace ui {
namespace {

// The interfaces' own bodies are the defaults: they show nothing. The pointers are atomic: the store's
// thread reaches the screens too, and the menu installs its set again with each screen manager.
template <class I>
struct Slot {
    I fallback;
    std::atomic<I*> installed{&fallback};
    std::atomic<I*> current{&fallback};
    // A test's registration stays in place; what it resets to changes.
    void Install(I* given)
    {
        if (!given)
            return;
        I* before = installed.exchange(given);
        current.compare_exchange_strong(before, given);
    }
    void Set(I* given)
    {
        if (given)
            current.store(given);
    }
    void Reset() { current.store(installed.load()); }
    void Clear() { current.store(&fallback); }
    I& Get() const { return *current.load(); }
};

struct Registry {
    Slot<ICommonScreens> common;
    Slot<IAccountScreens> account;
    Slot<ISocialScreens> social;
    Slot<IMatchScreens> match;
    Slot<ILobbyScreens> lobby;
    Slot<IProgressScreens> progress;
    Slot<IHudScreens> hud;
    Slot<IGameScreens> game;
    Slot<IWorldScreens> world;
    Slot<ITutorialScreens> tutorial;
    Slot<IMenuLayer> menus;
};

Registry& Slots()
{
    static Registry registry;
    return registry;
}

} // namespace

// Calls op on each area's slot with the set's member for it.
template <class Op>
void EachSlot(const ScreenSet& set, Op op)
{
    Registry& r = Slots();
    op(r.common, set.common);
    op(r.account, set.account);
    op(r.social, set.social);
    op(r.match, set.match);
    op(r.lobby, set.lobby);
    op(r.progress, set.progress);
    op(r.hud, set.hud);
    op(r.game, set.game);
    op(r.world, set.world);
    op(r.tutorial, set.tutorial);
    op(r.menus, set.menus);
}

void InstallScreens(const ScreenSet& set)
{
    EachSlot(set, [](auto& slot, auto* given) { slot.Install(given); });
}

void RegisterScreens(const ScreenSet& set)
{
    EachSlot(set, [](auto& slot, auto* given) { slot.Set(given); });
}

void ResetScreens()
{
    EachSlot({}, [](auto& slot, auto*) { slot.Reset(); });
}

void ClearScreens()
{
    EachSlot({}, [](auto& slot, auto*) { slot.Clear(); });
}

ICommonScreens& Common() { return Slots().common.Get(); }
IAccountScreens& Account() { return Slots().account.Get(); }
ISocialScreens& Social() { return Slots().social.Get(); }
IMatchScreens& Match() { return Slots().match.Get(); }
ILobbyScreens& Lobby() { return Slots().lobby.Get(); }
IProgressScreens& Progress() { return Slots().progress.Get(); }
IHudScreens& Hud() { return Slots().hud.Get(); }
IGameScreens& Game() { return Slots().game.Get(); }
IWorldScreens& World() { return Slots().world.Get(); }
ITutorialScreens& Tutorial() { return Slots().tutorial.Get(); }
IMenuLayer& Menus() { return Slots().menus.Get(); }

} // namespace ui
