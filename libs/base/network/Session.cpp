#include "base/network/Session.h"
#include "base/utils/Fatal.h"

#include "base/network/Connection.h"
#include "base/network/NetExceptions.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <exception>

void LogCutOffMessage(const INetPacket& packet)
{
    LOG_E("message 0x%.4X: body of %u bytes ends inside its fields, dropped", static_cast<unsigned>(packet.GetOpcode()),
          packet.Size());
}

NetPacketProcessor::NetPacketProcessor() : m_lastRecvTime(OS::GetTimeMS()) {}

NetPacketProcessor::~NetPacketProcessor() { ClearRecvPacket(); }

SessionHandlerMap& NetPacketProcessor::GetHandler()
{
    REEF_FATAL("override GetHandler in the session class");
}

int NetPacketProcessor::HandlePacket(INetPacket& packet)
{
    SessionHandlerMap& table = GetHandler();
    auto it = table.find(packet.GetOpcode());
    if (it == table.end() || !it->second)
        return -1;
    return it->second->Execute(this, packet);
}

void NetPacketProcessor::PushRecvPacket(INetPacket* packet) { QueueRecvPacket(packet); }

void NetPacketProcessor::QueueRecvPacket(INetPacket* packet)
{
    if (!packet)
        return;
    m_lastRecvTime = packet->GetCreateTime();
    m_recvQueue.Put(packet);
}

void NetPacketProcessor::QueueRecvPackets(INetPacket** packets, unsigned count)
{
    if (count == 0)
        return;
    m_lastRecvTime = packets[count - 1]->GetCreateTime();
    m_recvQueue.PutMany(packets, count);
}

void NetPacketProcessor::ClearHandlers(SessionHandlerMap& table)
{
    for (auto& [op, h] : table)
        delete h;
    table.clear();
}

void NetPacketProcessor::ClearRecvPacket()
{
    while (m_takenAt < m_takenCount)
        INetPacket::Free(m_taken[m_takenAt++]);
    m_recvQueue.Clear();
}

INetPacket* NetPacketProcessor::NextRecvPacket()
{
    if (m_takenAt == m_takenCount) {
        m_takenAt = 0;
        m_takenCount = m_recvQueue.PopMany(m_taken, kRecvTake);
        if (m_takenCount == 0)
            return nullptr;
    }
    INetPacket* packet = m_taken[m_takenAt++];
    // The next packet was written on the network worker: start moving its first line here while
    // this one is handled, so that reading its code does not wait for it.
    if (m_takenAt < m_takenCount)
        __builtin_prefetch(m_taken[m_takenAt]);
    return packet;
}

int NetPacketProcessor::Update()
{
    if (IsActive() != 1)
        return 0;
    // Packets taken earlier and not handled (an exception ended that frame) come first.
    if (m_takenAt == m_takenCount && m_recvQueue.Swap() <= 0)
        return 0;
    // The packets this frame frees reach their pools and the shared counters a stash at a time.
    PacketBatch pooled;
    int count = 0;
    INetPacket* packet = nullptr;
    while (IsActive() == 1 && (packet = NextRecvPacket()) != nullptr) {
        unsigned op = packet->GetOpcode();
        int r;
        try {
            r = HandlePacket(*packet);
        } catch (const BufferException&) {
            LOG_W("NetPacketProcessor::Update(): BufferException, opcode (0x%.4X)", op);
            INetPacket::Free(packet);
            return -1;
        } catch (const GException&) {
            LOG_W("NetPacketProcessor::Update(): GException, opcode (0x%.4X)", op);
            INetPacket::Free(packet);
            return -1;
        } catch (...) {
            LOG_W("NetPacketProcessor::Update(): unknown exception, opcode (0x%.4X)", op);
            INetPacket::Free(packet);
            return -1;
        }
        ++count;
        switch (r) {
        case HANDLE_KEEP_PACKET:
            packet = nullptr;
            break;
        case HANDLE_KILL_SESSION:
            LOG_W("NetPacketProcessor::Update, Fatal error occurred when processing opcode[%d], the session has been "
                  "removed",
                  static_cast<int>(op));
            INetPacket::Free(packet);
            Kill();
            return -1;
        case HANDLE_WARNING:
            LOG_N("NetPacketProcessor::Update, Handle Opcode[0x%.4X] Warning!", op);
            INetPacket::Free(packet);
            break;
        case HANDLE_ERROR:
            LOG_W("NetPacketProcessor::Update, Handle Opcode[0x%.4X] Error!", op);
            INetPacket::Free(packet);
            break;
        default:
            INetPacket::Free(packet);
            break;
        }
    }
    return count;
}

namespace net {

std::atomic<int> Session::s_total_cnt{0};

Session::Session() : m_lastSendTime(OS::GetTimeMS()) { ++s_total_cnt; }

Session::~Session()
{
    DeleteConnection();
    ClearRecvPacket();
    --s_total_cnt;
}

void Session::DeleteConnection()
{
    if (ConnectionBase* c = m_connection) {
        m_connection = nullptr;
        c->SetSession(nullptr);
        // Closing takes the connection off its worker before anything is freed.
        c->Close();
        c->ClearSendBuffer();
        delete c;
    }
}

int Session::Kill() { return KillSession(); }

int Session::IsActive() const
{
    int s = m_state;
    return (s == STATE_ACTIVE || s == STATE_CONNECTED) ? 1 : 0;
}

int Session::ShutdownSession()
{
    OnDisable();
    m_state = STATE_DISABLED;
    return STATE_DISABLED;
}

int Session::KillSession() { return ShutdownSession(); }

uint32_t Session::CheckTimeOut(unsigned int now)
{
    uint32_t last = m_lastRecvTime;
    int32_t age = static_cast<int32_t>(now - last);
    if (age > 0 && static_cast<uint32_t>(age) > kRecvTimeOutMs) {
        m_lastRecvTime = now;
        ConnectionBase* c = m_connection;
        LOG_W("Session::CheckTimeOut: RcvTimeOut, session[%p], ip[%s:%d]", static_cast<void*>(this),
              c ? c->GetHost().c_str() : "", c ? c->GetPort() : 0);
        Kick(6);
        return now;
    }
    return last;
}

bool Session::PushSendPacket(const INetPacket& packet)
{
    if (!IsActive())
        return false;
    ConnectionBase* c = m_connection;
    if (!c || !c->IsOpen() || !c->_WritePacketToBuffer(packet))
        return false;
    c->PushSend();
    // Read against the keep-alive interval only: a coarse, unordered stamp is enough.
    m_lastSendTime.store(OS::GetTimeMSCoarse(), std::memory_order_relaxed);
    return true;
}

int Session::Update(unsigned int now)
{
    if (m_connectionLost.exchange(false) && IsActive()) {
        // What the peer sent before it closed is still delivered, then the session goes.
        // The worker adds nothing after the loss, so the drain ends; the cap guards the rest.
        for (int round = 0, idle = 0; round < 1024 && idle < 2 && IsActive() == 1; ++round)
            idle = NetPacketProcessor::Update() > 0 ? 0 : idle + 1;
        if (IsActive())
            KillSession();
    }
    if (m_killDeadline != 0 && static_cast<int32_t>(now - m_killDeadline) > 0) {
        m_killDeadline = 0;
        KillSession();
    }
    if (OnUpdate() < 0)
        return 0;
    return NetPacketProcessor::Update();
}

void Session::SetConnection(ConnectionBase* connection)
{
    // A loss reported for the previous connection says nothing about this one.
    m_connectionLost = false;
    m_connection = connection;
    if (!connection)
        m_state = STATE_DISABLED;
}

void Session::ClearSendPacket()
{
    if (ConnectionBase* c = m_connection)
        c->ClearSendBuffer();
}

void OpCode::AddOpcode(unsigned int opcode, const char* name)
{
    auto it = m_names.find(opcode);
    const char* n = name ? name : "";
    if (it != m_names.end()) {
        LOG_W("opcode [0x%.4X %s] duplicate.", opcode, n);
        REEF_CHECK(it->second == n, "opcode 0x%.4X named twice differently", opcode);
    }
    m_names[opcode] = n;
}

const char* OpCode::GetName(unsigned int opcode) const
{
    auto it = m_names.find(opcode);
    return it == m_names.end() ? nullptr : it->second.c_str();
}

} // namespace net
