#pragma once
// What session tests share: a packet handed to the session as the network thread hands it, and the
// release of the singletons a test made.
#include "Game/Network/CGameSession.h"
#include "support/DropSingleton.h"
#include "support/SentPackets.h"
#include "base/network/NetPacket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Hands the session one packet of that code and body (a string or a byte vector, up to 4 KB).
template <class Bytes>
void ReceivePacket(CGameSession& session, uint16_t code, const Bytes& body)
{
    CNetPacket<4096> packet(code);
    packet.Append(body.data(), body.size());
    session.HandlePacket(&packet);
}

// Keeps each packet the session sends in `sent` (which must outlive the session's sends), as a record made
// of its code and body: a SentPacket, a pair, or a test's own.
template <class Sent = SentPacket>
void KeepSentPackets(CGameSession& session, std::vector<Sent>& sent)
{
    session.m_sendTap = [&sent](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string(reinterpret_cast<const char*>(p.Data()), p.Size())});
    };
}

} // namespace testkit
