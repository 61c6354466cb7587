#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "vur/src/VurDecoder.h"
#include "vur/src/VurDriver.h"
#include "vur/src/VurDriverSource.h"
#include "vur/src/VurThread.h"

namespace vur {

struct ListenerParameters {
    float position[3];
    float velocity[3];
    float at[3];
    float up[3];
};

struct Vur3DGeneralParameters {
    float dopplerFactor;
    float speedOfSound;
    int32_t distanceModel;
};

// One queued buffer of a voice; the memory belongs to the emitter.
struct DriverBuffer {
    const int16_t* data = nullptr;
    int32_t size = 0;
    int32_t sizeCopy = 0;
    int32_t readFraction = 0;
    int32_t readPosition = 0;
    std::atomic<bool> free{true};
};

// A voice mixed by the callback driver. The ring of buffers is filled by the
// game thread and drained by the audio callback.
class DriverCallbackSourceInterface : public DriverSourceInterface {
public:
    DriverCallbackSourceInterface(const TrackParams& format, int bufferCount, uint32_t id);
    ~DriverCallbackSourceInterface() override;

    void Play() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    int GetState() override;
    int GetByteOffset() override;
    void SetByteOffset(int offset) override;
    bool NeedData() override;
    void UploadData(void* data, int bytes) override;
    void SetGain(float gain) override;
    void SetPitch(float pitch) override;
    float GetGain() override;
    float GetPitch() override;
    void Set3DParameter(int id, void* value) override;
    void Update(float seconds) override;
    bool AllowBufferReference() override { return true; }
    int GetBufferCount() override { return m_bufferCount; }
    void Init() override;
    void Cleanup() override;

    // Adds this voice's frames into a stereo int32 accumulator.
    void Mix(int32_t* accumulator, int frames);

    uint32_t GetId() const { return m_id; }
    int32_t GetResamplingStep() const { return m_resamplingStep; }

    static void SetDriverCallbackPeriod(float seconds);
    static void SetDriverSampleRate(int rate);
    static void Set3DParameters(ListenerParameters listener, Vur3DGeneralParameters general);

    // Gains in 14-bit fixed point, for a one-channel voice.
    int32_t ComputeDistanceGain() const;
    int32_t ComputeConeGain() const;
    int32_t ComputeDopplerPitch() const;
    void ComputePanning(int32_t& left, int32_t& right) const;

    static ListenerParameters s_listenerParameters;
    static int32_t s_distanceModel;
    static float s_dopplerFactor;
    static float s_alteredSpeedOfSound;
    static int32_t s_driverCallbackPeriod;
    static int32_t s_driverSampleRate;

private:
    void FreeAllBuffers();
    void DropEmptyBuffers();
    int CountAvailableFrames(int limit) const;
    int GatherFrames(int16_t* dst, int maxFrames) const;
    void Consume(int64_t advance);
    static bool GrowWorkBuffer(size_t bytes);

    int32_t m_updateInterval = 540;
    Mutex m_lock;
    int32_t m_rateRatio = 0;
    TrackParams m_format;
    int32_t m_rampLength = 0;
    bool m_started = false;
    std::atomic<int32_t> m_gain{16384};
    std::atomic<int32_t> m_lastLeftGain{0};
    std::atomic<int32_t> m_lastRightGain{0};
    std::atomic<int32_t> m_targetPitch{16384};
    std::atomic<int32_t> m_currentPitch{16384};
    std::atomic<int32_t> m_pitchStep{0};
    int32_t m_resamplingStep = 16384;
    int32_t m_bufferCount = 0;
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    std::atomic<int32_t> m_state{0};
    uint32_t m_id = 0;
    std::atomic<int32_t> m_byteOffset{0};
    int32_t m_frameSize = 0;
    std::vector<DriverBuffer> m_buffers;
    int32_t m_requestedBuffers = 0;

    float m_position[3] = {0, 0, 0};
    float m_velocity[3] = {0, 0, 0};
    float m_direction[3] = {0, 0, 0};
    int32_t m_relative = 0;
    float m_maxDistance = 3.4028235e38f;
    float m_referenceDistance = 1.0f;
    float m_rolloff = 1.0f;
    float m_innerConeAngle = 360.0f;
    float m_outerConeAngle = 360.0f;
    float m_outerConeGain = 0.0f;
    int32_t m_dopplerPitch = 16384;
};

// A driver whose platform layer pulls mixed 16-bit stereo from an audio callback.
class DriverCallbackInterface : public DriverInterface {
public:
    DriverCallbackInterface();
    ~DriverCallbackInterface() override;

    int Init(void*) override;
    void Set3DParameter(int id, void* value) override;
    void FillBuffer(short* out, int frames) override;

    void SetDefaultParameter();
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

    static uint8_t* m_sWorkBuffer;
    static size_t m_sWorkBufferCapacity;
    static int32_t* m_sMixingBuffer;
    static size_t m_sMixingBufferCapacity; // frames

protected:
    // For the platform driver's CreateDriverSource / DestroyDriverSource.
    DriverCallbackSourceInterface* AddSource(const TrackParams& format, int bufferCount);
    void RemoveSource(DriverSourceInterface* source);
    // One mixing pass of 32,000 Hz stereo into out; the caller holds m_lock. False when the
    // frame count is absurd or the mixing buffer cannot be had.
    bool MixPass(short* out, int frames);

    Mutex m_lock;
    std::atomic<bool> m_active{false};
    uint32_t m_nextSourceId = 1;
    std::vector<DriverCallbackSourceInterface*> m_sources;
    float m_dopplerFactor = 1.0f;
    float m_speedOfSound = 343.3f;
    int32_t m_distanceModel = 2;
    ListenerParameters m_listener{};
};

} // namespace vur
