/*
 * Tests the Vorbis and MPC8 decoders through the common decoder interface, and the stdio layer
 * that feeds stream cursors to stb_vorbis. Vorbis input is made at run time with the system's
 * oggenc, then damaged or given another sample rate by editing its bytes; tests that need it are
 * skipped where the tool is missing. Streams are read through MemorySource, either directly or by
 * a decoder cursor, and one test plays a damaged sound through the whole engine with a hand-pumped
 * audio output.
 */
#include "vur/src/DecoderMPC8.h"
#include "vur/src/DecoderStbVorbis.h"
#include "vur/src/VurEngine.h"
#include "vur/src/VurStream.h"

#include "authoring/WavWriter.h"
#include "support/ManualAudioOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_DecoderLibrariesTest {

using namespace vur;

namespace {

// Holds the bytes, the stream over them and one cursor. Decoder cursors made on it have to be
// destroyed before it goes out of scope.
struct MemorySource {
    explicit MemorySource(const std::string& bytes) : data(bytes)
    {
        StreamMemoryBufferParams p{data.data(), static_cast<int>(data.size()), false, false};
        stream = StreamMemoryBufferFactory(&p);
        cursor = stream->CreateNewCursor();
    }
    ~MemorySource()
    {
        // The cursor can be null, as for an empty input, so it is checked before it is handed
        // back.
        if (cursor)
            stream->DestroyCursor(cursor);
        VurDelete(stream);
    }
    std::string data;
    StreamInterface* stream;
    StreamCursorInterface* cursor;
};

// The shell's "command -v" exits with 0 only if the program is found.
bool HaveOggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }

// Ogg Vorbis from the system's encoder, for a mono 22,050 Hz test signal of the given length.
std::string EncodeVorbis(int frames)
{
    testkit::TempDir dir;
    const std::string wav = authoring::WavPcm(1, 22050, 16, authoring::Pcm16Bytes(authoring::TestSignal16(frames, 1, 7)));
    if (!testkit::WriteFileBytes(dir.file("in.wav"), wav))
        return {};
    const std::string cmd = "oggenc -Q -q 2 -o '" + dir.file("out.ogg") + "' '" + dir.file("in.wav") + "' 2>/dev/null";
    // Failures come back as an empty string, which the callers catch with their ASSERT on the
    // edited bytes.
    if (std::system(cmd.c_str()) != 0)
        return {};
    return testkit::ReadFileBytes(dir.file("out.ogg"));
}

// The stream with one byte of a middle page's body flipped: its checksum fails and stb_vorbis
// stops producing samples there, while the last page still announces the full length.
std::string DamageMiddlePage(std::string ogg)
{
    std::vector<size_t> pages;
    // Each Ogg page starts with the capture pattern "OggS", so the matches give the page offsets.
    for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 4))
        pages.push_back(at);
    // With fewer pages the middle one would be too near the headers or the last page, which must
    // both stay intact.
    if (pages.size() < 6)
        return {};
    // With six pages this picks the fourth. Offset 60 lies beyond the 27-byte fixed page header,
    // and the XOR with 0xff is certain to change the byte.
    ogg[pages[pages.size() / 2] + 60] ^= '\xff';
    return ogg;
}

// Six seconds, 132,300 frames. The stream has to be long enough for the six pages DamageMiddlePage
// asks for.
const int kVorbisFrames = 22050 * 6;

// The stream with the identification header's sample rate replaced and its page sealed again.
std::string WithVorbisRate(std::string ogg, uint32_t rate)
{
    // Page header 27 bytes, one lacing byte, then "\x01vorbis", the version, the channels, the rate.
    const size_t at = 40, pageSize = 58;
    // The signature sits at 27 + 1 + 1 = 29. After its six letters come 4 bytes of version and 1
    // of channels, which puts the rate at 40.
    if (ogg.size() < pageSize || ogg.compare(29, 6, "vorbis") != 0)
        return {};
    // Least significant byte first: 22050 is 0x5622 and is stored as 22 56 00 00.
    for (int i = 0; i < 4; ++i)
        ogg[at + i] = static_cast<char>(rate >> (8 * i));
    // Ogg computes the page checksum with its own field, bytes 22 to 25, set to zero, so it must
    // be cleared before the loop.
    std::memset(&ogg[22], 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < pageSize; ++i) {
        // The Ogg CRC-32 takes the high bit first, starts at 0 and has no final inversion. With a
        // wrong checksum the page would be rejected for that and not for its rate.
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(ogg[i])) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[22 + i] = static_cast<char>(crc >> (8 * i));
    return ogg;
}

} // namespace

TEST(DecoderLibraries, VorbisStreamThatStopsDecodingHasNoMoreData)
{
    if (!HaveOggenc())
        GTEST_SKIP() << "oggenc missing";
    const std::string intact = EncodeVorbis(kVorbisFrames);
    const std::string damaged = DamageMiddlePage(intact);
    ASSERT_FALSE(damaged.empty());
    DecoderInterface* vorbis = DecoderStbVorbisFactory(nullptr);
    const struct {
        const char* what;
        const std::string& bytes;
    } cases[] = {{"intact", intact}, {"damaged", damaged}};
    for (const auto& c : cases) {
        MemorySource src(c.bytes);
        DecoderCursorInterface* cursor = vorbis->CreateNewCursor(src.cursor);
        // The announced length is the full one in both cases, so the frame count alone cannot tell
        // a caller that decoding stopped early.
        ASSERT_EQ(cursor->GetTrackParams().frames, kVorbisFrames) << c.what;
        std::vector<char> buf(8192);
        int frames = 0, calls = 0;
        // Mono 16-bit, so two bytes make a frame. The limit of 1000 calls turns a cursor that
        // claims data forever into a failed check below instead of a hang.
        for (; cursor->HasData() && calls < 1000; ++calls)
            frames += cursor->Decode(buf.data(), static_cast<int>(buf.size())) / 2;
        EXPECT_FALSE(cursor->HasData()) << c.what;
        if (c.bytes == intact)
            EXPECT_EQ(frames, kVorbisFrames);
        else
            EXPECT_LT(frames, kVorbisFrames);
        EXPECT_EQ(cursor->Seek(0), 0);
        EXPECT_TRUE(cursor->HasData()) << c.what << ": a rewind plays it again";
        EXPECT_GT(cursor->Decode(buf.data(), static_cast<int>(buf.size())), 0) << c.what;
        vorbis->DestroyCursor(cursor);
    }
    VurDelete(vorbis);
}

TEST(DecoderLibraries, VorbisSampleRateMustBeOneAnOutputCanPlay)
{
    if (!HaveOggenc())
        GTEST_SKIP() << "oggenc missing";
    const std::string ogg = EncodeVorbis(22050);
    const struct {
        uint32_t rate;
        int channels; // 0: refused
    } cases[] = {{22050, 1}, {1000000, 1}, {1000001, 0}, {2000000000, 0}, {4294967295u, 0}};
    // The highest accepted rate is 1,000,000; one more is refused. The last case, 4294967295,
    // would read as -1 in a signed 32-bit rate.
    DecoderInterface* vorbis = DecoderStbVorbisFactory(nullptr);
    for (const auto& c : cases) {
        const std::string bytes = WithVorbisRate(ogg, c.rate);
        ASSERT_FALSE(bytes.empty());
        MemorySource src(bytes);
        DecoderCursorInterface* cursor = vorbis->CreateNewCursor(src.cursor);
        EXPECT_EQ(cursor->GetTrackParams().channels, c.channels) << c.rate;
        if (c.channels)
            EXPECT_EQ(cursor->GetTrackParams().sampleRate, static_cast<int32_t>(c.rate));
        vorbis->DestroyCursor(cursor);
    }
    VurDelete(vorbis);
}

TEST(DecoderLibraries, DamagedVorbisSoundPlaysOutAndIsDone)
{
    if (!HaveOggenc())
        GTEST_SKIP() << "oggenc missing";
    std::string damaged = DamageMiddlePage(EncodeVorbis(kVorbisFrames));
    ASSERT_FALSE(damaged.empty());
    // The scripted output has to be in place before the engine initializes, so that the engine
    // opens it and not a real device.
    testkit::ManualAudioOutput::Install();
    testkit::ManualAudioOutput::Scripted().rate = 32000;
    VurEngine* engine = VurEngine::GetVurEngine();
    engine->Initialize();
    StreamMemoryBufferParams params{damaged.data(), static_cast<int>(damaged.size()), true, false};
    DataHandle data = engine->LoadDataSource(0, &params, 2, nullptr, 0);
    EmitterHandle e = engine->CreateEmitter(data, 0, nullptr);
    ASSERT_TRUE(engine->IsAlive(e));
    engine->Play(e, false, 0.0f);
    // Twenty seconds of frames for a sound of six.
    for (int i = 0; i < 400 && !engine->IsDone(e); ++i) {
        engine->Update(0.05f);
        // 1600 frames at 32,000 Hz are 0.05 seconds, the same step as Update gets, so sound and
        // engine time advance together.
        testkit::ManualAudioOutput::Current()->Pull(1600);
    }
    EXPECT_TRUE(engine->IsDone(e)) << "the sound never ends";
    // The handles are released while the engine still exists; after that the engine goes, and the
    // output it used last.
    e = EmitterHandle();
    data = DataHandle();
    VurEngine::DestroyVurEngine();
    testkit::ManualAudioOutput::Uninstall();
}

TEST(VorbisStreamIo, StdioFunctionsOverACursor)
{
    MemorySource src("0123456789");
    EXPECT_EQ(vorbisio::fgetc(src.cursor), '0');
    char buf[8];
    // Like the C function it returns whole items, not bytes: three items of two bytes.
    EXPECT_EQ(vorbisio::fread(buf, 2, 3, src.cursor), 3u);
    EXPECT_EQ(std::string(buf, 6), "123456");
    EXPECT_EQ(vorbisio::ftell(src.cursor), 7);
    EXPECT_EQ(vorbisio::fseek(src.cursor, 100, 0), 0); // reports success whatever the cursor says
    // The refused seek left the position at 7, after one byte from fgetc and six from fread.
    EXPECT_EQ(vorbisio::ftell(src.cursor), 7);
    EXPECT_EQ(vorbisio::fread(buf, 4, 1, src.cursor), 0u); // only 3 bytes left
    // The failed fread above still consumed the 3 remaining bytes, so the cursor is now at its
    // end.
    EXPECT_EQ(vorbisio::fgetc(src.cursor), -1);
    EXPECT_EQ(vorbisio::fgetc(nullptr), -1);
    EXPECT_EQ(vorbisio::ftell(nullptr), -1);
    EXPECT_EQ(vorbisio::fseek(nullptr, 0, 0), -1);
    EXPECT_EQ(vorbisio::fclose(src.cursor), 0);

    // The stdio view that stb_vorbis reads.
    src.cursor->Seek(0, 0);
    FILE* f = vorbisio::OpenCursor(src.cursor);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 10);
    EXPECT_EQ(std::fseek(f, 4, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), '4');
    std::fclose(f); // leaves the cursor alone
    // The cursor can still be moved and read after fclose, so its owner remains responsible for
    // destroying it.
    EXPECT_EQ(src.cursor->Seek(0, 0), 0);
    EXPECT_EQ(src.cursor->Read(reinterpret_cast<unsigned char*>(buf), 1), 1);
}

TEST(DecoderLibraries, UndecodableStreamsGiveZeroParameters)
{
    const std::string inputs[] = {"", "OggS", std::string(5000, '\x4f'), authoring::WavPcm(1, 8000, 8, "abc"),
                                  "MPCK" + std::string(100, '\xff')};
    DecoderInterface* vorbis = DecoderStbVorbisFactory(nullptr);
    DecoderInterface* mpc = DecoderMPC8Factory(nullptr);
    EXPECT_EQ(vorbis->GetType(), 2);
    EXPECT_EQ(mpc->GetType(), 3);
    for (const std::string& in : inputs) {
        MemorySource src(in);
        for (DecoderInterface* d : {vorbis, mpc}) {
            // For the empty input the stream cursor may be null. The decoder must still return a
            // cursor object, one that reports no channels and no data and refuses to seek.
            DecoderCursorInterface* c = d->CreateNewCursor(src.cursor);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetTrackParams().channels, 0);
            char buf[64];
            EXPECT_EQ(c->Decode(buf, 64), 0);
            EXPECT_FALSE(c->HasData());
            EXPECT_EQ(c->Seek(0), -1);
            d->DestroyCursor(c);
            if (src.cursor)
                src.cursor->Seek(0, 0);
        }
    }
    VurDelete(vorbis);
    VurDelete(mpc);
}

TEST(DecoderLibraries, FloatToShortConversion)
{
    // The scale is 32768: 0.5 becomes 16384, while 1.0 would become 32768 and is clipped to 32767.
    // The last value scales to about -1.016 and gives -1.
    const float in[] = {1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, 0.0f, 0.99999f, -0.000031f};
    const short expected[] = {32767, -32768, 16384, -16384, 32767, -32768, 0, 32767, -1};
    short out[9];
    DecoderMPC8Cursor::ConvertFloatToShort(out, in, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace test_DecoderLibrariesTest
}  // namespace
