// Hostile room, game-server, team and game-mode packets through the client
// facade: the first byte picks a code (the lobby's room, team and game-mode
// replies and pushes, the game server's platform codes, or a game packet),
// the second a facade state to start from, the rest is the body. The lobby
// codes go through the lobby session's table, the game-server codes through a
// game-server session; both report to the facade, which updates its room,
// team and matching state and its caches.
#include "base/network/NetPacket.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/vkrn_client.h"
#include "driver/Documents.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstdlib>

namespace {

const uint16_t kLobbyCodes[] = {
    0x2135, 0x2136, 0x2122, 0x2123, 0x2137, 0x2132, 0x2134, 0x4133, 0x4130, 0x4131, 0x4132, 0x2190,
    0x2191, 0x1431, 0x1432, 0x2192, 0x2198, 0x2194, 0x2195, 0x2196, 0x1436, 0x2199, 0x219A, 0x219B,
    0x219C, 0x219D, 0x21A4, 0x21A5, 0x219E, 0x219F, 0x21A0, 0x21A1, 0x21A2, 0x2183, 0x21A3, 0x4153,
};
const uint16_t kGameServerCodes[] = {0x3103, 0x3104, 0x3105, 0x3106, 0x3107, 0x310C, 0x310D, 0x0001, 0x0FFF};

class FuzzClient : public vkrn::vkrn_client {
public:
    FuzzClient() : vkrn::vkrn_client(false) {}
    // Events reach the fan-out only in a running client.
    void ForceClientState(int s) { m_client_state = s; }
};

class FuzzLobby : public vkrn::LobbySession {
public:
    explicit FuzzLobby(vkrn::LobbyObserver* o) : vkrn::LobbySession(o) {}
    void ForceState(int s) { m_state = s; }
};

FuzzClient* client = nullptr;

} // namespace

// The facade lives for the whole run; made here so no input is charged with it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    client = new FuzzClient();
    // Freed at exit, so the leak check sees only what an input leaked; registered now, it runs
    // before the statics the client uses are destroyed.
    std::atexit([] {
        delete client;
        client = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || !client)
        return 0;
    constexpr size_t nLobby = sizeof(kLobbyCodes) / sizeof(kLobbyCodes[0]);
    constexpr size_t nGs = sizeof(kGameServerCodes) / sizeof(kGameServerCodes[0]);
    const size_t pick = data[0] % (nLobby + nGs);
    client->ForceClientState(data[1] % 6);
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    if (pick < nLobby) {
        FuzzLobby lobby(client);
        // Joins and leaves are taken in states 7 and 9; no state that goes to the network.
        lobby.ForceState(data[1] & 0x80 ? 7 : 9);
        lobby.SetState(net::Session::STATE_CONNECTED);
        INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(n), kLobbyCodes[pick]);
        if (n)
            p->Append(body, n);
        lobby.PushRecvPacket(p);
        lobby.Update(1000);
        // A join reply points the facade's game-server session at a server; never connect.
        if (vkrn::GameServerSession* gs = client->GetGameServerSession())
            gs->Stop();
        return 0;
    }
    vkrn::GameServerSession gs(client);
    gs.SetState(net::Session::STATE_CONNECTED);
    INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(n), kGameServerCodes[pick - nLobby]);
    if (n)
        p->Append(body, n);
    gs.PushRecvPacket(p);
    gs.Update(1000);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    constexpr size_t nCodes = sizeof(kLobbyCodes) / sizeof(kLobbyCodes[0]) +
                              sizeof(kGameServerCodes) / sizeof(kGameServerCodes[0]);
    for (size_t code = 0; code < nCodes; ++code)
        for (uint8_t state : {0x02, 0x85})
            for (const std::string& body : SamplePacketBodies())
                seeds.push_back(std::string{static_cast<char>(code), static_cast<char>(state)} + body);
}
