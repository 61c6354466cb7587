/*
 * These tests drive a net::Session without a network: packets or blocks of frames are put into the
 * receive queue by hand, and Update takes them out and runs the handlers registered for their
 * opcodes. TestSession has a handler for each outcome a packet can meet and records what reached
 * it. Its handler table is static and shared by the tests, so it is filled once and emptied at
 * program end. Several tests read INetPacket::s_total_cnt first and compare it later, which shows
 * whether packets were freed, kept or still queued.
 */
#include "base/network/Connection.h"
#include "base/network/NetExceptions.h"
#include "base/network/Session.h"
#include "base/thread/OS.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The body holds just the value; m_opcode is filled in by the dispatch, as the check on ops[0]
// shows.
struct Msg {
    uint32_t m_opcode = 0;
    uint32_t value = 0;
    void loadFromNetPack(INetPacket& p) { p >> value; }
};

struct Out {
    uint32_t m_opcode = 0x0042;
    uint32_t value = 7;
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(static_cast<uint16_t>(m_opcode));
        p << value;
    }
};

class TestSession : public net::Session {
public:
    static SessionHandlerMap _handlers;
    // The constructor calls this for each session, and a second registration of an opcode asserts,
    // so a filled table must be left as it is.
    static void RegisterHandlers()
    {
        if (!_handlers.empty())
            return;
        RegisterHandler<TestSession, Msg>(1, &TestSession::OnMsg);
        RegisterHandler<TestSession, Msg>(2, &TestSession::OnKeep);
        RegisterHandler<TestSession, Msg>(3, &TestSession::OnKill);
        RegisterHandler<TestSession, Msg>(4, &TestSession::OnThrow);
        RegisterHandler<TestSession, Msg>(5, &TestSession::OnResult);
        RegisterHandler<TestSession, Msg>(6, &TestSession::OnDrop);
    }
    TestSession()
    {
        RegisterHandlers();
        SetState(STATE_CONNECTED);
    }
    SessionHandlerMap& GetHandler() override { return _handlers; }
    int HandlePacket(INetPacket& p) override
    {
        // Noted before the dispatch, which may free the packet: the pointer may be used afterwards
        // only if the handler kept it.
        last = &p;
        return NetPacketProcessor::HandlePacket(p);
    }
    INetPacket* last = nullptr;
    int OnDisable() override
    {
        ++disabled;
        // Frees what is still queued, so that after a kill the packets never dispatched do not
        // stay in the count.
        ClearRecvPacket();
        return 0;
    }

    int OnMsg(const Msg& m)
    {
        seen.push_back(m.value);
        ops.push_back(m.m_opcode);
        return 0;
    }
    // The session does not free a kept packet; whoever keeps it has to call INetPacket::Free.
    int OnKeep(const Msg&) { return HANDLE_KEEP_PACKET; }
    int OnKill(const Msg&) { return HANDLE_KILL_SESSION; }
    int OnThrow(const Msg&) { throw BufferException("short"); }
    // The packet's value becomes the handler's result, so Push(5, 2) makes the handler return 2.
    int OnResult(const Msg& m) { return static_cast<int>(m.value); }
    // As a session that drops its connection from a handler does.
    int OnDrop(const Msg&)
    {
        ClearRecvPacket();
        return 0;
    }

    void Push(uint16_t op, uint32_t v)
    {
        INetPacket* p = NEW_NETPACKET(4, op);
        *p << v;
        // The session owns the packet from here on.
        PushRecvPacket(p);
    }

    std::vector<uint32_t> seen;
    std::vector<uint32_t> ops;
    int disabled = 0;
};
SessionHandlerMap TestSession::_handlers;
// The handlers live until the end, as the platform client's do.
struct HandlerCleanup {
    // Statics of one file are destroyed in reverse order of definition. s_cleanup is defined after
    // _handlers, so the map still exists when this runs.
    ~HandlerCleanup() { NetPacketProcessor::ClearHandlers(TestSession::_handlers); }
} s_cleanup;

TEST(SessionDispatchTest, ThirtyThreePacketsNeedTwoUpdates)
{
    int before = INetPacket::s_total_cnt;
    TestSession s;
    for (uint32_t i = 0; i < 33; ++i)
        s.Push(1, i);
    // One Update dispatches at most 32 packets and returns how many it handled; the 33rd waits for
    // the next call.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 32);
    ASSERT_EQ(s.seen.size(), 32u);
    EXPECT_EQ(s.seen[31], 31u);
    EXPECT_EQ(s.ops[0], 1u);
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
    ASSERT_EQ(s.seen.size(), 33u);
    EXPECT_EQ(s.seen[32], 32u);
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);
    EXPECT_EQ(INetPacket::s_total_cnt, before);
}

TEST(SessionDispatchTest, ResultsDecideThePacketsFate)
{
    int before = INetPacket::s_total_cnt;
    TestSession s;
    s.Push(2, 0); // kept
    s.Update(OS::GetTimeMS());
    // Usable because OnKeep kept the packet, which is also why the count stays one higher until
    // the Free below.
    INetPacket* kept = s.last;
    EXPECT_EQ(INetPacket::s_total_cnt, before + 1);
    s.Push(99, 0); // no handler: freed
    s.Push(5, 2);  // warning
    s.Push(5, 3);  // error
    // A packet without a handler counts as handled too, and neither a warning nor an error ends
    // the frame.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 3);
    EXPECT_EQ(INetPacket::s_total_cnt, before + 1);
    s.Push(3, 0); // kills
    s.Push(1, 9);
    // A kill ends the frame with -1, so the packet with value 9 behind it is never handled and
    // OnDisable's clear frees it.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), -1);
    EXPECT_EQ(s.GetState(), net::Session::STATE_DISABLED);
    EXPECT_EQ(s.disabled, 1);
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(INetPacket::s_total_cnt, before + 1);
    INetPacket::Free(kept);
    EXPECT_EQ(INetPacket::s_total_cnt, before);
    ClearNetPackPools();
}

TEST(SessionDispatchTest, HandlerExceptionEndsTheFrame)
{
    TestSession s;
    s.Push(4, 0);
    s.Push(1, 5);
    // An exception also gives -1, but the session goes on: the throwing packet is used up and the
    // one behind it is handled by the next Update.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), -1);
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
    EXPECT_EQ(s.seen, std::vector<uint32_t>{5});
}

// Packets already taken out of the queue for dispatch are thrown away by a clear like the queued
// ones: one from a handler stops the frame, one after a frame an exception ended drops its rest.
TEST(SessionDispatchTest, AClearThrowsAwayTakenPacketsNotYetHandled)
{
    const int before = INetPacket::s_total_cnt;
    TestSession s;
    s.Push(6, 0);
    s.Push(1, 1);
    s.Push(1, 2);
    // Only the clearing packet is counted; the two behind it, already taken out, are freed
    // unhandled.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(INetPacket::s_total_cnt, before);

    s.Push(4, 0);
    s.Push(1, 3);
    EXPECT_EQ(s.Update(OS::GetTimeMS()), -1);
    // The packet that threw is gone already; the one still counted is the packet with value 3.
    EXPECT_EQ(INetPacket::s_total_cnt, before + 1);
    s.ClearRecvPacket();
    EXPECT_EQ(INetPacket::s_total_cnt, before);
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);

    s.Push(1, 4);
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
    EXPECT_EQ(s.seen, std::vector<uint32_t>{4});
}

// A frame block as the network worker hands it on: frames of (length, code, body).
struct Frame {
    uint16_t op;
    std::vector<uint8_t> body;
};
// Lowest byte first: 77 becomes 77, 0, 0, 0.
std::vector<uint8_t> U32Bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
INetPacket* FrameBlock(const std::vector<Frame>& frames)
{
    INetPacket* b = NEW_NETPACKET(4096, 0);
    b->MarkFrameBlock();
    for (const Frame& f : frames) {
        // The length counts its own two bytes and the two of the code, so a frame with a 4-byte
        // body has length 8.
        const uint16_t len = static_cast<uint16_t>(f.body.size() + 4);
        b->Append(&len, 2);
        b->Append(&f.op, 2);
        b->Append(f.body.data(), f.body.size());
    }
    return b;
}

// Code 0 marks a frame whose body is continued by a later one; the frame that ends the chain
// carries the real code. Here the parts {31}, {0} and {0, 0} join to the bytes 31, 0, 0, 0, a
// packet with code 1 and value 31. It takes its place where its last part arrives, which is after
// the 1000 queued between the blocks.
TEST(SessionDispatchTest, FrameBlocksAreCutIntoPacketsInOrder)
{
    const int before = INetPacket::s_total_cnt;
    INetPacket* kept = nullptr;
    {
        TestSession s;
        std::vector<Frame> first;
        for (uint32_t i = 0; i < 31; ++i)
            first.push_back({1, U32Bytes(i)});
        first.push_back({2, U32Bytes(77)}); // kept by its handler, the 32nd
        // A packet in continuation frames, joined across two blocks.
        first.push_back({0, {31}});
        s.PushRecvPacket(FrameBlock(first));
        s.Push(1, 1000); // a packet queued on its own between the blocks keeps its place
        s.PushRecvPacket(FrameBlock({{0, {0}}, {1, {0, 0}}, {1, U32Bytes(33)}, {1, U32Bytes(34)}}));
        // The 31 numbered frames and the kept one use up this Update. The next has four packets:
        // 1000, the joined 31, 33 and 34.
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 32); // at most 32 a frame, blocks or not
        // This must be fetched before the next Update, which sets last to packets that are freed
        // after handling.
        kept = s.last;
        ASSERT_EQ(s.seen.size(), 31u);
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 4);
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < 31; ++i)
            want.push_back(i);
        want.insert(want.end(), {1000, 31, 33, 34});
        EXPECT_EQ(s.seen, want);
        // The kept packet is the handler's: the frames after it did not overwrite it.
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetOpcode(), 2);
        uint32_t v = 0;
        // The dispatch has already read the value, so the read position has to go back to the
        // start.
        kept->SetPosRead(0);
        *kept >> v;
        EXPECT_EQ(v, 77u);
    }
    // The session is gone by now and its blocks with it; the kept packet outlives both.
    EXPECT_EQ(INetPacket::s_total_cnt, before + 1);
    INetPacket::Free(kept);
    EXPECT_EQ(INetPacket::s_total_cnt, before);
}

TEST(SessionDispatchTest, ABlockGoesOnAfterAnExceptionAndStopsAtAClear)
{
    const int before = INetPacket::s_total_cnt;
    {
        TestSession s;
        s.PushRecvPacket(FrameBlock({{4, U32Bytes(0)}, {1, U32Bytes(5)}}));
        EXPECT_EQ(s.Update(OS::GetTimeMS()), -1);
        EXPECT_TRUE(s.seen.empty());
        // The exception used up one frame, not the block: the next Update goes on with the frame
        // behind it.
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
        EXPECT_EQ(s.seen, std::vector<uint32_t>{5});

        // A handler's clear drops the rest of its block and the blocks queued after it.
        s.PushRecvPacket(FrameBlock({{6, U32Bytes(0)}, {1, U32Bytes(6)}}));
        s.PushRecvPacket(FrameBlock({{1, U32Bytes(7)}}));
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);
        EXPECT_EQ(s.seen, std::vector<uint32_t>{5});

        // A clear drops a half-joined packet: the next frame starts a packet of its own.
        s.PushRecvPacket(FrameBlock({{0, {1, 2}}}));
        // A continuation frame alone makes no packet, so nothing is counted. Had the clear left
        // its bytes 1 and 2, they would join the next body and the value would start 1, 2, 8, 0,
        // which is 524801 and not 8.
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);
        s.ClearRecvPacket();
        s.PushRecvPacket(FrameBlock({{1, U32Bytes(8)}}));
        EXPECT_EQ(s.Update(OS::GetTimeMS()), 1);
        EXPECT_EQ(s.seen, (std::vector<uint32_t>{5, 8}));
    }
    EXPECT_EQ(INetPacket::s_total_cnt, before);
}

TEST(SessionDispatchTest, CutOffPacketIsNotDispatched)
{
    TestSession s;
    // The body has 2 bytes but Msg reads 4, so the handler must not be called with a half-read
    // value.
    INetPacket* p = NEW_NETPACKET(2, 1);
    *p << uint16_t(3);
    s.PushRecvPacket(p);
    s.Update(OS::GetTimeMS());
    EXPECT_TRUE(s.seen.empty());
}

TEST(SessionDispatchTest, LostConnectionIsHandledOnTheGameThread)
{
    TestSession s;
    s.Push(1, 1);
    // The call only leaves a note of the loss. State and OnDisable wait for Update, so handlers
    // and OnDisable run on one thread.
    s.OnConnectionLost(); // as the worker does
    EXPECT_EQ(s.GetState(), net::Session::STATE_CONNECTED);
    EXPECT_EQ(s.disabled, 0);
    // Update handles the queued packet first and then disables the session, and in that case it
    // returns 0 despite the packet.
    EXPECT_EQ(s.Update(OS::GetTimeMS()), 0);
    EXPECT_EQ(s.disabled, 1);
    EXPECT_EQ(s.GetState(), net::Session::STATE_DISABLED);
    // The packet that arrived before the loss was still handled.
    EXPECT_EQ(s.seen.size(), 1u);
}

TEST(SessionDispatchTest, LossOfThePreviousConnectionSparesTheNewOne)
{
    struct Conn : ConnectionBase {
        Conn() : ConnectionBase(64) {}
        void PushSend() override {}
    };
    TestSession s;
    s.OnConnectionLost(); // the old connection closed; the game thread has not seen it yet
    // Setting a connection discards the noted loss; otherwise the next Update would disable the
    // session for a connection it no longer has.
    s.SetConnection(new Conn);
    s.SetState(net::Session::STATE_CONNECTED);
    s.Update(OS::GetTimeMS());
    EXPECT_EQ(s.disabled, 0);
    EXPECT_EQ(s.GetState(), net::Session::STATE_CONNECTED);
}

TEST(SessionDispatchTest, KillDeadline)
{
    TestSession s;
    uint32_t now = 0xFFFFFFF0u; // wraps
    // The deadline is 0xFFFFFFF5, and now + 20 wraps to 4. Compared directly, 4 would seem to lie
    // before it; the unsigned difference 4 - 0xFFFFFFF5 is 15, so the deadline has passed.
    s.SetKillDeadline(now + 5);
    s.Update(now);
    EXPECT_EQ(s.disabled, 0);
    s.Update(now + 20);
    EXPECT_EQ(s.disabled, 1);
}

TEST(SessionDispatchTest, SendRequiresAnActiveSessionAndOpenConnection)
{
    TestSession s;
    s.SetState(net::Session::STATE_CREATED);
    EXPECT_FALSE(s.SendCmd(Out{}));
    s.SetState(net::Session::STATE_CONNECTED);
    // The connected state alone is not enough to send.
    EXPECT_FALSE(s.SendCmd(Out{})); // no connection
}

TEST(SessionDispatchTest, CheckTimeOut)
{
    TestSession s;
    uint32_t last = s.GetLastRecvTime();
    EXPECT_EQ(s.CheckTimeOut(last + 1000), last);
    // A gap of 1000 leaves the stored time alone, while this one moves it to the time passed in.
    // The next check therefore measures from there and changes nothing.
    uint32_t later = last + 3600001;
    EXPECT_EQ(s.CheckTimeOut(later), later);
    EXPECT_EQ(s.GetLastRecvTime(), later);
    EXPECT_EQ(s.CheckTimeOut(later + 1), later);
}

TEST(SessionDispatchDeathTest, DuplicateRegistrationAsserts)
{
    // Fills the table in case this test runs alone; otherwise the registration below would be the
    // first and not assert.
    TestSession::RegisterHandlers();
    // The lambda hides the comma between the template arguments, which the preprocessor would take
    // as a separator of macro arguments.
    auto again = [] { NetPacketProcessor::RegisterHandler<TestSession, Msg>(1, &TestSession::OnMsg); };
    EXPECT_DEATH(again(), "registered twice");
}

TEST(SessionOpCodeTest, Names)
{
    net::OpCode names;
    names.AddOpcode(0x1212, "CL_LOGIN");
    // Adding the same name again is accepted; another name for the code ends the process.
    names.AddOpcode(0x1212, "CL_LOGIN");
    EXPECT_STREQ(names.GetName(0x1212), "CL_LOGIN");
    EXPECT_EQ(names.GetName(1), nullptr);
    EXPECT_DEATH(names.AddOpcode(0x1212, "OTHER"), "named twice differently");
}

} // namespace
