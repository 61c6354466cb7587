#pragma once
// An output unit that renders only when a test pulls, with scripted failures, installed as the
// audio driver's output for the fixture's lifetime.
#include "vur/src/VurOutputUnit.h"

#include <vector>

namespace testkit {

class ManualAudioOutput : public vur::AudioOutputUnit {
public:
    struct Script {
        double rate = 44100.0;
        float bufferDuration = 512 / 44100.0f;
        int failOpens = 0;  // the next opens that fail
        int failStarts = 0; // the next starts that fail
    };

    ManualAudioOutput();
    ~ManualAudioOutput() override;
    bool Open(RenderCallback callback, void* context) override;
    double GetHardwareRate() const override { return s_script.rate; }
    float GetBufferDuration() const override { return s_script.bufferDuration; }
    bool Start() override;
    void Stop() override { m_started = false; }
    void Close() override { m_callback = nullptr; }

    // Renders frames through the callback, as the device would; silence when none is open.
    std::vector<short> Pull(int frames);

    static ManualAudioOutput* Current() { return s_current; }
    static Script& Scripted() { return s_script; }
    static int Opens() { return s_opens; }
    static int Starts() { return s_starts; }
    // Installs the factory with a fresh script; Uninstall takes it away.
    static void Install();
    static void Uninstall();

private:
    RenderCallback m_callback = nullptr;
    void* m_context = nullptr;
    bool m_started = false;

    static ManualAudioOutput* s_current;
    static Script s_script;
    static int s_opens;
    static int s_starts;
};

} // namespace testkit
