#pragma once
// What session tests share: a packet handed to the session as the network thread hands it, and the
// release of the singletons a test made.
#include "Game/Network/CGameSession.h"
#include "support/DropSingleton.h"
#include "base/network/NetPacket.h"

#include <cstdint>

namespace testkit {

// Hands the session one packet of that code and body (a string or a byte vector, up to 4 KB).
template <class Bytes>
void ReceivePacket(CGameSession& session, uint16_t code, const Bytes& body)
{
    CNetPacket<4096> packet(code);
    packet.Append(body.data(), body.size());
    session.HandlePacket(&packet);
}

} // namespace testkit
