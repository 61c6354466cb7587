#pragma once
// A scripted user of a lobby: a plain client of the platform stream (handshake, frames,
// run-length coding both ways) written with the authoring wire layer, so that a test can play a
// second player against a server. Every wait is bounded.
#include "authoring/LobbyBody.h"
#include "authoring/Wire.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace testkit {

class ScriptedLobbyUser {
public:
    // The stream's coding from the server: run lengths (the lobby's) or zip blocks too (the game
    // service's).
    explicit ScriptedLobbyUser(int receiveCoding = 1) : m_decoder(receiveCoding) {}
    ~ScriptedLobbyUser();
    ScriptedLobbyUser(const ScriptedLobbyUser&) = delete;
    ScriptedLobbyUser& operator=(const ScriptedLobbyUser&) = delete;

    // Connects to the lobby at 127.0.0.1:port and exchanges the handshakes.
    bool Connect(uint16_t port, int timeoutMs = 2000);
    // Both login steps with that account; true once the second reply lets it in (result 0),
    // with the user id and name it was given.
    bool LogIn(const std::string& account, uint32_t ggi, int timeoutMs = 2000);
    const std::string& UserId() const { return m_userId; }
    const std::string& Name() const { return m_name; }

    bool Send(uint16_t opcode, const std::vector<uint8_t>& body);
    // The next packet of that code within the time-out; packets of other codes that arrive
    // meanwhile are kept for later calls.
    bool Receive(uint16_t opcode, std::vector<uint8_t>& body, int timeoutMs = 2000);

private:
    bool Pump(int timeoutMs);

    int m_fd = -1;
    authoring::wire::Encoder m_encoder{1};
    authoring::wire::Decoder m_decoder{1};
    std::string m_handshake;
    std::deque<authoring::wire::Packet> m_kept;
    std::string m_userId;
    std::string m_name;
};

} // namespace testkit
