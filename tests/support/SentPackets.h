#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

// A packet as a session's send tap saw it: its opcode and body bytes.
struct SentPacket {
    uint16_t code;
    std::string body;
};

// The leading 32-bit ids of the packets sent with that opcode, in order.
inline std::vector<uint32_t> SentIds(const std::vector<SentPacket>& sent, uint16_t code)
{
    std::vector<uint32_t> ids;
    for (const SentPacket& p : sent)
        if (p.code == code && p.body.size() >= 4) {
            uint32_t id = 0;
            std::memcpy(&id, p.body.data(), 4);
            ids.push_back(id);
        }
    return ids;
}

} // namespace testkit
