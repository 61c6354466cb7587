#pragma once
#include <cstdint>
#include <string>

namespace testkit {

// A packet as a session's send tap saw it: its opcode and body bytes.
struct SentPacket {
    uint16_t code;
    std::string body;
};

} // namespace testkit
