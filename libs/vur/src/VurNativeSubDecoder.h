#pragma once
#include "vur/src/DecoderMSWav.h"
#include "vur/src/NativeBank.h"
#include "vur/src/VurDecoder.h"

#include <cstdint>
#include <vector>

namespace vur {

class StreamCursorInterface;

// One of the sequencer's three segment slots.
struct SegmentState {
    enum { kStopped = 0, kFinished = 1, kIdle = 2, kPlaying = 3, kPlayingOut = 4 };
    enum { kCurrent = 1, kOld = 2, kDying = 3 };

    int32_t segment = -1;
    int32_t role = 0;
    int32_t bytePosition = 0;
    int32_t framePosition = 0;
    int32_t loopStart = 0;
    int32_t endFrame = 0;
    int32_t loops = 1;
    int32_t loopsLeft = 1;
    int32_t playToEnd = 0;
    int32_t life = kIdle;
    int32_t delay = 0;
    int32_t fadeLength = 0;
    int32_t fadeLeft = 0;
    int32_t step = 0;
    int32_t gain = 0; // 1.0 = 2^30
    int32_t buffer = -1;
    bool reposition = false;

    void Rest(int slotRole)
    {
        *this = SegmentState();
        role = slotRole;
    }
};

// Everything of a sequencer that a snapshot keeps.
struct NativeSubDecoderState {
    enum { kDying = 0, kOld = 1, kCurrent = 2 };
    NativePlaylistsManager playlists;
    int32_t states[3] = {-1, -1, -1};    // before previous, previous, current target
    int32_t playlistIds[3] = {-1, -1, -1};
    bool resetPlaylist = true;
    PlaylistElement elements[3];          // before previous, previous (playing), next
    int32_t rules[2] = {-1, -1};          // previous, current
    int32_t activeSegments = 0;
    SegmentState slots[3];                // dying, old, current
    int32_t switchPoint = -1;
    int32_t switchOffset = 0;
    bool hasData = true;
};

// The interactive-music sequencer of a sound bank: up to three segments at once (current,
// old, dying), aligned on cues, switched by music states with their transition rules.
class VurNativeSubDecoder {
public:
    VurNativeSubDecoder(StreamCursorInterface* stream, const NativeBankTables& bank,
                        const NativePlaylistsManager& playlists);
    virtual ~VurNativeSubDecoder() = default;
    VurNativeSubDecoder(const VurNativeSubDecoder&) = delete;
    VurNativeSubDecoder& operator=(const VurNativeSubDecoder&) = delete;

    bool HasData() const { return m_s.hasData; }
    int Seek(unsigned) { return 0; }
    void Reset();
    void SetState(int state);
    int Decode(void* buffer, int bytes) { return Run(static_cast<int16_t*>(buffer), bytes); }
    int EmulateDecode(int bytes) { return Run(nullptr, bytes); }
    void GetState(NativeSubDecoderState& out) const { out = m_s; }
    virtual void SetState(const NativeSubDecoderState& in);
    TrackParams GetTrackParams() const;
    // Frees the mixing buffer that all sequencers share.
    static void Clean();

protected:
    // Produces up to frames frames of the slot's segment from its position (nothing is written
    // when out is null) and advances it; returns the frames produced, 0 at the end of its data.
    virtual int ReadFrames(SegmentState& slot, int16_t* out, int frames) = 0;
    virtual int GetDecodingBuffer() { return -1; }
    virtual void ReleaseDecodingBuffer(int) {}
    int GetBytePositionFromSampleOffset(unsigned frame) const;
    const AudioSegment& Segment(int index) const { return m_bank.segments[static_cast<size_t>(index)]; }
    const std::vector<int32_t>& Cues(int segment) const { return m_bank.cues[static_cast<size_t>(segment)]; }
    bool SeekStream(int64_t position);

    StreamCursorInterface* m_stream;
    const NativeBankTables& m_bank;
    NativeFormat m_format;
    NativeSubDecoderState m_s;

private:
    int Run(int16_t* out, int bytes);
    int DecodeSegment(int16_t* out, int frames, int slot);
    bool EndOfBody(int slot);
    int MixMultipleSegments(int16_t* out, int frames);
    void MixSegmentInBuffer(SegmentState& slot, const int16_t* samples, int from, int frames, int32_t* mix);
    void StopFinishedSlots();
    void UpdateSegmentsStates();
    const PlaylistElement* ApplyTransitionRule(int rule);
    bool CurrentHasTakenOver() const;
    void SetUpCurrent(const PlaylistElement& next, int rule, bool extraSlot);
    void UpdateOldSegmentState(int rule);
    void UpdateDyingSegmentState(int rule);
    void ComputeSwitchPoint();
    const TransitionRule* Rule(int rule) const;
    // Seconds of a rule in frames, bounded (a bank's floats may be anything).
    int Frames(float seconds) const;

    const NativePlaylistsManager& m_bankPlaylists;
    static std::vector<int32_t> s_pMixingBuffer;
};

class VurNativeSubDecoderPCM : public VurNativeSubDecoder {
public:
    using VurNativeSubDecoder::VurNativeSubDecoder;

protected:
    int ReadFrames(SegmentState& slot, int16_t* out, int frames) override;
};

class VurNativeSubDecoderIMAADPCM : public VurNativeSubDecoder {
public:
    VurNativeSubDecoderIMAADPCM(StreamCursorInterface* stream, const NativeBankTables& bank,
                                const NativePlaylistsManager& playlists);
    void SetState(const NativeSubDecoderState& in) override;
    using VurNativeSubDecoder::SetState;

protected:
    int ReadFrames(SegmentState& slot, int16_t* out, int frames) override;
    int GetDecodingBuffer() override;
    void ReleaseDecodingBuffer(int index) override;

private:
    struct DecodingBuffer {
        std::vector<int16_t> samples;
        int32_t segment = -1;
        int32_t block = -1;
        int32_t frames = 0;
        bool inUse = false;
    };
    // The frames a segment's bytes hold: whole blocks and a short last one.
    int SegmentFrames(const AudioSegment& segment) const;
    bool LoadBlock(DecodingBuffer& buffer, const SegmentState& slot, int block);

    AdpcmState m_adpcm[8];
    DecodingBuffer m_buffers[3];
    int32_t m_framesPerBlock = 0;
    std::vector<uint8_t> m_raw;
};

} // namespace vur
