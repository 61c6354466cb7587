/*
 * Builds WAVE files in memory and codes 16-bit samples to IMA ADPCM and back. Files are put
 * together from the inside out: payloads become chunks, and WavRiff wraps the joined chunks.
 * Encoder and decoder share Expand, so both follow the same predictor and step index from code to
 * code. Each ADPCM block starts with that state for every channel and can be decoded without the
 * block before it.
 */
#include "authoring/WavWriter.h"
#include "authoring/LittleEndian.h"

namespace authoring {

namespace {

const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code; bit 3 is the sign, so both halves are equal. Small magnitudes
// shrink the step, large ones grow it.
const int kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int predictor = 0;
    int index = 0;
};

// The decoder's step: the encoder runs it too so both sides keep the same state.
int Expand(Channel& c, int code)
{
    // Bits 4, 2 and 1 add the step, its half and its quarter to a fixed eighth. With step 16
    // (index 8), code 5 gives 2 + 16 + 4 = 22, and the index moves by 4 to 12, step 23.
    int step = kSteps[c.index];
    int diff = step >> 3;
    if (code & 4)
        diff += step;
    if (code & 2)
        diff += step >> 1;
    if (code & 1)
        diff += step >> 2;
    c.predictor += (code & 8) ? -diff : diff;
    if (c.predictor > 32767)
        c.predictor = 32767;
    if (c.predictor < -32768)
        c.predictor = -32768;
    c.index += kIndexAdjust[code];
    // The index must stay within 0 to 88, the ends of kSteps, as the next call looks it up
    // unchecked.
    if (c.index < 0)
        c.index = 0;
    if (c.index > 88)
        c.index = 88;
    return c.predictor;
}

// Picks the code bit by bit, taking off each part of the step that still fits. From predictor 0
// and step 16, sample 25 leaves 9 after bit 4 and 1 after bit 2, so the code is 6 and Expand lands
// on 26.
int Quantise(Channel& c, int sample)
{
    int step = kSteps[c.index];
    int diff = sample - c.predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
    }
    if (diff >= step >> 2)
        code |= 1;
    // Moves the state to the value the decoder will reach, not to the true sample; otherwise the
    // rounding errors would add up unnoticed.
    Expand(c, code);
    return code;
}

} // namespace

std::string WavChunk(const std::string& id, const std::string& payload, bool pad)
{
    std::string s = id.substr(0, 4);
    Put32(s, static_cast<uint32_t>(payload.size()));
    s += payload;
    // The pad byte is not counted in the size written above.
    if (pad && (payload.size() & 1))
        s += '\0';
    return s;
}

std::string WavFmtChunk(const WavFormat& f)
{
    std::string p;
    Put16(p, f.tag);
    Put16(p, f.channels);
    Put32(p, f.sampleRate);
    Put32(p, f.sampleRate * f.blockAlign);
    Put16(p, f.blockAlign);
    Put16(p, f.bits);
    p += f.extra;
    return WavChunk("fmt ", p);
}

std::string WavRiff(const std::string& chunks)
{
    std::string s = "RIFF";
    // The 4 added bytes are "WAVE"; the 8 bytes of "RIFF" and the size itself stay out.
    Put32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

std::string WavPcm(int channels, uint32_t rate, int bits, const std::string& samples)
{
    WavFormat f;
    f.channels = static_cast<uint16_t>(channels);
    f.sampleRate = rate;
    f.bits = static_cast<uint16_t>(bits);
    // Bytes per frame: 2 channels of 16 bits give 4.
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    return WavRiff(WavFmtChunk(f) + WavChunk("data", samples));
}

std::string Pcm16Bytes(const std::vector<int16_t>& samples)
{
    std::string s;
    for (int16_t v : samples)
        Put16(s, static_cast<uint16_t>(v));
    return s;
}

std::vector<int16_t> TestSignal16(int frames, int channels, uint32_t seed)
{
    std::vector<int16_t> out;
    // Unsigned arithmetic wraps by definition, so a seed gives the same noise on every platform.
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            x = x * 1664525u + 1013904223u;
            int tri = ((i * (7 + c * 3)) % 400) - 200; // a triangle-ish ramp
            // Ramp and noise stay between -25000 and 24880, so only the jumps on each 97th frame,
            // the first included, reach full scale.
            int v = tri * 120 + static_cast<int>((x >> 16) % 2001) - 1000;
            if (i % 97 == 0)
                v = (c & 1) ? 32767 : -32768; // full-scale jumps drive the clamps
            out.push_back(static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)));
        }
    }
    return out;
}

// Each channel's 4-byte header holds one sample and every later byte two codes: mono blocks of 256
// bytes hold 252 * 2 + 1 = 505 frames.
int ImaAdpcmFramesPerBlock(int channels, int blockAlign) { return (blockAlign - 4 * channels) * 2 / channels + 1; }

std::string ImaAdpcmEncode(const std::vector<int16_t>& samples, int channels, int blockAlign)
{
    const int frames = static_cast<int>(samples.size()) / channels;
    const int perBlock = ImaAdpcmFramesPerBlock(channels, blockAlign);
    // Lives across blocks: the predictor is set anew at each block start, but the step index
    // carries on, so the step stays adapted to the signal.
    std::vector<Channel> state(channels);
    std::string out;
    for (int start = 0; start < frames; start += perBlock) {
        const int inBlock = frames - start < perBlock ? frames - start : perBlock;
        std::string block;
        for (int c = 0; c < channels; ++c) {
            state[c].predictor = samples[start * channels + c];
            Put16(block, static_cast<uint16_t>(static_cast<int16_t>(state[c].predictor)));
            block += static_cast<char>(state[c].index);
            block += '\0';
        }
        // Codes come in groups of 8 frames, 4 bytes per channel, rounded up: 10 frames are the
        // header's one and 2 groups. A full block is exactly blockAlign bytes only if that is a
        // multiple of 4 * channels.
        const int groups = (inBlock - 1 + 7) / 8;
        for (int g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                unsigned char bytes[4] = {0, 0, 0, 0};
                for (int i = 0; i < 8; ++i) {
                    const int frame = start + 1 + g * 8 + i;
                    // Past the last frame the predictor stands in for the sample; the difference
                    // is 0 and so is the code.
                    const int sample = frame < frames ? samples[frame * channels + c] : state[c].predictor;
                    const int code = Quantise(state[c], sample);
                    // The earlier frame takes the low half of the byte: codes 3 and 10 give 0xA3.
                    bytes[i >> 1] |= static_cast<unsigned char>((i & 1) ? code << 4 : code);
                }
                block.append(reinterpret_cast<const char*>(bytes), 4);
            }
        }
        out += block;
    }
    return out;
}

std::vector<int16_t> ImaAdpcmDecodeReference(const std::string& blocks, int channels, int blockAlign, int frames)
{
    std::vector<int16_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(blocks.data());
    for (size_t at = 0; at < blocks.size() && static_cast<int>(out.size()) < frames * channels; at += blockAlign) {
        const size_t len = blocks.size() - at < static_cast<size_t>(blockAlign) ? blocks.size() - at : blockAlign;
        // A rest too short for the channel headers ends the decoding.
        if (len < static_cast<size_t>(4 * channels))
            break;
        std::vector<Channel> st(channels);
        for (int c = 0; c < channels; ++c) {
            // The cast brings back the sign: bytes 00 80 are -32768.
            st[c].predictor = static_cast<int16_t>(p[at + 4 * c] | (p[at + 4 * c + 1] << 8));
            // The index comes from the input, so it is capped to the end of kSteps.
            st[c].index = p[at + 4 * c + 2] > 88 ? 88 : p[at + 4 * c + 2];
        }
        const int groups = static_cast<int>((len - 4 * channels) / (4 * channels));
        std::vector<int16_t> block((1 + 8 * groups) * channels);
        for (int c = 0; c < channels; ++c)
            block[c] = static_cast<int16_t>(st[c].predictor);
        for (int g = 0; g < groups; ++g)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 8; ++i) {
                    // Channels take turns in runs of 4 bytes. In stereo, group 1, channel 0, frame
                    // 5 is at 8 + 8 + 2 = 18 from the block start.
                    const unsigned char b = p[at + 4 * channels + (g * channels + c) * 4 + i / 2];
                    const int code = (i & 1) ? b >> 4 : b & 15;
                    block[(1 + g * 8 + i) * channels + c] = static_cast<int16_t>(Expand(st[c], code));
                }
        out.insert(out.end(), block.begin(), block.end());
    }
    // Drops the filler frames of the last group. When the blocks hold fewer frames than asked for,
    // the result stays shorter.
    if (static_cast<int>(out.size()) > frames * channels)
        out.resize(frames * channels);
    return out;
}

std::string WavImaAdpcm(int channels, uint32_t rate, int blockAlign, const std::vector<int16_t>& samples,
                        bool withFact)
{
    WavFormat f;
    f.tag = 17;
    f.channels = static_cast<uint16_t>(channels);
    f.sampleRate = rate;
    f.blockAlign = static_cast<uint16_t>(blockAlign);
    f.bits = 4;
    // The number of extension bytes after this word, which are the frames per block.
    Put16(f.extra, 2);
    Put16(f.extra, static_cast<uint32_t>(ImaAdpcmFramesPerBlock(channels, blockAlign)));
    std::string fact;
    // Frames per channel, which tells a reader where filler begins: 10 mono frames decode to 17.
    Put32(fact, static_cast<uint32_t>(samples.size() / channels));
    std::string chunks = WavFmtChunk(f);
    if (withFact)
        chunks += WavChunk("fact", fact);
    chunks += WavChunk("data", ImaAdpcmEncode(samples, channels, blockAlign));
    return WavRiff(chunks);
}

} // namespace authoring
