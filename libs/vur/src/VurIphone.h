#pragma once
#include "vur/src/VurEngine.h"
#include "vur/src/VurGroup.h"

#include <atomic>
#include <cstdint>
#include <semaphore>

namespace vur {

class VoxiPodController;

// The engine core over the platform: audio-session interruptions with a gate, output ramps
// with the application's activity, and the device music player's state.
class VurIphoneInternal : public VurEngineInternal {
public:
    static const uint32_t kCategoryAmbient = 0x616d6269; // 'ambi'

    VurIphoneInternal();
    ~VurIphoneInternal() override;

    static VurEngineInternal* GetVurEngineInternal();

    void Initialize() override;
    int Suspend() override;
    void Resume() override;
    bool IsSuspended() override;
    void UpdateSources() override;
    void UpdateEmitters(float dt) override;
    void KillEmitter(EmitterObj* emitter) override { VurEngineInternal::KillEmitter(emitter); }
    using VurEngineInternal::KillEmitter;
    void SetGroupGain(unsigned groupMask, float gain, float fade) override;

    // The session's interruption listener: 1 begins an interruption, 0 ends it.
    static void InterruptionListener(void* userData, uint32_t state);
    // The music player's playback state (1, 4, 5 playing; 0, 2, 3 not).
    static void MusicPlayerStateChanged(int state);

    int GetInterruptionDepth() const { return m_interruptionDepth; }
    bool IsDeviceMusicPlaying() const { return m_deviceMusicPlaying; }
    bool AreGainsRemembered() const { return m_gainsRemembered; }
    float GetRememberedGain(int group) const;
    int GetDriverSuspendCount() const { return m_driverSuspendCount; }
    int GetMusicSuspendCount() const { return m_musicSuspendCount; }

private:
    void BeginInterruption();
    void EndInterruption();
    void ForceEndAudioInterruption();
    void ForceUpdateEmittersWithStop();
    void ReactivateSession();
    void ReleaseGate();
    void FollowDeviceMusic();

    std::atomic<int32_t> m_interruptionDepth{0};
    std::atomic<bool> m_awaitingActivation{false};
    // Reset by the interruption thread, counted by the game thread.
    std::atomic<float> m_waitTime{0.0f};
    std::atomic<int32_t> m_waitCount{0};
    // Taken by the interruption thread, released by it or by the game thread: a semaphore,
    // not a mutex. m_gateHeld says whether it is taken, so it is never released twice.
    std::binary_semaphore m_gate{1};
    std::atomic<bool> m_gateHeld{false};
    // Set by the interruption thread when an interruption ends; the game thread, holding the
    // gate, runs the forced emitter update, as the emitters are the game thread's alone.
    std::atomic<bool> m_forcedUpdatePending{false};
    std::atomic<int32_t> m_driverSuspendCount{0};
    int32_t m_musicSuspendCount = 0;
    VoxiPodController* m_musicController = nullptr;
    std::atomic<bool> m_deviceMusicPlaying{false};
    bool m_gainsRemembered = false;
    float m_rememberedGains[VurGroupGains::kGroupCount];
    uint32_t m_category = kCategoryAmbient;
};

// The facade the game creates.
class VurIphone : public VurEngine {
public:
    VurIphone();
    ~VurIphone() override = default;

    static VurEngine* GetVurEngine();
    static void DestroyVurEngine();

    bool IsEngineSuspended() override { return m_internal ? m_internal->IsSuspended() : false; }
    void ApplicationDidBecomeActive();
    void ApplicationWillResignActive();
};

} // namespace vur
