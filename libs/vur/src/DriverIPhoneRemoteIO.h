#pragma once
#include "vur/src/VurDriverCallback.h"
#include "vur/src/VurOutputUnit.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vur {

// The output driver: mixes 32,000 Hz stereo through the callback mixer and resamples it to
// the output unit's hardware rate, with one-buffer ramps, start retries and suspension.
class DriverIPhoneRemoteIO : public DriverCallbackInterface {
public:
    static const int kMaxFailures = 4;

    DriverIPhoneRemoteIO();
    ~DriverIPhoneRemoteIO() override;

    int Init(void*) override;
    void Shutdown() override;
    void Suspend() override;
    void Resume() override;
    void RampOut() override { m_rampOut = true; }
    void RampIn() override { m_rampIn = true; }
    void Update(float dt) override;
    DriverSourceInterface* CreateDriverSource(void* trackParams, void* param, int priority) override;
    void DestroyDriverSource(DriverSourceInterface* source) override;
    void FillBuffer(short* out, int frames) override;
    void PrintDebug() override {}

    // Where output units come from; none means no device (the set-up fails).
    static void SetOutputFactory(AudioOutputFactory factory) { s_outputFactory = factory; }
    static AudioOutputFactory GetOutputFactory() { return s_outputFactory; }

    double GetHardwareRate() const { return m_hardwareRate; }
    bool IsRunning() const { return m_running; }
    bool IsInitialised() const { return m_initialised; }
    int GetFailureCount() const { return m_failures; }
    // Intermediate frames consumed, in 1/16384 frames, since the last refill.
    int64_t GetReadPosition() const { return m_readPosition; }

private:
    static void Render(void* context, short* out, int frames);
    // Creates, opens and starts the unit; the caller holds the lock.
    bool SetupUnit();
    // Under the lock; false when no intermediate buffer can be had.
    bool PrepareIntermediate(int frames);
    void Resample(short* out, int frames);
    void ApplyRamp(short* out, int frames);
    void StartUnit();

    static AudioOutputFactory s_outputFactory;

    double m_hardwareRate = 0.0;
    bool m_rateKnown = false;
    std::vector<int16_t> m_intermediate;
    int m_capacityBytes = 0; // -1 when it could not be allocated
    int64_t m_readPosition = 0;
    int16_t m_previousLeft = 0;
    int16_t m_previousRight = 0;
    std::unique_ptr<AudioOutputUnit> m_unit;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_suspended{false};
    int m_failures = 0;
    float m_retryTimer = 0.0f;
    std::atomic<bool> m_rampOut{false};
    std::atomic<bool> m_rampIn{false};
};

} // namespace vur
