#include "vur/src/DecoderMPC8.h"
#include "vur/src/DecoderStbVorbis.h"
#include "vur/src/VurEngine.h"
#include "vur/src/VurStream.h"

#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
namespace test_DecoderLibrariesTest {

using namespace vur;

namespace {

struct MemorySource {
    explicit MemorySource(const std::string& bytes) : data(bytes)
    {
        StreamMemoryBufferParams p{data.data(), static_cast<int>(data.size()), false, false};
        stream = StreamMemoryBufferFactory(&p);
        cursor = stream->CreateNewCursor();
    }
    ~MemorySource()
    {
        if (cursor)
            stream->DestroyCursor(cursor);
        VurDelete(stream);
    }
    std::string data;
    StreamInterface* stream;
    StreamCursorInterface* cursor;
};

} // namespace

TEST(VorbisStreamIo, StdioFunctionsOverACursor)
{
    MemorySource src("0123456789");
    EXPECT_EQ(vorbisio::fgetc(src.cursor), '0');
    char buf[8];
    EXPECT_EQ(vorbisio::fread(buf, 2, 3, src.cursor), 3u);
    EXPECT_EQ(std::string(buf, 6), "123456");
    EXPECT_EQ(vorbisio::ftell(src.cursor), 7);
    EXPECT_EQ(vorbisio::fseek(src.cursor, 100, 0), 0); // reports success whatever the cursor says
    EXPECT_EQ(vorbisio::ftell(src.cursor), 7);
    EXPECT_EQ(vorbisio::fread(buf, 4, 1, src.cursor), 0u); // only 3 bytes left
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
    const float in[] = {1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, 0.0f, 0.99999f, -0.000031f};
    const short expected[] = {32767, -32768, 16384, -16384, 32767, -32768, 0, 32767, -1};
    short out[9];
    DecoderMPC8Cursor::ConvertFloatToShort(out, in, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace test_DecoderLibrariesTest
}  // namespace
