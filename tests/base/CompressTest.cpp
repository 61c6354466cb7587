/*
 * Checks the two stream codings, run-length and zip blocks, in both directions. Encode and Block
 * produce coded bytes with the sending code, and Decode pushes coded bytes through a receive
 * buffer in chosen pieces and collects the plain bytes. Results are held against fixed vectors,
 * against the test kit's own wire::Encoder and against zlib itself. Much of the effort goes into
 * split points, because a receive may end in the middle of an escape or a block header and the
 * buffer has to carry its state over to the next one.
 */
#include "base/network/Compress.h"
#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"
#include "support/LoopbackPeer.h"
#include "support/PacketBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(RleEncoder& enc, const Bytes& in)
{
    CBuffer<64> out;
    enc.Write(in.data(), in.size(), out);
    // The encoder holds back a run until it knows where the run ends, so without Flush the last
    // bytes could be missing from the output.
    enc.Flush(out);
    return Bytes(out.Data(), out.Data() + out.Size());
}

// Feeds coded bytes into a receive buffer in the given pieces and reads all it decodes.
Bytes Decode(RecvBuffer& rb, const Bytes& coded, const std::vector<size_t>& cuts)
{
    Bytes out;
    size_t pos = 0;
    // Takes an absolute end offset into coded, not a piece length. The cuts must therefore ascend;
    // a cut at or before pos feeds nothing.
    auto feed = [&](size_t end) {
        while (pos < end) {
            unsigned room = 0;
            char* w = rb.GetContiguousWriteBuffer(room);
            // Leaves the remaining bytes unfed, so the output falls short and a comparison with
            // the plain bytes fails.
            if (room == 0)
                break;
            size_t n = std::min<size_t>(room, end - pos);
            std::memcpy(w, coded.data() + pos, n);
            rb.PostContiguousWrite(static_cast<unsigned>(n));
            pos += n;
            char buf[97];
            // Drains everything decoded so far before asking for room again. This lets a ring of
            // 37 bytes carry a much longer stream.
            for (;;) {
                unsigned got = rb.ReadAndRemove(buf, sizeof(buf));
                if (got == 0)
                    break;
                out.insert(out.end(), buf, buf + got);
            }
        }
    };
    for (size_t c : cuts)
        feed(c);
    feed(coded.size());
    return out;
}

TEST(CompressRleTest, GoldenVectors)
{
    struct Case {
        Bytes in;
        // A run is written as escape, count, value: five 0x41 become F7 05 41, while three stay
        // literal. Escape, 0, new byte changes the escape, which lets the old one appear as data:
        // F7 00 F3 switches to F3, then F7 is literal. In the fourth case F3 00 F7 switches back
        // before the literal F3. Counts stop at 255, so 300 splits into 255 + 45, and 256 into 255
        // and one literal.
        Bytes out;
    } cases[] = {
        {Bytes(5, 0x41), {0xF7, 0x05, 0x41}},
        {Bytes(3, 0x41), {0x41, 0x41, 0x41}},
        {{0xF7}, {0xF7, 0x00, 0xF3, 0xF7}},
        {{0xF7, 0x01, 0xF3}, {0xF7, 0x00, 0xF3, 0xF7, 0x01, 0xF3, 0x00, 0xF7, 0xF3}},
        {Bytes(300, 0x10), {0xF7, 255, 0x10, 0xF7, 45, 0x10}},
        {Bytes(256, 0x10), {0xF7, 255, 0x10, 0x10}},
        {Bytes(4, 0xF7), {0xF7, 0x00, 0xF3, 0xF3, 0x04, 0xF7}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        RleEncoder enc;
        EXPECT_EQ(Encode(enc, c.in), c.out);
        RecvBufferRLECompressed rb(1024);
        EXPECT_EQ(Decode(rb, c.out, {}), c.in);
    }
}

TEST(CompressRleTest, RunsDoNotSpanPackets)
{
    RleEncoder enc;
    CBuffer<64> out;
    Bytes a = {1, 2, 2}, b = {2, 2, 3};
    enc.Write(a.data(), a.size(), out);
    // Flush ends the pending run of 2s, so the count starts again with the second packet and each
    // pair comes out as two literals.
    enc.Flush(out);
    enc.Write(b.data(), b.size(), out);
    enc.Flush(out);
    EXPECT_EQ(Bytes(out.Data(), out.Data() + out.Size()), (Bytes{1, 2, 2, 2, 2, 3}));
}

TEST(CompressRleTest, EscapeSplitAcrossReceives)
{
    Bytes coded = {0x01, 0xF7, 0x05, 0x41, 0x02};
    // A cut at 2 leaves the escape alone at the end of a receive, and a cut at 3 leaves escape and
    // count without the value. The decoder must remember both until the next piece.
    for (size_t cut = 1; cut < coded.size(); ++cut) {
        RecvBufferRLECompressed rb(64);
        EXPECT_EQ(Decode(rb, coded, {cut}), (Bytes{1, 0x41, 0x41, 0x41, 0x41, 0x41, 2})) << cut;
    }
}

Bytes PacketLike(std::mt19937& rng, size_t n) { return testkit::PacketLikeBytes(rng, n, 300, true); }

TEST(CompressRleTest, RandomRoundTripsThroughEverySplitPoint)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 20; ++round) {
        Bytes plain = PacketLike(rng, 40 + rng() % 200);
        RleEncoder enc;
        Bytes coded = Encode(enc, plain);
        // The peer's independent coder agrees byte for byte.
        testkit::wire::Encoder peer(1);
        EXPECT_EQ(peer.Encode(plain), coded);
        // Cuts at 0 and at coded.size() both mean no split. Each cut gets a fresh buffer, so no
        // state leaks from one attempt to the next.
        for (size_t cut = 0; cut <= coded.size(); ++cut) {
            RecvBufferRLECompressed rb(37); // small ring: wraps many times
            ASSERT_EQ(Decode(rb, coded, {cut}), plain) << "round " << round << " cut " << cut;
        }
    }
}

TEST(CompressRleTest, MatchesTheReferenceCoderOnLongInputs)
{
    // Runs that cross the coder's internal chunks and the 255 limit.
    std::mt19937 rng(77);
    for (int round = 0; round < 10; ++round) {
        Bytes plain = PacketLike(rng, 5000 + rng() % 5000);
        // Lays runs of up to 600 equal bytes over the data, each needing several counts: 600 is
        // 255 + 255 + 90. The start moves on by 1000 to 1049 bytes, so runs begin at uneven
        // offsets.
        for (size_t i = 0; i < plain.size(); i += 1000 + rng() % 50)
            std::fill(plain.begin() + static_cast<long>(i),
                      plain.begin() + static_cast<long>(std::min(plain.size(), i + 600)), static_cast<uint8_t>(rng()));
        RleEncoder enc;
        CBuffer<64> out;
        // Fed in uneven pieces; the run-length state carries between calls.
        for (size_t pos = 0; pos < plain.size();) {
            size_t n = std::min<size_t>(plain.size() - pos, 1 + rng() % 3000);
            enc.Write(plain.data() + pos, n, out);
            pos += n;
        }
        enc.Flush(out);
        testkit::wire::Encoder peer(1);
        ASSERT_EQ(Bytes(out.Data(), out.Data() + out.Size()), peer.Encode(plain)) << round;
    }
}

// ---- zip blocks ----

Bytes Block(const Bytes& data)
{
    CBuffer<64> out;
    zipblock::WriteBlock(out, data.data(), static_cast<uint32_t>(data.size()));
    return Bytes(out.Data(), out.Data() + out.Size());
}

TEST(CompressZipTest, BlockKindsAndWidths)
{
    std::mt19937 rng(7);
    // 79 zeros would compress well but are still stored, while 80 zeros below are compressed, so
    // the size limit lies between them. The block is header, one length byte and the data: 2 + 79
    // = 81.
    Bytes b79(79, 0);
    Bytes s = Block(b79);
    EXPECT_EQ(s[0], 0xF1);
    EXPECT_EQ(s[1], 79);
    EXPECT_EQ(s.size(), 81u);

    // Long enough to be compressed, but random bytes do not shrink, so the block falls back to
    // stored.
    Bytes r80(80);
    for (auto& c : r80)
        c = static_cast<uint8_t>(rng());
    EXPECT_EQ(Block(r80)[0], 0xF1);

    Bytes z80(80, 0);
    Bytes c = Block(z80);
    EXPECT_EQ(c[0], 0xC1);
    EXPECT_EQ(c[1], 80);
    // With one-byte widths the layout is header, plain length, compressed length, data; the zlib
    // stream therefore starts at offset 3.
    EXPECT_EQ(c[2], c.size() - 3);
    // zlib's own uncompress reads our data.
    Bytes back(80);
    uLongf n = back.size();
    ASSERT_EQ(uncompress(back.data(), &n, c.data() + 3, c[2]), Z_OK);
    EXPECT_EQ(n, 80u);
    EXPECT_EQ(back, z80);

    // The header's low digit gives the width of the length fields. 70000 exceeds the 65535 that
    // two bytes hold, so it takes four, high byte first; 300 below takes two.
    Bytes big(70000, 0x33);
    Bytes cb = Block(big);
    EXPECT_EQ(cb[0], 0xC4);
    EXPECT_EQ((cb[1] << 24) | (cb[2] << 16) | (cb[3] << 8) | cb[4], 70000);
    Bytes mid(300, 0x44);
    EXPECT_EQ(Block(mid)[0], 0xC2);
}

TEST(CompressZipTest, ReceiverReadsCompress2Blocks)
{
    // Blocks made by the peer through zlib's compress2, stored and compressed, fed in pieces.
    std::mt19937 rng(99);
    Bytes plain = PacketLike(rng, 5000);
    for (auto zip : {testkit::wire::Encoder::Zip::Compressed, testkit::wire::Encoder::Zip::Stored}) {
        testkit::wire::Encoder enc(2, zip);
        Bytes coded;
        for (size_t pos = 0; pos < plain.size(); pos += 1000) {
            // Each piece takes a full 1000 bytes, so the plain length must stay a multiple of
            // 1000.
            Bytes piece(plain.begin() + static_cast<long>(pos), plain.begin() + static_cast<long>(pos + 1000));
            Bytes blk = enc.Encode(piece);
            coded.insert(coded.end(), blk.begin(), blk.end());
            coded.push_back(0); // padding between blocks is skipped
        }
        // The small cuts fall among the first bytes, where the block header is; the last one
        // leaves only the final padding byte for the second receive.
        for (size_t cut : {size_t(1), size_t(2), size_t(3), coded.size() / 2, coded.size() - 1}) {
            RecvBufferZipCompressed rb(4096);
            EXPECT_EQ(Decode(rb, coded, {cut}), plain);
            EXPECT_FALSE(rb.IsBroken());
        }
    }
}

TEST(CompressZipTest, SendBufferMakesOneBlockPerPreparation)
{
    std::mt19937 rng(5);
    SendBufferZipCompressed sb;
    Bytes a = PacketLike(rng, 3000), b = PacketLike(rng, 20);
    // Both packets are written under one lock, each between its own _BeginWrite and _EndWrite,
    // before GetData is first called, so that call codes them together.
    sb.LockWrite();
    sb._BeginWrite();
    sb._Write(a.data(), a.size());
    sb._EndWrite();
    sb._BeginWrite();
    sb._Write(b.data(), b.size());
    sb._EndWrite();
    sb.UnlockWrite();
    unsigned long n = 0;
    const unsigned char* d = sb.GetData(n);
    ASSERT_NE(d, nullptr);
    Bytes coded(d, d + n);
    // Removing exactly the n bytes handed out empties the buffer, which is why the next GetData
    // returns null.
    sb.RemoveData(n);
    EXPECT_EQ(sb.GetData(n), nullptr);
    testkit::wire::Decoder peer(2);
    // Wrap the plain bytes as one frame so the peer decoder can hand them back.
    Bytes plain = a;
    plain.insert(plain.end(), b.begin(), b.end());
    RecvBufferZipCompressed rb(8192);
    EXPECT_EQ(Decode(rb, coded, {}), plain);
}

TEST(CompressZipTest, HostileBlocksBreakTheStream)
{
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"unknown header", {0x90, 1, 2}},
        {"bad width", {0xC3, 0, 1, 0, 1, 0}},
        {"stored width 3", {0xF3, 0, 0, 1, 5}},
        {"zero stored length", {0xF1, 0}},
        {"zero compressed length", {0xC1, 5, 0}},
        {"oversized", {0xF4, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"does not inflate", {0xC1, 10, 3, 1, 2, 3}},
        {"wrong inflated length", {}},
    };
    // A real zlib stream of 5 bytes announced as 6.
    Bytes five = {1, 2, 3, 4, 5};
    uLongf zl = compressBound(5);
    Bytes z(zl);
    compress2(z.data(), &zl, five.data(), 5, 1);
    // Filled in here because the compressed length is known only after compress2 has run. Index 7
    // must stay the "wrong inflated length" entry when cases are added.
    cases[7].bytes = {0xC1, 6, static_cast<uint8_t>(zl)};
    cases[7].bytes.insert(cases[7].bytes.end(), z.begin(), z.begin() + static_cast<long>(zl));
    for (const Case& c : cases) {
        RecvBufferZipCompressed rb(256);
        Decode(rb, c.bytes, {});
        EXPECT_TRUE(rb.IsBroken()) << c.name;
    }
}

TEST(CompressZipTest, CompressFailsWithoutRoom)
{
    Bytes data(200, 0);
    unsigned char out[8];
    // Carries the capacity in and the written size out, so it has to be set again before the
    // second call.
    unsigned int size = sizeof(out);
    // Eight bytes cannot hold the 3-byte block header plus zlib's own 2-byte header and 4-byte
    // checksum.
    EXPECT_EQ(_compress(out, &size, data.data(), 200), Z_BUF_ERROR);
    unsigned char room[300];
    size = sizeof(room);
    ASSERT_EQ(_compress(room, &size, data.data(), 200), Z_OK);
    EXPECT_EQ(room[0], 0xC1);
    EXPECT_EQ(room[2] + 3u, size);
}

} // namespace
