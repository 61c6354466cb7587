// Hostile network input: a coded stream (plain, run-length, zip blocks, or
// the gateway's chunks around them) goes through the handshake, the decoders
// and the framer; every packet that comes out is read as each protocol record.
#include "base/network/Connection.h"
#include "base/network/Session.h"
#include "base/network/TencentProxy/TcpConnectionTencentProxy.h"
#include "base/network/select/TcpConnection.h"
#include "base/proto/BitMask.h"
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserRecords.h"
#include "driver/Documents.h"
#include "driver/Seeds.h"
#include "support/LoopbackPeer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstring>

namespace {

// Pushes a byte stream through a connection in small pieces and reads what comes out. Feed copies
// each piece into the connection's write buffer, calls OnRead to process it, then has the session
// drain its packets, and each packet is decoded as a series of unrelated record types. The first
// two input bytes choose the connection class and the piece size. A session must be attached and
// the head marked as sent before feeding starts.
template <class T>
void ReadAs(INetPacket& p)
{
    // Every record type reads the same bytes from the start, wherever the previous reading
    // stopped.
    p.SetPosRead(0);
    T value;
    p >> value;
}

class FuzzSession : public net::Session {
public:
    FuzzSession() { SetState(STATE_CONNECTED); }
    // Cuts what the connection handed on into its packets, as the game thread does.
    void Drain()
    {
        while (INetPacket* p = TakeRecvPacket())
            Read(p);
    }
    // Takes over the packet: it is freed here after the last reading, so the caller must not touch
    // it again.
    void Read(INetPacket* p)
    {
        ReadAs<UserInfo_V2>(*p);
        ReadAs<FriendInfo_V3>(*p);
        ReadAs<std::vector<FriendGuildInfo>>(*p);
        ReadAs<std::vector<IgnoreInfo>>(*p);
        ReadAs<RoomProperty>(*p);
        ReadAs<UserLocation>(*p);
        ReadAs<GameModeUserCount>(*p);
        ReadAs<TeamInfo>(*p);
        ReadAs<ObjAttrArray>(*p);
        ReadAs<ObjAttrs>(*p);
        p->SetPosRead(0);
        CBitMask mask;
        mask.Init(*p);
        // Walks the set bits in order but stops after 64 steps, which bounds the time a large mask
        // can take.
        for (long i = mask.FindFirst(), n = 0; i >= 0 && n < 64; i = mask.FindNext(static_cast<unsigned long>(i)), ++n) {
        }
        INetPacket::Free(p);
    }
};

class FuzzConnection : public TcpConnection {
public:
    // There is no real socket behind this connection; with PushSend doing nothing, data meant for
    // the peer stays unsent.
    FuzzConnection() { SetSockfd(-1); }
    void PushSend() override {}
    void MarkSent() { m_headSent = true; }
};

class FuzzProxyConnection : public TcpConnectionTencentProxy<TcpConnection> {
public:
    FuzzProxyConnection() { SetSockfd(-1); }
    void PushSend() override {}
    void MarkSent() { m_headSent = true; }
};

// Each piece is the smallest of the free room, the step and the bytes left: with room 100, step 5
// and 3 bytes left, it copies 3. Stops early once the connection closes itself.
template <class C>
void Feed(C& c, FuzzSession& s, const uint8_t* data, size_t size, size_t step)
{
    size_t pos = 0;
    while (pos < size && c.IsOpen()) {
        unsigned room = 0;
        char* w = c.GetWriteBuffer(room);
        // A full buffer gets one more OnRead to make room. If that frees nothing, the loop has to
        // end, because a piece of zero bytes would never advance pos.
        if (room == 0) {
            c.OnRead();
            s.Drain();
            w = c.GetWriteBuffer(room);
            if (room == 0)
                return;
        }
        size_t n = std::min<size_t>({room, step, size - pos});
        std::memcpy(w, data + pos, n);
        c.ReportWritenSize(static_cast<unsigned>(n));
        c.OnRead();
        s.Drain();
        pos += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t mode = data[0];
    // Gives a step of 1 to 64; a byte of 70 gives 1 + 6 = 7.
    size_t step = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    FuzzSession s;
    if (mode & 1) {
        FuzzProxyConnection c;
        c.SetSession(&s);
        c.InitSendBuffer(CONNECTION_COMPRESS_RLE);
        c.MarkSent();
        Feed(c, s, data, size, step);
        c.SetSession(nullptr);
    } else {
        FuzzConnection c;
        c.SetSession(&s);
        c.InitSendBuffer(CONNECTION_COMPRESS_RLE);
        c.MarkSent();
        Feed(c, s, data, size, step);
        c.SetSession(nullptr);
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // The peer's handshake, then two packets in each of the three codings, fed in steps of 5.
    using namespace testkit::wire;
    const std::vector<std::string> bodies = SamplePacketBodies();
    for (uint8_t coding : {0, 1, 2}) {
        std::vector<uint8_t> stream = Handshake(2, coding, 1);
        // One encoder codes both packets, so the second continues the same coded stream.
        Encoder encoder(coding);
        for (uint16_t opcode : {0x1101, 0x2203}) {
            const std::string& b = bodies[opcode & 1];
            std::vector<uint8_t> coded = encoder.Encode(Frames(opcode, std::vector<uint8_t>(b.begin(), b.end())));
            stream.insert(stream.end(), coded.begin(), coded.end());
        }
        // The braces keep the leading zero byte, which a plain string literal would lose. Mode 0
        // picks the direct connection and 4 gives the step of 5.
        seeds.push_back(std::string{'\0', '\4'} + std::string(stream.begin(), stream.end()));
    }
}
