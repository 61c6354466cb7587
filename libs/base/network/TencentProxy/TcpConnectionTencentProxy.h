/*
 * Runs a connection through a gateway by overriding the steps of T where the gateway's framing
 * shows. Connect2Server keeps the target number and dials the configured gateway;
 * GetConnectionHeadBuffer wraps T's 8-byte handshake, and _ProcessHeader unwraps the peer's. The
 * buffers created here add or strip chunk headers around T's own coding. The order of the
 * handshakes tells the roles apart: the connecting side sends first, the accepting side receives
 * first.
 */
#pragma once
#include "base/network/TencentProxy/TencentProxyBuffers.h"
#include "base/thread/Logger.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tencent {
// Bytes 0 to 48 of the connect request; the length, byte 4 and the target
// number are filled in.
constexpr unsigned kConnectRequestSize = 59;
constexpr const char* kGatewayKey = "5E0A1D6B8F3E72C4A9B05D1E6F7A2C83";
constexpr unsigned short kGatewayPort = 14000;

// The gateway endpoint, "host:port;number"; empty until configured.
void SetGatewayEndpoint(const char* endpoint);
std::string GetGatewayEndpoint();
// Splits an endpoint; false when it has no host part.
bool ParseEndpoint(const std::string& endpoint, std::string& host, unsigned short& port);
// Builds the 59-byte connect request around an 8-byte handshake.
void BuildConnectRequest(unsigned char out[kConnectRequestSize], int target, const unsigned char handshake[8]);
} // namespace tencent

// A connection through the gateway: opens with the connect request naming
// the target server by number, then carries the stream in chunks.
template <class T>
class TcpConnectionTencentProxy : public T {
public:
    TcpConnectionTencentProxy() = default;
    ~TcpConnectionTencentProxy() override = default;

    // `host` is the target number in decimal; the port is not used.
    int Connect2Server(const char* host, unsigned short port, CONNECTION_COMPRESS_TYPE send,
                       CONNECTION_COMPRESS_TYPE recv) override
    {
        (void)port;
        LOG_N("TcpConnectionTencentProxy::Connect2Server [%s].", host ? host : "");
        // Set before T::Connect2Server, since the connect request carries this number; atoi gives
        // 0 for text that does not start with a number.
        m_target = host ? std::atoi(host) : 0;
        // Drops a head built for an earlier connect, which would still name the old target.
        m_built = false;
        std::string gwHost;
        unsigned short gwPort = 0;
        if (!tencent::ParseEndpoint(tencent::GetGatewayEndpoint(), gwHost, gwPort)) {
            LOG_W("TcpConnectionTencentProxy::Connect2Server: no gateway endpoint");
            return -1;
        }
        LOG_N("TcpConnectionTencentProxy::Connect2Server proxy[%s:%u].", gwHost.c_str(), static_cast<unsigned>(gwPort));
        int r = T::Connect2Server(gwHost.c_str(), gwPort, send, recv);
        return r;
    }

    // T was given the gateway's address, so the match is made on the target number instead, and
    // the port plays no part.
    bool IsConnectedTo(const char* host, unsigned short) const override
    {
        return this->IsOpen() && !this->IsShuttingDown() && host && std::atoi(host) == m_target;
    }

    // Builds the head once and returns the same bytes on later calls. The role is read only at
    // that first build, so a peer handshake arriving afterwards cannot turn a connect request into
    // a reply. If T has no 8-byte handshake to give, nothing is cached and the next call tries
    // again.
    const unsigned char* GetConnectionHeadBuffer(unsigned long& size) override
    {
        if (!m_built) {
            unsigned long n = 0;
            const unsigned char* hs = T::GetConnectionHeadBuffer(n);
            if (!hs || n != 8) {
                size = 0;
                return nullptr;
            }
            if (!this->IsPeerHandshakeReceived()) {
                tencent::BuildConnectRequest(m_connectHeader, m_target, hs);
                m_headSize = tencent::kConnectRequestSize;
            } else {
                // The reply is one ordinary chunk: its big-endian length 10 counts the 2 length
                // bytes and the 8 of the handshake.
                m_connectHeader[0] = 0;
                m_connectHeader[1] = 10;
                std::memcpy(m_connectHeader + 2, hs, 8);
                m_headSize = 10;
            }
            m_built = true;
        }
        size = m_headSize;
        return m_connectHeader;
    }

    // The connecting side waits for 2 length bytes plus the 8-byte handshake; the accepting side
    // for a 10-byte header plus the handshake.
    unsigned int _GetRecvHeaderSize() override { return this->IsHandshakeSent() ? 10 : 18; }

    bool _ProcessHeader(const char* header) override
    {
        const auto* h = reinterpret_cast<const unsigned char*>(header);
        if (this->IsHandshakeSent()) {
            unsigned chunk = (h[0] << 8) | h[1];
            if (chunk < 10) {
                LOG_W("TcpConnectionTencentProxy::_ProcessHeader, chunk of %u bytes cannot hold the handshake", chunk);
                return false;
            }
            // T takes the handshake first, and the receive buffer is fetched after that. A chunk
            // length of 110, for example, leaves 110 - 10 = 100 stream bytes; unless the buffer is
            // told, it would read the next two of them as a new chunk length.
            if (!T::_ProcessHeader(header + 2))
                return false;
            // Stream bytes that shared the handshake's chunk.
            if (auto* rb = this->GetRecvBuffer())
                SetOpenChunk(rb, chunk - 10);
            return true;
        }
        char ip[INET_ADDRSTRLEN] = "";
        in_addr a;
        // Bytes 2 to 5 hold the client's IPv4 address in network order, as in_addr wants it, so
        // they are copied unswapped. The port follows big-endian: 0x1F 0x90 gives 8080.
        std::memcpy(&a, h + 2, 4);
        inet_ntop(AF_INET, &a, ip, sizeof(ip));
        unsigned short port = static_cast<unsigned short>((h[6] << 8) | h[7]);
        LOG_N("TcpConnectionTencentProxy::_ProcessHeader, proxy[%s:%d] -> client[%s:%d]", this->GetHost().c_str(),
              this->GetPort(), ip, port);
        // Records the real client as the peer, since the socket itself ends at the gateway.
        this->SetPeer(ip, port);
        return T::_ProcessHeader(header + 10);
    }

    // Both roles send chunks with the same 2-byte header, so only the coding matters here.
    SendBuffer* _CreateSendBuffer(CONNECTION_COMPRESS_TYPE type) override
    {
        switch (type) {
        case CONNECTION_COMPRESS_NONE:
            return new SendBufferTencentProxy<SendBuffer>();
        case CONNECTION_COMPRESS_RLE:
            return new SendBufferTencentProxy<SendBufferRLECompressed>();
        case CONNECTION_COMPRESS_ZIP:
            return new SendBufferTencentProxy<SendBufferZipCompressed>();
        default:
            return nullptr;
        }
    }

    // The role matters on receipt: the connecting side strips 2-byte chunk headers, the accepting
    // side 10-byte ones.
    RecvBuffer* _CreateRecvBuffer(unsigned int capacity, CONNECTION_COMPRESS_TYPE type) override
    {
        bool client = this->IsHandshakeSent();
        switch (type) {
        case CONNECTION_COMPRESS_NONE:
            return client ? static_cast<RecvBuffer*>(new RecvBufferTencentProxy<RecvBuffer>(capacity))
                          : new RecvBufferTencentProxy_Srv<RecvBuffer>(capacity);
        case CONNECTION_COMPRESS_RLE:
            return client ? static_cast<RecvBuffer*>(new RecvBufferTencentProxy<RecvBufferRLECompressed>(capacity))
                          : new RecvBufferTencentProxy_Srv<RecvBufferRLECompressed>(capacity);
        case CONNECTION_COMPRESS_ZIP:
            return client ? static_cast<RecvBuffer*>(new RecvBufferTencentProxy<RecvBufferZipCompressed>(capacity))
                          : new RecvBufferTencentProxy_Srv<RecvBufferZipCompressed>(capacity);
        default:
            return nullptr;
        }
    }

    int GetTarget() const { return m_target; }

private:
    // SetOpenChunk belongs to the template and not to RecvBuffer, so each coding's type is tried
    // in turn. A buffer of the accepting side matches none and is left unchanged.
    static void SetOpenChunk(RecvBuffer* rb, unsigned remaining)
    {
        if (auto* a = dynamic_cast<RecvBufferTencentProxy<RecvBuffer>*>(rb))
            a->SetOpenChunk(remaining);
        else if (auto* b = dynamic_cast<RecvBufferTencentProxy<RecvBufferRLECompressed>*>(rb))
            b->SetOpenChunk(remaining);
        else if (auto* c = dynamic_cast<RecvBufferTencentProxy<RecvBufferZipCompressed>*>(rb))
            c->SetOpenChunk(remaining);
    }

    unsigned char m_connectHeader[tencent::kConnectRequestSize] = {};
    unsigned long m_headSize = 0;
    bool m_built = false;
    int m_target = 0;
};
