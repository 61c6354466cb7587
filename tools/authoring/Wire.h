#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace authoring {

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
    // Bytes held for packets not yet complete or not yet taken (a server bounds it).
    size_t BufferedBytes() const;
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

} // namespace authoring
