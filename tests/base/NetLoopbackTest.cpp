#include "base/network/Session.h"
#include "base/network/select/ConnectionManager.h"
#include "base/network/select/ConnnectionWorkingThread.h"
#include "base/network/select/TcpConnection.h"
#include "base/thread/OS.h"
#include "support/LoopbackPeer.h"
#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <atomic>

namespace {

using Bytes = std::vector<uint8_t>;
using testkit::LoopbackPeer;

// A client session that records every packet it dispatches, and every call of its virtuals
// made from another thread than its creator's (the network worker must make none: a
// session's destructor may be changing its type meanwhile).
class ClientSession : public net::Session {
public:
    ClientSession(int snd, int rcv) : m_snd(snd), m_rcv(rcv) {}
    int GetConnectionSndCompressType() override { return Note(m_snd); }
    int GetConnectionRcvCompressType() override { return Note(m_rcv); }
    void PushRecvPacket(INetPacket* p) override
    {
        Note(0);
        net::Session::PushRecvPacket(p);
    }
    std::atomic<int> foreignCalls{0};
    int HandlePacket(INetPacket& p) override
    {
        received.push_back(testkit::wire::Packet{p.GetOpcode(), Bytes(p.Data(), p.Data() + p.Size())});
        return 0;
    }
    int OnDisable() override
    {
        ++disabled;
        ClearRecvPacket();
        return 0;
    }
    bool Send(uint16_t op, const Bytes& body)
    {
        CNetPacket<256> p(op);
        p.Append(body.data(), body.size());
        return PushSendPacket(p);
    }
    std::vector<testkit::wire::Packet> received;
    int disabled = 0;

private:
    int Note(int v)
    {
        if (std::this_thread::get_id() != m_owner)
            ++foreignCalls;
        return v;
    }
    const std::thread::id m_owner = std::this_thread::get_id();
    int m_snd, m_rcv;
};

// Polls `done` on this (the game) thread, updating the session, for at most `ms`.
bool PumpUntil(ClientSession* s, const std::function<bool()>& done, int ms = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (s)
            s->Update(OS::GetTimeMS());
        OS::SleepMS(2);
    }
    return true;
}

class NetLoopbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        mgr.Init(1);
        ASSERT_EQ(mgr.Start(), 0);
    }
    void TearDown() override
    {
        sessions.clear();
        mgr.Stop();
    }

    // Connects a new session to the peer; the session owns its connection.
    ClientSession* Connect(LoopbackPeer& peer, int snd, int rcv, bool attach = true)
    {
        auto s = std::make_unique<ClientSession>(snd, rcv);
        ConnectionBase* c = mgr.CreateConnection();
        if (c->Connect2Server(peer.Host(), peer.Port(), static_cast<CONNECTION_COMPRESS_TYPE>(snd),
                              static_cast<CONNECTION_COMPRESS_TYPE>(rcv)) != 0) {
            delete c;
            return nullptr;
        }
        s->SetConnection(c);
        if (attach)
            c->SetSession(s.get());
        s->SetState(net::Session::STATE_CONNECTED);
        mgr.AddConnection(c);
        sessions.push_back(std::move(s));
        return sessions.back().get();
    }

    // Connects and completes both handshakes; null when either fails.
    ClientSession* ConnectReady(LoopbackPeer& peer, int snd, int rcv)
    {
        ClientSession* s = Connect(peer, snd, rcv);
        return s && peer.AcceptAndHandshake() ? s : nullptr;
    }
    // A peer that neither codes what it sends nor expects coding.
    static LoopbackPeer::Options Uncoded()
    {
        LoopbackPeer::Options o;
        o.sendType = o.recvType = 0;
        return o;
    }

    ConnectionManager mgr;
    std::vector<std::unique_ptr<ClientSession>> sessions;
};

Bytes LoopbackPacketLike(std::mt19937& rng, size_t n) { return testkit::PacketLikeBytes(rng, n, 40, false); }

TEST_F(NetLoopbackTest, EveryCodingPairBothWays)
{
    std::mt19937 rng(3);
    std::vector<Bytes> bodies = {{}, LoopbackPacketLike(rng, 100), LoopbackPacketLike(rng, 65532), LoopbackPacketLike(rng, 200000)};
    for (int snd = 0; snd <= 2; ++snd) {
        for (int rcv = 0; rcv <= 2; ++rcv) {
            SCOPED_TRACE(testing::Message() << "client sends " << snd << ", receives " << rcv);
            LoopbackPeer::Options o;
            o.sendType = static_cast<uint8_t>(rcv);
            o.recvType = static_cast<uint8_t>(snd);
            LoopbackPeer peer(o);
            ClientSession* s = Connect(peer, snd, rcv);
            ASSERT_NE(s, nullptr);
            uint8_t hs[8];
            ASSERT_TRUE(peer.Accept());
            ASSERT_TRUE(peer.ReadHandshake(hs));
            EXPECT_EQ(Bytes(hs, hs + 8), testkit::wire::Handshake(2, static_cast<uint8_t>(snd),
                                                                  static_cast<uint8_t>(rcv)));
            ASSERT_TRUE(peer.SendHandshake());
            for (size_t i = 0; i < bodies.size(); ++i) {
                ASSERT_TRUE(s->Send(static_cast<uint16_t>(0x1300 + i), bodies[i]));
                ASSERT_TRUE(peer.SendPacket(static_cast<uint16_t>(0x3100 + i), bodies[i]));
            }
            for (size_t i = 0; i < bodies.size(); ++i) {
                testkit::wire::Packet got;
                ASSERT_TRUE(peer.ReceivePacket(got));
                EXPECT_EQ(got.opcode, 0x1300 + i);
                EXPECT_TRUE(got.body == bodies[i]);
            }
            ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == bodies.size(); }));
            for (size_t i = 0; i < bodies.size(); ++i) {
                EXPECT_EQ(s->received[i].opcode, 0x3100 + i);
                EXPECT_TRUE(s->received[i].body == bodies[i]);
            }
            EXPECT_EQ(s->disabled, 0);
            sessions.clear();
        }
    }
}

TEST_F(NetLoopbackTest, ABurstArrivesWholeAndInOrderBothWays)
{
    std::mt19937 rng(11);
    std::vector<Bytes> bodies;
    for (int i = 0; i < 1500; ++i)
        bodies.push_back(LoopbackPacketLike(rng, rng() % 1500));
    // Larger than the receive ring and than a send block, in the middle of the burst.
    bodies.insert(bodies.begin() + 700, LoopbackPacketLike(rng, 300000));
    for (int type = 0; type <= 2; ++type) {
        SCOPED_TRACE(testing::Message() << "coding " << type);
        LoopbackPeer::Options o;
        o.sendType = o.recvType = static_cast<uint8_t>(type);
        LoopbackPeer peer(o);
        ClientSession* s = ConnectReady(peer, type, type);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(peer.SendRaw(peer.EncodePackets(0x3100, bodies)));
        for (const Bytes& b : bodies)
            ASSERT_TRUE(s->Send(0x1300, b));
        for (size_t i = 0; i < bodies.size(); ++i) {
            testkit::wire::Packet got;
            ASSERT_TRUE(peer.ReceivePacket(got)) << i;
            ASSERT_EQ(got.opcode, 0x1300);
            ASSERT_TRUE(got.body == bodies[i]) << i;
        }
        ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() >= bodies.size(); }, 10000));
        ASSERT_EQ(s->received.size(), bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i)
            ASSERT_TRUE(s->received[i].body == bodies[i]) << i;
        EXPECT_EQ(s->disabled, 0);
        sessions.clear();
    }
}

TEST_F(NetLoopbackTest, APacketQueuedBeforeAModeOneHandshakeLeavesWhenItArrives)
{
    // A peer whose handshake (mode 1) asks for none of ours in return: what was queued while
    // its handshake was awaited leaves as soon as the handshake is in, without a later packet.
    LoopbackPeer::Options o;
    o.mode = 1;
    LoopbackPeer peer(o);
    ClientSession* s = Connect(peer, 1, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(peer.Accept());
    uint8_t head[8];
    ASSERT_TRUE(peer.ReadHandshake(head));
    ASSERT_TRUE(s->Send(0x1201, Bytes{1, 2, 3}));
    OS::SleepMS(50);
    ASSERT_TRUE(peer.SendHandshake());
    testkit::wire::Packet got;
    ASSERT_TRUE(peer.ReceivePacket(got, 2000));
    EXPECT_EQ(got.opcode, 0x1201);
    EXPECT_EQ(got.body, (Bytes{1, 2, 3}));
}

TEST_F(NetLoopbackTest, APacketQueuedWhileABlockIsHalfSentFollowsIt)
{
    for (int type = 0; type <= 2; ++type) {
        SCOPED_TRACE(testing::Message() << "coding " << type);
        LoopbackPeer::Options o;
        o.sendType = o.recvType = static_cast<uint8_t>(type);
        LoopbackPeer peer(o);
        ClientSession* s = ConnectReady(peer, type, type);
        ASSERT_NE(s, nullptr);
        // More than the socket takes at once, so the worker sends it over several turns; the
        // small packet comes while the big one is on its way, and nothing else is sent after it.
        std::mt19937 rng(5);
        Bytes big(8u << 20);
        for (auto& b : big)
            b = static_cast<uint8_t>(rng());
        ASSERT_TRUE(s->Send(0x1301, big));
        OS::SleepMS(200);
        ASSERT_TRUE(s->Send(0x1302, Bytes{5}));
        testkit::wire::Packet got;
        ASSERT_TRUE(peer.ReceivePacket(got, 5000));
        EXPECT_EQ(got.opcode, 0x1301);
        EXPECT_TRUE(got.body == big);
        ASSERT_TRUE(peer.ReceivePacket(got, 2000));
        EXPECT_EQ(got.opcode, 0x1302);
        EXPECT_EQ(got.body, Bytes{5});
        sessions.clear();
    }
}

// A message as the senders write theirs: straight into a plain send buffer.
struct LoopbackMessage {
    uint16_t opcode;
    const Bytes* body;
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(opcode);
        p.Append(body->data(), body->size());
    }
};

TEST_F(NetLoopbackTest, MessagesWrittenInTheSendBufferArriveWholeAndInOrderOverManyWrites)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(17);
    std::vector<Bytes> bodies;
    for (int i = 0; i < 600; ++i)
        bodies.push_back(LoopbackPacketLike(rng, rng() % 900));
    // Far more than the socket takes at once, behind and before small ones.
    bodies.insert(bodies.begin() + 300, LoopbackPacketLike(rng, 6u << 20));
    bodies.insert(bodies.begin() + 450, LoopbackPacketLike(rng, 100000));
    for (size_t i = 0; i < bodies.size(); ++i)
        ASSERT_TRUE(s->SendCmd(LoopbackMessage{static_cast<uint16_t>(0x1300 + i % 50), &bodies[i]}));
    for (size_t i = 0; i < bodies.size(); ++i) {
        testkit::wire::Packet got;
        ASSERT_TRUE(peer.ReceivePacket(got, 5000)) << i;
        ASSERT_EQ(got.opcode, 0x1300 + i % 50) << i;
        ASSERT_TRUE(got.body == bodies[i]) << i;
    }
}

// A message whose body is written a piece at a time, so that it outgrows the block it started in
// while it is being written.
struct PiecewiseMessage {
    uint16_t opcode;
    const Bytes* body;
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(opcode);
        for (size_t at = 0; at < body->size(); at += 3000)
            p.Append(body->data() + at, std::min<size_t>(3000, body->size() - at));
    }
};

// The worker takes filled blocks while the next message is still being written: a message that
// moves from a filled block to a fresh one in mid-write must still leave whole, after the block
// it left, however the worker's takes fall between the writes.
TEST_F(NetLoopbackTest, MessagesThatOutgrowTheirBlockMidWriteArriveWholeAndInOrder)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(23);
    std::vector<Bytes> bodies;
    for (int i = 0; i < 400; ++i)
        bodies.push_back(LoopbackPacketLike(rng, rng() % 2 ? rng() % 40000 : rng() % 300));
    for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(s->SendCmd(PiecewiseMessage{static_cast<uint16_t>(0x1300 + i % 50), &bodies[i]}));
        if (i % 40 == 0)
            OS::SleepMS(1); // lets the worker catch up and take the block being written to
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        testkit::wire::Packet got;
        ASSERT_TRUE(peer.ReceivePacket(got, 5000)) << i;
        ASSERT_EQ(got.opcode, 0x1300 + i % 50) << i;
        ASSERT_TRUE(got.body == bodies[i]) << i;
    }
}

TEST_F(NetLoopbackTest, APeerThatClosesMidBodyLosesTheSessionAndRefusesLaterMessages)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(23);
    const Bytes big = LoopbackPacketLike(rng, 8u << 20);
    ASSERT_TRUE(s->SendCmd(LoopbackMessage{0x1301, &big}));
    uint8_t part[4096];
    ASSERT_TRUE(peer.ReadRaw(part, sizeof(part)));
    peer.CloseClient();
    // The worker's writes fail against the closed peer: the connection closes, nothing crashes.
    ASSERT_TRUE(PumpUntil(nullptr, [&] { return s->IsConnectionLost(); }));
    EXPECT_FALSE(s->GetConnection()->IsOpen());
    s->Update(OS::GetTimeMS());
    EXPECT_EQ(s->disabled, 1);
    EXPECT_FALSE(s->SendCmd(LoopbackMessage{0x1302, &big}));
    EXPECT_EQ(mgr.GetConnectionCount(), 0u);
}

TEST_F(NetLoopbackTest, ClosingWithABurstQueuedDropsItAndKillsTheSession)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    // Far more than the socket takes at once, so blocks are still queued at the close.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(s->Send(0x1300, Bytes(20000, static_cast<uint8_t>(i))));
    s->GetConnection()->Close();
    EXPECT_FALSE(s->Send(0x1301, Bytes{1}));
    EXPECT_TRUE(peer.WaitClientClosed(5000));
    s->Update(OS::GetTimeMS());
    EXPECT_EQ(s->disabled, 1);
    EXPECT_EQ(s->GetState(), net::Session::STATE_DISABLED);
    EXPECT_EQ(mgr.GetConnectionCount(), 0u);
}

TEST_F(NetLoopbackTest, PeerCloseMidFrameKillsTheSessionOnItsThread)
{
    LoopbackPeer peer;
    ClientSession* s = ConnectReady(peer, 1, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(peer.SendPacket(0x3101, Bytes{1, 2, 3}));
    ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == 1; }));
    // Half a frame, then the peer goes away.
    ASSERT_TRUE(peer.SendRaw(Bytes{0x20, 0x00, 0x02, 0x31, 0x01}));
    peer.CloseClient();
    ASSERT_TRUE(PumpUntil(nullptr, [&] { return s->IsConnectionLost(); }));
    EXPECT_FALSE(s->GetConnection()->IsOpen());
    // The worker only recorded the loss; the session changes state at its update.
    EXPECT_EQ(s->disabled, 0);
    EXPECT_EQ(s->GetState(), net::Session::STATE_CONNECTED);
    s->Update(OS::GetTimeMS());
    EXPECT_EQ(s->disabled, 1);
    EXPECT_EQ(s->GetState(), net::Session::STATE_DISABLED);
    EXPECT_EQ(s->received.size(), 1u);
    EXPECT_FALSE(s->Send(0x1301, Bytes{1}));
}

TEST_F(NetLoopbackTest, HostileFrameClosesTheConnection)
{
    LoopbackPeer::Options o;
    o.sendType = 0;
    LoopbackPeer peer(o);
    ClientSession* s = ConnectReady(peer, 1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(peer.SendRaw(Bytes{0x02, 0x00, 0x01, 0x00, 0xAA, 0xBB}));
    EXPECT_TRUE(peer.WaitClientClosed());
    ASSERT_TRUE(PumpUntil(s, [&] { return s->disabled == 1; }));
}

TEST_F(NetLoopbackTest, UndrainedRingDoesNotStallTheWorker)
{
    LoopbackPeer::Options o;
    o.sendType = 0;
    o.recvType = 0;
    LoopbackPeer quiet(o);
    LoopbackPeer busy(o);
    // A connection without a session: nothing drains its ring.
    ClientSession* idle = Connect(quiet, 0, 0, /*attach=*/false);
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(quiet.Accept());
    ASSERT_TRUE(quiet.SendHandshake());
    Bytes body(60000, 0x11);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(quiet.SendPacket(static_cast<uint16_t>(0x3000 + i), body));
    OS::SleepMS(50);

    // The same worker keeps serving another connection.
    ClientSession* s = ConnectReady(busy, 0, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(busy.SendPacket(0x3101, Bytes{9}));
    ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == 1; }, 3000));
    ASSERT_TRUE(s->Send(0x1301, Bytes{8}));
    testkit::wire::Packet got;
    ASSERT_TRUE(busy.ReceivePacket(got));
    EXPECT_EQ(got.body, Bytes{8});

    // Once a session is attached, what waited is delivered.
    idle->GetConnection()->SetSession(idle);
    ASSERT_TRUE(quiet.SendPacket(0x3010, Bytes{7}));
    ASSERT_TRUE(PumpUntil(idle, [&] { return idle->received.size() == 7; }));
    EXPECT_EQ(idle->received[6].opcode, 0x3010);
    EXPECT_EQ(idle->received[5].body.size(), 60000u);
}

TEST_F(NetLoopbackTest, ReconnectingStartsAFreshStream)
{
    LoopbackPeer first;
    ClientSession* s = ConnectReady(first, 1, 1);
    ASSERT_NE(s, nullptr);
    // Leave half an item and a changed escape byte in the old stream.
    ASSERT_TRUE(first.SendPacket(0x3101, Bytes{0xF7, 1}));
    ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == 1; }));
    ASSERT_TRUE(first.SendRaw(Bytes{0x09, 0x00, 0x02}));
    // The same on our side: a lone escape byte changes our coder's escape byte.
    ASSERT_TRUE(s->Send(0x1301, Bytes{0xF7}));
    testkit::wire::Packet old;
    ASSERT_TRUE(first.ReceivePacket(old));
    ASSERT_EQ(old.body, Bytes{0xF7});
    first.CloseClient();
    ASSERT_TRUE(PumpUntil(s, [&] { return s->disabled == 1; }));

    LoopbackPeer second;
    ConnectionBase* c = s->GetConnection();
    ASSERT_EQ(c->Connect2Server(second.Host(), second.Port(), CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE), 0);
    s->SetState(net::Session::STATE_CONNECTED);
    mgr.AddConnection(c);
    ASSERT_TRUE(second.AcceptAndHandshake());
    ASSERT_TRUE(second.SendPacket(0x3102, Bytes{0xF7, 0xF7, 2}));
    const Bytes run = {5, 0x41, 0x41, 0x41, 0x41, 0x41};
    ASSERT_TRUE(s->Send(0x1302, run));
    testkit::wire::Packet got;
    ASSERT_TRUE(second.ReceivePacket(got));
    EXPECT_EQ(got.opcode, 0x1302);
    EXPECT_EQ(got.body, run);
    ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == 2; }));
    EXPECT_EQ(s->received[1].opcode, 0x3102);
    EXPECT_EQ(s->received[1].body, (Bytes{0xF7, 0xF7, 2}));
}

TEST_F(NetLoopbackTest, TheWorkerCallsNoVirtualOfTheSession)
{
    LoopbackPeer peer;
    ClientSession* s = ConnectReady(peer, 1, 1);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(peer.SendPacket(0x3100, Bytes(10, static_cast<uint8_t>(i))));
    ASSERT_TRUE(PumpUntil(s, [&] { return s->received.size() == 5; }));
    EXPECT_EQ(s->foreignCalls.load(), 0);
}

TEST_F(NetLoopbackTest, APacketQueuedWhileTheWorkerIdlesLeavesAtOnce)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    std::vector<long> delays;
    for (int i = 0; i < 5; ++i) {
        OS::SleepMS(ConnnectionWorkingThread::kPollTimeoutMs + 20); // the worker sits in its idle poll
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(s->Send(0x1300, Bytes(8, static_cast<uint8_t>(i))));
        testkit::wire::Packet p;
        ASSERT_TRUE(peer.ReceivePacket(p));
        delays.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()));
    }
    std::sort(delays.begin(), delays.end());
    // Woken, the worker sends at once; waiting out its poll would take the whole bound.
    EXPECT_LT(delays[2], ConnnectionWorkingThread::kPollTimeoutMs / 2);
}

// Packets queued at every moment of the worker's turn: while it sleeps in its poll, while it is
// about to poll and while it sends. A packet queued just as the worker builds its poll must
// still end that poll; one that did not would wait out the whole poll bound.
TEST_F(NetLoopbackTest, APacketQueuedAtAnyMomentOfTheWorkersTurnLeavesAtOnce)
{
    LoopbackPeer peer(Uncoded());
    ClientSession* s = ConnectReady(peer, 0, 0);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(5);
    int stalled = 0;
    for (int i = 0; i < 300; ++i) {
        // A second packet shortly after the first lands while the worker is busy with it.
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(s->Send(0x1300, Bytes(1 + rng() % 64, static_cast<uint8_t>(i))));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
        ASSERT_TRUE(s->Send(0x1301, Bytes(1 + rng() % 64, static_cast<uint8_t>(i))));
        testkit::wire::Packet p;
        ASSERT_TRUE(peer.ReceivePacket(p));
        ASSERT_EQ(p.opcode, 0x1300);
        ASSERT_TRUE(peer.ReceivePacket(p));
        ASSERT_EQ(p.opcode, 0x1301);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
        if (ms >= ConnnectionWorkingThread::kPollTimeoutMs * 9 / 10)
            ++stalled;
    }
    EXPECT_EQ(stalled, 0);
}

// Removing a connection the worker serves ends the worker's poll and gets the mutex on that turn:
// a worker that took the mutex again for its next poll made the remover wait out whole polls.
TEST_F(NetLoopbackTest, RemovingAServedConnectionWaitsOutNoPoll)
{
    LoopbackPeer peer(Uncoded());
    std::vector<long> waits;
    for (int i = 0; i < 5; ++i) {
        ClientSession* s = ConnectReady(peer, 0, 0);
        ASSERT_NE(s, nullptr);
        OS::SleepMS(20); // the worker sits in a poll of the connection
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_TRUE(mgr.RemoveConnection(s->GetConnection()));
        waits.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count()));
        sessions.clear();
    }
    std::sort(waits.begin(), waits.end());
    EXPECT_LT(waits[2], ConnnectionWorkingThread::kPollTimeoutMs / 2);
}

TEST_F(NetLoopbackTest, DestroyingSessionsWhileTrafficFlows)
{
    LoopbackPeer peer;
    for (int round = 0; round < 5; ++round) {
        ClientSession* s = ConnectReady(peer, 2, 2);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 20; ++i) {
            peer.SendPacket(0x3100, Bytes(1000, static_cast<uint8_t>(i)));
            s->Send(0x1300, Bytes(500, static_cast<uint8_t>(i)));
        }
        OS::SleepMS(static_cast<unsigned>(round));
        sessions.clear();
        EXPECT_TRUE(peer.WaitClientClosed());
    }
    EXPECT_EQ(mgr.GetConnectionCount(), 0u);
}

TEST(NetManagerTest, LeastLoadedWorkerWinsTheFirstOnATie)
{
    LoopbackPeer peer;
    ConnectionManager mgr;
    mgr.Init(2);
    ASSERT_EQ(mgr.Start(), 0);
    std::vector<std::unique_ptr<ConnectionBase>> conns;
    for (int i = 0; i < 3; ++i) {
        conns.emplace_back(mgr.CreateConnection());
        ASSERT_EQ(conns.back()->Connect2Server(peer.Host(), peer.Port(), CONNECTION_COMPRESS_RLE,
                                               CONNECTION_COMPRESS_RLE),
                  0);
        mgr.AddConnection(conns.back().get());
    }
    EXPECT_EQ(mgr.GetWorker(0)->GetLoad(), 2u);
    EXPECT_EQ(mgr.GetWorker(1)->GetLoad(), 1u);
    conns.emplace_back(mgr.CreateConnection());
    ASSERT_EQ(conns.back()->Connect2Server(peer.Host(), peer.Port(), CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE),
              0);
    mgr.AddConnection(conns.back().get());
    EXPECT_EQ(mgr.GetWorker(1)->GetLoad(), 2u);
    EXPECT_EQ(mgr.GetConnectionCount(), 4u);
    conns.clear();
    EXPECT_EQ(mgr.GetConnectionCount(), 0u);
    // Each worker forgets the connections it served.
    EXPECT_EQ(mgr.GetWorker(0)->GetLoad(), 0u);
    EXPECT_EQ(mgr.GetWorker(1)->GetLoad(), 0u);
    mgr.Stop();
}

TEST(NetManagerTest, ConnectFailsFastOnAClosedPort)
{
    uint16_t port;
    {
        LoopbackPeer gone;
        port = gone.Port();
    }
    TcpConnection c;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.Connect2Server("127.0.0.1", port, CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(c.IsOpen());
}

} // namespace
