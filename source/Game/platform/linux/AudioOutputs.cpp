/*
 * Supplies audio outputs that pull 16-bit stereo frames from a render callback: one is paced by a
 * thread and drops the samples, one plays through SDL, and a client output picks between them when
 * opened. AudioOutputSelection registers the factory through which the driver gets client outputs.
 * Open already sets the thread or device running, but the render callback is called only once
 * Start has set the started flag.
 */
#include "Game/platform/linux/AudioOutputs.h"

#include "base/thread/Logger.h"
#include "vur/src/DriverIPhoneRemoteIO.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {
// How long a close waits for the render thread before giving up on it.
constexpr auto kCloseBound = std::chrono::seconds(2);
// Kept at file level because the factory is a plain function without arguments and has no other
// way to receive the choice.
std::atomic<bool> s_headless{false};
} // namespace

// ---- null output ----

struct NullAudioOutput::Shared {
    // Guards started, quit and finished. The callback and context are written before the thread is
    // created, so the thread reads them without the lock.
    std::mutex mutex;
    std::condition_variable wake;
    vur::AudioOutputUnit::RenderCallback callback = nullptr;
    void* context = nullptr;
    bool started = false;
    bool quit = false;
    bool finished = false;
    std::atomic<long long> pulled{0};
    std::thread thread;

    // Thread body: calls the callback once per period while started, and otherwise just keeps time
    // until quit is set.
    void Run()
    {
        std::vector<short> buffer(static_cast<size_t>(kFrames) * 2);
        // The time one buffer lasts; 441 frames at 44100 Hz, for example, would give 10000
        // microseconds.
        const auto period = std::chrono::microseconds(static_cast<long long>(kFrames * 1e6 / kRate));
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit) {
            // Advancing the deadline itself, not the current time, keeps the callback's own
            // duration from adding up as drift.
            next += period;
            if (started) {
                // The lock is released during the callback so that Start, Stop and Close need not
                // wait for rendering to end.
                lock.unlock();
                callback(context, buffer.data(), kFrames);
                pulled.fetch_add(1);
                lock.lock();
            }
            // Only quit ends this wait early. Start does not notify, so the first callback comes
            // at the next deadline.
            wake.wait_until(lock, next, [this] { return quit; });
            if (std::chrono::steady_clock::now() > next + 4 * period)
                next = std::chrono::steady_clock::now(); // a long stall is not caught up
        }
        // Set under the lock, which Close gives up while it waits, so the close sees the flag as
        // soon as it wakes.
        finished = true;
        wake.notify_all();
    }
};

NullAudioOutput::NullAudioOutput() : m_shared(std::make_shared<Shared>()) {}

NullAudioOutput::~NullAudioOutput() { Close(); }

bool NullAudioOutput::Open(RenderCallback callback, void* context)
{
    // A joinable thread means the output is already open, and a second Open is refused.
    if (!callback || m_shared->thread.joinable())
        return false;
    m_shared->callback = callback;
    m_shared->context = context;
    std::shared_ptr<Shared> shared = m_shared;
    m_shared->thread = std::thread([shared] { shared->Run(); });
    return true;
}

bool NullAudioOutput::Start()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Without an opened thread the flag stays false and the call reports failure.
    m_shared->started = m_shared->thread.joinable();
    return m_shared->started;
}

void NullAudioOutput::Stop()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->started = false;
}

void NullAudioOutput::Close()
{
    if (!m_shared->thread.joinable())
        return;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->quit = true;
    m_shared->started = false;
    m_shared->wake.notify_all();
    const bool done = m_shared->wake.wait_for(lock, kCloseBound, [this] { return m_shared->finished; });
    lock.unlock();
    if (done) {
        m_shared->thread.join();
    } else {
        LOG_E("audio: the null output's thread does not end; left behind");
        m_shared->thread.detach(); // it holds its own reference to the shared state
    }
}

long long NullAudioOutput::Pulled() const { return m_shared->pulled.load(); }

// ---- SDL output ----

SdlAudioOutput::~SdlAudioOutput() { Close(); }

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A frame is two 16-bit samples, four bytes, so 2048 bytes make 512 frames.
    const int frames = bytes / 4;
    if (!out->m_started || frames < 1) {
        // SDL expects the callback to fill the whole buffer, and zero is silence for signed
        // samples.
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    out->m_callback(out->m_context, reinterpret_cast<short*>(stream), frames);
}

bool SdlAudioOutput::Open(RenderCallback callback, void* context)
{
    const bool opened = OpenDevice(callback, context);
    // SDL keeps its error text in thread-local storage that it never frees on threads it did not
    // start; the caller is the game thread.
    SDL_TLSCleanup();
    return opened;
}

bool SdlAudioOutput::OpenDevice(RenderCallback callback, void* context)
{
    if (!callback || m_device != 0)
        return false;
    m_error.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = std::string("SDL audio does not start: ") + SDL_GetError();
        return false;
    }
    // Records that the subsystem was started, so that Close quits it exactly once, even if the
    // device fails to open.
    m_subsystem = true;
    m_callback = callback;
    m_context = context;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request. SDL converts the rest, so Callback can rely
    // on four-byte frames, while the real rate is taken from the obtained spec.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
        // Copied before Close, whose SDL calls could replace the error text.
        m_error = SDL_GetError();
        Close();
        return false;
    }
    m_rate = have.freq;
    m_frames = have.samples;
    // The device runs from here on and plays silence until Start; pausing it later would wait
    // for the callback, which may be waiting for the driver's lock.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

float SdlAudioOutput::GetBufferDuration() const
{
    // 512 frames at 44100 Hz give about 0.0116 seconds; a rate of zero gives 0 instead of a
    // division by zero.
    return m_rate > 0.0 ? static_cast<float>(m_frames / m_rate) : 0.0f;
}

bool SdlAudioOutput::Start()
{
    if (m_device == 0)
        return false;
    m_started = true;
    return true;
}

void SdlAudioOutput::Stop()
{
    m_started = false;
}

void SdlAudioOutput::Close()
{
    // The device is closed before its subsystem is quit. Both markers are cleared, so a repeated
    // Close, such as the destructor's, does nothing more.
    Stop();
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device); // waits for a callback in flight
    m_device = 0;
    if (m_subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
}

// ---- client output ----

bool ClientAudioOutput::Open(RenderCallback callback, void* context)
{
    if (!m_headless) {
        auto sdl = std::make_unique<SdlAudioOutput>();
        // SDL holds the object's address as user data; moving the unique_ptr leaves the object in
        // place, so that address stays valid.
        if (sdl->Open(callback, context)) {
            m_unit = std::move(sdl);
            LOG_I("audio: SDL output at %.0f Hz", m_unit->GetHardwareRate());
            return true;
        }
        LOG_W("audio: no sound device (%s); sound goes to the null output", sdl->Error().c_str());
    }
    auto null = std::make_unique<NullAudioOutput>();
    if (!null->Open(callback, context))
        return false;
    m_unit = std::move(null);
    m_null = true;
    LOG_I("audio: null output at %.0f Hz", m_unit->GetHardwareRate());
    return true;
}

void ClientAudioOutput::Close()
{
    if (m_unit)
        m_unit->Close();
    m_unit.reset();
}

// ---- selection ----

namespace {
// The flag is read at each creation, so a changed choice affects only outputs made later.
vur::AudioOutputUnit* MakeClientOutput() { return new ClientAudioOutput(s_headless.load()); }
} // namespace

AudioOutputSelection::AudioOutputSelection(bool headless)
{
    // Stored before the factory is registered, so the first output made already sees it.
    s_headless = headless;
    vur::DriverIPhoneRemoteIO::SetOutputFactory(&MakeClientOutput);
}

// Only the factory is withdrawn; IsHeadless keeps reporting the last choice.
AudioOutputSelection::~AudioOutputSelection() { vur::DriverIPhoneRemoteIO::SetOutputFactory(nullptr); }

bool AudioOutputSelection::IsHeadless() { return s_headless.load(); }

} // namespace platform
