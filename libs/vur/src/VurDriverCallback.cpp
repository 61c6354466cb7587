/*
 * Mixes the driver's voices into one 16-bit stereo block. FillBuffer checks the request and the
 * active flag under m_lock, then MixPass hands the listener settings to the voices, lets each add
 * itself to a 32-bit accumulator and clamps the sums into the output. The same lock covers adding,
 * removing and parameter changes, so the voice list stays fixed during a pass. The two scratch
 * buffers are static and are kept from pass to pass.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "vur/src/VurDriverCallback.h"

namespace vur {

uint8_t* DriverCallbackInterface::m_sWorkBuffer = nullptr;
size_t DriverCallbackInterface::m_sWorkBufferCapacity = 0;
int32_t* DriverCallbackInterface::m_sMixingBuffer = nullptr;
size_t DriverCallbackInterface::m_sMixingBufferCapacity = 0;

namespace {

// A callback never legitimately asks for more than a few seconds of audio.
constexpr int kMaxFramesPerPass = 1 << 20;

} // namespace

DriverCallbackInterface::DriverCallbackInterface() { SetDefaultParameter(); }

DriverCallbackInterface::~DriverCallbackInterface()
{
    ScopedLock lock(m_lock);
    for (DriverCallbackSourceInterface* s : m_sources)
        delete s;
    m_sources.clear();
}

void DriverCallbackInterface::SetDefaultParameter()
{
    // Distance model 2 is the clamped inverse model in ComputeDistanceGain; the listener faces -Z
    // with +Y up.
    m_dopplerFactor = 1.0f;
    m_speedOfSound = 343.3f;
    m_distanceModel = 2;
    m_listener = ListenerParameters{{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
}

int DriverCallbackInterface::Init(void*)
{
    ScopedLock lock(m_lock);
    delete[] m_sWorkBuffer;
    m_sWorkBuffer = nullptr;
    m_sWorkBufferCapacity = 0;
    delete[] m_sMixingBuffer;
    m_sMixingBuffer = nullptr;
    m_sMixingBufferCapacity = 0;
    return 0;
}

// The type behind value follows from id: one float for 0 and 1, an int32 for 2, three floats for 3
// and 4, six for 5 (at, then up). Voices see a change at the next MixPass.
void DriverCallbackInterface::Set3DParameter(int id, void* value)
{
    if (value == nullptr)
        return;
    ScopedLock lock(m_lock);
    const float* f = static_cast<const float*>(value);
    switch (id) {
    case 0: m_dopplerFactor = *f; break;
    case 1: m_speedOfSound = *f; break;
    case 2: m_distanceModel = *static_cast<const int32_t*>(value); break;
    case 3: std::memcpy(m_listener.position, f, sizeof m_listener.position); break;
    case 4: std::memcpy(m_listener.velocity, f, sizeof m_listener.velocity); break;
    case 5:
        std::memcpy(m_listener.at, f, sizeof m_listener.at);
        std::memcpy(m_listener.up, f + 3, sizeof m_listener.up);
        break;
    default: break;
    }
}

DriverCallbackSourceInterface* DriverCallbackInterface::AddSource(const TrackParams& format, int bufferCount)
{
    ScopedLock lock(m_lock);
    // Zero is skipped on wrap-around because a voice with id 0 gets no buffers and starts in state
    // -1.
    uint32_t id = m_nextSourceId++;
    if (m_nextSourceId == 0)
        m_nextSourceId = 1;
    auto* source = new (std::nothrow) DriverCallbackSourceInterface(format, bufferCount, id);
    if (source == nullptr)
        return nullptr;
    m_sources.push_back(source);
    return source;
}

void DriverCallbackInterface::RemoveSource(DriverSourceInterface* source)
{
    ScopedLock lock(m_lock);
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return;
    delete *it;
    m_sources.erase(it);
}

void DriverCallbackInterface::FillBuffer(short* out, int frames)
{
    if (out == nullptr || frames < 1)
        return;
    ScopedLock lock(m_lock);
    if (!m_active)
        return;
    MixPass(out, frames);
}

bool DriverCallbackInterface::MixPass(short* out, int frames)
{
    if (out == nullptr || frames < 1 || frames > kMaxFramesPerPass)
        return false;
    DriverCallbackSourceInterface::Set3DParameters(m_listener,
                                                   Vur3DGeneralParameters{m_dopplerFactor, m_speedOfSound, m_distanceModel});
    size_t need = static_cast<size_t>(frames);
    // Capacity is in stereo frames, two int32 each: 480 frames take 960 values. Old contents need
    // no copy, since the buffer is cleared below.
    if (m_sMixingBufferCapacity < need) {
        delete[] m_sMixingBuffer;
        m_sMixingBuffer = new (std::nothrow) int32_t[need * 2];
        m_sMixingBufferCapacity = m_sMixingBuffer ? need : 0;
        if (m_sMixingBuffer == nullptr)
            return false;
    }
    std::memset(m_sMixingBuffer, 0, need * 2 * sizeof(int32_t));
    for (DriverCallbackSourceInterface* s : m_sources)
        s->Mix(m_sMixingBuffer, frames);
    // Clamping waits for the full sum: two voices at 20000 make 40000, written as 32767, but a
    // third at -10000 brings it to 30000, unclipped.
    for (size_t i = 0; i < need * 2; ++i) {
        int32_t v = m_sMixingBuffer[i];
        out[i] = static_cast<short>(std::clamp<int32_t>(v, -32768, 32767));
    }
    return true;
}

} // namespace vur
