#pragma once
// Writer of "VurN" sound banks (interactive music) for the audio engine's tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

struct VxnSegment {
    std::string data; // 16-bit PCM or IMA ADPCM blocks
    int frames = 0;
    std::vector<int> cues; // positions in frames, ascending
};

struct VxnGroup {
    int playlist = 0;
    int kind = 0; // 0 sequential, 1 random
    int history = 0;
    int loops = 1;
    int picks = -1;
};

struct VxnElement {
    int playlist = 0;
    int element = 0;
    int group = 0;
    int segment = 0;
    int startFlag = 0;
    int playToEnd = 0;
    int loops = 1;
    int weight = 1;
};

struct VxnRule {
    int synchronous = 0;
    int exitPoint = 0;
    int startFlag = 0;
    int playToEnd = 0;
    float fadeIn = 0, fadeInPoint = 0, fadeOut = 0, fadeOutDelay = 0;
};

struct VxnTransition {
    int from = 0;
    int to = 0;
    int rule = -1;
    int reset = 0;
};

class VxnWriter {
public:
    typedef std::pair<std::string, std::string> Chunk; // id, payload

    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 32000;
    uint16_t blockAlign = 2;
    std::vector<std::pair<int, int>> playlists; // group order, loop count
    std::vector<VxnGroup> groups;
    std::vector<VxnElement> elements;
    std::vector<std::pair<int, std::string>> states; // playlist, name
    std::vector<VxnTransition> transitions;
    std::vector<VxnRule> rules;
    std::vector<VxnSegment> segments;

    // The chunks in file order ("Afmt" first); tests may reorder, drop or add to them.
    std::vector<Chunk> Chunks() const;
    // Magic, header (length 16, audio data offset), chunks, audio-data chunk header, audio.
    std::string Assemble(const std::vector<Chunk>& chunks) const;
    std::string Build() const { return Assemble(Chunks()); }

    // A chunk payload: the record count, then the records.
    static std::string Records(const std::vector<std::string>& records);
    static std::string I32(int32_t v);
    static std::string F32(float v);
};

// A PCM segment of one constant sample in every channel.
VxnSegment ConstantPcmSegment(int16_t value, int frames, int channels = 1, std::vector<int> cues = {});

} // namespace authoring
