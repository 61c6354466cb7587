/*
 * Plays headerless PCM by handing the stream's bytes on unchanged. The decoder keeps the caller's
 * format and each cursor copies it when created; that copy turns frame numbers into byte offsets,
 * since the stream itself describes nothing. Decode copies bytes out, DecodeRef lends the stream's
 * own memory where the stream allows it, and both go back to the start when looping.
 */
#include "vur/src/DecoderRaw.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

namespace vur {

DecoderRaw::DecoderRaw(const TrackParams* params)
{
    if (params)
        m_params = *params;
}

DecoderCursorInterface* DecoderRaw::CreateNewCursor(StreamCursorInterface* stream)
{
    return VurNew<DecoderRawCursor>(this, stream);
}

void DecoderRaw::DestroyCursor(DecoderCursorInterface* cursor) { VurDelete(cursor); }

DecoderInterface* DecoderRawFactory(void* params) { return VurNew<DecoderRaw>(static_cast<TrackParams*>(params)); }

DecoderRawCursor::DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream)
{
    m_params = decoder->m_params;
}

int DecoderRawCursor::FrameBytes() const
{
    // Stereo at 16 bits gives 2 * 2 = 4 bytes. An unset format would give 0, so 1 is used instead
    // and offsets still advance.
    const int bytes = m_params.channels * (m_params.bitsPerSample / 8);
    return bytes > 0 ? bytes : 1;
}

int DecoderRawCursor::Decode(void* buffer, int bytes)
{
    if (!m_stream || !buffer || bytes < 1)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int produced = 0;
    bool rewound = false;
    while (produced < bytes) {
        const int got = m_stream->Read(out + produced, bytes - produced);
        if (got > 0) {
            produced += got;
            rewound = false;
        }
        // Tested even when the buffer has just been filled, so a looping stream that ended exactly
        // there is already back at its start for the next call.
        if (m_loop && m_stream->EndOfStream()) {
            // a rewind that brings nothing would spin
            if (rewound || m_stream->Seek(0, 0) != 0)
                break;
            rewound = true;
            continue;
        }
        if (got <= 0)
            break;
    }
    return produced;
}

int DecoderRawCursor::DecodeRef(void*& buffer, int bytes)
{
    if (!m_stream || !m_stream->AllowBufferReference())
        return Decode(buffer, bytes);
    unsigned char* ptr = nullptr;
    const int got = m_stream->ReadRef(ptr, bytes);
    // The caller's pointer is replaced only when bytes were obtained.
    if (got > 0)
        buffer = ptr;
    if (m_loop && m_stream->EndOfStream())
        m_stream->Seek(0, 0);
    return got;
}

int DecoderRawCursor::Seek(unsigned frame)
{
    if (!m_stream || frame > static_cast<unsigned>(m_params.frames))
        return -1;
    // Multiplied in 64 bits, because the stream takes an int offset and a large frame number would
    // wrap before the check below.
    const long long offset = static_cast<long long>(frame) * FrameBytes();
    if (offset > 0x7fffffffLL)
        return -1;
    return m_stream->Seek(static_cast<int>(offset), 0) == 0 ? 0 : -1;
}

bool DecoderRawCursor::HasData()
{
    if (!m_stream)
        return false;
    // Rewinds first, so a looping stream at its end still reports data unless it is empty or
    // cannot seek.
    if (m_loop && m_stream->EndOfStream())
        Seek(0);
    return !m_stream->EndOfStream();
}

bool DecoderRawCursor::AllowBufferReference() { return m_stream ? m_stream->AllowBufferReference() : false; }

} // namespace vur
