/*
 * Declares the decoder and cursor for PCM without a header, where the format has to come from the
 * caller.
 */
#pragma once
#include "vur/src/VurDecoder.h"

namespace vur {

// Headerless PCM whose format the caller gives.
class DecoderRaw : public DecoderInterface {
public:
    explicit DecoderRaw(const TrackParams* params = nullptr);

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return 0; }
    // Points at the decoder's own format: a change made through it reaches cursors created
    // afterwards, not existing ones, which hold a copy.
    void* GetParam() override { return &m_params; }

    TrackParams m_params;
};

class DecoderRawCursor : public DecoderCursorInterface {
public:
    DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream);

    int Decode(void* buffer, int bytes) override;
    int DecodeRef(void*& buffer, int bytes) override;
    bool HasData() override;
    int Seek(unsigned frame) override;
    bool AllowBufferReference() override;

private:
    // Bytes in one frame of all channels, at least 1.
    int FrameBytes() const;
};

DecoderInterface* DecoderRawFactory(void* params);

} // namespace vur
