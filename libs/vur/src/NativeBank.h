#pragma once
#include "vur/src/NativePlaylists.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vur {

class StreamCursorInterface;

struct NativeFormat {
    uint16_t formatTag = 0; // 1 PCM, 17 IMA ADPCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

struct AudioSegment {
    int32_t offset = 0; // from the audio data start
    int32_t size = 0;
    int32_t frames = 0;
};

struct TransitionParams {
    int32_t rule = -1;
    uint8_t reset = 0;
};

struct TransitionRule {
    int32_t synchronous = 0;
    int32_t exitPoint = 0; // 0 now, 4 next cue, 5 next cue from the fourth on, 6 exit cue
    int32_t startFlag = 0;
    int32_t playToEnd = 0;
    float fadeInDuration = 0;
    float fadeInPoint = 0;
    float fadeOutDuration = 0;
    float fadeOutDelay = 0;
};

// What a "VurN" bank holds, read once and shared by every cursor of the bank.
struct NativeBankTables {
    int32_t headerLength = 0;
    int32_t dataOffset = 0;
    NativeFormat format;
    std::vector<AudioSegment> segments;
    // Per segment: start (0), entry, exit, further cues, end.
    std::vector<std::vector<int32_t>> cues;
    std::vector<int32_t> statePlaylists;
    // Per from-state, the k-th entry leads to state k.
    std::vector<std::vector<TransitionParams>> transitions;
    std::vector<TransitionRule> rules;
    std::map<std::string, int> stateNames;
    NativePlaylistsManager playlists;
};

// Reads the bank at the stream's start; false (logged) for anything malformed.
bool ParseNativeBank(StreamCursorInterface* stream, NativeBankTables& tables);

} // namespace vur
