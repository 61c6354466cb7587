// The damaging proxy forwards what each connection sends while other connections come and go:
// a connection accepted in the middle of a turn must not be served from that turn's poll, which
// has no entry for it.
#include "support/DamagingProxy.h"
#include "support/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Reads from fd until `want` bytes came or two seconds passed.
std::string ReadSome(int fd, size_t want)
{
    std::string got;
    for (int waits = 0; got.size() < want && waits < 200; ++waits) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
    }
    return got;
}

TEST(DamagingProxy, EveryConnectionIsForwardedWhileOthersOpen)
{
    uint16_t targetPort = 0;
    const int target = testkit::ListenLoopback(targetPort);
    ASSERT_GE(target, 0);
    testkit::DamagingProxy proxy;
    ASSERT_NE(proxy.Port(), 0);
    proxy.SetTarget(targetPort);
    // One at a time, each while the ones before it are still open.
    std::vector<int> clients, served;
    for (int n : {1, 2, 3}) {
        const int c = testkit::ConnectLoopback(proxy.Port());
        ASSERT_GE(c, 0);
        clients.push_back(c);
        const int s = ::accept4(target, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(s, 0);
        served.push_back(s);
        const std::string line = "client " + std::to_string(n);
        ASSERT_EQ(::send(c, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
        EXPECT_EQ(ReadSome(s, line.size()), line);
    }
    EXPECT_EQ(proxy.Connections(), 3u);
    for (int fd : clients)
        ::close(fd);
    for (int fd : served)
        ::close(fd);
    ::close(target);
}

} // namespace
