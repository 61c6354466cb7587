/*
 * Checks that raw samples come through the decoder cursor unchanged, both copied into a caller's
 * buffer and handed out as pointers into the stream's memory. The fixture chains a memory stream,
 * its cursor, a decoder and a decoder cursor reading from that stream cursor. Reads share one
 * position, so the order of calls within a test matters.
 */
#include "vur/src/DecoderRaw.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_DecoderRawTest {

using namespace vur;

namespace {

class RawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each byte equals its own offset, so a decoded value tells where it was read.
        for (int i = 0; i < 40; ++i)
            m_data += static_cast<char>(i);
        StreamMemoryBufferParams p{m_data.data(), 40, false, false};
        m_stream = StreamMemoryBufferFactory(&p);
        // Two 16-bit channels make 4 bytes a frame, so 10 frames fill the 40 bytes exactly.
        TrackParams params{2, 8000, 16, 10};
        m_decoder = DecoderRawFactory(&params);
        m_sc = m_stream->CreateNewCursor();
        m_dc = m_decoder->CreateNewCursor(m_sc);
    }
    void TearDown() override
    {
        // Cursors go back to the objects that created them, so both are destroyed before the
        // decoder and stream are deleted.
        m_decoder->DestroyCursor(m_dc);
        m_stream->DestroyCursor(m_sc);
        VurDelete(m_decoder);
        VurDelete(m_stream);
    }
    std::string m_data;
    StreamInterface* m_stream = nullptr;
    DecoderInterface* m_decoder = nullptr;
    StreamCursorInterface* m_sc = nullptr;
    DecoderCursorInterface* m_dc = nullptr;
};

} // namespace

TEST_F(RawFixture, DecodeSeekAndLoop)
{
    EXPECT_EQ(m_decoder->GetType(), 0);
    EXPECT_EQ(static_cast<TrackParams*>(m_decoder->GetParam())->channels, 2);
    EXPECT_EQ(m_dc->GetTrackParams().frames, 10);
    char buf[100];
    EXPECT_EQ(m_dc->Decode(buf, 100), 40);
    EXPECT_EQ(std::string(buf, 40), m_data);
    EXPECT_FALSE(m_dc->HasData());
    EXPECT_EQ(m_dc->Seek(11), -1);
    EXPECT_EQ(m_dc->Seek(9), 0);
    // Seek counts in frames: frame 9 starts at byte 36, leaving 4 bytes.
    EXPECT_EQ(m_dc->Decode(buf, 100), 4);
    EXPECT_EQ(buf[0], 36);

    m_dc->SetLoop(true);
    EXPECT_TRUE(m_dc->HasData()); // at the end: rewound
    EXPECT_EQ(m_dc->Decode(buf, 100), 100);
    EXPECT_EQ(std::string(buf, 40), m_data);
    // The 100 bytes are two whole passes and 20 bytes of a third.
    EXPECT_EQ(std::string(buf + 80, 20), m_data.substr(0, 20));
}

TEST_F(RawFixture, DecodeRefPointsIntoTheStream)
{
    EXPECT_TRUE(m_dc->AllowBufferReference());
    void* ptr = nullptr;
    EXPECT_EQ(m_dc->DecodeRef(ptr, 16), 16);
    EXPECT_EQ(ptr, static_cast<void*>(m_data.data()));
    m_dc->SetLoop(true);
    // A reference must be contiguous, so the request is cut at the end instead of wrapping: 40 -
    // 16 = 24.
    EXPECT_EQ(m_dc->DecodeRef(ptr, 100), 24); // reaches the end and rewinds
    EXPECT_EQ(ptr, static_cast<void*>(m_data.data() + 16));
    EXPECT_EQ(m_dc->DecodeRef(ptr, 8), 8);
    EXPECT_EQ(ptr, static_cast<void*>(m_data.data()));
}

TEST(DecoderRaw, WithoutParamsIsRefusable)
{
    DecoderInterface* d = DecoderRawFactory(nullptr);
    DecoderCursorInterface* c = d->CreateNewCursor(nullptr);
    EXPECT_EQ(c->GetTrackParams().channels, 0);
    char b[4];
    EXPECT_EQ(c->Decode(b, 4), 0);
    EXPECT_FALSE(c->HasData());
    EXPECT_FALSE(c->AllowBufferReference());
    d->DestroyCursor(c);
    VurDelete(d);
}

}  // namespace test_DecoderRawTest
}  // namespace
