/*
 * Finds which key of a sampler applies at a given time and how far the time lies towards the next
 * key. An index is first resolved to a key vector, either the sampler's own times or a vector of
 * the attached data; the search then runs on it in the stored element type, from a hint if there
 * is one. Searches that want a fraction go through the optional cache, while those that want just
 * the key bypass it. Reading and applying values is left to the animation's track, which is handed
 * this accessor. Key and value vectors are borrowed, so the animation and data must outlive them.
 */
#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/IAnimationTrackEx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace eng {
namespace collada {

namespace {

template <class T>
float keyAt(const SKeyVector& keys, int i)
{
    // The bytes are copied because packed keys need not be aligned for T. Float holds integers
    // exactly only up to 2^24, so later millisecond keys may compare as rounded values.
    T stored;
    std::memcpy(&stored, keys.Data + size_t(i) * sizeof(T), sizeof(T));
    return float(stored);
}

s32 rawKey(const SKeyVector& keys, int i)
{
    switch (keys.Width) {
    case 1:
        return s32(keys.Data[i]);
    case 2: {
        u16 v;
        std::memcpy(&v, keys.Data + size_t(i) * 2, 2);
        return s32(v);
    }
    default: {
        s32 v;
        std::memcpy(&v, keys.Data + size_t(i) * 4, 4);
        return v;
    }
    }
}

// A key's time in whole milliseconds (frame keys truncated).
s64 keyMs(const SKeyVector& keys, int i)
{
    const s32 raw = rawKey(keys, i);
    if (keys.KeysPerSecond == 1000)
        return raw;
    // Frame 2 becomes 66, and frame 30 becomes 999 because the constant lies slightly below 100/3.
    return s64(float(raw) * SAnimationAccessor::MsPerFrame);
}

// Bytes per key for an encoding; 0 marks an unknown one, which getKeyVector() turns into a vector
// without keys.
int widthOf(int encoding)
{
    switch (encoding) {
    case EKE_INT32_MS:
        return 4;
    case EKE_U16_FRAMES:
        return 2;
    case EKE_U8_FRAMES:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Picks the last key not after the time, or key 0 when the time precedes them all. Requires at
// least one key, sorted by time. A hint tries the neighbouring keys first and falls back to the
// binary search when the guess does not enclose the time.
template <class T, int N>
bool SAnimationAccessor::searchKeys(const SKeyVector& keys, int timeMs, int& key, bool hinted, int hint)
{
    const int last = keys.Count - 1;
    const float ms = float(timeMs);
    // Frame keys are compared in frames, so the time is converted once instead of each key.
    const float x = N == 1000 ? ms : ms / MsPerFrame;
    auto k = [&](int i) { return keyAt<T>(keys, i); };
    int c = last;
    if (hinted) {
        const int h = std::max(hint, 0);
        const int d = std::min(h, last);
        if (x < k(d) && d >= 1)
            c = d - 1;
        else if (h < last && x > k(d + 1))
            c = d + 1 < last && k(d + 2) < x ? d + 2 : d + 1;
        else
            c = d;
    }
    // The upper bound is inclusive, so a hinted search can stay on the earlier key. With keys 0,
    // 10, 20, time 10 and hint 0 it gives key 0 and true, where the unhinted search gives key 1
    // and false.
    const bool accepted = hinted && (c >= last || (k(c) <= x && x <= k(c + 1)));
    if (!accepted && keys.Count >= 2) {
        // Key 0 is the fallback and is never tested, hence lo starts at 1; hi ends as the answer.
        // With keys 0, 10, 20, 30 and time 15, mid 2 lowers hi to 1, then mid 1 passes and the
        // loop ends with key 1.
        int lo = 1;
        int hi = last;
        while (true) {
            const int mid = (lo + hi) / 2;
            if (x < k(mid)) {
                hi = mid - 1;
                if (hi < lo)
                    break;
            } else {
                if (mid >= hi)
                    break;
                lo = mid + 1;
            }
        }
        c = hi;
    } else if (!accepted) {
        c = last;
    }
    key = c;
    const float at = N == 1000 ? k(c) : k(c) * MsPerFrame;
    // The last key has no successor to interpolate towards, so it always gives false. A time
    // before the first of several keys gives true, and fractionAt() clamps its fraction to 0.
    return (N == 1000 ? x : ms) != at && c != last;
}

// T and N must match the vector's width and rate, which are not checked here. The vector's
// Interpolate flag is not consulted either.
template <class T, int N>
bool SAnimationAccessor::findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, int hint)
{
    if (keys.Count <= 0 || !keys.Data)
        return false;
    return searchKeys<T, N>(keys, timeMs, key, true, hint);
}

// The template body is visible only in this source file, so each combination used elsewhere must
// be instantiated here.
template bool SAnimationAccessor::findKeyFrameNo<s32, 1000>(const SKeyVector&, int, int&, int);
template bool SAnimationAccessor::findKeyFrameNo<s32, 30>(const SKeyVector&, int, int&, int);
template bool SAnimationAccessor::findKeyFrameNo<u16, 30>(const SKeyVector&, int, int&, int);
template bool SAnimationAccessor::findKeyFrameNo<u8, 30>(const SKeyVector&, int, int&, int);

// The return value says whether a key was written; whether to interpolate comes back separately.
bool SAnimationAccessor::search(const SKeyVector& keys, int timeMs, int& key, int hint, bool& interpolate)
{
    interpolate = false;
    if (keys.Count <= 0 || !keys.Data)
        return false;
    const bool hinted = hint != NoHint;
    if (keys.KeysPerSecond == 1000)
        interpolate = searchKeys<s32, 1000>(keys, timeMs, key, hinted, hint);
    else if (keys.Width == 4)
        interpolate = searchKeys<s32, 30>(keys, timeMs, key, hinted, hint);
    else if (keys.Width == 2)
        interpolate = searchKeys<u16, 30>(keys, timeMs, key, hinted, hint);
    else
        interpolate = searchKeys<u8, 30>(keys, timeMs, key, hinted, hint);
    interpolate = interpolate && keys.Interpolate;
    return true;
}

// Needs a key after `key`, which a true search result guarantees. Both ends are truncated to
// milliseconds: at 33 ms frame key 0 is chosen, yet the fraction is 33 / 33 = 1.
float SAnimationAccessor::fractionAt(const SKeyVector& keys, int key, int timeMs)
{
    const s64 t0 = keyMs(keys, key);
    const s64 span = keyMs(keys, key + 1) - t0;
    // Keys with equal times would otherwise divide by zero.
    if (span == 0)
        return 0;
    const float f = float(s64(timeMs) - t0) / float(span);
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

bool SAnimationAccessor::searchWithFraction(const SKeyVector& keys, int timeMs, int& key, float& fraction,
                                            int hint) const
{
    // A hit ignores which vector and hint were passed, so the cache may be enabled only for
    // samplers that share their key times, and must not carry over to other keys at the same time.
    if (Cache && Cache->Enabled && Cache->Time == timeMs) {
        key = Cache->Key;
        if (Cache->Result)
            fraction = Cache->Fraction;
        return Cache->Result;
    }
    bool interpolate = false;
    if (!search(keys, timeMs, key, hint, interpolate))
        return false;
    if (interpolate)
        fraction = fractionAt(keys, key, timeMs);
    // The result is stored even while the cache is disabled; Enabled controls reading alone. A
    // search without keys returns earlier and leaves the old entry.
    if (Cache) {
        Cache->Time = timeMs;
        Cache->Key = key;
        Cache->Result = interpolate;
        if (interpolate)
            Cache->Fraction = fraction;
    }
    return interpolate;
}

bool SAnimationAccessor::findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key)
{
    bool interpolate = false;
    search(keys, timeMs, key, NoHint, interpolate);
    return interpolate;
}

bool SAnimationAccessor::findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, float& fraction) const
{
    return searchWithFraction(keys, timeMs, key, fraction, NoHint);
}

bool SAnimationAccessor::findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, float& fraction,
                                        int hint) const
{
    // Raising a negative hint to 0 keeps it from being taken for NoHint, so it starts at key 0.
    return searchWithFraction(keys, timeMs, key, fraction, std::max(hint, 0));
}

bool SAnimationAccessor::findKeyFrameNo(int i, int timeMs, int& key) const
{
    return findKeyFrameNo(getKeyVector(i), timeMs, key);
}

bool SAnimationAccessor::findKeyFrameNo(int i, int timeMs, int& key, float& fraction) const
{
    return findKeyFrameNo(getKeyVector(i), timeMs, key, fraction);
}

bool SAnimationAccessor::findKeyFrameNo(int i, int timeMs, int& key, float& fraction, int hint) const
{
    return findKeyFrameNo(getKeyVector(i), timeMs, key, fraction, hint);
}

const SAnimationKeys* SAnimationAccessor::sampler(int i) const
{
    if (!Animation || i < 0 || size_t(i) >= Animation->Channels.size())
        return nullptr;
    return &Animation->Channels[size_t(i)];
}

SKeyVector SAnimationAccessor::getKeyVector(int i) const
{
    SKeyVector keys;
    const SAnimationKeys* s = sampler(i);
    // Every sampler is read with the first sampler's encoding.
    const int width = s ? widthOf(Animation->Channels.front().KeyEncoding) : 0;
    // The returned vector has a count of 0, which the searches and length methods treat as no
    // keys.
    if (!width)
        return keys;
    keys.KeysPerSecond = width == 4 ? 1000 : 30;
    keys.Interpolate = s->Interpolate;
    // A negative index means that the sampler holds its keys itself, four bytes each whatever the
    // encoding; the encoding still sets the rate.
    if (s->KeyVector < 0) {
        keys.Data = reinterpret_cast<const u8*>(s->Times.data());
        keys.Count = int(s->Times.size());
        keys.Width = 4;
        return keys;
    }
    if (!Data || size_t(s->KeyVector) >= Data->Vectors.size())
        return keys;
    const SAnimationVector& v = Data->Vectors[size_t(s->KeyVector)];
    // The product is taken in 64 bits so that a large count cannot wrap past the check. Three u16
    // keys need 6 bytes.
    if (u64(v.Count) * u64(width) > v.Bytes || v.Count > u32(INT32_MAX))
        return keys;
    keys.Data = v.Data;
    keys.Count = int(v.Count);
    keys.Width = width;
    return keys;
}

SAnimationVector SAnimationAccessor::valueVector(int i) const
{
    SAnimationVector out;
    const SAnimationKeys* s = sampler(i);
    if (!s)
        return out;
    // As with keys, a negative index selects the sampler's own storage. An index outside the data
    // leaves the default vector.
    if (s->ValueVector < 0) {
        out.Data = s->Values.data();
        out.Count = s->ValueCount;
        out.Bytes = u32(s->Values.size());
        return out;
    }
    if (Data && size_t(s->ValueVector) < Data->Vectors.size())
        out = Data->Vectors[size_t(s->ValueVector)];
    return out;
}

int SAnimationAccessor::getLength(int i) const
{
    const SKeyVector keys = getKeyVector(i);
    if (keys.Count <= 0)
        return 0;
    // Both ends are truncated before subtracting, so frames 1 to 2 last 66 - 33 = 33 ms.
    return int(keyMs(keys, keys.Count - 1) - keyMs(keys, 0));
}

int SAnimationAccessor::getLastKeyTime(int i) const
{
    const SKeyVector keys = getKeyVector(i);
    return keys.Count > 0 ? int(keyMs(keys, keys.Count - 1)) : 0;
}

int SAnimationAccessor::getType(int i) const
{
    const SAnimationKeys* s = sampler(i);
    return s ? s->Type : 0;
}

void SAnimationAccessor::getValue(int timeMs, void* out, int& hint, bool interpolate) const
{
    // The track receives the hint by reference and may update it for the next call. Without a
    // track, out and hint stay as they were.
    if (Animation && Animation->Track)
        Animation->Track->getValue(*this, timeMs, out, hint, interpolate);
}

void SAnimationAccessor::applyValue(int timeMs, void* target, animation_track::CApplicatorInfo* info, int& hint,
                                    bool interpolate) const
{
    if (Animation && Animation->Track)
        Animation->Track->applyValue(*this, timeMs, target, info, hint, interpolate);
}

} // namespace collada
} // namespace eng
