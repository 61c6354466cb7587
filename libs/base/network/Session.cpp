/*
 * Delivers received packets to their handlers during the session's update and ties a session to
 * its connection. Packets enter m_recvQueue; Update swaps the queue, NextRecvPacket takes a batch
 * and unpacks frame blocks, and HandlePacket runs the handler for the opcode, whose result decides
 * who owns the packet and whether the session goes on. net::Session adds sending through the
 * connection, time-outs and an orderly end after a lost connection. OpCode maps opcodes to names.
 */
#include "base/network/Session.h"
#include "base/utils/Fatal.h"

#include "base/network/Connection.h"
#include "base/network/NetExceptions.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <cstring>
#include <exception>

void LogCutOffMessage(const INetPacket& packet)
{
    LOG_E("message 0x%.4X: body of %u bytes ends inside its fields, dropped", static_cast<unsigned>(packet.GetOpcode()),
          packet.Size());
}

NetPacketProcessor::NetPacketProcessor() : m_lastRecvTime(OS::GetTimeMS()) {}

NetPacketProcessor::~NetPacketProcessor()
{
    ClearRecvPacket();
    if (m_recycled)
        INetPacket::Free(m_recycled);
}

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
    // Read before Put: after that the updating thread may already handle and free the packet.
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

// Frees what NextRecvPacket has already taken out as well as the queue itself. Those members are
// used without a lock, so this must not run beside Update. m_recycled stays for reuse.
void NetPacketProcessor::ClearRecvPacket()
{
    while (m_takenAt < m_takenCount)
        INetPacket::Free(m_taken[m_takenAt++]);
    if (m_block)
        INetPacket::Free(m_block);
    if (m_joining)
        INetPacket::Free(m_joining);
    m_recvQueue.Clear();
}

// Draws only on the part of the queue already swapped in; the callers do the Swap. A block with no
// whole frame left is freed and skipped.
INetPacket* NetPacketProcessor::NextRecvPacket()
{
    for (;;) {
        if (m_block) {
            if (INetPacket* packet = NextFromBlock())
                return packet;
            INetPacket::Free(m_block);
        }
        if (m_takenAt == m_takenCount) {
            m_takenAt = 0;
            m_takenCount = m_recvQueue.PopMany(m_taken, kRecvTake);
            if (m_takenCount == 0)
                return nullptr;
        }
        INetPacket* packet = m_taken[m_takenAt++];
        // The next item was written on the network worker: start moving its first line here while
        // this one is handled, so that reading its code does not wait for it.
        if (m_takenAt < m_takenCount)
            __builtin_prefetch(m_taken[m_takenAt]);
        if (!packet->IsFrameBlock())
            return packet;
        m_block = packet;
        m_blockPos = 0;
    }
}

namespace {
// The recycled packet starts small and keeps whatever it grew to for a longer body.
constexpr unsigned kRecycledBytes = 1024;
} // namespace

INetPacket* NetPacketProcessor::NextFromBlock()
{
    const uint8_t* data = m_block->Data();
    const uint32_t size = m_block->Size();
    // A frame is a two-byte length that counts its own four header bytes, a two-byte opcode and
    // the body: length 10 means 6 body bytes. m_blockPos never passes size, so the unsigned
    // difference cannot wrap.
    while (size - m_blockPos >= 4) {
        uint16_t len, op;
        std::memcpy(&len, data + m_blockPos, 2);
        std::memcpy(&op, data + m_blockPos + 2, 2);
        // The worker hands on whole, checked frames only; anything else ends the block.
        if (len < 4 || len > size - m_blockPos)
            break;
        const uint8_t* body = data + m_blockPos + 4;
        const uint32_t n = len - 4u;
        m_blockPos += len;
        // Opcode 0 marks a part with more to come. Parts of 100 and 50 bytes followed by a 20-byte
        // body with opcode 7 give one packet, opcode 7, of 170 bytes. m_joining is a member, so
        // the parts may lie in different blocks.
        if (op == 0 || m_joining) {
            if (!m_joining)
                m_joining = NEW_NETPACKET(n * 2, 0, m_block->GetCreateTime());
            m_joining->Append(body, n);
            if (op == 0)
                continue;
            m_joining->SetOpcode(op);
            INetPacket* done = m_joining;
            m_joining = nullptr;
            return done;
        }
        if (!m_recycled)
            m_recycled = NEW_NETPACKET(kRecycledBytes, op, 0);
        // The same packet object serves one frame after another, so the caller must be done with
        // the previous one, or have taken it over by setting m_recycled to null.
        m_recycled->Refill(op, m_block->GetCreateTime());
        m_recycled->Append(body, n);
        return m_recycled;
    }
    return nullptr;
}

void NetPacketProcessor::Dispose(INetPacket*& packet)
{
    if (packet == m_recycled)
        packet = nullptr;
    else
        INetPacket::Free(packet);
}

INetPacket* NetPacketProcessor::TakeRecvPacket()
{
    INetPacket* packet = NextRecvPacket();
    while (!packet && m_recvQueue.Swap() > 0)
        packet = NextRecvPacket();
    // The caller owns the result, so the recycled packet is given away and replaced when next
    // needed.
    if (packet && packet == m_recycled)
        m_recycled = nullptr;
    return packet;
}

int NetPacketProcessor::Update()
{
    if (IsActive() != 1)
        return 0;
    // Packets taken earlier and not handled (an exception ended that frame) come first.
    if (m_takenAt == m_takenCount && !m_block && m_recvQueue.Swap() <= 0)
        return 0;
    // The packets this frame frees reach their pools and the shared counters a stash at a time.
    PacketBatch pooled;
    int count = 0;
    INetPacket* packet = nullptr;
    // The limit and the state are tested before NextRecvPacket, so no packet is taken out and then
    // lost when a handler ends the session. What is left waits for a later call.
    while (count < int(kRecvTake) && IsActive() == 1 && (packet = NextRecvPacket()) != nullptr) {
        unsigned op = packet->GetOpcode();
        int r;
        try {
            r = HandlePacket(*packet);
        } catch (const BufferException&) {
            // The failing packet is dropped and the call ends, but the rest of the batch stays in
            // m_taken and m_block for the next Update.
            LOG_W("NetPacketProcessor::Update(): BufferException, opcode (0x%.4X)", op);
            Dispose(packet);
            return -1;
        } catch (const GException&) {
            LOG_W("NetPacketProcessor::Update(): GException, opcode (0x%.4X)", op);
            Dispose(packet);
            return -1;
        } catch (...) {
            LOG_W("NetPacketProcessor::Update(): unknown exception, opcode (0x%.4X)", op);
            Dispose(packet);
            return -1;
        }
        ++count;
        switch (r) {
        case HANDLE_KEEP_PACKET:
            // The handler owns it now, the recycled one included.
            if (packet == m_recycled)
                m_recycled = nullptr;
            packet = nullptr;
            break;
        case HANDLE_KILL_SESSION:
            LOG_W("NetPacketProcessor::Update, Fatal error occurred when processing opcode[%d], the session has been "
                  "removed",
                  static_cast<int>(op));
            Dispose(packet);
            Kill();
            return -1;
        case HANDLE_WARNING:
            LOG_N("NetPacketProcessor::Update, Handle Opcode[0x%.4X] Warning!", op);
            Dispose(packet);
            break;
        case HANDLE_ERROR:
            LOG_W("NetPacketProcessor::Update, Handle Opcode[0x%.4X] Error!", op);
            Dispose(packet);
            break;
        default:
            Dispose(packet);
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
        // Cleared first, so anything reached from Close finds no connection here and a nested call
        // does nothing.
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
    // Runs before the state changes, so IsActive still gives the old answer inside it.
    OnDisable();
    m_state = STATE_DISABLED;
    return STATE_DISABLED;
}

int Session::KillSession() { return ShutdownSession(); }

uint32_t Session::CheckTimeOut(unsigned int now)
{
    uint32_t last = m_lastRecvTime;
    // The signed difference survives the wrap of the 32-bit clock: last 0xFFFFFF00 and now 0x100
    // give 512. A stamp newer than now gives a negative age and no time-out.
    int32_t age = static_cast<int32_t>(now - last);
    if (age > 0 && static_cast<uint32_t>(age) > kRecvTimeOutMs) {
        // Restarts the period, so the kick is not repeated on the next check.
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
    Queued(*c);
    return true;
}

bool Session::SendWritten(ConnectionBase::PacketWriter write, const void* what)
{
    ConnectionBase* c = m_connection;
    if (IsActive() && c && c->IsOpen()) {
        const int written = c->_WritePacketInPlace(write, what);
        // A positive result was queued in place and 0 is a final failure. A negative one falls
        // through to the stack packet, as does a session without an open connection, so the writer
        // runs there too.
        if (written >= 0) {
            if (written > 0)
                Queued(*c);
            return written > 0;
        }
    }
    CNetPacket<2048> packet(0);
    write(packet, what);
    return PushSendPacket(packet);
}

void Session::Queued(ConnectionBase& c)
{
    c.PushSend();
    // Read against the keep-alive interval only: a coarse, unordered stamp is enough.
    m_lastSendTime.store(OS::GetTimeMSCoarse(), std::memory_order_relaxed);
}

int Session::Update(unsigned int now)
{
    // The exchange makes one loss count once. The drain stops after two rounds in a row without a
    // positive result, and a round ended by an exception returns -1: results 3, -1, 2, 0, 0 end it
    // after five rounds.
    if (m_connectionLost.exchange(false) && IsActive()) {
        // What the peer sent before it closed is still delivered, then the session goes.
        // The worker adds nothing after the loss, so the drain ends; the cap guards the rest.
        for (int round = 0, idle = 0; round < 1024 && idle < 2 && IsActive() == 1; ++round)
            idle = NetPacketProcessor::Update() > 0 ? 0 : idle + 1;
        // A handler may have ended the session during the drain; the test avoids a second
        // OnDisable.
        if (IsActive())
            KillSession();
    }
    // 0 means no deadline. It is reset before the kill so that it fires once; a now equal to the
    // deadline is not yet late.
    if (m_killDeadline != 0 && static_cast<int32_t>(now - m_killDeadline) > 0) {
        m_killDeadline = 0;
        KillSession();
    }
    if (OnUpdate() < 0)
        return 0;
    return NetPacketProcessor::Update();
}

// Only replaces the pointer: the old connection is neither closed nor freed. Null disables the
// session without calling OnDisable.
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
        // Adding an opcode again under the same name only warns; a different name fails the check.
        REEF_CHECK(it->second == n, "opcode 0x%.4X named twice differently", opcode);
    }
    m_names[opcode] = n;
}

const char* OpCode::GetName(unsigned int opcode) const
{
    auto it = m_names.find(opcode);
    // Null means the opcode was not added; one added with a null name gives an empty string.
    return it == m_names.end() ? nullptr : it->second.c_str();
}

} // namespace net
