/*
 * Serialises the writer's lists into one sound bank held in a string. Chunks turns each list into
 * an id and a payload, and Assemble puts those behind the file header and appends the audio bytes.
 * Assemble reads the audio from segments and not from the chunks it is given, so segments must not
 * change between the two calls, or the offsets in "Segm" no longer fit.
 */
#include "authoring/VxnWriter.h"

#include "authoring/WavWriter.h"

#include <cstring>

namespace authoring {

std::string VxnWriter::I32(int32_t v)
{
    std::string s(4, '\0');
    // Shifting gives the low byte first on any host: 16 becomes 10 00 00 00.
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}

std::string VxnWriter::F32(float v)
{
    int32_t bits;
    // Copies the bit pattern, as a cast would convert the value: 1.0f becomes 00 00 80 3f.
    std::memcpy(&bits, &v, sizeof bits);
    return I32(bits);
}

namespace {
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
} // namespace

std::string VxnWriter::Records(const std::vector<std::string>& records)
{
    std::string out = I32(static_cast<int32_t>(records.size()));
    for (const std::string& r : records)
        out += r;
    return out;
}

std::vector<VxnWriter::Chunk> VxnWriter::Chunks() const
{
    std::vector<Chunk> chunks;
    chunks.emplace_back("Afmt", U16(formatTag) + U16(channels) + I32(static_cast<int32_t>(sampleRate)) +
                                    U16(blockAlign) + U16(16));
    std::vector<std::string> r;
    for (const auto& p : playlists)
        r.push_back(I32(p.first) + I32(p.second));
    chunks.emplace_back("Plst", Records(r));
    r.clear();
    for (const VxnGroup& g : groups)
        r.push_back(I32(g.playlist) + I32(0) + I32(g.kind) + I32(g.history) + I32(g.loops) + I32(g.picks));
    chunks.emplace_back("Grps", Records(r));
    r.clear();
    for (const VxnElement& e : elements)
        r.push_back(I32(e.playlist) + I32(e.element) + I32(e.group) + I32(e.segment) + I32(e.startFlag) +
                    I32(e.playToEnd) + I32(e.loops) + I32(e.weight));
    chunks.emplace_back("Grpe", Records(r));
    r.clear();
    for (const auto& s : states) {
        std::string rec = I32(s.first) + s.second;
        // Fixed 32-byte record: 4 bytes of playlist and 28 of name. A shorter name is filled with
        // zeros, a longer one is cut and then has no terminator.
        rec.resize(32, '\0');
        r.push_back(rec);
    }
    chunks.emplace_back("Stat", Records(r));
    // Without entries this chunk is left out, while the lists above are written even when empty,
    // with a count of 0.
    if (!transitions.empty()) {
        r.clear();
        for (const VxnTransition& t : transitions)
            r.push_back(I32(t.from) + I32(t.to) + I32(t.rule) + std::string(1, static_cast<char>(t.reset)) +
                        std::string(3, '\0'));
        chunks.emplace_back("Trsn", Records(r));
    }
    if (!rules.empty()) {
        r.clear();
        for (const VxnRule& x : rules)
            r.push_back(I32(x.synchronous) + I32(x.exitPoint) + I32(x.startFlag) + I32(x.playToEnd) +
                        F32(x.fadeIn) + F32(x.fadeInPoint) + F32(x.fadeOut) + F32(x.fadeOutDelay) + I32(0));
        chunks.emplace_back("Rule", Records(r));
    }
    r.clear();
    // Counts from the first audio byte, not from the file start: segments of 100 and 60 bytes get
    // 0 and 100. Assemble must join the audio in this same order.
    int offset = 0;
    std::vector<std::string> cues;
    for (size_t i = 0; i < segments.size(); ++i) {
        const VxnSegment& s = segments[i];
        r.push_back(I32(offset) + I32(static_cast<int32_t>(s.data.size())) + I32(s.frames) + std::string(12, '\0'));
        offset += static_cast<int>(s.data.size());
        for (int c : s.cues)
            cues.push_back(I32(0) + I32(static_cast<int32_t>(i)) + I32(c));
    }
    chunks.emplace_back("Segm", Records(r));
    if (!cues.empty())
        chunks.emplace_back("Cues", Records(cues));
    return chunks;
}

std::string VxnWriter::Assemble(const std::vector<Chunk>& chunks) const
{
    std::string area;
    for (const Chunk& c : chunks)
        area += c.first.substr(0, 4) + I32(static_cast<int32_t>(c.second.size())) + c.second;
    std::string audio;
    for (const VxnSegment& s : segments)
        audio += s.data;
    // 8 bytes of magic and length, the 16-byte header, the chunks and the 8-byte "data" header:
    // 100 bytes of chunks put the audio at 132.
    const int32_t dataOffset = static_cast<int32_t>(8 + 16 + area.size() + 8);
    std::string header = std::string(12, '\0') + I32(dataOffset);
    return std::string("VurN") + I32(16) + header + area + "data" + I32(static_cast<int32_t>(audio.size())) + audio;
}

VxnSegment ConstantPcmSegment(int16_t value, int frames, int channels, std::vector<int> cues)
{
    VxnSegment s;
    s.data = Pcm16Bytes(std::vector<int16_t>(static_cast<size_t>(frames) * channels, value));
    s.frames = frames;
    s.cues = std::move(cues);
    return s;
}

} // namespace authoring
