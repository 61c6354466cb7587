/*
 * Decodes Musepack audio through libmpcdec and hands it out as interleaved 16-bit samples. The
 * library pulls its input through callbacks that forward to a StreamCursorInterface, and writes
 * one block of floats at a time into m_samples. Decode converts from that buffer, refilling it
 * when it is used up, until the request is met or the track ends. Looping goes back through
 * Seek(0), which also clears the counters that Decode and HasData rely on.
 */
#include "vur/src/DecoderMPC8.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include <climits>

namespace vur {

namespace {

const int kSampleBufferFloats = MPC_DECODER_BUFFER_LENGTH; // 4,608: the largest decoded frame

StreamCursorInterface* CursorOf(mpc_reader* r) { return static_cast<StreamCursorInterface*>(r->data); }

mpc_int32_t ReaderRead(mpc_reader* r, void* ptr, mpc_int32_t size)
{
    StreamCursorInterface* c = CursorOf(r);
    return c ? c->Read(static_cast<unsigned char*>(ptr), size) : 0;
}

mpc_bool_t ReaderSeek(mpc_reader* r, mpc_int32_t offset)
{
    StreamCursorInterface* c = CursorOf(r);
    return (c && c->Seek(offset, 0) == 0) ? MPC_TRUE : MPC_FALSE;
}

mpc_int32_t ReaderTell(mpc_reader* r)
{
    StreamCursorInterface* c = CursorOf(r);
    return c ? c->Tell() : -1;
}

mpc_int32_t ReaderSize(mpc_reader* r)
{
    StreamCursorInterface* c = CursorOf(r);
    if (!c)
        return 0;
    // The end seek lands on the last byte; come back to where we were.
    const int at = c->Tell();
    int size = 0;
    if (c->Seek(0, 2) == 0)
        size = c->Tell() + 1;
    c->Seek(at < 0 ? 0 : at, 0);
    return size;
}

mpc_bool_t ReaderCanSeek(mpc_reader*) { return MPC_TRUE; }

} // namespace

DecoderCursorInterface* DecoderMPC8::CreateNewCursor(StreamCursorInterface* stream)
{
    return VurNew<DecoderMPC8Cursor>(this, stream);
}

void DecoderMPC8::DestroyCursor(DecoderCursorInterface* cursor) { VurDelete(cursor); }

DecoderInterface* DecoderMPC8Factory(void* params)
{
    return VurNew<DecoderMPC8>(params ? *static_cast<int*>(params) : -1);
}

DecoderMPC8Cursor::DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream)
{
    // Allocated before the demuxer is opened, so a non-null m_demux implies that this buffer
    // exists. Decode does not test m_samples itself.
    m_samples = static_cast<float*>(VurAlloc(sizeof(float) * kSampleBufferFloats, __FILE__, __LINE__));
    if (!m_samples || !stream)
        return;
    m_reader.read = ReaderRead;
    m_reader.seek = ReaderSeek;
    m_reader.tell = ReaderTell;
    m_reader.get_size = ReaderSize;
    m_reader.canseek = ReaderCanSeek;
    m_reader.data = stream;
    m_demux = mpc_demux_init(&m_reader);
    if (!m_demux)
        return;
    mpc_streaminfo si{};
    mpc_demux_get_info(m_demux, &si);
    // Musepack carries one or two channels; anything else would overrun the sample buffer.
    if (si.channels < 1 || si.channels > 2)
        return;
    m_params.channels = static_cast<int32_t>(si.channels);
    // An override changes only the rate that is reported; the samples are not resampled. With
    // m_sampleRate 22050, a 44,100 Hz file is announced as 22,050 Hz.
    m_params.sampleRate = decoder->m_sampleRate >= 1 ? decoder->m_sampleRate : static_cast<int32_t>(si.sample_freq);
    m_params.bitsPerSample = 16;
    const uint32_t frames = static_cast<uint32_t>(si.samples & 0xffffffffu);
    m_params.frames = frames > INT_MAX ? INT_MAX : static_cast<int32_t>(frames);
    if (m_params.sampleRate < 1)
        m_params = TrackParams();
}

DecoderMPC8Cursor::~DecoderMPC8Cursor()
{
    if (m_demux)
        mpc_demux_exit(m_demux);
    VurFree(m_samples);
}

void DecoderMPC8Cursor::ConvertFloatToShort(short* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const float scaled = src[i] * 32768.0f;
        long v;
        // NaN is unequal to itself. It must be caught first, because it fails both range tests
        // below and would reach the cast, where the result is undefined.
        if (!(scaled == scaled))
            v = 0; // NaN
        else if (scaled >= 32767.0f)
            v = 32767;
        else if (scaled <= -32768.0f)
            v = -32768;
        else
            v = static_cast<long>(scaled);
        dst[i] = static_cast<short>(v);
    }
}

int DecoderMPC8Cursor::Decode(void* buffer, int bytes)
{
    const int ch = m_params.channels;
    if (!m_demux || !buffer || ch < 1 || m_params.frames < 1)
        return 0;
    short* out = static_cast<short*>(buffer);
    // Whole frames only: 1,023 bytes of stereo ask for 255 frames, so at most 1,020 bytes are
    // returned.
    const int wanted = bytes / (ch * 2);
    int produced = 0;
    bool restarted = false;
    while (produced < wanted) {
        // restarted allows one rewind without output in between, so a track that yields nothing
        // after Seek(0) ends the loop instead of spinning.
        if (m_delivered >= m_params.frames || m_exhausted) {
            if (!m_loop || restarted || Seek(0) != 0)
                break;
            restarted = true;
            continue;
        }
        if (m_handedOut >= m_frameSamples) {
            mpc_frame_info frame{};
            frame.buffer = m_samples;
            if (mpc_demux_decode(m_demux, &frame) != MPC_STATUS_OK || frame.bits == -1 || frame.samples == 0) {
                m_exhausted = true; // a truncated file: end here rather than ask again
                continue;
            }
            // The buffer is shared by the channels: it has room for 4,608 mono frames or 2,304
            // stereo ones.
            const int maxFrames = kSampleBufferFloats / ch;
            m_frameSamples = frame.samples > static_cast<unsigned>(maxFrames) ? maxFrames : static_cast<int>(frame.samples);
            m_handedOut = 0;
        }
        int n = wanted - produced;
        if (n > m_frameSamples - m_handedOut)
            n = m_frameSamples - m_handedOut;
        if (n > m_params.frames - m_delivered)
            n = m_params.frames - m_delivered;
        ConvertFloatToShort(out + produced * ch, m_samples + m_handedOut * ch, n * ch);
        m_handedOut += n;
        m_delivered += n;
        produced += n;
        restarted = false;
    }
    return produced * ch * 2;
}

// Only the start can be reached; another frame number returns -1. The counters are reset after the
// library has moved, so a failed seek leaves them as they were.
int DecoderMPC8Cursor::Seek(unsigned frame)
{
    if (!m_demux || frame != 0)
        return -1;
    if (mpc_demux_seek_sample(m_demux, 0) != MPC_STATUS_OK)
        return -1;
    m_delivered = 0;
    m_frameSamples = 0;
    m_handedOut = 0;
    m_exhausted = false;
    return 0;
}

bool DecoderMPC8Cursor::HasData()
{
    if (!m_stream || !m_demux)
        return false;
    // A looping track rewinds here, so the caller still gets true at its end. If the seek fails,
    // the counters stay at the end and the answer is false.
    if ((m_delivered >= m_params.frames || m_exhausted) && m_loop)
        Seek(0);
    return m_delivered < m_params.frames && !m_exhausted;
}

} // namespace vur
