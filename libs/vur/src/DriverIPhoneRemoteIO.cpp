/*
 * Feeds an audio output unit with sound mixed at 32,000 Hz. The unit calls Render on its own
 * schedule; FillBuffer then takes the lock, resamples from an intermediate buffer that MixPass
 * refills whenever it runs out, and applies any pending ramp. Init, Suspend, Resume and Shutdown
 * change the unit's state under the same lock, and Update must be called regularly because it
 * retries a failed set-up or start. The atomic running flag lets a render call answer with silence
 * before it touches the lock.
 */
#include "vur/src/DriverIPhoneRemoteIO.h"

#include "base/thread/Logger.h"
#include "vur/src/VurMemory.h"

#include <cstring>
#include <new>

namespace vur {

AudioOutputFactory DriverIPhoneRemoteIO::s_outputFactory = nullptr;

namespace {
constexpr int kMixRate = 32000;
// Step numerator: 32,000 x 16384.
constexpr int64_t kStepNumerator = 524288000;
// Rates outside this range are no device rate we can resample to.
constexpr double kMaxHardwareRate = 768000.0;
// No device asks for more than a few seconds in one call.
constexpr int kMaxFramesPerCall = 1 << 20;

// A frame is two 16-bit samples, hence 4 bytes.
void Silence(short* out, int frames) { std::memset(out, 0, static_cast<size_t>(frames) * 4); }
} // namespace

DriverInterface* CreateDriver() { return VurNew<DriverIPhoneRemoteIO>(); }

DriverIPhoneRemoteIO::DriverIPhoneRemoteIO() { Init(nullptr); }

DriverIPhoneRemoteIO::~DriverIPhoneRemoteIO()
{
    Shutdown();
    ScopedLock lock(m_lock);
    m_intermediate.clear();
    m_intermediate.shrink_to_fit();
}

void DriverIPhoneRemoteIO::Render(void* context, short* out, int frames)
{
    static_cast<DriverIPhoneRemoteIO*>(context)->FillBuffer(out, frames);
}

int DriverIPhoneRemoteIO::Init(void* param)
{
    DriverCallbackInterface::Init(param);
    ScopedLock lock(m_lock);
    DriverCallbackSourceInterface::SetDriverSampleRate(kMixRate);
    SetDefaultParameter();
    SetupUnit();
    float duration = m_unit ? m_unit->GetBufferDuration() : 0.0f;
    // A mix pass makes as many frames as the device first asks for, but they last longer or
    // shorter at the mix rate. With 0.01 s at 48,000 Hz the device wants 480 frames, which are 480
    // / 32,000 = 0.015 s of mix.
    if (m_rateKnown)
        duration = static_cast<float>(duration * m_hardwareRate / kMixRate);
    DriverCallbackSourceInterface::SetDriverCallbackPeriod(duration);
    return 0;
}

bool DriverIPhoneRemoteIO::SetupUnit()
{
    if (m_initialised)
        return true;
    // Held locally until it has started, so a failure on the way leaves m_unit null and the driver
    // uninitialised for Update to try again.
    std::unique_ptr<AudioOutputUnit> unit(s_outputFactory ? s_outputFactory() : nullptr);
    if (!unit) {
        LOG_E("audio: no output unit");
        return false;
    }
    if (!unit->Open(&Render, this))
        return false;
    const double rate = unit->GetHardwareRate();
    // Written as a negated range so that a NaN rate is refused too.
    if (!(rate >= 1.0 && rate <= kMaxHardwareRate)) {
        LOG_E("audio: unusable hardware rate %.0f", rate);
        unit->Close(); // never started, so no render call can be waiting on the lock
        return false;
    }
    m_hardwareRate = rate;
    m_rateKnown = true;
    if (!unit->Start()) {
        LOG_E("audio: the output unit does not start");
        unit->Close();
        return false;
    }
    m_unit = std::move(unit);
    m_initialised = true;
    // Set last among the unit's state: a render call that arrives between Start and this line
    // finds the flag false and returns silence without waiting for the lock.
    m_running = true;
    SetActive(true);
    return true;
}

void DriverIPhoneRemoteIO::Shutdown()
{
    // Cleared before the lock is taken, so render calls that begin from now on return silence at
    // once.
    m_running = false;
    std::unique_ptr<AudioOutputUnit> unit;
    {
        ScopedLock lock(m_lock);
        if (IsActive()) {
            SetActive(false);
            if (m_unit)
                m_unit->Stop();
        }
        unit = std::move(m_unit);
        m_initialised = false;
    }
    // Closing waits for a render call in flight, which needs the lock.
    if (unit)
        unit->Close();
}

void DriverIPhoneRemoteIO::Suspend()
{
    // Raised before the stop, since Update neither sets up nor restarts a unit while this is true.
    m_suspended = true;
    ScopedLock lock(m_lock);
    if (IsActive() && m_running && m_unit) {
        m_unit->Stop();
        m_running = false;
    }
}

// The caller holds the lock. A successful start asks for a ramp, so sound returns from zero
// instead of jumping to full level.
void DriverIPhoneRemoteIO::StartUnit()
{
    if (m_unit && m_unit->Start()) {
        m_running = true;
        m_rampIn = true;
    } else {
        ++m_failures;
    }
}

void DriverIPhoneRemoteIO::Resume()
{
    {
        ScopedLock lock(m_lock);
        // Attempts continue up to the fifth failure: with kMaxFailures at 4, a count of 5 blocks
        // this start and the retries in Update.
        if (IsActive() && m_failures <= kMaxFailures) {
            StartUnit();
            m_retryTimer = 0.0f;
        }
    }
    m_suspended = false;
}

void DriverIPhoneRemoteIO::Update(float dt)
{
    ScopedLock lock(m_lock);
    // The timer spaces attempts more than a second apart. It is reset only after an attempt, so
    // while nothing needs a retry it keeps growing and the first one needed happens at the next
    // update.
    m_retryTimer += dt;
    if (m_failures > kMaxFailures || !(m_retryTimer > 1.0f))
        return;
    // An initialised driver only needs its stopped unit started again; one that was never set up,
    // or was shut down, goes through SetupUnit.
    if (m_initialised || m_suspended) {
        if (!IsActive() || m_suspended || m_running)
            return;
        if (m_unit && m_unit->Start())
            m_running = true;
        else
            ++m_failures;
    } else if (!SetupUnit()) {
        ++m_failures;
    }
    m_retryTimer = 0.0f;
}

DriverSourceInterface* DriverIPhoneRemoteIO::CreateDriverSource(void* trackParams, void* param, int)
{
    if (!trackParams || !IsActive())
        return nullptr;
    // The optional parameter points to the number of buffers; 3 is used without it.
    int buffers = param ? *static_cast<int*>(param) : 3;
    return AddSource(*static_cast<TrackParams*>(trackParams), buffers);
}

void DriverIPhoneRemoteIO::DestroyDriverSource(DriverSourceInterface* source) { RemoveSource(source); }

bool DriverIPhoneRemoteIO::PrepareIntermediate(int frames)
{
    // Zero means not tried yet, so the first render call fixes the size for good: 512 frames give
    // 1,024 samples and 2,048 bytes. A failed allocation leaves -1, which is not tried again and
    // keeps the output silent.
    if (m_capacityBytes == 0) {
        try {
            m_intermediate.assign(static_cast<size_t>(frames) * 2, 0);
            m_capacityBytes = frames * 4;
            m_readPosition = 0;
            if (!MixPass(m_intermediate.data(), frames))
                std::fill(m_intermediate.begin(), m_intermediate.end(), 0);
        } catch (const std::bad_alloc&) {
            m_capacityBytes = -1;
        }
    }
    return m_capacityBytes > 0;
}

// Linear interpolation in fixed point, with 14 fraction bits. At 48,000 Hz the step is 524,288,000
// / 48,000 = 10,922, about two thirds of a frame. Output 0 sits at position 0 and gives the
// previous frame; output 1 lies 10,922/16,384 of the way to input frame 0; output 2 is at 21,844,
// so the index becomes 1 and input frame 0 becomes the previous one.
void DriverIPhoneRemoteIO::Resample(short* out, int frames)
{
    const int bufferFrames = m_capacityBytes / 4;
    const int64_t step = kStepNumerator / static_cast<int64_t>(m_hardwareRate);
    const int16_t* in = m_intermediate.data();
    int64_t p = m_readPosition;
    for (int i = 0; i < frames; ++i) {
        const int64_t index = p >> 14;
        const int64_t fraction = p & 16383;
        out[2 * i] = static_cast<short>(m_previousLeft + ((fraction * (in[2 * index] - m_previousLeft)) >> 14));
        out[2 * i + 1] =
            static_cast<short>(m_previousRight + ((fraction * (in[2 * index + 1] - m_previousRight)) >> 14));
        p += step;
        // The previous frame is kept in members and taken before a refill overwrites the buffer,
        // so interpolation runs on smoothly across refills and calls.
        if ((p >> 14) != index) {
            m_previousLeft = in[2 * index];
            m_previousRight = in[2 * index + 1];
        }
        if ((p >> 14) >= bufferFrames) {
            // A pass that mixed nothing must be cleared, or the old contents would be heard again.
            if (!MixPass(m_intermediate.data(), bufferFrames))
                std::fill(m_intermediate.begin(), m_intermediate.end(), 0);
            p &= 16383;
        }
    }
    m_readPosition = p;
}

void DriverIPhoneRemoteIO::ApplyRamp(short* out, int frames)
{
    // The exchange consumes a request, so each ramp covers a single call. When both are pending,
    // the ramp in wins and the ramp out is dropped.
    bool in = m_rampIn.exchange(false);
    bool outward = false;
    if (in)
        m_rampOut = false;
    else
        outward = m_rampOut.exchange(false);
    if (!in && !outward)
        return;
    // A sample times a frame index passes 32 bits once a call is longer than 65,536 frames.
    for (int i = 0; i < frames; ++i) {
        // Over 4 frames a ramp in scales by 0, 1/4, 2/4, 3/4 and a ramp out by 1, 3/4, 2/4, 1/4.
        const int64_t scale = in ? i : frames - i;
        out[2 * i] = static_cast<short>(out[2 * i] * scale / frames);
        out[2 * i + 1] = static_cast<short>(out[2 * i + 1] * scale / frames);
    }
}

void DriverIPhoneRemoteIO::FillBuffer(short* out, int frames)
{
    if (!out || frames < 1)
        return;
    if (!m_running || frames > kMaxFramesPerCall) {
        Silence(out, frames);
        return;
    }
    ScopedLock lock(m_lock);
    if (!PrepareIntermediate(frames)) {
        Silence(out, frames);
        return;
    }
    Resample(out, frames);
    ApplyRamp(out, frames);
}

} // namespace vur
