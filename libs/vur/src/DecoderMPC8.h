/*
 * Declares the Musepack decoder and its cursor: the decoder holds the rate override and creates
 * cursors, while each cursor owns its demuxer, sample buffer and playback position.
 */
#pragma once
#include "vur/src/VurDecoder.h"

#include <mpc/mpcdec.h>

namespace vur {

class DecoderMPC8 : public DecoderInterface {
public:
    explicit DecoderMPC8(int sampleRate) : m_sampleRate(sampleRate) {}

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return 3; }

    int m_sampleRate; // override; -1 keeps the file's rate
};

class DecoderMPC8Cursor : public DecoderCursorInterface {
public:
    DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream);
    ~DecoderMPC8Cursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(unsigned frame) override;

    static void ConvertFloatToShort(short* dst, const float* src, int count);

private:
    // Frames given out since the last rewind, compared with the announced track length.
    int m_delivered = 0;
    // Frames now in m_samples. Once m_handedOut reaches this count, Decode asks the library for
    // another block.
    int m_frameSamples = 0;
    int m_handedOut = 0;
    mpc_demux* m_demux = nullptr;
    mpc_reader m_reader{};
    float* m_samples = nullptr;
    bool m_exhausted = false; // the library ran dry before the announced count
};

DecoderInterface* DecoderMPC8Factory(void* params);

} // namespace vur
