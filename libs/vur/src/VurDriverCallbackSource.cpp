/*
 * Plays one voice: takes PCM buffers from the game thread through a ring and adds them, resampled
 * and scaled, to the driver's stereo accumulator. UploadData fills the slot at m_writeIndex and
 * marks it in use; Mix reads from m_readIndex, and Consume frees each slot once it is used up.
 * Gain, pitch and positions set between passes become targets that Mix turns into a resampling
 * step and left and right gains, ramped to avoid jumps. The voice's lock guards its ring and
 * state, while the listener settings and the work buffer are static and shared by the voices, so
 * the driver sets the former before mixing.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vur/src/VurDriverCallback.h"

namespace vur {

namespace {

// 1.0 with 14 fractional bits, the scale of gains, pitches, resampling steps and read fractions;
// 0.5 is 8192.
constexpr int32_t kOne = 16384;
// Upper bound on the frames a single pass may gather; protects against a
// platform asking for an absurd callback size.
constexpr int64_t kMaxGatherFrames = 1 << 20;

class SourceLock {
public:
    explicit SourceLock(Mutex& m) : m_m(m) { m_m.Lock(); }
    ~SourceLock() { m_m.Unlock(); }

private:
    Mutex& m_m;
};

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int32_t ToQ14(float v) { return static_cast<int32_t>(v * 16384.0f); }

} // namespace

ListenerParameters DriverCallbackSourceInterface::s_listenerParameters = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
int32_t DriverCallbackSourceInterface::s_distanceModel = 2;
float DriverCallbackSourceInterface::s_dopplerFactor = 1.0f;
float DriverCallbackSourceInterface::s_alteredSpeedOfSound = 343.3f;
int32_t DriverCallbackSourceInterface::s_driverCallbackPeriod = 2147483647;
int32_t DriverCallbackSourceInterface::s_driverSampleRate = 32000;

DriverCallbackSourceInterface::DriverCallbackSourceInterface(const TrackParams& format, int bufferCount,
                                                             uint32_t id)
    : m_format(format), m_id(id)
{
    // Three milliseconds in frames, rounded down: 44100 Hz gives 132. Init comes last because it
    // reads the format, id and requested count.
    m_rampLength = static_cast<int32_t>(static_cast<double>(format.sampleRate) * 0.003);
    if (m_rampLength < 0)
        m_rampLength = 0;
    m_updateInterval = 540;
    m_frameSize = format.channels * format.bitsPerSample / 8;
    m_requestedBuffers = bufferCount;
    Init();
}

DriverCallbackSourceInterface::~DriverCallbackSourceInterface() { Cleanup(); }

// Puts the voice back to its defaults with an empty ring. The ratio of file rate to driver rate is
// fixed here (16000 Hz on a 32000 Hz driver gives 8192), so a later SetDriverSampleRate reaches
// this voice only at its next Init.
void DriverCallbackSourceInterface::Init()
{
    SourceLock lock(m_lock);
    m_gain = kOne;
    m_targetPitch = kOne;
    m_currentPitch = kOne;
    m_pitchStep = 0;
    int32_t rate = s_driverSampleRate > 0 ? s_driverSampleRate : 32000;
    // The rate comes from a decoded file: keep the ratio positive and bounded.
    m_rateRatio = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(m_format.sampleRate) * kOne / rate, 0, int64_t{1} << 24));
    for (int i = 0; i < 3; ++i) {
        m_position[i] = 0;
        m_velocity[i] = 0;
        m_direction[i] = 0;
    }
    m_relative = 0;
    m_maxDistance = 3.4028235e38f;
    m_referenceDistance = 1.0f;
    m_rolloff = 1.0f;
    m_innerConeAngle = 360.0f;
    m_outerConeAngle = 360.0f;
    m_outerConeGain = 0.0f;
    m_dopplerPitch = kOne;
    m_readIndex = 0;
    m_writeIndex = 0;
    m_byteOffset = 0;
    // A sane cap on the ring: the count comes from the caller.
    int count = (m_id == 0 || m_requestedBuffers < 1) ? 0 : std::min(m_requestedBuffers, 64);
    // DriverBuffer holds an atomic and can be neither copied nor moved, so a whole new vector
    // replaces the old one instead of a resize.
    m_buffers = std::vector<DriverBuffer>(static_cast<size_t>(count));
    m_bufferCount = count;
    // States: -1 unusable, 0 ready, 1 playing, 2 paused, 3 stopped.
    m_state = count == 0 ? -1 : 0;
}

void DriverCallbackSourceInterface::Cleanup()
{
    SourceLock lock(m_lock);
    m_buffers.clear();
    m_bufferCount = 0;
    m_readIndex = 0;
    m_writeIndex = 0;
}

// The caller holds m_lock. With every slot free and both indices at 0, the next upload lands in
// the slot that Mix reads first.
void DriverCallbackSourceInterface::FreeAllBuffers()
{
    for (DriverBuffer& b : m_buffers) {
        b.readPosition = 0;
        b.readFraction = 0;
        b.free.store(true, std::memory_order_release);
    }
    m_readIndex = 0;
    m_writeIndex = 0;
    m_byteOffset = 0;
}

// State -1 is left only through Init or Reset. After Pause the ring is intact, so playing goes on
// from the same frame.
void DriverCallbackSourceInterface::Play()
{
    SourceLock lock(m_lock);
    if (m_state != -1)
        m_state = 1;
}

void DriverCallbackSourceInterface::Stop()
{
    SourceLock lock(m_lock);
    if (m_state == -1)
        return;
    m_state = 3;
    FreeAllBuffers();
    // Zeroed last gains make the next Mix after a restart ramp up from silence, as m_started
    // remains set. Pause does the same.
    m_lastLeftGain = 0;
    m_lastRightGain = 0;
}

void DriverCallbackSourceInterface::Pause()
{
    SourceLock lock(m_lock);
    if (m_state != 1)
        return;
    m_state = 2;
    m_lastLeftGain = 0;
    m_lastRightGain = 0;
}

// Looks at the ring rather than the state, so it also revives a voice that Mix put in state -1
// when memory ran out.
void DriverCallbackSourceInterface::Reset()
{
    SourceLock lock(m_lock);
    if (m_buffers.empty())
        return;
    m_state = 0;
    FreeAllBuffers();
}

// A playing voice whose head slot is free has run dry and is reported as 3, but m_state stays 1:
// the next upload is heard without another Play.
int DriverCallbackSourceInterface::GetState()
{
    SourceLock lock(m_lock);
    int state = m_state;
    if (state == 1 && !m_buffers.empty() && m_buffers[m_readIndex].free.load(std::memory_order_acquire))
        return 3;
    return state;
}

int DriverCallbackSourceInterface::GetByteOffset() { return m_byteOffset; }
void DriverCallbackSourceInterface::SetByteOffset(int offset) { m_byteOffset = offset; }

// When the ring is full, m_writeIndex has come round to a slot still in use, so this is false
// until Consume frees it.
bool DriverCallbackSourceInterface::NeedData()
{
    SourceLock lock(m_lock);
    return m_state != -1 && !m_buffers.empty() && m_buffers[m_writeIndex].free.load(std::memory_order_acquire);
}

// Stores the pointer, not the samples: the memory must stay valid and unchanged until the slot is
// free again. With the ring full the upload is dropped without notice, so ask NeedData first.
void DriverCallbackSourceInterface::UploadData(void* data, int bytes)
{
    SourceLock lock(m_lock);
    if (m_state == -1 || bytes < 1 || data == nullptr || m_buffers.empty())
        return;
    DriverBuffer& b = m_buffers[m_writeIndex];
    if (!b.free.load(std::memory_order_acquire))
        return;
    b.data = static_cast<const int16_t*>(data);
    b.size = bytes;
    b.sizeCopy = bytes;
    b.readPosition = 0;
    b.readFraction = 0;
    // Marked in use last; the release store publishes the fields above to a reader that loads the
    // flag with acquire.
    b.free.store(false, std::memory_order_release);
    m_writeIndex = (m_writeIndex + 1) % m_bufferCount;
}

// The negated comparison sends NaN to 0 along with negative values. No lock is taken because
// m_gain is atomic; Mix ramps to the new value.
void DriverCallbackSourceInterface::SetGain(float gain)
{
    if (gain > 1.0f)
        m_gain = kOne;
    else if (!(gain >= 0.0f))
        m_gain = 0;
    else
        m_gain = ToQ14(gain);
}

// Limits the pitch to 2.0 and at least 1/16384, NaN included. A voice that isn't playing takes the
// value at once; a playing one glides.
void DriverCallbackSourceInterface::SetPitch(float pitch)
{
    SourceLock lock(m_lock);
    int32_t target;
    if (pitch > 2.0f)
        target = 32768;
    else if (!(pitch > 0.0f))
        target = 1;
    else
        target = std::max(ToQ14(pitch), 1);
    m_targetPitch = target;
    if (m_state != 1) {
        m_currentPitch = target;
        m_pitchStep = 0;
        return;
    }
    // Spreads the change over the passes expected in one update interval. With a 10 ms period
    // (163) and an interval of 540, r is 4945, so going from 16384 to 32768 moves 4945 per pass
    // and arrives on the fourth. A period no shorter than the interval makes the whole step at
    // once.
    int64_t r = kOne;
    if (m_updateInterval > s_driverCallbackPeriod && m_updateInterval > 0)
        r = static_cast<int64_t>(s_driverCallbackPeriod) * kOne / m_updateInterval;
    m_pitchStep = static_cast<int32_t>(r * (target - m_currentPitch) / kOne);
}

float DriverCallbackSourceInterface::GetGain() { return m_gain / 16384.0f; }
float DriverCallbackSourceInterface::GetPitch() { return m_targetPitch / 16384.0f; }

void DriverCallbackSourceInterface::Update(float seconds)
{
    SourceLock lock(m_lock);
    // Interval in 1/16384 s, smoothed by an eighth of the difference per call: from 540, a 0.05 s
    // update (819) gives 574.
    int32_t interval = static_cast<int32_t>(std::clamp(seconds * 16384.0f, -1.0e9f, 1.0e9f));
    m_updateInterval += (interval - m_updateInterval) >> 3;
}

// The type behind value follows from id: an int32 for 0, one float for 1 to 6, three floats for 8
// to 10. Other ids are ignored.
void DriverCallbackSourceInterface::Set3DParameter(int id, void* value)
{
    if (value == nullptr)
        return;
    SourceLock lock(m_lock);
    const float* f = static_cast<const float*>(value);
    switch (id) {
    case 0: m_relative = *static_cast<const int32_t*>(value); break;
    case 1: m_maxDistance = *f; break;
    case 2: m_referenceDistance = *f; break;
    case 3: m_rolloff = *f; break;
    case 4: m_innerConeAngle = *f; break;
    case 5: m_outerConeAngle = *f; break;
    case 6: m_outerConeGain = *f; break;
    case 8: std::memcpy(m_position, f, sizeof m_position); break;
    case 9: std::memcpy(m_velocity, f, sizeof m_velocity); break;
    case 10: std::memcpy(m_direction, f, sizeof m_direction); break;
    default: break;
    }
}

void DriverCallbackSourceInterface::SetDriverCallbackPeriod(float seconds)
{
    // Same 1/16384 s unit as m_updateInterval, since SetPitch divides one by the other.
    s_driverCallbackPeriod = static_cast<int32_t>(std::clamp(seconds * 16384.0f, 0.0f, 2.0e9f));
}

void DriverCallbackSourceInterface::SetDriverSampleRate(int rate) { s_driverSampleRate = rate; }

void DriverCallbackSourceInterface::Set3DParameters(ListenerParameters listener, Vur3DGeneralParameters general)
{
    s_listenerParameters = listener;
    s_distanceModel = general.distanceModel;
    s_dopplerFactor = general.dopplerFactor;
    // The Doppler factor is folded into the speed of sound: factor 2 turns 343.3 into 171.65,
    // which strengthens the shift. A factor of 0 or less skips the division, and
    // ComputeDopplerPitch then returns unity.
    s_alteredSpeedOfSound =
        general.dopplerFactor > 0.0f ? general.speedOfSound / general.dopplerFactor : general.speedOfSound;
}

// Models 1 and 2 are inverse, 3 and 4 linear, 5 and 6 exponential; the even ones first clamp the
// distance and fall through to the odd one. With reference 1, rolloff 1 and distance 4, the
// inverse model gives 1/4, or 4096.
int32_t DriverCallbackSourceInterface::ComputeDistanceGain() const
{
    float d;
    if (m_relative) {
        d = Length(m_position);
    } else {
        float v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = m_position[i] - s_listenerParameters.position[i];
        d = Length(v);
    }
    const float ref = m_referenceDistance;
    const float max = m_maxDistance;
    const float rolloff = m_rolloff;
    // Written with min and max because std::clamp requires ordered bounds; should max be below
    // ref, the result is ref.
    auto clampD = [&](float x) { return std::max(ref, std::min(x, max)); };
    float g = 1.0f;
    switch (s_distanceModel) {
    case 2:
        d = clampD(d);
        [[fallthrough]];
    case 1: {
        float den = ref + rolloff * (d - ref);
        g = den > 0.0f ? ref / den : 1.0f;
        break;
    }
    case 4:
        d = clampD(d);
        [[fallthrough]];
    case 3: {
        float span = max - ref;
        // With reference 1, maximum 11 and rolloff 1, distance 6 gives 1 - 5/10, or 8192.
        g = span > 0.0f ? std::max(0.0f, 1.0f - rolloff * (d - ref) / span) : 1.0f;
        break;
    }
    case 6:
        d = clampD(d);
        [[fallthrough]];
    case 5:
        g = (rolloff > 0.0f && ref > 0.0f) ? std::pow(d / ref, -rolloff) : 1.0f;
        break;
    default: g = 1.0f; break;
    }
    // The inverse models can exceed 1 near the source; keep the Q14 value representable.
    if (!(g >= 0.0f))
        g = 0.0f;
    if (g > 64.0f)
        g = 64.0f;
    return ToQ14(g);
}

// Full gain inside half the inner angle, m_outerConeGain beyond half the outer angle, a linear
// blend between. Angles of 60 and 120 with outer gain 0 give 0.5 at 45 degrees off axis.
int32_t DriverCallbackSourceInterface::ComputeConeGain() const
{
    if (m_innerConeAngle >= 360.0f || (m_direction[0] == 0 && m_direction[1] == 0 && m_direction[2] == 0))
        return kOne;
    float toListener[3];
    // For a relative voice the listener is the origin, so the vector to it is the negated
    // position.
    for (int i = 0; i < 3; ++i)
        toListener[i] = m_relative ? -m_position[i] : s_listenerParameters.position[i] - m_position[i];
    float lenA = Length(m_direction), lenB = Length(toListener);
    float cosv = (lenA > 0 && lenB > 0) ? Dot(m_direction, toListener) / (lenA * lenB) : 1.0f;
    // Takes the angle of the absolute cosine and mirrors it when negative: -0.5 gives 60, then
    // 120. The min keeps rounding from passing acos a value above 1, which would yield NaN.
    float theta = std::acos(std::min(1.0f, std::fabs(cosv))) * 57.29578f;
    if (cosv < 0)
        theta = 180.0f - theta;
    float innerHalf = m_innerConeAngle / 2, outerHalf = m_outerConeAngle / 2;
    float g;
    if (theta <= innerHalf)
        g = 1.0f;
    else if (theta >= outerHalf)
        g = m_outerConeGain;
    else {
        float span = outerHalf - innerHalf;
        g = span > 0 ? ((outerHalf - theta) + (theta - innerHalf) * m_outerConeGain) / span : 1.0f;
    }
    return ToQ14(std::clamp(g, 0.0f, 1.0f));
}

int32_t DriverCallbackSourceInterface::ComputeDopplerPitch() const
{
    if (!(s_dopplerFactor > 0.0f))
        return kOne;
    float v[3];
    float c;
    if (m_relative) {
        for (int i = 0; i < 3; ++i)
            v[i] = -m_position[i];
        c = 0.0f;
    } else {
        for (int i = 0; i < 3; ++i)
            v[i] = s_listenerParameters.position[i] - m_position[i];
        c = Dot(s_listenerParameters.velocity, v);
    }
    // Speed of sound and both velocities are all scaled by the distance, so nothing needs
    // normalizing. A source at the listener's position, or one approaching at or above the speed
    // of sound, fails the test below and keeps its pitch.
    float s = s_alteredSpeedOfSound * Length(v);
    float f = Dot(m_velocity, v);
    if (!(s - f > 0.0f))
        return kOne;
    // Equals (s - min(c, s)) / (s - f). A source closing at a tenth of the speed of sound on a
    // still listener gives 1/0.9, a pitch of about 1.11.
    float pitch = (f - std::min(c, s)) / (s - f) + 1.0f;
    pitch = std::clamp(pitch, 0.001f, 2.9f);
    return ToQ14(pitch);
}

// Equal-power panning: the squares of both gains add up to one. x runs from -1 (left) to 1
// (right); 0 gives 11585 on each side, as does a voice at the listener's position.
void DriverCallbackSourceInterface::ComputePanning(int32_t& left, int32_t& right) const
{
    float x = 0.0f;
    if (m_relative) {
        float len = Length(m_position);
        if (len > 0)
            x = m_position[0] / len;
    } else {
        const float* at = s_listenerParameters.at;
        const float* up = s_listenerParameters.up;
        // The cross product of at and up points to the listener's right: (0,0,-1) and (0,1,0) give
        // (1,0,0).
        float r[3] = {at[1] * up[2] - at[2] * up[1], at[2] * up[0] - at[0] * up[2], at[0] * up[1] - at[1] * up[0]};
        float v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = m_position[i] - s_listenerParameters.position[i];
        float lr = Length(r), lv = Length(v);
        if (lr > 0 && lv > 0)
            x = Dot(r, v) / (lr * lv);
    }
    x = std::clamp(x, -1.0f, 1.0f);
    float b = std::sqrt((x + 1.0f) / 2.0f);
    right = static_cast<int32_t>(b * 16384.0f);
    left = static_cast<int32_t>(std::sqrt(std::max(0.0f, 1.0f - b * b)) * 16384.0f);
}

void DriverCallbackSourceInterface::DropEmptyBuffers()
{
    // Buffers too short to hold a frame would otherwise stall the ring.
    for (int guard = 0; guard < m_bufferCount; ++guard) {
        // The caller holds the lock and has checked that m_frameSize is at least 1, as it is a
        // divisor here and in the helpers below.
        DriverBuffer& b = m_buffers[m_readIndex];
        if (b.free.load(std::memory_order_acquire))
            return;
        if (b.size / m_frameSize - b.readPosition > 0)
            return;
        b.free.store(true, std::memory_order_release);
        m_readIndex = (m_readIndex + 1) % m_bufferCount;
    }
}

int DriverCallbackSourceInterface::CountAvailableFrames(int limit) const
{
    int64_t total = 0;
    int idx = m_readIndex;
    for (int n = 0; n < m_bufferCount && total < limit; ++n) {
        const DriverBuffer& b = m_buffers[idx];
        if (b.free.load(std::memory_order_acquire))
            break;
        total += std::max(0, b.size / m_frameSize - b.readPosition);
        idx = (idx + 1) % m_bufferCount;
    }
    return static_cast<int>(std::min<int64_t>(total, limit));
}

// Joins frames from successive slots into one run, so that interpolation can cross a slot
// boundary. Read positions stay put; Consume moves them.
int DriverCallbackSourceInterface::GatherFrames(int16_t* dst, int maxFrames) const
{
    const int channels = m_format.channels;
    int gathered = 0;
    int idx = m_readIndex;
    for (int n = 0; n < m_bufferCount && gathered < maxFrames; ++n) {
        const DriverBuffer& b = m_buffers[idx];
        if (b.free.load(std::memory_order_acquire))
            break;
        int remaining = b.size / m_frameSize - b.readPosition;
        int take = std::min(remaining, maxFrames - gathered);
        if (take > 0) {
            std::memcpy(dst + static_cast<size_t>(gathered) * channels,
                        b.data + static_cast<size_t>(b.readPosition) * channels,
                        static_cast<size_t>(take) * channels * sizeof(int16_t));
            gathered += take;
        }
        idx = (idx + 1) % m_bufferCount;
    }
    return gathered;
}

// Carries what a slot can't cover into the next. At frame 98 of 100, an advance of 3.5 frames
// (57344) frees the slot and passes on 24576, leaving the next at frame 1, fraction 8192. Any
// advance left when the ring runs out is dropped.
void DriverCallbackSourceInterface::Consume(int64_t advance)
{
    // advance is in 1/16384 frames from the current read position and fraction.
    for (int n = 0; n < m_bufferCount; ++n) {
        DriverBuffer& b = m_buffers[m_readIndex];
        if (b.free.load(std::memory_order_acquire))
            return;
        int64_t pos = (static_cast<int64_t>(b.readPosition) << 14) + b.readFraction + advance;
        int64_t frames = b.size / m_frameSize;
        if ((pos >> 14) < frames) {
            int64_t moved = (pos >> 14) - b.readPosition;
            m_byteOffset += static_cast<int32_t>(moved * m_frameSize);
            b.readPosition = static_cast<int32_t>(pos >> 14);
            b.readFraction = static_cast<int32_t>(pos & 16383);
            return;
        }
        m_byteOffset += static_cast<int32_t>((frames - b.readPosition) * m_frameSize);
        advance = pos - (frames << 14);
        b.free.store(true, std::memory_order_release);
        m_readIndex = (m_readIndex + 1) % m_bufferCount;
    }
}

// Old contents are discarded, as each pass gathers afresh. On failure the capacity returns to 0
// and Mix puts the voice in state -1.
bool DriverCallbackSourceInterface::GrowWorkBuffer(size_t bytes)
{
    if (DriverCallbackInterface::m_sWorkBufferCapacity >= bytes)
        return true;
    delete[] DriverCallbackInterface::m_sWorkBuffer;
    DriverCallbackInterface::m_sWorkBuffer = new (std::nothrow) uint8_t[bytes];
    DriverCallbackInterface::m_sWorkBufferCapacity = DriverCallbackInterface::m_sWorkBuffer ? bytes : 0;
    return DriverCallbackInterface::m_sWorkBuffer != nullptr;
}

void DriverCallbackSourceInterface::Mix(int32_t* acc, int n)
{
    SourceLock lock(m_lock);
    if (n < 1 || m_state != 1 || m_buffers.empty() || m_frameSize < 1)
        return;
    DropEmptyBuffers();
    if (m_buffers[m_readIndex].free.load(std::memory_order_acquire))
        return;

    // Pitch glide towards its target.
    int32_t cur = m_currentPitch, target = m_targetPitch;
    if (cur != target) {
        int32_t step = m_pitchStep;
        // Jumps to the target when it is closer than one step, or when the step is zero or points
        // away from it, so the glide can't overshoot or hang.
        if (std::abs(target - cur) < std::abs(step) || step == 0 || (target - cur > 0) != (step > 0))
            cur = target;
        else
            cur += step;
        m_currentPitch = cur;
    }
    const int channels = m_format.channels;
    if (channels == 1)
        m_dopplerPitch = ComputeDopplerPitch();
    // Product of rate ratio, pitch and Doppler in source frames per output frame. A 16000 Hz file
    // at pitch 2.0 on a 32000 Hz driver gives 16384, which takes the path without interpolation.
    // The lower bound of 1 keeps the division by stepQ below valid.
    int64_t stepQ = ((static_cast<int64_t>(m_rateRatio) * cur >> 14) * m_dopplerPitch) >> 14;
    stepQ = std::clamp<int64_t>(stepQ, 1, int64_t{1} << 24);
    m_resamplingStep = static_cast<int32_t>(stepQ);
    if (m_format.bitsPerSample != 16 || channels < 1 || channels > 2)
        return;

    // Target gains.
    int32_t targetL, targetR;
    if (channels == 1) {
        // Only one-channel voices are placed in space. Volume 8192 at distance gain 4096 gives
        // 2048; centred, with full cone gain, each side gets 1448.
        int64_t g = (static_cast<int64_t>(m_gain) * ComputeDistanceGain()) >> 14;
        g = (g * ComputeConeGain()) >> 14;
        int32_t panL, panR;
        ComputePanning(panL, panR);
        targetL = static_cast<int32_t>((panL * g) >> 14);
        targetR = static_cast<int32_t>((panR * g) >> 14);
    } else {
        targetL = targetR = m_gain;
    }

    const bool interpolate = stepQ != kOne;
    const DriverBuffer& head = m_buffers[m_readIndex];
    int32_t fraction = head.readFraction;
    int count;
    int gathered;
    int16_t* work;
    if (!interpolate) {
        // A fraction left by an earlier interpolated pass is rounded up to the next whole frame:
        // 4096 advances by 12288. That may use up the head slot, hence the second check.
        if (fraction != 0) {
            Consume(kOne - fraction);
            fraction = 0;
            if (m_buffers[m_readIndex].free.load(std::memory_order_acquire))
                return;
        }
        int avail = CountAvailableFrames(n);
        if (!GrowWorkBuffer(static_cast<size_t>(std::max(avail, 1)) * channels * sizeof(int16_t))) {
            m_state = -1;
            return;
        }
        work = reinterpret_cast<int16_t*>(DriverCallbackInterface::m_sWorkBuffer);
        gathered = GatherFrames(work, avail);
        count = gathered;
        // Slots may be freed before their samples are mixed, since the loop below reads only the
        // copy in the work buffer.
        Consume(static_cast<int64_t>(gathered) << 14);
    } else {
        // The three extra frames cover the starting fraction, rounding and the second
        // interpolation point. At step 24576 (1.5), 256 output frames ask for 387.
        int64_t want = std::min<int64_t>((static_cast<int64_t>(n) * stepQ >> 14) + 3, kMaxGatherFrames);
        int avail = CountAvailableFrames(static_cast<int>(want));
        if (!GrowWorkBuffer(static_cast<size_t>(std::max(avail, 1)) * channels * sizeof(int16_t))) {
            m_state = -1;
            return;
        }
        work = reinterpret_cast<int16_t*>(DriverCallbackInterface::m_sWorkBuffer);
        gathered = GatherFrames(work, avail);
        // Output frames the gathered data can feed, less one when short: 100 frames at step 1.5
        // give 66, so 65 are mixed.
        int64_t f = (static_cast<int64_t>(gathered) << 14) / stepQ;
        count = f < n ? static_cast<int>(std::max<int64_t>(f - 1, 0)) : n;
        Consume(static_cast<int64_t>(n) * stepQ);
    }
    if (count <= 0 || gathered <= 0) {
        m_lastLeftGain = targetL;
        m_lastRightGain = targetR;
        return;
    }

    // Ramps: 3 ms towards the new gains, and a fade when the data ends in this pass.
    const int L = m_rampLength;
    // When data ends early, the last frames fade out and the opening ramp stops where that fade
    // starts. With L 96 and n 256, a count of 200 fades from frame 104; a count of 100 fades from
    // 4 and ramps for only 4 frames. Without a tail, tailStart lies beyond the loop.
    const bool tail = count < n;
    const int tailLen = tail ? std::min(L, count) : 0;
    const int tailStart = tail ? std::max(count - L, 0) : n + 1;
    const int R = (tail && tailStart < L) ? tailStart : std::min(L, n);
    int32_t gL, gR, dL = 0, dR = 0;
    // The first pass starts at the target gains, leaving the sound's opening unfaded.
    if (!m_started) {
        gL = targetL;
        gR = targetR;
        m_started = true;
    } else {
        gL = m_lastLeftGain;
        gR = m_lastRightGain;
        if (R >= 1) {
            dL = (targetL - gL) / R;
            dR = (targetR - gR) / R;
        }
    }

    int64_t p = fraction;
    const int lastFrame = gathered - 1;
    for (int i = 0; i < count; ++i) {
        if (i == tailStart && tailLen > 0) {
            // Both steps now lead from the current gains down towards zero.
            dL = -std::abs(gL / tailLen);
            dR = -std::abs(gR / tailLen);
        }
        if (i < R || i >= tailStart) {
            gL += dL;
            gR += dR;
        }
        int32_t sL, sR;
        if (!interpolate) {
            if (channels == 1) {
                sL = sR = work[i];
            } else {
                sL = work[2 * i];
                sR = work[2 * i + 1];
            }
        } else {
            // Both points are held to the last gathered frame, so the final frame blends with
            // itself instead of reading past the data.
            int i0 = static_cast<int>(std::min<int64_t>(p >> 14, lastFrame));
            int i1 = std::min(i0 + 1, lastFrame);
            int32_t fr = static_cast<int32_t>(p & 16383);
            if (channels == 1) {
                int32_t s0 = work[i0], s1 = work[i1];
                sL = sR = s0 + ((fr * (s1 - s0)) >> 14);
            } else {
                int32_t l0 = work[2 * i0], l1 = work[2 * i1];
                int32_t r0 = work[2 * i0 + 1], r1 = work[2 * i1 + 1];
                sL = l0 + ((fr * (l1 - l0)) >> 14);
                sR = r0 + ((fr * (r1 - r0)) >> 14);
            }
            p += stepQ;
        }
        acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(gL) * sL) >> 14);
        acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(gR) * sR) >> 14);
    }
    // Stores the targets, not gL and gR, so truncated steps leave no drift: 0 to 16384 over 96
    // frames adds 170 each and ends at 16320, and the next pass starts at 16384.
    m_lastLeftGain = targetL;
    m_lastRightGain = targetR;
}

} // namespace vur
