#include "base/network/Connection.h"
#include "base/network/Session.h"
#include "support/LoopbackPeer.h"
#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

// A session that keeps what its connection hands it.
class RecordingSession : public net::Session {
public:
    RecordingSession(int snd, int rcv) : m_snd(snd), m_rcv(rcv) { SetState(STATE_CONNECTED); }
    ~RecordingSession() override
    {
        for (auto*& p : Packets())
            INetPacket::Free(p);
    }
    int GetConnectionSndCompressType() override { return m_snd; }
    int GetConnectionRcvCompressType() override { return m_rcv; }
    // What the connection queued so far, in order.
    std::vector<INetPacket*>& Packets()
    {
        while (INetPacket* p = TakeRecvPacket())
            m_packets.push_back(p);
        return m_packets;
    }

private:
    std::vector<INetPacket*> m_packets;
    int m_snd, m_rcv;
};

// A connection without a socket: the test moves its bytes.
class MemConnection : public ConnectionBase {
public:
    MemConnection() : ConnectionBase(262144) { SetSockfd(-1); }
    ~MemConnection() override { SetSession(nullptr); }
    void PushSend() override { ++pushes; }

    // What a worker would write now.
    Bytes Drain()
    {
        Bytes out;
        for (;;) {
            if (!_send_buf_ex)
                break;
            if (!m_headSent) {
                unsigned long hs = 0;
                const unsigned char* h = GetConnectionHeadBuffer(hs);
                if (!h || hs == 0)
                    break;
                out.insert(out.end(), h, h + hs);
                m_bytesSent += static_cast<uint32_t>(hs);
                m_headSent = true;
                continue;
            }
            if (!m_peerHead)
                break;
            unsigned long n = 0;
            const unsigned char* d = _send_buf_ex->GetData(n);
            if (!d)
                break;
            out.insert(out.end(), d, d + n);
            _send_buf_ex->RemoveData(n);
        }
        return out;
    }

    // What a worker would read, `step` bytes per receive.
    void Feed(const Bytes& in, size_t step = 1 << 20)
    {
        size_t pos = 0;
        while (pos < in.size() && IsOpen()) {
            unsigned room = 0;
            char* w = GetWriteBuffer(room);
            if (room == 0) {
                OnRead();
                w = GetWriteBuffer(room);
                if (room == 0)
                    break;
            }
            size_t n = std::min<size_t>({room, step, in.size() - pos});
            std::memcpy(w, in.data() + pos, n);
            ReportWritenSize(static_cast<unsigned>(n));
            OnRead();
            pos += n;
        }
        fed = pos;
    }
    int pushes = 0;
    size_t fed = 0;
};

struct Pair {
    RecordingSession sa, sb;
    MemConnection a, b;
    Pair(int sendType, int recvType) : sa(sendType, recvType), sb(recvType, sendType)
    {
        a.SetSession(&sa);
        b.SetSession(&sb);
        a.InitSendBuffer(static_cast<CONNECTION_COMPRESS_TYPE>(sendType));
        b.InitSendBuffer(static_cast<CONNECTION_COMPRESS_TYPE>(recvType));
        b.MarkHandshakeSent(); // the accepting side answers only after it heard the client
        b.Feed(a.Drain());
        a.Feed(Bytes(b.GetConnectionHeadBuffer(hs), b.GetConnectionHeadBuffer(hs) + 8));
    }
    unsigned long hs = 0;
};

bool Send(ConnectionBase& c, uint16_t op, const Bytes& body)
{
    CNetPacket<32> p(op);
    p.Append(body.data(), body.size());
    return c._WritePacketToBuffer(p);
}

Bytes Body(const INetPacket* p) { return Bytes(p->Data(), p->Data() + p->Size()); }

TEST(NetFramingTest, HandshakeBytes)
{
    RecordingSession s(1, 2);
    MemConnection c;
    unsigned long n = 0;
    EXPECT_EQ(c.GetConnectionHeadBuffer(n), nullptr);
    EXPECT_EQ(n, 0u);
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    const unsigned char* h = c.GetConnectionHeadBuffer(n);
    ASSERT_EQ(n, 8u);
    EXPECT_EQ(Bytes(h, h + 8), (Bytes{'x', 'h', 'd', 'l', 2, 0, 2, 0}));
    // Before the peer's handshake only the 8 handshake bytes are asked for.
    unsigned room = 0;
    c.GetWriteBuffer(room);
    EXPECT_EQ(room, 8u);
}

TEST(NetFramingTest, GoldenFrames)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    ASSERT_TRUE(c.IsPeerHandshakeReceived());
    c.Drain();

    EXPECT_TRUE(Send(c, 0x1234, {}));
    EXPECT_EQ(c.Drain(), (Bytes{0x04, 0x00, 0x34, 0x12}));

    CNetPacket<32> consumed(0x0102);
    consumed << uint32_t(5);
    uint32_t v;
    consumed >> v;
    EXPECT_TRUE(c._WritePacketToBuffer(consumed));
    EXPECT_EQ(c.Drain(), (Bytes{0x04, 0x00, 0x02, 0x01}));

    Bytes max(65531, 0xAB);
    Send(c, 0x0007, max);
    Bytes out = c.Drain();
    ASSERT_EQ(out.size(), 65535u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xFF, 0xFF, 0x07, 0x00}));

    Bytes over(65532, 0xCD);
    Send(c, 0x0007, over);
    out = c.Drain();
    ASSERT_EQ(out.size(), 65535u + 5u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(Bytes(out.begin() + 65535, out.end()), (Bytes{0x05, 0x00, 0x07, 0x00, 0xCD}));
    EXPECT_EQ(out, testkit::wire::Frames(7, over));

    CNetPacket<32> zero(0);
    EXPECT_FALSE(c._WritePacketToBuffer(zero));
    CNetPacket<32> bad(9);
    bad << std::string(70000, 'x');
    EXPECT_FALSE(c._WritePacketToBuffer(bad));
    EXPECT_TRUE(c.Drain().empty());
}

Bytes FramingPacketLike(std::mt19937& rng, size_t n) { return testkit::PacketLikeBytes(rng, n, 40, true); }

TEST(NetFramingTest, EveryCodingPairCarriesEdgeSizesByteByByte)
{
    std::mt19937 rng(42);
    const size_t sizes[] = {0, 65531, 65532, 200000};
    std::vector<Bytes> bodies;
    for (size_t n : sizes)
        bodies.push_back(FramingPacketLike(rng, n));
    for (int s = 0; s <= 2; ++s) {
        for (int r = 0; r <= 2; ++r) {
            SCOPED_TRACE(testing::Message() << "send " << s << " recv " << r);
            Pair p(s, r);
            ASSERT_TRUE(p.a.IsPeerHandshakeReceived());
            ASSERT_TRUE(p.b.IsPeerHandshakeReceived());
            ASSERT_EQ(p.a.GetSendBuffer()->GetType(), s);
            ASSERT_EQ(p.b.GetSendBuffer()->GetType(), r);
            testkit::wire::Decoder check(s);
            for (size_t i = 0; i < bodies.size(); ++i) {
                ASSERT_TRUE(Send(p.a, static_cast<uint16_t>(0x100 + i), bodies[i]));
                ASSERT_TRUE(Send(p.b, static_cast<uint16_t>(0x200 + i), bodies[i]));
                // Each packet in its own block for zip, so the blocks end on packet boundaries.
                Bytes ab = p.a.Drain();
                Bytes ba = p.b.Drain();
                // The peer's independent decoder agrees.
                check.Feed(ab.data(), ab.size());
                testkit::wire::Packet got;
                ASSERT_TRUE(check.Next(got));
                EXPECT_EQ(got.opcode, 0x100 + i);
                EXPECT_TRUE(got.body == bodies[i]);
                // Byte by byte: every split point of every item and frame.
                size_t step = 1;
                p.b.Feed(ab, step);
                p.a.Feed(ba, step);
            }
            ASSERT_EQ(p.sb.Packets().size(), bodies.size());
            ASSERT_EQ(p.sa.Packets().size(), bodies.size());
            for (size_t i = 0; i < bodies.size(); ++i) {
                EXPECT_EQ(p.sb.Packets()[i]->GetOpcode(), 0x100 + i);
                EXPECT_TRUE(Body(p.sb.Packets()[i]) == bodies[i]);
                EXPECT_EQ(p.sa.Packets()[i]->GetOpcode(), 0x200 + i);
                EXPECT_TRUE(Body(p.sa.Packets()[i]) == bodies[i]);
            }
            EXPECT_TRUE(p.a.IsOpen());
            EXPECT_TRUE(p.b.IsOpen());
        }
    }
}

TEST(NetFramingTest, PeerModeOneLeavesOurHandshakeUnsent)
{
    RecordingSession s(1, 1);
    MemConnection c;
    c.InitSendBuffer(CONNECTION_COMPRESS_RLE);
    c.Feed(testkit::wire::Handshake(1, 1, 1));
    EXPECT_TRUE(c.IsPeerHandshakeReceived());
    EXPECT_TRUE(c.IsHandshakeSent());
    c.SetSession(&s);
    Send(c, 0x55, {1});
    EXPECT_EQ(c.Drain(), (Bytes{5, 0, 0x55, 0, 1}));
}

TEST(NetFramingTest, HostileStreamsClose)
{
    struct Case {
        const char* name;
        int peerSend;
        Bytes bytes;
    } cases[] = {
        {"bad magic", 0, {'x', 'h', 'd', 'm', 2, 0, 0, 0}},
        {"mode 3", 0, {'x', 'h', 'd', 'l', 3, 0, 0, 0}},
        {"send type 3", 0, {'x', 'h', 'd', 'l', 2, 3, 1, 0}},
        {"frame length 2", 0, {2, 0, 1, 0, 9, 9, 9, 9}},
        {"frame length 0", 1, {0, 0, 0, 0}},
        {"zip header", 2, {0x81, 0, 0}},
        {"zip zero length", 2, {0xF1, 0}},
    };
    for (const Case& c : cases) {
        RecordingSession s(0, 0);
        MemConnection conn;
        conn.SetSession(&s);
        conn.InitSendBuffer(CONNECTION_COMPRESS_NONE);
        Bytes in = c.bytes;
        if (std::string(c.name).find("magic") == std::string::npos && in[0] != 'x') {
            Bytes h = testkit::wire::Handshake(2, static_cast<uint8_t>(c.peerSend), 0);
            in.insert(in.begin(), h.begin(), h.end());
        }
        conn.Feed(in, 1);
        EXPECT_FALSE(conn.IsOpen()) << c.name;
        EXPECT_TRUE(s.IsConnectionLost()) << c.name;
    }
}

TEST(NetFramingTest, UnboundedContinuationCloses)
{
    // Run-length items make 16 MiB of continuation frames out of a few kilobytes.
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 1, 0));
    Bytes frame = {0xFF, 0xFF, 0x00, 0x00};
    for (int i = 0; i < 256; ++i)
        frame.insert(frame.end(), {0xF7, 255, 0x00});
    frame.insert(frame.end(), {0xF7, 251, 0x00});
    for (int i = 0; i < 300 && c.IsOpen(); ++i)
        c.Feed(frame);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(s.Packets().empty());
}

TEST(NetFramingTest, FramesWaitForTheSession)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    Bytes f = testkit::wire::Frames(0x21, Bytes{1, 2});
    c.Feed(f);
    EXPECT_TRUE(c.IsOpen());
    c.SetSession(&s);
    EXPECT_TRUE(s.Packets().empty());
    c.Feed(testkit::wire::Frames(0x22, Bytes{3}));
    ASSERT_EQ(s.Packets().size(), 2u);
    EXPECT_EQ(s.Packets()[0]->GetOpcode(), 0x21);
    EXPECT_EQ(Body(s.Packets()[1]), Bytes{3});
    // Once the ring is drained, later bytes still follow the earlier ones, a frame cut between two
    // reads included.
    Bytes later = testkit::wire::Frames(0x23, Bytes{4, 5, 6});
    Bytes last = testkit::wire::Frames(0x24, Bytes{7});
    later.insert(later.end(), last.begin(), last.end());
    c.Feed(Bytes(later.begin(), later.begin() + 5));
    c.Feed(Bytes(later.begin() + 5, later.end()));
    ASSERT_EQ(s.Packets().size(), 4u);
    EXPECT_EQ(Body(s.Packets()[2]), (Bytes{4, 5, 6}));
    EXPECT_EQ(s.Packets()[3]->GetOpcode(), 0x24);
}

TEST(NetFramingTest, ManyPacketsOfOneReadArriveWholeInOrder)
{
    // More than one queue batch (and one queue buffer) completed by a single read, and a
    // packet left half-read at its end.
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    Bytes stream;
    for (uint16_t i = 0; i < 100; ++i) {
        Bytes f = testkit::wire::Frames(static_cast<uint16_t>(0x300 + i), Bytes(i % 9, static_cast<uint8_t>(i)));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    const size_t cut = stream.size() - 3;
    c.Feed(Bytes(stream.begin(), stream.begin() + cut));
    ASSERT_EQ(s.Packets().size(), 99u);
    c.Feed(Bytes(stream.begin() + cut, stream.end()));
    ASSERT_EQ(s.Packets().size(), 100u);
    for (uint16_t i = 0; i < 100; ++i) {
        EXPECT_EQ(s.Packets()[i]->GetOpcode(), 0x300 + i);
        EXPECT_EQ(Body(s.Packets()[i]), Bytes(i % 9, static_cast<uint8_t>(i)));
    }
}

// Reads of every size: whole frames are handed on at once, a frame cut by a read waits for its
// rest, and packets longer than a frame are joined from their continuation frames.
TEST(NetFramingTest, ReadsOfAnySizeDeliverEveryPacketInOrder)
{
    std::mt19937 rng(7);
    std::vector<Bytes> bodies;
    Bytes stream;
    for (int i = 0; i < 400; ++i) {
        const size_t n = i % 60 == 5 ? 70000 + rng() % 70000 : i % 40 == 9 ? 65531 : rng() % 700;
        bodies.push_back(FramingPacketLike(rng, n));
        Bytes f = testkit::wire::Frames(static_cast<uint16_t>(0x400 + i), bodies.back());
        stream.insert(stream.end(), f.begin(), f.end());
    }
    for (size_t step : {size_t(1) << 20, size_t(65536), size_t(40000), size_t(16385), size_t(4097), size_t(7)}) {
        SCOPED_TRACE(testing::Message() << "reads of " << step);
        RecordingSession s(0, 0);
        MemConnection c;
        c.SetSession(&s);
        c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
        c.Feed(testkit::wire::Handshake(2, 0, 0));
        c.Feed(stream, step);
        ASSERT_EQ(c.fed, stream.size());
        ASSERT_EQ(s.Packets().size(), bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(s.Packets()[i]->GetOpcode(), 0x400 + i);
            ASSERT_TRUE(Body(s.Packets()[i]) == bodies[i]) << "packet " << i;
        }
        EXPECT_TRUE(c.IsOpen());
    }
}

TEST(NetFramingTest, FramesBeforeABrokenOneStillArrive)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    Bytes stream = testkit::wire::Frames(0x31, Bytes{1});
    Bytes second = testkit::wire::Frames(0x32, Bytes{2, 3});
    stream.insert(stream.end(), second.begin(), second.end());
    stream.insert(stream.end(), {2, 0, 1, 0, 9, 9});
    c.Feed(stream);
    EXPECT_FALSE(c.IsOpen());
    ASSERT_EQ(s.Packets().size(), 2u);
    EXPECT_EQ(Body(s.Packets()[1]), (Bytes{2, 3}));
}

TEST(NetFramingTest, ReplacedSendBufferKeepsWorking)
{
    // We asked for run-length, the peer wants plain: the buffer is replaced.
    RecordingSession s(1, 1);
    MemConnection c;
    c.SetSession(&s);
    c.InitSendBuffer(CONNECTION_COMPRESS_RLE);
    c.Drain();
    c.Feed(testkit::wire::Handshake(2, 1, 0));
    ASSERT_EQ(c.GetSendBuffer()->GetType(), CONNECTION_COMPRESS_NONE);
    ASSERT_EQ(c.GetRecvBuffer()->GetType(), CONNECTION_COMPRESS_RLE);
    Send(c, 0x77, Bytes(10, 0));
    EXPECT_EQ(c.Drain(), testkit::wire::Frames(0x77, Bytes(10, 0)));
}

struct Hello {
    uint32_t m_opcode = 0x1212;
    std::string name = "hi";
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(static_cast<uint16_t>(m_opcode));
        p << name;
    }
};

TEST(NetFramingTest, SendCmdQueuesAFrameAndAsksForAWrite)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    s.SetConnection(&c);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    c.Drain();
    int pushes = c.pushes;
    EXPECT_TRUE(s.SendCmd(Hello{}));
    EXPECT_GT(c.pushes, pushes);
    EXPECT_EQ(c.Drain(), (Bytes{8, 0, 0x12, 0x12, 2, 0, 'h', 'i'}));
    s.SetState(net::Session::STATE_DISABLED);
    EXPECT_FALSE(s.SendCmd(Hello{}));
    EXPECT_TRUE(c.Drain().empty());
    s.SetConnection(nullptr);
}

// A message as the senders write theirs; `failAt` makes the writer throw after that many body
// bytes, `overlong` writes a text too long for its count first.
struct BodyMessage {
    uint16_t opcode;
    const Bytes* body;
    bool record = false;
    size_t failAt = SIZE_MAX;
    bool overlong = false;
    static constexpr size_t kPiece = 97;
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(opcode);
        if (overlong)
            p << std::string(70000, 'x');
        if (record)
            p.BeginRecord();
        // In pieces, as fields are written: a block may run out in the middle of the body.
        for (size_t at = 0; at < body->size(); at += kPiece) {
            if (at >= failAt)
                throw std::runtime_error("writer failed");
            p.Append(body->data() + at, std::min(kPiece, body->size() - at));
        }
        if (record)
            p.EndRecord();
    }
};

// What the worker would write, at most `chunk` bytes per socket write, until `limit` bytes are out.
void DrainInWrites(SendBuffer& sb, size_t chunk, Bytes& out, size_t limit = SIZE_MAX)
{
    unsigned long n = 0;
    for (size_t done = 0; done < limit;) {
        const unsigned char* d = sb.GetData(n);
        if (!d)
            break;
        n = std::min<unsigned long>({n, chunk, limit - done});
        out.insert(out.end(), d, d + n);
        sb.RemoveData(n);
        done += n;
    }
}

TEST(NetFramingTest, MessagesWrittenInTheSendBufferLeaveFramedByteForByte)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    s.SetConnection(&c);
    c.InitSendBuffer(CONNECTION_COMPRESS_NONE);
    c.Feed(testkit::wire::Handshake(2, 0, 0));
    c.Drain();
    std::mt19937 rng(9);
    // Small bodies past a block's inline room, then large ones behind bytes already queued:
    // packets that outgrow their block move on, long ones become continuation frames.
    std::vector<Bytes> bodies;
    for (int i = 0; i < 150; ++i)
        bodies.push_back(FramingPacketLike(rng, 1 + rng() % 500));
    for (size_t n : {0ul, 40000ul, 65531ul, 65532ul, 131063ul, 300000ul, 7ul, 300ul})
        bodies.push_back(FramingPacketLike(rng, n));
    const Bytes text(70000, 'x');
    auto messageOf = [&](size_t i) { return BodyMessage{static_cast<uint16_t>(0x100 + i), &bodies[i], i % 3 == 1}; };
    // The kit's frames of every message, made into storage reserved once before the first send:
    // no memory freed on the way can hold a body, so bytes the framer failed to copy show.
    std::vector<Bytes> frames(bodies.size());
    size_t total = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        Bytes payload;
        if (messageOf(i).record) {
            const uint32_t end = static_cast<uint32_t>(4 + bodies[i].size());
            payload.assign(reinterpret_cast<const uint8_t*>(&end), reinterpret_cast<const uint8_t*>(&end) + 4);
        }
        payload.insert(payload.end(), bodies[i].begin(), bodies[i].end());
        frames[i] = testkit::wire::Frames(static_cast<uint16_t>(0x100 + i), payload);
        total += frames[i].size();
    }
    Bytes expected;
    expected.reserve(total);
    for (const Bytes& f : frames)
        expected.insert(expected.end(), f.begin(), f.end());
    Bytes wire;
    wire.reserve(expected.size());
    // Written, refused or thrown out of, a message in the block leaves the live-packet count as it was.
    const int livePackets = INetPacket::s_total_cnt;
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const uint16_t op = static_cast<uint16_t>(0x100 + i);
        ASSERT_TRUE(s.SendCmd(messageOf(i)));
        // Refused and failed messages in between leave no byte and the buffer unlocked.
        if (i % 10 == 3) {
            EXPECT_FALSE(s.SendCmd(BodyMessage{0, &bodies[i]}));
            EXPECT_FALSE(s.SendCmd(BodyMessage{op, &bodies[i], false, SIZE_MAX, true}));
        }
        if (i % 40 == 0)
            EXPECT_THROW(s.SendCmd(BodyMessage{op, &text, false, 500}), std::runtime_error);
        // One that fails after it moved on to a fresh block, just before the last message.
        if (i + 2 == bodies.size())
            EXPECT_THROW(s.SendCmd(BodyMessage{op, &text, false, 40000}), std::runtime_error);
        // Once the small ones fill more than a block, part of what is queued goes out now and
        // then, so that a block is half sent while the next messages are written.
        if (i >= 152 && i % 2 == 0)
            DrainInWrites(*c.GetSendBuffer(), i % 4 ? 1000 : 65536, wire, 50000);
    }
    DrainInWrites(*c.GetSendBuffer(), 4096, wire);
    EXPECT_EQ(INetPacket::s_total_cnt, livePackets);
    ASSERT_EQ(wire.size(), expected.size());
    EXPECT_TRUE(wire == expected);
    s.SetConnection(nullptr);
}

TEST(NetFramingTest, ShutdownClosesAfterFiveSeconds)
{
    RecordingSession s(0, 0);
    MemConnection c;
    c.SetSession(&s);
    c.SetPeer("127.0.0.1", 4000);
    EXPECT_TRUE(c.IsConnectedTo("127.0.0.1", 4000));
    EXPECT_FALSE(c.IsConnectedTo("127.0.0.1", 4001));
    c.Shutdown(0);
    EXPECT_TRUE(c.IsShuttingDown());
    EXPECT_FALSE(c.IsConnectedTo("127.0.0.1", 4000));
    c.Shutdown(4000);
    EXPECT_TRUE(c.IsOpen());
    c.Shutdown(1001);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(s.IsConnectionLost());
}

} // namespace
