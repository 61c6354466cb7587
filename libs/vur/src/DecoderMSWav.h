#pragma once
#include "vur/src/VurDecoder.h"

#include <cstdint>

namespace vur {

// One data chunk of a WAVE file.
struct DataNode {
    int32_t offset = 0; // stream offset of the chunk's 8-byte header
    int32_t size = 0;   // payload bytes (cut to what the file holds)
    DataNode* next = nullptr;
};

// The parsed RIFF header, shared by every cursor of one decoder.
struct WaveChunk {
    char riffId[4] = {};
    uint32_t riffSize = 0;
    char formType[4] = {};
    char fmtId[4] = {};
    uint32_t fmtSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    char dataId[4] = {};
    uint32_t dataSize = 0;
    char factId[4] = {};
    uint32_t factSize = 0;
    uint32_t factSamples = 0;
    bool hasFact = false;
    DataNode* dataList = nullptr;
};

void FreeDataNodes(WaveChunk& chunk);

class DecoderMSWav : public DecoderInterface {
public:
    DecoderMSWav() = default;
    ~DecoderMSWav() override;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return 1; }

    WaveChunk m_chunk;
    bool m_needsParse = true;
};

class VurMSWavSubDecoder {
public:
    VurMSWavSubDecoder(StreamCursorInterface* stream, WaveChunk* chunk) : m_stream(stream), m_chunk(chunk) {}
    virtual ~VurMSWavSubDecoder() = default;
    VurMSWavSubDecoder(const VurMSWavSubDecoder&) = delete;
    VurMSWavSubDecoder& operator=(const VurMSWavSubDecoder&) = delete;

    virtual int Decode(void* buffer, int bytes) = 0;
    virtual int Seek(unsigned frame) = 0;
    virtual bool HasData() = 0;

    void GoToNextDataChunk();
    const TrackParams& GetTrackParams() const { return m_params; }
    void SetLoop(bool loop) { m_loop = loop; }

protected:
    StreamCursorInterface* m_stream;
    WaveChunk* m_chunk;
    DataNode* m_node = nullptr;
    TrackParams m_params;
    int32_t m_consumed = 0;
    int32_t m_position = 0;
    bool m_loop = false;
    // Size of the current data chunk; kept here, not in the shared header, so that
    // several cursors of one source do not move each other's chunks.
    int32_t m_dataSize = 0;
};

class VurMSWavSubDecoderPCM : public VurMSWavSubDecoder {
public:
    VurMSWavSubDecoderPCM(StreamCursorInterface* stream, WaveChunk* chunk);

    int Decode(void* buffer, int bytes) override;
    int Seek(unsigned frame) override;
    bool HasData() override;
};

struct AdpcmState {
    int16_t predictor = -1;
    uint8_t index = 0;
    uint8_t spare = 0;
};

struct AdpcmDecoder {
    static const int cAdpcmStepSizeTable[89];
    static const int cAdpcmIndexTable[16];
    // One 4-bit code; updates the state and returns the new sample.
    static int16_t DecodeSample(AdpcmState& state, int code);
    // One block of got bytes (headers, then groups of 4 bytes per channel) into interleaved
    // frames; returns 1 + 8 x whole groups, or 0 when the headers are incomplete.
    static int DecodeBlock(const unsigned char* raw, int got, int channels, AdpcmState* state, int16_t* out);
};

class VurMSWavSubDecoderIMAADPCM : public VurMSWavSubDecoder {
public:
    VurMSWavSubDecoderIMAADPCM(StreamCursorInterface* stream, WaveChunk* chunk);
    ~VurMSWavSubDecoderIMAADPCM() override;

    int Decode(void* buffer, int bytes) override;
    int Seek(unsigned frame) override;
    bool HasData() override;

private:
    int DecodeBlock();
    bool AtEnd() const;

    AdpcmState m_state[8];
    int16_t* m_block = nullptr;
    int32_t m_framesPerBlock = 0;
    int32_t m_bytesRead = 0;
    int32_t m_payloadStart = 0;
    int32_t m_decodedFrames = 0;
    int32_t m_handedOut = 0;
    int32_t m_blockStart = 0;
    unsigned char* m_raw = nullptr;
};

class DecoderMSWavCursor : public DecoderCursorInterface {
public:
    DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream);
    ~DecoderMSWavCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(unsigned frame) override;
    void SetLoop(bool loop) override;

    int ParseFile();

private:
    WaveChunk* m_chunk;
    VurMSWavSubDecoder* m_sub = nullptr;
};

DecoderInterface* DecoderMSWavFactory(void* params);

} // namespace vur
