#pragma once
#include <cstddef>
#include <deque>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The platform stream, written independently of the library so that tests
// cross-check it: frames (uint16 length with the header, uint16 operation
// code, continuation frames of code 0 for bodies above 65,531 bytes), the
// run-length coder and zip blocks (zlib compress2/uncompress).
namespace wire {

struct Packet {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
};

// The 8-byte handshake: "xhdl", mode, send coding, receive coding, 0.
std::vector<uint8_t> Handshake(uint8_t mode, uint8_t sendType, uint8_t recvType);
// The frames of one packet.
std::vector<uint8_t> Frames(uint16_t opcode, const uint8_t* body, size_t n);
inline std::vector<uint8_t> Frames(uint16_t opcode, const std::vector<uint8_t>& body)
{
    return Frames(opcode, body.data(), body.size());
}

// Codes a plain stream by a connection's coding (0 none, 1 run-length,
// 2 run-length then zip blocks). Each Encode call is one packet's worth:
// runs end with it, and for type 2 it makes one block.
class Encoder {
public:
    enum class Zip { Auto, Stored, Compressed };
    explicit Encoder(int type, Zip zip = Zip::Auto) : m_type(type), m_zip(zip) {}
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& plain);

private:
    std::vector<uint8_t> Rle(const std::vector<uint8_t>& plain);
    int m_type;
    Zip m_zip;
    uint8_t m_escape = 0xF7;
};

// Decodes a coded stream fed in pieces and cuts it into packets.
class Decoder {
public:
    explicit Decoder(int type) : m_type(type) {}
    void Feed(const uint8_t* data, size_t n);
    // The next whole packet; false when none is complete yet.
    bool Next(Packet& out);
    bool Broken() const { return m_broken; }
    // Plain bytes decoded and not yet cut into frames.
    size_t PendingPlain() const { return m_plain.size() - m_plainPos; }

private:
    void Pump();
    int m_type;
    bool m_broken = false;
    std::vector<uint8_t> m_raw;   // zip layer input
    std::vector<uint8_t> m_rleIn; // run-length input
    size_t m_rlePos = 0;
    uint8_t m_escape = 0xF7;
    std::vector<uint8_t> m_plain;
    size_t m_plainPos = 0;
    Packet m_partial;
    std::deque<Packet> m_ready;
};

} // namespace wire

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
