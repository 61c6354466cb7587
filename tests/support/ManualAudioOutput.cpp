/*
 * Acts as the audio device: the installed factory makes a unit, Open hands it a callback, and Pull
 * runs that callback synchronously in the caller. The script and counters are static, so they
 * carry over from one unit to the next until Install resets them.
 */
#include "support/ManualAudioOutput.h"

#include "vur/src/DriverIPhoneRemoteIO.h"

namespace testkit {

ManualAudioOutput* ManualAudioOutput::s_current = nullptr;
ManualAudioOutput::Script ManualAudioOutput::s_script;
int ManualAudioOutput::s_opens = 0;
int ManualAudioOutput::s_starts = 0;

namespace {
vur::AudioOutputUnit* MakeManual() { return new ManualAudioOutput(); }
} // namespace

ManualAudioOutput::ManualAudioOutput() { s_current = this; }

ManualAudioOutput::~ManualAudioOutput()
{
    // A newer unit may have become current already, and destroying an older one must not clear it.
    if (s_current == this)
        s_current = nullptr;
}

bool ManualAudioOutput::Open(RenderCallback callback, void* context)
{
    ++s_opens;
    // With failOpens at 2, two calls return false and the third stores the callback; the counter
    // above rises for all three.
    if (s_script.failOpens > 0) {
        --s_script.failOpens;
        return false;
    }
    m_callback = callback;
    m_context = context;
    return true;
}

bool ManualAudioOutput::Start()
{
    ++s_starts;
    if (s_script.failStarts > 0) {
        --s_script.failStarts;
        return false;
    }
    m_started = true;
    return true;
}

std::vector<short> ManualAudioOutput::Pull(int frames)
{
    std::vector<short> out(static_cast<size_t>(frames) * 2, 0);
    if (m_callback)
        m_callback(m_context, out.data(), frames);
    return out;
}

void ManualAudioOutput::Install()
{
    s_script = Script();
    s_opens = 0;
    s_starts = 0;
    vur::DriverIPhoneRemoteIO::SetOutputFactory(&MakeManual);
}

void ManualAudioOutput::Uninstall() { vur::DriverIPhoneRemoteIO::SetOutputFactory(nullptr); }

} // namespace testkit
