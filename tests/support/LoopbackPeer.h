#pragma once
#include "authoring/Wire.h"

#include <cstddef>
#include <deque>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The platform stream's framing and coding live in the authoring library.
namespace wire = authoring::wire;

// A server on 127.0.0.1 (an ephemeral port) that speaks the platform stream
// to one client at a time: the fake lobby and game server of the tests. Every
// call is bounded by its time-out; nothing here runs a thread.
class LoopbackPeer {
public:
    struct Options {
        uint8_t mode = 2;     // handshake mode
        uint8_t sendType = 1; // how the peer codes what it sends
        uint8_t recvType = 1; // how the peer expects the client to code
        wire::Encoder::Zip zip = wire::Encoder::Zip::Auto;
    };

    LoopbackPeer();
    explicit LoopbackPeer(const Options& options);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    // Listening port (bound at construction).
    uint16_t Port() const { return m_port; }
    const char* Host() const { return "127.0.0.1"; }

    // Waits for the client to connect.
    bool Accept(int timeoutMs = 3000);
    // Reads the client's 8-byte handshake.
    bool ReadHandshake(uint8_t out[8], int timeoutMs = 3000);
    // Sends the peer's handshake with its options.
    bool SendHandshake();
    // Accept, read the client's handshake, answer with ours.
    bool AcceptAndHandshake(int timeoutMs = 3000);

    // Frames, codes and sends one packet.
    bool SendPacket(uint16_t opcode, const std::vector<uint8_t>& body);
    bool SendPacket(uint16_t opcode, const std::string& body)
    {
        return SendPacket(opcode, std::vector<uint8_t>(body.begin(), body.end()));
    }
    // Sends bytes as they are (already coded, or hostile).
    // The bytes SendPacket would send for each body in turn, gathered (to send in one go).
    std::vector<uint8_t> EncodePackets(uint16_t opcode, const std::vector<std::vector<uint8_t>>& bodies);
    bool SendRaw(const void* data, size_t n);
    bool SendRaw(const std::vector<uint8_t>& bytes) { return SendRaw(bytes.data(), bytes.size()); }

    // Exactly n raw bytes from the client (no decoding).
    bool ReadRaw(uint8_t* out, size_t n, int timeoutMs = 3000);

    // The next packet from the client, decoded by recvType.
    bool ReceivePacket(wire::Packet& out, int timeoutMs = 3000);
    // True once the client closed the connection (waits up to timeoutMs).
    bool WaitClientClosed(int timeoutMs = 3000);
    // Closes the accepted connection (the listener stays).
    void CloseClient();

    // The accepted connection's socket (-1 while none), for a driver that moves bulk bytes itself.
    int ClientSocket() const { return m_client; }
    // Bytes the client sent, as received (after its handshake).
    size_t RawReceived() const { return m_rawReceived; }
    const Options& GetOptions() const { return m_opt; }

private:
    bool ReadSome(int timeoutMs);

    Options m_opt;
    int m_listen = -1;
    int m_client = -1;
    uint16_t m_port = 0;
    wire::Encoder m_encoder;
    wire::Decoder m_decoder;
    size_t m_rawReceived = 0;
    bool m_clientClosed = false;
};

} // namespace testkit
