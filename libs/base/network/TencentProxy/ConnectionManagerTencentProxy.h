#pragma once
#include "base/network/TencentProxy/TcpConnectionTencentProxy.h"
#include "base/network/select/TcpConnection.h"

// The manager for gateway connections: everything as M, but its
// connections go through the gateway.
template <class M>
class ConnectionManagerTencentProxy : public M {
public:
    ConnectionBase* CreateConnection() const override { return new TcpConnectionTencentProxy<TcpConnection>(); }
};
