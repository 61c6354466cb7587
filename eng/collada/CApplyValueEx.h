/*
 * Implements the key-based operations that the time-based entry points of CAnimationTrackEx call.
 * Keys are decoded to floats, mixed or subtracted, converted to the component type, and then
 * returned or handed to the mixin's write. Components without keys take the default value from the
 * accessor. Blending works on values already evaluated and needs no accessor. CVirtualEx supplies
 * the single shared instance of each finished track class.
 */
#pragma once
// The track template: a complete track for a value of N components of type C,
// keys stored as K (all components, or one keyed component completed from the
// default value), written and read by the mixin.
#include "eng/collada/CAnimationTrackEx.h"
#include "eng/collada/TrackKeys.h"

#include <cmath>
#include <type_traits>

namespace eng {
namespace collada {
namespace animation_track {

// Byte components: absolute results clamp to 0..255, differences wrap modulo 256.
template <class C>
inline C toComponent(f32 v)
{
    // Truncates before clamping: 254.9 gives 254, -3 gives 0 and 300 gives 255.
    if constexpr (std::is_same_v<C, u8>) {
        const f32 t = std::trunc(v);
        return C(t < 0 ? 0 : (t > 255 ? 255 : t));
    } else {
        return v;
    }
}

template <class C>
inline C difference(f32 value, f32 base)
{
    // For bytes, 10 - 20 gives 246, and adding 246 to 20 modulo 256 leads back to 10.
    if constexpr (std::is_same_v<C, u8>)
        return C(u8(int(std::trunc(value))) - u8(int(base)));
    else
        return value - base;
}

// The mixin must supply Component, KeyType, Count and KeyedComponent, plus write and read for
// moving a value to and from the target. The accessor-based methods fill all N components, whether
// keyed or not.
template <class T, class Mixin>
class CApplyValueEx : public CAnimationTrackEx {
public:
    typedef typename Mixin::Component C;
    typedef typename Mixin::KeyType K;
    static const int N = Mixin::Count;
    // -1: keys carry all components; else the index of the one keyed component.
    static const int Keyed = Mixin::KeyedComponent;

    int getValueSize() const override { return int(sizeof(C) * N); }
    void getIdentityValue(void* out) const override { std::memset(out, 0, sizeof(C) * N); }
    void getBlendedValue(const void* values, const float* weights, int count, void* out) const override
    {
        blend(static_cast<const C*>(values), weights, count, static_cast<C*>(out));
    }
    void getAddedValue(const void* values, const float* weights, int count, void* out) const override
    {
        // Added values combine exactly as blended ones do, so a single value is taken whole and
        // its weight is ignored.
        blend(static_cast<const C*>(values), weights, count, static_cast<C*>(out));
    }
    void applyBlendedValue(const void* values, const float* weights, int count, void* target,
                           CApplicatorInfo* info) const override
    {
        // Needs no initial value, because blend writes every component even when count is 0.
        C value[N];
        blend(static_cast<const C*>(values), weights, count, value);
        Mixin::write(target, value, info);
    }
    void applyAddedValue(const void* values, const float* weights, int count, void* target,
                         CApplicatorInfo* info) const override
    {
        applyBlendedValue(values, weights, count, target, info);
    }
    void getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const override
    {
        C* value = static_cast<C*>(out);
        for (int c = 0; c < N; ++c) {
            if (!keyed(c)) {
                value[c] = toComponent<C>(defaultComponent(acc, c));
                continue;
            }
            const f32 a = decode(acc, key0, c), b = decode(acc, key1, c);
            // Both forms give the same mix up to float rounding: a = 10, b = 20 and f = 0.25 make
            // 12.5, which a byte component stores as 12.
            value[c] = toComponent<C>(Keyed < 0 ? 0 + (1 - f) * a + f * b : a + f * (b - a));
        }
    }
    void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const override
    {
        C* value = static_cast<C*>(out);
        // The mix is converted to C before the base is subtracted: a byte mix of 12.5 becomes 12,
        // and with base 20 the result is 248. Components without keys keep their default value and
        // are not made relative.
        getKeyBasedValue(acc, key0, key1, f, out);
        for (int c = 0; c < N; ++c)
            if (keyed(c))
                value[c] = difference<C>(f32(value[c]), decode(acc, baseKey, c));
    }
    void getKeyBasedValue(const Acc& acc, int key, void* out) const override
    {
        C* value = static_cast<C*>(out);
        for (int c = 0; c < N; ++c)
            value[c] = toComponent<C>(keyed(c) ? decode(acc, key, c) : defaultComponent(acc, c));
    }
    void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const override
    {
        C* value = static_cast<C*>(out);
        getKeyBasedValue(acc, key, out);
        // Starts again from the decoded key rather than from value[c], so the clamping of absolute
        // bytes does not affect the difference.
        for (int c = 0; c < N; ++c)
            if (keyed(c))
                value[c] = difference<C>(decode(acc, key, c), decode(acc, baseKey, c));
    }
    void applyKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* target,
                            CApplicatorInfo* info) const override
    {
        C value[N] = {};
        getKeyBasedValue(acc, key0, key1, f, value);
        Mixin::write(target, value, info);
    }
    void applyKeyBasedValue(const Acc& acc, int key, void* target, CApplicatorInfo* info) const override
    {
        C value[N] = {};
        getKeyBasedValue(acc, key, value);
        Mixin::write(target, value, info);
    }
    using CAnimationTrackEx::applyKeyBasedValue;
    void applyValue(const void* value, void* target, CApplicatorInfo* info) const override
    {
        Mixin::write(target, static_cast<const C*>(value), info);
    }
    using CAnimationTrackEx::applyValue;
    // Replaces the plain byte copy of the base class, since only the mixin knows how the target
    // stores the value.
    void retrieveValue(void* target, void* out) const override { Mixin::read(target, static_cast<C*>(out)); }

    // Vector blend: none gives zeros, one is taken unchanged, more are summed with their weights.
    static void blend(const C* values, const float* weights, int count, C* out)
    {
        for (int c = 0; c < N; ++c) {
            if (count <= 0) {
                out[c] = C(0);
                continue;
            }
            if (count == 1) {
                out[c] = values[c];
                continue;
            }
            // Values lie one after another, so with N = 3 component 1 of value 2 is at index 7.
            // The sum is not divided by the total weight: two values of 100 weighted 0.5 and 0.25
            // give 75.
            f32 sum = 0;
            for (int i = 0; i < count; ++i)
                sum += weights[i] * f32(values[i * N + c]);
            out[c] = toComponent<C>(sum);
        }
    }

private:
    static bool keyed(int c) { return Keyed < 0 || c == Keyed; }
    static f32 decode(const Acc& acc, int key, int c)
    {
        // Full keys store N items each, so with N = 3 component 1 of key 2 is item 7;
        // single-component keys store one item, and the key number is the index.
        if (Keyed < 0)
            return readKeyItem<K>(acc, u32(key) * N + u32(c), c);
        return readKeyItem<K>(acc, u32(key), 0);
    }
};

// The outer layer: the one shared instance of a track class.
template <class X>
class CVirtualEx : public X {
public:
    static CVirtualEx* getInstance()
    {
        // Built on the first call; the language guarantees one construction even when threads race
        // to it.
        static CVirtualEx s_Instance;
        return &s_Instance;
    }
};

} // namespace animation_track
} // namespace collada
} // namespace eng
