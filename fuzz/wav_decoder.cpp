// Decodes arbitrary bytes as a WAVE file: header parse, sample decoding, seeks and looping.
#include "vur/src/DecoderMSWav.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the input from a memory stream until it ends, then seeks, decodes with looping on and
// opens a second cursor on the same decoder. Decoder cursors are destroyed before the stream
// cursors they read from, and the decoder before the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    vur::StreamMemoryBufferParams params{const_cast<uint8_t*>(data), static_cast<int>(size), true, false};
    vur::StreamInterface* stream = vur::StreamMemoryBufferFactory(&params);
    vur::DecoderInterface* decoder = vur::DecoderMSWavFactory(nullptr);
    if (vur::StreamCursorInterface* sc = stream->CreateNewCursor()) {
        vur::DecoderCursorInterface* dc = decoder->CreateNewCursor(sc);
        if (dc) {
            // An odd size, 4 * 1024 + 3, so the buffer never holds a whole number of 2-byte or
            // 4-byte frames.
            std::vector<unsigned char> buf(4099);
            for (int i = 0; i < 64 && dc->HasData(); ++i)
                if (dc->Decode(buf.data(), static_cast<int>(buf.size())) <= 0)
                    break;
            const vur::TrackParams& p = dc->GetTrackParams();
            // With 1000 frames these seeks go to 500 and then to 1000, one past the last frame
            // index.
            dc->Seek(static_cast<unsigned>(p.frames / 2));
            dc->Seek(static_cast<unsigned>(p.frames));
            // Looping is switched on after the seek to the end, so the next decodes start from
            // there.
            dc->SetLoop(true);
            for (int i = 0; i < 4; ++i)
                dc->Decode(buf.data(), static_cast<int>(buf.size()));
            dc->HasData();
            // A second cursor reuses the parsed header.
            if (vur::StreamCursorInterface* sc2 = stream->CreateNewCursor()) {
                vur::DecoderCursorInterface* dc2 = decoder->CreateNewCursor(sc2);
                if (dc2)
                    dc2->Decode(buf.data(), 1000);
                decoder->DestroyCursor(dc2);
                stream->DestroyCursor(sc2);
            }
            decoder->DestroyCursor(dc);
        }
        stream->DestroyCursor(sc);
    }
    vur::VurDelete(decoder);
    vur::VurDelete(stream);
    return 0;
}
