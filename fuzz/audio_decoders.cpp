// Decodes arbitrary bytes with each sound decoder: header parse, sample decoding, seeks and looping.
// The first byte picks the decoder (WAVE, Ogg Vorbis, Musepack, raw PCM); for raw PCM the next three
// give channels, bits and rate, as a sound bank's entry would.
#include "vur/src/DecoderMPC8.h"
#include "vur/src/DecoderMSWav.h"
#include "vur/src/DecoderRaw.h"
#include "vur/src/DecoderStbVorbis.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"
#include "driver/Seeds.h"
#include "authoring/WavWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t pick = data[0] % 4;
    vur::TrackParams raw;
    ++data;
    --size;
    if (pick == 3) {
        if (size < 3)
            return 0;
        raw.channels = 1 + data[0] % 2;
        raw.bitsPerSample = data[1] & 1 ? 16 : 8;
        raw.sampleRate = 8000 + 1000 * data[2];
        data += 3;
        size -= 3;
        raw.frames = static_cast<int32_t>(size / (raw.channels * raw.bitsPerSample / 8));
    }
    vur::StreamMemoryBufferParams params{const_cast<uint8_t*>(data), static_cast<int>(size), true, false};
    vur::StreamInterface* stream = vur::StreamMemoryBufferFactory(&params);
    vur::DecoderInterface* decoder = pick == 0   ? vur::DecoderMSWavFactory(nullptr)
                                     : pick == 1 ? vur::DecoderStbVorbisFactory(nullptr)
                                     : pick == 2 ? vur::DecoderMPC8Factory(nullptr)
                                                 : vur::DecoderRawFactory(&raw);
    if (vur::StreamCursorInterface* sc = stream->CreateNewCursor()) {
        vur::DecoderCursorInterface* dc = decoder->CreateNewCursor(sc);
        if (dc) {
            std::vector<unsigned char> buf(4099);
            for (int i = 0; i < 64 && dc->HasData(); ++i)
                if (dc->Decode(buf.data(), static_cast<int>(buf.size())) <= 0) {
                    // A cursor that reports data it never yields keeps its emitter playing for ever.
                    if (dc->HasData())
                        __builtin_trap();
                    break;
                }
            const vur::TrackParams& p = dc->GetTrackParams();
            dc->Seek(static_cast<unsigned>(p.frames / 2));
            dc->Seek(static_cast<unsigned>(p.frames));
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

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    const std::string wave = std::string(1, '\0');
    seeds.push_back(wave + WavPcm(1, 22050, 16, Pcm16Bytes(TestSignal16(64, 1, 1))));
    seeds.push_back(wave + WavPcm(2, 44100, 8, std::string(64, '\x80')));
    seeds.push_back(wave + WavImaAdpcm(1, 22050, 256, TestSignal16(1000, 1, 2)));
    seeds.push_back(wave + WavImaAdpcm(2, 22050, 512, TestSignal16(1000, 2, 3), false));
    // No writer makes Ogg or Musepack streams: their signatures start the fuzzer off.
    seeds.push_back("\1OggS" + std::string(60, '\0'));
    seeds.push_back("\2MPCK" + std::string(60, '\0'));
    seeds.push_back("\3\1\1\x0e" + Pcm16Bytes(TestSignal16(64, 2, 4)));
}
