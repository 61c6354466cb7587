/*
 * Reads RIFF WAVE files and decodes the PCM or IMA ADPCM audio in them. The first cursor that
 * parses successfully fills the decoder's WaveChunk, and later cursors reuse it. Each cursor picks
 * a sub-decoder by format tag and forwards Decode, Seek and HasData to it. The sub-decoders read
 * through the cursor's stream and keep their own position, so after parsing the shared header is
 * only read. PCM plays the listed data chunks in turn, whereas ADPCM plays the first one alone.
 */
#include "vur/src/DecoderMSWav.h"
#include "vur/src/VurBytes.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include "base/thread/Logger.h"

#include <climits>
#include <cstring>

namespace vur {

namespace {

// More data chunks than any real file has; stops a hostile file from growing the list without end.
const int kMaxDataChunks = 4096;

} // namespace

// Frees the whole list and clears the head, so a second call on the same header does nothing.
// WaveChunk has no destructor, so whoever owns the list must call this.
void FreeDataNodes(WaveChunk& chunk)
{
    DataNode* node = chunk.dataList;
    while (node) {
        DataNode* next = node->next;
        VurDelete(node);
        node = next;
    }
    chunk.dataList = nullptr;
}

DecoderMSWav::~DecoderMSWav() { FreeDataNodes(m_chunk); }

DecoderCursorInterface* DecoderMSWav::CreateNewCursor(StreamCursorInterface* stream)
{
    return VurNew<DecoderMSWavCursor>(this, stream);
}

void DecoderMSWav::DestroyCursor(DecoderCursorInterface* cursor) { VurDelete(cursor); }

DecoderInterface* DecoderMSWavFactory(void*) { return VurNew<DecoderMSWav>(); }

// ---------------------------------------------------------------------------------------------

DecoderMSWavCursor::DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream), m_chunk(&decoder->m_chunk)
{
    // A failed parse leaves m_needsParse set, so the next cursor tries again. It also leaves m_sub
    // null, so this cursor yields no audio and its Seek returns -1.
    if (decoder->m_needsParse) {
        if (!ParseFile())
            return;
        decoder->m_needsParse = false;
    }
    if (!m_stream)
        return;
    const WaveChunk& c = *m_chunk;
    // ParseFile can also succeed on a stream that does not begin with RIFF, leaving these ids
    // zeroed, so the check has to happen here.
    if (std::memcmp(c.riffId, "RIFF", 4) != 0 || std::memcmp(c.formType, "WAVE", 4) != 0) {
        LOG_E("not a RIFF WAVE file");
        return;
    }
    if (c.formatTag == 1)
        m_sub = VurNew<VurMSWavSubDecoderPCM>(m_stream, m_chunk);
    else if (c.formatTag == 17)
        m_sub = VurNew<VurMSWavSubDecoderIMAADPCM>(m_stream, m_chunk);
    else
        LOG_E("unsupported WAVE format tag %u", static_cast<unsigned>(c.formatTag));
    if (m_sub)
        m_params = m_sub->GetTrackParams();
}

DecoderMSWavCursor::~DecoderMSWavCursor() { VurDelete(m_sub); }

int DecoderMSWavCursor::Decode(void* buffer, int bytes) { return m_sub ? m_sub->Decode(buffer, bytes) : 0; }
bool DecoderMSWavCursor::HasData() { return m_sub ? m_sub->HasData() : false; }
int DecoderMSWavCursor::Seek(unsigned frame) { return m_sub ? m_sub->Seek(frame) : -1; }

void DecoderMSWavCursor::SetLoop(bool loop)
{
    DecoderCursorInterface::SetLoop(loop);
    // The sub-decoder tests its own m_loop at the end of the track, so setting only the base flag
    // would not make it loop.
    if (m_sub)
        m_sub->SetLoop(loop);
}

// Walks the chunks from the start of the stream into a local WaveChunk, which replaces the shared
// one only on success. Returns 0 when the stream is null or cannot be rewound, when a RIFF, fmt or
// fact chunk is malformed or cut short, when there are too many data chunks, or when a node cannot
// be allocated. Other breaks leave ok set, so the chunks found up to then are kept and 1 is
// returned.
int DecoderMSWavCursor::ParseFile()
{
    if (!m_stream)
        return 0;
    StreamCursorInterface* s = m_stream;
    const int saved = s->Tell();
    // The end seek lands on the last byte.
    long long end = 0;
    if (s->Seek(0, 2) == 0 && s->Tell() >= 0)
        end = static_cast<long long>(s->Tell()) + 1;
    if (s->Seek(0, 0) != 0) {
        LOG_E("WAVE stream cannot be rewound");
        return 0;
    }

    WaveChunk parsed;
    DataNode** tail = &parsed.dataList;
    int nodes = 0;
    bool riffSeen = false;
    bool ok = true;
    while (!s->EndOfStream()) {
        long long pos = s->Tell();
        if (pos < 0)
            break;
        // RIFF chunks start on even offsets, and an odd-sized one is followed by a pad byte. A
        // 5-byte payload at offset 44 ends at 49, so the next header is read at 50.
        if (pos & 1) {
            if (s->Seek(1, 1) != 0)
                break;
            ++pos;
        }
        unsigned char head[8];
        if (s->Read(head, 8) < 8)
            break;
        const uint32_t size = Le32(head + 4);
        // Bytes left after this header. Limiting a size to it also keeps the casts to int below in
        // range, because end is derived from an int position.
        const long long remaining = end - (pos + 8);
        bool isRiff = false;
        if (std::memcmp(head, "RIFF", 4) == 0) {
            isRiff = true;
            std::memcpy(parsed.riffId, head, 4);
            parsed.riffSize = size;
            // Only the form type is consumed, not riffSize bytes, because the chunks to be walked
            // next lie inside the RIFF chunk.
            unsigned char form[4];
            if (s->Read(form, 4) < 4) {
                LOG_E("WAVE header cut short");
                ok = false;
                break;
            }
            std::memcpy(parsed.formType, form, 4);
            riffSeen = true;
        } else if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || size > remaining || s->Read(fmt, 16) < 16) {
                LOG_E("WAVE format chunk of %u bytes is invalid", size);
                ok = false;
                break;
            }
            std::memcpy(parsed.fmtId, head, 4);
            parsed.fmtSize = size;
            parsed.formatTag = Le16(fmt);
            parsed.channels = Le16(fmt + 2);
            parsed.sampleRate = Le32(fmt + 4);
            parsed.avgBytesPerSec = Le32(fmt + 8);
            parsed.blockAlign = Le16(fmt + 12);
            parsed.bitsPerSample = Le16(fmt + 14);
            if (size > 16 && s->Seek(static_cast<int>(size - 16), 1) != 0)
                break;
        } else if (std::memcmp(head, "fact", 4) == 0) {
            unsigned char fact[4];
            if (size < 4 || size > remaining || s->Read(fact, 4) < 4) {
                LOG_E("WAVE fact chunk of %u bytes is invalid", size);
                ok = false;
                break;
            }
            std::memcpy(parsed.factId, head, 4);
            parsed.factSize = size;
            parsed.factSamples = Le32(fact);
            parsed.hasFact = true;
            if (size > 4 && s->Seek(static_cast<int>(size - 4), 1) != 0)
                break;
        } else if (std::memcmp(head, "data", 4) == 0) {
            long long payload = size;
            if (payload > remaining) {
                LOG_W("WAVE data chunk of %u bytes cut to the %lld the file holds", size, remaining);
                payload = remaining < 0 ? 0 : remaining;
            }
            if (nodes >= kMaxDataChunks) {
                LOG_E("WAVE file has more than %d data chunks", kMaxDataChunks);
                ok = false;
                break;
            }
            DataNode* node = VurNew<DataNode>();
            if (!node) {
                ok = false;
                break;
            }
            // This is the offset of the header, so readers add 8 to reach the samples: a header at
            // 36 means a payload at 44.
            node->offset = static_cast<int32_t>(pos);
            node->size = static_cast<int32_t>(payload);
            *tail = node;
            tail = &node->next;
            ++nodes;
            std::memcpy(parsed.dataId, head, 4);
            parsed.dataSize = static_cast<uint32_t>(payload);
            if (payload > 0 && s->Seek(static_cast<int>(payload), 1) != 0)
                break;
        } else {
            if (size > remaining) {
                LOG_W("WAVE chunk of %u bytes runs past the end of the file", size);
                break;
            }
            if (size > 0 && s->Seek(static_cast<int>(size), 1) != 0)
                break;
        }
        if (!isRiff && !riffSeen)
            break;
    }
    if (saved >= 0)
        s->Seek(saved, 0);
    if (!ok) {
        FreeDataNodes(parsed);
        return 0;
    }
    // The list changes hands here. The old nodes are freed first, since the assignment overwrites
    // their head pointer, and afterwards m_chunk owns the new ones. The copy is shallow, so the
    // list must not be freed through parsed as well.
    FreeDataNodes(*m_chunk);
    *m_chunk = parsed;
    return 1;
}

// ---------------------------------------------------------------------------------------------

void VurMSWavSubDecoder::GoToNextDataChunk()
{
    // A null m_node means before the first chunk, so a further call after the list has ended
    // begins again at its head. Callers that walk the list must therefore check m_node after each
    // call.
    DataNode* next = m_node ? m_node->next : m_chunk->dataList;
    if (!next) {
        m_node = nullptr;
        m_dataSize = 0;
        return;
    }
    m_node = next;
    m_stream->Seek(next->offset + 8, 0);
    m_dataSize = next->size;
    m_consumed = 0;
}

VurMSWavSubDecoderPCM::VurMSWavSubDecoderPCM(StreamCursorInterface* stream, WaveChunk* chunk)
    : VurMSWavSubDecoder(stream, chunk)
{
    const WaveChunk& c = *chunk;
    const int bits = c.bitsPerSample;
    if (c.channels < 1 || c.channels > 8 || (bits != 8 && bits != 16) || c.sampleRate < 1 ||
        c.sampleRate > 1000000 || c.blockAlign != c.channels * (bits / 8)) {
        LOG_E("unsupported PCM format: %u channels, %d bits, block align %u, %u Hz",
              static_cast<unsigned>(c.channels), bits, static_cast<unsigned>(c.blockAlign), c.sampleRate);
        return;
    }
    long long bytes = 0;
    // Each chunk counts in whole frames, and a tail shorter than a frame is dropped: with a block
    // align of 4, chunks of 10 and 7 bytes give 8 + 4 = 12 bytes, or 3 frames.
    for (DataNode* n = c.dataList; n; n = n->next)
        bytes += n->size - n->size % c.blockAlign;
    long long frames = bytes / c.blockAlign;
    m_params.channels = c.channels;
    m_params.sampleRate = static_cast<int32_t>(c.sampleRate);
    m_params.bitsPerSample = bits;
    m_params.frames = frames > INT_MAX ? INT_MAX : static_cast<int32_t>(frames);
    if (m_stream)
        Seek(0);
}

int VurMSWavSubDecoderPCM::Decode(void* buffer, int bytes)
{
    const int ba = m_chunk->blockAlign;
    const int total = m_params.frames;
    if (!m_stream || !buffer || total < 1 || bytes < 1)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const int request = bytes - bytes % ba;
    int produced = 0;
    bool restarted = false;
    while (produced < request) {
        if (m_position >= total) {
            m_position = total;
            // a second restart without output in between would spin
            if (!m_loop || restarted || Seek(0) != 0)
                break;
            restarted = true;
            continue;
        }
        const int usable = m_dataSize - m_dataSize % ba;
        // This also steps over chunks too small for one frame, since their usable size is 0. When
        // the list ends, m_position is moved to the total, so the next pass takes the end-of-track
        // branch above.
        if (!m_node || m_consumed >= usable) {
            GoToNextDataChunk();
            if (!m_node) {
                m_position = total;
                continue;
            }
            continue;
        }
        int want = request - produced;
        if (want > usable - m_consumed)
            want = usable - m_consumed;
        int got = m_stream->Read(out + produced, want);
        if (got <= 0)
            break;
        if (got < want)
            got -= got % ba; // keep whole frames only; the file is shorter than it was
        produced += got;
        m_consumed += got;
        m_position += got / ba;
        if (got < want)
            break;
        restarted = false;
    }
    return produced;
}

// Walks the list from its head, taking off whole chunks until the frame falls inside one. With
// chunks of 100 and 50 frames, frame 120 skips the first, leaves 20, and moves 20 * ba bytes into
// the second. A frame equal to the track length is accepted and puts the position at the end.
int VurMSWavSubDecoderPCM::Seek(unsigned frame)
{
    const int ba = m_chunk->blockAlign;
    if (!m_stream || ba < 1 || frame > static_cast<unsigned>(m_params.frames))
        return -1;
    m_node = nullptr;
    GoToNextDataChunk();
    m_position = 0;
    unsigned remaining = frame;
    while (remaining != 0 && m_node) {
        unsigned chunkFrames = static_cast<unsigned>(m_dataSize / ba);
        if (chunkFrames > remaining)
            break;
        m_position += static_cast<int32_t>(chunkFrames);
        remaining -= chunkFrames;
        GoToNextDataChunk();
    }
    m_position += static_cast<int32_t>(remaining);
    if (m_node && remaining) {
        if (m_stream->Seek(static_cast<int>(remaining) * ba, 1) != 0)
            return -1;
        m_consumed = static_cast<int32_t>(remaining) * ba;
    }
    return 0;
}

bool VurMSWavSubDecoderPCM::HasData()
{
    if (!m_stream)
        return false;
    if (m_position >= m_params.frames && m_loop)
        Seek(0);
    return m_position < m_params.frames;
}

// ---------------------------------------------------------------------------------------------

const int AdpcmDecoder::cAdpcmStepSizeTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Change of step index for each code: magnitudes 0 to 3 move it down by one, 4 to 7 move it up by
// 2 to 8. The upper half repeats the lower, as bit 3 is only the sign.
const int AdpcmDecoder::cAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The difference is step/8, plus step, step/2 and step/4 for the bits worth 4, 2 and 1; the bit
// worth 8 subtracts it. From index 0 (step 7) and predictor 0, code 7 gives 0 + 7 + 3 + 1 = 11,
// and the index rises to 8, where the step is 16.
int16_t AdpcmDecoder::DecodeSample(AdpcmState& state, int code)
{
    const int step = cAdpcmStepSizeTable[state.index];
    int diff = step >> 3;
    if (code & 4)
        diff += step;
    if (code & 2)
        diff += step >> 1;
    if (code & 1)
        diff += step >> 2;
    int pred = state.predictor;
    pred = (code & 8) ? pred - diff : pred + diff;
    if (pred > 32767)
        pred = 32767;
    else if (pred < -32768)
        pred = -32768;
    state.predictor = static_cast<int16_t>(pred);
    int index = state.index + cAdpcmIndexTable[code & 15];
    state.index = static_cast<uint8_t>(index < 0 ? 0 : (index > 88 ? 88 : index));
    return state.predictor;
}

VurMSWavSubDecoderIMAADPCM::VurMSWavSubDecoderIMAADPCM(StreamCursorInterface* stream, WaveChunk* chunk)
    : VurMSWavSubDecoder(stream, chunk)
{
    const WaveChunk& c = *chunk;
    const int ch = c.channels;
    const int ba = c.blockAlign;
    // A block must hold more than its headers of 4 bytes per channel, and the channel limit
    // matches the 8 entries of m_state.
    if (ch < 1 || ch > 8 || ba <= 4 * ch || c.sampleRate < 1 || c.sampleRate > 1000000 || !c.dataList) {
        LOG_E("unsupported IMA ADPCM format: %d channels, block align %d, %u Hz", ch, ba, c.sampleRate);
        return;
    }
    // The size is in bytes. A mono block of 1,024 bytes decodes to (1,024 - 4) * 2 + 1 = 2,041
    // frames, the 1 coming from its header, and these take 4,082 of the 4,096 bytes reserved.
    m_block = static_cast<int16_t*>(VurAlloc(static_cast<unsigned long>(4 * ba), __FILE__, __LINE__));
    m_raw = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(ba), __FILE__, __LINE__));
    if (!m_block || !m_raw)
        return;
    m_framesPerBlock = (ba - 4 * ch) * 2 / ch + 1;
    const int32_t dataSize = c.dataList->size;
    // What the data can hold: whole blocks, then whatever a short last block yields.
    const long long groupBytes = 4LL * ch;
    // For example, 2,500 mono bytes in blocks of 1,024 hold two full blocks, 4,082 frames, and a
    // rest of 452 bytes worth 1 + 112 * 8 = 897 more, 4,979 in all.
    long long maxFrames = static_cast<long long>(dataSize / ba) * m_framesPerBlock;
    const int rest = dataSize % ba;
    if (rest >= 4 * ch)
        maxFrames += 1 + ((rest - 4 * ch) / groupBytes) * 8;
    // The fact count may shorten the track, but the check below keeps it from promising more than
    // the data holds.
    long long frames = c.hasFact ? c.factSamples : maxFrames;
    if (frames > maxFrames) {
        LOG_W("IMA ADPCM fact count %u is more than the data holds (%lld)", c.factSamples, maxFrames);
        frames = maxFrames;
    }
    if (frames > INT_MAX)
        frames = INT_MAX;
    m_params.channels = ch;
    m_params.sampleRate = static_cast<int32_t>(c.sampleRate);
    m_params.bitsPerSample = 16;
    m_params.frames = static_cast<int32_t>(frames);
    if (!m_stream)
        return;
    GoToNextDataChunk();
    m_payloadStart = m_node->offset + 8;
    if (m_params.frames > 0)
        Seek(0);
}

VurMSWavSubDecoderIMAADPCM::~VurMSWavSubDecoderIMAADPCM()
{
    VurFree(m_block);
    VurFree(m_raw);
}

// Each channel has a 4-byte header whose predictor is output as frame 0. After that its samples
// come in runs of 8, one 4-byte group per channel in turn. Trailing bytes that do not fill a group
// for every channel are ignored.
int AdpcmDecoder::DecodeBlock(const unsigned char* raw, int got, int ch, AdpcmState* state, int16_t* out)
{
    if (ch < 1 || got < 4 * ch)
        return 0;
    for (int c = 0; c < ch; ++c) {
        const unsigned char* h = raw + 4 * c;
        state[c].predictor = static_cast<int16_t>(h[0] | (h[1] << 8));
        state[c].index = h[2] > 88 ? 88 : h[2]; // a hostile index would read past the table
        state[c].spare = h[3];
        out[c] = state[c].predictor;
    }
    const int groups = (got - 4 * ch) / (4 * ch);
    for (int g = 0; g < groups; ++g) {
        const unsigned char* group = raw + 4 * ch + g * 4 * ch;
        for (int c = 0; c < ch; ++c) {
            const unsigned char* bytes = group + 4 * c;
            for (int i = 0; i < 8; ++i) {
                const int code = (i & 1) ? (bytes[i >> 1] >> 4) : (bytes[i >> 1] & 15);
                // Frame 0 came from the headers, hence the 1: in stereo, sample 3 of group 1 for
                // channel 1 lands at (1 + 8 + 3) * 2 + 1 = 25.
                out[(1 + g * 8 + i) * ch + c] = DecodeSample(state[c], code);
            }
        }
    }
    return 1 + 8 * groups;
}

// Reads the next block from the current stream position into m_block and returns its usable
// frames. m_blockStart must be set before the call, because the count is cut at the end of the
// track as measured from there.
int VurMSWavSubDecoderIMAADPCM::DecodeBlock()
{
    const int ch = m_params.channels;
    const int ba = m_chunk->blockAlign;
    int want = m_dataSize - m_bytesRead;
    if (want > ba)
        want = ba;
    if (want <= 0)
        return 0;
    const int got = m_stream->Read(m_raw, want);
    if (got <= 0)
        return 0;
    m_bytesRead += got;
    const int decoded = AdpcmDecoder::DecodeBlock(m_raw, got, ch, m_state, m_block);
    if (decoded == 0)
        return 0;
    int frames = decoded;
    if (m_params.frames - m_blockStart < frames)
        frames = m_params.frames - m_blockStart;
    return frames < 0 ? 0 : frames;
}

bool VurMSWavSubDecoderIMAADPCM::AtEnd() const
{
    return m_position >= m_params.frames || (m_bytesRead >= m_dataSize && m_handedOut >= m_decodedFrames);
}

int VurMSWavSubDecoderIMAADPCM::Decode(void* buffer, int bytes)
{
    const int ch = m_params.channels;
    if (!m_stream || !buffer || m_params.frames < 1 || bytes < 1)
        return 0;
    int16_t* out = static_cast<int16_t*>(buffer);
    const int wanted = bytes / (ch * 2);
    int produced = 0;
    bool restarted = false;
    while (produced < wanted) {
        if (AtEnd()) {
            if (!m_loop || restarted || Seek(0) != 0)
                break;
            restarted = true;
            continue;
        }
        if (m_handedOut >= m_decodedFrames) {
            m_blockStart = m_position;
            m_decodedFrames = DecodeBlock();
            m_handedOut = 0;
            // A last stub too short for its headers yields nothing but still uses up the data.
            // Going round again lets the end-of-track branch choose between looping and stopping.
            if (m_decodedFrames == 0) {
                if (AtEnd())
                    continue;
                break; // the stream gave less than its header promised
            }
        }
        int n = wanted - produced;
        if (n > m_decodedFrames - m_handedOut)
            n = m_decodedFrames - m_handedOut;
        std::memcpy(out + produced * ch, m_block + m_handedOut * ch, static_cast<size_t>(n) * ch * 2);
        m_handedOut += n;
        m_position += n;
        produced += n;
        restarted = false;
    }
    return produced * ch * 2;
}

// Each block header restores the decoder state, so only the block holding the frame is decoded.
// With 2,041 frames per block, frame 4,500 lies in block 2, which starts at 4,082, and m_handedOut
// passes over its first 418 frames. Unlike the PCM version, a frame equal to the track length is
// refused.
int VurMSWavSubDecoderIMAADPCM::Seek(unsigned frame)
{
    if (!m_stream || !m_node || m_framesPerBlock < 1 || frame >= static_cast<unsigned>(m_params.frames))
        return -1;
    const int ba = m_chunk->blockAlign;
    const int block = static_cast<int>(frame) / m_framesPerBlock;
    if (m_stream->Seek(m_payloadStart + block * ba, 0) != 0)
        return -1;
    m_bytesRead = block * ba;
    m_blockStart = block * m_framesPerBlock;
    m_handedOut = static_cast<int>(frame) - m_blockStart;
    m_position = static_cast<int>(frame);
    m_decodedFrames = DecodeBlock();
    return 0;
}

bool VurMSWavSubDecoderIMAADPCM::HasData()
{
    if (!m_stream || !m_block)
        return false;
    if (m_loop && AtEnd())
        Seek(0);
    return m_position < m_params.frames && (m_bytesRead < m_dataSize || m_handedOut < m_decodedFrames);
}

} // namespace vur
