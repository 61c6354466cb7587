/*
 * Registers itself as observer of the client it owns for as long as it lives, and passes searches
 * and game-mode changes to that client, updating the account screens' current game before each
 * mode change.
 */
#include "Game/Network/ReefgemPlus.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/proto/GameRecords.h"

#include "base/thread/Logger.h"

ReefgemPlus::ReefgemPlus() : m_client(false)
{
    m_client.AddObserver(this);
}

ReefgemPlus::~ReefgemPlus()
{
    LOG_N("ReefgemPlus::~ReefgemPlus(): this[%p]\n", static_cast<void*>(this));
    // Members are destroyed after this body, so the client still exists here and can drop its
    // observer.
    m_client.RemoveObserver(this);
}

int ReefgemPlus::SearchRoom(const RoomSearchAttributes& attributes, unsigned a, unsigned b, unsigned page)
{
    return m_client.SearchRoom(attributes, a, b, page);
}

int ReefgemPlus::SearchRoomByUserName(const char* name, unsigned page)
{
    if (!name || !*name)
        return 0;
    return m_client.SearchRoomByUserName(std::vector<std::string>{name}, page);
}

int ReefgemPlus::SearchRoomByFriends(unsigned page)
{
    return m_client.SearchRoomByFriends(page);
}

int ReefgemPlus::EnterGameMode(const GameInfo& info, const ObjAttrs& attrs)
{
    ui::Account().CurrentGameChanged(info);
    return m_client.EnterGameMode(info, attrs);
}

int ReefgemPlus::LeaveGameMode(const GameInfo& info)
{
    // A default-built GameInfo replaces the shown game, while the client still gets the mode being
    // left.
    ui::Account().CurrentGameChanged(GameInfo());
    return m_client.LeaveGameMode(info);
}
