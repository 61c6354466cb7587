/*
 * Checks the gateway variant of the TCP connection: the connect request it sends first, the
 * endpoint text it is configured with, and the length-prefixed chunks that wrap the stream in both
 * directions. The buffer tests run without sockets and compare against a separate chunking helper.
 * The end-to-end test plays the gateway on a loopback socket, reads the request, answers with a
 * chunked handshake and packet, then decodes what the client sends. The gateway endpoint is shared
 * state that has to be set before connecting.
 */
#include "base/network/Session.h"
#include "base/network/TencentProxy/ConnectionManagerTencentProxy.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/OS.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using ProxyConnection = TcpConnectionTencentProxy<TcpConnection>;

// Records what arrives. It starts out connected because the test attaches the connection itself.
class ProxySession : public net::Session {
public:
    ProxySession() { SetState(STATE_CONNECTED); }
    int HandlePacket(INetPacket& p) override
    {
        // The body is copied so that it can be examined after this call has returned the packet to
        // its caller.
        received.push_back(testkit::wire::Packet{p.GetOpcode(), Bytes(p.Data(), p.Data() + p.Size())});
        return 0;
    }
    std::vector<testkit::wire::Packet> received;
};

// Independent model of the chunk format: a two-byte length, high byte first, that counts itself,
// then the data. The default of 7998 data bytes makes full chunks of 8000. Empty data gives no
// chunk at all.
Bytes Chunk(const Bytes& data, size_t maxData = 7998)
{
    Bytes out;
    for (size_t pos = 0; pos < data.size(); pos += maxData) {
        size_t n = std::min(maxData, data.size() - pos);
        out.push_back(static_cast<uint8_t>((n + 2) >> 8));
        out.push_back(static_cast<uint8_t>((n + 2) & 0xFF));
        out.insert(out.end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
    }
    return out;
}

TEST(NetProxyTest, ConnectRequestLayout)
{
    unsigned char hs[8] = {'x', 'h', 'd', 'l', 2, 1, 2, 0};
    unsigned char req[tencent::kConnectRequestSize];
    tencent::BuildConnectRequest(req, 101, hs);
    // The parts add up to 16 + 32 + 3 + 8 = 59 bytes, which is the 0x3B at the start. The area
    // number 101 is 0x65 in bytes 13 and 14, high byte first, and the handshake is appended
    // unchanged.
    Bytes want = {0x00, 0x3B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD2, 0x00, 0x00, 0x00, 0xD2, 0x00, 0x65, 0x20};
    std::string key = "5E0A1D6B8F3E72C4A9B05D1E6F7A2C83";
    want.insert(want.end(), key.begin(), key.end());
    want.insert(want.end(), {0x00, 0x00, 0x08});
    want.insert(want.end(), hs, hs + 8);
    EXPECT_EQ(Bytes(req, req + sizeof(req)), want);

    std::string host;
    unsigned short port = 0;
    EXPECT_TRUE(tencent::ParseEndpoint("gw.example:14000;3", host, port));
    EXPECT_EQ(host, "gw.example");
    EXPECT_EQ(port, 14000);
    EXPECT_FALSE(tencent::ParseEndpoint(":14000;3", host, port));
    EXPECT_FALSE(tencent::ParseEndpoint("", host, port));
}

TEST(NetProxyTest, EndpointPortMustBeAPort)
{
    // Without a port the default of 14000 applies, but an empty one after the colon is an error.
    // Accepted ports run from 1 to 65535, and a sign or a letter among the digits refuses the
    // endpoint.
    struct Case {
        const char* endpoint;
        bool ok;
        unsigned short port;
    } cases[] = {
        {"gw", true, 14000},          {"gw:14001", true, 14001},  {"gw:65535;1", true, 65535},
        {"gw:99999;1", false, 0},     {"gw:65536;1", false, 0},   {"gw:;1", false, 0},
        {"gw:0;1", false, 0},         {"gw:14a00;1", false, 0},   {"gw:-1;1", false, 0},
    };
    for (const Case& c : cases) {
        std::string host;
        unsigned short port = 0;
        EXPECT_EQ(tencent::ParseEndpoint(c.endpoint, host, port), c.ok) << c.endpoint;
        if (c.ok) {
            EXPECT_EQ(host, "gw") << c.endpoint;
            EXPECT_EQ(port, c.port) << c.endpoint;
        }
    }
}

TEST(NetProxyTest, SendBlockIsCutIntoChunks)
{
    // 20000 bytes split into 7998 + 7998 + 4004. Three headers of two bytes make 20006, and the
    // lengths read 8000, 8000 and 4006.
    SendBufferTencentProxy<SendBuffer> sb;
    Bytes data(20000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    sb.LockWrite();
    sb._Write(data.data(), data.size());
    sb.UnlockWrite();
    unsigned long n = 0;
    const unsigned char* d = sb.GetData(n);
    ASSERT_EQ(n, 20006u);
    Bytes out(d, d + n);
    EXPECT_EQ((out[0] << 8) | out[1], 8000);
    EXPECT_EQ((out[8000] << 8) | out[8001], 8000);
    EXPECT_EQ((out[16000] << 8) | out[16001], 4006);
    EXPECT_EQ(out, Chunk(data));
    // The count removed is the framed 20006, as GetData reported it, not the 20000 written.
    sb.RemoveData(n);
}

TEST(NetProxyTest, ChunkHeadersNeverReachTheDecoder)
{
    Bytes plain(5000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    Bytes chunked = Chunk(plain, 1000);
    // Every split point of the stream, including inside a chunk header.
    for (size_t cut = 0; cut <= chunked.size(); cut += (cut % 1002 < 4 || cut % 1002 > 998) ? 1 : 97) {
        // Each cut gets a fresh buffer, since a partly received header is remembered from one
        // write to the next.
        RecvBufferTencentProxy<RecvBuffer> rb(2048);
        Bytes got;
        size_t pos = 0;
        // Writes no more than the buffer offers and drains it after each write, which lets 2048
        // bytes of buffer carry the 5010-byte stream.
        auto feed = [&](size_t end) {
            while (pos < end) {
                unsigned room = 0;
                char* w = rb.GetContiguousWriteBuffer(room);
                // A failure here leaves only the lambda; the comparison with plain then reports
                // the missing bytes.
                ASSERT_GT(room, 0u);
                size_t n = std::min<size_t>(room, end - pos);
                std::memcpy(w, chunked.data() + pos, n);
                rb.PostContiguousWrite(static_cast<unsigned>(n));
                pos += n;
                char buf[4096];
                unsigned k;
                while ((k = rb.ReadAndRemove(buf, sizeof(buf))) > 0)
                    got.insert(got.end(), buf, buf + k);
            }
        };
        // The first call stops at the cut, possibly between the two bytes of a header, and the
        // second delivers the rest.
        feed(cut);
        feed(chunked.size());
        ASSERT_EQ(got, plain) << "cut " << cut;
    }
}

TEST(NetProxyTest, ConnectsThroughTheGateway)
{
    testkit::LoopbackPeer gateway;
    tencent::SetGatewayEndpoint(("127.0.0.1:" + std::to_string(gateway.Port()) + ";1").c_str());
    ConnectionManagerTencentProxy<ConnectionManager> mgr;
    mgr.Init(1);
    ASSERT_EQ(mgr.Start(), 0);
    {
        ProxySession s;
        ConnectionBase* c = mgr.CreateConnection();
        ASSERT_NE(dynamic_cast<ProxyConnection*>(c), nullptr);
        // The host argument carries the area number as text. The port plays no part, as the match
        // with port 9 shows.
        ASSERT_EQ(c->Connect2Server("101", 0, CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE), 0);
        EXPECT_TRUE(c->IsConnectedTo("101", 9));
        EXPECT_FALSE(c->IsConnectedTo("102", 9));
        // Session and connection know each other before the manager gets the connection, so
        // nothing can arrive without a receiver.
        s.SetConnection(c);
        c->SetSession(&s);
        mgr.AddConnection(c);

        ASSERT_TRUE(gateway.Accept());
        uint8_t req[59];
        ASSERT_TRUE(gateway.ReadRaw(req, sizeof(req)));
        EXPECT_EQ(req[1], 59);
        EXPECT_EQ((req[13] << 8) | req[14], 101);
        EXPECT_EQ(Bytes(req + 51, req + 59), testkit::wire::Handshake(2, 1, 1));

        // The server's handshake in a chunk of its own, then a chunked packet.
        testkit::wire::Encoder enc(1);
        // The handshake is framed separately from the packet, whose chunks of 3000 bytes don't
        // line up with packet bounds.
        Bytes reply = Chunk(testkit::wire::Handshake(2, 1, 1));
        Bytes packet = Chunk(enc.Encode(testkit::wire::Frames(0x2101, Bytes(30000, 0x5A))), 3000);
        reply.insert(reply.end(), packet.begin(), packet.end());
        ASSERT_TRUE(gateway.SendRaw(reply));

        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Packets reach HandlePacket through Update, so the test has to keep calling it; the
        // deadline keeps a lost reply from hanging the run.
        while (s.received.empty() && std::chrono::steady_clock::now() < deadline) {
            s.Update(OS::GetTimeMS());
            OS::SleepMS(2);
        }
        ASSERT_EQ(s.received.size(), 1u);
        EXPECT_EQ(s.received[0].opcode, 0x2101);
        EXPECT_EQ(s.received[0].body, Bytes(30000, 0x5A));

        // What the client sends arrives chunked.
        CNetPacket<32> out(0x1201);
        out << uint32_t(0x01020304);
        ASSERT_TRUE(s.PushSendPacket(out));
        uint8_t head[2];
        ASSERT_TRUE(gateway.ReadRaw(head, 2));
        size_t len = (head[0] << 8) | head[1];
        // The length includes its own two bytes. A smaller value would wrap around in the
        // subtraction below and ask for an enormous body.
        ASSERT_GE(len, 2u);
        Bytes body(len - 2);
        ASSERT_TRUE(gateway.ReadRaw(body.data(), body.size()));
        testkit::wire::Decoder dec(1);
        dec.Feed(body.data(), body.size());
        testkit::wire::Packet got;
        ASSERT_TRUE(dec.Next(got));
        EXPECT_EQ(got.opcode, 0x1201);
        EXPECT_EQ(got.body, (Bytes{4, 3, 2, 1}));
    }
    mgr.Stop();
    // Later tests in the same process must not inherit this endpoint.
    tencent::SetGatewayEndpoint("");
}

TEST(NetProxyTest, NoGatewayConfiguredFails)
{
    // Cleared here as well, so the result doesn't depend on which test ran before.
    tencent::SetGatewayEndpoint("");
    ProxyConnection c;
    EXPECT_EQ(c.Connect2Server("5", 0, CONNECTION_COMPRESS_RLE, CONNECTION_COMPRESS_RLE), -1);
}

} // namespace
