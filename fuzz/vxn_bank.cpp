// Reads arbitrary bytes as a "VurN" sound bank: the chunk walk, the tables, then sequencing
// through state changes, snapshots and rewinds.
#include "vur/src/DecoderNative.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    vur::StreamMemoryBufferParams params{const_cast<uint8_t*>(data), static_cast<int>(size), true, false};
    vur::StreamInterface* stream = vur::StreamMemoryBufferFactory(&params);
    vur::DecoderInterface* decoder = vur::DecoderNativeFactory(nullptr);
    if (vur::StreamCursorInterface* sc = stream->CreateNewCursor()) {
        auto* dc = static_cast<vur::DecoderNativeCursor*>(decoder->CreateNewCursor(sc));
        if (dc) {
            std::vector<unsigned char> buf(2050);
            const char* names[] = {"", "a", "b", "state", "A"};
            for (int i = 0; i < 48 && dc->HasData(); ++i) {
                if (i % 5 == 2)
                    dc->SetInteractiveMusicState(names[i % 5]);
                dc->Decode(buf.data(), static_cast<int>(buf.size()));
                if (i % 7 == 6)
                    dc->Rewind(dc->GetRewindLimit() / 2);
            }
            dc->Reset();
            dc->Decode(buf.data(), 1000);
            // A second cursor shares the tables.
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
    vur::VurNativeSubDecoder::Clean();
    return 0;
}
