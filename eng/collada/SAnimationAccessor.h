#pragma once
// The view through which tracks read one animation: its samplers, the data that
// holds their keys and values (the animation's own vectors, or a segment's) and an
// optional key cache shared by the tracks of one evaluation pass. Times are in
// milliseconds; key comparisons are made in single precision.
#include "eng/collada/SCollada.h"

#include <limits>

namespace eng {
namespace collada {

namespace animation_track {
class CApplicatorInfo;
}

// The result of the last key search of a pass, keyed by time alone.
struct SKeyCache {
    float Fraction = 0;
    // No search made yet.
    int Time = std::numeric_limits<int>::min();
    int Key = 0;
    bool Result = false;
    bool Enabled = false;
};

// The keys of one sampler: Count elements of Width bytes, KeysPerSecond 1000 (ms) or 30 (frames).
struct SKeyVector {
    const u8* Data = nullptr;
    int Count = 0;
    int Width = 4;
    int KeysPerSecond = 1000;
    bool Interpolate = true;
};

struct SAnimationAccessor {
    // The single-precision length of a frame at 30 frames per second.
    static constexpr float MsPerFrame = 33.333332f;

    explicit SAnimationAccessor(const SAnimation* animation, const SAnimationData* data = nullptr,
                                SKeyCache* cache = nullptr)
        : Animation(animation), Data(data), Cache(cache)
    {
    }

    int getType(int i) const;
    int getChannelsCount() const { return Animation ? int(Animation->Channels.size()) : 0; }
    // The value vector of sampler i: its elements, their count and the bytes available from there.
    const void* getOutput(int i) const { return valueVector(i).Data; }
    u32 getOutputCount(int i) const { return valueVector(i).Count; }
    u32 getOutputBytes(int i) const { return valueVector(i).Bytes; }
    bool hasDefaultValue() const { return !Animation->DefaultValue.empty(); }
    const f32* getDefaultValue() const { return hasDefaultValue() ? Animation->DefaultValue.data() : nullptr; }
    const f32* getOffsets() const { return Animation->Offsets.data(); }
    const f32* getScales() const { return Animation->Scales.data(); }
    const SAnimation* getAnimation() const { return Animation; }

    // The keys of sampler i (none for an unknown encoding, a bad index or a vector that does not fit).
    SKeyVector getKeyVector(int i) const;
    int getKeyCount(int i) const { return getKeyVector(i).Count; }
    // Last key minus first key in whole milliseconds; 0 without keys.
    int getLength(int i) const;
    // The last key's time in whole milliseconds; 0 without keys.
    int getLastKeyTime(int i) const;

    // The key at or before the time (0 before the first key); true when the value must be
    // interpolated towards the next key. Without keys nothing is written and the result is false.
    bool findKeyFrameNo(int i, int timeMs, int& key) const;
    bool findKeyFrameNo(int i, int timeMs, int& key, float& fraction) const;
    bool findKeyFrameNo(int i, int timeMs, int& key, float& fraction, int hint) const;
    static bool findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key);
    bool findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, float& fraction) const;
    bool findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, float& fraction, int hint) const;

    // The hinted search over one key vector of element type T and N keys per second; the
    // result says whether the time differs from the chosen key that is not the last.
    template <class T, int N>
    static bool findKeyFrameNo(const SKeyVector& keys, int timeMs, int& key, int hint);

    // Forward to the animation's track, which calls back into the key search.
    void getValue(int timeMs, void* out, int& hint, bool interpolate) const;
    void applyValue(int timeMs, void* target, animation_track::CApplicatorInfo* info, int& hint,
                    bool interpolate) const;

private:
    static constexpr int NoHint = -1;

    const SAnimationKeys* sampler(int i) const;
    SAnimationVector valueVector(int i) const;
    // The search of either kind; false with no key when there is nothing to search.
    template <class T, int N>
    static bool searchKeys(const SKeyVector& keys, int timeMs, int& key, bool hinted, int hint);
    static bool search(const SKeyVector& keys, int timeMs, int& key, int hint, bool& interpolate);
    bool searchWithFraction(const SKeyVector& keys, int timeMs, int& key, float& fraction, int hint) const;
    static float fractionAt(const SKeyVector& keys, int key, int timeMs);

    const SAnimation* Animation;
    const SAnimationData* Data;
    SKeyCache* Cache;
};

} // namespace collada
} // namespace eng
