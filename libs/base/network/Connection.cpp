/*
 * Carries packets over a TCP socket as length-prefixed frames, after an 8-byte handshake that
 * settles the compression of each direction. Incoming bytes go through GetWriteBuffer,
 * ReportWritenSize and OnRead, in that order; until a receive buffer exists they are handshake
 * bytes, afterwards they are gathered into frame blocks and queued to the session. Outgoing
 * packets are framed into the send buffer, either in place or by copying. m_sendBufGuard protects
 * the send buffer pointer, while m_lock covers freeing the buffers. Connecter opens the client
 * side and hands its socket to the connection.
 */
#include "base/network/Connection.h"
#include "base/network/BlockPacket.h"

#include "base/network/ConnectionManagerBase.h"
#include "base/network/Session.h"
#include "base/network/SocketOps.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <typeinfo>
#include <unistd.h>

std::atomic<int> ConnectionBase::s_total_cnt{0};
// In milliseconds, and shared by all Connecter objects.
unsigned int Connecter::s_connectTimeoutMs = 10000;

// The receive capacity is raised to at least 65536, just above the 65535 bytes that a frame's
// 16-bit length can announce.
ConnectionBase::ConnectionBase(unsigned int recvCapacity)
    : m_lastSendTime(OS::GetTimeMS()),
      m_recvCapacity(recvCapacity > 65536 ? recvCapacity : 65536),
      m_createTime(OS::GetTimeMS())
{
    ++s_total_cnt;
}

// If the lock cannot be had in time, the buffers stay allocated, because freeing them would pull
// them from under the thread that holds it.
ConnectionBase::~ConnectionBase()
{
    Close();
    // A worker that closed the connection itself may still be inside its turn.
    if (m_lock.TryLock(2000)) {
        FreeBuffers();
        m_lock.WriteUnlock();
    } else if (_send_buf_ex || _recv_buf_ex || m_headerArea) {
        LOG_W("ConnectionBase::~ConnectionBase, could not lock, memory leak!!!");
    }
    --s_total_cnt;
}

void ConnectionBase::FreeBuffers()
{
    delete _send_buf_ex;
    _send_buf_ex = nullptr;
    delete _recv_buf_ex;
    _recv_buf_ex = nullptr;
    m_recvPlain = false;
    delete[] m_headerArea;
    m_headerArea = nullptr;
    ResetFrames();
}

// m_framed and m_continued describe bytes in the frame block and the packet being continued, so
// they must start over together with the block.
void ConnectionBase::ResetFrames()
{
    if (m_frames)
        INetPacket::Free(m_frames);
    m_recvDirect = false;
    m_framed = 0;
    m_continued = 0;
}

// The host is compared as it was given, without resolving it: a name and its numeric address count
// as different peers.
bool ConnectionBase::IsConnectedTo(const char* host, unsigned short port) const
{
    return m_open && !m_shuttingDown && host && m_host == host && m_port == port;
}

void ConnectionBase::SetPeer(const char* host, unsigned short port)
{
    m_host = host ? host : "";
    m_port = port;
}

int ConnectionBase::Connect2Server(const char* host, unsigned short port, CONNECTION_COMPRESS_TYPE send,
                                   CONNECTION_COMPRESS_TYPE recv)
{
    if (host)
        m_host = host;
    if (port)
        m_port = port;
    m_bytesSent = 0;
    m_bytesRecv = 0;
    m_headSent = false;
    m_peerHead = false;
    m_protocolError = false;
    // Nothing of an earlier connection may reach the new one.
    if (m_lock.TryLock(10)) {
        // With no receive buffer, GetWriteBuffer treats the next bytes as a handshake, which is
        // what a new connection must begin with.
        delete _recv_buf_ex;
        _recv_buf_ex = nullptr;
        m_recvPlain = false;
        ResetFrames();
        // Nor anything of its output: the new stream's coder starts from its first escape byte.
        SendBuffer* old = nullptr;
        {
            ScopedLock<RwLock> guard(m_sendBufGuard);
            old = _send_buf_ex;
            _send_buf_ex = nullptr;
        }
        delete old;
        m_lock.WriteUnlock();
    }
    // A partly received handshake of the earlier connection must not be completed with bytes of
    // the new one.
    m_headerGot = 0;
    return Connecter(nullptr, 0).Connect(this, host, port, send, recv) ? 0 : -1;
}

// The descriptor is stored before the open flag is raised, so a Close that sees the flag also
// finds a descriptor to close.
void ConnectionBase::SetSockfd(int fd)
{
    m_fd = fd;
    m_open = true;
    m_shuttingDown = false;
}

// A buffer of the right type is kept along with its queued bytes; one of another type is replaced
// and its unsent bytes are lost. The result says that a send buffer exists: if none can be made,
// an earlier one stays in use and still counts as success.
bool ConnectionBase::InitSendBuffer(CONNECTION_COMPRESS_TYPE type)
{
    {
        ScopedLock<RwLock> guard(m_sendBufGuard);
        if (_send_buf_ex && _send_buf_ex->GetType() == type)
            return true;
        if (_send_buf_ex)
            Logger::Log(__FILE__, "InitSendBuffer", __LINE__, 'E', "%s",
                        " ConnectionBase::InitSendBuffer, _send_buf_ex already exist, reallocate will cause data lost.");
    }
    // Made and freed outside the spin lock; only the exchange of pointers is under it.
    SendBuffer* b = _CreateSendBuffer(type);
    if (!b) {
        ScopedLock<RwLock> guard(m_sendBufGuard);
        return _send_buf_ex != nullptr;
    }
    SendBuffer* old = nullptr;
    {
        ScopedLock<RwLock> guard(m_sendBufGuard);
        // Read afresh, since the guard was released while the new buffer was being made and the
        // pointer may have changed.
        old = _send_buf_ex;
        _send_buf_ex = b;
    }
    delete old;
    return true;
}

bool ConnectionBase::InitRecvBuffer(CONNECTION_COMPRESS_TYPE type)
{
    // Keeping a matching buffer also keeps the bytes it has received but not yet handed on.
    if (_recv_buf_ex && _recv_buf_ex->GetType() == type)
        return true;
    if (_recv_buf_ex)
        Logger::Log(__FILE__, "InitRecvBuffer", __LINE__, 'E', "%s",
                    " ConnectionBase::InitRecvBuffer, _recv_buf_ex already exist, reallocate will cause data lost.");
    RecvBuffer* b = _CreateRecvBuffer(m_recvCapacity, type);
    if (b) {
        delete _recv_buf_ex;
        _recv_buf_ex = b;
        // Only the plain ring itself hands its bytes on unchanged; a derived one may strip or decode.
        m_recvPlain = typeid(*b) == typeid(RecvBuffer);
    }
    return _recv_buf_ex != nullptr;
}

SendBuffer* ConnectionBase::_CreateSendBuffer(CONNECTION_COMPRESS_TYPE type) { return CreateSendBuffer(type); }

RecvBuffer* ConnectionBase::_CreateRecvBuffer(unsigned int capacity, CONNECTION_COMPRESS_TYPE type)
{
    return CreateRecvBuffer(capacity, type);
}

// The types are copied before the session pointer is set, so GetConnectionHeadBuffer, which looks
// at the pointer first, finds the types that go with it. Passing null detaches the session and
// leaves the last types in place.
void ConnectionBase::SetSession(net::Session* s)
{
    if (s) {
        m_sessionSndType = s->GetConnectionSndCompressType();
        m_sessionRcvType = s->GetConnectionRcvCompressType();
    }
    m_session = s;
}

// Builds the handshake in a member array, so the result is valid until the next call overwrites
// it. Without a session there is none: null and size 0.
const unsigned char* ConnectionBase::GetConnectionHeadBuffer(unsigned long& size)
{
    net::Session* s = m_session;
    if (!s) {
        size = 0;
        return nullptr;
    }
    m_head[0] = 'x';
    m_head[1] = 'h';
    m_head[2] = 'd';
    m_head[3] = 'l';
    m_head[4] = 2;
    // A buffer that already exists decides over the session's wish, because the peer must be told
    // how the bytes are really coded.
    m_head[5] = static_cast<unsigned char>(_send_buf_ex ? _send_buf_ex->GetType() : m_sessionSndType.load());
    m_head[6] = static_cast<unsigned char>(_recv_buf_ex ? _recv_buf_ex->GetType() : m_sessionRcvType.load());
    m_head[7] = 0;
    size = kHandshakeSize;
    return m_head;
}

// Accepts the peer's handshake and sets up both directions. Any failure returns false, on which
// OnRead closes the connection.
bool ConnectionBase::_ProcessHeader(const char* header)
{
    const auto* h = reinterpret_cast<const unsigned char*>(header);
    bool ok = h[0] == 'x' && h[1] == 'h' && h[2] == 'd' && h[3] == 'l' && (h[4] == 1 || h[4] == 2) &&
              IsValidCompressType(h[5]) && IsValidCompressType(h[6]);
    if (ok) {
        m_peerHead = true;
        // The types cross over: byte 6 is what the peer receives, so it becomes the type sent
        // here, and byte 5 is what it sends. If the send buffer already has that type, bytes
        // queued before the handshake survive.
        ok = InitSendBuffer(static_cast<CONNECTION_COMPRESS_TYPE>(h[6])) &&
             InitRecvBuffer(static_cast<CONNECTION_COMPRESS_TYPE>(h[5]));
    }
    if (!ok) {
        Logger::Log(__FILE__, "_ProcessHeader", __LINE__, 'W',
                    "ConnectionBase::OnRead, init failed, header[%x,%x,%x,%x,%x,%x,%x,%x], from[%s:%d]", h[0], h[1],
                    h[2], h[3], h[4], h[5], h[6], h[7], m_host.c_str(), m_port);
        return false;
    }
    // Mode 1 wants no handshake back; either way what was queued while the peer's was awaited
    // may leave now.
    if (h[4] != 2)
        m_headSent = true;
    PushSend();
    return true;
}

// Returns the free end of the frame block, or null when the bytes have to go through the receive
// buffer. Needs an existing receive buffer.
char* ConnectionBase::FrameBlockWriteArea(unsigned int& size)
{
    // Plain bytes need no decoding: with a session to take them and nothing older waiting in the
    // ring, they are received into the frame block itself instead of being copied there after.
    m_recvDirect = false;
    // Bytes still held in the ring are older than those about to arrive; receiving past them would
    // put the stream out of order.
    if (!m_recvPlain || m_protocolError || !m_session.load() || _recv_buf_ex->Held() != 0)
        return nullptr;
    if (!m_frames) {
        // The time is left at 0 here; _ReadFramesFromBuffer stamps the block when it hands it on.
        m_frames = NEW_NETPACKET(kFrameBlockBytes, 0, 0);
        m_frames->MarkFrameBlock();
    }
    const uint32_t room = kFrameBlockBytes - m_frames->Size();
    if (room == 0)
        return nullptr;
    // Tells ReportWritenSize where the bytes went, so each area handed out must be reported before
    // the next one is asked for.
    m_recvDirect = true;
    size = room;
    return reinterpret_cast<char*>(m_frames->PrepareWrite(room));
}

char* ConnectionBase::GetWriteBuffer(unsigned int& size)
{
    if (_recv_buf_ex) {
        if (char* block = FrameBlockWriteArea(size))
            return block;
        return _recv_buf_ex->GetContiguousWriteBuffer(size);
    }
    unsigned int need = _GetRecvHeaderSize();
    if (!m_headerArea) {
        // Large enough for any header variant.
        m_headerArea = new char[64]();
        m_headerGot = 0;
    }
    // Offers only what the handshake still lacks, so frames sent right behind it are not
    // swallowed: with 8 bytes needed and 3 here, size is 5. A complete header gives size 0.
    size = need > m_headerGot ? need - m_headerGot : 0;
    return m_headerArea + m_headerGot;
}

void ConnectionBase::ReportWritenSize(unsigned int n)
{
    if (m_recvDirect) {
        m_recvDirect = false;
        m_frames->CommitWrite(n);
    } else if (_recv_buf_ex)
        _recv_buf_ex->PostContiguousWrite(n);
    else
        m_headerGot += n;
}

// Runs after ReportWritenSize. It hands on every whole frame if there is a session, otherwise the
// bytes wait in the buffer; before the handshake is done it waits until the header is complete.
void ConnectionBase::OnRead()
{
    ++m_readCount;
    if (_recv_buf_ex) {
        if (net::Session* s = m_session) {
            PacketBatch pooled;
            // Every packet this read completes carries the same time: one clock read, not one each.
            const uint32_t now = OS::GetTimeMS();
            while (INetPacket* block = _ReadFramesFromBuffer(now))
                s->QueueRecvPacket(block);
        }
        // Checked after the loop, so whole frames that arrived ahead of the damage still reach the
        // session.
        if (_recv_buf_ex->IsBroken())
            ProtocolError(_recv_buf_ex->BrokenReason());
        if (m_protocolError)
            Close();
        return;
    }
    if (m_headerArea && m_headerGot >= _GetRecvHeaderSize()) {
        if (!_ProcessHeader(m_headerArea))
            Close();
        m_headerGot = 0;
    }
}

// Only records the error and logs the first one; OnRead does the closing. The flag holds until
// Connect2Server starts a new connection.
void ConnectionBase::ProtocolError(const char* what)
{
    if (!m_protocolError)
        LOG_W("ConnectionBase: protocol error from [%s:%d]: %s", m_host.c_str(), m_port, what);
    m_protocolError = true;
}

bool ConnectionBase::Refuse(const INetPacket& packet)
{
    // On the wire, code 0 means that more of the packet follows, so a packet carrying it would
    // never be ended for the receiver.
    const uint16_t op = packet.GetOpcode();
    if (op == 0) {
        LOG_W("ConnectionBase::_WritePacketToBuffer, opcode[0] is used internal!");
        return true;
    }
    if (packet.WriteFailed()) {
        LOG_W("ConnectionBase::_WritePacketToBuffer, opcode[0x%.4X] was not written whole, refused", op);
        return true;
    }
    return false;
}

// Gives 1 when the packet was written, 0 when it was refused, and -1 when nothing was tried
// because there is no send buffer or it codes its stream. The writer runs with the guard and the
// buffer's write lock held, so other users of the send buffer wait until it returns.
int ConnectionBase::_WritePacketInPlace(PacketWriter write, const void* what)
{
    ScopedLock<RwLock> guard(m_sendBufGuard);
    SendBuffer* sb = _send_buf_ex;
    // A coder reads the whole body as it writes: such a stream is built apart and coded after.
    if (!sb || sb->GetType() != CONNECTION_COMPRESS_NONE)
        return -1;
    // Declared before the packet, so it is destroyed after it and the lock outlasts the packet's
    // cleanup.
    SendBuffer::WriteGuard writing(*sb);
    BlockPacket packet(*sb);
    write(packet, what);
    if (Refuse(packet))
        return 0;
    packet.Commit();
    return 1;
}

// Copies the unread bytes of the packet into the send buffer as one or more frames. A body of two
// full frames and 10 bytes leaves as two full frames with code 0, then a 10-byte one with the real
// code; an empty body still makes one bare header.
bool ConnectionBase::_WritePacketToBuffer(const INetPacket& packet)
{
    if (Refuse(packet))
        return false;
    const uint16_t op = packet.GetOpcode();
    ScopedLock<RwLock> guard(m_sendBufGuard);
    SendBuffer* sb = _send_buf_ex;
    if (!sb)
        return false;
    const unsigned char* data = packet.ReadPtr();
    uint32_t left = packet.Remaining();
    // Held until the last frame is in: continuation frames do not say which packet they belong to,
    // so frames of two packets must not mix.
    sb->LockWrite();
    // One 4-byte header for each full frame and one more for the rest; a body that fills its last
    // frame exactly leaves 4 bytes of this unused.
    sb->MakeRoom(left + 4ul * (left / kMaxFrameBody + 1));
    sb->_BeginWrite();
    for (;;) {
        unsigned char hdr[4];
        uint32_t n;
        uint16_t frameOp;
        if (left > kMaxFrameBody) {
            n = kMaxFrameBody;
            frameOp = 0;
        } else {
            n = left;
            frameOp = op;
        }
        // The length on the wire counts its own 4-byte header.
        uint16_t len = static_cast<uint16_t>(n + 4);
        std::memcpy(hdr, &len, 2);
        std::memcpy(hdr + 2, &frameOp, 2);
        sb->_Write(hdr, 4);
        if (n)
            sb->_Write(data, n);
        data += n;
        left -= n;
        // Refuse has ruled out code 0 for the packet, so a nonzero code marks the last frame and
        // the loop ends.
        if (frameOp != 0)
            break;
    }
    sb->_EndWrite();
    sb->UnlockWrite();
    return true;
}

// Returns a block of whole frames for the caller to take over, or null when no frame is complete
// yet. One call stops at a full block even if more is buffered, which is why OnRead repeats it
// until it gets null.
INetPacket* ConnectionBase::_ReadFramesFromBuffer(uint32_t now)
{
    RecvBuffer* rb = _recv_buf_ex;
    if (!rb)
        return nullptr;
    // Fill the block from the buffer until it is full or the buffer is empty.
    while (!m_protocolError) {
        if (!m_frames) {
            m_frames = NEW_NETPACKET(kFrameBlockBytes, 0, now);
            m_frames->MarkFrameBlock();
        }
        // A frame is at most 0xFFFF bytes: a full block always holds a whole one to hand on.
        // The block may have been filled by the receive itself: it is walked all the same.
        const uint32_t room = kFrameBlockBytes - m_frames->Size();
        // Stays 0 when the block is already full. A read shorter than the room means that the
        // buffer is drained.
        unsigned got = 0;
        if (room > 0) {
            char* p = reinterpret_cast<char*>(m_frames->PrepareWrite(room));
            got = rb->ReadAndRemove(p, room);
            m_frames->CommitWrite(got);
        }
        // After a protocol error only the whole frames before it still go on.
        if (!WalkFrames() || room == 0 || got < room)
            break;
    }
    // A partial frame stays in the frame block and is completed by later reads.
    if (m_framed == 0)
        return nullptr;
    INetPacket* block = m_frames;
    // Bytes of the unfinished last frame: of 1000 bytes with 940 in whole frames, 60 stay behind
    // for the next block.
    const uint32_t rest = block->Size() - m_framed;
    if (m_framed <= kFrameBlockCopy) {
        // A few frames travel in a block of their own size; the big one stays for the next read.
        block = NEW_NETPACKET(m_framed, 0, now);
        block->MarkFrameBlock();
        block->Append(m_frames->Data(), m_framed);
        // The two ranges may overlap when the rest is longer than the frames taken out.
        std::memmove(m_frames->Data(), m_frames->Data() + m_framed, rest);
        m_frames->SetSize(rest);
    } else {
        // The big block goes; the partial frame at its end starts the next one.
        m_frames = nullptr;
        if (rest) {
            m_frames = NEW_NETPACKET(kFrameBlockBytes, 0, now);
            m_frames->MarkFrameBlock();
            m_frames->Append(block->Data() + m_framed, rest);
        }
        block->SetSize(m_framed);
    }
    // The next block starts with bytes not walked yet. m_continued is kept, because a continued
    // packet may stretch over several blocks.
    m_framed = 0;
    block->SetCreateTime(now);
    return block;
}

// Moves m_framed over each complete frame and resumes there next time, so no frame is counted
// twice. On false it still marks the end of the good frames.
bool ConnectionBase::WalkFrames()
{
    const uint8_t* data = m_frames->Data();
    const uint32_t size = m_frames->Size();
    while (size - m_framed >= 4) {
        uint16_t len, op;
        // Copied out because frames have odd lengths too, so a header may lie at an unaligned
        // address.
        std::memcpy(&len, data + m_framed, 2);
        std::memcpy(&op, data + m_framed + 2, 2);
        // The length includes the header, so less than 4 is impossible, and a 0 would keep the
        // walk on the same spot.
        if (len < 4) {
            ProtocolError("frame length below 4");
            return false;
        }
        if (len > size - m_framed)
            break;
        // Continuation frames (code 0) add up to one packet, ended by a frame with its code.
        if (m_continued + (len - 4u) > kMaxPacketBody) {
            ProtocolError("continued packet too large");
            return false;
        }
        // Bodies of 100 with code 0 and then 50 with a real code are checked as 100 and 150, after
        // which the sum returns to 0.
        m_continued = op == 0 ? m_continued + (len - 4u) : 0;
        m_framed += len;
    }
    return true;
}

bool ConnectionBase::HasPendingSend()
{
    // While the guard is held, InitSendBuffer and Connect2Server cannot swap the buffer out and
    // delete it.
    ScopedLock<RwLock> guard(m_sendBufGuard);
    return _send_buf_ex && !_send_buf_ex->IsEmpty();
}

void ConnectionBase::ClearSendBuffer()
{
    ScopedLock<RwLock> guard(m_sendBufGuard);
    if (_send_buf_ex)
        _send_buf_ex->Clear();
}

// The exchange lets only one caller do the teardown, however many threads arrive. Buffers are not
// freed here: a worker may still be using them, so that is left to the destructor or to
// Connect2Server.
void ConnectionBase::Close()
{
    if (m_open.exchange(false)) {
        LOG_N("Close connection from [%s:%d]", m_host.c_str(), m_port);
        // Done before the descriptor is closed, since the system may give a closed number to the
        // next socket.
        if (ConnectionManagerBase* m = m_manager)
            m->RemoveConnection(this);
        int fd = m_fd.exchange(-1);
        if (fd >= 0)
            SocketOps::CloseSocket(fd);
        // The session learns of the loss on its own thread, at its next update.
        if (net::Session* s = m_session)
            s->OnConnectionLost();
    }
    m_headSent = false;
    m_peerHead = false;
}

// Meant to be called repeatedly with the time passed. The first call stops reading and starts a
// 5000 ms countdown, during which queued output can still leave. In steps of 100, the 50th call
// reaches 0 and the 51st closes.
void ConnectionBase::Shutdown(unsigned int elapsedMs)
{
    if (!m_shuttingDown) {
        m_shuttingDown = true;
        m_shutdownCountdown = 5000;
        if (m_fd >= 0)
            SocketOps::Shutdown(m_fd, SHUT_RD);
    }
    m_shutdownCountdown -= static_cast<int32_t>(elapsedMs);
    if (m_shutdownCountdown < 0)
        Close();
}

// ---- Connecter ----

Connecter::Connecter(const char* localAddress, unsigned int localPort)
    : m_localAddr(localAddress ? inet_addr(localAddress) : htonl(INADDR_ANY)), m_localPort(localPort)
{
}

namespace {
// Connects a non-blocking socket within the time-out; 0 or the error number.
int ConnectBounded(int fd, sockaddr_in& addr, unsigned int timeoutMs)
{
    // A blocking connect would wait as long as the system likes, so the socket must be switched
    // over before the attempt.
    if (!SocketOps::Nonblocking(fd))
        return SocketOps::GetErrorNumber();
    if (net::Connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0)
        return 0;
    int err = SocketOps::GetErrorNumber();
    if (err != EINPROGRESS)
        return err;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto spent = static_cast<unsigned int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (spent >= timeoutMs)
            return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        // Waits only for the time left, so interruptions do not stretch the limit: interrupted
        // after 4000 of 10000 ms, it polls for 6000 more.
        int r = ::poll(&p, 1, static_cast<int>(timeoutMs - spent));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r == 0 ? ETIMEDOUT : errno;
        // A socket also becomes writable when its connect fails; this option holds the real
        // outcome, 0 for success.
        int soerr = 0;
        socklen_t len = sizeof(soerr);
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
        return soerr;
    }
}
} // namespace

// Blocks the caller for the name lookup, which the time-out does not cover, and then for the
// bounded connect. The receive type serves only the log line: the receive buffer is made when the
// peer's handshake arrives.
bool Connecter::Connect(ConnectionBase* conn, const char* host, unsigned short port, CONNECTION_COMPRESS_TYPE send,
                        CONNECTION_COMPRESS_TYPE recv)
{
    if (!conn || !host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &res) != 0 || !res)
        return false;
    sockaddr_in remote{};
    // Only the first IPv4 address found is tried.
    std::memcpy(&remote, res->ai_addr, sizeof(remote));
    ::freeaddrinfo(res);
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);

    int fd = net::Socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        LOG_E("Connecter::Connect: Socket create failed, error [%d]", SocketOps::GetErrorNumber());
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = m_localAddr;
    // Port 0, as Connect2Server passes, lets the system choose a free one.
    local.sin_port = htons(static_cast<uint16_t>(m_localPort));
    if (net::Bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) < 0) {
        LOG_E("Connecter::Connect: Bind failed, error [%d]", SocketOps::GetErrorNumber());
        ::close(fd);
        return false;
    }
    int err = ConnectBounded(fd, remote, s_connectTimeoutMs);
    if (err != 0) {
        LOG_E("Connecter::Connect: Connect to [%s:%d] failed, error [%d]", host, port, err);
        ::close(fd);
        return false;
    }
    if (!SocketOps::DisableNagle(fd))
        LOG_N("Connecter::Connect: Disable nagle failed[%d]", SocketOps::GetErrorNumber());
    // From here the connection owns the descriptor, so a later failure goes through Close instead
    // of closing it directly.
    conn->SetSockfd(fd);
    conn->SetPeer(host, port);
    if (conn->InitSendBuffer(send)) {
        conn->PushSend();
        return true;
    }
    conn->Close();
    LOG_W("Connecter::Connect: InitBuffers failed [%d:%d]", send, recv);
    return false;
}
