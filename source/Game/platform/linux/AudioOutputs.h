#pragma once
#include "vur/src/VurOutputUnit.h"

#include <atomic>
#include <memory>
#include <string>

namespace platform {

// Pulls buffers from the render callback in real time and drops them: the output when
// headless or when there is no audio device.
class NullAudioOutput : public vur::AudioOutputUnit {
public:
    static constexpr double kRate = 44100.0;
    static constexpr int kFrames = 512;

    NullAudioOutput();
    ~NullAudioOutput() override;
    bool Open(RenderCallback callback, void* context) override;
    double GetHardwareRate() const override { return kRate; }
    float GetBufferDuration() const override { return static_cast<float>(kFrames / kRate); }
    bool Start() override;
    void Stop() override;
    void Close() override;
    // Buffers pulled so far.
    long long Pulled() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// An SDL2 audio device: signed 16-bit stereo at the rate SDL obtained.
class SdlAudioOutput : public vur::AudioOutputUnit {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    bool Open(RenderCallback callback, void* context) override;
    double GetHardwareRate() const override { return m_rate; }
    float GetBufferDuration() const override;
    bool Start() override;
    void Stop() override;
    void Close() override;
    // Why the last Open found no device (SDL's words); the caller says it in its own line.
    const std::string& Error() const { return m_error; }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);
    bool OpenDevice(RenderCallback callback, void* context);

    RenderCallback m_callback = nullptr;
    void* m_context = nullptr;
    unsigned m_device = 0;
    bool m_subsystem = false;
    double m_rate = 0.0;
    int m_frames = 0;
    std::atomic<bool> m_started{false};
    std::string m_error;
};

// The client's output unit: SDL2, or the null output when headless or when SDL opens no device.
class ClientAudioOutput : public vur::AudioOutputUnit {
public:
    explicit ClientAudioOutput(bool headless) : m_headless(headless) {}
    bool Open(RenderCallback callback, void* context) override;
    double GetHardwareRate() const override { return m_unit ? m_unit->GetHardwareRate() : 0.0; }
    float GetBufferDuration() const override { return m_unit ? m_unit->GetBufferDuration() : 0.0f; }
    bool Start() override { return m_unit && m_unit->Start(); }
    void Stop() override
    {
        if (m_unit)
            m_unit->Stop();
    }
    void Close() override;
    bool IsNull() const { return m_null; }

private:
    bool m_headless;
    bool m_null = false;
    std::unique_ptr<vur::AudioOutputUnit> m_unit;
};

// Installs the client's output unit for the audio engine for its lifetime.
class AudioOutputSelection {
public:
    explicit AudioOutputSelection(bool headless);
    ~AudioOutputSelection();
    AudioOutputSelection(const AudioOutputSelection&) = delete;
    AudioOutputSelection& operator=(const AudioOutputSelection&) = delete;

    static bool IsHeadless();
};

} // namespace platform
