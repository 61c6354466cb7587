#pragma once
// For targets that make the game session: the platform client's handler tables are made once per
// process by the first session and freed at exit, before the tables themselves go, so the leak
// check sees only what inputs leaked.
#include "base/network/Session.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"

#include <cstdlib>

inline void FreeSessionHandlersAtExit()
{
    std::atexit([] {
        NetPacketProcessor::ClearHandlers(vkrn::GameServerSession::_handlers);
        NetPacketProcessor::ClearHandlers(vkrn::LobbySession::_handlers);
    });
}
