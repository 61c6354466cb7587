#pragma once
// TCP sockets on 127.0.0.1 for the tests' own servers and clients.
#include <cstdint>

namespace testkit {

// A socket listening on 127.0.0.1 at an ephemeral port (address reuse on), its port in `port`;
// -1 when it could not listen (port is then left alone).
int ListenLoopback(uint16_t& port, int backlog = 8);
// A socket connected to 127.0.0.1:port, or -1.
int ConnectLoopback(uint16_t port);

} // namespace testkit
