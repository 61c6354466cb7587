// Network transport throughput: the run-length and zip coders against memcpy
// and zlib level 1 on packet-like data, loopback packets per second against a
// raw TCP loopback pair, and the time from queueing a packet to its arrival.
// Plain timed driver (coders: best of 3; loopback: median of 9 after a warm-up run):
//   cmake -S . -B build-net-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-net-bench bench_network && build-net-bench/bench/bench_network [MB [loopback [up|down]]]
// Loopback runs alternate between the raw pair and ours, pass by pass.
#include "base/network/Compress.h"
#include "base/network/Connection.h"
#include "base/network/NetPacket.h"
#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"
#include "base/network/Session.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "support/LoopbackPeer.h"

#include "Ratio.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// Bodies shaped like the platform's messages: small numbers, counted texts, zero padding.
std::vector<Bytes> MakePackets(size_t totalBytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Bytes> out;
    size_t total = 0;
    while (total < totalBytes) {
        Bytes b;
        size_t n = 32 + rng() % 480;
        while (b.size() < n) {
            switch (rng() % 4) {
            case 0: { // uint32 with a small value
                uint32_t v = rng() % 1000;
                b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
                break;
            }
            case 1: { // counted text
                uint16_t len = static_cast<uint16_t>(4 + rng() % 12);
                b.push_back(static_cast<uint8_t>(len));
                b.push_back(0);
                for (int i = 0; i < len; ++i)
                    b.push_back(static_cast<uint8_t>('a' + rng() % 26));
                break;
            }
            case 2: // zero run
                b.insert(b.end(), 4 + rng() % 24, 0);
                break;
            default:
                b.push_back(static_cast<uint8_t>(rng()));
            }
        }
        total += b.size();
        out.push_back(std::move(b));
    }
    return out;
}

Bytes Concat(const std::vector<Bytes>& packets)
{
    Bytes all;
    for (const Bytes& p : packets)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes RleEncodeAll(const std::vector<Bytes>& packets)
{
    RleEncoder enc;
    CBuffer<65536> out;
    for (const Bytes& p : packets) {
        enc.Write(p.data(), p.size(), out);
        enc.Flush(out);
    }
    return Bytes(out.Data(), out.Data() + out.Size());
}

size_t DecodeAll(RecvBuffer& rb, const Bytes& coded, Bytes& out)
{
    size_t pos = 0, produced = 0;
    while (pos < coded.size() || rb.Held() > 0) {
        unsigned room = 0;
        char* w = rb.GetContiguousWriteBuffer(room);
        if (room && pos < coded.size()) {
            size_t n = std::min<size_t>(room, coded.size() - pos);
            std::memcpy(w, coded.data() + pos, n);
            rb.PostContiguousWrite(static_cast<unsigned>(n));
            pos += n;
        }
        unsigned k = rb.ReadAndRemove(reinterpret_cast<char*>(out.data() + produced),
                                      static_cast<unsigned>(out.size() - produced));
        produced += k;
        if (k == 0 && pos >= coded.size())
            break;
    }
    return produced;
}

void CoderBench(size_t mb)
{
    auto packets = MakePackets(mb << 20, 1);
    Bytes plain = Concat(packets);
    double size = static_cast<double>(plain.size()) / (1 << 20);
    Bytes copy(plain.size());

    double tMemcpy = Seconds([&] { std::memcpy(copy.data(), plain.data(), plain.size()); });
    Bytes rle;
    double tRle = Seconds([&] { rle = RleEncodeAll(packets); });
    Bytes back(plain.size());
    double tUnRle = Seconds([&] {
        RecvBufferRLECompressed rb(262144);
        DecodeAll(rb, rle, back);
    });
    bool rleOk = back == plain;

    // Zip blocks of 16 KiB of run-length output, as a busy worker would make them.
    const size_t blockSize = 16384;
    Bytes zip;
    double tZip = Seconds([&] {
        CBuffer<65536> out;
        for (size_t pos = 0; pos < rle.size(); pos += blockSize) {
            uint32_t n = static_cast<uint32_t>(std::min(blockSize, rle.size() - pos));
            zipblock::WriteBlock(out, rle.data() + pos, n);
        }
        zip.assign(out.Data(), out.Data() + out.Size());
    });
    double tZlib = Seconds([&] {
        Bytes z(compressBound(blockSize));
        for (size_t pos = 0; pos < rle.size(); pos += blockSize) {
            uLongf zl = z.size();
            compress2(z.data(), &zl, rle.data() + pos, std::min(blockSize, rle.size() - pos), 1);
        }
    });
    double tUnZip = Seconds([&] {
        RecvBufferZipCompressed rb(262144);
        DecodeAll(rb, zip, back);
    });
    bool zipOk = back == plain;

    std::printf("coders on %.1f MB of packet-like data (run-length output %.1f%%, zip output %.1f%% of input)\n", size,
                100.0 * rle.size() / plain.size(), 100.0 * zip.size() / plain.size());
    std::printf("  memcpy                %8.0f MB/s\n", size / tMemcpy);
    std::printf("  run-length encode     %8.0f MB/s\n", size / tRle);
    std::printf("  run-length decode     %8.0f MB/s  %s\n", size / tUnRle, rleOk ? "ok" : "MISMATCH");
    std::printf("  zip blocks (rle->zip) %8.0f MB/s of rle input\n", rle.size() / (1 << 20) / tZip);
    std::printf("  zlib compress2 lvl 1  %8.0f MB/s of rle input  (ours/zlib time %.2f)\n",
                rle.size() / (1 << 20) / tZlib, tZip / tZlib);
    std::printf("  zip+rle decode        %8.0f MB/s of plain output  %s\n", size / tUnZip, zipOk ? "ok" : "MISMATCH");
}

class SinkSession : public net::Session {
public:
    int HandlePacket(INetPacket&) override
    {
        ++received;
        return 0;
    }
    int GetConnectionSndCompressType() override { return type; }
    int GetConnectionRcvCompressType() override { return type; }
    int type = 1;
    size_t received = 0;
};

struct Link {
    ConnectionManager mgr;
    testkit::LoopbackPeer peer;
    SinkSession session;
    explicit Link(int type) : peer(Options(type))
    {
        session.type = type;
        mgr.Init(1);
        mgr.Start();
        ConnectionBase* c = mgr.CreateConnection();
        c->Connect2Server(peer.Host(), peer.Port(), static_cast<CONNECTION_COMPRESS_TYPE>(type),
                          static_cast<CONNECTION_COMPRESS_TYPE>(type));
        session.SetConnection(c);
        c->SetSession(&session);
        session.SetState(net::Session::STATE_CONNECTED);
        mgr.AddConnection(c);
        peer.AcceptAndHandshake();
        // Established before any clock starts, as the raw pair is: both handshakes through.
        for (int i = 0; i < 2000 && !(c->IsPeerHandshakeReceived() && c->IsHandshakeSent()); ++i)
            OS::SleepMS(1);
    }
    ~Link()
    {
        // The session owns its connection: every run gives back its ring and send blocks.
        session.DeleteConnection();
        mgr.Stop();
    }
    static testkit::LoopbackPeer::Options Options(int type)
    {
        testkit::LoopbackPeer::Options o;
        o.sendType = o.recvType = static_cast<uint8_t>(type);
        return o;
    }
};

// Both ends of every comparison move their bytes through these two, so the peer's own work is the
// same on both sides: blocking writes of up to 32 KiB, blocking reads of up to 64 KiB into one warm
// buffer, each read compared with the bytes expected there. A stall ends at the socket time-out.
constexpr size_t kWriteChunk = 32768;
constexpr size_t kReadChunk = 65536;

void SetTimeouts(int fd)
{
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool SendAll(int fd, const Bytes& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        ssize_t r = ::send(fd, bytes.data() + pos, std::min(kWriteChunk, bytes.size() - pos), MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        pos += static_cast<size_t>(r);
    }
    return true;
}

// True when exactly the expected bytes arrived.
bool ReceiveAndCompare(int fd, const Bytes& expected, std::vector<uint8_t>& buf)
{
    size_t got = 0;
    bool same = true;
    while (got < expected.size()) {
        ssize_t r = ::recv(fd, buf.data(), std::min(buf.size(), expected.size() - got), 0);
        if (r <= 0)
            return false;
        same = same && std::memcmp(buf.data(), expected.data() + got, static_cast<size_t>(r)) == 0;
        got += static_cast<size_t>(r);
    }
    return same;
}

// One timed run: wall-clock seconds, and the CPU seconds of the whole process (every thread of
// both ends) over the same stretch, split by thread: the raw pair's writer and reader; upwards the
// sender, our worker and the peer's reader; downwards the peer's writer, our worker and the game
// thread. The worker's share is what the others leave of the whole.
struct Timed {
    double wall = 0;
    double cpu = 0;
    double threads[3] = {};
};

// Raw TCP loopback: the same frame bytes through a plain socket pair, `rounds` times over.
Timed RawTcpSeconds(const Bytes& stream, int rounds)
{
    int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(ls, 1);
    socklen_t len = sizeof(a);
    ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int s = ::accept(ls, nullptr, nullptr);
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    SetTimeouts(c);
    SetTimeouts(s);
    std::vector<uint8_t> buf(kReadChunk);
    bool same = false;
    double readerCpu = 0;
    const double cpu0 = bench::ProcessCpu();
    const double writer0 = bench::ThreadCpu();
    auto t0 = Clock::now();
    std::thread reader([&] {
        const double reader0 = bench::ThreadCpu();
        same = true;
        for (int i = 0; i < rounds; ++i)
            same = ReceiveAndCompare(s, stream, buf) && same;
        readerCpu = bench::ThreadCpu() - reader0;
    });
    for (int i = 0; i < rounds; ++i)
        SendAll(c, stream);
    const double writerCpu = bench::ThreadCpu() - writer0;
    reader.join();
    const Timed t{std::chrono::duration<double>(Clock::now() - t0).count(), bench::ProcessCpu() - cpu0,
                  {writerCpu, readerCpu, 0}};
    ::close(c);
    ::close(s);
    ::close(ls);
    if (!same)
        std::printf("  raw TCP pair: the bytes differ\n");
    return t;
}

// A message whose toNetPack sets its code and writes its body, as every sender's message does.
struct BodyCmd {
    const Bytes* body;
    void toNetPack(INetPacket& p) const
    {
        p.SetOpcode(0x1300);
        p.Append(body->data(), body->size());
    }
};

// Upwards: the session queues, the worker sends, the peer takes the bytes. Without coding the
// peer reads and compares the wire bytes as the raw pair's reader does; with coding it decodes
// packet by packet. The packets go `rounds` times over. Returns seconds; `got` the packets that arrived.
Timed UpSeconds(int type, const std::vector<Bytes>& packets, const Bytes& frames, int rounds, size_t& got)
{
    Link up(type);
    std::vector<uint8_t> buf(kReadChunk);
    if (type == 0)
        SetTimeouts(up.peer.ClientSocket());
    Clock::time_point end;
    double readerCpu = 0;
    const double cpu0 = bench::ProcessCpu();
    const double sender0 = bench::ThreadCpu();
    auto t0 = Clock::now();
    const size_t total = packets.size() * size_t(rounds);
    std::atomic<size_t> n{0};
    std::thread reader([&] {
        const double reader0 = bench::ThreadCpu();
        if (type == 0) {
            for (int i = 0; i < rounds && ReceiveAndCompare(up.peer.ClientSocket(), frames, buf); ++i)
                n += packets.size();
        } else {
            testkit::wire::Packet p;
            while (n < total && up.peer.ReceivePacket(p, 5000))
                ++n;
        }
        end = Clock::now();
        readerCpu = bench::ThreadCpu() - reader0;
    });
    for (int i = 0; i < rounds; ++i) {
        // Each packet goes as the platform's messages go.
        for (const Bytes& p : packets)
            up.session.SendCmd(BodyCmd{&p});
    }
    const double senderCpu = bench::ThreadCpu() - sender0;
    reader.join();
    got = n;
    const double cpu = bench::ProcessCpu() - cpu0;
    return Timed{std::chrono::duration<double>(end - t0).count(), cpu,
                 {senderCpu, cpu - senderCpu - readerCpu, readerCpu}};
}

// The bytes a peer of the given coding sends for the packets `rounds` times over, coded once
// beforehand so that every run writes the same warm bytes, as the raw pair does.
Bytes EncodeStream(int type, uint16_t opcode, const std::vector<Bytes>& packets, int rounds)
{
    testkit::wire::Encoder encoder(type);
    Bytes all;
    for (int i = 0; i < rounds; ++i) {
        for (const Bytes& p : packets) {
            const Bytes one = encoder.Encode(testkit::wire::Frames(opcode, p));
            all.insert(all.end(), one.begin(), one.end());
        }
    }
    return all;
}

// The game thread's nap when a frame found nothing: short beside the time the worker takes to fill
// its 64 KiB receive, so the wait adds little to the wall-clock time.
constexpr unsigned kIdleSleepUs = 20;

// Downwards: the peer writes the coded stream as the raw pair's writer does, the worker decodes,
// the game thread dispatches. The stream holds the packets `rounds` times over.
Timed DownSeconds(int type, const std::vector<Bytes>& packets, const Bytes& stream, int rounds, size_t& got)
{
    Link down(type);
    SetTimeouts(down.peer.ClientSocket());
    double writerCpu = 0;
    const double cpu0 = bench::ProcessCpu();
    const double game0 = bench::ThreadCpu();
    auto t0 = Clock::now();
    std::thread writer([&] {
        const double writer0 = bench::ThreadCpu();
        SendAll(down.peer.ClientSocket(), stream);
        writerCpu = bench::ThreadCpu() - writer0;
    });
    const uint32_t deadline = OS::GetTimeMSCoarse() + 60000;
    const size_t total = packets.size() * size_t(rounds);
    while (down.session.received < total && static_cast<int32_t>(OS::GetTimeMSCoarse() - deadline) < 0) {
        // A frame that found nothing waiting sleeps, as the raw pair's blocked reader does: a
        // yield with nobody else to run spins on, and its CPU would count against us.
        if (down.session.Update(OS::GetTimeMSCoarse()) <= 0)
            OS::SleepUS(kIdleSleepUs);
    }
    const double gameCpu = bench::ThreadCpu() - game0;
    writer.join();
    got = down.session.received;
    const double cpu = bench::ProcessCpu() - cpu0;
    return Timed{std::chrono::duration<double>(Clock::now() - t0).count(), cpu,
                 {writerCpu, cpu - writerCpu - gameCpu, gameCpu}};
}

// Median wall-clock time of several runs: one run on a loaded machine mostly measures the scheduler,
// and both sides are given the same number of tries.
constexpr int kRuns = 9;
// Bytes of bodies a timed run moves at least: the packet set goes round as often as it takes, so
// that a run lasts tens of milliseconds and not the few a wake-up can decide.
constexpr size_t kRunBytes = size_t(32) << 20;

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

Timed Median(const std::vector<Timed>& runs)
{
    std::vector<double> wall, cpu, threads[3];
    for (const Timed& r : runs) {
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
        for (int i = 0; i < 3; ++i)
            threads[i].push_back(r.threads[i]);
    }
    return Timed{Median(wall), Median(cpu), {Median(threads[0]), Median(threads[1]), Median(threads[2])}};
}

// `only`: "up" or "down" times that direction alone, for profiling one road. The runs of every
// side alternate, pass by pass, so that a change of the machine's load meets all of them alike.
void LoopbackBench(size_t mb, int lastType = 2, const char* only = "")
{
    const bool doUp = std::strcmp(only, "down") != 0;
    const bool doDown = std::strcmp(only, "up") != 0;
    auto packets = MakePackets(mb << 20, 2);
    Bytes frames;
    for (const Bytes& p : packets) {
        Bytes f = testkit::wire::Frames(0x1300, p);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    const size_t bodyBytes = Concat(packets).size();
    const int rounds = static_cast<int>((kRunBytes + bodyBytes - 1) / bodyBytes);
    double size = static_cast<double>(bodyBytes) * rounds / (1 << 20);
    const int types = lastType + 1;
    std::vector<Bytes> streams;
    for (int type = 0; type < types; ++type)
        streams.push_back(EncodeStream(type, 0x3100, packets, rounds));
    std::vector<Timed> raw;
    std::vector<std::vector<Timed>> up(types), down(types);
    std::vector<size_t> gotUp(types), gotDown(types);
    // Run 0 warms the pools, the send blocks and the page tables of every side, and is not counted.
    for (int run = 0; run <= kRuns; ++run) {
        const bool counted = run > 0;
        const Timed tRawRun = RawTcpSeconds(frames, rounds);
        if (counted)
            raw.push_back(tRawRun);
        for (int type = 0; type < types; ++type) {
            if (doUp) {
                const Timed t = UpSeconds(type, packets, frames, rounds, gotUp[type]);
                if (counted)
                    up[type].push_back(t);
            }
            if (doDown) {
                const Timed t = DownSeconds(type, packets, streams[type], rounds, gotDown[type]);
                if (counted)
                    down[type].push_back(t);
            }
        }
    }
    const Timed rawMedian = Median(raw);
    const double tRaw = rawMedian.wall;
    const size_t sent = packets.size() * size_t(rounds);
    std::printf("loopback, %zu packets (%zu MB set, %d rounds a run), %.1f MB of bodies (median of %d alternated runs "
                "each)\n",
                sent, mb, rounds, size, kRuns);
    std::printf("  raw TCP pair          %10.0f packets/s %8.0f MB/s\n", sent / tRaw, size / tRaw);
    for (int type = 0; type < types; ++type) {
        const Timed mUp = doUp ? Median(up[type]) : Timed{};
        const Timed mDown = doDown ? Median(down[type]) : Timed{};
        const double tUp = mUp.wall;
        const double tDown = mDown.wall;
        if (doUp)
            std::printf("  coding %d  up (%zu)   %10.0f packets/s %8.0f MB/s\n", type, gotUp[type], sent / tUp,
                        size / tUp);
        if (doDown)
            std::printf("  coding %d  down (%zu) %10.0f packets/s %8.0f MB/s\n", type, gotDown[type], sent / tDown,
                        size / tDown);
        if (type != 0)
            continue;
        // Upwards each packet is built and framed on its way, so it may cost half again the raw
        // pair's time; downwards the bytes arrive framed and must cost no more than the pair.
        const double ms = 1000;
        std::printf("  CPU ms by thread: raw pair writer %.1f reader %.1f\n", rawMedian.threads[0] * ms,
                    rawMedian.threads[1] * ms);
        if (doUp) {
            bench::Report("  loopback up, no coding", tUp, "raw TCP pair", tRaw, 1.5);
            bench::Report("  up, CPU of both ends", mUp.cpu, "raw TCP pair", rawMedian.cpu, 1.5);
            std::printf("  CPU ms by thread: up sender %.1f worker %.1f peer's reader %.1f\n", mUp.threads[0] * ms,
                        mUp.threads[1] * ms, mUp.threads[2] * ms);
        }
        if (doDown) {
            bench::Report("  loopback down, no coding", tDown, "raw TCP pair", tRaw, 1.0);
            bench::Report("  down, CPU of both ends", mDown.cpu, "raw TCP pair", rawMedian.cpu, 1.0);
            std::printf("  CPU ms by thread: down peer's writer %.1f worker %.1f game thread %.1f\n",
                        mDown.threads[0] * ms, mDown.threads[1] * ms, mDown.threads[2] * ms);
        }
    }
}

void LatencyBench()
{
    Link link(1);
    std::vector<double> ms;
    for (int i = 0; i < 40; ++i) {
        CNetPacket<256> pk(0x1301);
        pk << uint32_t(i);
        auto t0 = Clock::now();
        link.session.PushSendPacket(pk);
        testkit::wire::Packet p;
        if (!link.peer.ReceivePacket(p, 2000))
            break;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        OS::SleepMS(3 + i % 7);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        const double median = ms[ms.size() / 2];
        std::printf("queue-to-peer latency over %zu sends: median %.3f ms, max %.3f ms   goal median < 1 ms  %s\n",
                    ms.size(), median, ms.back(), median < 1.0 ? "met" : "MISSED");
    }
}

// The memory the packet pools hold at the end of the run, per class that was used.
void PoolReport()
{
    std::printf("packet pools at the end of the run (budget %zu bytes a class)\n", kNetPacketPoolBudget);
    size_t total = 0;
    for (const NetPackPoolStat& s : NetPackPoolStats()) {
        if (s.peak == 0)
            continue;
        std::printf("  CNetPacket<%u> %6d kept of %6d %9zu bytes   allocated %6d, at most %6d\n", s.inlineBytes, s.kept,
                    s.capacity, s.keptBytes, s.allocated, s.peak);
        total += s.keptBytes;
    }
    std::printf("  all pools hold %zu bytes\n", total);
}

} // namespace

int main(int argc, char** argv)
{
    size_t mb = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 16;
    if (mb == 0)
        mb = 16;
    Logger::instance()->SetLevel(1);
    // "loopback [up|down]": only the uncoded loopback comparison, for profiling the packet road alone.
    if (argc > 2 && std::strcmp(argv[2], "loopback") == 0) {
        LoopbackBench(mb, 0, argc > 3 ? argv[3] : "");
        PoolReport();
        return 0;
    }
    CoderBench(mb);
    LoopbackBench(mb / 4 ? mb / 4 : 1);
    // The goal holds at both sizes.
    LoopbackBench(mb, 0);
    LatencyBench();
    PoolReport();
    return 0;
}
