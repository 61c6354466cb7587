#pragma once
#include <sys/socket.h>
#include <cstddef>

// Thin socket layer: fixed return codes and log lines.
namespace net {
int Socket(int domain, int type, int protocol);
int Bind(int fd, const sockaddr* addr, unsigned int len);
int Connect(int fd, sockaddr* addr, unsigned int len);
// Bytes received (0: the peer closed); -2 would block; -1 error.
long Recv(int fd, char* buf, unsigned long len, int flags);
// Bytes sent; -2 would block or no buffers; -1 error.
long Send(int fd, const char* buf, unsigned long len, int flags);
} // namespace net

class SocketOps {
public:
    static bool Nonblocking(int fd);
    static bool DisableNagle(int fd);
    static int Shutdown(int fd, int how);
    static int CloseSocket(int fd);
    static int GetErrorNumber();
};
