#pragma once
// A key track: keys at frames of 1/30 s, sampled at a time in milliseconds with
// linear interpolation between keys and an optional repeat. Only the keys
// filled so far are ever read, so a track cut short by its loader still samples.
#include "EffectEditor/Efflib/EffTypes.h"
#include "eng/os/Printer.h"

#include <cstring>
#include <vector>

template <class T>
struct SKeyFrame {
    int Time;
    T Value;
    // 1 / (next key's time - this key's time); meaningless for the last key.
    float InvSpan;
};

namespace keydata {
// Keys come from files: the int arithmetic is done wide and the result clamped.
inline int Interpolate(int a, int b, float f)
{
    // The step is taken in single precision, as the tracks were authored.
    const float step = (float)((long long)b - (long long)a) * f;
    return ClampToInt((double)a + (double)ClampToInt((double)step));
}
inline float Interpolate(float a, float b, float f)
{
    return a + (b - a) * f;
}
inline eng::core::vector3d<float> Interpolate(const eng::core::vector3d<float>& a,
                                              const eng::core::vector3d<float>& b, float f)
{
    return eng::core::vector3d<float>(Interpolate(a.X, b.X, f), Interpolate(a.Y, b.Y, f), Interpolate(a.Z, b.Z, f));
}
} // namespace keydata

template <class T>
class CKeyData {
public:
    CKeyData() = default;
    explicit CKeyData(unsigned count) { Allocate(count); }

    // A new array of count keys, every byte 0xFF (unfilled keys read as time -1).
    void Allocate(unsigned count)
    {
        Keys.assign(count, SKeyFrame<T>());
        if (count)
            std::memset(static_cast<void*>(Keys.data()), 0xFF, count * sizeof(SKeyFrame<T>));
        KeyCount = count;
        KeyAdded = 0;
        Ordered = true;
    }

    // One key at frame 0.
    void SetConstant(const T& value)
    {
        Allocate(1);
        addKeyData(0, value);
    }

    // False (logged) when the array is full.
    bool addKeyData(int time, const T& value)
    {
        for (int i = 0; i < KeyAdded; ++i)
            if (Keys[i].Time == time) {
                Keys[i].Value = value;
                return true;
            }
        return appendKey(time, value);
    }

    // A key of a time no filled key has, after the filled keys; false (logged) when full.
    bool appendKey(int time, const T& value)
    {
        if ((unsigned)KeyAdded >= KeyCount) {
            eng::os::Printer::logf(eng::ELL_ERROR, "key track: key %d past its %u keys", time, KeyCount);
            return false;
        }
        SKeyFrame<T>& key = Keys[KeyAdded];
        if (KeyAdded > 0 && time <= Keys[KeyAdded - 1].Time)
            Ordered = false;
        key.Time = time;
        key.Value = value;
        if (KeyAdded > 0)
            Keys[KeyAdded - 1].InvSpan = (float)(1.0 / ((double)time - (double)Keys[KeyAdded - 1].Time));
        ++KeyAdded;
        return true;
    }

    bool IsComplete() const { return (unsigned)KeyAdded == KeyCount; }
    bool IsEmpty() const { return KeyAdded == 0; }
    // The first key's value, or fallback for an empty track.
    T FirstValue(const T& fallback) const { return KeyAdded ? Keys[0].Value : fallback; }

    // An empty track samples as zero.
    T getDataAtTime(int ms) const
    {
        const int n = KeyAdded;
        if (n == 0)
            return T();
        if (n == 1 || ms <= 0)
            return Keys[0].Value;
        const SKeyFrame<T>& last = Keys[n - 1];
        if (Loop) {
            const int period = ClampToInt(((double)last.Time + 1.0) * (double)k_frameMs);
            if (period > 0 && ms > period)
                ms %= period;
        } else if ((float)ms >= (float)last.Time * k_frameMs) {
            return last.Value;
        }
        const int frame = (int)((float)ms * k_msToFrame);
        if (Ordered)
            return SampleOrdered(frame);
        int start = -1;
        for (int i = 0; i < n; ++i) {
            const SKeyFrame<T>& key = Keys[i];
            if (key.Time == frame)
                return key.Value;
            if (key.Time > frame) {
                if (start < 0)
                    return key.Value;
                const float f = Keys[start].InvSpan * (float)((double)frame - (double)Keys[start].Time);
                return keydata::Interpolate(Keys[start].Value, key.Value, f);
            }
            start = i;
        }
        return last.Value;
    }

    // The scan above for keys in increasing time, by bisection: tracks are sampled for every
    // particle of every frame.
    T SampleOrdered(int frame) const
    {
        int above = 0, end = KeyAdded;
        while (above < end) {
            const int mid = above + (end - above) / 2;
            if (Keys[mid].Time <= frame)
                above = mid + 1;
            else
                end = mid;
        }
        if (above > 0 && Keys[above - 1].Time == frame)
            return Keys[above - 1].Value;
        if (above == KeyAdded)
            return Keys[KeyAdded - 1].Value;
        if (above == 0)
            return Keys[0].Value;
        const SKeyFrame<T>& start = Keys[above - 1];
        const float f = start.InvSpan * (float)((double)frame - (double)start.Time);
        return keydata::Interpolate(start.Value, Keys[above].Value, f);
    }

    // Every key value multiplied by factor.
    void ScaleValues(float factor)
    {
        for (int i = 0; i < KeyAdded; ++i)
            Keys[i].Value = Keys[i].Value * factor;
    }

    std::vector<SKeyFrame<T>> Keys;
    unsigned KeyCount = 0;
    bool Loop = false;
    int KeyAdded = 0;
    // The filled keys are in increasing time (tracks read from files always are).
    bool Ordered = true;
};
