/*
 * Wraps the POSIX socket calls so that callers get plain return codes and failures of most calls
 * leave a log line. Recv and Send fold errno into two negative results, -2 for "try again later"
 * and -1 for a real error, so a caller's loop need not look at errno itself.
 */
#include "base/network/SocketOps.h"

#include "base/thread/Logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

int net::Socket(int domain, int type, int protocol)
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into a program started by exec.
    int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        LOG_E("socket() error: [%d]", errno);
    return fd;
}

int net::Bind(int fd, const sockaddr* addr, unsigned int len)
{
    int r = ::bind(fd, addr, len);
    if (r < 0) {
        // Saved at once, because inet_ntop and the logging may change errno.
        int err = errno;
        char text[INET_ADDRSTRLEN] = "?";
        int port = 0;
        // Only IPv4 addresses are printed; any other family is logged as "?:0".
        if (addr && addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
            port = ntohs(in->sin_port);
        }
        LOG_E("bind() error:[%d], addr[%s:%d]", err, text, port);
    }
    return r;
}

int net::Connect(int fd, sockaddr* addr, unsigned int len) { return ::connect(fd, addr, len); }

long net::Recv(int fd, char* buf, unsigned long len, int flags)
{
    ssize_t r = ::recv(fd, buf, len, flags);
    if (r >= 0)
        return static_cast<long>(r);
    int err = errno;
    if (err == EWOULDBLOCK || err == EAGAIN) {
        // The normal end of every drain of a non-blocking socket: not worth a line by default.
        LOG_D("recv() return: [EWOULDBLOCK]");
        return -2;
    }
    LOG_W("recv() error: [%d]", err);
    return -1;
}

long net::Send(int fd, const char* buf, unsigned long len, int flags)
{
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process; with it the call fails and gives -1.
    ssize_t r = ::send(fd, buf, len, flags | MSG_NOSIGNAL);
    if (r >= 0)
        return static_cast<long>(r);
    int err = errno;
    if (err == EWOULDBLOCK || err == EAGAIN) {
        LOG_W("send() return: [EWOULDBLOCK]");
        return -2;
    }
    if (err == ENOBUFS) {
        LOG_W("send() return: [ENOBUFS]");
        return -2;
    }
    LOG_E("send() error:[%d]", err);
    return -1;
}

bool SocketOps::Nonblocking(int fd)
{
    // The current flags are read first so that F_SETFL adds O_NONBLOCK without clearing the
    // others.
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SocketOps::DisableNagle(int fd)
{
    int one = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0;
}

int SocketOps::Shutdown(int fd, int how) { return ::shutdown(fd, how); }

// The shutdown ends the connection even if another descriptor still refers to the socket; its
// result is ignored and close's is returned.
int SocketOps::CloseSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    return ::close(fd);
}

int SocketOps::GetErrorNumber() { return errno; }
