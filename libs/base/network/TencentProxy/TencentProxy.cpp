/*
 * Holds the process-wide gateway endpoint behind a mutex and does the byte and text work for
 * gateway connections. A connect reads a copy of the endpoint, splits it with ParseEndpoint, and
 * later has BuildConnectRequest lay out its first bytes.
 */
#include "base/network/TencentProxy/TcpConnectionTencentProxy.h"

#include "base/thread/Mutex.h"

#include <cstdlib>
#include <string>

namespace {
Mutex s_endpointMutex;
std::string s_endpoint;
} // namespace

void tencent::SetGatewayEndpoint(const char* endpoint)
{
    ScopedLock<Mutex> guard(s_endpointMutex);
    s_endpoint = endpoint ? endpoint : "";
}

std::string tencent::GetGatewayEndpoint()
{
    ScopedLock<Mutex> guard(s_endpointMutex);
    // The copy is made while the lock is held, so a later SetGatewayEndpoint cannot change it
    // under the caller.
    return s_endpoint;
}

bool tencent::ParseEndpoint(const std::string& endpoint, std::string& host, unsigned short& port)
{
    size_t colon = endpoint.find(':');
    host = endpoint.substr(0, colon);
    if (host.empty())
        return false;
    port = kGatewayPort;
    if (colon != std::string::npos) {
        size_t semi = endpoint.find(';', colon + 1);
        // For "gw:15000;7" the colon is at 2 and the semicolon at 8, so 5 characters, "15000", are
        // taken; plain "gw" keeps the default port.
        std::string p = endpoint.substr(colon + 1, semi == std::string::npos ? std::string::npos : semi - colon - 1);
        // A port that does not read whole, or lies outside 1..65535, would silently wrap to another one.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long value = std::strtol(p.c_str(), nullptr, 10);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<unsigned short>(value);
    }
    return true;
}

void tencent::BuildConnectRequest(unsigned char out[kConnectRequestSize], int target, const unsigned char handshake[8])
{
    static const unsigned char kTemplate[16] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xD2, 0x00, 0x00, 0x00, 0xD2, 0x00, 0x00, 0x20};
    std::memcpy(out, kTemplate, sizeof(kTemplate));
    out[0] = 0;
    out[1] = kConnectRequestSize;
    out[4] = 0;
    // Only the low 16 bits of the target travel, high byte first: 0x1234 becomes 0x12, 0x34.
    out[13] = static_cast<unsigned char>((target >> 8) & 0xFF);
    out[14] = static_cast<unsigned char>(target & 0xFF);
    std::memcpy(out + 16, kGatewayKey, 32);
    out[48] = 0;
    // Here the length, 8, counts just the handshake bytes that follow, ending the request at byte
    // 58.
    out[49] = 0;
    out[50] = 8;
    std::memcpy(out + 51, handshake, 8);
}
