#pragma once
// The connection signal shown by the home screen and the match HUD: how long the game server
// takes to answer, in three frames.
#include "Game/Network/CGameSession.h"
#include "vkrn_client/GameServerSession.h"

#include <cstdint>

// Frame 0 up to 200 ms, 1 up to 500 ms, 2 beyond that or without a connection.
inline int ServerSignalFrame(bool connected, uint32_t roundTripMs)
{
    constexpr uint32_t good = 200, fair = 500;
    if (!connected || roundTripMs > fair)
        return 2;
    return roundTripMs > good ? 1 : 0;
}

// The frame for the game session's game-server connection as it stands now.
inline int CurrentServerSignalFrame()
{
    CGameSession* session = CGameSession::s_instance.get();
    const vkrn::GameServerSession* server = session ? session->m_client.GetGameServerSession() : nullptr;
    const bool connected = server && server->GetConnection();
    return ServerSignalFrame(connected, connected ? server->GetRoundTrip() : 0);
}
