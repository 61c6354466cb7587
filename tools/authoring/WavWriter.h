#pragma once
// Writer of RIFF WAVE files (PCM and IMA ADPCM) for the audio engine's tests.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct WavFormat {
    uint16_t tag = 1; // 1 PCM, 17 IMA ADPCM
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t blockAlign = 2;
    uint16_t bits = 16;
    std::string extra; // bytes after the first 16 of the format chunk
};

// An 8-byte chunk header, the payload and a pad byte when the payload is odd.
std::string WavChunk(const std::string& id, const std::string& payload, bool pad = true);
std::string WavFmtChunk(const WavFormat& format);
// "RIFF", the size of what follows, "WAVE" and the chunks.
std::string WavRiff(const std::string& chunks);

// A PCM file with one data chunk of the given sample bytes.
std::string WavPcm(int channels, uint32_t rate, int bits, const std::string& samples);
// Interleaved 16-bit samples as little-endian bytes.
std::string Pcm16Bytes(const std::vector<int16_t>& samples);
// A deterministic test signal: a mix of two tones and noise, interleaved.
std::vector<int16_t> TestSignal16(int frames, int channels, uint32_t seed);

// IMA ADPCM blocks (standard Microsoft layout) for interleaved 16-bit input; the last block is
// short when the frames do not fill it.
std::string ImaAdpcmEncode(const std::vector<int16_t>& samples, int channels, int blockAlign);
int ImaAdpcmFramesPerBlock(int channels, int blockAlign);
// The reference decoding of such blocks (interleaved), cut to frames.
std::vector<int16_t> ImaAdpcmDecodeReference(const std::string& blocks, int channels, int blockAlign, int frames);
// A whole IMA ADPCM file: format (20 bytes, with the frames-per-block word), optional fact chunk, data.
std::string WavImaAdpcm(int channels, uint32_t rate, int blockAlign, const std::vector<int16_t>& samples,
                        bool withFact = true);

} // namespace authoring
