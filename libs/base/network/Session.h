#pragma once
#include "base/network/Connection.h"
#include "base/network/NetPacket.h"
#include "base/utils/Fatal.h"
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

class ConnectionBase;
class NetPacketProcessor;

// Handler results.
enum {
    HANDLE_KILL_SESSION = -2, // the session is killed
    HANDLE_WARNING = 2,       // logged as a warning
    HANDLE_ERROR = 3,         // logged as an error
    HANDLE_KEEP_PACKET = 4,   // the handler keeps the packet (frees it with INetPacket::Free)
};

// One entry of a session class's handler table.
class SessionHandler {
public:
    virtual int Execute(NetPacketProcessor* processor, INetPacket& packet) = 0;
    virtual ~SessionHandler() = default;
};

using SessionHandlerMap = std::map<uint16_t, SessionHandler*>;

// Logs a message whose required fields ran past its body.
void LogCutOffMessage(const INetPacket& packet);

// Decodes the packet into `message`. False (logged with the code) when the
// body ended inside a required field; a reply whose result was read and is a
// failure still counts as decoded, since a refusal carries nothing more.
template <class M>
bool DecodeMessage(M& message, INetPacket& packet)
{
    message.loadFromNetPack(packet);
    if (!packet.ReadFailed())
        return true;
    if constexpr (requires { message.m_errCode; }) {
        if (message.m_errCode != 0)
            return true;
    }
    LogCutOffMessage(packet);
    return false;
}

// Decodes the packet into an M and calls the session's member handler.
template <class S, class M>
class SessionHandlerT : public SessionHandler {
public:
    using Handler = int (S::*)(const M&);
    explicit SessionHandlerT(Handler h) : m_handler(h) {}

    int Execute(NetPacketProcessor* processor, INetPacket& packet) override
    {
        REEF_CHECK(processor != nullptr, "handler run without a session");
        M message;
        if constexpr (requires { message.m_opcode; })
            message.m_opcode = packet.GetOpcode();
        if (!DecodeMessage(message, packet))
            return HANDLE_ERROR;
        return (static_cast<S*>(processor)->*m_handler)(message);
    }

private:
    Handler m_handler;
};

// Queues received packets (any thread) and dispatches them on the game thread.
class NetPacketProcessor {
public:
    using RecvQueue = DoubleBufferQueue<INetPacket*, 32, &INetPacket::Free, RwLock>;

    NetPacketProcessor();
    virtual SessionHandlerMap& GetHandler();
    virtual int HandlePacket(INetPacket& packet);
    // Takes ownership of the packet and queues it for Update.
    virtual void PushRecvPacket(INetPacket* packet);
    // The network worker's way in: the same queueing without a virtual call, so a session
    // whose destructor has begun (its type changing) is never dispatched through.
    void QueueRecvPacket(INetPacket* packet);
    // The same for several packets, in order, under one taking of the queue's lock.
    void QueueRecvPackets(INetPacket** packets, unsigned count);
    virtual int Kill() { return 0; }
    virtual int IsActive() const { return 1; }
    virtual ~NetPacketProcessor();

    // Dispatches at most one buffer (32) of packets; their number, or -1.
    int Update();
    // Throws away what is queued and what Update took and has not handled yet; on the
    // dispatching thread (a handler may call it).
    void ClearRecvPacket();
    uint32_t GetLastRecvTime() const { return m_lastRecvTime; }

    template <class S, class M>
    static void RegisterHandler(unsigned short opcode, int (S::*handler)(const M&))
    {
        REEF_CHECK(S::_handlers.count(opcode) == 0, "handler for opcode 0x%.4X registered twice", opcode);
        S::_handlers[opcode] = new SessionHandlerT<S, M>(handler);
    }
    // Deletes the handlers of a table.
    static void ClearHandlers(SessionHandlerMap& table);

protected:
    // The next received packet, handed to the caller (dispatching thread); null when nothing
    // waits.
    INetPacket* TakeRecvPacket();

    std::atomic<uint32_t> m_lastRecvTime;
    RecvQueue m_recvQueue;

private:
    static constexpr unsigned kRecvTake = 32;
    // The next packet to handle: the next frame of the block being cut, then those taken out of
    // the queue at once, then the queue's read buffer; null when all are empty.
    INetPacket* NextRecvPacket();
    // The next packet of the frame block being cut; null at its end.
    INetPacket* NextFromBlock();
    // A handled packet: the recycled one stays for the next frame, any other is freed.
    void Dispose(INetPacket*& packet);

    INetPacket* m_taken[kRecvTake] = {};
    unsigned m_takenAt = 0;
    unsigned m_takenCount = 0;
    // The frame block being cut into packets and the offset of its next frame.
    INetPacket* m_block = nullptr;
    uint32_t m_blockPos = 0;
    // Frames are copied into this one packet, again and again while it stays warm in this
    // thread's cache, unless a handler keeps it.
    INetPacket* m_recycled = nullptr;
    // The packet that continuation frames are joined into.
    INetPacket* m_joining = nullptr;
};

namespace net {

// The application end of one connection. States: 0 created, 1 and 2 active
// (2 once connected), 3 disabled.
class Session : public NetPacketProcessor {
public:
    enum { STATE_CREATED = 0, STATE_ACTIVE = 1, STATE_CONNECTED = 2, STATE_DISABLED = 3 };
    static constexpr uint32_t kRecvTimeOutMs = 3600000;

    Session();
    int Kill() override;
    int IsActive() const override;
    ~Session() override;

    virtual int OnCreate() { return 0; }
    virtual int OnDestroy() { return 0; }
    virtual int OnUpdate() { return 0; }
    virtual int OnDisable() { return 0; }
    virtual int ShutdownSession();
    virtual int KillSession();
    virtual void OnShutDownSession() {}
    virtual uint32_t CheckTimeOut(unsigned int now);
    virtual int Kick(unsigned int /*reason*/) { return 0; }
    virtual int GetConnectionSndCompressType() { return 1; }
    virtual int GetConnectionRcvCompressType() { return 1; }
    virtual bool PushSendPacket(const INetPacket& packet);

    // Game thread, once per frame: acts on a lost connection and a passed
    // kill deadline, runs OnUpdate, then dispatches.
    int Update(unsigned int now);

    void SetConnection(ConnectionBase* connection);
    ConnectionBase* GetConnection() const { return m_connection; }
    // Detaches, closes and deletes the connection; when this returns no worker
    // touches the session any more. ~Session does this first, before any of
    // its members go. The worker reaches a session only through non-virtual
    // members of this base (QueueRecvPacket(s), OnConnectionLost) and through
    // the coding types its connection took when the session was attached, so
    // a derived destructor may run while the worker still serves the
    // connection.
    void DeleteConnection();

    // Any message with toNetPack(INetPacket&), queued as SendWritten queues it.
    template <class C>
    bool SendCmd(const C& cmd)
    {
        return SendWritten([](INetPacket& p, const void* c) { static_cast<const C*>(c)->toNetPack(p); }, &cmd);
    }
    // Queues the packet that `write` builds: straight in the send buffer where the connection's
    // output is plain (its body is copied once), else in a stack packet through PushSendPacket.
    bool SendWritten(ConnectionBase::PacketWriter write, const void* what);
    void ClearSendPacket();

    int GetState() const { return m_state; }
    void SetState(int s) { m_state = s; }
    uint32_t GetLastSendTime() const { return m_lastSendTime; }
    void SetKillDeadline(uint32_t when) { m_killDeadline = when; }

    // Called by the connection (any thread) when it closes; the session is
    // killed on its own thread at the next Update.
    void OnConnectionLost() { m_connectionLost = true; }
    bool IsConnectionLost() const { return m_connectionLost; }

    static std::atomic<int> s_total_cnt;

protected:
    // A packet of this session is in the send buffer: the worker is asked to write.
    void Queued(ConnectionBase& c);

    ConnectionBase* m_connection = nullptr;
    std::atomic<int> m_state{STATE_CREATED};
    std::atomic<uint32_t> m_lastSendTime;
    uint32_t m_killDeadline = 0;
    std::atomic<bool> m_connectionLost{false};
};

// Names of operation codes, for log lines.
class OpCode {
public:
    void AddOpcode(unsigned int opcode, const char* name);
    // The name, or null.
    const char* GetName(unsigned int opcode) const;

private:
    std::map<unsigned int, std::string> m_names;
};

} // namespace net
