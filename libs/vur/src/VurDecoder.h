#pragma once
#include <cstdint>

namespace vur {

class StreamCursorInterface;
class DecoderCursorInterface;

// Format of a decoded sound; all zeros when the source cannot be decoded.
struct TrackParams {
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t frames = 0;
};

// One per data source.
class DecoderInterface {
public:
    DecoderInterface() = default;
    virtual ~DecoderInterface() = default;
    DecoderInterface(const DecoderInterface&) = delete;
    DecoderInterface& operator=(const DecoderInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    virtual DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) = 0;
    virtual void DestroyCursor(DecoderCursorInterface* cursor) = 0;
    virtual int GetType() = 0;
    virtual void* GetParam() { return nullptr; }
};

// One per playing emitter: hands out interleaved PCM read through a stream cursor.
class DecoderCursorInterface {
public:
    DecoderCursorInterface(DecoderInterface* decoder, StreamCursorInterface* stream)
        : m_decoder(decoder), m_stream(stream) {}
    virtual ~DecoderCursorInterface() = default;
    DecoderCursorInterface(const DecoderCursorInterface&) = delete;
    DecoderCursorInterface& operator=(const DecoderCursorInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // Bytes written: a multiple of the frame size, 0 when nothing is left.
    virtual int Decode(void* buffer, int bytes) = 0;
    virtual int DecodeRef(void*& buffer, int bytes) { return Decode(buffer, bytes); }
    virtual bool HasData() = 0;
    virtual int Reset() { return Seek(0); }
    virtual int GetRewindLimit() { return 0; }
    virtual void Rewind(int) {}
    virtual int Seek(unsigned frame) = 0;
    virtual void SetLoop(bool loop) { m_loop = loop; }
    virtual StreamCursorInterface* GetStreamCursor() { return m_stream; }
    virtual bool AllowBufferReference() { return false; }

    const TrackParams& GetTrackParams() const { return m_params; }

protected:
    TrackParams m_params;
    DecoderInterface* m_decoder;
    StreamCursorInterface* m_stream;
    bool m_loop = false;
};

typedef DecoderInterface* (*DecoderFactory)(void* params);

} // namespace vur
