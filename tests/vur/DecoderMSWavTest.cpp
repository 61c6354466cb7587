/*
 * Tests the WAVE decoder against files built in memory. WavFixture turns a file image into a
 * stream, a decoder and a cursor; the tests then compare the track parameters and decoded bytes
 * with the samples that went in or, for IMA ADPCM, with a reference decoding of the same blocks.
 * Seeking, looping, split data chunks and requests that do not fit whole frames are covered too.
 * The later tests feed broken headers and wrong lengths, where the decoder must refuse the file or
 * cut the length to the data present.
 */
#include "vur/src/DecoderMSWav.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_DecoderMSWavTest {

using namespace vur;
using namespace authoring;

namespace {

// A decoder and one cursor over a WAVE file held in memory.
class WavFixture {
public:
    explicit WavFixture(const std::string& file) : m_file(file)
    {
        // Points into the member copy of the file, which lives as long as the fixture.
        StreamMemoryBufferParams params{m_file.data(), static_cast<int>(m_file.size()), false, false};
        m_stream = StreamMemoryBufferFactory(&params);
        m_decoder = DecoderMSWavFactory(nullptr);
        m_sc = m_stream->CreateNewCursor();
        m_dc = m_decoder->CreateNewCursor(m_sc);
    }
    ~WavFixture()
    {
        // The decoder cursor reads through the stream cursor and so goes first; the objects that
        // made them follow after both.
        m_decoder->DestroyCursor(m_dc);
        if (m_sc)
            m_stream->DestroyCursor(m_sc);
        VurDelete(m_decoder);
        VurDelete(m_stream);
    }
    DecoderCursorInterface* cursor() { return m_dc; }
    DecoderInterface* decoder() { return m_decoder; }
    StreamInterface* stream() { return m_stream; }
    const TrackParams& params() { return m_dc->GetTrackParams(); }

    // The default of 999 bytes is odd on purpose for 16-bit data: each call can only return whole
    // frames, so rounding happens on the way.
    std::string DecodeAll(int chunk = 999)
    {
        std::string out;
        std::vector<char> buf(chunk);
        // Bounds the loop, since a looping cursor would never return 0.
        for (int guard = 0; guard < 100000; ++guard) {
            int n = m_dc->Decode(buf.data(), chunk);
            if (n <= 0)
                break;
            out.append(buf.data(), n);
        }
        return out;
    }

private:
    std::string m_file;
    StreamInterface* m_stream;
    DecoderInterface* m_decoder;
    StreamCursorInterface* m_sc;
    DecoderCursorInterface* m_dc;
};

std::string Bytes8(int n)
{
    std::string s(n, '\0');
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return s;
}

} // namespace

TEST(DecoderMSWav, PcmLayoutsDecodeExactly)
{
    struct Case { int channels, bits; };
    const Case cases[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bits << "bit");
        // The sound is no multiple of the request size in any layout, so the last Decode comes
        // back short.
        const int frames = 1237;
        std::string samples = c.bits == 16 ? Pcm16Bytes(TestSignal16(frames, c.channels, 5))
                                           : Bytes8(frames * c.channels);
        WavFixture w(WavPcm(c.channels, 11025, c.bits, samples));
        EXPECT_EQ(w.decoder()->GetType(), 1);
        EXPECT_EQ(w.params().channels, c.channels);
        EXPECT_EQ(w.params().sampleRate, 11025);
        EXPECT_EQ(w.params().bitsPerSample, c.bits);
        EXPECT_EQ(w.params().frames, frames);
        std::string out = w.DecodeAll(1001);
        EXPECT_EQ(out, samples);
        EXPECT_FALSE(w.cursor()->HasData());
    }
}

TEST(DecoderMSWav, RequestCutToWholeFrames)
{
    WavFixture w(WavPcm(2, 22050, 16, Pcm16Bytes(TestSignal16(1000, 2, 1))));
    std::vector<char> buf(1001);
    // A frame is 4 bytes here, so 1001 is cut to 250 frames. Three bytes are less than one frame
    // and give 0, although data is left.
    EXPECT_EQ(w.cursor()->Decode(buf.data(), 1001), 1000);
    EXPECT_EQ(w.cursor()->Decode(buf.data(), 3), 0);
}

TEST(DecoderMSWav, ExtraFormatBytesOddChunksAndTwoDataChunks)
{
    std::string a = Pcm16Bytes(TestSignal16(300, 1, 2));
    std::string b = Pcm16Bytes(TestSignal16(200, 1, 3));
    WavFormat f;
    f.extra = std::string(4, '\x55'); // a 20-byte format chunk
    // The "LIST" and "junk" payloads have 3 and 5 bytes. RIFF pads odd chunks to an even length,
    // and a reader that forgets the pad byte would miss the next chunk.
    std::string chunks = WavChunk("LIST", "odd") + WavFmtChunk(f) + WavChunk("data", a) + WavChunk("junk", "12345") +
                         WavChunk("data", b);
    WavFixture w(WavRiff(chunks));
    ASSERT_EQ(w.params().frames, 500);
    // The first data chunk has 600 bytes, no multiple of 64, so its end falls inside a request and
    // the two chunks must join without a gap.
    EXPECT_EQ(w.DecodeAll(64), a + b);

    // Seeking into the second chunk lands on its bytes.
    ASSERT_EQ(w.cursor()->Seek(350), 0);
    std::vector<char> buf(20);
    ASSERT_EQ(w.cursor()->Decode(buf.data(), 20), 20);
    EXPECT_EQ(std::string(buf.data(), 20), b.substr(100, 20));
    EXPECT_EQ(w.cursor()->Seek(500), 0); // the total itself is fine for PCM
    EXPECT_FALSE(w.cursor()->HasData());
    EXPECT_EQ(w.cursor()->Seek(501), -1);
}

TEST(DecoderMSWav, PcmLoopRestartsWithinOneDecode)
{
    std::string s = Pcm16Bytes(TestSignal16(100, 1, 9));
    WavFixture w(WavPcm(1, 8000, 16, s));
    w.cursor()->SetLoop(true);
    std::vector<char> buf(500);
    // The sound has 200 bytes, so one request of 500 covers it two and a half times and Decode has
    // to rewind inside the call.
    ASSERT_EQ(w.cursor()->Decode(buf.data(), 500), 500);
    EXPECT_EQ(std::string(buf.data(), 200), s);
    EXPECT_EQ(std::string(buf.data() + 200, 200), s);
    EXPECT_EQ(std::string(buf.data() + 400, 100), s.substr(0, 100));
    EXPECT_TRUE(w.cursor()->HasData());
    // The position was byte 100 of the third pass: 100 bytes finish it and 200 make a full fourth
    // one, which stops exactly at the end.
    ASSERT_EQ(w.cursor()->Decode(buf.data(), 300), 300);
    EXPECT_TRUE(w.cursor()->HasData()); // at the end: rewinds and keeps going
}

TEST(DecoderMSWav, ImaAdpcmMatchesReferenceDecoding)
{
    struct Case { int channels, blockAlign, frames; bool fact; };
    // The last case leaves out the fact chunk, so its frame count has to be worked out from the
    // blocks.
    const Case cases[] = {{1, 256, 5000, true}, {2, 512, 3001, true}, {1, 36, 57, true}, {2, 1024, 2041, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch ba " << c.blockAlign << " frames " << c.frames);
        std::vector<int16_t> input = TestSignal16(c.frames, c.channels, 17);
        std::string blocks = ImaAdpcmEncode(input, c.channels, c.blockAlign);
        // The reference works on the blocks themselves and is cut to the requested count. ADPCM is
        // lossy, so comparing with the input directly would not be exact.
        std::vector<int16_t> expected = ImaAdpcmDecodeReference(blocks, c.channels, c.blockAlign, c.frames);
        WavFixture w(WavImaAdpcm(c.channels, 22050, c.blockAlign, input, c.fact));
        EXPECT_EQ(w.params().channels, c.channels);
        EXPECT_EQ(w.params().bitsPerSample, 16);
        const int fpb = ImaAdpcmFramesPerBlock(c.channels, c.blockAlign);
        // Without a fact chunk the count comes from the data, short last block included.
        const int frames = c.fact ? c.frames
                                  : static_cast<int>(ImaAdpcmDecodeReference(blocks, c.channels, c.blockAlign, 1 << 24)
                                                         .size() /
                                                     c.channels);
        if (!c.fact) {
            // The encoder fills up its last block, so the count from the data can exceed the input
            // but never fall short of it.
            EXPECT_GE(frames, c.frames);
        }
        EXPECT_EQ(w.params().frames, frames);
        // 308 bytes are whole frames in both layouts: 154 in mono, 77 in stereo.
        std::string out = w.DecodeAll(4 * 77);
        ASSERT_EQ(out.size(), static_cast<size_t>(frames) * c.channels * 2);
        std::vector<int16_t> got(out.size() / 2);
        std::memcpy(got.data(), out.data(), out.size());
        // Only the first c.frames frames are compared; anything beyond them is the filling of the
        // last block, which expected does not hold.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + c.frames * c.channels, expected.begin()));
        // The encoder tracks the input closely enough that this is a real decoding.
        EXPECT_NEAR(got[c.channels * (fpb / 2)], input[c.channels * (fpb / 2)], 4000);

        // Seek into the middle of the second block.
        if (frames > fpb + 5) {
            // A target inside a block needs the block decoded from its start, because each ADPCM
            // sample builds on the one before.
            ASSERT_EQ(w.cursor()->Seek(fpb + 5), 0);
            int16_t one[8];
            ASSERT_EQ(w.cursor()->Decode(one, c.channels * 2), c.channels * 2);
            EXPECT_EQ(one[0], expected[(fpb + 5) * c.channels]);
        }
        // Unlike PCM, where seeking to the total succeeds, ADPCM refuses it.
        EXPECT_EQ(w.cursor()->Seek(frames), -1);
    }
}

TEST(DecoderMSWav, ImaAdpcmLoopAndFactCap)
{
    std::vector<int16_t> input = TestSignal16(100, 1, 4);
    std::string file = WavImaAdpcm(1, 8000, 36, input);
    WavFixture w(file);
    std::vector<int16_t> expected = ImaAdpcmDecodeReference(ImaAdpcmEncode(input, 1, 36), 1, 36, 100);
    w.cursor()->SetLoop(true);
    std::vector<int16_t> buf(250);
    // 250 frames are two passes of 100 and half of a third. The loop restarts at the fact count of
    // 100, not at the end of the filled last block.
    ASSERT_EQ(w.cursor()->Decode(buf.data(), 500), 500);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin() + 100));
    EXPECT_EQ(buf[200], expected[0]);
    EXPECT_TRUE(w.cursor()->HasData());

    // A fact count far beyond the data is cut to what the blocks hold.
    std::string big = file;
    // The count follows the 4-byte tag and the 4-byte chunk size, hence offset 8. The bytes
    // written make 0x7fffffff.
    size_t at = big.find("fact");
    ASSERT_NE(at, std::string::npos);
    big[at + 8] = '\xff';
    big[at + 9] = '\xff';
    big[at + 10] = '\xff';
    big[at + 11] = '\x7f';
    WavFixture h(big);
    // The first block takes 57 of the 100 frames. The other 43 need one header sample and six
    // groups of eight, which makes 49, so 106 frames are really there.
    EXPECT_EQ(h.params().frames, 57 + 49); // a full block and a short one of six groups
    std::vector<int16_t> all(200);
    // 400 bytes would be 200 frames; the decoder stops after the 106 it has.
    EXPECT_EQ(static_cast<WavFixture&>(h).cursor()->Decode(all.data(), 400), 106 * 2);
}

TEST(DecoderMSWav, HostileHeadersAreRefused)
{
    const std::string good = WavPcm(2, 22050, 16, Pcm16Bytes(TestSignal16(50, 2, 1)));
    // A block align of 0 would otherwise end up as a divisor or as the size of a frame.
    WavFormat zeroAlign;
    zeroAlign.channels = 2;
    zeroAlign.blockAlign = 0;
    WavFormat nineChannels;
    nineChannels.tag = 17;
    nineChannels.channels = 9;
    nineChannels.blockAlign = 512;
    WavFormat adpcmTiny;
    adpcmTiny.tag = 17;
    adpcmTiny.channels = 2;
    // Each channel has a 4-byte block header, so with two channels 8 bytes leave no room for
    // samples.
    adpcmTiny.blockAlign = 8;
    WavFormat mp3;
    mp3.tag = 85;
    // A format chunk has at least 16 bytes; this one ends after 10.
    std::string shortFmt = WavChunk("fmt ", std::string(10, '\1'));
    // The declared size is 0x7fffffff with only 16 bytes behind it, so the size must be checked
    // against the stream before it is used.
    std::string hugeFmt = "fmt " + std::string("\xff\xff\xff\x7f", 4) + std::string(16, '\1');

    struct Case { const char* name; std::string file; };
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 7)},
        {"riff only", good.substr(0, 12)},
        {"cut in fmt", good.substr(0, 30)},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"zero block align", WavRiff(WavFmtChunk(zeroAlign) + WavChunk("data", "abcd"))},
        {"9-channel ADPCM", WavRiff(WavFmtChunk(nineChannels) + WavChunk("data", std::string(512, 0)))},
        {"ADPCM block too small", WavRiff(WavFmtChunk(adpcmTiny) + WavChunk("data", std::string(64, 0)))},
        {"other codec", WavRiff(WavFmtChunk(mp3) + WavChunk("data", "abcd"))},
        {"short fmt", WavRiff(shortFmt + WavChunk("data", "abcd"))},
        {"fmt past the end", WavRiff(hugeFmt)},
        {"no fmt", WavRiff(WavChunk("data", "abcd"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavFixture w(c.file);
        if (!w.cursor())
            continue; // an empty stream has no cursor at all
        // A refused file still has a usable cursor: parameters are zero, Decode gives nothing and
        // Seek fails, so callers detect it by the channel count.
        EXPECT_EQ(w.params().channels, 0);
        EXPECT_EQ(w.params().frames, 0);
        char buf[64];
        EXPECT_EQ(w.cursor()->Decode(buf, 64), 0);
        EXPECT_FALSE(w.cursor()->HasData());
        EXPECT_EQ(w.cursor()->Seek(0), -1);
    }
}

TEST(DecoderMSWav, DataChunkLongerThanTheFileIsCut)
{
    std::string samples = Pcm16Bytes(TestSignal16(100, 1, 3));
    std::string file = WavPcm(1, 22050, 16, samples);
    size_t at = file.find("data");
    // The chunk size follows the 4-byte tag, least significant byte first, so the last byte
    // written is the highest.
    file[at + 4] = '\x00';
    file[at + 5] = '\x00';
    file[at + 6] = '\x00';
    file[at + 7] = '\x7f'; // claims 2 GB
    WavFixture w(file);
    // The 200 bytes present decide, not the claim: 100 mono frames of 16 bits.
    EXPECT_EQ(w.params().frames, 100);
    EXPECT_EQ(w.DecodeAll(), samples);
}

TEST(DecoderMSWav, SecondCursorReusesTheParsedHeader)
{
    std::string samples = Pcm16Bytes(TestSignal16(64, 2, 8));
    WavFixture w(WavPcm(2, 44100, 16, samples));
    StreamCursorInterface* sc = w.stream()->CreateNewCursor();
    // Both decoder cursors share one decoder, but each has a stream cursor of its own, which keeps
    // their positions apart.
    DecoderCursorInterface* dc = w.decoder()->CreateNewCursor(sc);
    EXPECT_EQ(dc->GetTrackParams().frames, 64);
    std::vector<char> buf(samples.size());
    char first[4];
    // Moves the first cursor one stereo frame ahead; the second must still deliver the sound from
    // its first byte.
    ASSERT_EQ(w.cursor()->Decode(first, 4), 4); // the cursors do not move each other
    ASSERT_EQ(dc->Decode(buf.data(), static_cast<int>(buf.size())), static_cast<int>(samples.size()));
    EXPECT_EQ(std::string(buf.data(), buf.size()), samples);
    // The extra cursors are returned here, before the fixture destroys the decoder and stream that
    // made them.
    w.decoder()->DestroyCursor(dc);
    w.stream()->DestroyCursor(sc);
    // Destroying a null cursor has to be accepted.
    w.decoder()->DestroyCursor(nullptr);
}

}  // namespace test_DecoderMSWavTest
}  // namespace
