#pragma once
#include "base/network/NetPacket.h"
#include "base/network/NetTypes.h"
#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <string>

class ConnectionManagerBase;
namespace net {
class Session;
}

// The protocol end of one TCP connection: the 8-byte handshake ("xhdl", mode,
// the sender's send and receive coding, 0), frames of uint16 length (header
// included) and uint16 operation code, and the coded send and receive buffers.
class ConnectionBase {
public:
    static constexpr unsigned kHandshakeSize = 8;
    static constexpr uint16_t kMaxFrameBody = 0xFFFB;
    // Largest packet assembled from continuation frames.
    static constexpr uint32_t kMaxPacketBody = 16u << 20;

    explicit ConnectionBase(unsigned int recvCapacity);
    virtual ~ConnectionBase();
    ConnectionBase(const ConnectionBase&) = delete;
    ConnectionBase& operator=(const ConnectionBase&) = delete;

    virtual bool IsConnectedTo(const char* host, unsigned short port) const;
    // Blocking connect (bounded by Connecter's time-out); 0 or -1.
    virtual int Connect2Server(const char* host, unsigned short port, CONNECTION_COMPRESS_TYPE send,
                               CONNECTION_COMPRESS_TYPE recv);
    // Asks the worker to write.
    virtual void PushSend() = 0;
    virtual int DoPushSend() { return 1; }
    virtual void Close();
    // elapsedMs since the last call; closes 5 s after the first call.
    virtual void Shutdown(unsigned int elapsedMs);
    // This side's handshake (size 0 while no session is attached).
    virtual const unsigned char* GetConnectionHeadBuffer(unsigned long& size);
    virtual unsigned int _GetRecvHeaderSize() { return kHandshakeSize; }
    virtual bool _ProcessHeader(const char* header);
    virtual SendBuffer* _CreateSendBuffer(CONNECTION_COMPRESS_TYPE type);
    virtual RecvBuffer* _CreateRecvBuffer(unsigned int capacity, CONNECTION_COMPRESS_TYPE type);

    void SetSockfd(int fd);
    int GetSockfd() const { return m_fd; }
    bool InitSendBuffer(CONNECTION_COMPRESS_TYPE type);
    bool InitRecvBuffer(CONNECTION_COMPRESS_TYPE type);

    // Where received socket bytes go: the handshake area first, then the ring.
    char* GetWriteBuffer(unsigned int& size);
    void ReportWritenSize(unsigned int n);
    // Processes what arrived: the peer's handshake, then whole packets.
    void OnRead();

    bool _WritePacketToBuffer(const INetPacket& packet);
    // Builds a packet with `write` straight in a plain send buffer and frames it there: 1 when it
    // is queued, 0 when it is refused as _WritePacketToBuffer refuses, -1 when the buffer codes its
    // stream or is missing (the caller builds the packet apart and nothing was written).
    using PacketWriter = void (*)(INetPacket& packet, const void* what);
    int _WritePacketInPlace(PacketWriter write, const void* what);
    // Decodes what the receive buffer holds and returns the whole frames among it as one frame
    // block stamped with `now` (null when none is complete yet); a partial frame waits for its
    // rest. The session cuts the block into packets on its own thread.
    INetPacket* _ReadFramesFromBuffer(uint32_t now);

    // Drops queued output.
    void ClearSendBuffer();
    // Output is queued that the worker has not written yet.
    bool HasPendingSend();

    // Attaching takes the session's coding types now, on the attaching thread:
    // the worker never calls the session's virtuals.
    void SetSession(net::Session* s);
    net::Session* GetSession() const { return m_session; }
    void SetManager(ConnectionManagerBase* m) { m_manager = m; }
    ConnectionManagerBase* GetManager() const { return m_manager; }

    bool IsOpen() const { return m_open; }
    bool IsShuttingDown() const { return m_shuttingDown; }
    bool IsHandshakeSent() const { return m_headSent; }
    void MarkHandshakeSent() { m_headSent = true; }
    bool IsPeerHandshakeReceived() const { return m_peerHead; }
    // Set when the peer broke the protocol (the connection closes).
    bool HasProtocolError() const { return m_protocolError; }

    SendBuffer* GetSendBuffer() const { return _send_buf_ex; }
    RecvBuffer* GetRecvBuffer() const { return _recv_buf_ex; }
    RwLock& GetLock() { return m_lock; }

    const std::string& GetHost() const { return m_host; }
    unsigned short GetPort() const { return m_port; }
    void SetPeer(const char* host, unsigned short port);

    uint32_t GetBytesSent() const { return m_bytesSent; }
    uint32_t GetBytesRecv() const { return m_bytesRecv; }
    uint32_t GetLastSendTime() const { return m_lastSendTime; }
    uint32_t GetSendCount() const { return m_sendCount; }
    uint32_t GetReadCount() const { return m_readCount; }
    uint32_t GetCreateTime() const { return m_createTime; }

    static std::atomic<int> s_total_cnt;

protected:
    void ProtocolError(const char* what);
    // A packet that must not be sent, with the reason logged.
    static bool Refuse(const INetPacket& packet);
    void FreeBuffers();

    SendBuffer* _send_buf_ex = nullptr;
    std::atomic<net::Session*> m_session{nullptr};
    std::atomic<int> m_sessionSndType{0};
    std::atomic<int> m_sessionRcvType{0};
    std::atomic<uint32_t> m_bytesSent{0};
    std::atomic<uint32_t> m_bytesRecv{0};
    std::atomic<uint32_t> m_lastSendTime;
    std::atomic<uint32_t> m_sendCount{0};
    std::atomic<uint32_t> m_readCount{0};
    RwLock m_lock;
    RecvBuffer* _recv_buf_ex = nullptr;
    unsigned int m_recvCapacity;

    char* m_headerArea = nullptr;
    unsigned int m_headerGot = 0;

    // Frame blocks: bytes decoded and not handed on yet, of which the first m_framed are whole
    // frames; the bodies of the continuation frames of the packet under way so far.
    static constexpr unsigned kFrameBlockBytes = 65536;
    // A smaller run of frames goes on in a block of its own size, keeping the big one.
    static constexpr unsigned kFrameBlockCopy = 16384;
    void ResetFrames();
    // Checks the frames that arrived since the last call; false on a protocol error.
    bool WalkFrames();
    INetPacket* m_frames = nullptr;
    uint32_t m_framed = 0;
    uint32_t m_continued = 0;
    // Where a plain stream's next receive may land in the frame block itself (null when it goes
    // to the ring); m_recvDirect tells ReportWritenSize which of the two it filled.
    char* FrameBlockWriteArea(unsigned int& size);
    bool m_recvPlain = false;
    bool m_recvDirect = false;

    std::atomic<bool> m_headSent{false};
    std::atomic<bool> m_peerHead{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_protocolError{false};
    int32_t m_shutdownCountdown = 0;
    std::atomic<bool> m_shuttingDown{false};

    std::atomic<int> m_fd{-1};
    unsigned short m_port = 0;
    std::string m_host;
    std::atomic<ConnectionManagerBase*> m_manager{nullptr};
    uint32_t m_createTime;

    // Guards the send buffer pointer against replacement by the handshake
    // while a sender writes into it. Held for a few instructions per packet.
    RwLock m_sendBufGuard;
    unsigned char m_head[kHandshakeSize] = {};
};

// Opens the TCP connection of a ConnectionBase.
class Connecter {
public:
    // Upper bound for one connect attempt.
    static unsigned int s_connectTimeoutMs;

    Connecter(const char* localAddress, unsigned int localPort);
    bool Connect(ConnectionBase* conn, const char* host, unsigned short port, CONNECTION_COMPRESS_TYPE send,
                 CONNECTION_COMPRESS_TYPE recv);

private:
    uint32_t m_localAddr;
    unsigned int m_localPort;
};
